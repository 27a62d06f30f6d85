// The project table files the device image reads: the BACnet object table,
// the Modbus request tables (RTU and TCP master) and the BDT table. The first
// byte picks the converter type (0, 2, 3, 4), the second the file, the rest is
// the file. Invariants:
//  - Update Device either builds or stops with an Exception-derived error
//    (no other exception, no crash), and a stopped build writes no bank file;
//  - a built image holds every table value unchanged: no value is cut to fit
//    its field (checked against the rows' own texts).

#include "app/project/build_error.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "image/build/bin_configuration.h"
#include "image/build/image_build.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tables_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "tables invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input file", path);
}

int64_t Int(const TXmlNode &row, const char *name)
{
    int64_t v = 0;
    if (!TryStrToInt64(row.Attribute(QLatin1String(name)), v))
        Fail("a non-integer value was taken", QLatin1String(name));
    return v;
}

TXmlNode Section(const TXmlDocument &doc, const char *name)
{
    return doc.Root().IsNull() ? TXmlNode() : doc.Root().FindChild(QLatin1String(name));
}

void Check_Objects(const image::TImageBuild &b, const QString &file)
{
    TXmlDocument doc;
    doc.LoadFromFile(file);
    const TXmlNode reads = Section(doc, "BACnet_in_Read");
    const TXmlNode writes = Section(doc, "BACnet_in_Write");
    const int readTotal = reads.IsNull() ? 0 : reads.ChildCount();
    for (int i = 0; i < b.BACnet_Obj_Table.Count(); ++i) {
        const image::TBACnet_Obj_Entry &e = b.BACnet_Obj_Table.Entry(i);
        const bool written = e.Obj_Flags & 1;
        const int index = written ? e.Instance - readTotal - 1 : e.Instance - 1;
        const TXmlNode section = written ? writes : reads;
        if (section.IsNull() || index < 0 || index >= section.ChildCount())
            Fail("an object's instance names no row");
        const TXmlNode row = section.Child(index);
        if (Int(row, "Eng_Unit") != e.Eng_Unit || Int(row, "Position") != e.Position || Int(row, "Length") != e.Length)
            Fail("an object field was cut", QString::number(i));
    }
}

void Check_Requests(const image::TImageBuild &b, const QString &file)
{
    TXmlDocument doc;
    doc.LoadFromFile(file);
    int i = 0;
    for (const bool readRows : {true, false}) {
        const TXmlNode section = Section(doc, readRows ? "Modbus_Read" : "Modbus_Write");
        for (int r = 0; !section.IsNull() && r < section.ChildCount(); ++r, ++i) {
            const TXmlNode row = section.Child(r);
            const image::TReq_Entry &e = b.Req_Table.Entry(i);
            if (Int(row, "Slave_ID") != e.Slave_ID || Int(row, "Address") != e.Address || Int(row, "NPoint") != e.NPoint
                || Int(row, "PollTime") != e.Poll_Time || Int(row, "Position") != e.Position || Int(row, "Bit") != e.Bit)
                Fail("a request field was cut", QString::number(i));
            if (readRows && (e.Function == 3 || e.Function == 4) && e.Data_Bytes != 2 * e.NPoint)
                Fail("the data byte count was cut");
        }
    }
    if (i != b.Req_Table.Count())
        Fail("request count differs from the rows");
}

} // namespace

extern "C" int LW_FUZZ_TEST(tables)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 18)
        return 0;
    static const int types[] = {0, 2, 3, 4};
    const int type = types[data[0] % 4];
    if (!Lang_Strings)
        Set_Default_Texts();

    // Each input starts from no project: a path a converter of another type
    // set for an earlier input must not stand in for one this type lacks.
    Clear_Project_State();
    Converter_Type = type;
    Set_Folders(Folder().path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir(Project_Folder).removeRecursively();
    QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    Set_Files();
    // A ParGen.xml the dialog accepts, with the BDT switched on.
    Write(ParGen_File, "<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD></Par_Gen>");

    const QString files[] = {BACnet_SetAccess_File, type == 3 ? ModbusTCPM_SetAccess_File : ModbusM_SetAccess_File,
                             BACnet_BDT_File};
    const int which = data[1] % 3;
    const QString file = files[which];
    if (file.isEmpty())
        return 0; // a table this converter does not have (a slave's field side)
    Write(file, QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));

    try {
        Create_Bin_Configuration();
    } catch (const Exception &) {
        if (!QDir(Project_Folder + QStringLiteral("/bin")).entryList(QDir::Files | QDir::Hidden).isEmpty())
            Fail("a refused build wrote into the bin folder");
        return 0;
    }
    image::TImageBuild build(image::TImageSources::From_Shared_State());
    switch (type) {
    case 0: build.Create_Bin_ModbusM(); break;
    case 2: build.Create_Bin_ModbusS(); break;
    case 3: build.Create_Bin_ModbusTCPM(); break;
    case 4: build.Create_Bin_ModbusTCPS(); break;
    }
    if (which == 0)
        Check_Objects(build, file);
    if (which == 1 && (type == 0 || type == 3))
        Check_Requests(build, file);
    return 0;
}

} // namespace tables_fuzz
