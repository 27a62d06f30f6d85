#pragma once

// Makes a folder read-only while it lives, as a folder on a read-only mount
// is: the folder is bound onto itself and that mount made read-only, so every
// write into it fails with EROFS ("Read-only file system") whatever the files'
// own permissions say, for root too (root passes over permission bits, not
// over a read-only mount).
//
// A mount must not outlive a test that crashes, nor be seen by anything else:
// it is made only in a mount namespace of the test program's own, which
// tests/support/on_a_read_only_folder.sh makes (a user namespace with root
// mapped, no root needed) and announces with LW_READ_ONLY_FOLDER=mount. Run
// otherwise, a test that needs one is skipped (Available() is false).
//
// Header only: the control layer's test programs link no support library.

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <utility>

class TReadOnlyFolder
{
public:
    static bool Available() { return qEnvironmentVariable("LW_READ_ONLY_FOLDER") == QLatin1String("mount"); }

    explicit TReadOnlyFolder(const QString &folder) : FFolder(QFile::encodeName(folder)) { Mount(); }
    ~TReadOnlyFolder()
    {
        if (FMounted) {
            EXPECT_EQ(::umount2(FFolder.constData(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

private:
    void Mount()
    {
        const char *path = FFolder.constData();
        ASSERT_EQ(::mount(path, path, nullptr, MS_BIND, nullptr), 0) << "bind " << path << ": " << std::strerror(errno);
        FMounted = true;
        // A remount in a user namespace must keep the flags it inherited (they are locked).
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(path, &fs), 0) << std::strerror(errno);
        unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
        const std::pair<unsigned long, unsigned long> kept[] = {
            {ST_NOSUID, MS_NOSUID},     {ST_NODEV, MS_NODEV},         {ST_NOEXEC, MS_NOEXEC},
            {ST_NOATIME, MS_NOATIME},   {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
        for (const auto &[st, ms] : kept)
            if (fs.f_flag & st)
                flags |= ms;
        ASSERT_EQ(::mount(nullptr, path, nullptr, flags, nullptr), 0)
            << "read-only " << path << ": " << std::strerror(errno);
    }

    QByteArray FFolder;
    bool FMounted = false;
};
