// Compound files: reading the streams of the root storage, writing a file of
// streams (see compound_file.h).

#include "controls/grid/files/compound_file.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace gridcfb {

namespace {

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Sector numbers with a meaning of their own.
constexpr quint32 kMaxRegSect = 0xFFFFFFFA;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kNoStream = 0xFFFFFFFF;

constexpr int kHeaderDifat = 109;
constexpr int kEntrySize = 128;
// The bytes a stream reads from the file at once (when its sectors follow
// one another there).
constexpr qsizetype kWindow = 64 * 1024;

quint16 U16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 U64(const char *p) { return qFromLittleEndian<quint64>(p); }

[[noreturn]] void Fail(const QString &why) { throw ECompoundFileError(QStringLiteral("Not a readable workbook: ") + why); }

} // namespace

// The bytes of a compound file: an open file, or bytes in memory.
class TSource
{
public:
    explicit TSource(QByteArray bytes) : FBytes(std::move(bytes)), FBuffer(&FBytes)
    {
        FBuffer.open(QIODevice::ReadOnly);
        FDevice = &FBuffer;
    }
    explicit TSource(const QString &fileName) : FFile(fileName) { FDevice = &FFile; }
    QFile &File() { return FFile; }
    qint64 Size() const { return FDevice->size(); }
    void Read(quint64 at, char *out, qsizetype count)
    {
        if (count <= 0)
            return;
        if (!FDevice->seek(qint64(at)) || FDevice->read(out, count) != count)
            Fail(QStringLiteral("the file cannot be read at offset %1 (truncated?)").arg(at));
    }

private:
    QByteArray FBytes;
    QBuffer FBuffer;
    QFile FFile;
    QIODevice *FDevice = nullptr;
};

bool HasSignature(const QByteArray &Bytes)
{
    return Bytes.size() >= 8 && std::memcmp(Bytes.constData(), kSignature, 8) == 0;
}

// ---- a stream ---------------------------------------------------------------------------------

void TStream::Read(quint64 At, char *Out, qsizetype Count)
{
    if (Count < 0 || At > FSize || quint64(Count) > FSize - At)
        Fail(QStringLiteral("a read of %1 bytes at offset %2 runs past the stream's %3 bytes").arg(Count).arg(At).arg(FSize));
    while (Count > 0) {
        if (At >= FWindowAt && At < FWindowAt + quint64(FWindow.size())) {
            const qsizetype off = qsizetype(At - FWindowAt);
            const qsizetype take = std::min<qsizetype>(Count, FWindow.size() - off);
            std::memcpy(Out, FWindow.constData() + off, size_t(take));
            Out += take;
            At += quint64(take);
            Count -= take;
            continue;
        }
        // A new window from the sector holding At on, as far as the sectors
        // lie one after the other in the file.
        const size_t first = size_t(At / FUnit);
        size_t last = first;
        while (last + 1 < FUnits.size() && FUnits[last + 1] == FUnits[last] + FUnit &&
               qsizetype(last + 2 - first) * FUnit <= kWindow)
            ++last;
        const quint64 start = quint64(first) * FUnit;
        const quint64 end = std::min<quint64>(FSize, quint64(last + 1) * FUnit);
        FWindow.resize(qsizetype(end - start));
        FWindowAt = start;
        FSource->Read(FUnits[first], FWindow.data(), FWindow.size());
    }
}

QByteArray TStream::ReadAll()
{
    if (FSize > quint64(MaxFileSize))
        Fail(QStringLiteral("a stream of %1 bytes").arg(FSize));
    QByteArray out(qsizetype(FSize), Qt::Uninitialized);
    Read(0, out.data(), out.size());
    return out;
}

// ---- the file ---------------------------------------------------------------------------------

TCompoundFile TCompoundFile::Open(const QString &FileName)
{
    auto source = std::make_shared<TSource>(FileName);
    QFile &f = source->File();
    if (!f.open(QIODevice::ReadOnly))
        throw ECompoundFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, f.errorString()));
    if (f.size() > MaxFileSize)
        throw ECompoundFileError(QStringLiteral("\"%1\" is larger than a workbook may be (%2 bytes)")
                                     .arg(FileName)
                                     .arg(MaxFileSize));
    return TCompoundFile(std::move(source));
}

