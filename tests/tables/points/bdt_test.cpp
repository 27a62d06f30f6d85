// The broadcast distribution table dialog and the row clipboard.

#include "points_fixture.h"

#include "support/golden.h"
#include "support/read_only_folder.h"
#include "support/table_end_texts.h"
#include "support/write_fault.h"
#include "platform/grid/grid_test_util.h"
#include "platform/grid/inplace_edit.h"
#include "tables/points/bdt_form.h"

#include <QApplication>
#include <QChar>
#include <QClipboard>

#include <cerrno>
#include <cstring>

namespace {

class BDTTest : public PointsTest
{
protected:
    TFBACnet_BDT *Show()
    {
        Converter_Type = 0;
        if (!FBACnet_BDT)
            FBACnet_BDT.Create();
        FBACnet_BDT->FormShow(nullptr);
        return FBACnet_BDT;
    }
};

TEST_F(BDTTest, BadPortBelowAGapNamesItsRowAGoodTableIsSavedUpToTheGap)
{
    TFBACnet_BDT *form = Show();
    TLoomColumnGrid *g = form->ACG();
    EXPECT_EQ(g->AllCells(1, 10), QStringLiteral("Y"));
    Type_Row(g, 1, {"Y", "192.168.1.125", "255.255.255.0", "47808", ""});
    Type_Row(g, 2, {"N", "999.1.1.1", "", "", "far site"});
    Type_Row(g, 4, {"Y", "10.0.0.1", "255.0.0.0", "65536", ""});
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], QStringLiteral("Error row 4!! Port must be between 0 and 65535"));
    EXPECT_FALSE(QFileInfo::exists(BACnet_BDT_File));

    // Every port good, the gap at row 3 would end the file before the whole
    // row 4: OK names the empty row 3, makes it current and writes nothing.
    g->SetAllCells(4, 4, QStringLiteral("65535"));
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{Rows_Are_Empty_Text(QString(), 3, 3)});
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_FALSE(QFileInfo::exists(BACnet_BDT_File));

    // Row 4 cleared, the table up to the gap is saved.
    Type_Row(g, 4, {"Y", "", "", "", ""});
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("BACnet_BDT.xml"), Read(BACnet_BDT_File)));
}

// A save whose write fails (a full disk) keeps the table file byte for byte,
// says why and keeps the dialog open; OK once the disk has room saves.
TEST_F(BDTTest, AFailingWriteKeepsTheOldTableFileAndSaysWhy)
{
    TFBACnet_BDT *form = Show();
    TLoomColumnGrid *g = form->ACG();
    Type_Row(g, 1, {"Y", "192.168.1.125", "255.255.255.0", "47808", ""});
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk);
    const QByteArray old = Read(BACnet_BDT_File);
    ASSERT_FALSE(old.isEmpty());
    form->SetModalResult(mrNone);
    Type_Row(g, 2, {"Y", "10.0.0.1", "255.0.0.0", "47808", "second site"});
    QString reason;
    {
        TWriteFault fault(Folder.Path());
        reason = fault.Reason();
        form->Btn_OKClick(nullptr);
    }
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(Read(BACnet_BDT_File), old);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(BACnet_BDT_File) && Errors()[0].contains(reason)) << Errors()[0].toStdString();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(Read(BACnet_BDT_File).contains("second site"));
}

