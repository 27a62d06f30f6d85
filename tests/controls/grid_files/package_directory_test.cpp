// The directory of a zip package is weighed before libzip reads it: libzip
// spends some hundreds of bytes on each entry the end record declares, empty
// or not, so a package of a million empty entries took half a gigabyte and
// half a minute before a part was asked for. The package file is bounded as
// the older workbook format bounds its file.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_zip.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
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

class PackageDirectory : public GridFiles
{
protected:
    // A workbook the grid writes: one sheet of two cells.
    QByteArray Workbook()
    {
        const QString path = Path(QStringLiteral("book.xlsx"));
        Fill(*Grid, {{QStringLiteral("a"), QStringLiteral("b")}});
        Grid->SaveToXLS(path);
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

} // namespace
} // namespace gridfilestest