TCompoundFile::TCompoundFile(QByteArray Bytes) : TCompoundFile(std::make_shared<TSource>(std::move(Bytes))) {}

void TCompoundFile::ReadFile(quint64 At, char *Out, qsizetype Count) const { FSource->Read(At, Out, Count); }

TCompoundFile::TCompoundFile(std::shared_ptr<TSource> Source) : FSource(std::move(Source))
{
    FFileSize = quint64(std::max<qint64>(FSource->Size(), 0));
    char h[512];
    if (FFileSize < 512)
        Fail(QStringLiteral("no compound file signature"));
    ReadFile(0, h, 512);
    if (std::memcmp(h, kSignature, 8) != 0)
        Fail(QStringLiteral("no compound file signature"));
    if (U16(h + 28) != 0xFFFE)
        Fail(QStringLiteral("bad byte order mark"));
    const quint16 shift = U16(h + 30), miniShift = U16(h + 32);
    if (shift != 9 && shift != 12)
        Fail(QStringLiteral("sector size 2^%1 is not 512 or 4096").arg(shift));
    if (miniShift != 6)
        Fail(QStringLiteral("mini sector size 2^%1 is not 64").arg(miniShift));
    FSectorSize = 1u << shift;
    FMiniSectorSize = 1u << miniShift;
    FVersion3 = U16(h + 26) == 3;
    if (FFileSize <= FSectorSize)
        Fail(QStringLiteral("no sectors after the header (truncated)"));
    FSectorCount = (FFileSize - FSectorSize + FSectorSize - 1) / FSectorSize;
    const quint32 fatSectors = U32(h + 44), firstDir = U32(h + 48);
    FMiniCutoff = U32(h + 56);
    const quint32 firstMiniFat = U32(h + 60), miniFatSectors = U32(h + 64);
    const quint32 firstDifat = U32(h + 68), difatSectors = U32(h + 72);
    if (FMiniCutoff != 4096)
        Fail(QStringLiteral("mini stream cutoff %1 is not 4096").arg(FMiniCutoff));
    if (fatSectors == 0 || fatSectors > FSectorCount || difatSectors > FSectorCount ||
        miniFatSectors > FSectorCount)
        Fail(QStringLiteral("the allocation tables claim more sectors than the file has"));

    // A whole sector of the file; ECompoundFileError when it lies beyond it.
    std::vector<char> sector(FSectorSize);
    const auto readSector = [&](quint32 s) {
        const quint64 at = (quint64(s) + 1) * FSectorSize;
        if (s > kMaxRegSect || at + FSectorSize > FFileSize)
            Fail(QStringLiteral("sector %1 lies beyond the end of the file (truncated?)").arg(s));
        ReadFile(at, sector.data(), FSectorSize);
        return sector.data();
    };

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of DIFAT sectors whose last entry names the next one. Only those
    // that cover the file's own sectors are read: a table claimed larger
    // would cost memory and name nothing that is there.
    const quint64 fatUsed = std::min<quint64>(fatSectors, (FSectorCount + FSectorSize / 4 - 1) / (FSectorSize / 4));
    std::vector<quint32> fatList;
    fatList.reserve(size_t(fatUsed));
    for (int i = 0; i < kHeaderDifat && fatList.size() < fatUsed; ++i)
        fatList.push_back(U32(h + 76 + 4 * i));
    const quint32 perDifat = FSectorSize / 4 - 1;
    quint32 difat = firstDifat;
    for (quint32 n = 0; fatList.size() < fatUsed; ++n) {
        if (n >= difatSectors || difat == kEndOfChain || difat == kFreeSect)
            Fail(QStringLiteral("the DIFAT chain ends before it lists every allocation sector"));
        const char *d = readSector(difat);
        for (quint32 i = 0; i < perDifat && fatList.size() < fatUsed; ++i)
            fatList.push_back(U32(d + 4 * i));
        difat = U32(d + 4 * perDifat);
    }
    FFat.resize(fatList.size() * (FSectorSize / 4));
    for (size_t k = 0; k < fatList.size(); ++k) {
        const char *s = readSector(fatList[k]);
        for (quint32 i = 0; i < FSectorSize / 4; ++i)
            FFat[k * (FSectorSize / 4) + i] = U32(s + 4 * i);
    }
    const auto fat = [this](quint32 s) { return FFat[s]; };
    // Only sectors that lie in the file can be part of a chain.
    const quint64 fatCount = std::min<quint64>(FFat.size(), FSectorCount);

    // The directory: a chain of sectors of 128-byte entries, read an entry at
    // a time as the tree of names is walked. Every sector of it is listed: a
    // file of more than a few streams (macros, embedded objects, document
    // properties) keeps entries past the first sector, the workbook's among
    // them. The chain is as long as the file allows at most, and walked with
    // a mark per sector like every other.
    FDirSectors = Chain(fat, fatCount, firstDir, kWholeChain, "directory");
    if (FDirSectors.empty())
        Fail(QStringLiteral("the directory holds no sector"));
    for (quint32 s : FDirSectors)
        if ((quint64(s) + 2) * FSectorSize > FFileSize)
            Fail(QStringLiteral("the directory runs past the end of the file (truncated?)"));
    const TEntry root = Entry(0);
    if (root.Type != 5)
        Fail(QStringLiteral("the first directory entry is not the root"));

    // The mini stream (held by the root entry) and its allocation table.
    if (root.Size > 0 && root.Start != kEndOfChain) {
        if (root.Size > FFileSize)
            Fail(QStringLiteral("the mini stream claims more bytes than the file holds"));
        FMiniStream = RegularUnits(root.Start, root.Size, "mini stream");
        FMiniStreamSize = root.Size;
    }
    if (miniFatSectors > 0)
        FMiniFatSectors = Chain(fat, fatCount, firstMiniFat, miniFatSectors, "mini allocation table");
    for (quint32 s : FMiniFatSectors)
        if ((quint64(s) + 2) * FSectorSize > FFileSize)
            Fail(QStringLiteral("the mini allocation table runs past the end of the file (truncated?)"));
}

