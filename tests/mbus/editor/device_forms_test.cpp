// The device configuration window of the special editions and the template
// editor, driven through their controls.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/loom_string_grid.h"
#include "mbus/editor/conf_mbus_form.h"
#include "mbus/editor/template_form.h"
#include "platform/grid/grid_test_util.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "platform/xml/xml_document.h"
#include "support/fake_services.h"
#include "support/program_folder.h"
#include "support/table_end_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Drives the device configuration window and the template editor by queueing a lambda in
// Modal.Scripts, which runs while ShowModal has the window open and works its controls and click
// handlers. SetUp points the shared file paths into a temporary folder, and Boxes records the
// message boxes and supplies their answers. A test sets Converter_Type, creates the form, queues
// the script and calls ShowModal, in that order; what was written is then read back from disk. The
// script has to end the window itself, through an accepted OK or SetModalResult.
class DeviceFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters, as TearDown puts the paths back by index: 0 device file, 1
        // ParGen.xml, 2 template folder.
        FSaved = {MBus_Custom_RV_File, ParGen_File, Template_Folder};
        FSavedType = Converter_Type;
        // The expected messages and hints are compared with Lang_Text, so the texts must be loaded
        // before a form is created.
        Set_Default_Texts();
        // This and the next line set paths only; a test that needs a file with content writes it
        // itself.
        MBus_Custom_RV_File = Folder.FilePath(QStringLiteral("M_Bus_Custom_RV.xml"));
        ParGen_File = Folder.FilePath(QStringLiteral("ParGen.xml"));
        Template_Folder = Folder.MakeDir(QStringLiteral("TEMPLATE"));
    }
    void TearDown() override
    {
        // Runs while the temporary folder and the scoped fakes still exist, because the members of
        // the fixture are destroyed after TearDown.
        Application->Reset();
        // The hook is static and the tests store lambdas in it that refer to their own locals, so
        // it must not survive the test.
        TFTemplate_Creation::Ask_Template_Name = nullptr;
        MBus_Custom_RV_File = FSaved[0];
        ParGen_File = FSaved[1];
        Template_Folder = FSaved[2];
        Converter_Type = FSavedType;
    }

    // Builds a new list from the recorded boxes on each call, in the order they appeared, leaving
    // out questions and other icons. Clearing Boxes.Calls therefore starts the count anew; back()
    // needs at least one error.
    std::vector<QString> Errors() const
    {
        std::vector<QString> texts;
        for (const auto &call : Boxes.Calls)
            if (call.Icon == TMsgIcon::Error)
                texts.push_back(call.Text);
        return texts;
    }

    // Declared first and so destroyed last, after the fakes below it.
    TTempProgramFolder Folder;
    TScopedMessageBoxes Boxes;
    TScopedModalRunner Modal;

private:
    QStringList FSaved;
    int FSavedType = 0;
};

} // namespace

