// Compound files: writing a file of streams, and a new version of one stream
// of a file with everything else of it kept (see compound_file.h).

#include "controls/grid/files/containers/compound_file.h"
#include "controls/grid/files/containers/compound_file_format.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace gridcfb {

using namespace format;

namespace {

constexpr quint32 kSs = 512, kPerSector = kSs / 4;
constexpr quint32 kMiniSs = 64, kMiniCutoff = 4096;

void PutU16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void PutU32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

quint64 Units(quint64 bytes, quint64 unit) { return (bytes + unit - 1) / unit; }

// One entry of the directory as it is written: its 128 bytes (name, type,
// colour, CLSID, state bits, times; the tree links, start and size are set
// when it is written), and for a stream its bytes, which Write gives into
// the sink it is handed (exactly Size of them).
struct TOut {
    QByteArray Raw;
    QString Name; // for a refusal
    quint32 Left = kNoStream, Right = kNoStream, Child = kNoStream;
    quint64 Size = 0;
    std::function<void(TSink &)> Write;

    quint8 Type() const { return quint8(Raw[66]); }
    bool HasBytes() const { return Type() == kStreamEntry && Size > 0; }
    // Streams below the cutoff lie in the mini stream, as every reader
    // looks for them there.
    bool Mini() const { return Size < kMiniCutoff; }
};

QByteArray NewEntry(const QString &name, quint8 type)
{
    QByteArray b(kEntrySize, '\0');
    const int chars = std::min<int>(int(name.size()), 31);
    for (int i = 0; i < chars; ++i)
        PutU16(b, 2 * i, name[i].unicode());
    PutU16(b, 64, quint16(chars ? (chars + 1) * 2 : 0));
    b[66] = char(type);
    b[67] = 1; // black
    return b;
}

// The order of names in a storage's tree: the shorter first, then by their
// characters in upper case.
bool NameBefore(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].toUpper().unicode(), y = b[i].toUpper().unicode();
        if (x != y)
            return x < y;
    }
    return false;
}

// Members [lo, hi) of a sorted list as a balanced tree (the halves of every
// node differ by one member at most); a node of the deepest row is red
// unless that row is full, which makes it a red-black tree: every path down
// passes as many black nodes, and a red node's parent is black.
quint32 Balanced(std::vector<TOut> &entries, const std::vector<quint32> &sorted, size_t lo, size_t hi, int depth,
                 int deepest, bool full)
{
    if (lo >= hi)
        return kNoStream;
    const size_t mid = lo + (hi - lo) / 2;
    const quint32 k = sorted[mid];
    entries[k].Raw[67] = char(depth == deepest && !full ? 0 : 1);
    entries[k].Left = Balanced(entries, sorted, lo, mid, depth + 1, deepest, full);
    entries[k].Right = Balanced(entries, sorted, mid + 1, hi, depth + 1, deepest, full);
    return k;
}

// The tree of new entries that are the children of one storage; the entry
// at its top.
quint32 SiblingTree(std::vector<TOut> &entries, std::vector<quint32> members)
{
    std::sort(members.begin(), members.end(),
              [&](quint32 a, quint32 b) { return NameBefore(entries[a].Name, entries[b].Name); });
    int deepest = 0;
    while ((size_t(2) << deepest) - 1 < members.size())
        ++deepest;
    return Balanced(entries, members, 0, members.size(), 0, deepest, (size_t(2) << deepest) - 1 == members.size());
}

// Where everything of a written file goes: the streams in regular sectors
// from sector 0 on, in the order of the entries, then the mini stream, the
// directory, the mini allocation table, the allocation table and the DIFAT
// sectors it needs.
struct TLayout {
    std::vector<quint64> First, Count; // per entry: its first (mini) sector and how many it takes
    quint64 MiniSectors = 0;           // of 64 bytes
    quint64 MiniFirst = 0, MiniCount = 0;
    quint64 DirFirst = 0, DirSectors = 0;
    quint64 MiniFatFirst = 0, MiniFatSectors = 0;
    quint64 FatFirst = 0, Fat = 0, DifatFirst = 0, Difat = 0, Total = 0;
};