TCompoundFile::TEntry TCompoundFile::Entry(quint32 Index) const
{
    const quint32 perSector = FSectorSize / kEntrySize;
    char e[kEntrySize];
    ReadFile((quint64(FDirSectors[Index / perSector]) + 1) * FSectorSize + quint64(Index % perSector) * kEntrySize, e,
             kEntrySize);
    TEntry entry;
    const quint16 nameBytes = U16(e + 64);
    const int chars = (nameBytes >= 2 && nameBytes <= 64) ? nameBytes / 2 - 1 : 0;
    for (int i = 0; i < chars; ++i)
        entry.Name += QChar(char16_t(U16(e + 2 * i)));
    entry.Type = quint8(e[66]);
    entry.Left = U32(e + 68);
    entry.Right = U32(e + 72);
    entry.Child = U32(e + 76);
    entry.Start = U32(e + 116);
    // Version 3 files may leave rubbish in the high half of the size.
    entry.Size = FVersion3 ? U32(e + 120) : U64(e + 120);
    return entry;
}

std::vector<quint32> TCompoundFile::Chain(const std::function<quint32(quint32)> &Next, quint64 Count, quint32 First,
                                          quint64 Needed, const char *What) const
{
    const bool whole = Needed == kWholeChain;
    // A chain cannot be longer than its table without visiting a sector twice.
    if (!whole && Needed > Count)
        Fail(QStringLiteral("the %1 claims %2 sectors, more than the file holds").arg(QLatin1String(What)).arg(Needed));
    std::vector<quint32> out;
    if (!whole)
        out.reserve(size_t(Needed));
    // Walked to its end with a mark per sector: a chain that comes back to
    // a sector it passed (its first, or the one it stands on) loops, however
    // far past its size that happens, and other readers refuse it.
    std::vector<bool> seen(size_t(Count), false);
    quint64 length = 0;
    for (quint32 s = First; s != kEndOfChain; s = Next(s)) {
        if (s >= Count)
            Fail(QStringLiteral("the chain of the %1 breaks off").arg(QLatin1String(What)));
        if (seen[s])
            Fail(QStringLiteral("the chain of the %1 loops").arg(QLatin1String(What)));
        seen[s] = true;
        if (length++ < Needed)
            out.push_back(s);
    }
    if (!whole && length < Needed)
        Fail(QStringLiteral("the chain of the %1 breaks off").arg(QLatin1String(What)));
    return out;
}

