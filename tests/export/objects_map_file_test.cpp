// The BACnet objects map of the table editions and the M-Bus editions.

#include "ede_test_util.h"
#include "app/project/project_values.h"
#include "export/objects_map_file.h"
#include "support/golden.h"

using ede_test::Golden;
using ede_test::Object_Table;
using ede_test::TProject;
using ede_test::TRow;

namespace {

// Checks the semicolon-separated list of BACnet objects from its smallest part up to the written
// file. Unit_Text turns unit numbers into names; Objects_Map_Lines builds the lines from a table
// that TProject has stored, and Build_Objects_Map writes them to a path. Type, table and ParGen
// reach the code through shared state, so each test sets up its TProject and files before it asks
// for lines. The M-Bus tests go through the file, one against a golden file and one row by row at
// the limits of the data types.
TEST(ObjectsMap, UnitTextNamesKnownUnitsAndNumbersTheOthers)
{
    EXPECT_EQ(objmap::Unit_Text(95), QStringLiteral("no-units"));
    EXPECT_EQ(objmap::Unit_Text(62), QStringLiteral("degrees-Celsius"));
    EXPECT_EQ(objmap::Unit_Text(172), QStringLiteral("ohm-meters"));
    // Every number up to 236 has its name, 207 too.
    EXPECT_EQ(objmap::Unit_Text(207), QStringLiteral("per-mille"));
    EXPECT_EQ(objmap::Unit_Text(236), QStringLiteral("minutes-per-degree-kelvin"));
    // One past the last named unit. Numbers outside the table, negative ones included, keep their
    // value in the text, so the reader can still look them up.
    EXPECT_EQ(objmap::Unit_Text(237), QStringLiteral("unknown (237)"));
    EXPECT_EQ(objmap::Unit_Text(-1), QStringLiteral("unknown (-1)"));
}

TEST(ObjectsMap, TableEditionListsReadThenWriteRowsWithPerKindInstances)
{
    TProject p(0);
    // Instances are counted for each object kind, across read and write rows together. The kind is
    // compared without regard to case but not trimmed: "analog input" gets 1 after the first row's
    // 0, while "Analog Input " with its trailing blank gets no instance and uses none up. So the
    // write row "Set" continues at 2, and Binary Out starts its own count at 0.
    p.Write_Table(Object_Table({{QStringLiteral("Analog Input"), QStringLiteral("Temperature_Room_1"), QStringLiteral("62")},
                                {QStringLiteral("Octet String"), QStringLiteral("Raw"), QStringLiteral("95")},
                                {QStringLiteral("Analog Input "), QStringLiteral("Blank"), QStringLiteral("95")},
                                {QStringLiteral("analog input"), QStringLiteral("Second"), QStringLiteral("237")}},
                               {{QStringLiteral("Analog Input"), QStringLiteral("Set"), QStringLiteral("95")},
                                {QStringLiteral("Binary Out"), QStringLiteral("Pump"), QStringLiteral("95")}}));
    // From_Shared_State picks up the current project, so the table has to be written before this
    // line.
    const QStringList lines = objmap::Objects_Map_Lines(objmap::TObjectsMapSources::From_Shared_State());
    // The first name has 18 characters and is cut to 16, which takes off its "_1". The kind is
    // printed as it stands in the table, blank and lower case included.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Var Description; Istance; BACnet Data Type; BACnet Eng. Unit; Read/Write"),
                         QStringLiteral("Temperature_Room; 0; Analog Input; degrees-Celsius;Read;"),
                         QStringLiteral("Raw; ; Octet String; no-units;Read;"),
                         QStringLiteral("Blank; ; Analog Input ; no-units;Read;"),
                         QStringLiteral("Second; 1; analog input; unknown (237);Read;"),
                         QStringLiteral("Set; 2; Analog Input; no-units;Write;"),
                         QStringLiteral("Pump; 0; Binary Out; no-units;Write;"),
                     }));
}

