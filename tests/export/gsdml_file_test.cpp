// The GSDML file-name dialog and the GSDML export of the two PROFINET
// editions. Every GSDML of tests/export_check is also read by XML parsers.

#include "app/texts/lang_table.h"
#include "ede_test_util.h"
#include "export/gsdml_file.h"
#include "export/profinet_file_name_form.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/application.h"

#include <QFileInfo>

using ede_test::TProject;

namespace {

// Checks the PROFINET file-name dialog and the GSDML writer as two halves that meet in the file
// name. The dialog tests run a TFProfinetFileName against a project with a set clock and read the
// name it composes. The writer tests put a ParGen file into a TProject, load the sizes from it,
// build the bytes and search the resulting lines. The last test passes a ready name to the export
// step with fake dialogs and message boxes. A TProject has to exist before the dialog or a loader
// runs, because both take the project type, clock or file path from state it sets up.
class GsdmlFile : public ::testing::Test
{
protected:
    // Captions and message texts are compared as English strings below, so the default texts have
    // to be loaded before each test body runs.
    void SetUp() override { Set_Default_Texts(); }
    // Make_Dialog hands its forms to Application and no test deletes them, so Application is reset
    // before the next test starts.
    void TearDown() override { Application->Reset(); }

    // FormCreate is called by hand with the form as its own sender. The date in the name is fixed
    // by the time this returns, so the project clock must be set before the call.
    TFProfinetFileName *Make_Dialog()
    {
        auto *f = new TFProfinetFileName(Application);
        f->FormCreate(f);
        return f;
    }
    // Takes the bytes apart for whole-line comparison. mid(3) drops the three bytes of the UTF-8
    // mark, and the final CRLF makes split() return an empty last element, which is removed.
    // Trimming takes the indentation away, so contains() can be given a bare element.
    static QStringList Lines(const QByteArray &bytes)
    {
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        lines.removeLast();
        for (QString &l : lines)
            l = l.trimmed();
        return lines;
    }
};

TEST_F(GsdmlFile, DialogComposesTheNameFromTheStartDate)
{
    // One minute before midnight: the two-minute step further down crosses into 10 January, so a
    // name built from the current time at OK would end in 20260110 and fail.
    TProject project(1002, QDateTime(QDate(2026, 1, 9), QTime(23, 59)));
    TFProfinetFileName *f = Make_Dialog();
    // The day moves on; the name keeps the date the dialog was created on.
    project.Clock.SetNow(QDateTime(QDate(2026, 1, 10), QTime(0, 1)));
    EXPECT_EQ(f->Caption(), QStringLiteral("PROFINET XML File Name"));
    EXPECT_EQ(f->ClientWidth(), 540);
    EXPECT_EQ(f->ClientHeight(), 205);
    // Btn_OKClick does the composing, so Name_File_XML is read after a click. With the user field
    // untouched, the two fixed parts join without an underscore.
    f->Btn_OKClick(f->Btn_OK);
    EXPECT_EQ(f->ModalResult(), mrOk);
    EXPECT_EQ(f->Name_File_XML, QStringLiteral("GSDML-V2.31-Brenlo-GT52231-20260109.xml"));

    // The user part is joined with one underscore: "Plant" gets one added, "_Plant" keeps its own
    // and is not given a second. A leading blank stays when text follows, but a field of blanks
    // counts as empty and adds nothing.
    const struct
    {
        const char *User, *Name;
    } cases[] = {
        {"Plant", "GSDML-V2.31-Brenlo-GT52231_Plant-20260109.xml"},
        {"_Plant", "GSDML-V2.31-Brenlo-GT52231_Plant-20260109.xml"},
        {" Plant", "GSDML-V2.31-Brenlo-GT52231_ Plant-20260109.xml"},
        {"   ", "GSDML-V2.31-Brenlo-GT52231-20260109.xml"},
    };
    // One dialog serves all four cases, so each click has to build the name afresh; appending to
    // the previous result would already fail on the second case.
    for (const auto &c : cases) {
        f->E_XML_User->SetText(QLatin1String(c.User));
        f->Btn_OKClick(f->Btn_OK);
        EXPECT_EQ(f->Name_File_XML, QLatin1String(c.Name)) << c.User;
    }
}

TEST_F(GsdmlFile, OtherTypesTakeTheBACnetFamily)
{
    // Type 9 gives GT52221 where type 1002 gave GT52231. The two labels hold the text before and
    // after the user part, so the date is already visible before OK is clicked.
    TProject project(9, QDateTime(QDate(2025, 11, 30), QTime(8, 0)));
    TFProfinetFileName *f = Make_Dialog();
    EXPECT_EQ(f->L_XML_Fix1->Caption(), QStringLiteral("GSDML-V2.31-Brenlo-GT52221"));
    EXPECT_EQ(f->L_XML_Fix2->Caption(), QStringLiteral("-20251130.xml"));
}

TEST_F(GsdmlFile, FileCarriesTheLengthsAndStationName)
{
    // The two lengths differ on purpose. The file describes the exchange from the other side:
    // PROFINET_NB_OUT 200 becomes the Input length and PROFINET_NB_IN 100 the Output length, so a
    // swap shows up at once.
    TProject project(9);
    project.Write_ParGen(QStringLiteral("<Par_Gen><PROFINET_NB_IN>100</PROFINET_NB_IN><PROFINET_NB_OUT>200"
                                        "</PROFINET_NB_OUT><PROFINET_NAME_STA>plc-a</PROFINET_NAME_STA></Par_Gen>"));
    const QByteArray bytes = gsdml::GSDML_File_Bytes(9, gsdml::Load_PROFINET_Sizes(ParGen_File));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</ISO15745Profile>\r\n"));
    const QStringList lines = Lines(bytes);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "<Input><DataItem DataType=\"OctetString\" Length=\"200\" TextId=\"IDT_Input_1\"/></Input>")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "<Output><DataItem DataType=\"OctetString\" Length=\"100\" TextId=\"IDT_Output_1\"/></Output>")));
    // The station name goes into two attributes of the same line, and the count of 1 also rules
    // out a second such line.
    EXPECT_EQ(lines.filter(QStringLiteral("ImplementationType=\"plc-a\" DNS_CompatibleName=\"plc-a\"")).size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "<IOConfigData MaxInputLength=\"1440\" MaxOutputLength=\"1440\" MaxDataLength=\"2880\"/>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<Text TextId=\"IDT_NAME_M_PB1\" Value=\"BACNET\"/>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<Text Value=\"Continue operation\" TextId=\"IDT_ASSIGN_do_continue_counting\"/>")));
    // Counting the text entries catches one that is lost or written twice, which the single
    // contains() checks would miss. The blank in the pattern keeps longer tag names out of the
    // count.
    EXPECT_EQ(lines.filter(QStringLiteral("<Text ")).size(), 40);
}

