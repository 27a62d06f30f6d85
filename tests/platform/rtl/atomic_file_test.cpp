// Files written beside their target and renamed over it: a write that fails
// (a full disk, here the file size limit or a filled tmpfs, see
// support/write_fault.h) keeps the old file byte for byte and names the
// system's reason; a good write replaces it whole.

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "support/write_fault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The flush to the disk, as this program calls it: the system's own unless a
// test has made it answer with an error, as a network or copy-on-write file
// system answers when the data it took cannot be stored after all. (Defined
// in the program, it stands before the C library's for the code linked in.)
namespace {
int gFlushAnswer = 0;
int gFlushes = 0;
} // namespace

extern "C" int fdatasync(int fd)
{
    ++gFlushes;
    if (gFlushAnswer != 0) {
        errno = gFlushAnswer;
        return -1;
    }
    using TFlush = int (*)(int);
    static const auto system = reinterpret_cast<TFlush>(::dlsym(RTLD_NEXT, "fdatasync"));
    return system ? system(fd) : 0;
}

namespace {

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A text of `size` bytes that is not the same at every place.
QByteArray Text(qsizetype size, char first = 'a')
{
    QByteArray bytes(size, ' ');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(first + i % 23);
    return bytes;
}

// Each road of the runtime that saves a file, and the message it gives (by
// exception or by its result) when the save fails.
struct TRoad {
    const char *Name;
    std::function<QString(const QString &path)> Save;
};

QString Message_Of(const std::function<void()> &save)
{
    try {
        save();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

const std::vector<TRoad> &Roads()
{
    static const std::vector<TRoad> roads = {
        {"WriteFileAtomically",
         [](const QString &path) {
             QString reason;
             return WriteFileAtomically(path, Text(3000), &reason) ? QString() : reason;
         }},
        {"a writer fed in small pieces",
         [](const QString &path) {
             TAtomicFileWriter w(path);
             for (int i = 0; i < 5000; ++i)
                 w.Write(Text(37, char('a' + i % 20)));
             return w.Commit() ? QString() : w.ErrorText();
         }},
        {"TMemoryStream::SaveToFile",
         [](const QString &path) { return Message_Of([&] { TMemoryStream(Text(200)).SaveToFile(path); }); }},
        {"TStrings::SaveToFile",
         [](const QString &path) {
             TStringList lines;
             for (int i = 0; i < 100; ++i)
                 lines.Add(QStringLiteral("line %1").arg(i));
             return Message_Of([&] { lines.SaveToFile(path); });
         }},
        {"TIniFile::UpdateFile",
         [](const QString &path) {
             return Message_Of([&] {
                 TIniFile ini(path);
                 for (int i = 0; i < 20; ++i)
                     ini.WriteString(QStringLiteral("Section"), QStringLiteral("Key%1").arg(i), QStringLiteral("value"));
                 ini.UpdateFile();
             });
         }},
    };
    return roads;
}

TEST(AtomicFile, AFailingWriteKeepsTheOldFileAndNamesTheSystemsReason)
{
    for (const TRoad &road : Roads()) {
        SCOPED_TRACE(road.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        const QByteArray old = "[Section]\r\nKey0=the old file, written before the disk filled\r\n";
        Write(path, old);
        QString message;
        QString reason;
        {
            TWriteFault fault(dir.path());
            reason = fault.Reason();
            message = road.Save(path);
        }
        EXPECT_TRUE(message.contains(reason)) << message.toStdString() << " / " << reason.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("Unknown error"))) << message.toStdString();
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("old.txt")}) << "the temporary file is removed";
        // Once the disk has room again, the same road saves.
        EXPECT_EQ(road.Save(path), QString());
        EXPECT_NE(Read(path), old);
    }
}

TEST(AtomicFile, TheErrorTextNamesTheFileAndTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    TWriteFault fault(dir.path());
    TAtomicFileWriter w(path);
    EXPECT_FALSE(w.Write(Text(100000)));
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(w.ErrorText(), QStringLiteral("Cannot write %1: %2").arg(path, fault.Reason()));
}

