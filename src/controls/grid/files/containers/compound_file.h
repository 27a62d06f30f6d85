#pragma once

// Compound files (the container of legacy office documents): a small file
// system of fixed-size sectors inside one file. Reading keeps the file open
// and reads its sectors when they are asked for: the allocation table and a
// stream's list of sectors are held, a stream's bytes are not (a reader walks
// a stream a window at a time). Writing builds a file whose root holds a list
// of streams, and can write one large stream straight into the file.
//
// A compound file is untrusted input: every sector chain is walked to its
// end with a mark per sector, so a chain that comes back to a sector it
// passed (itself, or the first) is refused, and every sector and size is
// checked against the file's real length.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace gridcfb {

// A file that is no compound file or whose structure does not hold together:
// the message says what is wrong.
class ECompoundFileError : public Exception
{
public:
    using Exception::Exception;
};

// The largest file read or written.
inline constexpr qint64 MaxFileSize = qint64(512) << 20;

// True when the bytes start with the compound file signature.
bool HasSignature(const QByteArray &Bytes);

class TSource;

// One stream of a compound file, read at any offset. The bytes come from the
// file a window at a time; a stream of gigabytes costs the list of its
// sectors (a sixty-fourth of its size) and one window.
class TStream
{
public:
    TStream() = default;
    quint64 Size() const { return FSize; }
    // Copies Count bytes from offset At; ECompoundFileError when they run past
    // the stream or the file cannot be read.
    void Read(quint64 At, char *Out, qsizetype Count);
    // The whole stream (for small ones).
    QByteArray ReadAll();

private:
    friend class TCompoundFile;
    std::shared_ptr<TSource> FSource;
    quint64 FSize = 0;
    quint32 FUnit = 512;         // bytes of one sector of the stream
    std::vector<quint64> FUnits; // file offset of each sector, in stream order
    QByteArray FWindow;          // bytes of the stream from FWindowAt on
    quint64 FWindowAt = 0;
};

class TCompoundFile
{
public:
    // Checks the header and the allocation tables and finds the directory;
    // ECompoundFileError when anything does not fit.
    explicit TCompoundFile(QByteArray Bytes);
    // The same for a file, which stays open while the compound file or a
    // stream of it lives; ECompoundFileError when it cannot be read or is
    // larger than MaxFileSize.
    static TCompoundFile Open(const QString &FileName);

    // Whether the root storage holds a stream of this name (names compare
    // without regard to case, as the format says).
    bool HasStream(const QString &Name) const { return FindStream(Name) >= 0; }
    // The stream, its chain walked and checked; ECompoundFileError when it is
    // missing or its chain is broken, loops or runs past the file.
    TStream OpenStream(const QString &Name) const;
    // The stream's bytes (OpenStream(Name).ReadAll()).
    QByteArray ReadStream(const QString &Name) const;

