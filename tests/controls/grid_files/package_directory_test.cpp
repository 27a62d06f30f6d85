// The directory of a zip package is weighed before libzip reads it: libzip
// spends some hundreds of bytes on each entry the end record declares, empty
// or not, so a package of a million empty entries took half a gigabyte and
// half a minute before a part was asked for. The package file is bounded as
// the older workbook format bounds its file.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gridfilestest {
namespace {

quint64 LittleEndian(const QByteArray &bytes, qsizetype at, int count)
{
    quint64 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | quint8(bytes[at + i]);
    return v;
}

void Put(QByteArray &out, quint64 v, int count)
{
    for (int i = 0; i < count; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The end records of a directory of `entries` entries, `size` bytes at
// `at`, that starts at `recordAt` in the file: Zip64 ones before the classic
// one when a 16-bit count cannot hold the entries.
QByteArray End_Records(quint64 entries, quint64 size, quint64 at, quint64 recordAt, const QByteArray &comment = {})
{
    QByteArray out;
    if (entries > 0xFFFF) {
        out.append("PK\x06\x06", 4);
        Put(out, 44, 8);
        Put(out, 45, 2);
        Put(out, 45, 2);
        Put(out, 0, 4);
        Put(out, 0, 4);
        Put(out, entries, 8);
        Put(out, entries, 8);
        Put(out, size, 8);
        Put(out, at, 8);
        out.append("PK\x06\x07", 4);
        Put(out, 0, 4);
        Put(out, recordAt, 8);
        Put(out, 1, 4);
    }
    out.append("PK\x05\x06", 4);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, std::min<quint64>(entries, 0xFFFF), 2);
    Put(out, std::min<quint64>(entries, 0xFFFF), 2);
    Put(out, size, 4);
    Put(out, at, 4);
    Put(out, quint64(comment.size()), 2);
    return out + comment;
}

// The package (written without a comment) with `extra` empty entries added
// to its directory ("empty/0", "empty/1"...; as a hostile package has them,
// no data of their own), and end records declaring `declared` entries (-1:
// as many as there are). Each name is padded with "x" to `nameLength`
// bytes when it is shorter, and each entry has a comment of
// `commentLength` bytes.
QByteArray With_Directory_Entries(const QByteArray &package, int extra, qint64 declared = -1, int nameLength = 0,
                                  int commentLength = 0)
{
    const qsizetype end = package.size() - 22;
    const quint64 count = LittleEndian(package, end + 10, 2);
    const quint64 size = LittleEndian(package, end + 12, 4);
    const quint64 at = LittleEndian(package, end + 16, 4);
    QByteArray out = package.left(qsizetype(at + size));
    for (int i = 0; i < extra; ++i) {
        QByteArray name = "empty/" + QByteArray::number(i);
        if (name.size() < nameLength)
            name += QByteArray(nameLength - name.size(), 'x');
        out.append("PK\x01\x02", 4);
        for (int field = 0; field < 6; ++field) // versions, flags, method, time, date
            Put(out, field < 2 ? 20 : 0, 2);
        Put(out, 0, 4); // checksum
        Put(out, 0, 4); // sizes
        Put(out, 0, 4);
        Put(out, quint64(name.size()), 2);
        Put(out, 0, 2); // extra
        Put(out, quint64(commentLength), 2);
        Put(out, 0, 2); // disk
        Put(out, 0, 2); // attributes
        Put(out, 0, 4); // attributes
        Put(out, 0, 4); // its local header: the first entry's
        out.append(name);
        out.append(QByteArray(commentLength, 'c'));
    }
    const quint64 entries = declared >= 0 ? quint64(declared) : count + quint64(extra);
    return out + End_Records(entries, quint64(out.size()) - at, at, quint64(out.size()));
}

// The package (written without a comment) with Zip64 end records before
// its end record, whose fields then hold all ones, as a Zip64 writer leaves
// them.
QByteArray As_Zip64(const QByteArray &package)
{
    const qsizetype end = package.size() - 22;
    const quint64 entries = LittleEndian(package, end + 10, 2);
    const quint64 size = LittleEndian(package, end + 12, 4);
    const quint64 at = LittleEndian(package, end + 16, 4);
    QByteArray out = package.left(end);
    const quint64 recordAt = quint64(out.size());
    out.append("PK\x06\x06", 4);
    Put(out, 44, 8);
    Put(out, 45, 2);
    Put(out, 45, 2);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, entries, 8);
    Put(out, entries, 8);
    Put(out, size, 8);
    Put(out, at, 8);
    out.append("PK\x06\x07", 4);
    Put(out, 0, 4);
    Put(out, recordAt, 8);
    Put(out, 1, 4);
    out.append("PK\x05\x06", 4);
    Put(out, 0, 4);
    Put(out, 0xFFFF, 2);
    Put(out, 0xFFFF, 2);
    Put(out, 0xFFFFFFFF, 4);
    Put(out, 0xFFFFFFFF, 4);
    Put(out, 0, 2);
    return out;
}

void Put_At(QByteArray &bytes, qsizetype at, quint64 v, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The package (written without a comment) with `comment` as its comment.
QByteArray With_Comment(const QByteArray &package, const QByteArray &comment)
{
    QByteArray out = package;
    Put_At(out, out.size() - 2, quint64(comment.size()), 2);
    return out + comment;
}

// The package (written without a comment) with end records in its comment,
// each naming the first `entries[i]` entries of its directory (all of them:
// a copy of its own end record, some: a directory of its own to libzip) and
// declaring a comment of `comment` bytes.
QByteArray With_End_Records(const QByteArray &package, const std::vector<int> &entries, quint64 comment = 0)
{
    const quint64 at = LittleEndian(package, package.size() - 22 + 16, 4);
    QByteArray records;
    for (const int count : entries) {
        qsizetype h = qsizetype(at);
        for (int i = 0; i < count; ++i)
            h += 46 + qsizetype(LittleEndian(package, h + 28, 2) + LittleEndian(package, h + 30, 2) +
                               LittleEndian(package, h + 32, 2));
        QByteArray record = End_Records(quint64(count), quint64(h) - at, at, 0);
        Put_At(record, 20, comment, 2);
        records += record;
    }
    return With_Comment(package, records);
}

// An extra field of `elements` empty elements, each of its own kind or all
// of one.
QByteArray Extra_Field(int elements, bool distinct)
{
    QByteArray out;
    for (int i = 0; i < elements; ++i) {
        Put(out, distinct ? quint64(0x1000 + i) : 0xCAFE, 2);
        Put(out, 0, 2);
    }
    return out;
}

// The package (written without a comment or data descriptors) laid anew:
// every local header with `localExtra` as its extra field, every directory
// entry with `centralExtra` (only the first entry's, with `firstOnly`), and
// every name, in both, padded with "x" to `nameLength` bytes when shorter.
QByteArray Relaid(const QByteArray &package, const QByteArray &localExtra, const QByteArray &centralExtra = {},
                  bool firstOnly = false, int nameLength = 0)
{
    const qsizetype end = package.size() - 22;
    const quint64 count = LittleEndian(package, end + 10, 2);
    qsizetype h = qsizetype(LittleEndian(package, end + 16, 4));
    QByteArray files, directory;
    for (quint64 i = 0; i < count; ++i) {
        const qsizetype nameBytes = qsizetype(LittleEndian(package, h + 28, 2));
        const qsizetype local = qsizetype(LittleEndian(package, h + 42, 4));
        const qsizetype data = local + 30 + qsizetype(LittleEndian(package, local + 26, 2) +
                                                      LittleEndian(package, local + 28, 2));
        EXPECT_EQ(LittleEndian(package, local + 6, 2) & 8, 0u); // no data descriptor
        QByteArray name = package.mid(h + 46, nameBytes);
        if (name.size() < nameLength)
            name += QByteArray(nameLength - name.size(), 'x');
        const QByteArray local_extra = firstOnly && i > 0 ? QByteArray() : localExtra;
        const QByteArray central_extra = firstOnly && i > 0 ? QByteArray() : centralExtra;
        QByteArray header = package.mid(h, 46);
        Put_At(header, 28, quint64(name.size()), 2);
        Put_At(header, 30, quint64(central_extra.size()), 2);
        Put_At(header, 32, 0, 2);
        Put_At(header, 42, quint64(files.size()), 4);
        directory += header + name + central_extra;
        QByteArray localHeader = package.mid(local, 30);
        Put_At(localHeader, 26, quint64(name.size()), 2);
        Put_At(localHeader, 28, quint64(local_extra.size()), 2);
        files += localHeader + name + local_extra + package.mid(data, qsizetype(LittleEndian(package, h + 20, 4)));
        h += 46 + nameBytes + qsizetype(LittleEndian(package, h + 30, 2) + LittleEndian(package, h + 32, 2));
    }
    const quint64 dirAt = quint64(files.size());
    files += directory;
    return files + End_Records(count, quint64(directory.size()), dirAt, quint64(files.size()));
}

// The package (written without a comment) with each directory entry giving
// its local header's offset in a Zip64 extra field, as Zip64 writers do past
// 4 GB (and some always); with `sizes`, its sizes there too, before the
// offset (the field holds what the entry's own fields leave at all ones).
QByteArray With_Zip64_Offsets(const QByteArray &package, bool sizes = false)
{
    const qsizetype end = package.size() - 22;
    const quint64 count = LittleEndian(package, end + 10, 2);
    const qsizetype at = qsizetype(LittleEndian(package, end + 16, 4));
    QByteArray directory;
    for (qsizetype h = at; h < end;) {
        const qsizetype name = qsizetype(LittleEndian(package, h + 28, 2));
        const qsizetype extra = qsizetype(LittleEndian(package, h + 30, 2));
        QByteArray entry = package.mid(h, 46 + name + extra);
        Put_At(entry, 30, quint64(extra + (sizes ? 28 : 12)), 2);
        Put_At(entry, 32, 0, 2);
        Put_At(entry, 42, 0xFFFFFFFF, 4);
        Put(entry, 1, 2);
        Put(entry, sizes ? 24 : 8, 2);
        if (sizes) {
            Put_At(entry, 20, 0xFFFFFFFF, 4);
            Put_At(entry, 24, 0xFFFFFFFF, 4);
            Put(entry, LittleEndian(package, h + 24, 4), 8); // inflated, then deflated
            Put(entry, LittleEndian(package, h + 20, 4), 8);
        }
        Put(entry, LittleEndian(package, h + 42, 4), 8);
        directory += entry;
        h += 46 + name + extra + qsizetype(LittleEndian(package, h + 32, 2));
    }
    QByteArray out = package.left(at) + directory;
    return out + End_Records(count, quint64(directory.size()), quint64(at), quint64(out.size()));
}

// The package (written without a comment) with a comment of `commentLength`
// bytes on every directory entry.
QByteArray With_Entry_Comments(const QByteArray &package, int commentLength)
{
    const qsizetype end = package.size() - 22;
    const quint64 count = LittleEndian(package, end + 10, 2);
    const qsizetype at = qsizetype(LittleEndian(package, end + 16, 4));
    QByteArray directory;
    for (qsizetype h = at; h < end;) {
        const qsizetype length =
            46 + qsizetype(LittleEndian(package, h + 28, 2) + LittleEndian(package, h + 30, 2));
        QByteArray entry = package.mid(h, length);
        Put_At(entry, 32, quint64(commentLength), 2);
        directory += entry + QByteArray(commentLength, 'c');
        h += length + qsizetype(LittleEndian(package, h + 32, 2));
    }
    QByteArray out = package.left(at) + directory;
    return out + End_Records(count, quint64(directory.size()), quint64(at), quint64(out.size()));
}

// The package (written without a comment) with `copies` more directory
// entries, copies of the one named `name` (sharing its local header) under
// the same name in other cases.
QByteArray With_Twins(const QByteArray &package, const QByteArray &name, int copies)
{
    const qsizetype end = package.size() - 22;
    const quint64 count = LittleEndian(package, end + 10, 2);
    const quint64 size = LittleEndian(package, end + 12, 4);
    const quint64 at = LittleEndian(package, end + 16, 4);
    QByteArray entry;
    for (qsizetype h = qsizetype(at); entry.isEmpty() && h < qsizetype(at + size);) {
        const qsizetype nameBytes = qsizetype(LittleEndian(package, h + 28, 2));
        const qsizetype length = 46 + nameBytes + qsizetype(LittleEndian(package, h + 30, 2) +
                                                            LittleEndian(package, h + 32, 2));
        if (package.mid(h + 46, nameBytes) == name)
            entry = package.mid(h, length);
        h += length;
    }
    EXPECT_FALSE(entry.isEmpty()) << name.toStdString();
    std::vector<qsizetype> letters;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] >= 'a' && name[i] <= 'z')
            letters.push_back(46 + i);
    EXPECT_LT(copies, 1 << std::min<size_t>(letters.size(), 30));
    QByteArray out = package.left(qsizetype(at + size));
    for (int copy = 1; copy <= copies; ++copy) {
        QByteArray twin = entry;
        for (size_t bit = 0; bit < letters.size(); ++bit)
            if ((copy >> bit) & 1)
                twin[letters[bit]] = char(twin[letters[bit]] - 'a' + 'A');
        out += twin;
    }
    return out + End_Records(count + quint64(copies), quint64(out.size()) - at, at, quint64(out.size()));
}

