// Editing cells: opening the editor by typing, Enter, F2 or a click; storing
// through SetEditText; Escape; moves and focus changes that store first.

#include "grid_test_util.h"

#include <QPlainTextEdit>
#include <functional>

using namespace gridtest;

namespace {

// Fixture for the editing tests: a 6 x 20 grid with goEditing on, whose OnSetEditText handler logs
// each store. The tests begin at cell 1,1, so text typed straight after SetUp belongs to that
// cell.
class GridEditing : public GridFixture<>
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Grid->SetColCount(6);
        Grid->SetRowCount(20);
        Grid->SetOptions(Grid->Options() + goEditing);
        // Logs a store as "column,row=text", so typing abc in cell 1,1 gives "1,1=abc".
        // Grid->Row() is read inside the handler because only there can a test tell whether the
        // current cell had already moved.
        Grid->OnSetEditText = [this](TObject *, int c, int r, const QString &v) {
            Stored.push_back(QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(v));
            StoredAtRow.push_back(Grid->Row());
        };
        ShowFocused();
    }
    // The grid keeps its editor after closing it, so the text can still be read while the editor
    // is hidden.
    TInplaceEdit *Editor() const { return Grid->InplaceEditor(); }
    // The null check covers a grid that has no editor yet.
    bool EditorShown() const { return Editor() && Editor()->Visible(); }

    std::vector<QString> Stored;
    std::vector<int> StoredAtRow;
};

TEST_F(GridEditing, TypingOpensTheEditorWithTheTypedText)
{
    // The cell starts with a text so that the test can tell replacing from appending: typing abc
    // gives "abc", not "oldabc".
    Grid->SetCells(1, 1, QStringLiteral("old"));
    TypeText(QStringLiteral("abc"));
    ASSERT_TRUE(EditorShown());
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("abc"));
    EXPECT_TRUE(Editor()->Focused());
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("old")) << "nothing is stored while typing";
    // The editor covers the cell, leaving its grid lines in view.
    const TRect cell = Grid->CellRect(1, 1);
    EXPECT_EQ(Editor()->BoundsRect(), cell);
}

TEST_F(GridEditing, EnterStoresThroughSetEditTextAndCloses)
{
    TypeText(QStringLiteral("abc"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Comparing the whole list also proves that Enter stores once, not once per key or again on
    // closing.
    EXPECT_EQ(Stored, (std::vector<QString>{QStringLiteral("1,1=abc")}));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("abc"));
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_TRUE(Grid->Focused());
    // Enter closes the editor but does not step to the next row.
    EXPECT_EQ(Grid->Row(), 1);
    // Enter on the grid opens it again with the cell's text, all selected.
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("abc"));
    EXPECT_EQ(Editor()->SelLength(), 3);
}

TEST_F(GridEditing, EscapeRestoresTheOldText)
{
    Grid->SetCells(1, 1, QStringLiteral("old"));
    TypeText(QStringLiteral("xyz"));
    // The key carries character 27, the escape character, as its text, as a real key press would.
    Key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("old"));
    // Escape puts the cell's text back into the hidden editor too, so no later store can pick up
    // "xyz".
    EXPECT_EQ(Editor()->Text(), QStringLiteral("old"));
    EXPECT_TRUE(Grid->Focused());
    // F2 opens on the cell's text with the caret at its end.
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->SelLength(), 0);
    EXPECT_EQ(Editor()->CaretPos(), 3);
    // The editor now holds "older"; the second Escape must drop that as well, this time after an
    // F2 opening.
    TypeText(QStringLiteral("er"));
    Key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("old"));
}

TEST_F(GridEditing, MovingTheCellStoresTheEditorsTextFirst)
{
    TypeText(QStringLiteral("new"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Stored, (std::vector<QString>{QStringLiteral("1,1=new")}));
    // The handler saw row 1 although the key leads to row 2, so the store ran before the move. A
    // store after the move would log row 2 here.
    EXPECT_EQ(StoredAtRow, (std::vector<int>{1})) << "stored while the old cell was current";
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_FALSE(EditorShown());

    TypeText(QStringLiteral("by click"));
    // The Down key left the current cell at 1,2, so this text belongs there and not in the clicked
    // cell 3,4.
    ClickCell(*Grid, 3, 4);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("by click"));
    EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), (TGridCoord{3, 4}));

    TypeText(QStringLiteral("by code"));
    // SetRow stores the open edit just as a key or a click does. SetSelection, used in the layout
    // test below, does not.
    Grid->SetRow(6);
    EXPECT_EQ(Grid->Cells(3, 4), QStringLiteral("by code"));
}

TEST_F(GridEditing, ARefusedMoveKeepsTheEditAndStoresNothing)
{
    // Refuses row 2 only, which is the row the Down key asks for from row 1.
    Grid->OnSelectCell = [](TObject *, int, int r, bool &can) { can = r != 2; };
    TypeText(QStringLiteral("kept"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_TRUE(EditorShown());
    // The veto has to be asked before the store. With the order turned round, the cell would be
    // overwritten although the move never happened.
    EXPECT_TRUE(Stored.empty());
}

TEST_F(GridEditing, TabWithGoTabsStoresAndMovesOn)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    TypeText(QStringLiteral("t"));
    // The key is pressed while the editor is open, so it has to reach the grid's Tab handling from
    // there.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("t"));
    EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(GridEditing, LeavingTheGridStoresTheText)
{
    // A second control that can take the focus, so that the grid and its editor both lose it.
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 330, 100, 20);
    TypeText(QStringLiteral("gone"));
    other->SetFocus();
    // Lets queued events run before the result is checked.
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("gone"));
    EXPECT_FALSE(EditorShown());
}

