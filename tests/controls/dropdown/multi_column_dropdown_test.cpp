// The multi-column drop-down: stepping, the pop-up's height and column
// widths, the search in the open table, auto-sized columns, and items with
// fewer texts than columns.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/lists/multi_column_dropdown.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/keys.h"
#include "platform/ui/stdctrls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Opens up the protected parts that the tests need: the height adjustment is made public, and
// TableChar passes a character to ControlKeyPress, so that typing in the open table can be tested
// without real key events.
class TProbeMultiColumn : public TLoomMultiColumnDropDown
{
public:
    using TLoomMultiColumnDropDown::TLoomMultiColumnDropDown;
    using TLoomMultiColumnDropDown::AdjustDropDownHeight;
    void TableChar(QChar c) { ControlKeyPress(c); }
};

// Each test gets a shown form with an empty multi-column edit, a fixed screen area and a count of
// selections. The tests add columns and items, call EndUpdate, and then send keys to the edit
// itself or, once the list is open, to its grid. Item index, text and grid row are then compared,
// as all three must agree.
class MultiColumn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TProbeMultiColumn(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Edit->OnSelect = [this](TObject *) { ++Selects; };
        Form->Show();
    }
    // Frees the edit along with the form, but leaves both pointers as they were; a test that calls
    // this itself must call SetUp before it goes on.
    void TearDown() override { delete Form; }
    // Makes two columns, with the given text in the first and a plain "n" in the second. EndUpdate
    // comes last, when columns and items are complete.
    void Fill(std::initializer_list<const char *> lookups)
    {
        Edit->Columns()->Add()->SetHeader(QStringLiteral("Name"));
        Edit->Columns()->Add()->SetHeader(QStringLiteral("Note"));
        for (const char *t : lookups)
            Edit->Items()->AddTexts({QString::fromUtf8(t), QStringLiteral("n")});
        Edit->EndUpdate();
    }

    TStillClock Clock;
    TForm *Form = nullptr;
    TProbeMultiColumn *Edit = nullptr;
    int Selects = 0;
};

TEST_F(MultiColumn, PagesStepByTenWithinTheItems)
{
    for (int i = 0; i < 30; ++i)
        Edit->Items()->AddTexts({QStringLiteral("item %1").arg(i)});
    Edit->EndUpdate();
    struct Case
    {
        int From;
        WORD Key;
        int To;
    };
    // A page is ten items and is cut off at the ends: 25 + 10 would be 35 and stops at 29, 5 - 10
    // stops at 0, and 12 - 10 gives 2. With nothing chosen (-1), both Page Down and Down go to
    // item 0, not a page further.
    const Case cases[] = {{25, VK_NEXT, 29}, {5, VK_PRIOR, 0},  {-1, VK_NEXT, 0}, {12, VK_PRIOR, 2},
                          {-1, VK_DOWN, 0},  {29, VK_DOWN, 29}, {3, VK_UP, 2},    {0, VK_UP, 0}};
    for (const Case &c : cases) {
        Edit->SetItemIndex(c.From);
        Press(Edit, c.Key);
        EXPECT_EQ(Edit->ItemIndex(), c.To) << c.From << " key " << c.Key;
    }
    // The last case ended on item 0, so this checks that the text has followed the steps.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("item 0"));
    Edit->SetItemIndex(30);
    EXPECT_EQ(Edit->ItemIndex(), 0) << "past the items: ignored";
    Edit->SetItemIndex(-1);
    EXPECT_EQ(Edit->RawText(), QString());
}

TEST_F(MultiColumn, PopUpHeightAndColumnWidths)
{
    // Header and footer are hidden so that only the rows decide the height.
    Edit->DropDownHeader()->SetVisible(false);
    Edit->DropDownFooter()->SetVisible(false);
    int h = 200;
    Edit->AdjustDropDownHeight(h);
    EXPECT_EQ(h, 181);
    // Tries the division by the row height at its worst value; the height asked for must then come
    // back unchanged.
    Edit->DropDownRowHeight = 0;
    h = 200;
    Edit->AdjustDropDownHeight(h);
    EXPECT_EQ(h, 200) << "a zero row height must not divide";
    Edit->DropDownRowHeight = 22;

    for (int w : {50, 50, 100})
        Edit->Columns()->Add()->SetWidth(w);
    Edit->Items()->AddTexts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Edit->EndUpdate();
    Edit->DropDownAutoWidth = false;
    // The widths 50, 50 and 100 add up to 200 and are stretched in proportion: times 1.5 they give
    // 75, 75 and 150, which is 300 of the 302.
    Edit->SetDropDownWidth(302);
    Edit->ShowDropDown();
    ASSERT_TRUE(Edit->DroppedDown());
    ASSERT_EQ(Edit->DropDownForm()->Width(), 302);
    EXPECT_EQ(Edit->Grid()->ColWidths(0), 75);
    EXPECT_EQ(Edit->Grid()->ColWidths(1), 75);
    EXPECT_EQ(Edit->Grid()->ColWidths(2), 150);
    // Row 0 of the grid is the heading, so item i stands in row i + 1.
    EXPECT_EQ(Edit->Grid()->Row(), 1) << "nothing chosen: the first row is current";
    EXPECT_EQ(Edit->ItemIndex(), -1) << "... without choosing it";
}