// A folder on a read-only file system: the save of a file that is already
// there (its own permissions allow writing) says that the file system is
// read-only, in the words a new file in the same folder gets, not that the
// file is not writable. The old file stays and the dialog stays open.
TEST_F(BDTTest, AReadOnlyFolderIsNamedForWhatItIs)
{
    if (!TReadOnlyFolder::Available())
        GTEST_SKIP() << "needs a mount namespace of its own: run through tests/support/on_a_read_only_folder.sh";
    TFBACnet_BDT *form = Show();
    TLoomColumnGrid *g = form->ACG();
    Type_Row(g, 1, {"Y", "192.168.1.125", "255.255.255.0", "47808", ""});
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk);
    const QByteArray old = Read(BACnet_BDT_File);
    ASSERT_TRUE(QFileInfo(BACnet_BDT_File).isWritable());
    const QString readOnly = QString::fromLocal8Bit(std::strerror(EROFS));
    Type_Row(g, 2, {"Y", "10.0.0.1", "255.0.0.0", "47808", "second site"});
    const QString fresh = Path("New_Table.xml");
    QStringList errors;
    {
        TReadOnlyFolder folder(Folder.Path());
        ASSERT_FALSE(HasFatalFailure());
        for (const QString &file : {BACnet_BDT_File, fresh}) {
            SCOPED_TRACE(file.toStdString());
            const QString saved = BACnet_BDT_File;
            BACnet_BDT_File = file;
            Boxes.Calls.clear();
            form->SetModalResult(mrNone);
            form->Btn_OKClick(nullptr);
            BACnet_BDT_File = saved;
            EXPECT_EQ(form->ModalResult(), mrNone);
            ASSERT_EQ(Errors().size(), 1);
            errors << Errors()[0];
            EXPECT_TRUE(Errors()[0].contains(file) && Errors()[0].endsWith(readOnly)) << Errors()[0].toStdString();
            EXPECT_FALSE(Errors()[0].contains(QLatin1String("not writable"))) << Errors()[0].toStdString();
        }
    }
    EXPECT_EQ(Read(BACnet_BDT_File), old);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(errors.size(), 2);
    form->SetModalResult(mrNone);
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(Read(BACnet_BDT_File).contains("second site"));
}

TEST_F(BDTTest, AddressAndMaskRules)
{
    const std::pair<QStringList, const char *> cases[] = {
        {{"y", "1.2.3", "255.0.0.0", "1"}, "Error row 1!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {{"Y", "1.2.3.4.5", "255.0.0.0", "1"}, "Error row 1!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {{"Y", "1.2.3.256", "255.0.0.0", "1"}, "Error row 1!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {{"Y", "1.2.3.4 ", "255.0.0.0", "1"}, "Error row 1!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {{"Y", "1.2.3.4", "255.0.0", "1"}, "Error row 1!! SubNet Mask must be a valid Mask (Ex. 255.255.255.0)"},
        {{"Y", "1.2.3.4", "255.0.0.0", ""}, "Error row 1!! Port must be between 0 and 65535"},
        {{" Y", "1.2.3", "", ""}, ""},
        {{"Y", "1. 2.3.4", "255.0.0.0", "0"}, ""},
    };
    TFBACnet_BDT *form = Show();
    for (const auto &[cells, message] : cases) {
        Boxes.Calls.clear();
        Type_Row(form->ACG(), 1, cells);
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        EXPECT_EQ(Errors().join(QString()), QLatin1String(message)) << cells.join(',').toStdString();
    }
}

// Insert Row moves the rows from the current one down a row, and the last
// row out of the table. While that row holds text the insert is refused with
// a message (from the top, and on the last row itself, which it would empty),
// and OK saves every typed row. With the last row free it opens the row.
TEST_F(BDTTest, InsertRowOnAFullTableIsRefusedAndEveryTypedRowIsSaved)
{
    TFBACnet_BDT *form = Show();
    TLoomColumnGrid *g = form->ACG();
    ASSERT_EQ(g->RowCount(), 11);
    auto ip = [](int r) { return QStringLiteral("10.0.0.%1").arg(r); };
    for (int r = 1; r <= 10; ++r)
        Type_Row(g, r, {"Y", ip(r), "255.0.0.0", "47808", QStringLiteral("site %1").arg(r)});
    for (int at : {1, 10}) {
        Boxes.Calls.clear();
        g->SetRow(at);
        form->Btn_InsRowClick(nullptr);
        EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!! The table is full: its last row (row 10) holds text "
                                                       "that Insert Row would push out of the table.\nDelete a row "
                                                       "first, then insert.")})
            << "at row " << at;
        for (int r = 1; r <= 10; ++r)
            EXPECT_EQ(g->AllCells(2, r), ip(r)) << "at row " << at;
    }
    Boxes.Calls.clear();
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(form->ModalResult(), mrOk);
    const QByteArray saved = Read(BACnet_BDT_File);
    EXPECT_EQ(saved.count("<row "), 10) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"10.0.0.10\"") && saved.contains("site 10")) << saved.toStdString();

    // The last row emptied (a fresh row's "Y" is no text): the insert opens row 1.
    form->SetModalResult(mrNone);
    Type_Row(g, 10, {"Y", "", "", "", ""});
    Boxes.Calls.clear();
    g->SetRow(1);
    form->Btn_InsRowClick(nullptr);
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(g->AllCells(2, 1), QString());
    EXPECT_EQ(g->AllCells(2, 2), ip(1));
    EXPECT_EQ(g->AllCells(2, 10), ip(9));
}

