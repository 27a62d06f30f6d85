// The EDS export's input: the first byte's low bit says which half of the
// rest is PDO_CANopen.xml and which SDO_Server_CANopen.xml (split at the
// second byte's share of the length). Invariants:
//  - the export either writes the sheet or stops with an Exception-derived
//    error, and a stopped export leaves the earlier file untouched;
//  - no section name occurs twice, and every object section is [XXXX] or
//    [XXXXsubY] with X and Y upper-case hexadecimal;
//  - every object the three object lists name has its section;
//  - every line ends with CR LF.

#include "export/eds_file.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace eds_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "eds invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input", path);
}

} // namespace

extern "C" int LW_FUZZ_TEST(eds)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 18)
        return 0;
    static QTemporaryDir dir;
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype split = rest.size() * data[1] / 255;
    const bool pdoFirst = (data[0] & 1) == 0;
    const QString pdo = dir.path() + QStringLiteral("/PDO_CANopen.xml");
    const QString sdo = dir.path() + QStringLiteral("/SDO_Server_CANopen.xml");
    const QString out = dir.path() + QStringLiteral("/out.eds");
    Write(pdoFirst ? pdo : sdo, rest.left(split));
    Write(pdoFirst ? sdo : pdo, rest.mid(split));
    Write(out, "earlier");
    try {
        eds::Write_EDS_File(pdo, sdo, out);
    } catch (const Exception &) {
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != "earlier")
            Fail("a stopped export changed the file");
        return 0;
    }
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        Fail("no file written");
    const QString text = QString::fromLatin1(f.readAll());
    if (!text.endsWith(QLatin1String("\r\n")) || text.count(QLatin1Char('\n')) != text.count(QLatin1String("\r\n")))
        Fail("line ends are not CR LF");
    static const QRegularExpression object(QStringLiteral("^\\[([0-9A-F]{4})(sub[0-9A-F]{1,2})?\\]$"));
    QSet<QString> sections;
    QString list;
    QSet<QString> named;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            if (sections.contains(line))
                Fail("section twice", line);
            sections.insert(line);
            list = line;
            const bool header = line == QLatin1String("[FileInfo]") || line == QLatin1String("[DeviceInfo]")
                                || line == QLatin1String("[Comments]") || line == QLatin1String("[DummyUsage]")
                                || line.endsWith(QLatin1String("Objects]"));
            if (!header && !object.match(line).hasMatch())
                Fail("object section name not hexadecimal", line);
        } else if (list.endsWith(QLatin1String("Objects]")) && line.contains(QLatin1String("=0x"))) {
            named.insert(QLatin1Char('[') + line.section(QStringLiteral("=0x"), 1) + QLatin1Char(']'));
        }
    }
    for (const QString &s : named)
        if (!sections.contains(s))
            Fail("listed object without section", s);
    return 0;
}

} // namespace eds_fuzz
