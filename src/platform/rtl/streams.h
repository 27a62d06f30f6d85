#pragma once

#include "platform/rtl/object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position. Read and Write move as far as they can
// and return the count moved; ReadBuffer and WriteBuffer insist on the whole
// count and raise EFileError ("Stream read error" / "Stream write error").
class TStream : public TObject
{
public:
    virtual int64_t Read(void *buffer, int64_t count) = 0;
    virtual int64_t Write(const void *buffer, int64_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    virtual void SetSize(int64_t size) = 0;
    virtual int64_t Position() const = 0;

    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    void ReadBuffer(void *buffer, int64_t count);
    void WriteBuffer(const void *buffer, int64_t count);
    void WriteBuffer(const QByteArray &bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Copies `count` bytes from the source's position (0 = all of the source,
    // from its start); returns the count copied.
    int64_t CopyFrom(TStream &source, int64_t count);
    // Everything from the position to the end.
    QByteArray ReadRest();
};

// A stream over an in-memory byte array. Seeking past the end is allowed; a
// later write fills the gap with zero bytes.
class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray &data) : FData(data) {}

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override { return FData.size(); }
    void SetSize(int64_t size) override;
    int64_t Position() const override { return FPosition; }

    const QByteArray &Data() const { return FData; }
    // WriteBuffer of a whole array; an empty stream takes the array itself
    // (shared, not copied).
    void WriteBytes(const QByteArray &bytes);
    void Clear();
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

private:
    QByteArray FData;
    int64_t FPosition = 0;
};

// Open modes of TFileStream. The share flags are accepted for compatibility and
// have no effect here (files are not locked against other programs).
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00, // create or truncate, then read and write
};

// A stream over an open file. Opening an existing file for writing does not
// truncate it. A file that cannot be opened or created raises EFileError naming
// the file and the system's reason.
class TFileStream : public TStream
{
public:
    TFileStream(const QString &fileName, uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;
    int64_t Position() const override;

    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
    int FHandle = -1;
};