TEST_F(DeviceFormsTest, TemplateEditorWritesTheTemplateTheUserNames)
{
    // Set before Create, since the form is made for the converter type in force.
    Converter_Type = converter::MBus_BACnet_IP;
    FTemplate_Creation.Create();
    const QString target = Template_Folder + QStringLiteral("/Meter.xml");
    // Takes the place of the question for a file name; returning true accepts the path. The
    // reference to target stays valid because ShowModal returns before the test ends.
    TFTemplate_Creation::Ask_Template_Name = [&](QString &path) {
        path = target;
        return true;
    };
    Modal.Scripts.push_back([this](QWidget *) {
        TFTemplate_Creation *f = FTemplate_Creation;
        // Cells takes the column first, then the row: this is the row-number column of row 3.
        EXPECT_EQ(f->ACG_BACnet->Cells(0, 3), QStringLiteral("3"));   // row numbers after the erase
        const char *rows[3][12] = {{"0", "0", "4", "0", "2", "0", "0", "", "", "0", "NS xx'yy'zzz'", "NS"},
                                   {"0", "1", "4", "0", "2", "0", "0", "", "", "0", "IN xx'yy'zzz'", "IN"},
                                   {"2", "5", "4", "0", "2", "0", "2", "ABC", "62", "3", "Meter xx'yy'zzz'", "F"}};
        // Column 0 holds the row numbers and row 0 the headers, so the values go in one column and
        // one row further on.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 12; ++c)
                f->ACG_BACnet->SetCells(c + 1, r + 1, QLatin1String(rows[r][c]));
        // A bad frame order is refused with the row number, and nothing is written.
        f->ACG_BACnet->SetCells(1, 3, QStringLiteral("-1"));
        // Row 3 now has the order -1, and the message is put together as text 1461, the row number
        // and text 1462.
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        EXPECT_EQ(Errors().back(), Lang_Text(1461) + QStringLiteral("3") + Lang_Text(1462));
        EXPECT_FALSE(QFileInfo::exists(Template_Folder + QStringLiteral("/Meter.xml")));
        // Puts back the order that row 3 had, so the second Create sees three good rows and writes
        // the file.
        f->ACG_BACnet->SetCells(1, 3, QStringLiteral("2"));
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        // Create leaves the window open, so the script closes it.
        f->SetModalResult(mrCancel);
    });
    FTemplate_Creation->ShowModal();
    TXmlDocument doc;
    doc.LoadFromFile(target);
    const TXmlNode vars = doc.Root().FindChild(QStringLiteral("List_Variables"));
    // Stops here if a row is missing, as Child(2) below needs the third one.
    ASSERT_EQ(vars.ChildCount(), 3);
    const TXmlNode frame = vars.Child(2).FindChild(QStringLiteral("Frame"));
    // The third row's "ABC" is read as hexadecimal digits and comes out as two bytes: 0x0A is 10
    // and 0xBC is 188.
    ASSERT_EQ(frame.ChildCount(), 2);
    EXPECT_EQ(frame.Child(0).Text(), QStringLiteral("10"));
    EXPECT_EQ(frame.Child(1).Text(), QStringLiteral("188"));
}

// A row with an empty frame order ends the template's object table: with a
// whole row below it, Create names the empty row, shows its page with that
// row selected and writes nothing; the empty row deleted as the box advises,
// every typed row is written.
TEST_F(DeviceFormsTest, TemplateEditorNamesARowThatWouldEndItsTableBeforeTypedRows)
{
    Converter_Type = converter::MBus_BACnet_IP;
    FTemplate_Creation.Create();
    const QString target = Template_Folder + QStringLiteral("/Gap.xml");
    TFTemplate_Creation::Ask_Template_Name = [&](QString &path) {
        path = target;
        return true;
    };
    // Stays at -1 if an ASSERT ends the script early. Such an ASSERT leaves only the lambda, so
    // the comparison after ShowModal also catches that case.
    int varsWhileOpen = -1;
    Modal.Scripts.push_back([&](QWidget *) {
        TFTemplate_Creation *f = FTemplate_Creation;
        const char *row[12] = {"0", "0", "4", "0", "2", "0", "0", "", "", "0", "NS xx'yy'zzz'", "NS"};
        // Fills rows 1 and 3 and leaves row 2 empty between them.
        for (int c = 0; c < 12; ++c) {
            f->ACG_BACnet->SetCells(c + 1, 1, QLatin1String(row[c]));
            f->ACG_BACnet->SetCells(c + 1, 3, QLatin1String(row[c]));
        }
        // Shows the other page first, so that finding the objects page active afterwards proves
        // that Create switched to it.
        f->PageControl1->SetActivePage(f->TS_MBus_Requests);
        // Drops earlier boxes, so the size check below counts this click alone.
        Boxes.Calls.clear();
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], Rows_Are_Empty_Text(f->TS_BACnet_Objects->Caption(), 2, 2));
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TS_BACnet_Objects);
        EXPECT_EQ(f->ACG_BACnet->Row(), 2);
        // Columns 1 to 12 of row 2, which is the whole row without its row number.
        EXPECT_EQ(f->ACG_BACnet->Selection(), (TGridRect{1, 2, 12, 2}));
        EXPECT_FALSE(QFileInfo::exists(target));
        Boxes.Calls.clear();
        // Deleting asks first. Row 2 is still selected from the refusal, so it is the one removed,
        // and the typed row 3 moves up to close the gap.
        Boxes.Answers = {mrYes};
        f->Btn_DelRowClick(f->Btn_DelRow);
        Boxes.Calls.clear();
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? std::string() : Errors()[0].toStdString());
        TXmlDocument doc;
        doc.LoadFromFile(target);
        // Read before the window is closed, so the file must have been written by the Create click
        // and not by closing.
        varsWhileOpen = doc.Root().FindChild(QStringLiteral("List_Variables")).ChildCount();
        f->SetModalResult(mrCancel);
    });
    FTemplate_Creation->ShowModal();
    EXPECT_EQ(varsWhileOpen, 2);
}