TEST_F(GridEditing, AClickOnTheCurrentCellOpensTheEditor)
{
    Grid->SetCells(2, 3, QStringLiteral("cell"));
    // The first click only makes 2,3 the current cell. The second finds it current already and
    // opens the editor.
    ClickCell(*Grid, 2, 3);
    EXPECT_FALSE(EditorShown());
    ClickCell(*Grid, 2, 3);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("cell"));
}

TEST_F(GridEditing, APressInTheEditorRightAfterTheOpeningClickIsADoubleClick)
{
    ClickCell(*Grid, 1, 1); // the current cell: opens the editor
    ASSERT_TRUE(EditorShown());
    int doubles = 0;
    Editor()->OnDblClick = [&](TObject *) { ++doubles; };
    QWidget *vp = Editor()->Widget()->viewport();
    // The press is built by hand and sent straight to the editor's viewport, so it follows the
    // opening click at once. sendEvent delivers it before returning and does not take ownership,
    // so the same stack object can be sent twice.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &press);
    EXPECT_EQ(doubles, 1);
    // Later presses are plain ones.
    QCoreApplication::sendEvent(vp, &press);
    QApplication::processEvents();
    EXPECT_EQ(doubles, 1);
}

TEST_F(GridEditing, OneEditorServesEveryEdit)
{
    TypeText(QStringLiteral("a"));
    // Kept to compare addresses: the second edit, in another cell, must reuse this object and not
    // create a new one.
    TInplaceEdit *first = Editor();
    Key(Qt::Key_Down);
    TypeText(QStringLiteral("b"));
    EXPECT_EQ(Editor(), first);
    EXPECT_EQ(Editor()->Parent(), Grid);
}

TEST_F(GridEditing, GoEditingCanBeSwitchedPerCell)
{
    // Editing only in column 1, switched as the current cell moves.
    Grid->OnSelectCell = [this](TObject *, int c, int, bool &) {
        // The handler changes the options while the grid is still asking about the move. It leaves
        // the bool alone, so the move itself goes ahead.
        Grid->SetOptions(c == 1 ? Grid->Options() + goEditing : Grid->Options() - goEditing);
    };
    Grid->SetCol(2);
    // Column 2 has just switched goEditing off, so this key must open nothing.
    TypeText(QStringLiteral("x"));
    EXPECT_FALSE(EditorShown());
    Grid->SetCol(1);
    TypeText(QStringLiteral("y"));
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("y"));
}

TEST_F(GridEditing, WithAlwaysShowEditorTheEditorFollowsTheCurrentCell)
{
    Grid->SetCells(1, 2, QStringLiteral("second"));
    // Setting the option on a focused grid shows the editor at once, with no key or click.
    Grid->SetOptions(Grid->Options() + goAlwaysShowEditor);
    ASSERT_TRUE(EditorShown());
    TypeText(QStringLiteral("first"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("first"));
    ASSERT_TRUE(EditorShown());
    // One Down key does two things: it stores "first" in row 1 and loads row 2's text into the
    // editor, which stays open.
    EXPECT_EQ(Editor()->Text(), QStringLiteral("second"));
    // Enter does not close it; it toggles the selection of the text.
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(EditorShown());
}

TEST_F(GridEditing, RowSelectNeverShowsTheEditor)
{
    Grid->SetOptions(Grid->Options() + goRowSelect);
    TypeText(QStringLiteral("a"));
    EXPECT_FALSE(EditorShown());
    // goEditing is still set, but row selection wins. The selection spans columns 1 to 5, all the
    // scrolling columns of the 6.
    EXPECT_EQ(Grid->Selection(), GridRect(1, 1, 5, 1));
}

TEST_F(GridEditing, TheEditTextHookFeedsTheEditor)
{
    Grid->SetCells(1, 1, QStringLiteral("raw"));
    // The hook gets the cell's text by reference and may change what the editor shows: "raw" in
    // the cell becomes "RAW" in the editor.
    Grid->OnGetEditText = [](TObject *, int, int, QString &v) { v = v.toUpper(); };
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("RAW"));
}

// Code that moves the current cell leaves the editor where it was; the next
// layout change (width, size, column move) must store what was typed into the
// cell it was typed in before the editor follows the current cell.
TEST_F(GridEditing, LayoutChangesAfterACodeMoveStoreTheTypedText)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TStringGrid &)> Change;
    };
    // The changes touch only columns 3 to 5, so cells 1,1 and 2,2, which the loop checks, keep
    // their indexes.
    const TCase cases[] = {
        {"column width", [](TStringGrid &g) { g.SetColWidths(3, g.ColWidths(3) + 7); }},
        {"control size", [](TStringGrid &g) { g.SetBounds(g.Left(), g.Top(), g.Width() + 20, g.Height() + 10); }},
        {"column move", [](TStringGrid &g) { g.MoveColumn(4, 5); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round starts again at cell 1,1 with an empty cell and an empty log, since the round
        // before left "abc" in both.
        Grid->SetSelection(GridRect(1, 1, 1, 1));
        Grid->SetCells(1, 1, QString());
        Stored.clear();
        TypeText(QStringLiteral("abc"));
        ASSERT_TRUE(EditorShown());
        // Moves the current cell without storing, so the editor still holds the text of 1,1 while
        // 2,2 is current.
        Grid->SetSelection(GridRect(2, 2, 2, 2));
        c.Change(*Grid);
        EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("abc"));
        EXPECT_EQ(Stored, (std::vector<QString>{QStringLiteral("1,1=abc")}));
        // Storing by the current cell instead of the edited one would put "abc" here.
        EXPECT_EQ(Grid->Cells(2, 2), QString());
        // Closes an editor that may still be open, so that the next round's typing opens a fresh
        // one.
        Key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    }
}

} // namespace
