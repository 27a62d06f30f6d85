// BACnet EDE export of the table-based editions, over project folders
// written by hand; the expected files are written out from the file layout.

#include "app/converter_types.h"
#include "app/project/project_values.h"
#include "app/texts/lang_table.h"
#include "ede_test_util.h"
#include "export/ede_file.h"
#include "image/sections/bacnet_objects.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "support/golden.h"

#include <set>
#include <utility>

using ede_test::Golden;
using ede_test::Object_Table;
using ede_test::TProject;
using ede_test::TRow;

namespace {

QString ParGen(const QString &body)
{
    return QStringLiteral("<Par_Gen>") + body + QStringLiteral("</Par_Gen>");
}

const QString Plant_ParGen = ParGen(QStringLiteral(
    "<BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE>"
    "<BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit>"));

// ---- The whole file --------------------------------------------------------

// Two read analog inputs (one with a 20-character name) and one write analog
// output: the name is cut to 16 characters while the key keeps all 20, and
// the instances are the ones the image gives these rows (1, 2, then 3 after
// both read rows).
TEST(EdeExport, PlantProjectMatchesGolden)
{
    TProject p(0);
    p.Write_ParGen(Plant_ParGen);
    p.Write_Table(Object_Table({{"Analog Input", "Boiler_Flow_Temp_001", "62"}, {"Analog Input", "Pressure", "98"}},
                               {{"Analog Out", "Setpoint", "95"}}));

    EXPECT_TRUE(Export_EDE_File(p.Output()));
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("ede_plant_type0.csv"), TProject::Read(p.Output())));
}

// Without object rows the file is the seven header lines, whatever the reason.
TEST(EdeExport, NoObjectRowsGivesTheHeaderOnly)
{
    const struct
    {
        const char *Case;
        const char *Table; // nullptr: no table file
    } cases[] = {
        {"no table file", nullptr},
        {"both sections empty", "<BACnet_to_Modbus><BACnet_in_Read/><BACnet_in_Write/></BACnet_to_Modbus>"},
        {"no sections", "<BACnet_to_Modbus/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TProject p(0);
        p.Write_ParGen(Plant_ParGen);
        if (c.Table)
            p.Write_Table(QString::fromLatin1(c.Table));
        ASSERT_TRUE(Export_EDE_File(p.Output()));
        EXPECT_TRUE(BytesMatchGoldenFile(Golden("ede_header_only_type0.csv"), TProject::Read(p.Output())));
    }
}

// ---- Instances: the ones the image builder gives the same rows -------------

// Rows of several types, one the image does not know, on both sides. Every
// object of the image appears in the list with its type and the instance the
// image gives it; the row the image skips keeps its own row number, so no
// instance is used twice.
TEST(EdeExport, InstancesAreThoseOfTheImage)
{
    TProject p(0);
    p.Write_ParGen(Plant_ParGen);
    const QString table = Object_Table({{"Analog Input", "AI_1"},
                                        {"Binary Value", "BV_1"},
                                        {"Bit String Value", "BS_1"},
                                        {"Pump Speed", "X_1"},
                                        {"Analog Input", "AI_2"}},
                                       {{"Analog Out", "AO_1"}, {"Binary Value", "BV_2"}, {"Analog Value", "AV_1"}});
    p.Write_Table(table);
    ASSERT_TRUE(Export_EDE_File(p.Output()));

    // Written out by hand: read row r is r + 1, write row w is 5 + w + 1.
    // The row of the unknown type is no object: it is not listed.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {5, 2}, {39, 3}, {0, 5},
                                                       {1, 6}, {5, 7}, {2, 8}};
    std::multiset<std::pair<int, int>> listed;
    for (int i = 0; i < int(expected.size()); ++i) {
        const QStringList f = p.Row_Fields(i);
        ASSERT_EQ(f.size(), 7) << "row " << i;
        const std::pair<int, int> typeInstance{f[3].toInt(), f[4].toInt()};
        EXPECT_EQ(typeInstance, expected[i]) << "row " << i;
        EXPECT_TRUE(f[0].endsWith(QLatin1Char('_') + f[4])) << "the key ends with the instance";
        listed.insert(typeInstance);
    }
    EXPECT_EQ(p.Output_Lines().size(), 7 + int(expected.size()));

    // The image builder's own object table of the same file.
    TXmlDocument doc;
    doc.LoadFromString(table);
    image::TBACnetObjectTable objects;
    std::vector<int> types;
    objects.Load(&doc, 0, false, image::Object_Type_Count, 0, [&types](int t) { types.push_back(t); });
    ASSERT_EQ(objects.Count(), 7) << "the unknown type makes no object";
    for (int i = 0; i < objects.Count(); ++i) {
        const int type = ede::BACnet_Object_Type_Number(QLatin1String(image::Object_Type_Names[types[i]]));
        const std::pair<int, int> object{type, objects.Entry(i).Instance};
        EXPECT_EQ(listed.count(object), 1u) << image::Object_Type_Names[types[i]] << " instance " << object.second;
    }
}

