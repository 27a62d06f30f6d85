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
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(AtomicFile, AFolderThatCannotBeWrittenIsReportedWithTheSystemsWords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/file.xml"));
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "x", &reason));
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace
