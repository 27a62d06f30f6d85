// Compound files: reading the streams and the directory tree (see
// compound_file.h; writing is compound_file_write.cpp).

#include "controls/grid/files/containers/compound_file.h"
#include "controls/grid/files/containers/compound_file_format.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace gridcfb {

using namespace format;

namespace {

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
    FDirSectors = Chain(fat, fatCount, firstDir, kWholeChain, QStringLiteral("directory"));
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
        FMiniStream = RegularUnits(root.Start, root.Size, QStringLiteral("mini stream"));
        FMiniStreamSize = root.Size;
    }
    if (miniFatSectors > 0)
        FMiniFatSectors = Chain(fat, fatCount, firstMiniFat, miniFatSectors, QStringLiteral("mini allocation table"));
    for (quint32 s : FMiniFatSectors)
        if ((quint64(s) + 2) * FSectorSize > FFileSize)
            Fail(QStringLiteral("the mini allocation table runs past the end of the file (truncated?)"));
}

QByteArray TCompoundFile::RawEntry(quint32 Index) const
{
    const quint32 perSector = FSectorSize / kEntrySize;
    QByteArray e(kEntrySize, Qt::Uninitialized);
    ReadFile((quint64(FDirSectors[Index / perSector]) + 1) * FSectorSize + quint64(Index % perSector) * kEntrySize,
             e.data(), kEntrySize);
    return e;
}

TCompoundFile::TEntry TCompoundFile::Entry(quint32 Index) const
{
    const QByteArray raw = RawEntry(Index);
    const char *e = raw.constData();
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
                                          quint64 Needed, const QString &What, std::vector<quint32> *Owners,
                                          const TOwners *Of) const
{
    const bool whole = Needed == kWholeChain;
    // A chain cannot be longer than its table without visiting a sector twice.
    if (!whole && Needed > Count)
        Fail(QStringLiteral("the %1 claims %2 sectors, more than the file holds").arg(What).arg(Needed));
    std::vector<quint32> out;
    if (!whole)
        out.reserve(size_t(Needed));
    // Walked to its end with a mark per sector: a chain that comes back to
    // a sector it passed (its first, or the one it stands on) loops, however
    // far past its size that happens, and other readers refuse it. The
    // streams of a copy share one table of marks, so that their walks cost
    // the file's sectors once, not once per stream.
    std::vector<bool> seen;
    if (!Owners)
        seen.assign(size_t(Count), false);
    const quint32 mark = Of ? Of->Stream + 1 : 1;
    quint64 length = 0;
    for (quint32 s = First; s != kEndOfChain; s = Next(s)) {
        if (s >= Count || (Owners && s >= Owners->size()))
            Fail(QStringLiteral("the chain of the %1 breaks off").arg(What));
        const quint32 held = Owners ? (*Owners)[s] : seen[s] ? mark : 0;
        if (held == mark)
            Fail(QStringLiteral("the chain of the %1 loops").arg(What));
        if (held != 0)
            Fail(QStringLiteral("the %1 shares sector %2 with the %3")
                     .arg(What)
                     .arg(s)
                     .arg(Of && Of->Names ? Of->Names->value(qsizetype(held) - 1) : QString()));
        if (Owners)
            (*Owners)[s] = mark;
        else
            seen[s] = true;
        if (length++ < Needed)
            out.push_back(s);
    }
    if (!whole && length < Needed)
        Fail(QStringLiteral("the chain of the %1 breaks off").arg(What));
    return out;
}