// A table with write rows only: no read rows come before them.
TEST(EdeExport, WriteRowsWithoutReadSectionStartAtOne)
{
    TProject p(2);
    p.Write_ParGen(Plant_ParGen);
    p.Write_Table(QStringLiteral("<BACnet_to_Modbus><BACnet_in_Write>"
                                 "<row Data_Type=\"Analog Out\" Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"4\" Mnemonic=\"A\"/>"
                                 "<row Data_Type=\"Binary Out\" Eng_Unit=\"95\" Position=\"4\" Bit=\"0\" Length=\"1\" Mnemonic=\"B\"/>"
                                 "</BACnet_in_Write></BACnet_to_Modbus>"));
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    EXPECT_EQ(p.Row_Fields(0), QStringList({"1234_A_1", "1234", "A", "1", "1", "A", "95"}));
    EXPECT_EQ(p.Row_Fields(1), QStringList({"1234_B_2", "1234", "B", "4", "2", "B", "95"}));
}

// The DMX edition serves only the read rows (direction IN) or only the write
// rows (OUT): the list holds exactly those objects, numbered as the image
// numbers them (write rows from 1 when the read section is not served).
TEST(EdeExport, DMXListsTheDirectionTheImageServes)
{
    const QString table = Object_Table({{"Analog Input", "IN_1"}, {"Analog Input", "IN_2"}}, {{"Analog Out", "OUT_1"}});
    const struct
    {
        const char *Direction;
        QStringList Names;
        QStringList Instances;
    } cases[] = {
        {"0", {"IN_1", "IN_2"}, {"1", "2"}},
        {"1", {"OUT_1"}, {"1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Direction);
        TProject p(converter::DMX);
        p.Write_ParGen(ParGen(QStringLiteral("<BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE>"
                                             "<DMX_DMX>%1</DMX_DMX>")
                                  .arg(QLatin1String(c.Direction))));
        p.Write_Table(table);
        ASSERT_TRUE(Export_EDE_File(p.Output()));
        ASSERT_EQ(p.Output_Lines().size(), 7 + c.Names.size());
        for (int i = 0; i < c.Names.size(); ++i) {
            const QStringList f = p.Row_Fields(i);
            ASSERT_EQ(f.size(), 7) << "row " << i;
            EXPECT_EQ(f[2], c.Names[i]);
            EXPECT_EQ(f[4], c.Instances[i]);
        }

        // The image builder's own objects of the same file and direction.
        TXmlDocument doc;
        doc.LoadFromString(table);
        const std::vector<image::TBACnet_Object> objects = image::Read_BACnet_Objects(
            &doc, QString(), false, image::Object_Type_Count, converter::DMX,
            c.Direction == QLatin1String("0") ? image::TObjectRows::Read_Only : image::TObjectRows::Write_Only);
        ASSERT_EQ(int(objects.size()), c.Names.size());
        for (int i = 0; i < int(objects.size()); ++i)
            EXPECT_EQ(QString::number(objects[i].Entry.Instance), c.Instances[i]);
    }
}

// ---- Row fields --------------------------------------------------------------

// Each type text in turn, as a read row; the case does not matter. A text the
// image does not know (blanks around it included) makes no object, so the row
// is not listed (-1), and the listed ones keep their row's instance.
TEST(EdeExport, ObjectTypeNumbers)
{
    const struct
    {
        const char *Text;
        int Number;
    } cases[] = {
        {"Analog Input", 0},           {"ANALOG OUT", 1},         {"analog value", 2},
        {"  Binary Input  ", -1},      {"Binary Out", 4},         {"Binary Value", 5},
        {"Multi State Input", 13},     {"Multi State Output", 14}, {"Multi State Value", 19},
        {"Life Safety Point", 21},     {"Life Safety Zone", 22},  {"Accumulator", 23},
        {"Access Door", 30},           {"Bit String Value", 39},  {"CharacterString Value", 40},
        {"DateTime Value", 44},        {"Integer Value", 45},     {"Large Analog Value", 46},
        {"Octet String", 47},          {"Positive Integer Value", 48},
        {"", -1},                      {"Analog", -1},            {"Analog Inputs", -1},
        {"Binary  Value", -1},         {" Analog Input", -1},     {"Analog Inpt", -1},
    };
    TProject p(0);
    p.Write_ParGen(Plant_ParGen);
    QList<TRow> rows;
    for (const auto &c : cases)
        rows.append({QString::fromLatin1(c.Text), QStringLiteral("N")});
    p.Write_Table(Object_Table(rows, {}));
    ASSERT_TRUE(Export_EDE_File(p.Output()));

    const QStringList lines = p.Output_Lines();
    int line = 7;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (cases[i].Number < 0)
            continue;
        const QStringList f = lines.value(line++).split(QLatin1Char(';'));
        EXPECT_EQ(f.value(3), QString::number(cases[i].Number)) << '"' << cases[i].Text << '"';
        EXPECT_EQ(f.value(4), QString::number(i + 1)) << '"' << cases[i].Text << '"';
    }
    EXPECT_EQ(lines.size(), line);
}

// The device instance comes from the side the converter serves BACnet on and
// is written as the parameter file holds it; the name option of the file
// decides how much of the name is kept.
TEST(EdeExport, DeviceInstanceAndNameLength)
{
    const QString name40 = QStringLiteral("Heating_Circuit_1_Supply_Temperature_Set");
    ASSERT_EQ(name40.size(), 40);
    const struct
    {
        const char *Case;
        const char *ParGen;
        const char *Device;
        int NameLength;
    } cases[] = {
        {"BACnet/IP", "<BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE>", "1234", 16},
        {"MS/TP", "<BACnet_Type>1</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE>", "77", 16},
        {"type left empty", "<BACnet_Type></BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE>", "1234", 16},
        {"no type", "<BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE>", "1234", 16},
        {"BACnet/IP without the MS/TP instance", "<BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE>", "1234", 16},
        {"text kept as stored", "<BACnet_DEV_IDE>0042</BACnet_DEV_IDE>", "0042", 16},
        {"MS/TP without its instance", "<BACnet_Type>1</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE>", "1", 16},
        {"32-character names", "<BACnet_DEV_IDE>5</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>", "5", 32},
        {"option off", "<BACnet_DEV_IDE>5</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit>", "5", 16},
        {"option not exactly 1", "<BACnet_DEV_IDE>5</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit>", "5", 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TProject p(0);
        p.Write_ParGen(ParGen(QString::fromLatin1(c.ParGen)));
        p.Write_Table(Object_Table({{"Analog Input", name40, "62"}}, {}));
        ASSERT_TRUE(Export_EDE_File(p.Output()));
        const QString device = QString::fromLatin1(c.Device);
        const QString cut = name40.left(c.NameLength);
        EXPECT_EQ(p.Row_Fields(0), QStringList({device + "_" + name40 + "_1", device, cut, "0", "1", cut, "62"}));
    }
}

// Names shorter than the limit, empty names and unit texts go out as stored.
TEST(EdeExport, FieldsAreWrittenAsStored)
{
    TProject p(0);
    p.Write_ParGen(Plant_ParGen);
    p.Write_Table(Object_Table({{"Analog Input", " a b ", " 62"}, {"Binary Input", "", "95"}}, {}));
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    EXPECT_EQ(p.Row_Fields(0), QStringList({"1234_ a b _1", "1234", " a b ", "0", "1", " a b ", " 62"}));
    EXPECT_EQ(p.Row_Fields(1), QStringList({"1234__2", "1234", "", "3", "2", "", "95"}));
}

// ---- Header ------------------------------------------------------------------

TEST(EdeExport, FirstLineNamesTheHardwareOfTheEdition)
{
    const struct
    {
        int Type;
        const char *Line;
    } cases[] = {
        {0, "PROJECT_NAME; Brenlo-GT52214-Plant;;;;;;"},  {2, "PROJECT_NAME; Brenlo-GT52215-Plant;;;;;;"},
        {3, "PROJECT_NAME; Brenlo-GT52216-Plant;;;;;;"},  {7, "PROJECT_NAME; Brenlo-GT52219-Plant;;;;;;"},
        {9, "PROJECT_NAME; Brenlo-GT52221-Plant;;;;;;"},  {11, "PROJECT_NAME; Brenlo-GT52223-Plant;;;;;;"},
        {16, "PROJECT_NAME; Brenlo-GT52232-Plant;;;;;;"}, {17, "PROJECT_NAME; Brenlo-GT52228-Plant;;;;;;"},
        {20, "PROJECT_NAME; Brenlo-KRV001-Plant;;;;;;"},  {1002, "PROJECT_NAME; Brenlo--Plant;;;;;;"},
        {2016, "PROJECT_NAME; Brenlo--Plant;;;;;;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        TProject p(c.Type);
        p.Write_ParGen(QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>"));
        ASSERT_TRUE(Export_EDE_File(p.Output()));
        const QStringList lines = p.Output_Lines();
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[0], QLatin1String(c.Line));
    }
}

TEST(EdeExport, TimestampIsTheClockTimeZeroPadded)
{
    const struct
    {
        QDateTime Now;
        const char *Text;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)), "09:05:02 07/03/2025"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "23:59:59 31/12/2024"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)), "00:00:00 01/01/2026"},
    };
    for (const auto &c : cases) {
        TProject p(0, c.Now);
        p.Write_ParGen(Plant_ParGen);
        ASSERT_TRUE(Export_EDE_File(p.Output()));
        EXPECT_EQ(p.Output_Lines().value(2), QStringLiteral("TIMESTAMP_OF_LAST_CHANGE;") + c.Text + ";;;;;;");
    }
}

