// Device templates (the two tables, their checks and the template file), the
// device configuration of the special editions, and the text form of templates.

#include "app/converter_types.h"
#include "app/texts/lang_table.h"
#include "mbus/editor/device_config.h"
#include "mbus/editor/device_template.h"
#include "mbus/editor/text_template.h"
#include "platform/xml/xml_document.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "platform/rtl/exceptions.h"

namespace {

// A table given as rows of cells (row 1 first, column 0 first).
struct TTable
{
    std::vector<QStringList> Rows;
    // The returned function keeps a pointer to this table, so the table must outlive it. In Check
    // both tables live until the call is over.
    TCellText Cells() const
    {
        return [this](int col, int row) {
            // Rows count from 1, so row 1 is Rows[0]. Row 0, a row past the end and a column
            // missing from a short row all read as empty text.
            if (row < 1 || row > int(Rows.size()))
                return QString();
            const QStringList &r = Rows[size_t(row - 1)];
            return col < r.size() ? r[col] : QString();
        };
    }
};

// Builds a row that passes unless an argument spoils it. By column: 1 frame, 2 position, 3
// dimension, 4 use in more variables, 5 object type, 6 post operation, 7 write length, 8 write
// frame, 9 unit, 10 options, 11 name, 12 description. TableChecks clears cells by these indexes.
QStringList Object_Row(const QString &frame, const QString &pos, const QString &write = QString(),
                       const QString &lenW = QStringLiteral("0"), const QString &name = QStringLiteral("O xx'yy'zzz'"))
{
    return {QString(), frame, pos, QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2"),
            QStringLiteral("0"), lenW, write, QString(), QStringLiteral("0"), name, QString()};
}

class TemplatesTest : public ::testing::Test
{
protected:
    // The expected messages are put together with Lang_Text, so the texts must be loaded before a
    // test body runs.
    void SetUp() override { Set_Default_Texts(); }
    // Returns the refusal message, empty when both tables pass. The parsed rows land in Objects
    // and Requests, from which the template file is then written.
    QString Check(const TTable &objects, const TTable &requests = {})
    {
        return Controllo_Dati_Template(objects.Cells(), requests.Cells(), Objects, Requests);
    }
    std::vector<TStruct_BACnet> Objects;
    std::vector<TStruct_MBus> Requests;
    TTempProgramFolder Folder;
};

} // namespace