std::vector<quint64> TCompoundFile::RegularUnits(quint32 First, quint64 Size, const QString &What,
                                                 TOwners *Owners) const
{
    const quint64 needed = (Size + FSectorSize - 1) / FSectorSize;
    const quint64 count = std::min<quint64>(FFat.size(), FSectorCount);
    if (needed > count)
        Fail(QStringLiteral("the %1 claims %2 bytes, more than the file holds").arg(What).arg(Size));
    const std::vector<quint32> sectors = Chain([this](quint32 s) { return FFat[s]; }, count, First, needed, What,
                                               Owners ? &Owners->Regular : nullptr, Owners);
    std::vector<quint64> units;
    units.reserve(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
        const quint64 at = (quint64(sectors[i]) + 1) * FSectorSize;
        const quint64 want = std::min<quint64>(FSectorSize, Size - quint64(i) * FSectorSize);
        if (at + want > FFileSize)
            Fail(QStringLiteral("the %1 runs past the end of the file (truncated?)").arg(What));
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
    return StreamOf(Entry(quint32(i)), Name);
}

TStream TCompoundFile::StreamOf(const TEntry &e, const QString &Name, TOwners *Owners) const
{
    if (e.Size > FFileSize)
        Fail(QStringLiteral("the stream \"%1\" claims more bytes than the file holds").arg(Name));
    TStream s;
    s.FSource = FSource;
    s.FSize = e.Size;
    if (e.Size >= FMiniCutoff) {
        s.FUnit = FSectorSize;
        s.FUnits = RegularUnits(e.Start, e.Size,
                                Owners ? QStringLiteral("stream \"%1\"").arg(Name) : QStringLiteral("stream"), Owners);
        return s;
    }
    // A small stream lies in the mini stream: each of its 64-byte sectors
    // somewhere in a sector of the mini stream's own chain.
    const quint64 needed = (e.Size + FMiniSectorSize - 1) / FMiniSectorSize;
    const quint64 miniCount =
        std::min<quint64>(quint64(FMiniFatSectors.size()) * (FSectorSize / 4),
                          (FMiniStreamSize + FMiniSectorSize - 1) / FMiniSectorSize);
    if (Owners && Owners->Mini.size() < miniCount)
        Owners->Mini.resize(size_t(miniCount), 0);
    const std::vector<quint32> sectors =
        Chain([this](quint32 k) { return MiniFatEntry(k); }, miniCount, e.Start, needed,
              Owners ? QStringLiteral("mini stream chain of \"%1\"").arg(Name) : QStringLiteral("mini stream chain"),
              Owners ? &Owners->Mini : nullptr, Owners);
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

TCompoundFile::TTree TCompoundFile::Tree(const QString &Replaced) const
{
    const int replaced = FindStream(Replaced);
    if (replaced < 0)
        Fail(QStringLiteral("no stream \"%1\"").arg(Replaced));
    const quint64 entries = quint64(FDirSectors.size()) * (FSectorSize / kEntrySize);
    // The walk down the tree, with a stack of our own: each entry is met
    // once, or the tree loops.
    std::vector<quint32> place(size_t(entries), kNoEntry); // where each entry met lies in `found`
    std::vector<TEntry> found;
    std::vector<TTreeEntry> met;
    quint32 last = 0;
    std::vector<std::pair<quint32, QString>> todo{{0, QString()}}; // entry, the path of its storage
    while (!todo.empty()) {
        const auto [i, parent] = todo.back();
        todo.pop_back();
        if (i >= entries)
            Fail(QStringLiteral("the directory's tree links to entry %1, which the directory does not hold").arg(i));
        if (place[i] != kNoEntry)
            Fail(QStringLiteral("the directory's tree loops at entry %1").arg(i));
        place[i] = quint32(found.size());
        last = std::max(last, i);
        found.push_back(Entry(i));
        TEntry &e = found.back();
        TTreeEntry t;
        t.Raw = RawEntry(i);
        t.Type = e.Type;
        t.Path = i == 0 ? QString() : parent.isEmpty() ? e.Name : parent + QLatin1Char('/') + e.Name;
        if (i != 0 && e.Type != kStorageEntry && e.Type != kStreamEntry)
            Fail(QStringLiteral("the directory entry \"%1\" is neither a storage nor a stream").arg(t.Path));
        // The root has no siblings, a stream no children.
        if (i == 0)
            e.Left = e.Right = kNoEntry;
        if (e.Type == kStreamEntry)
            e.Child = kNoEntry;
        else
            e.Size = 0;
        t.Size = e.Size;
        t.Left = e.Left;
        t.Right = e.Right;
        t.Child = e.Child;
        met.push_back(std::move(t));
        for (const quint32 next : {e.Right, e.Left})
            if (next != kNoEntry)
                todo.emplace_back(next, parent);
        if (e.Child != kNoEntry)
            todo.emplace_back(e.Child, met.back().Path);
    }
    // Every entry keeps its index, and so the tree its links: a reader may
    // depend on where an entry lies (xlrd marks the sectors it reads with the
    // entry's index plus six, in a byte, and refuses a workbook whose entry
    // lies past 249). A place the tree does not reach is written free.
    TTree tree;
    tree.Entries.resize(size_t(last) + 1);
    const QByteArray freeEntry(kEntrySize, '\0');
    for (quint32 i = 0; i <= last; ++i) {
        if (place[i] == kNoEntry)
            tree.Entries[i].Raw = freeEntry;
        else
            tree.Entries[i] = std::move(met[place[i]]);
    }

    // Every stream's chain, the mini stream's first, with one table of
    // marks: a sector two of them claim is refused.
    QStringList names;
    TOwners owners;
    owners.Names = &names;
    owners.Regular.assign(size_t(std::min<quint64>(FFat.size(), FSectorCount)), 0);
    if (!FMiniStream.empty()) {
        names << QStringLiteral("mini stream");
        RegularUnits(found[0].Start, FMiniStreamSize, names.back(), &owners);
    }
    tree.Streams.resize(tree.Entries.size());
    for (quint32 i = 1; i <= last; ++i) {
        if (tree.Entries[i].Type != kStreamEntry)
            continue;
        const QString &path = tree.Entries[i].Path;
        owners.Stream = quint32(names.size());
        names << QStringLiteral("stream \"%1\"").arg(path);
        TStream s = StreamOf(found[place[i]], path, &owners);
        if (int(i) == replaced)
            tree.Replaced = int(i);
        else
            tree.Streams[i] = std::move(s);
    }
    return tree;
}

} // namespace gridcfb