// The file is Windows-1252 without a byte-order mark; characters it lacks become '?'.
TEST(EdeExport, TextIsWindows1252)
{
    TProject p(0);
    Project_Name = QStringLiteral("Gr\u00F6\u00DFe");
    p.Write_ParGen(Plant_ParGen);
    p.Write_Table(Object_Table({{"Analog Input", QStringLiteral("T_\u00B0C_\u20AC_\u4E2D"), "62"}}, {}));
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    const QByteArray bytes = TProject::Read(p.Output());
    EXPECT_TRUE(bytes.startsWith("PROJECT_NAME; Brenlo-GT52214-Gr\xF6\xDF" "e;;;;;;\r\n"));
    EXPECT_TRUE(bytes.endsWith("1234_T_\xB0" "C_\x80_?_1;1234;T_\xB0" "C_\x80_?;0;1;T_\xB0" "C_\x80_?;62;\r\n"));
}

// ---- Editions without an object table -----------------------------------------

// These editions list the objects of their M-Bus network or devices, not of
// an object table (ede_mbus_test.cpp): without any file, the device objects.
TEST(EdeExport, MBusAndTemplateEditionsDoNotReadAnObjectTable)
{
    for (int type : {1, 21, 1001}) {
        SCOPED_TRACE(type);
        TProject p(type);
        p.Write(p.Path(QStringLiteral("MBus_BACnet_SetAccess.xml")), "not even XML");
        EXPECT_TRUE(Export_EDE_File(p.Output()));
        EXPECT_EQ(p.Output_Lines().size(), type == 1001 ? 8 : 11);
    }
}