// Follows one template the whole way: table cells to structures, structures to the exact text of
// the file, and the file back to the variables of a device.
TEST_F(TemplatesTest, TemplateFileGolden)
{
    TTable objects;
    objects.Rows = {
        {QString(), "0", "0", "4", "0", "2", "0", "0", "", "", "0", "NS xx'yy'zzz'", "Node State"},
        {QString(), "0", "1", "4", "0", "2", "0", "0", "", "95", "0", "IN xx'yy'zzz'", "Ident"},
        {QString(), "2", "5", "4", "0", "2", "1", "2", "ABC", "62", "3", "Meter xx'yy'zzz'", " Flow "},
    };
    TTable requests;
    // The columns are step, frame number, frame length, frame in hex, byte to change, reply, next
    // step and variables for the frame. The length of 5 matches the five bytes of 105BFE5B16.
    requests.Rows = {{"7", "2", "5", "105BFE5B16", "3", "229", "0", "1"}};
    ASSERT_EQ(Check(objects, requests), QString());
    ASSERT_EQ(Objects.size(), 3u);
    // An odd number of digits is filled up with a zero in front: ABC becomes 0A BC, the two bytes
    // that the length column announces.
    EXPECT_EQ(Objects[2].WriteFrame, QByteArray("\x0A\xBC", 2));
    EXPECT_EQ(Objects[0].Units, 95);   // empty unit
    // The name is cut at its placeholders: Split1 is the trimmed text before xx, Split2 stands
    // between xx and yy, Split3 between yy and zzz, and Split4 after zzz. Here the last three are
    // single apostrophes.
    EXPECT_EQ(Objects[2].ON_Split1, QStringLiteral("Meter"));
    EXPECT_EQ(Objects[2].ON_Split2, QStringLiteral("'"));
    EXPECT_EQ(Objects[2].ON_Split4, QStringLiteral("'"));
    EXPECT_EQ(Requests.at(0).Step, 1);   // the step column's text is ignored

    const QString path = Folder.FilePath(QStringLiteral("Meter.xml"));
    Create_Template_XML_File(path, Objects, Requests);
    // Gives the text of one Var element. The first arg call takes nine values and leaves %10 as
    // the only place open, which the second call fills with the description.
    auto var = [](const char *frame, const char *pos, const char *post, const char *lenW, const char *frameXml,
                  const char *units, const char *options, const char *name, const char *s1, const char *desc) {
        return QStringLiteral("\t\t<Var>\n"
                              "\t\t\t<FrameNumber>%1</FrameNumber>\n"
                              "\t\t\t<PositionInFrame>%2</PositionInFrame>\n"
                              "\t\t\t<Dimension>4</Dimension>\n"
                              "\t\t\t<UsedInMoreVars>0</UsedInMoreVars>\n"
                              "\t\t\t<ObjectType>2</ObjectType>\n"
                              "\t\t\t<PostOperation>%3</PostOperation>\n"
                              "\t\t\t<LengthWriteFrame>%4</LengthWriteFrame>\n"
                              "%5"
                              "\t\t\t<Units>%6</Units>\n"
                              "\t\t\t<Options>%7</Options>\n"
                              "\t\t\t<ObjectName>%8</ObjectName>\n"
                              "\t\t\t<ON_Split1>%9</ON_Split1>\n"
                              "\t\t\t<ON_Split2>'</ON_Split2>\n"
                              "\t\t\t<ON_Split3>'</ON_Split3>\n"
                              "\t\t\t<ON_Split4>'</ON_Split4>\n"
                              "\t\t\t<Description>%10</Description>\n"
                              "\t\t</Var>\n")
            .arg(QLatin1String(frame), QLatin1String(pos), QLatin1String(post), QLatin1String(lenW),
                 QLatin1String(frameXml), QLatin1String(units), QLatin1String(options), QLatin1String(name),
                 QLatin1String(s1))
            .arg(QLatin1String(desc));
    };
    // Frame bytes are written in decimal: 0A BC gives 10 and 188, and 105BFE5B16 gives 16, 91,
    // 254, 91, 22. An empty frame shrinks to a single tag, and the spaces around Flow are gone.
    const QString expected =
        QStringLiteral("<Template>\n\t<List_Variables>\n")
        + var("0", "0", "0", "0", "\t\t\t<Frame />\n", "95", "0", "NS xx'yy'zzz'", "NS", "Node State")
        + var("0", "1", "0", "0", "\t\t\t<Frame />\n", "95", "0", "IN xx'yy'zzz'", "IN", "Ident")
        + var("2", "5", "1", "2",
              "\t\t\t<Frame>\n\t\t\t\t<Byte_Frame>10</Byte_Frame>\n\t\t\t\t<Byte_Frame>188</Byte_Frame>\n\t\t\t</Frame>\n",
              "62", "3", "Meter xx'yy'zzz'", "Meter", "Flow")
        + QStringLiteral("\t</List_Variables>\n\t<List_Requests>\n\t\t<Request>\n"
                         "\t\t\t<Step>1</Step>\n\t\t\t<FrameNumber>2</FrameNumber>\n\t\t\t<FrameLength>5</FrameLength>\n"
                         "\t\t\t<Frame>\n\t\t\t\t<Byte_Frame>16</Byte_Frame>\n\t\t\t\t<Byte_Frame>91</Byte_Frame>\n"
                         "\t\t\t\t<Byte_Frame>254</Byte_Frame>\n\t\t\t\t<Byte_Frame>91</Byte_Frame>\n"
                         "\t\t\t\t<Byte_Frame>22</Byte_Frame>\n\t\t\t</Frame>\n"
                         "\t\t\t<ByteToChange>3</ByteToChange>\n\t\t\t<Reply>229</Reply>\n\t\t\t<NextStep>0</NextStep>\n"
                         "\t\t\t<VariablesForFrame>1</VariablesForFrame>\n\t\t</Request>\n\t</List_Requests>\n"
                         "\t<Device_Type>\n\t\t<Type>0</Type>\n\t</Device_Type>\n</Template>\n");
    EXPECT_EQ(Folder.ReadText(QStringLiteral("Meter.xml")), expected);

    // A device made from it: MSB 5, SST 7, third 42 give Meter05'07'042'; frame bytes as "0A BC ".
    const TTemplate_Vars vars = Read_Template_Vars(path, QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("42"));
    ASSERT_EQ(vars.Vars.size(), 1u);   // the two frame-0 objects are the device's own
    EXPECT_EQ(vars.Vars[0].ObjectName, QStringLiteral("Meter05'07'042'"));
    // Each byte is followed by a space, the last one too.
    EXPECT_EQ(vars.Vars[0].Frame, QStringLiteral("0A BC "));
    EXPECT_EQ(vars.Vars[0].Frame_Num, 2);
    // Padding fills up to two digits but cuts nothing: 5 becomes 05, while 007 keeps its three
    // digits.
    EXPECT_EQ(Read_Template_Vars(path, QStringLiteral("007"), QStringLiteral("7"), QStringLiteral("42")).Vars[0].ObjectName,
              QStringLiteral("Meter007'07'042'"));
}