// Insert Row would push the last of the 2000 rows out of the table: while it
// holds text in any column, its first one too, the insert is refused, saying
// which table is full; with it empty the rows move down.
TEST_F(DeviceFormsTest, TemplateEditorRefusesInsertRowWhileItsLastRowHoldsText)
{
    Converter_Type = converter::MBus_BACnet_IP;
    FTemplate_Creation.Create();
    Modal.Scripts.push_back([this](QWidget *) {
        TFTemplate_Creation *f = FTemplate_Creation;
        f->PageControl1->SetActivePage(f->TS_MBus_Requests);
        TLoomStringGrid *g = f->ACG_MBus;
        // Row 0 is the header, so the last index equals the number of data rows.
        const int last = g->RowCount() - 1;
        ASSERT_EQ(last, 2000);
        g->SetCells(1, 1, QStringLiteral("first"));
        // The first column, one in the middle and the last one: text in any of them must be enough
        // to refuse the insert.
        for (const int col : {1, 3, g->ColCount() - 1}) {
            g->SetCells(col, last, QStringLiteral("last"));
            // Insert Row works at the current row, so a refused insert that moved rows after all
            // would show in row 1.
            g->SetRow(1);
            Boxes.Calls.clear();
            f->Btn_InsRowClick(f->Btn_InsRow);
            ASSERT_EQ(Errors().size(), 1u) << "text in column " << col;
            EXPECT_EQ(Errors()[0], QStringLiteral("Error!! [%1] The table is full: its last row (row 2000) holds "
                                                  "text that Insert Row would push out of the table.\nDelete a row "
                                                  "first, then insert.")
                                       .arg(f->TS_MBus_Requests->Caption()));
            EXPECT_EQ(g->Cells(1, 1), QStringLiteral("first")) << "text in column " << col;
            EXPECT_EQ(g->Cells(col, last), QStringLiteral("last")) << "text in column " << col;
            // Empties the cell again, so that each round tests its own column alone and the last
            // row is empty for the insert that must succeed.
            g->SetCells(col, last, QString());
        }
        Boxes.Calls.clear();
        // Now the new row goes in at row 1 and "first" moves from row 1 to row 2.
        f->Btn_InsRowClick(f->Btn_InsRow);
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(g->Cells(1, 1), QString());
        EXPECT_EQ(g->Cells(1, 2), QStringLiteral("first"));
        f->SetModalResult(mrCancel);
    });
    FTemplate_Creation->ShowModal();
}

