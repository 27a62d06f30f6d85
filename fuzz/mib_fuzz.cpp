// The MIB export's input: the bytes are SNMP_Trap.xml. Invariants:
//  - the export either builds the module or stops with an Exception-derived
//    error (a file that does not parse, more than 256 enabled rows);
//  - every object and notification line starts with a valid SMIv2
//    descriptor (lower-case letter, then letters and digits, at most 64),
//    and no descriptor is defined twice, not even in another case;
//  - every DESCRIPTION string is closed on its own line and holds no
//    control character;
//  - there is one object per enabled row and one notification per read row.

#include "export/mib_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "app/shared_state.h"
#include "fuzz_target.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mib_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "mib invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(mib)(const uint8_t *data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    static QTemporaryDir dir;
    const QString trap = dir.path() + QStringLiteral("/SNMP_Trap.xml");
    {
        QFile f(trap);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            Fail("cannot write the input");
    }
    QStringList lines;
    try {
        mib::Collect_MIB_Objects(trap);
        lines = mib::MIB_Lines();
    } catch (const Exception &) {
        return 0;
    }
    static const QRegularExpression definition(QStringLiteral("^ ?(\\S+) (OBJECT-TYPE|NOTIFICATION-TYPE|OBJECT IDENTIFIER|MODULE-IDENTITY)"));
    static const QRegularExpression descriptor(QStringLiteral("^[a-z][A-Za-z0-9]{0,63}$"));
    QSet<QString> seen;
    int objects = 0, notifications = 0;
    for (const QString &line : lines) {
        for (const QChar c : line)
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
                Fail("control character in a line", line);
        const QRegularExpressionMatch m = definition.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        if (!descriptor.match(name).hasMatch())
            Fail("invalid descriptor", name);
        if (seen.contains(name.toLower()))
            Fail("descriptor defined twice", name);
        seen.insert(name.toLower());
        if (m.captured(2) == QLatin1String("NOTIFICATION-TYPE"))
            ++notifications;
        else if (m.captured(2) == QLatin1String("OBJECT-TYPE") && line.contains(QLatin1String("::= { buffer"))
                 && line.contains(QLatin1String("val ")))
            ++objects;
        if (m.captured(2) != QLatin1String("OBJECT IDENTIFIER") && m.captured(2) != QLatin1String("MODULE-IDENTITY")
            && line.count(QLatin1Char('"')) != 2)
            Fail("DESCRIPTION string not closed on its line", line);
    }
    if (objects != MIB_Read_Names->Count() + MIB_Write_Names->Count())
        Fail("object count differs from the enabled rows");
    if (notifications != MIB_Read_Names->Count())
        Fail("notification count differs from the read rows");
    return 0;
}

} // namespace mib_fuzz
