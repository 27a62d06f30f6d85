// Compound files: reading the streams of the root storage, writing a file of
// streams (see compound_file.h).

#include "controls/grid/files/compound_file.h"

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

quint16 U16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 U64(const char *p) { return qFromLittleEndian<quint64>(p); }

[[noreturn]] void Fail(const QString &why) { throw ECompoundFileError(QStringLiteral("Not a readable workbook: ") + why); }

} // namespace

bool HasSignature(const QByteArray &Bytes)
{
    return Bytes.size() >= 8 && std::memcmp(Bytes.constData(), kSignature, 8) == 0;
}

TCompoundFile TCompoundFile::Open(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ECompoundFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, f.errorString()));
    if (f.size() > MaxFileSize)
        throw ECompoundFileError(QStringLiteral("\"%1\" is larger than a workbook may be (%2 bytes)")
                                     .arg(FileName)
                                     .arg(MaxFileSize));
    QByteArray bytes = f.readAll();
    if (bytes.size() > MaxFileSize)
        throw ECompoundFileError(QStringLiteral("\"%1\" is larger than a workbook may be").arg(FileName));
    if (f.error() != QFileDevice::NoError)
        throw ECompoundFileError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, f.errorString()));
    return TCompoundFile(std::move(bytes));
}

const char *TCompoundFile::SectorData(quint32 Sector) const
{
    const quint64 at = (quint64(Sector) + 1) * FSectorSize;
    if (Sector > kMaxRegSect || at + FSectorSize > quint64(FBytes.size()))
        Fail(QStringLiteral("sector %1 lies beyond the end of the file (truncated?)").arg(Sector));
    return FBytes.constData() + at;
}