TEST_F(TemplatesTest, TableChecks)
{
    // A message is this heading, the row number and the text of the fault, joined without
    // separators.
    const QString objHead = Lang_Text(1461);
    struct Case
    {
        const char *what;
        std::vector<QStringList> rows;
        // The row named in the message, counted from 1 as in the table.
        int row;
        int text;
    };
    QStringList emptyUsed = Object_Row("0", "0");
    emptyUsed[4].clear();
    QStringList emptyOptions = Object_Row("0", "0");
    emptyOptions[10].clear();
    // Frame numbers start at 0 and may not fall from row to row, and positions may not fall within
    // a frame; in both four-row cases the last row is the one named. The write frame takes bare
    // hex digits, so 0x10 is refused.
    const Case cases[] = {
        {"frame 1 in row 1", {Object_Row("1", "0")}, 1, 1463},
        {"frames 0,0,2,1", {Object_Row("0", "0"), Object_Row("0", "1"), Object_Row("2", "0"), Object_Row("1", "0")}, 4, 1464},
        {"positions 5 then 4", {Object_Row("0", "0"), Object_Row("0", "1"), Object_Row("2", "5"), Object_Row("2", "4")}, 4, 1466},
        {"empty use in more vars", {emptyUsed}, 1, 1468},
        {"empty options", {emptyOptions}, 1, 1475},
        {"0x prefix", {Object_Row("0", "0", "0x10", "1")}, 1, 1473},
        {"empty write frame with a length", {Object_Row("0", "0", "", "1")}, 1, 1472},
        {"yy' before xx'", {Object_Row("0", "0", "", "0", "A yy'xx'zzz'")}, 1, 1477},
        {"no xx'", {Object_Row("0", "0", "", "0", "A")}, 1, 1478},
    };
    for (const Case &c : cases) {
        TTable t;
        t.Rows = c.rows;
        EXPECT_EQ(Check(t), objHead + QString::number(c.row) + Lang_Text(c.text)) << c.what;
    }
    // Passing shapes: equal positions, positions restarting in a new frame, a third frame-0 row.
    TTable good;
    good.Rows = {Object_Row("0", "0"), Object_Row("0", "0"), Object_Row("0", "3"), Object_Row("1", "20"),
                 Object_Row("2", "9"), Object_Row("2", "9")};
    EXPECT_EQ(Check(good), QString());
    // Two empty tables pass.
    EXPECT_EQ(Check(TTable{}), QString());
    // Empty lists still leave their elements in the file, as single tags, and the device type is
    // written as well.
    TXmlDocument doc;
    Build_Template_XML(doc, {}, {});
    EXPECT_EQ(doc.SaveToString(),
              QStringLiteral("<Template>\n\t<List_Variables />\n\t<List_Requests />\n\t<Device_Type>\n\t\t<Type>0</Type>\n"
                             "\t</Device_Type>\n</Template>\n"));

    TTable requests;
    // This row and the next differ only in length and reply: length 5 with reply 0 is refused with
    // 1485, length 27 with reply 229 with 1481.
    requests.Rows = {{"", "1", "5", "10", "1", "0", "0", "0"}};
    EXPECT_EQ(Check(TTable{}, requests), Lang_Text(1479) + QStringLiteral("1") + Lang_Text(1485));
    requests.Rows = {{"", "1", "27", "10", "1", "229", "0", "0"}};
    EXPECT_EQ(Check(TTable{}, requests), Lang_Text(1479) + QStringLiteral("1") + Lang_Text(1481));
}