TEST(ObjectsMap, ParGenChoosesNameLengthAndTheDmxDirection)
{
    // The read name is 26 letters long, so a cut at 16 is visible as a name ending in P. The write
    // name W is short and marks its direction in the result.
    const QString table = Object_Table({{QStringLiteral("Analog Input"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")}},
                                       {{QStringLiteral("Analog Input"), QStringLiteral("W")}});
    // The same ParGen limit setting lifts the cut for type 0 but not for type 4. Type 18 lists one
    // direction: the read rows for DMX_DMX 0, the write rows for 1 and also when there is no
    // ParGen file. Type 13 lists both.
    const struct
    {
        int Type;
        const char *ParGen; // nullptr: no file
        QStringList Names;
    } cases[] = {
        {0, "<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>",
         {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("W")}},
        {4, "<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>",
         {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("W")}},
        {18, "<Par_Gen><DMX_DMX>0</DMX_DMX></Par_Gen>", {QStringLiteral("ABCDEFGHIJKLMNOP")}},
        {18, "<Par_Gen><DMX_DMX>1</DMX_DMX></Par_Gen>", {QStringLiteral("W")}},
        {18, nullptr, {QStringLiteral("W")}},
        // Shows the step and has the same tables: listed like the others.
        {13, nullptr, {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("W")}},
    };
    for (const auto &c : cases) {
        // A project for each case, because the nullptr cases must not find the ParGen file of the
        // case before.
        TProject p(c.Type);
        p.Write_Table(table);
        if (c.ParGen)
            p.Write_ParGen(QLatin1String(c.ParGen));
        QStringList lines = objmap::Objects_Map_Lines(objmap::TObjectsMapSources::From_Shared_State());
        // The header would otherwise count as a name.
        lines.removeFirst();
        QStringList names;
        // The text before the first "; " is the name column; the others are covered by the test
        // above.
        for (const QString &l : lines)
            names << l.section(QStringLiteral("; "), 0, 0);
        EXPECT_EQ(names, c.Names) << c.Type << " " << (c.ParGen ? c.ParGen : "no ParGen");
    }
}

TEST(ObjectsMap, FieldsThatWouldShiftTheColumnsAreRefused)
{
    TProject p(0);
    // A semicolon inside a name would add a column, and a quote at its start could make a reader
    // of the list treat the following separators as text.
    for (const char *name : {"A;B", "\"A"}) {
        p.Write_Table(Object_Table({{QStringLiteral("Analog Input"), QLatin1String(name)}}, {}));
        // The old content is the witness: it survives only if the names are checked before the
        // output file is opened for writing. It is written anew for each name.
        p.Write(p.Output(), "old");
        EXPECT_THROW(Build_Objects_Map(p.Output()), EProjectValueError) << name;
        EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old")) << name;
    }
}

TEST(ObjectsMap, MBusEditionListsNodesVariablesAndDeviceObjects)
{
    TProject p(1);
    // Covers both ways of addressing a node and both kinds of variable list: a primary node with
    // list type 0, whose variables carry an M-Bus type, and a secondary node with list type 1,
    // whose variables carry a BACnet data type. A disabled variable in an enabled node and an
    // enabled variable in a disabled node test the two enable flags apart from each other.
    p.Write(MBus_File,
            "<M-Bus_Network>"
            "<Nodo Enable_Node=\"1\" Node_ID_Type=\"0\" ID_Primary=\"5\" Node_State=\"1\" NS_VarType=\"1\" Ident_Num=\"1\""
            " Var_List_Type=\"0\" Descrizione=\"Heat meter cellar\">"
            "<Variabile Enable=\"1\" Type=\"0\" Dim=\"2\" VIFE=\"0\" BACnet_EngUnits=\"19\" Desc=\"Energy\"/>"
            "<Variabile Enable=\"0\" Type=\"0\" Desc=\"Off\"/>"
            "<Variabile Enable=\"1\" Type=\"19\" VIFE=\"131\" Desc=\"NoRow\"/>"
            "<Variabile Enable=\"1\" Type=\"19\" VIFE=\"50\" Desc=\"When\"/>"
            "<Variabile Enable=\"1\" Type=\"3\" Dim=\"7\" Desc=\"Text\"/>"
            "</Nodo>"
            "<Nodo Enable_Node=\"1\" Node_ID_Type=\"1\" ID_Secondary=\"12345678\" Node_State=\"2\" Var_List_Type=\"1\""
            " Descrizione=\"Water\">"
            "<Variabile Enable=\"1\" BACnet_DataType=\"2\" Desc=\"Volume\"/>"
            "<Variabile Enable=\"1\" BACnet_DataType=\"3\" Desc=\"Str\"/>"
            "</Nodo>"
            "<Nodo Enable_Node=\"0\" Descrizione=\"Off\"><Variabile Enable=\"1\" Desc=\"X\"/></Nodo>"
            "</M-Bus_Network>");
    // The file exists beforehand, and the byte comparison below would show any of it left behind.
    p.Write(p.Output(), "old");
    ASSERT_TRUE(Build_Objects_Map(p.Output()));
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("objects_map_mbus.csv"), TProject::Read(p.Output())));
}

// The data types of a variable list of type 0 that give a row: below 19 an
// analog input, 20 a date and time, 21 to 25 (25 the bus address) a positive
// integer; 26 and above none.
TEST(ObjectsMap, MBusDataTypesGiveTheirRows)
{
    // The values sit at the edges of the ranges: 18 is the last analog input, 21 and 24 lie in the
    // integer range, 25 is its end and 26 the first type without a row. Type 19 is absent here;
    // the test above uses it with two VIFE values.
    const struct
    {
        int type;
        const char *kind; // nullptr: no row
    } cases[] = {{18, "Analog Input Object"},           {20, "DateTime Value Object"},
                 {21, "Positive Integer Value Object"}, {24, "Positive Integer Value Object"},
                 {25, "Positive Integer Value Object"}, {26, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TProject p(1);
        p.Write(MBus_File, QStringLiteral("<M-Bus_Network><Nodo Enable_Node=\"1\" ID_Primary=\"7\" Var_List_Type=\"0\">"
                                          "<Variabile Enable=\"1\" Type=\"%1\" Desc=\"V\"/></Nodo></M-Bus_Network>")
                               .arg(c.type)
                               .toUtf8());
        // Succeeds for type 26 too: a variable that gives no row is left out and is no error.
        ASSERT_TRUE(Build_Objects_Map(p.Output()));
        const QStringList lines = p.Output_Lines();
        // The variable has no unit and no VIFE, which gives no-units, and as the first of its kind
        // it has instance 0. For a null kind the text has an empty column and serves as a row that
        // must not occur.
        const QString row = QStringLiteral("Primary ID Node - 7; V; 0; %1; no-units; Read;").arg(QLatin1String(c.kind));
        EXPECT_EQ(lines.contains(row), c.kind != nullptr) << lines.join(QLatin1Char('\n')).toStdString();
        // Backs up the check above: for type 26 a row with some other kind would pass contains(),
        // but not a count of 0.
        EXPECT_EQ(lines.filter(QStringLiteral("; V; ")).size(), c.kind ? 1 : 0);
    }
}

} // namespace