    // No entry (a link of the directory's tree that leads nowhere).
    static constexpr quint32 kNoEntry = 0xFFFFFFFF;
    // A storage or stream as a copy of the file keeps it: its directory
    // entry's 128 bytes as they are (name, type, colour, CLSID, state bits,
    // times), its links to the others as they were. A place of the directory
    // the tree does not reach is a free entry (type 0, all zero bytes).
    struct TTreeEntry {
        QByteArray Raw;
        QString Path; // the storages' names down to it, "/" between them
        quint8 Type = 0;
        quint32 Left = kNoEntry, Right = kNoEntry, Child = kNoEntry;
        quint64 Size = 0; // of a stream
    };
    struct TTree {
        std::vector<TTreeEntry> Entries; // by their index in the directory, the root first
        std::vector<TStream> Streams;    // per entry; empty but for the streams kept
        int Replaced = -1;               // the entry of the root's stream a new one replaces
    };
    // Every storage and stream the root reaches, each once and at its index
    // in the directory (the places between that the tree does not reach are
    // free, those after the last it reaches left out), with the stream of
    // each, but for the root's stream Replaced, whose place a new stream takes.
    // Every chain is walked and checked, Replaced's too; no two streams may
    // share a sector (a copy would hold their bytes twice). ECompoundFileError
    // when Replaced is missing, the tree loops or links to an entry the
    // directory does not hold, an entry below the root is neither a storage
    // nor a stream, or a chain breaks off, loops, runs past the file or
    // shares a sector with another stream's.
    TTree Tree(const QString &Replaced) const;

private:
    explicit TCompoundFile(std::shared_ptr<TSource> Source);
    struct TEntry {
        QString Name;
        quint8 Type = 0;
        quint32 Left = 0, Right = 0, Child = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };
    TEntry Entry(quint32 Index) const;
    QByteArray RawEntry(quint32 Index) const;
    int FindStream(const QString &Name) const;
    // Which stream holds each sector (0: none yet, else the stream's number
    // plus one), while the streams of a copy are opened one after another:
    // one for the regular sectors, one for the mini stream's.
    struct TOwners {
        std::vector<quint32> Regular, Mini;
        quint32 Stream = 0;  // the stream whose chain is walked
        QStringList *Names = nullptr; // of the streams so far, for the message
    };
    // The first Needed sectors of a chain in a table of Count entries
    // (Next(i) the entry of sector i), or all of them for kWholeChain. The
    // chain is walked to its end: it must end, visit no sector twice and be
    // long enough. A chain visits each of the Count sectors once at most, so
    // the whole of one is never longer than its table. With Owners, its
    // sectors are marked there, and a sector another stream holds is refused.
    static constexpr quint64 kWholeChain = ~quint64(0);
    std::vector<quint32> Chain(const std::function<quint32(quint32)> &Next, quint64 Count, quint32 First,
                               quint64 Needed, const QString &What, std::vector<quint32> *Owners = nullptr,
                               const TOwners *Of = nullptr) const;
    // The file offsets of a regular chain's sectors, each checked to lie in
    // the file (the last one as far as Size needs).
    std::vector<quint64> RegularUnits(quint32 First, quint64 Size, const QString &What,
                                      TOwners *Owners = nullptr) const;
    // A stream entry's stream; What names it in a refusal.
    TStream StreamOf(const TEntry &E, const QString &What, TOwners *Owners = nullptr) const;
    void ReadFile(quint64 At, char *Out, qsizetype Count) const;
    quint32 MiniFatEntry(quint32 Index) const;

    std::shared_ptr<TSource> FSource;
    quint64 FFileSize = 0;
    quint32 FSectorSize = 512;
    bool FVersion3 = false;
    quint32 FMiniSectorSize = 64;
    quint32 FMiniCutoff = 4096;
    quint64 FSectorCount = 0; // whole or partial sectors after the header
    std::vector<quint32> FFat;
    std::vector<quint32> FDirSectors;
    std::vector<quint32> FMiniFatSectors;
    std::vector<quint64> FMiniStream; // file offset of each sector of the mini stream
    quint64 FMiniStreamSize = 0;
};

// Bytes written into a file (or counted, or kept) as they are made.
class TSink
{
public:
    virtual ~TSink() = default;
    virtual void Write(const char *Data, qsizetype Count) = 0;
    void Write(const QByteArray &Bytes) { Write(Bytes.constData(), Bytes.size()); }
};

// A sink that appends what it is given to a byte array.
class TBytesSink : public TSink
{
public:
    using TSink::Write;
    explicit TBytesSink(QByteArray &Out) : FOut(Out) {}
    void Write(const char *Data, qsizetype Count) override { FOut.append(Data, Count); }

private:
    QByteArray &FOut;
};

// A compound file of one stream of StreamSize bytes, whose bytes Produce
// writes into the sink it is given (exactly StreamSize of them), written into
// Out as it goes: the stream is never held whole. A stream shorter than the
// mini-stream cutoff is padded with zero bytes to it. ECompoundFileError when
// the file would pass MaxFileSize or Produce writes another count.
void WriteCompoundFile(TSink &Out, const QString &StreamName, quint64 StreamSize,
                       const std::function<void(TSink &)> &Produce);

// The same for a new version of Keep's root stream StreamName: every other
// storage and stream of Keep goes along as it is, its bytes and its
// directory entry (name, type, CLSID, state bits, times, its index in the
// directory, its links and colour in the tree), each stream read from Keep
// as it is written. Keep's structure is checked whole (TCompoundFile::Tree)
// before a byte is written; ECompoundFileError as there and as above.
void WriteCompoundFile(TSink &Out, const TCompoundFile &Keep, const QString &StreamName, quint64 StreamSize,
                       const std::function<void(TSink &)> &Produce);

// A compound file (512-byte sectors) whose root storage holds the given
// streams, in that order. Streams shorter than the mini-stream cutoff are
// padded with zero bytes to it, so every stream lies in regular sectors.
QByteArray BuildCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams);

} // namespace gridcfb