class PackageDirectory : public GridFiles
{
protected:
    // A workbook the grid writes: one sheet of two cells; with `parts`, as
    // many parts as that (small ones added beside its own).
    QByteArray Workbook(int parts = 0)
    {
        const QString path = Path(QStringLiteral("book.xlsx"));
        Fill(*Grid, {{QStringLiteral("a"), QStringLiteral("b")}});
        Grid->SaveToXLS(path);
        if (parts > 0) {
            gridzip::TZipPackage p = gridzip::TZipPackage::Load(path);
            for (int i = 0; p.Names().size() < parts; ++i)
                p.SetPart(QStringLiteral("docProps/part%1.xml").arg(i), "<part/>");
            p.Save(path);
        }
        return ReadBytes(path);
    }

    // Every road that reads a package file, and the one from memory (when
    // `bytes` are given): each refuses with a message naming the file (or
    // the memory) and `cause`, before libzip is asked to read the package,
    // having walked at most one directory header past the bound.
    void ExpectRefused(const QString &path, const QByteArray *bytes, const QString &cause)
    {
        std::vector<std::pair<const char *, std::function<void()>>> roads = {
            {"package read whole", [&] { gridzip::TZipPackage::Load(path); }},
            {"package opened", [&] { gridzip::TZipPackage::Open(path); }},
            {"grid loading the workbook", [&] { Grid->LoadFromXLS(path); }},
            {"grid listing its sheets", [&] { Grid->GetXLSSheets(path); }},
            {"grid adding a sheet", [&] { Grid->SaveToXLSSheet(path, QStringLiteral("New")); }},
        };
        if (bytes)
            roads.emplace_back("package in memory", [bytes] { gridzip::TZipPackage::FromBytes(*bytes); });
        Fill(*Grid, {{QStringLiteral("keep")}});
        for (const auto &[what, road] : roads) {
            SCOPED_TRACE(what);
            const bool inMemory = std::string(what) == "package in memory";
            const gridzip::TPackageWork before = gridzip::PackageWork();
            try {
                road();
                ADD_FAILURE() << "not refused";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(cause)) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(inMemory ? QStringLiteral("in memory") : path))
                    << e.Message().toStdString();
            }
            const gridzip::TPackageWork after = gridzip::PackageWork();
            EXPECT_EQ(after.DirectoriesRead, before.DirectoriesRead);
            EXPECT_LE(after.HeadersWalked - before.HeadersWalked, gridzip::MaxPackageEntries + 1);
            EXPECT_LE(after.EndRecordsRead - before.EndRecordsRead, gridzip::MaxEndRecords + 1);
            EXPECT_LE(after.LocalHeadersWeighed - before.LocalHeadersWeighed, gridzip::MaxPackageEntries + 1);
            EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("keep")}}));
        }
    }
};

// A directory declaring more entries than a package may hold is refused from
// its end records, whether it holds them (empty ones beside a workbook's
// parts) or only says so (in a Zip64 end record, or in a second end record
// that a comment holds, which libzip tries as well); one of exactly as many
// entries still opens.
TEST_F(PackageDirectory, MoreEntriesThanAPackageHoldsAreRefusedFromTheEndRecords)
{
    const QByteArray book = Workbook();
    const int parts = int(LittleEndian(book, book.size() - 22 + 10, 2));
    ASSERT_GT(parts, 3);
    const QByteArray comment = [&book] {
        // A Zip64 record and locator and an end record in the comment, as if
        // the directory started where the real one does.
        const quint64 size = LittleEndian(book, book.size() - 22 + 12, 4);
        const quint64 at = LittleEndian(book, book.size() - 22 + 16, 4);
        return End_Records(1000009, size, at, quint64(book.size()));
    }();
    const struct
    {
        const char *what;
        QByteArray bytes;
        qint64 declared;
    } cases[] = {
        {"empty entries beside the parts", With_Directory_Entries(book, int(gridzip::MaxPackageEntries) + 1 - parts),
         gridzip::MaxPackageEntries + 1},
        {"a Zip64 end record declaring a million", With_Directory_Entries(book, 0, 1000009), 1000009},
        {"an end record in the comment",
         book.left(book.size() - 2) + QByteArray(1, char(comment.size() & 0xFF)) +
             QByteArray(1, char(comment.size() >> 8)) + comment,
         1000009},
    };
    const QString path = Path(QStringLiteral("directory.xlsx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        ExpectRefused(path, &c.bytes,
                      QStringLiteral("its directory declares %1 entries, more than the 65536 a package may hold")
                          .arg(c.declared));
        EXPECT_EQ(ReadBytes(path), c.bytes); // adding a sheet wrote nothing
    }

    // At the bound: the workbook beside its empty entries reads (the count
    // in Zip64 end records), also when its writer wrapped the 16-bit count
    // to 0; and one short of it with Zip64 end records that leave the end
    // record's fields all ones.
    const int extra = int(gridzip::MaxPackageEntries) - parts;
    const std::pair<const char *, QByteArray> full[] = {
        {"declared", With_Directory_Entries(book, extra)},
        {"wrapped to 0", With_Directory_Entries(book, extra, 0)},
        {"Zip64 fields only", As_Zip64(With_Directory_Entries(book, extra - 1))},
    };
    for (const auto &[what, bytes] : full) {
        SCOPED_TRACE(what);
        WriteBytes(path, bytes);
        Fill(*Grid, {{QStringLiteral("keep")}});
        Grid->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
    }
}