TEST_F(DeviceFormsTest, TemplateTablesShowHeaderHintsAndAnswerEnterClickAndDoubleClick)
{
    using namespace gridtest;
    Converter_Type = converter::MBus_BACnet_IP;
    FTemplate_Creation.Create();
    // The fixture does not restore these two settings, so the test saves them and puts them back
    // after the window has closed.
    const bool savedJump = enable_jump_field_tables;
    const bool savedFit = Double_Click_Auto_Size;
    Modal.Scripts.push_back([](QWidget *) {
        TFTemplate_Creation *f = FTemplate_Creation;
        TLoomStringGrid *objects = f->ACG_BACnet;
        TLoomStringGrid *requests = f->ACG_MBus;

        // Header hints by column, on the header row only; the row-number column of the object table has none.
        struct THintCase { TLoomStringGrid *grid; int row, col; QString hint; };
        // The object table counts from text 1441 for column 1 up to 1452 for column 12; the
        // request table starts at column 0 with 1453 and reaches 1460 at column 7. The ends of
        // both ranges are checked, along with cells that must have no hint.
        const THintCase hints[] = {{objects, 0, 1, Lang_Text(1441)},  {objects, 0, 12, Lang_Text(1452)},
                                   {objects, 0, 0, QString()},        {objects, 3, 5, QString()},
                                   {requests, 0, 0, Lang_Text(1453)}, {requests, 0, 7, Lang_Text(1460)},
                                   {requests, 2, 7, QString()}};
        for (const THintCase &h : hints) {
            // Starts with a text, so a handler that leaves the hint alone where none belongs fails
            // the comparison with an empty string.
            QString hint = QStringLiteral("stale");
            ASSERT_TRUE(h.grid->OnGridHint);
            h.grid->OnGridHint(h.grid, h.row, h.col, hint);
            EXPECT_EQ(hint, h.hint) << h.grid->Name().toStdString() << " " << h.row << "," << h.col;
        }

        // A click on a row number selects the whole row.
        ClickCell(*objects, 0, 4);
        EXPECT_EQ(objects->Selection().Top, 4);
        EXPECT_EQ(objects->Selection().Bottom, 4);
        EXPECT_EQ(objects->Selection().Left, 1);
        // The selection runs from column 1 to the last column; the row number that was clicked is
        // not part of it.
        EXPECT_EQ(objects->Selection().Right, objects->ColCount() - 1);

        // Enter in the last column walks to the first data cell of the next row.
        enable_jump_field_tables = true;
        objects->SetFocus();
        objects->SetRow(2);
        objects->SetCol(12);
        // Lets the focus change take effect before a key is sent, as the key goes to the focused
        // control.
        QApplication::processEvents();
        // From column 12 of row 2 to column 1 of row 3: the row-number column is skipped. The
        // second Enter then moves on within the row, to column 2.
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(objects->Col(), 1);
        EXPECT_EQ(objects->Row(), 3);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(objects->Col(), 2);

        // A double click on a header fits its column, when the setting asks for it.
        requests->SetCells(3, 5, QStringLiteral("a rather long text that is wider than the column"));
        // The width before any double click, against which both halves of the test compare.
        const int narrow = requests->ColWidths(3);
        const QPoint header = Middle(requests->CellRect(3, 0));
        Double_Click_Auto_Size = false;
        // The table must be on the visible page before it gets mouse events.
        f->PageControl1->SetActivePage(f->TS_MBus_Requests);
        QApplication::processEvents();
        // A double click arrives as press, double click and release. With the setting off, the
        // same sequence must leave the width alone, which shows that the later growth comes from
        // the setting.
        MouseAt(*requests, QEvent::MouseButtonPress, header, Qt::LeftButton);
        MouseAt(*requests, QEvent::MouseButtonDblClick, header, Qt::LeftButton);
        MouseAt(*requests, QEvent::MouseButtonRelease, header, Qt::NoButton);
        EXPECT_EQ(requests->ColWidths(3), narrow);
        Double_Click_Auto_Size = true;
        QApplication::processEvents();
        MouseAt(*requests, QEvent::MouseButtonPress, header, Qt::LeftButton);
        MouseAt(*requests, QEvent::MouseButtonDblClick, header, Qt::LeftButton);
        MouseAt(*requests, QEvent::MouseButtonRelease, header, Qt::NoButton);
        EXPECT_GT(requests->ColWidths(3), narrow);
        f->SetModalResult(mrCancel);
    });
    FTemplate_Creation->ShowModal();
    // Done after ShowModal, once the script that changed the settings has run.
    enable_jump_field_tables = savedJump;
    Double_Click_Auto_Size = savedFit;
}

