// The directory of a zip package (workbooks and documents), walked before
// libzip reads it, and the names read from it. The first byte steers, the
// rest is the package. With its lowest bit set the package is grown first:
// its directory's first entry (when it is a short one) is repeated some
// 65,536 times behind it, under names of their own, and the end record's
// 16-bit count is left as it was, so the count wraps as old writers wrap it
// and the walk meets directories around its bound from small inputs. With
// its two next bits 01 every local header gets an extra field of 16,383
// elements (and with bit 3 every directory entry too), and copies of the end
// record fill the comment (2,978 shifted right by the top four bits): the
// records libzip compares with every local header. With them 10, the first
// directory entry is repeated under its name in other cases (65,000 shifted
// right by the top five bits): names that fold alike.
// Invariants:
//  - reading raises nothing but the base error class;
//  - one read walks at most one header past the bound on entries, counts at
//    most one end record past theirs, and weighs at most as many local
//    headers; a package refused for its directory or its end records is
//    never handed to libzip;
//  - a package that reads holds no more entries and name bytes than its
//    bounds, every name is safe, and every name is found as itself and in
//    upper case, where it is the least of the names that fold alike, and a
//    lookup compares a few names however many fold alike;
//  - the name check on bytes agrees with a check that splits the name.

#include "controls/grid/files/containers/grid_zip.h"
#include "fuzz_target.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The directory entries of a package that ends in a plain end record (no
// comment, a directory right before it), as offsets; empty otherwise.
std::vector<qsizetype> Entries(const QByteArray &package)
{
    const qsizetype end = package.size() - 22;
    if (end < 0 || !package.mid(end).startsWith(QByteArray("PK\x05\x06", 4)) || LittleEndian(package, end + 20, 2))
        return {};
    const quint64 size = LittleEndian(package, end + 12, 4), at = LittleEndian(package, end + 16, 4);
    if (at + size != quint64(end))
        return {};
    std::vector<qsizetype> entries;
    for (qsizetype h = qsizetype(at); h < end;) {
        if (h + 46 > end || !package.mid(h, 4).startsWith(QByteArray("PK\x01\x02", 4)))
            return {};
        entries.push_back(h);
        h += 46 + qsizetype(LittleEndian(package, h + 28, 2) + LittleEndian(package, h + 30, 2) +
                            LittleEndian(package, h + 32, 2));
        if (h > end)
            return {};
    }
    return entries;
}

// An extra field of 16,383 empty elements, all of one kind or each of its own.
QByteArray WideExtra(bool distinct)
{
    QByteArray out(16383 * 4, '\0');
    for (int i = 0; i < 16383; ++i) {
        PutAt(out, 4 * i, distinct ? quint64(0x1000 + i) : 0xCAFE, 2);
        PutAt(out, 4 * i + 2, 0, 2);
    }
    return out;
}

// The package laid anew with wide extra fields in its local headers (and,
// with `central`, in its directory entries) and `copies` copies of its end
// record in its comment; as it is when its directory or local headers are
// not plain ones.
QByteArray WithEndRecords(const QByteArray &package, int copies, bool central)
{
    const std::vector<qsizetype> entries = Entries(package);
    if (entries.empty())
        return package;
    const QByteArray local = WideExtra(false), wide = WideExtra(true);
    QByteArray files, directory;
    for (const qsizetype h : entries) {
        const qsizetype name = qsizetype(LittleEndian(package, h + 28, 2));
        const quint64 at = LittleEndian(package, h + 42, 4), size = LittleEndian(package, h + 20, 4);
        if (at + 30 > quint64(package.size()) || !package.mid(qsizetype(at), 4).startsWith(QByteArray("PK\x03\x04", 4)))
            return package;
        const quint64 data = at + 30 + LittleEndian(package, qsizetype(at) + 26, 2) +
                             LittleEndian(package, qsizetype(at) + 28, 2);
        if (data + size > quint64(package.size()))
            return package;
        QByteArray header = package.mid(h, 46);
        PutAt(header, 30, central ? quint64(wide.size()) : 0, 2);
        PutAt(header, 32, 0, 2);
        PutAt(header, 42, quint64(files.size()), 4);
        directory += header + package.mid(h + 46, name) + (central ? wide : QByteArray());
        QByteArray localHeader = package.mid(qsizetype(at), 30);
        PutAt(localHeader, 26, quint64(name), 2);
        PutAt(localHeader, 28, quint64(local.size()), 2);
        files += localHeader + package.mid(h + 46, name) + (central ? wide : local) +
                 package.mid(qsizetype(data), qsizetype(size));
    }
    QByteArray record = package.right(22);
    PutAt(record, 12, quint64(directory.size()), 4);
    PutAt(record, 16, quint64(files.size()), 4);
    copies = std::min(copies, 65535 / 22);
    QByteArray out = files + directory;
    PutAt(record, 20, quint64(copies) * 22, 2);
    out += record;
    PutAt(record, 20, 0, 2);
    for (int i = 0; i < copies; ++i)
        out += record;
    return out;
}