// libzip reads a directory's entries for as long as its bytes last and takes
// a count equal modulo 65,536 as a match, so a directory may hold far more
// than its end record declares: it is walked, header by header and without
// libzip, and refused once it holds more entries, name bytes or extra bytes
// than a package may. A directory larger than those can take is refused from
// its end record alone.
TEST_F(PackageDirectory, ADirectoryHoldingMoreThanItDeclaresIsRefusedFromItsHeaders)
{
    const QByteArray book = Workbook();
    const qint64 parts = qint64(LittleEndian(book, book.size() - 22 + 10, 2));
    const QByteArray largeDirectory = [&book] {
        // The workbook's directory followed by zeros, as one directory of one
        // byte more than the largest.
        const quint64 size = LittleEndian(book, book.size() - 22 + 12, 4);
        const quint64 at = LittleEndian(book, book.size() - 22 + 16, 4);
        const quint64 large = quint64(gridzip::MaxDirectorySize) + 1;
        QByteArray out = book.left(qsizetype(at + size));
        out += QByteArray(qsizetype(large - size), '\0');
        return out + End_Records(LittleEndian(book, book.size() - 22 + 10, 2), large, at, quint64(out.size()));
    }();
    const QString holds =
        QStringLiteral("its directory holds more than the 65536 entries a package may hold (its end record declares %1)");
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString cause;
    } cases[] = {
        {"the count wrapped past the bound", With_Directory_Entries(book, int(gridzip::MaxPackageEntries), parts),
         holds.arg(parts)},
        {"far more than declared", With_Directory_Entries(book, 70000, parts), holds.arg(parts)},
        {"a Zip64 directory holding more than declared",
         As_Zip64(With_Directory_Entries(book, int(gridzip::MaxPackageEntries), parts)), holds.arg(parts)},
        {"more entries than the bound, declaring as many as a count holds",
         With_Directory_Entries(book, 0xFFFF + 2 - int(parts), 0xFFFF), holds.arg(0xFFFF)},
        {"long names", With_Directory_Entries(book, 2049, -1, 8192),
         QStringLiteral("the names in its directory take more than 16777216 bytes")},
        {"long comments", With_Directory_Entries(book, 65, -1, 0, 65535),
         QStringLiteral("the extra fields and comments in its directory take more than 4194304 bytes")},
        {"a directory larger than any", largeDirectory,
         QStringLiteral("its directory takes %1 bytes, more than the %2 a package's directory may take")
             .arg(gridzip::MaxDirectorySize + 1)
             .arg(gridzip::MaxDirectorySize)},
    };
    const QString path = Path(QStringLiteral("directory.xlsx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        ExpectRefused(path, &c.bytes, c.cause);
        EXPECT_EQ(ReadBytes(path), c.bytes); // adding a sheet wrote nothing
    }
}