// ---- Errors --------------------------------------------------------------------

// A bad project file ends the export with its error and leaves an existing
// file as it was.
TEST(EdeExport, BadProjectFilesRaiseAndKeepTheOldFile)
{
    const struct
    {
        const char *Case;
        const char *ParGen;
        const char *Table;
    } cases[] = {
        {"table does not parse", "<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>", "<BACnet_to_Modbus><BACnet_in_Read><row"},
        {"ParGen does not parse", "<Par_Gen><BACnet_DEV_IDE>1</Par_Gen>", "<BACnet_to_Modbus/>"},
        {"row without mnemonic",
         "<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>",
         "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"Analog Input\" Eng_Unit=\"62\"/></BACnet_in_Read></BACnet_to_Modbus>"},
        {"row without type",
         "<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>",
         "<BACnet_to_Modbus><BACnet_in_Write><row Eng_Unit=\"62\" Mnemonic=\"m\"/></BACnet_in_Write></BACnet_to_Modbus>"},
        {"row without unit",
         "<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>",
         "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"Analog Input\" Mnemonic=\"m\"/></BACnet_in_Read></BACnet_to_Modbus>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TProject p(0);
        p.Write_ParGen(QString::fromLatin1(c.ParGen));
        p.Write_Table(QString::fromLatin1(c.Table));
        p.Write(p.Output(), "old list\r\n");
        EXPECT_THROW(Export_EDE_File(p.Output()), EXmlError);
        EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old list\r\n"));
    }
}

TEST(EdeExport, UnwritableTargetRaisesFileError)
{
    TProject p(0);
    p.Write_ParGen(Plant_ParGen);
    const QString target = p.Path(QStringLiteral("no such folder/out.csv"));
    try {
        Export_EDE_File(target);
        FAIL() << "no error";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("out.csv"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
}

// An existing longer file is replaced whole, not overwritten in place.
TEST(EdeExport, ExistingFileIsReplaced)
{
    TProject p(0);
    p.Write_ParGen(Plant_ParGen);
    p.Write(p.Output(), QByteArray(10000, 'x'));
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("ede_header_only_type0.csv"), TProject::Read(p.Output())));
}

} // namespace