// The package with its first directory entry repeated `copies` times behind
// the directory under its name in other cases (as many as its ASCII letters
// allow), the end record's count and size grown to hold them.
QByteArray WithTwins(const QByteArray &package, int copies)
{
    const std::vector<qsizetype> entries = Entries(package);
    if (entries.empty())
        return package;
    const qsizetype h = entries.front(), name = qsizetype(LittleEndian(package, h + 28, 2));
    const QByteArray first = package.mid(h, 46 + name);
    std::vector<qsizetype> letters;
    for (qsizetype i = 46; i < first.size() && letters.size() < 20; ++i)
        if ((first[i] >= 'a' && first[i] <= 'z') || (first[i] >= 'A' && first[i] <= 'Z'))
            letters.push_back(i);
    copies = std::min(copies, (1 << letters.size()) - 1);
    const qsizetype end = package.size() - 22;
    QByteArray out = package.left(end);
    out.reserve(out.size() + copies * first.size() + 22);
    for (int copy = 1; copy <= copies; ++copy) {
        QByteArray twin = first;
        PutAt(twin, 30, 0, 2);
        PutAt(twin, 32, 0, 2);
        for (size_t bit = 0; bit < letters.size(); ++bit)
            if ((copy >> bit) & 1)
                twin[letters[bit]] = char(twin[letters[bit]] ^ 0x20);
        out += twin;
    }
    QByteArray record = package.mid(end);
    const quint64 count = LittleEndian(record, 10, 2) + quint64(copies);
    PutAt(record, 8, count & 0xFFFF, 2);
    PutAt(record, 10, count & 0xFFFF, 2);
    PutAt(record, 12, LittleEndian(record, 12, 4) + quint64(copies) * quint64(first.size()), 4);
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

// A name with its ASCII letters in lower case, as lookups fold it.
QString Folded(const QString &name)
{
    QString folded = name;
    for (QChar &ch : folded)
        if (ch.unicode() >= u'A' && ch.unicode() <= u'Z')
            ch = QChar(char16_t(ch.unicode() + (u'a' - u'A')));
    return folded;
}

void CheckRead(const gridzip::TZipPackage &package)
{
    const QStringList names = package.Names();
    if (names.size() > gridzip::MaxPackageEntries)
        Fail("more entries than the bound", QString::number(names.size()));
    qint64 nameBytes = 0;
    // The least name of each folded form: the names come sorted.
    QHash<QString, QString> least;
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        least[Folded(names[i])] = names[i];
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
        const qint64 folded = gridzip::PackageWork().NamesFolded;
        const QString found = package.Actual(upper);
        if (gridzip::PackageWork().NamesFolded - folded > 4)
            Fail("a lookup compared many names", name);
        if (upper.size() == name.size() && found.compare(name, Qt::CaseInsensitive) != 0 &&
            name.toLatin1() == utf8) // ASCII names only: other letters are compared as they are
            Fail("a name not found in upper case", name);
        if (!found.isEmpty() && found != upper && found != least.value(Folded(found)))
            Fail("a lookup in another case took a twin that is not the least", found);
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
    const int shape = grow ? 0 : (data[0] >> 1) & 3;
    const QByteArray bytes = grow         ? Grown(rest, 65536 - 64 + (data[0] >> 1))
                             : shape == 1 ? WithEndRecords(rest, 2978 >> (data[0] >> 4), data[0] & 8)
                             : shape == 2 ? WithTwins(rest, 65000 >> (data[0] >> 3))
                                          : rest;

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
    // A grown package (or one of twins) is only opened: inflating its
    // thousands of entries would test the entries' limits, not the
    // directory, and slowly.
    for (int road = grow || shape == 2 ? 1 : 0; road < 2; ++road) {
        const gridzip::TPackageWork before = gridzip::PackageWork();
        try {
            // Small limits keep every run fast; the limits themselves are tested.
            const gridzip::TZipPackage package = road == 0 ? gridzip::TZipPackage::FromBytes(bytes, 1 << 20, 4 << 20)
                                                           : gridzip::TZipPackage::Open(path, 1 << 20, 4 << 20);
            CheckRead(package);
        } catch (const Exception &e) {
            const gridzip::TPackageWork after = gridzip::PackageWork();
            if ((e.Message().contains(QStringLiteral("its directory holds more than")) ||
                 e.Message().contains(QStringLiteral("end records"))) &&
                after.DirectoriesRead != before.DirectoriesRead)
                Fail("a package refused by its walk was handed to libzip", e.Message());
        }
        const gridzip::TPackageWork after = gridzip::PackageWork();
        if (after.HeadersWalked - before.HeadersWalked > gridzip::MaxPackageEntries + 1)
            Fail("walked past the bound", QString::number(after.HeadersWalked - before.HeadersWalked));
        if (after.EndRecordsRead - before.EndRecordsRead > gridzip::MaxEndRecords + 1)
            Fail("counted end records past the bound", QString::number(after.EndRecordsRead - before.EndRecordsRead));
        if (after.LocalHeadersWeighed - before.LocalHeadersWeighed > gridzip::MaxPackageEntries + 1)
            Fail("weighed local headers past the bound",
                 QString::number(after.LocalHeadersWeighed - before.LocalHeadersWeighed));
    }
    return 0;
}

} // namespace grid_zip_directory_fuzz