TEST_F(MultiColumn, SearchInTheOpenTable)
{
    Fill({"Apple", "Berry", "Beet"});
    Edit->ShowDropDown();
    struct Step
    {
        char16_t Key;
        int Item;
        const char *Entry;
    };
    // B finds Berry, and BE stays on it although Beet fits too, because the first match wins. No
    // text begins with BEX, so the entry is emptied while the item stays, and A then starts a new
    // entry.
    const Step steps[] = {{u'B', 1, "B"}, {u'E', 1, "BE"}, {u'X', 1, ""}, {u'A', 0, "A"}};
    for (const Step &s : steps) {
        Edit->TableChar(QChar(s.Key));
        EXPECT_EQ(Edit->ItemIndex(), s.Item) << char(s.Key);
        EXPECT_EQ(Edit->LookupEntry(), QString::fromLatin1(s.Entry)) << char(s.Key);
    }
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Apple"));
    EXPECT_EQ(Edit->Grid()->Row(), 1);
    Edit->CaseSensitive = true;
    // Berry and Beet begin with a capital B, so the small letter finds nothing and Apple stays
    // chosen.
    Edit->TableChar(QChar(u'b'));
    EXPECT_EQ(Edit->ItemIndex(), 0) << "case-sensitive: no item begins with b";
}

TEST_F(MultiColumn, TableKeysChooseAndCancel)
{
    Fill({"Apple", "Berry", "Beet"});
    Edit->SetItemIndex(0);
    Edit->ShowDropDown();
    // Goes to the grid and not to the edit, as the open table handles the keys here.
    Press(Edit->Grid(), VK_DOWN);
    EXPECT_EQ(Edit->ItemIndex(), 1) << "the edit follows the table";
    Press(Edit->Grid(), VK_ESCAPE);
    EXPECT_FALSE(Edit->DroppedDown());
    // Escape gives back the item that was chosen when the list opened, and the text with it.
    EXPECT_EQ(Edit->ItemIndex(), 0);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Apple"));
    Edit->ShowDropDown();
    Press(Edit->Grid(), VK_DOWN);
    Press(Edit->Grid(), VK_DOWN);
    // Two steps lead from item 0 to item 2; Enter keeps that item, where Escape would have dropped
    // it.
    Press(Edit->Grid(), VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 2);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Beet"));
}

TEST_F(MultiColumn, AutoSizedColumnTakesTheWidestText)
{
    TDropDownColumn *col = Edit->Columns()->Add();
    col->SetAutoSize(true);
    TBitmap scratch(1, 1);
    // The scratch canvas must have the column's own font, or its text width would not match the
    // one the column is sized by.
    scratch.Canvas()->SetFont(*col->Font());
    // Two texts: the narrower and the wider; the column is the wider + 6.
    const QString narrow = QStringLiteral("ab"), wide = QStringLiteral("abcdefghij");
    Edit->Items()->AddTexts({narrow});
    Edit->Items()->AddTexts({wide});
    Edit->Items()->Add();   // no text: counts 0
    Edit->EndUpdate();
    Edit->ShowDropDown();
    EXPECT_EQ(Edit->Columns()->Items(0)->Width(), scratch.Canvas()->TextWidth(wide) + 6);
}

