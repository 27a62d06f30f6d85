/*
 * Checks the byte streams in memory and on disk, mainly how position, size and content move
 * together. Reads and writes start at the current position and advance it, so most expectations
 * depend on the calls before them. Read and Write report a count, while ReadBuffer and WriteBuffer
 * raise EFileError when they cannot do the whole job. File tests close a stream by leaving its
 * block before the next one opens the same path.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MemoryStream, ReadWriteSeek)
{
    TMemoryStream s;
    s.WriteBuffer(QByteArray("hello"));
    EXPECT_EQ(s.Size(), 5);
    EXPECT_EQ(s.Position(), 5);
    // Seeking past the end is allowed. The next write then fills bytes 5 to 7 and brings the size
    // to 9.
    s.Seek(8, TSeekOrigin::soBeginning);
    s.WriteBuffer("!", 1);
    EXPECT_EQ(s.Data(), QByteArray("hello\0\0\0!", 9)) << "a gap is filled with zero bytes";
    EXPECT_EQ(s.Seek(-4, TSeekOrigin::soEnd), 5);
    char buf[2];
    s.ReadBuffer(buf, 2);
    EXPECT_EQ(s.Position(), 7);
    // Cutting the stream also pulls the position back, here from 7 to the new end at 3.
    s.SetSize(3);
    EXPECT_EQ(s.Position(), 3);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadRest(), "hel");
}

// WriteBytes writes as WriteBuffer does; an empty stream shares the array,
// and writing to the stream later leaves the caller's array alone. A write
// running past the end keeps the bytes before it.
TEST(MemoryStream, WholeArraysAreWrittenAsWithWriteBuffer)
{
    const QByteArray abc("abc");
    struct Case
    {
        QByteArray Before;
        qint64 At;
        QByteArray After;
    };
    // In the third case the write starts at 2 of 4: "ab" replaces "yz" and "c" extends the stream.
    // The zero bytes need explicit lengths, as a plain literal would end at the first one.
    for (const Case &c : {Case{QByteArray(), 0, "abc"}, Case{"xy", 2, "xyabc"}, Case{"wxyz", 2, "wxabc"},
                          Case{"x", 3, QByteArray("x\0\0abc", 6)}, Case{QByteArray(), 2, QByteArray("\0\0abc", 5)}}) {
        TMemoryStream s;
        s.WriteBuffer(c.Before);
        s.SetPosition(c.At);
        s.WriteBytes(abc);
        EXPECT_EQ(s.Data(), c.After) << c.Before.constData() << c.At;
        EXPECT_EQ(s.Position(), c.At + 3);
    }
    TMemoryStream s;
    s.WriteBytes(abc);
    s.SetPosition(1);
    // The stream may still share abc's data at this point, so this write has to make its own copy
    // first.
    s.WriteBuffer("B", 1);
    EXPECT_EQ(s.Data(), QByteArray("aBc"));
    EXPECT_EQ(abc, QByteArray("abc"));
}

TEST(MemoryStream, ShortReadsRaiseOnlyInTheBufferForm)
{
    TMemoryStream s(QByteArray("abc"));
    char buf[8];
    EXPECT_EQ(s.Read(buf, 8), 3);
    s.SetPosition(1);
    try {
        // Two bytes are left and three are asked for. Read would return 2; ReadBuffer raises
        // instead.
        s.ReadBuffer(buf, 3);
        FAIL();
    } catch (const EFileError &e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Setting the negative position does not raise; it only makes the following calls transfer
    // nothing.
    s.SetPosition(-5);
    EXPECT_EQ(s.Read(buf, 1), 0) << "a negative position reads nothing";
    EXPECT_EQ(s.Write("x", 1), 0) << "and writes nothing";
    EXPECT_EQ(s.Data(), "abc");
}

TEST(FileStream, ModesAndCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer(QByteArray("0123456789"));
    }
    {
        TFileStream f(path, fmOpenWrite | fmShareDenyNone);
        f.Seek(2, TSeekOrigin::soBeginning);
        f.WriteBuffer(QByteArray("ab"));
    }
    {
        TFileStream f(path, fmOpenRead);
        EXPECT_EQ(f.Size(), 10) << "opening for writing does not truncate";
        EXPECT_EQ(f.ReadRest(), "01ab456789");
        char c;
        EXPECT_THROW(f.ReadBuffer(&c, 1), EFileError);
        EXPECT_THROW(f.WriteBuffer("x", 1), EFileError) << "read-only handle";
        f.SetPosition(4);
        TMemoryStream m;
        EXPECT_EQ(m.CopyFrom(f, 3), 3);
        EXPECT_EQ(m.Data(), "456");
        // The position stands at 7 after the copy above, yet ten bytes arrive: a count of 0 starts
        // from the beginning of the source.
        EXPECT_EQ(m.CopyFrom(f, 0), 10) << "0 copies the whole source";
    }
    {
        TFileStream f(path, fmOpenReadWrite);
        // Setting a smaller size cuts the file on disk, so only its first four bytes remain to be
        // read.
        f.SetSize(4);
        EXPECT_EQ(f.ReadRest(), "01ab");
    }
}

TEST(FileStream, OpenFailuresNameTheFile)
{
    QTemporaryDir dir;
    const struct
    {
        QString path;
        uint16_t mode;
        const char *verb;
    } cases[] = {
        {dir.filePath("missing.bin"), fmOpenRead, "open"},
        {dir.filePath("missing.bin"), fmOpenReadWrite, "open"},
        {dir.filePath("no/such/folder/new.bin"), fmCreate, "create"},
        {dir.path(), fmOpenRead, "open"}, // a folder is not a file
    };
    for (const auto &c : cases) {
        try {
            TFileStream f(c.path, c.mode);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot %1 file \"%2\"").arg(c.verb, c.path)))
                << e.what();
        }
    }
}

TEST(MemoryStream, FilesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.bin");
    // The length is given because the data starts with a zero byte, where a plain literal would
    // end.
    TMemoryStream out(QByteArray("\x00\x01\xFF", 3));
    out.SaveToFile(path);
    TMemoryStream in;
    in.LoadFromFile(path);
    EXPECT_EQ(in.Data(), out.Data());
    EXPECT_THROW(in.LoadFromFile(dir.filePath("nope")), EFileError);
    EXPECT_THROW(out.SaveToFile(dir.filePath("x/y/z")), EFileError);
}

} // namespace