TEST_F(BDTTest, PasteNeedsACopyOfThisShowingAndAsksBeforeOverwriting)
{
    TFBACnet_BDT *form = Show();
    TLoomColumnGrid *g = form->ACG();
    Copy_Row_List->Add(QStringLiteral("left over from another dialog"));
    g->SetRow(1);
    form->Btn_PasteRowClick(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});

    Type_Row(g, 1, {"Y", "10.0.0.1", "255.0.0.0", "47808", "one"});
    Type_Row(g, 2, {"N", "10.0.0.2", "", "", "two"});
    g->SetRow(1);
    form->Btn_CopyRowClick(nullptr);
    EXPECT_TRUE(form->Do_Copy());
    g->SetRow(2);
    Boxes.Answers = {mrNo};
    form->Btn_PasteRowClick(nullptr);
    EXPECT_EQ(Boxes.Calls.back().Text, QStringLiteral("Row Already used. Do you want to overwrite the values?"));
    EXPECT_EQ(g->AllCells(5, 2), QStringLiteral("two"));
    // A row holding only its check box is free.
    g->SetRow(3);
    const size_t asked = Boxes.Calls.size();
    form->Btn_PasteRowClick(nullptr);
    EXPECT_EQ(Boxes.Calls.size(), asked);
    EXPECT_EQ(g->AllCells(5, 3), QStringLiteral("one"));
    // A new showing forgets the copy.
    form = Show();
    g->SetRow(4);
    form->Btn_PasteRowClick(nullptr);
    EXPECT_EQ(Errors().last(), QStringLiteral("Error!!! Copy a valid row before Paste it"));
}

TEST_F(BDTTest, EnterMovesToTheNextCellAndWrapsToTheFirstRow)
{
    TFBACnet_BDT *form = Show();
    TLoomColumnGrid *g = form->ACG();
    enable_jump_field_tables = true;
    g->SetRow(10);
    g->SetCol(5);
    QChar key(13);
    g->OnKeyPress(g, key);
    EXPECT_EQ(key, QChar(0));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 1);
    key = QChar(13);
    g->OnKeyPress(g, key);
    EXPECT_EQ(g->Col(), 2);
    enable_jump_field_tables = false;
    key = QChar(13);
    g->OnKeyPress(g, key);
    EXPECT_EQ(key, QChar(13));
    EXPECT_EQ(g->Col(), 2);
}

TEST_F(BDTTest, FileWithMissingAttributesLoadsWithDefaultsAndMoreThanTenRowsIsReported)
{
    QByteArray rows;
    for (int i = 0; i < 12; ++i)
        rows += "<row IP_Address=\"10.0.0." + QByteArray::number(i) + "\"/>";
    Write(BACnet_BDT_File, "<BACnet_BDT>" + rows + "</BACnet_BDT>");
    TFBACnet_BDT *form = Show();
    EXPECT_EQ(form->ACG()->AllCells(1, 1), QStringLiteral("Y"));
    EXPECT_EQ(form->ACG()->AllCells(2, 10), QStringLiteral("10.0.0.9"));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("BACnet_BDT.xml")));
}

} // namespace

