// Writes a set of description files through the real exporters into the
// folder named on the command line, for the field's own tools to read:
//   *.mib   every MIB module (smilint, pysmi)
//   *.eds   every EDS (a strict INI reader)
//   *.xml   every GSDML (an XML parser)
// Beside each .eds it writes <name>.expect: the section names the rows must
// give, one per line, for the reader to check.

#include "app/converter_types.h"
#include "export/eds_file.h"
#include "export/gsdml_file.h"
#include "export/mib_file.h"
#include "platform/rtl/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Feeds small hand-made input files to the MIB, EDS and GSDML exporters and leaves inputs and
// results side by side in one folder. main sets the shared Folder and empties it before any helper
// runs, because the helpers build their paths from it. Mib and Eds write their source XML first
// and then hand its path to an exporter. Results are not judged here; an Exception on the way ends
// the run with exit code 1.
QString Folder;

QString Path(const QString &name)
{
    return Folder + QLatin1Char('/') + name;
}

void Write(const QString &name, const QString &text)
{
    QFile f(Path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        throw EFileError(QStringLiteral("cannot write ") + Path(name));
}

// Escaping keeps quotes and angle brackets of a description inside its attribute. The three values
// go in with a single arg call, so a percent sign in a description cannot be taken for a
// placeholder.
QString Trap_Row(const char *enable, const char *type, const QString &description)
{
    return QStringLiteral("<row Enable=\"%1\" Type=\"%2\" Description=\"%3\"/>")
        .arg(QLatin1String(enable), QLatin1String(type), description.toHtmlEscaped());
}

void Mib(const QString &name, const QString &reads, const QString &writes)
{
    const QString trap = Path(name + QStringLiteral(".trap.xml"));
    Write(name + QStringLiteral(".trap.xml"), QStringLiteral("<SNMP_Trap><SNMP_Trap_Read>") + reads
                                                  + QStringLiteral("</SNMP_Trap_Read><SNMP_Trap_Write>") + writes
                                                  + QStringLiteral("</SNMP_Trap_Write></SNMP_Trap>"));
    // Write_MIB_File gets only the target path, so the rows it writes are those
    // Collect_MIB_Objects gathered just before; the two calls must stay in this order.
    mib::Collect_MIB_Objects(trap);
    mib::Write_MIB_File(Path(name + QStringLiteral(".mib")));
}

void Eds(const QString &name, const QString &pdo, const QString &sdo, const QStringList &expected)
{
    // An empty string means that no source file is written, yet its path still goes to the
    // exporter, which then has to cope with a missing file.
    if (!pdo.isEmpty())
        Write(name + QStringLiteral(".pdo.xml"), pdo);
    if (!sdo.isEmpty())
        Write(name + QStringLiteral(".sdo.xml"), sdo);
    eds::Write_EDS_File(Path(name + QStringLiteral(".pdo.xml")), Path(name + QStringLiteral(".sdo.xml")),
                        Path(name + QStringLiteral(".eds")));
    Write(name + QStringLiteral(".expect"), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Numbers go out in decimal, so index 0x2000 is written as 8192, while the section names expected
// from it are hexadecimal.
QString Sdo_Row(int index, int sub, int bytes)
{
    return QStringLiteral("<row Index=\"%1\" SubIndex=\"%2\" NByte=\"%3\"/>").arg(index).arg(sub).arg(bytes);
}

void Write_Samples()
{
    // MIB modules.
    Mib(QStringLiteral("mib_empty"), QString(), QString());
    Mib(QStringLiteral("mib_temp"),
        Trap_Row("Y", "Int", QStringLiteral("Temp")) + Trap_Row("N", "Int", QStringLiteral("Off")),
        Trap_Row("Y", "String", QString()));
    QString reads;
    // The degree sign stands in a literal of its own because a C directly after \xB0 would be read
    // as a further hex digit. Temp comes twice in a row, and the loop below gives the first Float
    // and the second INT.
    const char *const descriptions[] = {"Temp",        "Temp",         "Room temp 1", "1st floor", "\xC2\xB0" "C",
                                        "data",        "say \"hi\"",   "trapval1",    "bufferinval2", "",
                                        "countin",     "Integer",      "TEMP_SENSOR", "Temp\nnext", "Temp\xC3\xA9rature",
                                        "a-b--c",      "enterprises",  "x"};
    int i = 0;
    for (const char *d : descriptions)
        reads += Trap_Row("y", (i++ % 2) ? "INT" : "Float", QString::fromUtf8(d));
    reads += Trap_Row("Y", "INT", QString(80, QLatin1Char('L')));
    QString writes;
    for (const char *d : {"Temp", "set point", "", "bufferoutval3", "Temp"})
        writes += Trap_Row("Y", "INT", QString::fromUtf8(d));
    Mib(QStringLiteral("mib_names"), reads, writes);
    QString full;
    for (int n = 0; n < mib::MIB_Rows_Per_List; ++n)
        full += Trap_Row("Y", "INT", QStringLiteral("Value %1").arg(n % 7));
    Mib(QStringLiteral("mib_full"), full, full);

    // EDS files.
    Eds(QStringLiteral("eds_empty"), QString(), QString(), {QStringLiteral("1280sub3")});
    // The SDO rows come with sub-index 3 before 1 and none for 2. 2000sub0 is expected although no
    // row names it, so it has to come from the exporter.
    Eds(QStringLiteral("eds_edge"),
        QStringLiteral("<PDO><Receive_PDO><row COB-ID=\"513\" Dimension=\"2\"/></Receive_PDO><Transmit_PDO/></PDO>"),
        QStringLiteral("<SDO><SDO_Read>") + Sdo_Row(0x2000, 3, 1) + Sdo_Row(0x2000, 1, 2)
            + QStringLiteral("</SDO_Read><SDO_Write/></SDO>"),
        {QStringLiteral("1400sub1"), QStringLiteral("1600sub2"), QStringLiteral("7000sub2"),
         QStringLiteral("2000sub0"), QStringLiteral("2000sub1"), QStringLiteral("2000sub3")});
    // Sub-indexes above 9, one named in both lists, one named twice in a list.
    Eds(QStringLiteral("eds_hex"), QString(),
        QStringLiteral("<SDO><SDO_Read>") + Sdo_Row(0x2002, 10, 4) + Sdo_Row(0x2002, 1, 1) + Sdo_Row(0x2000, 1, 2)
            + Sdo_Row(0x2003, 255, 4) + Sdo_Row(0x2003, 0, 1) + Sdo_Row(0x2003, 0, 1)
            + QStringLiteral("</SDO_Read><SDO_Write>") + Sdo_Row(0x2000, 1, 2) + Sdo_Row(0x2002, 16, 2)
            + QStringLiteral("</SDO_Write></SDO>"),
        {QStringLiteral("2002subA"), QStringLiteral("2002sub10"), QStringLiteral("2002sub1"),
         QStringLiteral("2000sub1"), QStringLiteral("2003subFF"), QStringLiteral("2003sub0"),
         QStringLiteral("2002sub0")});
    QString rx, tx;
    for (int n = 0; n < eds::PDOs_Per_List; ++n) {
        // Dimension runs through 0 to 8: row 26 (hex 1A) has 26 % 9 = 8, hence 701Asub8 below.
        // Transmit row 29 (hex 1D) with 12 bytes gives 1A1DsubC and 706DsubC.
        rx += QStringLiteral("<row COB-ID=\"%1\" Dimension=\"%2\"/>").arg(0x200 + n).arg(n % 9);
        tx += QStringLiteral("<row COB-ID=\"%1\" Dimension=\"12\"/>").arg(0x180 + n);
    }
    Eds(QStringLiteral("eds_full"),
        QStringLiteral("<PDO><Receive_PDO>") + rx + QStringLiteral("</Receive_PDO><Transmit_PDO>") + tx
            + QStringLiteral("</Transmit_PDO></PDO>"),
        QString(), {QStringLiteral("1A1DsubC"), QStringLiteral("706DsubC"), QStringLiteral("701Asub8")});

    // GSDML files.
    // The sizes at their defaults (a file of none of its values is refused).
    Write(QStringLiteral("pargen_plain.xml"),
          QStringLiteral("<Par_Gen><PROFINET_NB_OUT>1439</PROFINET_NB_OUT><PROFINET_NB_IN>1439</PROFINET_NB_IN></Par_Gen>"));
    gsdml::Write_GSDML_File(Path(QStringLiteral("pargen_plain.xml")), Path(QStringLiteral("gsdml_type9.xml")));
    gsdml::Write_GSDML_File_MBus(Path(QStringLiteral("pargen_plain.xml")), Path(QStringLiteral("gsdml_type1002.xml")));
    // Once parsed, the station name holds an angle bracket, an ampersand and both kinds of quote,
    // so the exporter has to escape it again. The unequal sizes would show input and output
    // exchanged.
    Write(QStringLiteral("pargen_odd.xml"),
          QStringLiteral("<Par_Gen><PROFINET_NAME_STA>a&lt;b&amp;c\"d&#233;'</PROFINET_NAME_STA>"
                         "<PROFINET_NB_IN>100</PROFINET_NB_IN><PROFINET_NB_OUT>200</PROFINET_NB_OUT></Par_Gen>"));
    gsdml::Write_GSDML_File(Path(QStringLiteral("pargen_odd.xml")), Path(QStringLiteral("gsdml_odd_name.xml")));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_samples <folder>\n");
        return 2;
    }
    Folder = QString::fromLocal8Bit(argv[1]);
    // Removes the named folder with everything in it, not just old samples. Otherwise a source
    // file of an earlier run could stand in for one that Eds leaves out on purpose.
    QDir(Folder).removeRecursively();
    QDir().mkpath(Folder);
    try {
        Write_Samples();
    } catch (const Exception &e) {
        std::fprintf(stderr, "export failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