TEST_F(TemplatesTest, DeviceConfigurationLimitsAndBytes)
{
    // Type 1002 with 12 bytes allowed: three devices with Node State only use 12 and are refused.
    TMBus_Configuration config;
    // Node State costs four bytes, so three such devices use 3 * 4 = 12. Reaching the limit
    // already counts as too many.
    TDevice_RV ns;
    ns.Node_State = true;
    config.Devices = {ns, ns, ns};
    EXPECT_EQ(Used_Bytes(config.Devices), 12);
    EXPECT_EQ(Check_Configuration(config, converter::MBus_PROFINET, 12),
              QStringLiteral("Error!! Too many Bytes used. The Number bytes must be between 0 and 12"));
    // Two devices are left, 8 bytes, which is below 12.
    config.Devices.pop_back();
    EXPECT_EQ(Check_Configuration(config, converter::MBus_PROFINET, 12), QString());
    // Object types 2, 13 and 23 count; 0 does not.
    TDevice_RV vars;
    // Three of the four types count, at four bytes each: 12 in all.
    for (int type : {2, 0, 13, 23}) {
        TVar_Dev v;
        v.Object_Type = type;
        vars.Vars_List.push_back(v);
    }
    EXPECT_EQ(Used_Bytes({vars}), 12);

    // Variant 0: one heating controller, ten devices.
    TMBus_Configuration heating;
    TDevice_RV controller;
    controller.Device_Type = 1;
    // Two controllers are one too many for variant 0, although two devices are well within its
    // limit of ten.
    heating.Devices = {controller, controller};
    EXPECT_EQ(Check_Configuration(heating, converter::MBus_BACnet_IP, 1439), Lang_Text(1280));
    // Eleven plain devices have no controller among them, so the refusal changes to the one for
    // the number of devices. Variant 1 accepts the same eleven.
    heating.Devices = std::vector<TDevice_RV>(11);
    EXPECT_EQ(Check_Configuration(heating, converter::MBus_BACnet_IP, 1439), Lang_Text(1281));
    heating.Variant = 1;
    EXPECT_EQ(Check_Configuration(heating, converter::MBus_BACnet_IP, 1439), QString());
    heating.Variant = 9;   // unknown: the limits of 0
    EXPECT_EQ(Check_Configuration(heating, converter::MBus_BACnet_IP, 1439), Lang_Text(1281));

    EXPECT_EQ(Converter_Variants(converter::MBus_PROFINET)[4], QStringLiteral("GT52231-IP-B2-50-100"));
    // The second argument picks the kind of address: with 1 a bad one gives 1217, with 0 it gives
    // 1216, and an empty address counts as bad. A blank template name gives 1215. The last value
    // fills the three-digit zzz part of the name, so 1000 is refused with 1220.
    EXPECT_EQ(Controllo_Dati_Device(QStringLiteral("T.xml"), 1, QStringLiteral("100000000"), "1", "1", "1"), 1217);
    EXPECT_EQ(Controllo_Dati_Device(QStringLiteral("T.xml"), 0, QStringLiteral("256"), "1", "1", "1"), 1216);
    EXPECT_EQ(Controllo_Dati_Device(QStringLiteral("T.xml"), 0, QString(), "1", "1", "1"), 1216);
    EXPECT_EQ(Controllo_Dati_Device(QStringLiteral(" "), 0, QStringLiteral("1"), "1", "1", "1"), 1215);
    EXPECT_EQ(Controllo_Dati_Device(QStringLiteral("T.xml"), 0, QStringLiteral("1"), "1", "1", "1000"), 1220);
}