// A workbook beside thousands of entries whose long names fill the bound on
// names reads, and finding its parts (in the case its relationships give,
// and in another) compares a few names without regard to case, not every
// name of the package.
TEST_F(PackageDirectory, FindingAFewPartsAmongManyLongNamesFoldsAFewNames)
{
    const QByteArray book = Workbook();
    qint64 bookNames = 0;
    {
        const qsizetype at = qsizetype(LittleEndian(book, book.size() - 22 + 16, 4));
        for (qsizetype h = at; h + 46 <= book.size() && book.mid(h, 4) == QByteArray("PK\x01\x02", 4);) {
            const qsizetype name = qsizetype(LittleEndian(book, h + 28, 2));
            bookNames += name;
            h += 46 + name + qsizetype(LittleEndian(book, h + 30, 2) + LittleEndian(book, h + 32, 2));
        }
    }
    ASSERT_GT(bookNames, 0);
    // 2,047 names of 8,192 bytes and one that takes the rest of the bound.
    const int entries = 2047;
    QByteArray bytes = With_Directory_Entries(book, entries, -1, 8192);
    const qint64 rest = gridzip::MaxPackageNameBytes - bookNames - qint64(entries) * 8192;
    ASSERT_GT(rest, 0);
    bytes = With_Directory_Entries(bytes, 1, -1, int(rest));
    const QString path = Path(QStringLiteral("long names.xlsx"));
    WriteBytes(path, bytes);

    gridzip::TPackageWork before = gridzip::PackageWork();
    Grid->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_LE(gridzip::PackageWork().NamesFolded - before.NamesFolded, 16);

    const gridzip::TZipPackage package = gridzip::TZipPackage::Open(path);
    EXPECT_EQ(package.Names().size(), entries + 1 + int(LittleEndian(book, book.size() - 22 + 10, 2)));
    before = gridzip::PackageWork();
    const QString padded = QStringLiteral("empty/100") + QString(8192 - 9, QLatin1Char('x'));
    EXPECT_EQ(package.Actual(QStringLiteral("XL/WORKBOOK.XML")), QStringLiteral("xl/workbook.xml"));
    EXPECT_EQ(package.Actual(padded.toUpper()), padded);
    EXPECT_EQ(package.Actual(QStringLiteral("xl/missing.xml")), QString());
    EXPECT_EQ(package.Actual(QString(padded).replace(QLatin1Char('x'), QLatin1Char('y'))), QString());
    EXPECT_LE(gridzip::PackageWork().NamesFolded - before.NamesFolded, 4);
}

// The check of every entry's name walks it once as bytes, and judges as the
// check of a string does.
TEST(PackageNames, UnsafeNamesAreTheSameAsBytesAndAsText)
{
    const struct
    {
        const char *name;
        bool safe;
    } cases[] = {
        {"xl/workbook.xml", true},   {"a/..b/c..", true},     {"...", true},          {"a\\b", true},
        {"", false},                 {"/xl/workbook.xml", false}, {"\\xl", false},    {"..", false},
        {"a/../b", false},           {"a\\..\\b", false},     {"a/..", false},      {"../a", false},
        {"xl/sheet.x:ml", false},    {"a/b/..\\c", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gridzip::IsSafeEntryName(QByteArrayView(c.name)), c.safe);
        EXPECT_EQ(gridzip::IsSafeEntryName(QString::fromUtf8(c.name)), c.safe);
    }
    const QByteArray withNul("a\0b", 3);
    EXPECT_FALSE(gridzip::IsSafeEntryName(QByteArrayView(withNul)));
    EXPECT_FALSE(gridzip::IsSafeEntryName(QString::fromUtf8(withNul)));
}