std::vector<quint64> TCompoundFile::RegularUnits(quint32 First, quint64 Size, const char *What) const
{
    const quint64 needed = (Size + FSectorSize - 1) / FSectorSize;
    const quint64 count = std::min<quint64>(FFat.size(), FSectorCount);
    if (needed > count)
        Fail(QStringLiteral("the %1 claims %2 bytes, more than the file holds").arg(QLatin1String(What)).arg(Size));
    const std::vector<quint32> sectors =
        Chain([this](quint32 s) { return FFat[s]; }, count, First, needed, What);
    std::vector<quint64> units;
    units.reserve(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
        const quint64 at = (quint64(sectors[i]) + 1) * FSectorSize;
        const quint64 want = std::min<quint64>(FSectorSize, Size - quint64(i) * FSectorSize);
        if (at + want > FFileSize)
            Fail(QStringLiteral("the %1 runs past the end of the file (truncated?)").arg(QLatin1String(What)));
        units.push_back(at);
    }
    return units;
}

quint32 TCompoundFile::MiniFatEntry(quint32 Index) const
{
    const quint32 perSector = FSectorSize / 4;
    char v[4];
    ReadFile((quint64(FMiniFatSectors[Index / perSector]) + 1) * FSectorSize + quint64(Index % perSector) * 4, v, 4);
    return U32(v);
}