TEST_F(DeviceFormsTest, ProfinetEditionRefusesTooManyBytesAndWritesTheCountInAutomaticMode)
{
    // The first two entries keep their defaults. Only the third counts as a variable, which is why
    // the device written at the end has Num_Variables 1.
    std::vector<TStruct_BACnet> objects(3);
    objects[2].FrameNumber = 1;
    objects[2].ObjectType = 2;
    Create_Template_XML_File(Template_Folder + QStringLiteral("/Heat.xml"), objects, {});
    // The limit comes from PROFINET_NB_OUT, and without the automatic-count element the window
    // keeps to it.
    Folder.WriteFile(QStringLiteral("ParGen.xml"), "<Par_Gen><PROFINET_NB_OUT>12</PROFINET_NB_OUT></Par_Gen>");
    Converter_Type = converter::MBus_PROFINET;
    FConf_BAC_MBus_Quendari.Create();
    Modal.Scripts.push_back([this](QWidget *) {
        TFConf_BAC_MBus_Quendari *f = FConf_BAC_MBus_Quendari;
        // Reports whatever went wrong while the window was opening, before the script causes
        // errors of its own.
        for (const QString &e : Errors())
            ADD_FAILURE() << e.toStdString();
        EXPECT_EQ(f->Caption(), Lang_Text(1929));
        EXPECT_EQ(f->PROFINET_Bytes.Num_Byte_Max, 12);
        // The folder holds the one template written above, and the Add clicks below need it in the
        // list.
        ASSERT_EQ(f->CB_Sel_Template->Items()->Count(), 1);
        f->CB_NodeState->SetChecked(true);
        f->Btn_AddClick(f->Btn_Add);   // 4 for the node state + 4 for the object-type-2 variable
        EXPECT_EQ(f->L_MBus_NumByte->Caption(), QStringLiteral("Bytes Used : 8"));
        f->CB_NodeState->SetChecked(false);
        f->Btn_AddClick(f->Btn_Add);   // 12 in all: refused (the limit itself is too many)
        // The two devices use 8 + 4 = 12 bytes. The count must stay below 12, so OK shows the
        // error and leaves the result at mrNone, which keeps the window open.
        f->Btn_OKClick(f->Btn_OK);
        EXPECT_EQ(Errors().back(), QStringLiteral("Error!! Too many Bytes used. The Number bytes must be between 0 and 12"));
        EXPECT_EQ(f->ModalResult(), mrNone);
        // Row 2 is the second device. Without it 8 bytes remain, so the next OK is accepted and
        // closes the window without SetModalResult.
        f->ACG1->SetRow(2);
        f->Btn_DeleteClick(f->Btn_Delete);
        f->Btn_OKClick(f->Btn_OK);
    });
    EXPECT_EQ(FConf_BAC_MBus_Quendari->ShowModal(), mrOk);
    TXmlDocument doc;
    doc.LoadFromFile(MBus_Custom_RV_File);
    const TXmlNode devices = doc.Root().FindChild(QStringLiteral("List_Devices"));
    // One device is left in the file, the one added first.
    ASSERT_EQ(devices.ChildCount(), 1);
    EXPECT_EQ(devices.Child(0).FindChild(QStringLiteral("Num_Variables")).Text(), QStringLiteral("1"));
    // Not automatic: ParGen.xml is left as it was.
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("ParGen.xml")), QByteArray("<Par_Gen><PROFINET_NB_OUT>12</PROFINET_NB_OUT></Par_Gen>"));
}