// A package file larger than the largest workbook of the older format is
// refused before libzip reads it (the workbook at its end: the refusal is
// the size's, not a damaged directory's).
TEST_F(PackageDirectory, APackageFileLargerThanAWorkbookMayBeIsRefused)
{
    const QByteArray book = Workbook();
    const QString path = Path(QStringLiteral("large.xlsx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A file of holes but for the workbook: it takes no room on disk.
        ASSERT_TRUE(f.resize(gridzip::MaxPackageSize + 1 - book.size()));
        ASSERT_TRUE(f.seek(f.size()));
        ASSERT_EQ(f.write(book), book.size());
    }
    ASSERT_EQ(QFileInfo(path).size(), gridzip::MaxPackageSize + 1);
    ExpectRefused(path, nullptr, QStringLiteral("is larger than a package may be (536870912 bytes)"));
}

// libzip reads the directory of every end record in a package's last 64 KB
// whose comment fits the file, and once two read it compares each directory
// with the local headers of its entries, parsing every local extra field
// again for each record: a package of 2,900 copies of its end record and
// local headers of 64 KB extra fields held it for minutes. Such a package is
// refused before libzip is asked, by the count of its end records, the
// directories they name, or what the comparisons would read.
TEST_F(PackageDirectory, EndRecordsThatLibzipWouldCompareWithTheLocalHeadersAreWeighedFirst)
{
    const QByteArray book = Workbook();
    const int parts = int(LittleEndian(book, book.size() - 22 + 10, 2));
    const QByteArray book22 = Workbook(22); // the parts of the workbook first found so
    const QByteArray wideLocal = Extra_Field(16383, false);
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString cause;
    } cases[] = {
        {"its end record repeated through the last 64 KB", With_End_Records(book, std::vector<int>(2978, parts)),
         QStringLiteral("it holds more than the 4 end records naming a directory that a package may hold")},
        {"forty copies, local headers of 64 KB extra fields",
         With_End_Records(Relaid(book22, wideLocal), std::vector<int>(40, 22)),
         QStringLiteral("it holds more than the 4 end records naming a directory that a package may hold")},
        {"five records", With_End_Records(book, {parts, parts, parts, parts}),
         QStringLiteral("it holds more than the 4 end records naming a directory that a package may hold")},
        {"records naming three directories", With_End_Records(book, {1, 2}),
         QStringLiteral("its end records name 3 different directories, more than the 2 a package may name")},
        {"two records, 22 local headers of 64 KB extra fields", With_End_Records(Relaid(book22, wideLocal), {22}),
         QStringLiteral("with its 2 end records the extra fields of its local headers take %1 bytes to compare with "
                        "its directory, more than the 4194304")
             .arg(3 * 22 * 65532)},
        {"two records, a local header and its entry of 8,192 extra field elements",
         With_End_Records(Relaid(book, Extra_Field(8192, true), Extra_Field(8192, true), true), {parts}),
         QStringLiteral("with its 2 end records the extra fields of its local headers take %1 matches with its "
                        "directory's, more than the 67108864")
             .arg(3LL * 8192 * 16384)},
        {"two records, 22 local headers of 64 KB extra fields, entries with comments",
         With_End_Records(With_Entry_Comments(Relaid(book22, wideLocal), 64), {22}),
         QStringLiteral("with its 2 end records the extra fields of its local headers take %1 bytes to compare with "
                        "its directory, more than the 4194304")
             .arg(3 * 22 * 65532)},
        // A count wrapped to 0 still names 65,536 entries, here all but the
        // workbook's own sharing its first local header (64 bytes of extra
        // field); an end record of an empty directory beside it.
        {"a count wrapped to 0 beside an empty directory, its entries sharing a local header",
         With_End_Records(With_Directory_Entries(Relaid(book, Extra_Field(16, false), {}, true),
                                                 int(gridzip::MaxPackageEntries) - parts, 0),
                          {0}),
         QStringLiteral("with its 2 end records the extra fields of its local headers take %1 bytes to compare with "
                        "its directory, more than the 4194304")
             .arg(2 * 64 * (gridzip::MaxPackageEntries + 1 - parts))},
        {"two records, 86 local headers of 64 KB names",
         With_End_Records(Relaid(Workbook(86), {}, {}, false, 65535), {86}),
         QStringLiteral("with its 2 end records the names of its local headers take %1 bytes to compare with its "
                        "directory, more than the 16777216")
             .arg(3LL * 86 * 65535)},
    };
    const QString path = Path(QStringLiteral("records.xlsx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        ExpectRefused(path, &c.bytes, c.cause);
        EXPECT_EQ(ReadBytes(path), c.bytes); // adding a sheet wrote nothing
    }
}

// The end records packages of other writers hold beside their own still
// read: a copy of the end record, or the end of a smaller directory, in the
// comment; Zip64 end records and a copy of them; local headers found through
// Zip64 extra fields (after the entry's sizes, when those are there too);
// directory entries with comments; records whose comments run past the file
// (libzip passes over those); and local headers with the extra fields
// writers give them (Zip64 sizes, times, owners). A package of one end
// record costs no local header read; one of several costs one read for each
// local header its records name.
TEST_F(PackageDirectory, EndRecordsOfOtherWritersStillRead)
{
    const QByteArray book = Workbook();
    const int parts = int(LittleEndian(book, book.size() - 22 + 10, 2));
    const QByteArray zip64 = As_Zip64(book);
    QByteArray common, commonLocal;
    Put(common, 0x5455, 2); // extended times
    Put(common, 5, 2);
    Put(common, 1, 1);
    Put(common, 0x5F000000, 4);
    Put(common, 0x7875, 2); // owner
    Put(common, 11, 2);
    common += QByteArray::fromHex("0104e803000004e8030000");
    Put(commonLocal, 0x0001, 2); // Zip64 sizes, written although they fit
    Put(commonLocal, 16, 2);
    commonLocal += QByteArray(16, '\0');
    commonLocal += common;
    const struct
    {
        const char *what;
        QByteArray bytes;
        qint64 records, localHeaders;
    } cases[] = {
        {"one end record", book, 1, 0},
        {"a copy of its end record in its comment", With_End_Records(book, {parts}), 2, parts},
        {"four records naming it", With_End_Records(book, {parts, parts, parts}), 4, parts},
        {"the end record of its first two entries in its comment", With_End_Records(book, {2}), 2, parts + 2},
        {"ten copies whose comments run past the file", With_End_Records(book, std::vector<int>(10, parts), 0xFFFF),
         1, 0},
        {"Zip64 end records and a copy of them", With_Comment(zip64, zip64.right(20 + 22)), 2, parts},
        {"local header offsets in Zip64 extra fields, and a copy of the end record",
         With_End_Records(With_Zip64_Offsets(book), {parts}), 2, parts},
        {"sizes and local header offsets in Zip64 extra fields, and a copy of the end record",
         With_End_Records(With_Zip64_Offsets(book, true), {parts}), 2, parts},
        {"entries with comments, and a copy of the end record",
         With_End_Records(With_Entry_Comments(book, 40), {parts}), 2, parts},
        {"two records, local headers with the extra fields of common writers",
         With_End_Records(Relaid(book, commonLocal, common), {parts}), 2, parts},
    };
    const QString path = Path(QStringLiteral("records.xlsx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        gridzip::TPackageWork before = gridzip::PackageWork();
        Fill(*Grid, {{QStringLiteral("keep")}});
        Grid->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
        gridzip::TPackageWork after = gridzip::PackageWork();
        EXPECT_EQ(after.EndRecordsRead - before.EndRecordsRead, c.records);
        EXPECT_EQ(after.LocalHeadersWeighed - before.LocalHeadersWeighed, c.localHeaders);
        EXPECT_EQ(after.DirectoriesRead - before.DirectoriesRead, 1);
        before = after;
        EXPECT_EQ(gridzip::TZipPackage::FromBytes(c.bytes).Names().size(), parts);
        after = gridzip::PackageWork();
        EXPECT_EQ(after.EndRecordsRead - before.EndRecordsRead, c.records);
        EXPECT_EQ(after.LocalHeadersWeighed - before.LocalHeadersWeighed, c.localHeaders);
    }
}

// A local header that the file cuts short, or one past the file's end, ends
// the weighing of a package of two end records there, as it ends libzip's
// comparison: nothing past the bytes there are is read, and the header is
// not counted as weighed. (Its directory entry is the first one; the second
// record, a copy of the first, is followed by the cut header's 4 bytes.)
TEST_F(PackageDirectory, ALocalHeaderCutByTheFilesEndEndsTheWeighing)
{
    const QByteArray book = Workbook();
    const qsizetype dirAt = qsizetype(LittleEndian(book, book.size() - 22 + 16, 4));
    const QByteArray signature("PK\x03\x04", 4);
    const struct
    {
        const char *what;
        qint64 at;       // the first entry's local header, from the file's end
        QByteArray tail; // after the copy of the end record
    } cases[] = {
        {"its signature alone at the end", 4, signature},
        {"its first 29 bytes at the end", 29, signature + QByteArray(25, '\0')},
        {"past the end", -100, signature},
    };
    const QString path = Path(QStringLiteral("cut.xlsx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray package = book;
        const qint64 size = book.size() + 22 + c.tail.size();
        Put_At(package, dirAt + 42, quint64(size - c.at), 4);
        package = With_Comment(package, package.right(22) + c.tail);
        ASSERT_EQ(package.size(), size);
        WriteBytes(path, package);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "from the file" : "from memory");
            const gridzip::TPackageWork before = gridzip::PackageWork();
            try {
                if (fromFile)
                    gridzip::TZipPackage::Open(path);
                else
                    gridzip::TZipPackage::FromBytes(package);
            } catch (const gridzip::EZipError &) {
                // libzip's own word on the package: the weighing's is none.
            }
            const gridzip::TPackageWork after = gridzip::PackageWork();
            EXPECT_EQ(after.EndRecordsRead - before.EndRecordsRead, 2);
            EXPECT_EQ(after.LocalHeadersWeighed - before.LocalHeadersWeighed, 0);
        }
    }
}

// Of names that differ only in ASCII case, a lookup in another case takes the
// least (as the names sort, code unit by code unit: upper case first), the
// one it took before a twin was added or removed; a removed name's twin is
// found in its place; letters outside ASCII are compared as they are. So in
// a package read from a file, and in one whose parts a writer changes.
TEST_F(PackageDirectory, ALookupInAnotherCaseTakesTheLeastTwinAndFindsTheRestAfterARemoval)
{
    gridzip::TZipPackage written;
    for (const char *name : {"a.xml", "A.xml", "b/C.xml", "B/c.xml", "\xc3\x84.xml", "x/Y.xml"})
        written.SetPart(QString::fromUtf8(name), name);
    const QString path = Path(QStringLiteral("twins.zip"));
    written.Save(path);
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "opened from a file" : "made in memory");
        gridzip::TZipPackage p = fromFile ? gridzip::TZipPackage::Open(path) : written;
        const struct
        {
            const char *what;
            std::function<void()> change;
            const char *lookup, *found;
        } steps[] = {
            {"upper case", {}, "A.XML", "A.xml"},
            {"another case", {}, "a.XmL", "A.xml"},
            {"the very name", {}, "a.xml", "a.xml"},
            {"twins in folders", {}, "b/c.XML", "B/c.xml"},
            {"a letter outside ASCII", {}, "\xc3\xa4.XML", ""},
            {"a letter outside ASCII, as it is", {}, "\xc3\x84.XML", "\xc3\x84.xml"},
            {"a lesser twin added", [&p] { p.SetPart(QStringLiteral("A.XmL"), "A.XmL"); }, "A.XML", "A.XmL"},
            {"a greater twin added", [&p] { p.SetPart(QStringLiteral("a.xMl"), "a.xMl"); }, "A.XML", "A.XmL"},
            {"the twin after the least removed", [&p] { p.RemovePart(QStringLiteral("A.xml")); }, "A.XML",
             "A.XmL"},
            {"the least removed", [&p] { p.RemovePart(QStringLiteral("A.XmL")); }, "A.XML", "a.xMl"},
            {"a removed twin added again", [&p] { p.SetPart(QStringLiteral("A.xml"), "A.xml"); }, "a.XML", "A.xml"},
            {"the least removed by another case", [&p] { p.RemovePart(QStringLiteral("A.XML")); }, "A.XML",
             "a.xMl"},
            {"a twin that is not the least removed", [&p] { p.RemovePart(QStringLiteral("a.xml")); }, "A.XML",
             "a.xMl"},
            {"the last twin removed", [&p] { p.RemovePart(QStringLiteral("a.xMl")); }, "A.XML", ""},
            {"a name with no twin removed", [&p] { p.RemovePart(QStringLiteral("X/y.XML")); }, "x/y.xml", ""},
            {"twins in folders after all that", {}, "B/C.XML", "B/c.xml"},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.what);
            if (step.change)
                step.change();
            const QString found = QString::fromUtf8(step.found);
            EXPECT_EQ(p.Actual(QString::fromUtf8(step.lookup)), found);
            EXPECT_EQ(p.Has(QString::fromUtf8(step.lookup)), !found.isEmpty());
            if (!found.isEmpty()) {
                EXPECT_EQ(p.Part(QString::fromUtf8(step.lookup)), found.toUtf8());
            }
        }
        EXPECT_EQ(p.Names(), (QStringList{QStringLiteral("B/c.xml"), QStringLiteral("b/C.xml"),
                                          QString::fromUtf8("\xc3\x84.xml")}));
    }
}