// Pieces of every size around the writer's buffer arrive whole and in order,
// and the new file keeps the old one's permissions.
TEST(AtomicFile, PiecesOfAnySizeArriveWholeAndInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.xml"));
    Write(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    QByteArray expected;
    TAtomicFileWriter w(path);
    for (qsizetype size : {qsizetype(1), qsizetype(65535), qsizetype(2), qsizetype(65536), qsizetype(200000),
                           qsizetype(7), qsizetype(0), qsizetype(65530), qsizetype(9)}) {
        const QByteArray piece = Text(size, char('a' + size % 7));
        expected += piece;
        ASSERT_TRUE(w.Write(piece));
    }
    EXPECT_EQ(Read(path), "old") << "nothing replaces the target before Commit";
    ASSERT_TRUE(w.Commit()) << w.Reason().toStdString();
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                            | QFile::ReadGroup);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("table.xml")});
}

// Several files staged together (the device image's banks): finished but not
// committed, a writer that goes leaves its target and no temporary file.
TEST(AtomicFile, AFinishedWriterThatIsNotCommittedLeavesTheTargetAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank1.bin"));
    Write(path, "old bank");
    {
        TAtomicFileWriter w(path);
        ASSERT_TRUE(w.Write(Text(5000)));
        ASSERT_TRUE(w.Finish());
    }
    EXPECT_EQ(Read(path), "old bank");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("bank1.bin")});
}

// Every byte written, the file system refuses the data at the flush (an I/O
// error): the old file stays, the temporary file goes and the reason is the
// system's. Each road of the runtime that saves.
TEST(AtomicFile, AFlushTheFileSystemRefusesKeepsTheOldFileAndNamesTheReason)
{
    struct TFlushFault {
        TFlushFault() { gFlushAnswer = EIO; }
        ~TFlushFault() { gFlushAnswer = 0; }
    };
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    for (const TRoad &road : Roads()) {
        SCOPED_TRACE(road.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        const QByteArray old = "[Section]\r\nKey0=the old file, written before the flush failed\r\n";
        Write(path, old);
        QString message;
        const int flushesBefore = gFlushes;
        {
            const TFlushFault fault;
            message = road.Save(path);
        }
        EXPECT_GT(gFlushes, flushesBefore) << "the save flushes its data";
        EXPECT_TRUE(message.contains(reason)) << message.toStdString();
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("old.txt")}) << "the temporary file is removed";
        // Once the file system takes the data again, the same road saves.
        EXPECT_EQ(road.Save(path), QString());
        EXPECT_NE(Read(path), old);
    }
    // Finished alone (the banks staged together): the same answer, and the
    // writer takes no more bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank1.bin"));
    Write(path, "old bank");
    TAtomicFileWriter w(path);
    ASSERT_TRUE(w.Write(Text(5000)));
    {
        const TFlushFault fault;
        EXPECT_FALSE(w.Finish());
    }
    EXPECT_EQ(w.Reason(), reason);
    EXPECT_FALSE(w.Write(Text(10)));
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(Read(path), "old bank");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("bank1.bin")});
}

// The temporary file is whole and on the disk, but cannot replace the target
// (a folder stands in its place by now): the save fails with a reason, the
// folder is left as it was and the temporary file goes.
TEST(AtomicFile, ATemporaryFileThatCannotReplaceTheTargetIsAFailedSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    Write(path, "old");
    TAtomicFileWriter w(path);
    ASSERT_TRUE(w.Write(Text(3000)));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ParGen.xml/inside")));
    EXPECT_FALSE(w.Commit());
    EXPECT_TRUE(w.Failed());
    EXPECT_FALSE(w.Reason().isEmpty());
    EXPECT_NE(w.Reason(), QStringLiteral("Unknown error"));
    EXPECT_EQ(w.ErrorText(), QStringLiteral("Cannot write %1: %2").arg(path, w.Reason()));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(Entries(path), QStringList{QStringLiteral("inside")});
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ParGen.xml")}) << "the temporary file is removed";
    EXPECT_FALSE(w.Commit()) << "a second commit does not report success";
}

TEST(AtomicFile, AFolderThatCannotBeWrittenIsReportedWithTheSystemsWords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/file.xml"));
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "x", &reason));
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace
