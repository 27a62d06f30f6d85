// The DMX default value dialog: one row per channel of the communication settings.

#include "points_fixture.h"

#include "controls/button/pbbutton.h"

#include "support/golden.h"
#include "tables/points/dmx_defval_form.h"

namespace {

// Writes the settings and table files by hand, shows the dialog on them, edits its grid, presses
// OK and then judges the message boxes, the modal result and the bytes saved. The files have to be
// in place before Show, since the showing is what picks up the channel count and the stored rows.
// One form object serves repeated showings within a test, so the loops clear the recorded boxes
// and the modal result themselves before each OK.
class DMXTest : public PointsTest
{
protected:
    // Calls FormShow directly, so no modal loop runs and the test goes on with a filled grid. The
    // form is created on first use; later calls fill the same object again from the files as they
    // are by then.
    TFDMXDefVal *Show()
    {
        Converter_Type = 18;
        if (!FDMXDefVal)
            FDMXDefVal.Create();
        FDMXDefVal->FormShow(nullptr);
        return FDMXDefVal;
    }
    // The text goes into the element as it is, which lets a test store a channel count that is no
    // number at all.
    void Channels(const char *text)
    {
        Write(ParGen_File, QByteArray("<Par_Gen><DMX_DMX>1</DMX_DMX><DMX_Num_Channels>") + text
                               + "</DMX_Num_Channels></Par_Gen><!--SW_VERSION = 1.004-->");
    }
    static QByteArray Rows(int n)
    {
        // The value wraps at 256 to stay within 0 to 255: row 255 holds 255, row 256 holds 0 and
        // row 512 holds 0 again. The mnemonic keeps the full number, so it still tells which row a
        // cell came from.
        QByteArray rows;
        for (int i = 1; i <= n; ++i)
            rows += "<Row Default_Value=\"" + QByteArray::number(i % 256) + "\" Mnemonic=\"ch" + QByteArray::number(i)
                    + "\"/>";
        return "<DMX_Default_Values>" + rows + "</DMX_Default_Values><!--SW_VERSION = 1.004-->";
    }
};

TEST_F(DMXTest, RowCountFollowsTheChannelCountOfTheCommunicationSettings)
{
    // A null text means that no settings file is written. Zero, negative, oversized and
    // non-numeric counts all fall back to 512 rows, while 24 and 100 are taken as they are.
    const std::pair<const char *, int> cases[] = {{nullptr, 512}, {"24", 24}, {"abc", 512}, {"100", 100},
                                                  {"0", 512},     {"-5", 512}, {"100000", 512}};
    for (const auto &[text, rows] : cases) {
        QFile::remove(ParGen_File);
        if (text)
            Channels(text);
        TFDMXDefVal *form = Show();
        // RowCount includes the heading row, so 24 channels give 25. The two checks below look at
        // the last row, which proves that numbering and default value run to the end.
        EXPECT_EQ(form->ACG_DMX_Def_Val()->RowCount(), rows + 1) << (text ? text : "no ParGen.xml");
        EXPECT_EQ(form->ACG_DMX_Def_Val()->AllCells(0, rows), QString::number(rows));
        EXPECT_EQ(form->ACG_DMX_Def_Val()->AllCells(1, rows), QStringLiteral("0"));
    }
    // A ParGen.xml without the element keeps the whole universe.
    Write(ParGen_File, "<Par_Gen><DMX_DMX>1</DMX_DMX></Par_Gen>");
    EXPECT_EQ(Show()->ACG_DMX_Def_Val()->RowCount(), 513);
}

TEST_F(DMXTest, FewerChannelsThanTheFileShowsTheFirstAndAsksBeforeDroppingTheRest)
{
    Channels("24");
    Write(DMX_Default_Values_File, Rows(512));
    TFDMXDefVal *form = Show();
    // The stored table has 512 rows, the settings ask for 24: row 24 is shown with its own
    // mnemonic, and the one box raised by the showing names the file.
    EXPECT_EQ(form->ACG_DMX_Def_Val()->RowCount(), 25);
    EXPECT_EQ(form->ACG_DMX_Def_Val()->AllCells(2, 24), QStringLiteral("ch24"));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("DMX_Default_Values.xml")));

    // Answering No must leave the file byte for byte as it was and the dialog usable, because the
    // second OK works on the same showing without a reload.
    Boxes.Answers = {mrNo};
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Read(DMX_Default_Values_File), Rows(512));
    Boxes.Answers = {mrYes};
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk);
    const QByteArray saved = Read(DMX_Default_Values_File);
    EXPECT_EQ(saved.count("<Row "), 24);
    // The search is case-sensitive: this table's rows are written as "Row" with a capital, unlike
    // the KNX table's.
    EXPECT_FALSE(saved.contains("<row"));
    EXPECT_TRUE(saved.contains("Mnemonic=\"ch24\""));
}