// Saves three devices, of which one loses its template and one names it by a path, and expects
// only the first back after loading.
TEST_F(TemplatesTest, DeviceFileRoundTripAndMissingTemplates)
{
    const QString folder = Folder.FilePath(QStringLiteral("TEMPLATE"));
    // The first two objects stay in frame 0 and do not become variables of a device; only the
    // third, moved to frame 1, does.
    std::vector<TStruct_BACnet> objects(3);
    objects[2].FrameNumber = 1;
    objects[2].ObjectType = 2;
    objects[2].ON_Split1 = QStringLiteral("M");
    Folder.MakeDir(QStringLiteral("TEMPLATE"));
    Create_Template_XML_File(folder + QStringLiteral("/A.xml"), objects, {});
    Create_Template_XML_File(folder + QStringLiteral("/B.xml"), objects, {});

    TMBus_Configuration config;
    config.Variant = 2;
    for (const char *t : {"A.xml", "B.xml"}) {
        TDevice_RV d;
        d.Template_File = QLatin1String(t);
        d.Node_State = true;
        d.MSB = QStringLiteral("5");
        // Fills the variables of the device from its template, which must already be in the
        // folder.
        Apply_Template(d, folder);
        config.Devices.push_back(d);
    }
    TDevice_RV outside;   // a name that leads out of the template folder names no template
    // The path leads back to an existing A.xml, so the device is dropped because of the form of
    // the name and not because a file is missing.
    outside.Template_File = QStringLiteral("../TEMPLATE/A.xml");
    config.Devices.push_back(outside);
    const QString file = Folder.FilePath(QStringLiteral("M_Bus_Custom_RV.xml"));
    Save_Configuration(file, config);
    EXPECT_TRUE(Folder.ReadText(QStringLiteral("M_Bus_Custom_RV.xml")).contains(QStringLiteral("<!--SW_VERSION = 2.001-->")));
    // Removed only after saving, so the device file still names B.xml when it is loaded.
    QFile::remove(folder + QStringLiteral("/B.xml"));
    const TMBus_Configuration loaded = Load_Configuration(file, folder);
    EXPECT_EQ(loaded.Variant, 2);
    ASSERT_EQ(loaded.Devices.size(), 1u);   // the device of the deleted template is gone
    EXPECT_TRUE(loaded.Devices[0].Node_State);
    ASSERT_EQ(loaded.Devices[0].Vars_List.size(), 1u);
    // M, then 05 from MSB 5, 00 and 000 for the two numbers left unset. The separators are empty
    // because the objects set only ON_Split1.
    EXPECT_EQ(loaded.Devices[0].Vars_List[0].ObjectName, QStringLiteral("M0500000"));
    // Only A.xml is left; the device file lies outside the template folder and is not listed.
    EXPECT_EQ(Load_Template(folder), QStringList{QStringLiteral("A.xml")});

    // A damaged device file raises with its name.
    Folder.WriteFile(QStringLiteral("bad.xml"), "<Configuration_MBus_BACnet>");
    try {
        Load_Configuration(Folder.FilePath(QStringLiteral("bad.xml")), folder);
        // Reached only when loading raises nothing; without it the test would pass in silence.
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("bad.xml")));
    }
}

TEST_F(TemplatesTest, ModifyingKeepsEnableAndFollowsTheTemplateLength)
{
    const QString folder = Folder.MakeDir(QStringLiteral("TEMPLATE"));
    // Writes a template that gives a device as many variables as asked for. The two extra objects
    // at the front stay in frame 0 and are not counted, hence the offset of 2.
    auto make = [&](const char *name, int vars) {
        std::vector<TStruct_BACnet> objects(2 + size_t(vars));
        for (int i = 0; i < vars; ++i)
            objects[size_t(2 + i)].FrameNumber = 1;
        Create_Template_XML_File(folder + QLatin1Char('/') + QLatin1String(name), objects, {});
    };
    make("Two.xml", 2);
    make("Three.xml", 3);
    make("One.xml", 1);
    TDevice_RV d;
    d.Template_File = QStringLiteral("Two.xml");
    Apply_Template(d, folder);
    ASSERT_EQ(d.Vars_List.size(), 2u);
    // Marks the first variable, so that the new template can be seen to keep the setting.
    d.Vars_List[0].Enable = false;
    d.Template_File = QStringLiteral("Three.xml");
    // Enable is carried over by place in the list: the first variable stays off, and the third,
    // which has no predecessor, starts enabled.
    Reapply_Template(d, folder);
    ASSERT_EQ(d.Vars_List.size(), 3u);
    EXPECT_FALSE(d.Vars_List[0].Enable);
    EXPECT_TRUE(d.Vars_List[2].Enable);
    d.Template_File = QStringLiteral("One.xml");
    Reapply_Template(d, folder);
    // A shorter template cuts the list from three variables to one.
    EXPECT_EQ(d.Vars_List.size(), 1u);
    d.Template_File = QStringLiteral("Gone.xml");
    Reapply_Template(d, folder);
    EXPECT_EQ(d.Vars_List.size(), 1u);   // a missing template leaves the variables as they were
}

TEST_F(TemplatesTest, ProfinetBytesInParGen)
{
    // The element for automatic calculation is absent, which reads as off.
    const QString pargen = Folder.WriteFile(
        QStringLiteral("ParGen.xml"),
        "<Par_Gen><PROFINET_NB_OUT>12</PROFINET_NB_OUT><Other>x</Other></Par_Gen>");
    TPROFINET_Bytes bytes = Load_Num_Byte_ParGen(pargen);
    EXPECT_EQ(bytes.Num_Byte_Max, 12);
    EXPECT_FALSE(bytes.Auto_Calc_Byte);
    Save_Num_Byte_ParGen(pargen, bytes, 40);   // not automatic: nothing written
    // Compared byte for byte, since even saving the same values again could change the layout.
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("ParGen.xml")),
              QByteArray("<Par_Gen><PROFINET_NB_OUT>12</PROFINET_NB_OUT><Other>x</Other></Par_Gen>"));
    Folder.WriteFile(QStringLiteral("ParGen.xml"),
                     "<Par_Gen><Other>x</Other><PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED></Par_Gen>");
    bytes = Load_Num_Byte_ParGen(pargen);
    // Without PROFINET_NB_OUT the maximum falls back to 1439, the same value as for a file that
    // does not exist.
    EXPECT_EQ(bytes.Num_Byte_Max, 1439);
    EXPECT_TRUE(bytes.Auto_Calc_Byte);
    // With automatic calculation on, the missing element is added with 40, and the unrelated Other
    // must survive.
    Save_Num_Byte_ParGen(pargen, bytes, 40);
    TXmlDocument doc;
    doc.LoadFromFile(pargen);
    EXPECT_EQ(doc.Root().FindChild(QStringLiteral("PROFINET_NB_OUT")).Text(), QStringLiteral("40"));
    EXPECT_EQ(doc.Root().FindChild(QStringLiteral("Other")).Text(), QStringLiteral("x"));
    EXPECT_EQ(Load_Num_Byte_ParGen(Folder.FilePath(QStringLiteral("none.xml"))).Num_Byte_Max, 1439);
}