TCompoundFile::TCompoundFile(QByteArray Bytes) : FBytes(std::move(Bytes))
{
    if (FBytes.size() < 512 || !HasSignature(FBytes))
        Fail(QStringLiteral("no compound file signature"));
    const char *h = FBytes.constData();
    if (U16(h + 28) != 0xFFFE)
        Fail(QStringLiteral("bad byte order mark"));
    const quint16 shift = U16(h + 30), miniShift = U16(h + 32);
    if (shift != 9 && shift != 12)
        Fail(QStringLiteral("sector size 2^%1 is not 512 or 4096").arg(shift));
    if (miniShift != 6)
        Fail(QStringLiteral("mini sector size 2^%1 is not 64").arg(miniShift));
    FSectorSize = 1u << shift;
    FMiniSectorSize = 1u << miniShift;
    const bool v3 = U16(h + 26) == 3;
    if (quint64(FBytes.size()) <= FSectorSize)
        Fail(QStringLiteral("no sectors after the header (truncated)"));
    FSectorCount = (quint64(FBytes.size()) - FSectorSize + FSectorSize - 1) / FSectorSize;
    const quint32 fatSectors = U32(h + 44), firstDir = U32(h + 48);
    FMiniCutoff = U32(h + 56);
    const quint32 firstMiniFat = U32(h + 60), miniFatSectors = U32(h + 64);
    const quint32 firstDifat = U32(h + 68), difatSectors = U32(h + 72);
    if (FMiniCutoff != 4096)
        Fail(QStringLiteral("mini stream cutoff %1 is not 4096").arg(FMiniCutoff));
    if (fatSectors == 0 || fatSectors > FSectorCount || difatSectors > FSectorCount ||
        miniFatSectors > FSectorCount)
        Fail(QStringLiteral("the allocation tables claim more sectors than the file has"));

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of DIFAT sectors whose last entry names the next one.
    std::vector<quint32> fatList;
    fatList.reserve(fatSectors);
    for (int i = 0; i < kHeaderDifat && fatList.size() < fatSectors; ++i)
        fatList.push_back(U32(h + 76 + 4 * i));
    const quint32 perDifat = FSectorSize / 4 - 1;
    quint32 difat = firstDifat;
    for (quint32 n = 0; fatList.size() < fatSectors; ++n) {
        if (n >= difatSectors || difat == kEndOfChain || difat == kFreeSect)
            Fail(QStringLiteral("the DIFAT chain ends before it lists every allocation sector"));
        const char *d = SectorData(difat);
        for (quint32 i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
            fatList.push_back(U32(d + 4 * i));
        difat = U32(d + 4 * perDifat);
    }
    FFat.resize(size_t(fatSectors) * (FSectorSize / 4));
    for (size_t k = 0; k < fatList.size(); ++k) {
        const char *s = SectorData(fatList[k]);
        for (quint32 i = 0; i < FSectorSize / 4; ++i)
            FFat[k * (FSectorSize / 4) + i] = U32(s + 4 * i);
    }

    // The directory: a chain of sectors of 128-byte entries. Its length is
    // the chain's, which the walk bounds by the size of the table.
    std::vector<quint32> dirSectors;
    for (quint32 s = firstDir; s != kEndOfChain;) {
        if (s >= FFat.size() || s >= FSectorCount)
            Fail(QStringLiteral("the directory chain leaves the file"));
        if (dirSectors.size() >= std::min<quint64>(FFat.size(), FSectorCount))
            Fail(QStringLiteral("the directory chain loops"));
        dirSectors.push_back(s);
        s = FFat[s];
    }
    if (dirSectors.empty())
        Fail(QStringLiteral("no directory"));
    for (quint32 s : dirSectors) {
        const char *d = SectorData(s);
        for (quint32 off = 0; off + kEntrySize <= FSectorSize; off += kEntrySize) {
            const char *e = d + off;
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
            entry.Size = v3 ? U32(e + 120) : U64(e + 120);
            FEntries.push_back(std::move(entry));
        }
    }
    if (FEntries.empty() || FEntries[0].Type != 5)
        Fail(QStringLiteral("the first directory entry is not the root"));

    // The mini stream (held by the root entry) and its allocation table.
    const TEntry &root = FEntries[0];
    if (root.Size > 0 && root.Start != kEndOfChain)
        FMiniStream = ReadRegular(root.Start, root.Size, "mini stream");
    if (miniFatSectors > 0) {
        const std::vector<quint32> sectors =
            Chain(FFat, firstMiniFat, quint64(miniFatSectors) * FSectorSize, FSectorSize, "mini allocation table");
        FMiniFat.reserve(sectors.size() * (FSectorSize / 4));
        for (quint32 s : sectors) {
            const char *d = SectorData(s);
            for (quint32 i = 0; i < FSectorSize / 4; ++i)
                FMiniFat.push_back(U32(d + 4 * i));
        }
    }
}

std::vector<quint32> TCompoundFile::Chain(const std::vector<quint32> &Table, quint32 First, quint64 Bytes,
                                          quint32 SectorSize, const char *What) const
{
    const quint64 needed = (Bytes + SectorSize - 1) / SectorSize;
    // A chain cannot be longer than its table without visiting a sector twice.
    if (needed > Table.size())
        Fail(QStringLiteral("the %1 claims %2 bytes, more than the file holds").arg(QLatin1String(What)).arg(Bytes));
    std::vector<quint32> out;
    out.reserve(size_t(needed));
    quint32 s = First;
    for (quint64 i = 0; i < needed; ++i) {
        if (s >= Table.size())
            Fail(QStringLiteral("the chain of the %1 breaks off").arg(QLatin1String(What)));
        out.push_back(s);
        s = Table[s];
    }
    // A chain that comes back to a sector it passed loops; with the length
    // bounded above, a sorted copy finds that in one pass.
    std::vector<quint32> seen(out);
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
        Fail(QStringLiteral("the chain of the %1 loops").arg(QLatin1String(What)));
    return out;
}

QByteArray TCompoundFile::ReadRegular(quint32 First, quint64 Size, const char *What) const
{
    const std::vector<quint32> sectors = Chain(FFat, First, Size, FSectorSize, What);
    QByteArray out;
    out.reserve(qsizetype(Size));
    for (quint32 s : sectors) {
        if (s >= FSectorCount)
            Fail(QStringLiteral("the %1 runs past the end of the file (truncated?)").arg(QLatin1String(What)));
        const quint64 at = (quint64(s) + 1) * FSectorSize;
        const quint64 want = std::min<quint64>(FSectorSize, Size - quint64(out.size()));
        if (at + want > quint64(FBytes.size()))
            Fail(QStringLiteral("the %1 runs past the end of the file (truncated?)").arg(QLatin1String(What)));
        out.append(FBytes.constData() + at, qsizetype(want));
    }
    return out;
}

int TCompoundFile::FindStream(const QString &Name) const
{
    // The root's children form a binary tree; walked with a stack of our own
    // and a mark per entry, so a damaged tree that loops ends.
    std::vector<bool> seen(FEntries.size(), false);
    std::vector<quint32> todo{FEntries[0].Child};
    while (!todo.empty()) {
        const quint32 i = todo.back();
        todo.pop_back();
        if (i == kNoStream || i >= FEntries.size() || seen[i])
            continue;
        seen[i] = true;
        const TEntry &e = FEntries[i];
        if (e.Type == 2 && e.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
        todo.push_back(e.Left);
        todo.push_back(e.Right);
    }
    return -1;
}

QByteArray TCompoundFile::ReadStream(const QString &Name) const
{
    const int i = FindStream(Name);
    if (i < 0)
        Fail(QStringLiteral("no stream \"%1\"").arg(Name));
    const TEntry &e = FEntries[size_t(i)];
    if (e.Size > quint64(FBytes.size()))
        Fail(QStringLiteral("the stream \"%1\" claims more bytes than the file holds").arg(Name));
    if (e.Size >= FMiniCutoff)
        return ReadRegular(e.Start, e.Size, "stream");
    const std::vector<quint32> sectors = Chain(FMiniFat, e.Start, e.Size, FMiniSectorSize, "mini stream chain");
    QByteArray out;
    out.reserve(qsizetype(e.Size));
    for (quint32 s : sectors) {
        const quint64 at = quint64(s) * FMiniSectorSize;
        const quint64 want = std::min<quint64>(FMiniSectorSize, e.Size - quint64(out.size()));
        if (at + want > quint64(FMiniStream.size()))
            Fail(QStringLiteral("the stream \"%1\" runs past the mini stream").arg(Name));
        out.append(FMiniStream.constData() + at, qsizetype(want));
    }
    return out;
}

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

} // namespace

QByteArray BuildCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams)
{
    constexpr quint32 ss = 512, perSector = ss / 4;
    // Regular sectors for every stream, then the directory, then the
    // allocation table and the DIFAT sectors it may need.
    std::vector<quint32> first, count;
    std::vector<quint32> sizes;
    quint64 used = 0;
    for (const auto &s : Streams) {
        const quint64 size = std::max<quint64>(quint64(s.second.size()), 4096);
        if (size > 0xFFFFFFFFull - 4096)
            throw ECompoundFileError(QStringLiteral("The stream \"%1\" is too large for a workbook").arg(s.first));
        first.push_back(quint32(used));
        count.push_back(quint32((size + ss - 1) / ss));
        sizes.push_back(quint32(size));
        used += count.back();
    }
    const quint32 entries = quint32(Streams.size()) + 1;
    const quint32 dirSectors = (entries * kEntrySize + ss - 1) / ss;
    const quint64 base = used + dirSectors;
    quint64 fat = 0, difat = 0;
    for (;;) {
        const quint64 total = base + fat + difat;
        const quint64 fatNeed = (total + perSector - 1) / perSector;
        const quint64 difatNeed = fatNeed > kHeaderDifat ? (fatNeed - kHeaderDifat + perSector - 2) / (perSector - 1) : 0;
        if (fatNeed == fat && difatNeed == difat)
            break;
        fat = fatNeed;
        difat = difatNeed;
    }
    const quint64 total = base + fat + difat;
    if ((total + 1) * ss > quint64(MaxFileSize))
        throw ECompoundFileError(QStringLiteral("The workbook would be larger than %1 bytes").arg(MaxFileSize));
    const quint32 dirFirst = quint32(used), fatFirst = quint32(base), difatFirst = quint32(base + fat);

    QByteArray out(qsizetype((total + 1) * ss), '\0');
    // Header.
    std::memcpy(out.data(), kSignature, 8);
    PutU16(out, 24, 0x003E);
    PutU16(out, 26, 3);
    PutU16(out, 28, 0xFFFE);
    PutU16(out, 30, 9);
    PutU16(out, 32, 6);
    PutU32(out, 44, quint32(fat));
    PutU32(out, 48, dirFirst);
    PutU32(out, 56, 4096);
    PutU32(out, 60, kEndOfChain);
    PutU32(out, 64, 0);
    PutU32(out, 68, difat ? difatFirst : kEndOfChain);
    PutU32(out, 72, quint32(difat));
    for (int i = 0; i < kHeaderDifat; ++i)
        PutU32(out, 76 + 4 * i, quint64(i) < fat ? fatFirst + quint32(i) : kFreeSect);
    const auto sectorAt = [&](quint64 s) { return qsizetype((s + 1) * ss); };

    // Streams.
    for (size_t k = 0; k < Streams.size(); ++k)
        std::memcpy(out.data() + sectorAt(first[k]), Streams[k].second.constData(), size_t(Streams[k].second.size()));
    // Directory: the root, then the streams chained as right siblings (a
    // degenerate but valid tree: each name sorts after the one before it).
    std::vector<size_t> order(Streams.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Directory trees are ordered by name length first, then by upper-cased name.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QString &x = Streams[a].first, &y = Streams[b].first;
        if (x.size() != y.size())
            return x.size() < y.size();
        return x.toUpper() < y.toUpper();
    });
    const qsizetype dir = sectorAt(dirFirst);
    PutEntry(out, dir, QStringLiteral("Root Entry"), 5, kNoStream, kNoStream, order.empty() ? kNoStream : quint32(order[0] + 1),
             kEndOfChain, 0);
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t k = order[n];
        const quint32 right = n + 1 < order.size() ? quint32(order[n + 1] + 1) : kNoStream;
        PutEntry(out, dir + qsizetype(k + 1) * kEntrySize, Streams[k].first, 2, kNoStream, right, kNoStream, first[k],
                 sizes[k]);
    }
    for (quint32 e = entries; e < dirSectors * (ss / kEntrySize); ++e) {
        const qsizetype at = dir + qsizetype(e) * kEntrySize;
        PutU32(out, at + 68, kNoStream);
        PutU32(out, at + 72, kNoStream);
        PutU32(out, at + 76, kNoStream);
    }
    // Allocation table.
    std::vector<quint32> table(size_t(fat * perSector), kFreeSect);
    for (size_t k = 0; k < Streams.size(); ++k)
        for (quint32 i = 0; i < count[k]; ++i)
            table[first[k] + i] = i + 1 < count[k] ? first[k] + i + 1 : kEndOfChain;
    for (quint32 i = 0; i < dirSectors; ++i)
        table[dirFirst + i] = i + 1 < dirSectors ? dirFirst + i + 1 : kEndOfChain;
    for (quint64 i = 0; i < fat; ++i)
        table[size_t(fatFirst + i)] = kFatSect;
    for (quint64 i = 0; i < difat; ++i)
        table[size_t(difatFirst + i)] = kDifSect;
    for (size_t i = 0; i < table.size(); ++i)
        PutU32(out, sectorAt(fatFirst + i / perSector) + qsizetype(i % perSector) * 4, table[i]);
    // DIFAT sectors: the allocation sectors past the header's 109.
    for (quint64 d = 0; d < difat; ++d) {
        const qsizetype at = sectorAt(difatFirst + d);
        for (quint32 i = 0; i < perSector - 1; ++i) {
            const quint64 f = kHeaderDifat + d * (perSector - 1) + i;
            PutU32(out, at + qsizetype(i) * 4, f < fat ? fatFirst + quint32(f) : kFreeSect);
        }
        PutU32(out, at + qsizetype(perSector - 1) * 4, d + 1 < difat ? difatFirst + quint32(d + 1) : kEndOfChain);
    }
    return out;
}

} // namespace gridcfb