// The selected row is drawn as one selection across the columns: closed at
// the left in the first column, at the right in the last. In a list of one
// column both ends close in that one cell (end kind 0). Judged by the pixels
// of the open list: the selection's border colour (#D3D78D for the default
// look) down the cell's left and right edges.
TEST_F(MultiColumn, ASingleColumnListClosesTheSelectionAtBothEndsOfItsCell)
{
    struct Case
    {
        const char *What;
        int Columns;
        bool LeftEnd, RightEnd;
    };
    const Case cases[] = {{"one column", 1, true, true}, {"the first of two columns", 2, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Columns and items of the case before would otherwise remain. The old form is deleted
        // first, and the last one is left to the test framework's own TearDown.
        TearDown();
        SetUp();
        for (int i = 0; i < c.Columns; ++i)
            Edit->Columns()->Add()->SetWidth(120);
        // Each item has two texts even in the case with one column, where the second has no column
        // to go to.
        for (const char *t : {"a", "b", "c"})
            Edit->Items()->AddTexts({QString::fromLatin1(t), QStringLiteral("n")});
        Edit->EndUpdate();
        Edit->SetItemIndex(1);
        Edit->ShowDropDown();
        ASSERT_TRUE(Edit->DroppedDown());
        TCustomGrid *grid = Edit->Grid();
        const int row = grid->Row();
        ASSERT_EQ(row, 2) << "the chosen item's row is current";
        const QImage shown = grid->ScrollArea()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TRect r = grid->CellRect(0, row);
        // Halfway down the cell, clear of the selection's upper and lower border lines, which
        // would match at any x.
        const int mid = (r.Top + r.Bottom) / 2;
        const QRgb border = qRgb(0xD3, 0xD7, 0x8D);
        EXPECT_EQ(shown.pixel(r.Left, mid) == border, c.LeftEnd) << "the left edge";
        // Right is one past the cell, so this looks at the last pixel but one. With two columns
        // the selection runs on into the next cell and no border may show here.
        EXPECT_EQ(shown.pixel(r.Right - 2, mid) == border, c.RightEnd) << "the right edge";
    }
}

TEST_F(MultiColumn, RaggedItemsAndCompletion)
{
    Edit->Columns()->Add();
    Edit->Columns()->Add();
    // Lookup goes by the second column, for which item 0 has no text at all.
    Edit->SetLookupColumn(1);
    Edit->Items()->AddTexts({QStringLiteral("only one text")});
    Edit->Items()->AddTexts({QStringLiteral("x"), QStringLiteral("alpha")});
    Edit->EndUpdate();
    EXPECT_EQ(Edit->GetItemIndex(QStringLiteral("alpha")), 1);
    EXPECT_EQ(Edit->GetItemIndex(QString()), -1) << "a missing text is not an empty one";
    QString found;
    // FindLookup needs only the beginning and ignores case, so "AL" finds "alpha"; GetItemIndex
    // above was given the whole text.
    EXPECT_EQ(Edit->FindLookup(QStringLiteral("AL"), found), 1);
    Edit->SetItemIndex(0);
    // Item 0 can be chosen, but with no text in the lookup column the edit stays empty.
    EXPECT_EQ(Edit->RawText(), QString());
    Edit->SetItemIndex(-1);
    // One typed letter is completed to the full text and chooses its item.
    Edit->KeyStroke('A', 0, QChar(u'a'), nullptr);
    Edit->KeyRelease('A', 0, nullptr);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("alpha"));
    EXPECT_EQ(Edit->ItemIndex(), 1);
    Edit->ShowDropDown();
    // The heading row and two items.
    EXPECT_EQ(Edit->Grid()->RowCount(), 3);
    // Paints item 0 with its missing second text; nothing is compared, the drawing just has to
    // come through.
    Edit->Grid()->Repaint();
}

// Enter in the edit with ReturnIsTab moves the focus on and is no character:
// neither the key-press event nor, without default handling, the dialog's
// default button hears it.
TEST_F(MultiColumn, ReturnIsTabMovesOnWithoutAnEnterCharacter)
{
    Fill({"Apple", "Berry"});
    Edit->SetLookupColumn(0);
    // Made after the edit, so it is the next control for the focus to go to.
    auto *next = new TEdit(Form);
    next->SetParent(Form);
    next->SetBounds(10, 100, 100, 21);
    auto *ok = new TButton(Form);
    ok->SetParent(Form);
    ok->SetBounds(10, 200, 75, 25);
    // A default button normally answers Enter in a dialog, so a click counted here would show that
    // the key had got through.
    ok->SetDefault(true);
    int oks = 0, enters = 0;
    ok->OnClick = [&](TObject *) { ++oks; };
    Edit->OnKeyPress = [&](TObject *, QChar &k) {
        if (k == QChar(u'\r'))
            ++enters;
    };
    Edit->SetReturnIsTab(true);
    Edit->SetDefaultHandling(false);
    Edit->SetFocus();
    // Lets the focus change take effect before the text is set and the key is sent.
    QApplication::processEvents();
    Edit->SetText(QStringLiteral("apple"));
    Edit->KeyStroke(VK_RETURN, 0, QChar(u'\r'), nullptr);
    Edit->KeyRelease(VK_RETURN, 0, nullptr);
    // Runs the event loop a few times so that anything queued by the key has arrived before the
    // checks.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(Edit->Text(), QStringLiteral("Apple")) << "the lookup text as the list writes it";
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(oks, 0);
}

} // namespace