int TCompoundFile::FindStream(const QString &Name) const
{
    // The root's children form a binary tree; walked with a stack of our own
    // and a mark per entry, so a damaged tree that loops ends.
    const quint64 entries = quint64(FDirSectors.size()) * (FSectorSize / kEntrySize);
    std::vector<bool> seen(size_t(entries), false);
    std::vector<quint32> todo{Entry(0).Child};
    while (!todo.empty()) {
        const quint32 i = todo.back();
        todo.pop_back();
        if (i == kNoStream || i >= entries || seen[i])
            continue;
        seen[i] = true;
        const TEntry e = Entry(i);
        if (e.Type == 2 && e.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
        todo.push_back(e.Left);
        todo.push_back(e.Right);
    }
    return -1;
}

TStream TCompoundFile::OpenStream(const QString &Name) const
{
    const int i = FindStream(Name);
    if (i < 0)
        Fail(QStringLiteral("no stream \"%1\"").arg(Name));
    const TEntry e = Entry(quint32(i));
    if (e.Size > FFileSize)
        Fail(QStringLiteral("the stream \"%1\" claims more bytes than the file holds").arg(Name));
    TStream s;
    s.FSource = FSource;
    s.FSize = e.Size;
    if (e.Size >= FMiniCutoff) {
        s.FUnit = FSectorSize;
        s.FUnits = RegularUnits(e.Start, e.Size, "stream");
        return s;
    }
    // A small stream lies in the mini stream: each of its 64-byte sectors
    // somewhere in a sector of the mini stream's own chain.
    const quint64 needed = (e.Size + FMiniSectorSize - 1) / FMiniSectorSize;
    const quint64 miniCount =
        std::min<quint64>(quint64(FMiniFatSectors.size()) * (FSectorSize / 4),
                          (FMiniStreamSize + FMiniSectorSize - 1) / FMiniSectorSize);
    const std::vector<quint32> sectors =
        Chain([this](quint32 k) { return MiniFatEntry(k); }, miniCount, e.Start, needed, "mini stream chain");
    s.FUnit = FMiniSectorSize;
    for (size_t k = 0; k < sectors.size(); ++k) {
        const quint64 at = quint64(sectors[k]) * FMiniSectorSize;
        const quint64 want = std::min<quint64>(FMiniSectorSize, e.Size - quint64(k) * FMiniSectorSize);
        if (at + want > FMiniStreamSize)
            Fail(QStringLiteral("the stream \"%1\" runs past the mini stream").arg(Name));
        s.FUnits.push_back(FMiniStream[size_t(at / FSectorSize)] + at % FSectorSize);
    }
    return s;
}

QByteArray TCompoundFile::ReadStream(const QString &Name) const { return OpenStream(Name).ReadAll(); }

// ---- writing ------------------------------------------------------------------------------

namespace {

void PutU16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void PutU32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

void PutEntry(QByteArray &b, qsizetype at, const QString &name, quint8 type, quint32 left, quint32 right,
              quint32 child, quint32 start, quint32 size)
{
    const int chars = std::min<int>(int(name.size()), 31);
    for (int i = 0; i < chars; ++i)
        PutU16(b, at + 2 * i, name[i].unicode());
    PutU16(b, at + 64, quint16(chars ? (chars + 1) * 2 : 0));
    b[at + 66] = char(type);
    b[at + 67] = 1; // black: a tree whose nodes are all black is a valid red-black tree
    PutU32(b, at + 68, left);
    PutU32(b, at + 72, right);
    PutU32(b, at + 76, child);
    PutU32(b, at + 116, start);
    PutU32(b, at + 120, size);
}

constexpr quint32 kSs = 512, kPerSector = kSs / 4;

// Where everything of a written file goes: the streams' sectors from 0 on,
// then the directory, the allocation table and the DIFAT sectors it needs.
struct TLayout {
    std::vector<quint32> First, Count, Sizes;
    quint32 DirSectors = 0, DirFirst = 0, FatFirst = 0, DifatFirst = 0;
    quint64 Fat = 0, Difat = 0, Total = 0;
};

TLayout Plan(const std::vector<std::pair<QString, quint64>> &streams)
{
    TLayout l;
    quint64 used = 0;
    for (const auto &s : streams) {
        const quint64 size = std::max<quint64>(s.second, 4096);
        if (size > 0xFFFFFFFFull - 4096)
            throw ECompoundFileError(QStringLiteral("The stream \"%1\" is too large for a workbook").arg(s.first));
        l.First.push_back(quint32(std::min<quint64>(used, 0xFFFFFFFFull)));
        l.Count.push_back(quint32((size + kSs - 1) / kSs));
        l.Sizes.push_back(quint32(size));
        used += l.Count.back();
    }
    const quint32 entries = quint32(streams.size()) + 1;
    l.DirSectors = (entries * kEntrySize + kSs - 1) / kSs;
    const quint64 base = used + l.DirSectors;
    for (;;) {
        const quint64 total = base + l.Fat + l.Difat;
        const quint64 fatNeed = (total + kPerSector - 1) / kPerSector;
        const quint64 difatNeed =
            fatNeed > kHeaderDifat ? (fatNeed - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
        if (fatNeed == l.Fat && difatNeed == l.Difat)
            break;
        l.Fat = fatNeed;
        l.Difat = difatNeed;
    }
    l.Total = base + l.Fat + l.Difat;
    if ((l.Total + 1) * kSs > quint64(MaxFileSize))
        throw ECompoundFileError(QStringLiteral("The workbook would be larger than %1 bytes").arg(MaxFileSize));
    l.DirFirst = quint32(used);
    l.FatFirst = quint32(base);
    l.DifatFirst = quint32(base + l.Fat);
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
    PutU32(out, 48, l.DirFirst);
    PutU32(out, 56, 4096);
    PutU32(out, 60, kEndOfChain);
    PutU32(out, 64, 0);
    PutU32(out, 68, l.Difat ? l.DifatFirst : kEndOfChain);
    PutU32(out, 72, quint32(l.Difat));
    for (int i = 0; i < kHeaderDifat; ++i)
        PutU32(out, 76 + 4 * i, quint64(i) < l.Fat ? l.FatFirst + quint32(i) : kFreeSect);
    return out;
}

// The directory, the allocation table and the DIFAT sectors, in that order.
QByteArray Tail(const TLayout &l, const std::vector<QString> &names)
{
    QByteArray out(qsizetype(l.DirSectors + l.Fat + l.Difat) * kSs, '\0');
    // Directory: the root, then the streams chained as right siblings (a
    // degenerate but valid tree: each name sorts after the one before it).
    std::vector<size_t> order(names.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Directory trees are ordered by name length first, then by upper-cased name.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QString &x = names[a], &y = names[b];
        if (x.size() != y.size())
            return x.size() < y.size();
        return x.toUpper() < y.toUpper();
    });
    PutEntry(out, 0, QStringLiteral("Root Entry"), 5, kNoStream, kNoStream, order.empty() ? kNoStream : quint32(order[0] + 1),
             kEndOfChain, 0);
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t k = order[n];
        const quint32 right = n + 1 < order.size() ? quint32(order[n + 1] + 1) : kNoStream;
        PutEntry(out, qsizetype(k + 1) * kEntrySize, names[k], 2, kNoStream, right, kNoStream, l.First[k], l.Sizes[k]);
    }
    for (quint32 e = quint32(names.size()) + 1; e < l.DirSectors * (kSs / kEntrySize); ++e) {
        const qsizetype at = qsizetype(e) * kEntrySize;
        PutU32(out, at + 68, kNoStream);
        PutU32(out, at + 72, kNoStream);
        PutU32(out, at + 76, kNoStream);
    }
    // Allocation table.
    const qsizetype fatAt = qsizetype(l.DirSectors) * kSs;
    const auto put = [&](quint64 i, quint32 v) { PutU32(out, fatAt + qsizetype(i) * 4, v); };
    for (quint64 i = 0; i < l.Fat * kPerSector; ++i)
        put(i, kFreeSect);
    for (size_t k = 0; k < names.size(); ++k)
        for (quint32 i = 0; i < l.Count[k]; ++i)
            put(l.First[k] + i, i + 1 < l.Count[k] ? l.First[k] + i + 1 : kEndOfChain);
    for (quint32 i = 0; i < l.DirSectors; ++i)
        put(l.DirFirst + i, i + 1 < l.DirSectors ? l.DirFirst + i + 1 : kEndOfChain);
    for (quint64 i = 0; i < l.Fat; ++i)
        put(l.FatFirst + i, kFatSect);
    for (quint64 i = 0; i < l.Difat; ++i)
        put(l.DifatFirst + i, kDifSect);
    // DIFAT sectors: the allocation sectors past the header's 109.
    for (quint64 d = 0; d < l.Difat; ++d) {
        const qsizetype at = qsizetype(l.DirSectors + l.Fat + d) * kSs;
        for (quint32 i = 0; i < kPerSector - 1; ++i) {
            const quint64 f = kHeaderDifat + d * (kPerSector - 1) + i;
            PutU32(out, at + qsizetype(i) * 4, f < l.Fat ? l.FatFirst + quint32(f) : kFreeSect);
        }
        PutU32(out, at + qsizetype(kPerSector - 1) * 4, d + 1 < l.Difat ? l.DifatFirst + quint32(d + 1) : kEndOfChain);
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

void Pad(TSink &out, quint64 written, quint64 sectors)
{
    static const char zeros[kSs] = {};
    for (quint64 n = sectors * kSs - written; n > 0;) {
        const quint64 step = std::min<quint64>(n, kSs);
        out.Write(zeros, qsizetype(step));
        n -= step;
    }
}

} // namespace

void WriteCompoundFile(TSink &Out, const QString &StreamName, quint64 StreamSize,
                       const std::function<void(TSink &)> &Produce)
{
    const TLayout l = Plan({{StreamName, StreamSize}});
    Out.Write(Header(l));
    TCounted counted(Out);
    Produce(counted);
    if (counted.Count != StreamSize)
        throw ECompoundFileError(QStringLiteral("The stream \"%1\" came to %2 bytes, not the %3 planned")
                                     .arg(StreamName)
                                     .arg(counted.Count)
                                     .arg(StreamSize));
    Pad(Out, counted.Count, l.Count[0]);
    Out.Write(Tail(l, {StreamName}));
}

QByteArray BuildCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams)
{
    std::vector<std::pair<QString, quint64>> sizes;
    std::vector<QString> names;
    for (const auto &s : Streams) {
        sizes.emplace_back(s.first, quint64(s.second.size()));
        names.push_back(s.first);
    }
    const TLayout l = Plan(sizes);
    QByteArray out;
    out.reserve(qsizetype((l.Total + 1) * kSs));
    TBytesSink sink(out);
    sink.Write(Header(l));
    for (size_t k = 0; k < Streams.size(); ++k) {
        sink.Write(Streams[k].second);
        Pad(sink, quint64(Streams[k].second.size()), l.Count[k]);
    }
    sink.Write(Tail(l, names));
    return out;
}

} // namespace gridcfb