TEST_F(DMXTest, MoreChannelsThanTheFileFillsTheRestWithZero)
{
    // No settings file is written here, so the dialog has all 512 channels and row 25 is the first
    // one that the stored table doesn't supply.
    Write(DMX_Default_Values_File, Rows(24));
    TFDMXDefVal *form = Show();
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(form->ACG_DMX_Def_Val()->AllCells(1, 25), QStringLiteral("0"));
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk);
    // The stored values run from 1 to 24, so none of those rows can match the pattern and the
    // count is exactly the 488 added rows.
    EXPECT_EQ(Read(DMX_Default_Values_File).count("<Row Default_Value=\"0\" Mnemonic=\"\" />"), 512 - 24);
}

TEST_F(DMXTest, DefaultValueRangeNamesTheRowAndNothingIsWritten)
{
    Channels("24");
    // A leading blank and a "$" hexadecimal number are accepted ("$FF" is 255), a trailing blank
    // is not. An empty message stands for a value that passes.
    const std::pair<const char *, QString> cases[] = {
        {"255", QString()}, {" 12", QString()}, {"$FF", QString()},
        {"256", "Error row 5!! Default Value must be between 0 and 255"},
        {"", "Error row 5!! Default Value must be between 0 and 255"},
        {"-1", "Error row 5!! Default Value must be between 0 and 255"},
        {"12 ", "Error row 5!! Default Value must be between 0 and 255"},
    };
    // The file is deleted at the end of each pass, so the next showing starts from defaults and
    // the value typed before cannot linger in row 5.
    for (const auto &[value, message] : cases) {
        TFDMXDefVal *form = Show();
        Boxes.Calls.clear();
        form->ACG_DMX_Def_Val()->SetAllCells(1, 5, QLatin1String(value));
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        EXPECT_EQ(Errors().join('|'), message) << value;
        // One comparison covers both directions: an accepted value must create the file, a refused
        // one must leave none.
        EXPECT_EQ(QFileInfo::exists(DMX_Default_Values_File), message.isEmpty()) << value;
        QFile::remove(DMX_Default_Values_File);
    }
}

// Insert Row pushes a table's last row out of it, and is refused while that
// row holds text the user typed. A fresh row's own default (here the value
// "0", in a text column and not a check box) is no such text: the insert is
// allowed. This dialog keeps its Insert Row button hidden (every channel has
// its row), but the rule is the one every table dialog applies.
TEST_F(DMXTest, InsertRowTakesAFreshDefaultInTheLastRowForNoText)
{
    Channels("24");
    // "00" is refused although it equals zero as a number, so the last row is compared with the
    // fresh default as text.
    const struct
    {
        const char *Value, *Mnemonic;
        bool Refused;
    } cases[] = {
        {"0", "", false},   {"", "", false},        {"7", "", true},
        {"0", "ch24", true}, {"00", "", true},
        // A fresh row's value typed in another column is the user's text there.
        {"0", "0", true},
    };
    for (const auto &c : cases) {
        TFDMXDefVal *form = Show();
        TLoomColumnGrid *g = form->ACG_DMX_Def_Val();
        ASSERT_EQ(g->RowCount(), 25);
        ASSERT_EQ(g->AllCells(1, 24), QStringLiteral("0"));
        // Row 1 is filled as a marker: after a refusal "first" is still in row 1, after an insert
        // it has moved to row 2 and row 1 is empty.
        g->SetAllCells(1, 1, QStringLiteral("9"));
        g->SetAllCells(2, 1, QStringLiteral("first"));
        g->SetAllCells(1, 24, QLatin1String(c.Value));
        g->SetAllCells(2, 24, QLatin1String(c.Mnemonic));
        g->SetRow(1);
        Boxes.Calls.clear();
        form->Btn_InsRowClick(nullptr);
        const QString what = QStringLiteral("'%1' '%2'").arg(QLatin1String(c.Value), QLatin1String(c.Mnemonic));
        if (c.Refused) {
            EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!! The table is full: its last row (row 24) holds "
                                                           "text that Insert Row would push out of the table.\n"
                                                           "Delete a row first, then insert.")})
                << what.toStdString();
            EXPECT_EQ(g->AllCells(2, 1), QStringLiteral("first")) << what.toStdString();
            EXPECT_EQ(g->AllCells(1, 24), QLatin1String(c.Value)) << what.toStdString();
        } else {
            EXPECT_EQ(Errors(), QStringList()) << what.toStdString();
            EXPECT_EQ(g->AllCells(2, 1), QString()) << what.toStdString();
            EXPECT_EQ(g->AllCells(2, 2), QStringLiteral("first")) << what.toStdString();
        }
    }
}

TEST_F(DMXTest, SavedTableMatchesTheGoldenFile)
{
    Channels("3");
    TFDMXDefVal *form = Show();
    EXPECT_FALSE(form->Btn_DelRow->Visible());
    // Row 1 stays untouched, row 2 takes the upper limit and a name, and row 3 takes a value with
    // a leading blank, so the golden file covers a default, a limit and a padded number.
    form->ACG_DMX_Def_Val()->SetAllCells(1, 2, QStringLiteral("255"));
    form->ACG_DMX_Def_Val()->SetAllCells(2, 2, QStringLiteral("Dimmer 2"));
    form->ACG_DMX_Def_Val()->SetAllCells(1, 3, QStringLiteral(" 7"));
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("DMX_Default_Values.xml"), Read(DMX_Default_Values_File)));
}

} // namespace