// Counting automatically, OK writes the count into ParGen.xml. A file that
// holds text beside its elements keeps that text, and gains no line breaks
// among them that other programs would read as more text.
TEST_F(DeviceFormsTest, TheAutomaticCountKeepsTheTextOfParGenAsItStood)
{
    std::vector<TStruct_BACnet> objects(3);
    objects[2].FrameNumber = 1;
    objects[2].ObjectType = 2;
    Create_Template_XML_File(Template_Folder + QStringLiteral("/Heat.xml"), objects, {});
    // The element set to 1 switches on automatic counting. "hand note" stands directly in the root
    // beside its elements, and IP1 is a setting that this window must leave alone.
    Folder.WriteFile(QStringLiteral("ParGen.xml"),
                     "<Par_Gen>hand note<PROFINET_NB_OUT>12</PROFINET_NB_OUT>"
                     "<PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED><IP1>192</IP1></Par_Gen>");
    Converter_Type = converter::MBus_PROFINET;
    FConf_BAC_MBus_Quendari.Create();
    Modal.Scripts.push_back([](QWidget *) {
        TFConf_BAC_MBus_Quendari *f = FConf_BAC_MBus_Quendari;
        f->CB_NodeState->SetChecked(true);
        f->Btn_AddClick(f->Btn_Add);
        EXPECT_EQ(f->L_MBus_NumByte->Caption(), QStringLiteral("Bytes Used : 8"));
        f->Btn_OKClick(f->Btn_OK);
    });
    EXPECT_EQ(FConf_BAC_MBus_Quendari->ShowModal(), mrOk);
    // Compared byte for byte: 12 has become 8, 4 for the node state and 4 for the variable, and a
    // line feed ends the file. Anything else that differs, such as indentation, fails the test.
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("ParGen.xml")),
              QByteArray("<Par_Gen>hand note<PROFINET_NB_OUT>8</PROFINET_NB_OUT>"
                         "<PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED><IP1>192</IP1></Par_Gen>\n"));
}