TLayout Plan(const std::vector<TOut> &entries)
{
    TLayout l;
    quint64 used = 0;
    for (const TOut &e : entries) {
        quint64 first = 0, count = 0;
        if (e.HasBytes()) {
            if (e.Size > quint64(MaxFileSize))
                throw ECompoundFileError(QStringLiteral("The stream \"%1\" is too large for a workbook").arg(e.Name));
            if (e.Mini()) {
                count = Units(e.Size, kMiniSs);
                first = l.MiniSectors;
                l.MiniSectors += count;
            } else {
                count = Units(e.Size, kSs);
                first = used;
                used += count;
            }
        }
        l.First.push_back(first);
        l.Count.push_back(count);
    }
    l.MiniFirst = used;
    l.MiniCount = Units(l.MiniSectors * kMiniSs, kSs);
    used += l.MiniCount;
    l.DirFirst = used;
    l.DirSectors = Units(quint64(entries.size()) * kEntrySize, kSs);
    used += l.DirSectors;
    l.MiniFatFirst = used;
    l.MiniFatSectors = Units(l.MiniSectors * 4, kSs);
    used += l.MiniFatSectors;
    const quint64 base = used;
    for (;;) {
        const quint64 total = base + l.Fat + l.Difat;
        const quint64 fatNeed = Units(total, kPerSector);
        const quint64 difatNeed = fatNeed > kHeaderDifat ? Units(fatNeed - kHeaderDifat, kPerSector - 1) : 0;
        if (fatNeed == l.Fat && difatNeed == l.Difat)
            break;
        l.Fat = fatNeed;
        l.Difat = difatNeed;
    }
    l.Total = base + l.Fat + l.Difat;
    if ((l.Total + 1) * kSs > quint64(MaxFileSize))
        throw ECompoundFileError(QStringLiteral("The workbook would be larger than %1 bytes").arg(MaxFileSize));
    l.FatFirst = base;
    l.DifatFirst = base + l.Fat;
    return l;
}

QByteArray Header(const TLayout &l)
{
    QByteArray out(kSs, '\0');
    std::memcpy(out.data(), kSignature, 8);
    PutU16(out, 24, 0x003E);
    PutU16(out, 26, 3);
    PutU16(out, 28, 0xFFFE);
    PutU16(out, 30, 9);
    PutU16(out, 32, 6);
    PutU32(out, 44, quint32(l.Fat));
    PutU32(out, 48, quint32(l.DirFirst));
    PutU32(out, 56, kMiniCutoff);
    PutU32(out, 60, l.MiniFatSectors ? quint32(l.MiniFatFirst) : kEndOfChain);
    PutU32(out, 64, quint32(l.MiniFatSectors));
    PutU32(out, 68, l.Difat ? quint32(l.DifatFirst) : kEndOfChain);
    PutU32(out, 72, quint32(l.Difat));
    for (int i = 0; i < kHeaderDifat; ++i)
        PutU32(out, 76 + 4 * i, quint64(i) < l.Fat ? quint32(l.FatFirst + quint64(i)) : kFreeSect);
    return out;
}

// The directory, the mini allocation table, the allocation table and the
// DIFAT sectors, in that order.
QByteArray Tail(const TLayout &l, const std::vector<TOut> &entries)
{
    QByteArray out(qsizetype(l.DirSectors + l.MiniFatSectors + l.Fat + l.Difat) * kSs, '\0');
    for (size_t k = 0; k < entries.size(); ++k) {
        const TOut &e = entries[k];
        const qsizetype at = qsizetype(k) * kEntrySize;
        std::memcpy(out.data() + at, e.Raw.constData(), kEntrySize);
        PutU32(out, at + 68, e.Left);
        PutU32(out, at + 72, e.Right);
        PutU32(out, at + 76, e.Child);
        quint32 start = 0;
        quint64 size = 0;
        if (e.Type() == kRootEntry) {
            start = l.MiniSectors ? quint32(l.MiniFirst) : kEndOfChain;
            size = l.MiniSectors * kMiniSs;
        } else if (e.Type() == kStreamEntry) {
            start = e.HasBytes() ? quint32(l.First[k]) : kEndOfChain;
            size = e.Size;
        }
        PutU32(out, at + 116, start);
        PutU32(out, at + 120, quint32(size));
        PutU32(out, at + 124, 0);
    }
    for (quint64 k = entries.size(); k < l.DirSectors * (kSs / kEntrySize); ++k) {
        const qsizetype at = qsizetype(k) * kEntrySize;
        PutU32(out, at + 68, kNoStream);
        PutU32(out, at + 72, kNoStream);
        PutU32(out, at + 76, kNoStream);
    }
    // A table of chains, one entry per (mini) sector, the rest free.
    const auto chain = [&](qsizetype table, quint64 first, quint64 count) {
        for (quint64 i = 0; i < count; ++i)
            PutU32(out, table + qsizetype(first + i) * 4, i + 1 < count ? quint32(first + i + 1) : kEndOfChain);
    };
    const qsizetype miniFatAt = qsizetype(l.DirSectors) * kSs;
    for (quint64 i = 0; i < l.MiniFatSectors * kPerSector; ++i)
        PutU32(out, miniFatAt + qsizetype(i) * 4, kFreeSect);
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].HasBytes() && entries[k].Mini())
            chain(miniFatAt, l.First[k], l.Count[k]);
    const qsizetype fatAt = qsizetype(l.DirSectors + l.MiniFatSectors) * kSs;
    for (quint64 i = 0; i < l.Fat * kPerSector; ++i)
        PutU32(out, fatAt + qsizetype(i) * 4, kFreeSect);
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].HasBytes() && !entries[k].Mini())
            chain(fatAt, l.First[k], l.Count[k]);
    chain(fatAt, l.MiniFirst, l.MiniCount);
    chain(fatAt, l.DirFirst, l.DirSectors);
    chain(fatAt, l.MiniFatFirst, l.MiniFatSectors);
    for (quint64 i = 0; i < l.Fat; ++i)
        PutU32(out, fatAt + qsizetype(l.FatFirst + i) * 4, kFatSect);
    for (quint64 i = 0; i < l.Difat; ++i)
        PutU32(out, fatAt + qsizetype(l.DifatFirst + i) * 4, kDifSect);
    // DIFAT sectors: the allocation sectors past the header's 109.
    for (quint64 d = 0; d < l.Difat; ++d) {
        const qsizetype at = qsizetype(l.DirSectors + l.MiniFatSectors + l.Fat + d) * kSs;
        for (quint32 i = 0; i < kPerSector - 1; ++i) {
            const quint64 f = kHeaderDifat + d * (kPerSector - 1) + i;
            PutU32(out, at + qsizetype(i) * 4, f < l.Fat ? quint32(l.FatFirst + f) : kFreeSect);
        }
        PutU32(out, at + qsizetype(kPerSector - 1) * 4, d + 1 < l.Difat ? quint32(l.DifatFirst + d + 1) : kEndOfChain);
    }
    return out;
}

// Passes bytes on and counts them.
class TCounted : public TSink
{
public:
    using TSink::Write;
    explicit TCounted(TSink &out) : FOut(out) {}
    void Write(const char *data, qsizetype count) override
    {
        FOut.Write(data, count);
        Count += quint64(count);
    }
    quint64 Count = 0;

private:
    TSink &FOut;
};

void Zeros(TSink &out, quint64 n)
{
    static const char zeros[kSs] = {};
    while (n > 0) {
        const quint64 step = std::min<quint64>(n, kSs);
        out.Write(zeros, qsizetype(step));
        n -= step;
    }
}

// An entry's bytes, checked to be as many as planned, then zeros to the end
// of its last (mini) sector.
void WriteBytes(TSink &out, const TOut &e, quint64 unit)
{
    TCounted counted(out);
    e.Write(counted);
    if (counted.Count != e.Size)
        throw ECompoundFileError(
            QStringLiteral("The stream \"%1\" came to %2 bytes, not the %3 planned").arg(e.Name).arg(counted.Count).arg(e.Size));
    Zeros(out, Units(e.Size, unit) * unit - e.Size);
}

// The whole file into Out, the streams' bytes as they are written.
void WriteEntries(TSink &Out, const std::vector<TOut> &entries)
{
    const TLayout l = Plan(entries);
    Out.Write(Header(l));
    for (const TOut &e : entries)
        if (e.HasBytes() && !e.Mini())
            WriteBytes(Out, e, kSs);
    for (const TOut &e : entries)
        if (e.HasBytes() && e.Mini())
            WriteBytes(Out, e, kMiniSs);
    Zeros(Out, l.MiniCount * kSs - l.MiniSectors * kMiniSs);
    Out.Write(Tail(l, entries));
}

// The stream Produce makes, padded to the mini-stream cutoff: it always lies
// in regular sectors.
TOut Produced(QByteArray raw, const QString &name, quint64 size, std::function<void(TSink &)> produce)
{
    TOut e;
    e.Raw = std::move(raw);
    e.Name = name;
    e.Size = std::max<quint64>(size, kMiniCutoff);
    e.Write = [name, size, produce = std::move(produce)](TSink &out) {
        TCounted counted(out);
        produce(counted);
        if (counted.Count != size)
            throw ECompoundFileError(
                QStringLiteral("The stream \"%1\" came to %2 bytes, not the %3 planned").arg(name).arg(counted.Count).arg(size));
        Zeros(out, std::max<quint64>(size, kMiniCutoff) - size);
    };
    return e;
}

} // namespace

void WriteCompoundFile(TSink &Out, const QString &StreamName, quint64 StreamSize,
                       const std::function<void(TSink &)> &Produce)
{
    std::vector<TOut> entries(1);
    entries[0].Raw = NewEntry(QStringLiteral("Root Entry"), kRootEntry);
    entries.push_back(Produced(NewEntry(StreamName, kStreamEntry), StreamName, StreamSize, Produce));
    entries[0].Child = SiblingTree(entries, {1});
    WriteEntries(Out, entries);
}

void WriteCompoundFile(TSink &Out, const TCompoundFile &Keep, const QString &StreamName, quint64 StreamSize,
                       const std::function<void(TSink &)> &Produce)
{
    TCompoundFile::TTree tree = Keep.Tree(StreamName);
    std::vector<TOut> entries(tree.Entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        const TCompoundFile::TTreeEntry &t = tree.Entries[k];
        TOut &e = entries[k];
        if (int(k) == tree.Replaced)
            e = Produced(t.Raw, t.Path, StreamSize, Produce);
        e.Raw = t.Raw;
        e.Name = t.Path;
        e.Left = t.Left;
        e.Right = t.Right;
        e.Child = t.Child;
        if (int(k) == tree.Replaced || t.Type != kStreamEntry)
            continue;
        e.Size = t.Size;
        TStream *stream = &tree.Streams[k];
        e.Write = [stream](TSink &out) {
            QByteArray window;
            for (quint64 at = 0; at < stream->Size();) {
                window.resize(qsizetype(std::min<quint64>(stream->Size() - at, 64 * 1024)));
                stream->Read(at, window.data(), window.size());
                out.Write(window);
                at += quint64(window.size());
            }
        };
    }
    WriteEntries(Out, entries);
}

QByteArray BuildCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams)
{
    std::vector<TOut> entries(1);
    entries[0].Raw = NewEntry(QStringLiteral("Root Entry"), kRootEntry);
    std::vector<quint32> children;
    for (const auto &[name, bytes] : Streams) {
        children.push_back(quint32(entries.size()));
        const QByteArray *data = &bytes;
        entries.push_back(Produced(NewEntry(name, kStreamEntry), name, quint64(bytes.size()),
                                   [data](TSink &out) { out.Write(*data); }));
    }
    entries[0].Child = SiblingTree(entries, children);
    QByteArray out;
    TBytesSink sink(out);
    WriteEntries(sink, entries);
    return out;
}

} // namespace gridcfb