// A workbook beside 65,000 entries whose names differ from its relationships'
// only in case, named by 1,000 relationships in upper case, reads comparing
// one name for each lookup and each entry read, not every twin for each
// relationship (65 million comparisons); a package of twins opened answers
// each lookup with one comparison.
TEST_F(PackageDirectory, NamesThatFoldAlikeCostOneComparisonALookup)
{
    const QString path = Path(QStringLiteral("twins.xlsx"));
    const int relationships = 1000, twins = 65000;
    {
        Workbook();
        gridzip::TZipPackage p = gridzip::TZipPackage::Load(Path(QStringLiteral("book.xlsx")));
        const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        QByteArray more;
        for (int i = 0; i < relationships; ++i)
            more += "<Relationship Id=\"rTwin" + QByteArray::number(i) +
                    "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                    "Target=\"/XL/WORKSHEETS/SHEETDATA.XML\"/>";
        QByteArray relsBytes = p.Part(rels);
        ASSERT_TRUE(relsBytes.contains("</Relationships>"));
        relsBytes.replace("</Relationships>", more + "</Relationships>");
        p.SetPart(rels, relsBytes);
        p.SetPart(QStringLiteral("xl/worksheets/sheetdata.xml"), "<worksheet/>");
        p.Save(path);
    }
    const QByteArray bytes = With_Twins(ReadBytes(path), "xl/worksheets/sheetdata.xml", twins);
    WriteBytes(path, bytes);

    gridzip::TPackageWork before = gridzip::PackageWork();
    Grid->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_EQ(Grid->GetXLSSheets(path), QStringList{QStringLiteral("Sheet1")});
    // Each twin is compared once with its form's least name as the package
    // is opened (twice: load and the sheet list), each relationship once.
    EXPECT_LE(gridzip::PackageWork().NamesFolded - before.NamesFolded, 2 * (twins + relationships + 64));

    const gridzip::TZipPackage p = gridzip::TZipPackage::Open(path);
    const QStringList names = p.Names(); // as they sort: the least twin first
    const auto least = std::find_if(names.begin(), names.end(), [](const QString &name) {
        return name.compare(QLatin1String("xl/worksheets/sheetdata.xml"), Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(least, names.end());
    EXPECT_EQ(std::count_if(least, names.end(),
                            [](const QString &name) {
                                return name.compare(QLatin1String("xl/worksheets/sheetdata.xml"),
                                                    Qt::CaseInsensitive) == 0;
                            }),
              twins + 1);
    before = gridzip::PackageWork();
    const char *lookups[] = {"XL/WORKSHEETS/SHEETDATA.XML", "xl/worksheets/SheetData.xml",
                             "XL/Worksheets/sheetdata.xmL", "xl/worksheets/sheetdatA.xmk"};
    for (const char *name : lookups)
        EXPECT_EQ(p.Actual(QLatin1String(name)), name[26] == 'k' ? QString() : *least) << name;
    EXPECT_LE(gridzip::PackageWork().NamesFolded - before.NamesFolded, qint64(std::size(lookups)));
}

// A workbook of thousands of sheets, each with a relationship of its own, all
// naming the package's one sheet part in another case (as the twins above
// name theirs): every sheet finds its relationship by its id with one
// comparison, not by comparing it with the relationships before it (12.5
// million comparisons for these 5,000 sheets, seconds for 20,000), and
// every sheet reads.
TEST_F(PackageDirectory, ManySheetsFindTheirRelationshipsWithOneComparisonEach)
{
    const QString path = Path(QStringLiteral("many sheets.xlsx"));
    const int sheets = 5000;
    {
        Workbook();
        gridzip::TZipPackage p = gridzip::TZipPackage::Load(Path(QStringLiteral("book.xlsx")));
        const QString book = QStringLiteral("xl/workbook.xml"), rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        QByteArray bookBytes = p.Part(book), relsBytes = p.Part(rels);
        // Each new sheet is the grid's own sheet element under another name
        // and id, beside a copy of its relationship.
        const qsizetype sheetAt = bookBytes.indexOf("<sheet "), sheetEnd = bookBytes.indexOf("/>", sheetAt) + 2;
        ASSERT_GT(sheetAt, 0);
        const QByteArray sheet = bookBytes.mid(sheetAt, sheetEnd - sheetAt);
        const qsizetype idAt = sheet.indexOf("id=\"") + 4;
        const QByteArray id = sheet.mid(idAt, sheet.indexOf('"', idAt) - idAt);
        const qsizetype relAt = relsBytes.indexOf("Id=\"" + id + "\"");
        ASSERT_GT(relAt, 0);
        const qsizetype relStart = relsBytes.lastIndexOf('<', relAt), relEnd = relsBytes.indexOf("/>", relAt) + 2;
        const QByteArray rel = relsBytes.mid(relStart, relEnd - relStart);
        QByteArray moreSheets, moreRels;
        for (int i = 0; i < sheets; ++i) {
            const QByteArray n = QByteArray::number(i);
            moreSheets += QByteArray(sheet)
                              .replace("\"" + id + "\"", "\"rMany" + n + "\"")
                              .replace("name=\"Sheet1\"", "name=\"Many" + n + "\"")
                              .replace("sheetId=\"1\"", "sheetId=\"" + QByteArray::number(i + 2) + "\"");
            moreRels += QByteArray(rel)
                            .replace("\"" + id + "\"", "\"rMany" + n + "\"")
                            .replace("worksheets/sheet1.xml", "/XL/WORKSHEETS/SHEET1.XML");
        }
        bookBytes.insert(sheetEnd, moreSheets);
        relsBytes.replace("</Relationships>", moreRels + "</Relationships>");
        p.SetPart(book, bookBytes);
        p.SetPart(rels, relsBytes);
        p.Save(path);
    }

    const std::uint64_t before = gridxlsx::RelationshipsCompared();
    const QStringList names = Grid->GetXLSSheets(path);
    ASSERT_EQ(names.size(), sheets + 1);
    EXPECT_EQ(names.first(), QStringLiteral("Sheet1"));
    EXPECT_EQ(names.last(), QStringLiteral("Many%1").arg(sheets - 1));
    Grid->LoadFromXLSSheet(path, QStringLiteral("Many%1").arg(sheets - 1));
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
    // The workbook opened twice: the sheet list, then the load.
    EXPECT_LE(gridxlsx::RelationshipsCompared() - before, std::uint64_t(2 * (sheets + 1)));
}

} // namespace
} // namespace gridfilestest