// A ParGen.xml of 140 KB whose settings hold an element nested 20,000 deep
// grew to hundreds of megabytes on one OK (every line indented by its
// depth). Through the window's OK, twice, it stays within a few times its
// size and keeps the nesting.
TEST_F(DeviceFormsTest, ADeeplyNestedParGenStaysSmallThroughOK)
{
    std::vector<TStruct_BACnet> objects(3);
    objects[2].FrameNumber = 1;
    objects[2].ObjectType = 2;
    Create_Template_XML_File(Template_Folder + QStringLiteral("/Heat.xml"), objects, {});
    const int depth = 20000;
    // The nested elements have no text and lie inside the root next to the settings, so they must
    // be carried along when the count is written.
    Folder.WriteFile(QStringLiteral("ParGen.xml"),
                     "<Par_Gen><PROFINET_NB_OUT>12</PROFINET_NB_OUT>"
                     "<PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED>" +
                         QByteArray("<N>").repeated(depth) + QByteArray("</N>").repeated(depth) + "</Par_Gen>");
    const qint64 before = QFileInfo(ParGen_File).size();
    // Makes sure the nesting makes up the size: each level takes 3 + 4 bytes, so 20,000 levels
    // give 140,000, above the 138,240 asked for here.
    ASSERT_GT(before, 135 * 1024);
    Converter_Type = converter::MBus_PROFINET;
    FConf_BAC_MBus_Quendari.Create();
    // Two rounds on the same form, because the second one reads and writes a file that this window
    // has already written. The first adds a device with node state for 8 bytes, the second one
    // without it for 4.
    for (const bool nodeState : {true, false}) {
        // The flag is captured by value, so the script holds the value of its own round.
        Modal.Scripts.push_back([nodeState](QWidget *) {
            TFConf_BAC_MBus_Quendari *f = FConf_BAC_MBus_Quendari;
            f->CB_NodeState->SetChecked(nodeState);
            f->Btn_AddClick(f->Btn_Add);
            f->Btn_OKClick(f->Btn_OK);
        });
        EXPECT_EQ(FConf_BAC_MBus_Quendari->ShowModal(), mrOk);
        // Measured against the original size in both rounds, so growth cannot add up unnoticed.
        EXPECT_LT(QFileInfo(ParGen_File).size(), 4 * before);
    }
    for (const QString &e : Errors())
        ADD_FAILURE() << e.toStdString();
    TXmlDocument doc;
    doc.LoadFromFile(ParGen_File);
    // After the first round the file says 8, yet the second OK is accepted with 12: when counting
    // automatically the old number is overwritten and does not act as a limit.
    EXPECT_EQ(doc.Root().FindChild(QStringLiteral("PROFINET_NB_OUT")).Text(), QStringLiteral("12")); // 8 + 4
    int levels = 0;
    // Walks down one level at a time without recursion, until an N has no N below it. A lost or
    // flattened level makes the count too small.
    for (TXmlNode n = doc.Root().FindChild(QStringLiteral("N")); !n.IsNull(); n = n.FindChild(QStringLiteral("N")))
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST_F(DeviceFormsTest, ADamagedDeviceFileIsReportedAndKeptUnlessTheUserAgrees)
{
    // Two elements are opened and not closed, so the file cannot be read as XML.
    Folder.WriteFile(QStringLiteral("M_Bus_Custom_RV.xml"), "<Configuration_MBus_BACnet><List_Devices>");
    Converter_Type = converter::MBus_BACnet_IP;
    FConf_BAC_MBus_Quendari.Create();
    Modal.Scripts.push_back([this](QWidget *) {
        TFConf_BAC_MBus_Quendari *f = FConf_BAC_MBus_Quendari;
        // The error is already there when the script starts, so it comes from opening the window
        // and not from a click.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_TRUE(Errors()[0].contains(QStringLiteral("M_Bus_Custom_RV.xml")));
        EXPECT_FALSE(f->CB_Sel_Template->Enabled());   // no template in the folder
        // The click handler is called directly although the list is disabled; without a template
        // it must answer with text 1215.
        f->Btn_AddClick(f->Btn_Add);
        EXPECT_EQ(Errors().back(), Lang_Text(1215));
        // OK asks before it replaces the damaged file. With No the window stays open at mrNone and
        // nothing is written.
        Boxes.Answers = {mrNo};
        f->Btn_OKClick(f->Btn_OK);
        EXPECT_EQ(f->ModalResult(), mrNone);
        f->SetModalResult(mrCancel);
    });
    FConf_BAC_MBus_Quendari->ShowModal();
    // The damaged file must still hold the same bytes after the refusal and the cancel.
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus_Custom_RV.xml")), QByteArray("<Configuration_MBus_BACnet><List_Devices>"));
}

// Edition 1002's template editor: a Description typed with keys as "|\AB"
// (it reads like the table's wide form) is written as typed, shown as typed
// by F2 and written exactly after a character typed at its end. A text the
// template cannot keep (a NUL pasted from elsewhere) is refused on Create
// naming its row and column, with the cell current, and nothing is written.
TEST_F(DeviceFormsTest, TemplateEditorWritesADescriptionAsTypedAndNamesACellItCannotKeep)
{
    using namespace gridtest;
    Converter_Type = converter::MBus_PROFINET;
    FTemplate_Creation.Create();
    const QString target = Template_Folder + QStringLiteral("/Typed.xml");
    TFTemplate_Creation::Ask_Template_Name = [&](QString &path) {
        path = target;
        return true;
    };
    // The results are collected in locals and compared after the window has closed; the row and
    // column start at -1, which no cell has.
    QStringList written;
    QString shown;
    QStringList errors;
    int refusedRow = -1, refusedCol = -1;
    Modal.Scripts.push_back([&](QWidget *) {
        TFTemplate_Creation *f = FTemplate_Creation;
        TLoomStringGrid *g = f->ACG_BACnet;
        // Eleven values for columns 1 to 11. Column 12, the Description, is left out because row 1
        // gets it by keys.
        const char *row[11] = {"0", "0", "4", "0", "2", "0", "0", "", "", "0", "NS xx'yy'zzz'"};
        for (int r : {1, 2})
            for (int c = 0; c < 11; ++c)
                g->SetCells(c + 1, r, QLatin1String(row[c]));
        g->SetCells(12, 2, QStringLiteral("second"));
        // Key events reach the grid only if its window is active and the grid has the focus.
        QApplication::setActiveWindow(f->Handle());
        g->SetFocus();
        QApplication::processEvents();
        // Loads the file afresh on each call, so it returns what the latest Create wrote for the
        // first row.
        const auto description = [&] {
            TXmlDocument doc;
            doc.LoadFromFile(target);
            return doc.Root().FindChild(QStringLiteral("List_Variables")).Child(0).FindChild(QStringLiteral("Description")).Text();
        };
        // Going to column 11 first means that the click on column 12 enters the cell from another
        // one, as it also does before each F2 below.
        ClickCell(*g, 11, 1);
        ClickCell(*g, 12, 1);
        TypeText(QStringLiteral("|\\AB"));
        // Enter closes the editor and puts the text into the cell before Create reads the table.
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        written << description();
        ClickCell(*g, 11, 1);
        ClickCell(*g, 12, 1);
        Key(Qt::Key_F2);
        // Without a visible editor the text stays empty, and the comparison at the end fails.
        shown = g->InplaceEditor() && g->InplaceEditor()->Visible() ? g->InplaceEditor()->Text() : QString();
        // Moves the caret to the end, so the letter is added and "|\AB" becomes "|\ABC".
        Key(Qt::Key_End);
        TypeText(QStringLiteral("C"));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        written << description();
        ClickCell(*g, 11, 1);
        ClickCell(*g, 12, 1);
        Key(Qt::Key_F2);
        Key(Qt::Key_End);
        // The euro sign lies outside Latin-1, so this round also checks that such a character gets
        // into the file unchanged.
        TypeText(QStringLiteral("\u20AC"));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        written << description();
        // Keeps the errors of the three Creates so far. None is expected, since the list must hold
        // one entry in the end, the refusal below.
        for (const QString &e : Errors())
            errors << e;

        // A NUL pasted into row 2's Description.
        QFile::remove(target);
        // The NUL is put between "se" and "cond", which makes it the third character; the message
        // counts from 1 and says position 3.
        QApplication::clipboard()->setText(QStringLiteral("se") + QChar(0) + QStringLiteral("cond"));
        ClickCell(*g, 12, 2);
        g->PasteSelectionFromClipboard();
        // Moves to another cell and another page, so that the row, column and page found
        // afterwards must have been set by Create.
        ClickCell(*g, 1, 1);
        f->PageControl1->SetActivePage(f->TS_MBus_Requests);
        // The earlier errors are already in the list and would be added twice otherwise.
        Boxes.Calls.clear();
        f->Btn_Create_TemplateClick(f->Btn_Create_Template);
        for (const QString &e : Errors())
            errors << e;
        refusedRow = g->Row();
        refusedCol = g->Col();
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TS_BACnet_Objects);
        EXPECT_EQ(g->Cells(12, 0).isEmpty(), false);
        // value(0) gives an empty string if there was no error, so the check fails without reading
        // past the list. simplified() turns line breaks in the column header into single spaces,
        // as the message has them.
        EXPECT_EQ(errors.value(0).toStdString(),
                  QStringLiteral("%1, row 2, column \"%2\": The text of an XML element holds the character NUL (at "
                                 "position 3), which an XML file cannot keep")
                      .arg(f->TS_BACnet_Objects->Caption(), g->Cells(12, 0).simplified())
                      .toStdString());
        f->SetModalResult(mrCancel);
    });
    FTemplate_Creation->ShowModal();
    EXPECT_EQ(written, (QStringList{QStringLiteral("|\\AB"), QStringLiteral("|\\ABC"), QStringLiteral("|\\ABC\u20AC")}));
    EXPECT_EQ(shown.toStdString(), "|\\AB") << "the editor shows the text as typed";
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(refusedRow, 2);
    EXPECT_EQ(refusedCol, 12);
    // The file of the earlier rounds was removed before the paste, so one found here would come
    // from the refused Create.
    EXPECT_FALSE(QFileInfo::exists(target));
}