// ---- The export and the image agree; nothing breaks the file ---------------------

namespace {

// Runs the export; returns the refusal's message ("" when the file was written).
QString Export_Message(const TProject &p)
{
    p.Write(p.Output(), "old list\r\n");
    try {
        Export_EDE_File(p.Output());
    } catch (const EProjectValueError &e) {
        EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old list\r\n")) << "a refused export wrote";
        return e.Message();
    } catch (const EConvertError &e) {
        EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old list\r\n")) << "a refused export wrote";
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(EdeExport, AFieldThatWouldBreakTheFileStopsTheExport)
{
    const struct
    {
        const char *Case;
        TRow Row;
        const char *Project;
        const char *Message; // the start of the message; nullptr: the file is written
    } cases[] = {
        {"semicolon in a mnemonic", {"Analog Input", "a;b", "62"}, "Plant",
         "ModbusM_BACnet_SetAccess.xml, BACnet_in_Read row 1, Mnemonic: the text holds \";\""},
        {"CR LF in a mnemonic", {"Analog Input", "a\r\nb", "62"}, "Plant",
         "ModbusM_BACnet_SetAccess.xml, BACnet_in_Read row 1, Mnemonic: the text holds a line break"},
        {"LF in a mnemonic", {"Analog Input", "a\nb", "62"}, "Plant",
         "ModbusM_BACnet_SetAccess.xml, BACnet_in_Read row 1, Mnemonic: the text holds a line break"},
        {"unit the image refuses", {"Analog Input", "T", "62;7"}, "Plant",
         "ModbusM_BACnet_SetAccess.xml, BACnet_in_Read row 1, Eng_Unit: '62;7' is not a valid integer value"},
        {"unit out of range", {"Analog Input", "T", "70000"}, "Plant",
         "ModbusM_BACnet_SetAccess.xml, BACnet_in_Read row 1, Eng_Unit: the value 70000 is out of range"},
        {"project named semi;colon", {"Analog Input", "T", "62"}, "semi;colon",
         "The project name \"semi;colon\" cannot be exported: the text holds \";\""},
        {"plain row", {"Analog Input", "T", "62"}, "Plant", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TProject p(0);
        Project_Name = QLatin1String(c.Project);
        p.Write_ParGen(Plant_ParGen);
        // CR and LF travel through the file as character references.
        p.Write_Table(Object_Table({c.Row}, {}).replace(QLatin1String("\r"), QLatin1String("&#13;"))
                          .replace(QLatin1String("\n"), QLatin1String("&#10;")));
        const QString message = Export_Message(p);
        if (!c.Message) {
            EXPECT_EQ(message, QString());
            continue;
        }
        EXPECT_TRUE(message.startsWith(QLatin1String(c.Message))) << message.toStdString();
    }
}

TEST(EdeExport, WithoutParGenOrWithARefusedValueNothingIsExported)
{
    // The refusal names the field as the dialog's label shows it.
    Set_Default_Texts();
    const struct
    {
        const char *Case;
        const char *ParGen; // nullptr: no file
        const char *Message;
    } cases[] = {
        {"no ParGen.xml", nullptr, "ParGen.xml"},
        {"device instance the dialog refuses", "<BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>4194304</BACnet_DEV_IDE>",
         "ParGen.xml, BACnet_DEV_IDE, Device Identifier: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TProject p(0);
        if (c.ParGen)
            p.Write_ParGen(ParGen(QLatin1String(c.ParGen)));
        p.Write_Table(Object_Table({{"Analog Input", "T", "62"}}, {}));
        const QString message = Export_Message(p);
        EXPECT_TRUE(message.contains(QLatin1String(c.Message))) << message.toStdString();
    }
}