TEST_F(GsdmlFile, MBusEditionUsesTheOutLengthBothWays)
{
    TProject project(1002);
    project.Write_ParGen(QStringLiteral("<Par_Gen><PROFINET_NB_IN>100</PROFINET_NB_IN><PROFINET_NB_OUT>300"
                                        "</PROFINET_NB_OUT><PROFINET_NAME_STA>   </PROFINET_NAME_STA></Par_Gen>"));
    // This loader ignores PROFINET_NB_IN: of 100 and 300 the value 300 lands in both fields. A
    // station name of blanks is treated as missing and replaced by this edition's own default.
    const gsdml::TPROFINET_Sizes s = gsdml::Load_PROFINET_Sizes_MBus(ParGen_File);
    EXPECT_EQ(s.In_Length, 300);
    EXPECT_EQ(s.Out_Length, 300);
    EXPECT_EQ(s.Station_Name, QStringLiteral("dispvarentola"));
    const QStringList lines = Lines(gsdml::GSDML_File_Bytes(1002, s));
    // Two hits mean that both the Input and the Output item carry 300; the shared start of their
    // TextId values lets one pattern find both.
    EXPECT_EQ(lines.filter(QStringLiteral("Length=\"300\" TextId=\"IDT_")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("DeviceID=\"0xF0AD\"")).size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("<Text TextId=\"IDT_NAME_M_PB1\" Value=\"MBUS master \"/>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<OrderNumber Value=\"GT52231-B2\"/>")));

    // Without ParGen.xml the defaults apply.
    const gsdml::TPROFINET_Sizes d = gsdml::Load_PROFINET_Sizes(QString());
    // An empty path stands for a project with no ParGen file. The station name falls back to
    // DNSLAVE here, not to the default of the M-Bus loader above, so the two defaults must stay
    // separate.
    EXPECT_EQ(d.In_Length, 1439);
    EXPECT_EQ(d.Out_Length, 1439);
    EXPECT_EQ(d.Station_Name, QStringLiteral("DNSLAVE"));
}

// A station name with markup or characters outside ASCII cannot break the file.
TEST_F(GsdmlFile, StationNameIsEscaped)
{
    gsdml::TPROFINET_Sizes s;
    // The name reaches an attribute value, so <, & and the double quote become named entities. The
    // accented letter, U+00E9, is written as the decimal reference &#233;, which reads the same in
    // whatever encoding the file is parsed.
    s.Station_Name = QStringLiteral("a<b&c\"d\u00e9");
    const QStringList lines = Lines(gsdml::GSDML_File_Bytes(9, s));
    EXPECT_EQ(lines.filter(QStringLiteral("DNS_CompatibleName=\"a&lt;b&amp;c&quot;d&#233;\"")).size(), 1);
}

TEST_F(GsdmlFile, StepWritesTheComposedNameInTheChosenFolder)
{
    TProject project(9);
    TFakeFileDialogs dialogs;
    TFakeMessageBoxes boxes;
    const QString name = QStringLiteral("GSDML-V2.31-Brenlo-GT52221-20250307.xml");
    // The user's typed name differs from the composed one. The step takes just the folder from
    // this answer, which the two exists() checks prove.
    dialogs.Choose(project.Path(QStringLiteral("typed-other.xml")));
    ASSERT_TRUE(gsdml::Create_GSDML_File(dialogs, boxes, name));
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    // The composed name also serves as the filter pattern, so the dialog offers files of exactly
    // that name.
    EXPECT_EQ(dialogs.Calls[0].Options.Filter, QStringLiteral("PROFINET XML (*.xml)|") + name);
    EXPECT_EQ(dialogs.Calls[0].Options.FileName, name);
    EXPECT_TRUE(QFileInfo::exists(project.Path(name)));
    EXPECT_FALSE(QFileInfo::exists(project.Path(QStringLiteral("typed-other.xml"))));

    // An existing file: text 790, No keeps it.
    project.Write(project.Path(name), "old");
    // Boxes.Calls is not cleared before this run, so the later count of 1 also shows that the
    // first export, into a free name, asked nothing.
    boxes.Answers = {mrNo};
    dialogs.Choose(project.Path(name));
    EXPECT_FALSE(gsdml::Create_GSDML_File(dialogs, boxes, name));
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("File already exists! Do you want to overwrite the file?"));
    EXPECT_EQ(TProject::Read(project.Path(name)), QByteArray("old"));

    // A user part with a separator would leave the folder: refused before any dialog.
    boxes.Calls.clear();
    // Both call lists are emptied so that the counts below belong to the refused name alone.
    dialogs.Calls.clear();
    EXPECT_FALSE(gsdml::Create_GSDML_File(dialogs, boxes, QStringLiteral("GSDML-V2.31-Brenlo-GT52221_../x-20250307.xml")));
    EXPECT_TRUE(dialogs.Calls.empty());
    ASSERT_EQ(boxes.Calls.size(), 1u);
    // The refusal is reported as an error message and a false return, not as an exception.
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
}

} // namespace