namespace {

class BDTKeysTest : public BDTTest
{
protected:
    void SetUp() override
    {
        BDTTest::SetUp();
        Converter_Type = 0;
        FBACnet_BDT.Create();
        Form = FBACnet_BDT;
        // Shown as the program shows it (the table is loaded as it shows).
        uitest::ShowActive(Form);
        Grid = Form->ACG();
        Type_Row(Grid, 1, {"Y", "192.168.1.125", "255.255.255.0", "47808", ""});
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void Enter() { gridtest::Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
    // The Mnemonic cell of row 1 made current by a click, from the cell beside it.
    void Click_Mnemonic()
    {
        gridtest::ClickCell(*Grid, Grid->DisplColIndex(4), 1);
        gridtest::ClickCell(*Grid, Grid->DisplColIndex(5), 1);
    }
    QString Saved() const { return QString::fromUtf8(Read(BACnet_BDT_File)); }
    bool OK()
    {
        Form->SetModalResult(mrNone);
        Boxes.Calls.clear();
        Form->Btn_OKClick(nullptr);
        return Form->ModalResult() == mrOk && Errors().isEmpty();
    }

    TFBACnet_BDT *Form = nullptr;
    TLoomColumnGrid *Grid = nullptr;
};

// A Mnemonic typed with keys as "|\AB" (it reads like the table's wide
// form: an even length, every character below 256) is saved as typed; F2
// shows it as typed; End and a character typed (below U+0100, then above)
// save the text exactly as it then stands.
TEST_F(BDTKeysTest, AMnemonicTypedLikeTheWideFormIsSavedAndEditedAsTyped)
{
    const QString typed = QStringLiteral("|\\AB");
    for (const QString &added : {QStringLiteral("C"), QStringLiteral("\u20AC")}) {
        SCOPED_TRACE(added.toStdString());
        Click_Mnemonic();
        gridtest::TypeText(typed);
        Enter();
        ASSERT_EQ(Grid->AllCells(5, 1).toStdString(), typed.toStdString());
        ASSERT_TRUE(OK()) << Errors().join(u'|').toStdString();
        EXPECT_TRUE(Saved().contains(QStringLiteral("Mnemonic=\"") + typed + u'"')) << Saved().toStdString();
        Click_Mnemonic();
        gridtest::Key(Qt::Key_F2);
        ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
        EXPECT_EQ(Grid->InplaceEditor()->Text().toStdString(), typed.toStdString());
        gridtest::Key(Qt::Key_End);
        gridtest::TypeText(added);
        Enter();
        EXPECT_EQ(Grid->AllCells(5, 1).toStdString(), (typed + added).toStdString());
        ASSERT_TRUE(OK()) << Errors().join(u'|').toStdString();
        EXPECT_TRUE(Saved().contains(QStringLiteral("Mnemonic=\"") + typed + added + u'"')) << Saved().toStdString();
    }
}

// A text the file cannot keep (a NUL, an unpaired surrogate, pasted from
// elsewhere) is refused on OK naming its row and column; the cell is made
// current and the file stays as it was.
TEST_F(BDTKeysTest, ATextTheFileCannotKeepIsRefusedNamingItsRowAndColumn)
{
    ASSERT_TRUE(OK());
    const QByteArray old = Read(BACnet_BDT_File);
    Type_Row(Grid, 2, {"Y", "10.0.0.1", "255.0.0.0", "47808", ""});
    const QString header = Grid->AllCells(5, 0);
    ASSERT_FALSE(header.isEmpty());
    const struct
    {
        QString Pasted;
        QString Why;
    } cases[] = {
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("c"),
         QStringLiteral("holds the character NUL (at position 3), which an XML file cannot keep")},
        {QStringLiteral("a") + QChar(0xD800),
         QStringLiteral("holds an unpaired UTF-16 surrogate (at position 2), which an XML file cannot keep")},
    };
    for (const auto &c : cases) {
        QApplication::clipboard()->setText(c.Pasted);
        gridtest::ClickCell(*Grid, Grid->DisplColIndex(1), 1);
        gridtest::ClickCell(*Grid, Grid->DisplColIndex(5), 2);
        Grid->PasteSelectionFromClipboard();
        ASSERT_EQ(Grid->AllCells(5, 2), c.Pasted);
        gridtest::ClickCell(*Grid, Grid->DisplColIndex(1), 1);
        EXPECT_FALSE(OK());
        EXPECT_EQ(Errors(), QStringList{QStringLiteral("Row 2, column \"%1\": The value of an XML attribute ").arg(header)
                                        + c.Why});
        EXPECT_EQ(Form->ModalResult(), mrNone);
        EXPECT_EQ(Grid->Row(), 2);
        EXPECT_EQ(Grid->Col(), Grid->DisplColIndex(5));
        EXPECT_EQ(Read(BACnet_BDT_File), old);
    }
}

} // namespace
