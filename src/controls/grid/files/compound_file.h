#pragma once

// Compound files (the container of legacy office documents): a small file
// system of fixed-size sectors inside one file. Reading takes the whole file
// into memory and hands out the streams of its root storage by name; writing
// builds a file whose root holds a list of streams.
//
// A compound file is untrusted input: every sector chain is walked with a
// bound on the sectors it may visit, so a chain that loops ends with an
// error, and every sector and size is checked against the file's real length.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace gridcfb {

// A file that is no compound file or whose structure does not hold together:
// the message says what is wrong.
class ECompoundFileError : public Exception
{
public:
    using Exception::Exception;
};

// The largest file taken into memory.
inline constexpr qint64 MaxFileSize = qint64(512) << 20;

// True when the bytes start with the compound file signature.
bool HasSignature(const QByteArray &Bytes);

class TCompoundFile
{
public:
    // Checks the header and the allocation tables and reads the directory;
    // ECompoundFileError when anything does not fit.
    explicit TCompoundFile(QByteArray Bytes);
    // Reads the file (at most MaxFileSize bytes); ECompoundFileError when it
    // cannot be read or is too large.
    static TCompoundFile Open(const QString &FileName);

    // Whether the root storage holds a stream of this name (names compare
    // without regard to case, as the format says).
    bool HasStream(const QString &Name) const { return FindStream(Name) >= 0; }
    // The stream's bytes; ECompoundFileError when it is missing or its chain
    // is broken, loops or runs past the file.
    QByteArray ReadStream(const QString &Name) const;

private:
    struct TEntry {
        QString Name;
        quint8 Type = 0;
        quint32 Left = 0, Right = 0, Child = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };
    int FindStream(const QString &Name) const;
    // The sectors of a chain in the given table, checked to be enough for
    // `Bytes` bytes of `SectorSize` each.
    std::vector<quint32> Chain(const std::vector<quint32> &Table, quint32 First, quint64 Bytes, quint32 SectorSize,
                               const char *What) const;
    QByteArray ReadRegular(quint32 First, quint64 Size, const char *What) const;
    const char *SectorData(quint32 Sector) const;

    QByteArray FBytes;
    quint32 FSectorSize = 512;
    quint32 FMiniSectorSize = 64;
    quint32 FMiniCutoff = 4096;
    quint64 FSectorCount = 0; // whole or partial sectors after the header
    std::vector<quint32> FFat;
    std::vector<quint32> FMiniFat;
    std::vector<TEntry> FEntries;
    QByteArray FMiniStream;
};

// A compound file (512-byte sectors) whose root storage holds the given
// streams, in that order. Streams shorter than the mini-stream cutoff are
// padded with zero bytes to it, so every stream lies in regular sectors.
QByteArray BuildCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams);

} // namespace gridcfb
