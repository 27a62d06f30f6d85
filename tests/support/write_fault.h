#pragma once

// Makes every write into a file fail while it lives, as a full disk does, so
// that a save can be tested on a write that fails half way.
//
// By default (any machine, no root): the process's file size limit
// (RLIMIT_FSIZE) drops to a few bytes with SIGXFSZ ignored, so a write past
// them fails with EFBIG ("File too large") after a short first part, the way
// a disk fills during a save.
//
// With LW_WRITE_FAULT=full-disk in the environment: the file system holding
// the given folder is filled to its last byte (a filler file, removed again at
// the end), so the write fails with ENOSPC ("No space left on device"). Meant
// for a small tmpfs (tests/support/on_a_full_disk.sh mounts one in a
// namespace of its own); a file system larger than 64 MB is refused rather
// than filled.
//
// Header only: the control layer's test programs link no support library.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

class TWriteFault
{
public:
    static constexpr rlim_t Limit = 64;

    explicit TWriteFault(const QString &folder)
    {
        if (qEnvironmentVariable("LW_WRITE_FAULT") == QLatin1String("full-disk"))
            Fill(folder);
        else
            Limit_File_Size();
    }
    ~TWriteFault()
    {
        if (FLimited) {
            ::setrlimit(RLIMIT_FSIZE, &FSavedLimit);
            ::sigaction(SIGXFSZ, &FSavedAction, nullptr);
        }
        if (!FFiller.isEmpty())
            QFile::remove(FFiller);
    }
    TWriteFault(const TWriteFault &) = delete;
    TWriteFault &operator=(const TWriteFault &) = delete;

    // The system's words for the failure every write now meets.
    QString Reason() const { return QString::fromLocal8Bit(std::strerror(FError)); }

private:
    void Limit_File_Size()
    {
        FError = EFBIG;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &FSavedAction);
        ::getrlimit(RLIMIT_FSIZE, &FSavedLimit);
        struct rlimit low = FSavedLimit;
        low.rlim_cur = Limit;
        FLimited = ::setrlimit(RLIMIT_FSIZE, &low) == 0;
        EXPECT_TRUE(FLimited) << "setrlimit: " << std::strerror(errno);
    }

    void Fill(const QString &folder)
    {
        FError = ENOSPC;
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(folder).constData(), &fs), 0) << std::strerror(errno);
        const unsigned long long total = (unsigned long long)fs.f_blocks * fs.f_frsize;
        ASSERT_LE(total, 64ull << 20) << "LW_WRITE_FAULT=full-disk fills only a small file system; "
                                      << folder.toStdString() << " lies on one of " << total << " bytes";
        FFiller = QDir(folder).filePath(QStringLiteral(".write-fault-filler"));
        const int fd = ::open(QFile::encodeName(FFiller).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        static const char block[4096] = {};
        // Big pieces first, then single bytes for what a page still holds.
        for (size_t piece : {sizeof block, size_t(1)}) {
            for (;;) {
                const ssize_t n = ::write(fd, block, piece);
                if (n > 0)
                    continue;
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
        }
        const int err = errno;
        ::close(fd);
        EXPECT_EQ(err, ENOSPC) << std::strerror(err);
    }

    int FError = 0;
    bool FLimited = false;
    struct rlimit FSavedLimit {};
    struct sigaction FSavedAction {};
    QString FFiller;
};