// A ParGen.xml nested deep (the element below the settings nests 30,000
// levels) grew on every OK of the device configuration with the square of
// its depth; it keeps within a few times its size, and its values.
TEST_F(TemplatesTest, DeepParGenKeepsItsSizeThroughTheProfinetSave)
{
    const int depth = 30000;
    // All opening tags come before all closing ones, so each N lies inside the one before it. This
    // makes about 210,000 bytes.
    const QByteArray deep = QByteArray("<N>").repeated(depth) + QByteArray("</N>").repeated(depth);
    const QString pargen = Folder.WriteFile(
        QStringLiteral("ParGen.xml"),
        "<Par_Gen><PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED>" + deep + "</Par_Gen>");
    const qint64 before = QFileInfo(pargen).size();
    // Several rounds, because growth in one save would feed the next. The values are 40, 41 and
    // 42, so the file must end with 42.
    for (int ok = 0; ok < 3; ++ok)
        Save_Num_Byte_ParGen(pargen, Load_Num_Byte_ParGen(pargen), 40 + ok);
    // One indent character per level on every tag line would add about 30,000 * 30,000 = 900
    // million characters, far beyond this bound of some 840,000.
    EXPECT_LT(QFileInfo(pargen).size(), 4 * before);
    TXmlDocument doc;
    doc.LoadFromFile(pargen);
    EXPECT_EQ(doc.Root().FindChild(QStringLiteral("PROFINET_NB_OUT")).Text(), QStringLiteral("42"));
    int levels = 0;
    // Goes down one level at a time until FindChild finds no further N. A count equal to depth
    // shows that no level was lost or flattened.
    for (TXmlNode n = doc.Root().FindChild(QStringLiteral("N")); !n.IsNull(); n = n.FindChild(QStringLiteral("N")))
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(TextTemplates, ParserCases)
{
    // The line starts with a semicolon, so the first field is empty. In a header line the 9 is not
    // taken as a position, which stays 0; 4 is the dimension and 12 the position of the data.
    const TMBusVariable h = Parse_Template_Variable(QStringLiteral(";HEADER;9;4;12"));
    EXPECT_TRUE(h.fHeader_Frame);
    EXPECT_EQ(h.fFrame, 0);
    EXPECT_EQ(h.fPosition, 0);
    EXPECT_EQ(h.fDimension, 4);
    EXPECT_EQ(h.fPosition_Data, 12);
    // An ordinary line starts with frame and position. The x cannot be read as a dimension, which
    // falls back to 1. The sixth value, 0, is the read/write flag, and it discards the write frame
    // 10FF along with its length 2.
    const TMBusVariable rw0 = Parse_Template_Variable(QStringLiteral(";3;7;x;5;1;0;10FF;2;1;2;3;Name;Desc;62;4"));
    EXPECT_EQ(rw0.fFrame, 3);
    EXPECT_EQ(rw0.fPosition, 7);
    EXPECT_EQ(rw0.fDimension, 1);   // not an integer
    EXPECT_EQ(rw0.fPosition_Data, 0);
    EXPECT_TRUE(rw0.fCustomer_Spec);
    EXPECT_TRUE(rw0.fFrame_Write.isEmpty());   // read/write flag 0
    EXPECT_EQ(rw0.fFrameW_Len, 0);
    EXPECT_EQ(rw0.fObject_Name, QStringLiteral("Name"));
    EXPECT_EQ(rw0.fUnits, 62);
    EXPECT_EQ(rw0.fPost_Ope, 4);

    // A variable line before the first name line belongs to no template and is dropped. A template
    // whose only line has nothing but empty fields is left out too.
    EXPECT_TRUE(Parse_Devices_Template({QStringLiteral(";1;2;3")}).empty());
    EXPECT_TRUE(Parse_Devices_Template({QStringLiteral("NOME TEMPLATE = A"), QStringLiteral(";;;")}).empty());
    // The name line is found whatever its case, leading spaces or spacing around the equals sign,
    // and the name ends at the semicolon. Variable lines go to the latest name, so frame 4 belongs
    // to Second.
    const auto two = Parse_Devices_Template({QStringLiteral("  nome template = First ; x"), QStringLiteral(";1;2;3"),
                                             QStringLiteral("NOME TEMPLATE =Second"), QStringLiteral(";4;5;6")});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].fDescription, QStringLiteral("First"));
    EXPECT_EQ(two[1].fDescription, QStringLiteral("Second"));
    EXPECT_EQ(two[1].MBusVars.at(0).fFrame, 4);
}
