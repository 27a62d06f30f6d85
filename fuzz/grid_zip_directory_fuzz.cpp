// The directory of a zip package (workbooks and documents), walked before
// libzip reads it, and the names read from it. The first byte steers, the
// rest is the package. With its lowest bit set the package is grown first:
// its directory's first entry (when it is a short one) is repeated some
// 65,536 times behind it, under names of their own, and the end record's
// 16-bit count is left as it was, so the count wraps as old writers wrap it
// and the walk meets directories around its bound from small inputs.
// Invariants:
//  - reading raises nothing but the base error class;
//  - one read walks at most one header past the bound on entries, and a
//    package the walk refuses is never handed to libzip;
//  - a package that reads holds no more entries and name bytes than its
//    bounds, every name is safe, and every name is found as itself and in
//    upper case;
//  - the name check on bytes agrees with a check that splits the name.

#include "controls/grid/files/grid_zip.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace grid_zip_directory_fuzz {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "package directory invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

quint64 LittleEndian(const QByteArray &b, qsizetype at, int count)
{
    quint64 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

void PutAt(QByteArray &b, qsizetype at, quint64 v, int count)
{
    for (int i = 0; i < count; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The package with its first directory entry repeated `copies` times behind
// the directory (the last three bytes of each copy's name count the copies),
// the end record's size grown to hold them and its count left alone; the
// package as it is when it ends in no end record or its first entry is not
// a short one.
QByteArray Grown(const QByteArray &package, int copies)
{
    const qsizetype end = package.size() - 22;
    if (end < 0 || !package.mid(end).startsWith(QByteArray("PK\x05\x06", 4)))
        return package;
    const quint64 size = LittleEndian(package, end + 12, 4), at = LittleEndian(package, end + 16, 4);
    if (at + size != quint64(end) || size < 46 || !package.mid(qsizetype(at)).startsWith(QByteArray("PK\x01\x02", 4)))
        return package;
    const qsizetype name = qsizetype(LittleEndian(package, qsizetype(at) + 28, 2));
    const qsizetype entry = 46 + name + qsizetype(LittleEndian(package, qsizetype(at) + 30, 2)) +
                            qsizetype(LittleEndian(package, qsizetype(at) + 32, 2));
    if (name < 3 || entry > 64 || quint64(entry) > size)
        return package;
    QByteArray first = package.mid(qsizetype(at), entry);
    QByteArray out = package.left(end);
    out.reserve(out.size() + copies * entry + 22);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
    for (int i = 0; i < copies; ++i) {
        for (int d = 0; d < 3; ++d)
            first[46 + name - 1 - d] = digits[(i >> (6 * d)) & 63];
        out += first;
    }
    QByteArray record = package.mid(end);
    PutAt(record, 12, size + quint64(copies) * quint64(entry), 4);
    return out + record;
}

// The check as the names were once checked: split at the separators.
bool SplitSafe(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    for (const QString &s : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
        if (s == QLatin1String(".."))
            return false;
    return true;
}

void CheckRead(const gridzip::TZipPackage &package)
{
    const QStringList names = package.Names();
    if (names.size() > gridzip::MaxPackageEntries)
        Fail("more entries than the bound", QString::number(names.size()));
    qint64 nameBytes = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        const QByteArray utf8 = name.toUtf8();
        nameBytes += utf8.size();
        if (!gridzip::IsSafeEntryName(name) || !gridzip::IsSafeEntryName(QByteArrayView(utf8)))
            Fail("an unsafe name read", name);
        if (i >= 256 && i % 256 != 0)
            continue; // a sample of the names of a large directory is looked up
        if (package.Actual(name) != name)
            Fail("a name not found as itself", name);
        const QString upper = name.toUpper();
        const QString found = package.Actual(upper);
        if (upper.size() == name.size() && found.compare(name, Qt::CaseInsensitive) != 0 &&
            name.toLatin1() == utf8) // ASCII names only: other letters are compared as they are
            Fail("a name not found in upper case", name);
    }
    // Bytes the directory gave as UTF-8 may have been guessed from another
    // encoding and grown: the bound holds for what the directory held.
    if (nameBytes > 3 * gridzip::MaxPackageNameBytes)
        Fail("more name bytes than the bound", QString::number(nameBytes));
}

extern "C" int LW_FUZZ_TEST(grid_zip_directory)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const bool grow = data[0] & 1;
    const QByteArray bytes = grow ? Grown(rest, 65536 - 64 + (data[0] >> 1)) : rest;

    // The check of a name, on bytes and as a string, against the split one.
    const QByteArray name = rest.left(64);
    const QString latin = QString::fromLatin1(name);
    if (gridzip::IsSafeEntryName(QByteArrayView(name)) != SplitSafe(latin) ||
        gridzip::IsSafeEntryName(latin) != SplitSafe(latin))
        Fail("the name checks disagree", latin);

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    // A grown package is only opened: inflating its thousands of entries
    // would test the entries' limits, not the directory, and slowly.
    for (int road = grow ? 1 : 0; road < 2; ++road) {
        const gridzip::TPackageWork before = gridzip::PackageWork();
        try {
            // Small limits keep every run fast; the limits themselves are tested.
            const gridzip::TZipPackage package = road == 0 ? gridzip::TZipPackage::FromBytes(bytes, 1 << 20, 4 << 20)
                                                           : gridzip::TZipPackage::Open(path, 1 << 20, 4 << 20);
            CheckRead(package);
        } catch (const Exception &e) {
            const gridzip::TPackageWork after = gridzip::PackageWork();
            if (e.Message().contains(QStringLiteral("its directory holds more than")) &&
                after.DirectoriesRead != before.DirectoriesRead)
                Fail("a directory refused by its walk was handed to libzip", e.Message());
        }
        const gridzip::TPackageWork after = gridzip::PackageWork();
        if (after.HeadersWalked - before.HeadersWalked > gridzip::MaxPackageEntries + 1)
            Fail("walked past the bound", QString::number(after.HeadersWalked - before.HeadersWalked));
    }
    return 0;
}

} // namespace grid_zip_directory_fuzz
