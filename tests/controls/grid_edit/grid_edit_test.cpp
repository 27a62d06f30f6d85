// Editing cells of the table control through real key and mouse events: the
// text editor with validation and the end-of-edit notices, the combo and
// check-box cells, typed characters, the TAB walk and the editor's safety
// when its row or grid goes away.

#include "platform/grid/grid_test_util.h"

#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/cell_editors/grid_editors.h"
#include "controls/cell_editors/register_cell_editors.h"
#include "controls/grid/edit/cell_editor_registry.h"
#include "support/fake_services.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/edit/loom_inplace_edit.h"
#include "controls/editors/dropdown/dropdown_edit.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QScreen>

using namespace gridtest;

namespace {

// A column grid as the table dialogs use it: no goEditing in the stored
// options, column 1 read-only, column 2 edNormal, column 3 edComboList with
// A, B, C, column 4 a data check box, column 5 edNormal.
class GridEdit : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 400);
        Grid = new TLoomColumnGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 600, 300);
        Grid->SetColCount(6);
        Grid->SetRowCount(8);
        Grid->SetOptions(Grid->Options() - goEditing);
        Grid->Columns()->Items(1)->SetReadOnly(true);
        Grid->Columns()->Items(3)->SetEditor(edComboList);
        for (const char *s : {"A", "B", "C"})
            Grid->Columns()->Items(3)->ComboItems()->Add(QString::fromLatin1(s));
        Grid->Columns()->Items(4)->SetEditor(edDataCheckBox);
        for (int r = 1; r < 8; ++r) {
            Grid->SetCells(1, r, QStringLiteral("ro%1").arg(r));
            Grid->SetCells(2, r, QStringLiteral("old%1").arg(r));
            Grid->SetCells(3, r, QStringLiteral("A"));
            Grid->SetCells(4, r, QStringLiteral("N"));
        }
        Grid->OnCellValidate = [this](TObject *, int c, int r, QString &v, bool &valid) {
            Log.push_back(QStringLiteral("validate %1,%2,%3").arg(c).arg(r).arg(v));
            if (Refuse) {
                valid = false;
                if (!Replacement.isEmpty())
                    v = Replacement;
            }
        };
        Grid->OnEditCellDone = [this](TObject *, int c, int r) {
            Log.push_back(QStringLiteral("done %1,%2").arg(c).arg(r));
        };
        Grid->OnKeyPress = [this](TObject *, QChar &k) {
            if (k.unicode() == 13)
                Log.push_back(QStringLiteral("enter"));
        };
        Grid->OnComboChange = [this](TObject *, int c, int r, int i, const QString &s) {
            Log.push_back(QStringLiteral("combo %1,%2,%3,%4").arg(c).arg(r).arg(i).arg(s));
        };
        Grid->OnCheckBoxClick = [this](TObject *, int c, int r, bool state) {
            Log.push_back(QStringLiteral("check %1,%2,%3").arg(c).arg(r).arg(state));
        };
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    TInplaceEdit *Editor() const { return Grid->InplaceEditor(); }
    bool EditorShown() const { return Editor() && Editor()->Visible(); }
    QComboBox *ComboWidget() const { return Grid->Combobox() ? Grid->Combobox()->Widget() : nullptr; }
    std::string Joined() const
    {
        QStringList all(Log.begin(), Log.end());
        return all.join(QStringLiteral(" | ")).toStdString();
    }
    int Count(const QString &prefix) const
    {
        return int(std::count_if(Log.begin(), Log.end(), [&](const QString &s) { return s.startsWith(prefix); }));
    }

    TForm *Form = nullptr;
    TLoomColumnGrid *Grid = nullptr;
    std::vector<QString> Log;
    bool Refuse = false;
    QString Replacement;
};

TEST_F(GridEdit, TypedTextIsValidatedOnceStoredAndToldDoneAfterTheEnterHandler)
{
    ClickCell(*Grid, 2, 1);
    ASSERT_EQ(Grid->Col(), 2);
    EXPECT_TRUE(Grid->Options().Contains(goEditing)) << "the gate switches editing on for a writable column";
    TypeText(QStringLiteral("x"));
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("x"));
    TypeText(QStringLiteral("yz"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("xyz"));
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("validate 2,1,xyz"), QStringLiteral("enter"),
                                         QStringLiteral("done 2,1")}));
    EXPECT_TRUE(Grid->GridModified());
    EXPECT_EQ(Grid->Row(), 1) << "no advance without AdvanceOnEnter";
}

TEST_F(GridEdit, EscapeRestoresTheTextTheCellHad)
{
    ClickCell(*Grid, 2, 1);
    TypeText(QStringLiteral("typed"));
    ASSERT_EQ(Grid->Cells(2, 1), QStringLiteral("typed")) << "the cell follows its editor while typing";
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("old1"));
    EXPECT_EQ(Count(QStringLiteral("validate")), 0);
    EXPECT_EQ(Count(QStringLiteral("done 2,1")), 1);
}

TEST_F(GridEdit, ARefusedValueKeepsTheEditorOpenWithTheTypedText)
{
    Refuse = true;
    ClickCell(*Grid, 2, 1);
    TypeText(QStringLiteral("bad"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("bad"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("old1"));
    EXPECT_FALSE(Grid->LastValidation());
    EXPECT_FALSE(Grid->GridModified()) << "a refused value marks nothing modified";
    EXPECT_EQ(Count(QStringLiteral("validate")), 1) << "the Enter character does not validate again";
    EXPECT_EQ(Count(QStringLiteral("done")), 0);
    // Leaving the cell validates again and stays when refused.
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 1);
    // A handler that corrects the value: the editor shows the correction.
    Replacement = QStringLiteral("0");
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Text(), QStringLiteral("0"));
    Refuse = false;
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("0"));
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Count(QStringLiteral("done 2,1")), 1);
}

TEST_F(GridEdit, LeavingACellValidatesItAndReadOnlyColumnsOpenNothing)
{
    ClickCell(*Grid, 2, 1);
    TypeText(QStringLiteral("moved"));
    ClickCell(*Grid, 1, 3);
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("moved"));
    EXPECT_EQ(Count(QStringLiteral("validate 2,1,moved")), 1);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_FALSE(Grid->Options().Contains(goEditing)) << "the gate switches editing off for a read-only column";
    TypeText(QStringLiteral("q"));
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("ro3"));
    // An unchanged text is accepted without asking.
    Log.clear();
    ClickCell(*Grid, 2, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Count(QStringLiteral("validate")), 0);
}

TEST_F(GridEdit, TypingAnyUnicodeLetterStartsAnEditWithIt)
{
    for (const QString &ch : {QStringLiteral("\u00e9"), QStringLiteral("\u20ac"), QStringLiteral("\u0416")}) {
        ClickCell(*Grid, 2, 2);
        Press(0, Qt::NoModifier, ch);
        QApplication::processEvents();
        ASSERT_TRUE(EditorShown()) << ch.toStdString();
        EXPECT_EQ(Editor()->Text(), ch);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->Cells(2, 2), ch);
    }
}

TEST_F(GridEdit, ComboListOpensOnItsItemAndReportsAChoiceOnce)
{
    ClickCell(*Grid, 3, 2);
    Key(Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_NE(ComboWidget(), nullptr);
    ASSERT_TRUE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Combobox()->ItemIndex(), 0);
    EXPECT_EQ(Count(QStringLiteral("combo")), 0) << "a cell holding an item opens without a change";
    Key(Qt::Key_Down);
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("combo 3,2,1,B")}));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("B"));
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Count(QStringLiteral("validate 3,2,B")), 1);
    EXPECT_EQ(Count(QStringLiteral("done 3,2")), 1);
    EXPECT_TRUE(Grid->Focused());
}

// Typing into a free-text combo cell tells each change twice: as the
// combo's change and as an edit change reaching the grid. An item picked in
// a list cell is told once (above).
TEST_F(GridEdit, TypingInAFreeTextComboTellsEachChangeTwice)
{
    Grid->Columns()->Items(5)->SetEditor(edComboEdit);
    for (const char *s : {"X", "Y"})
        Grid->Columns()->Items(5)->ComboItems()->Add(QString::fromLatin1(s));
    int objectEvents = 0;
    Grid->OnComboObjectChange = [&](TObject *, int, int, int, const QString &, TObject *) { ++objectEvents; };
    ClickCell(*Grid, 5, 1);
    Log.clear();
    TypeText(QStringLiteral("ab"));
    QApplication::processEvents();
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("combo 5,1,-1,a"), QStringLiteral("combo 5,1,-1,a"),
                                         QStringLiteral("combo 5,1,-1,ab"), QStringLiteral("combo 5,1,-1,ab")}));
    EXPECT_EQ(objectEvents, 2) << "the object event once per change";
}

// Completion in a free-text combo cell: a prefix typed in any case is
// completed from the column's items and chooses that item, the text keeping
// the case typed; a prefix only the grid's lookup list knows is completed
// without choosing an item; Backspace completes nothing.
TEST_F(GridEdit, CompletionChoosesTheItemItCompletesInAnyCaseTyped)
{
    Grid->Columns()->Items(5)->SetEditor(edComboEdit);
    for (const char *s : {"Alpha", "Bravo"})
        Grid->Columns()->Items(5)->ComboItems()->Add(QString::fromLatin1(s));
    Grid->SetLookup(true);
    Grid->LookupItems()->Add(QStringLiteral("Zulu"));
    constexpr int NotAsked = -2; // what Backspace leaves chosen is the platform list's own
    struct TCase
    {
        const char *Typed;
        bool Backspace;
        const char *Text;
        int Index;
        int SelStart, SelLength;
    } const cases[] = {
        {"br", false, "bravo", 1, 2, 3},
        {"Br", false, "Bravo", 1, 2, 3},
        {"ALP", false, "ALPha", 0, 3, 2},
        {"zu", false, "zulu", -1, 2, 2},
        {"bra", true, "bra", NotAsked, 3, 0},
    };
    int row = 1;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        Grid->SetCells(5, row, QString());
        ClickCell(*Grid, 5, row);
        TypeText(QString::fromLatin1(c.Typed));
        if (c.Backspace)
            Key(Qt::Key_Backspace);
        ASSERT_TRUE(Grid->Combobox()->Visible());
        EXPECT_EQ(Grid->Combobox()->Text(), QString::fromLatin1(c.Text));
        if (c.Index != NotAsked) {
            EXPECT_EQ(Grid->Combobox()->ItemIndex(), c.Index);
        }
        EXPECT_EQ(Grid->Combobox()->SelStart(), c.SelStart);
        EXPECT_EQ(Grid->Combobox()->SelLength(), c.SelLength);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->Cells(5, row), QString::fromLatin1(c.Text));
        ++row;
    }
}

// The check-box editor (edCheckBox): one Space turns it once, the next back;
// Escape and Enter close it and leave the cell's text as it was.
TEST_F(GridEdit, TheCheckBoxEditorTurnsOncePerSpaceAndStoresNothing)
{
    Grid->Columns()->Items(5)->SetEditor(edCheckBox);
    Grid->SetCells(5, 2, QStringLiteral("caption"));
    TCheckBox *box = nullptr;
    for (int close : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(close);
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 5, 2);
        Key(Qt::Key_F2);
        box = CellEditorsOf(*Grid).GridCheckBox();
        ASSERT_TRUE(box->Visible());
        ASSERT_FALSE(box->Checked());
        EXPECT_EQ(box->Caption(), QStringLiteral("caption"));
        Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_TRUE(box->Checked());
        Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_FALSE(box->Checked());
        Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        Key(close, Qt::NoModifier, close == Qt::Key_Return ? QStringLiteral("\r") : QString());
        EXPECT_FALSE(box->Visible());
        EXPECT_EQ(Grid->Cells(5, 2), QStringLiteral("caption"));
    }
}

// A spin column's range and step are what the keys meet in its cells: Up
// and Down step by the column's step and stop at its bounds; a column left
// at the default range (0 to 0) bounds nothing, and one column's range does
// not follow the editor into another column.
TEST_F(GridEdit, ASpinColumnsRangeAndStepHoldForTheKeysInItsCells)
{
    TGridColumnItem *limited = Grid->Columns()->Items(5);
    limited->SetEditor(edSpinEdit);
    limited->SetSpinMin(10);
    limited->SetSpinMax(20);
    limited->SetSpinStep(5);
    Grid->Columns()->Items(2)->SetEditor(edSpinEdit);
    Grid->SetCells(5, 1, QStringLiteral("12"));
    Grid->SetCells(2, 1, QStringLiteral("99"));
    const auto shown = [this] { return Grid->SpinEdit() ? Grid->SpinEdit()->Text() : QStringLiteral("(none)"); };

    struct TStep {
        int Key;
        const char *Shows;
    };
    ClickCell(*Grid, 5, 1);
    Key(Qt::Key_F2);
    ASSERT_NE(Grid->SpinEdit(), nullptr);
    ASSERT_TRUE(Grid->SpinEdit()->Visible());
    ASSERT_EQ(shown(), QStringLiteral("12"));
    for (const TStep &s : {TStep{Qt::Key_Up, "17"}, TStep{Qt::Key_Up, "20"}, TStep{Qt::Key_Up, "20"},
                           TStep{Qt::Key_Down, "15"}, TStep{Qt::Key_Down, "10"}, TStep{Qt::Key_Down, "10"},
                           TStep{Qt::Key_Up, "15"}})
    {
        Key(s.Key);
        EXPECT_EQ(shown(), QString::fromLatin1(s.Shows)) << "after " << (s.Key == Qt::Key_Up ? "Up" : "Down");
    }
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(5, 1), QStringLiteral("15"));

    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->SpinEdit()->Visible());
    ASSERT_EQ(shown(), QStringLiteral("99"));
    for (const char *v : {"100", "101", "102"}) {
        Key(Qt::Key_Up);
        EXPECT_EQ(shown(), QString::fromLatin1(v)) << "no bound at the editor's own 100";
    }
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("102"));
}

// The list of a combo cell, opened and picked from with the mouse and with
// the keys: the grid tells it dropping down and closing up (row, then the
// real column); with DirectComboClose the pick ends the edit, asked about as
// Enter asks; without it the edit goes on.
class GridComboList : public GridEdit
{
protected:
    void SetUp() override
    {
        GridEdit::SetUp();
        // A hidden column left of the combo column: display 2 shows real column 3.
        Grid->HideColumn(1);
        Grid->OnComboDropDown = [this](TObject *, int r, int c) {
            Log.push_back(QStringLiteral("drop %1,%2 %3").arg(r).arg(c).arg(ListShown() ? "shown" : "hidden"));
        };
        Grid->OnComboCloseUp = [this](TObject *, int r, int c) {
            Log.push_back(QStringLiteral("closeup %1,%2 %3").arg(r).arg(c).arg(ListShown() ? "shown" : "hidden"));
        };
    }
    bool ListShown() const { return ComboWidget() && ComboWidget()->view()->isVisible(); }
    void OpenEditor(int row)
    {
        ClickCell(*Grid, 2, row);
        Key(Qt::Key_F2);
        QApplication::processEvents();
        ASSERT_TRUE(Grid->Combobox() && Grid->Combobox()->Visible());
    }
    // A press on the combo's arrow, as the user opens the list.
    void ClickArrow()
    {
        QWidget *w = ComboWidget();
        const QPoint at(w->width() - 6, w->height() / 2);
        Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void ClickItem(int i)
    {
        QAbstractItemView *view = ComboWidget()->view();
        const QPoint at = view->visualRect(view->model()->index(i, 0)).center();
        Mouse(view->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Mouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
};

TEST_F(GridComboList, WithoutDirectCloseAPickInTheListKeepsTheEditOpen)
{
    OpenEditor(2);
    ClickArrow();
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Joined(), "drop 2,3 hidden") << "told before the list shows";
    ClickItem(2);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Joined(), "drop 2,3 hidden | combo 3,2,2,C | closeup 2,3 hidden");
    EXPECT_TRUE(Grid->Combobox()->Visible()) << "the edit goes on";
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("A"));
    // Enter in the list opened with the keys is the combo's Enter: the pick
    // is validated and stored and the edit ends in the same press.
    Log.clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(ListShown());
    Key(Qt::Key_Up);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("B"));
    EXPECT_EQ(Joined(), "drop 2,3 hidden | combo 3,2,1,B | validate 3,2,B | closeup 2,3 hidden | done 3,2");
}

TEST_F(GridComboList, WithDirectCloseAPickEndsTheEditAfterTheListHasClosed)
{
    Grid->MouseActions()->SetDirectComboClose(true);
    OpenEditor(2);
    ClickArrow();
    ClickItem(2);
    QApplication::processEvents(); // the notice of the ended edit, posted by the close-up
    EXPECT_EQ(Joined(), "drop 2,3 hidden | combo 3,2,2,C | combo 3,2,2,C | validate 3,2,C | closeup 2,3 hidden | done 3,2");
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("C"));
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->Row(), 2) << "the current cell stays";

    // Refused: the edit stays open on the cell, which keeps its text.
    Refuse = true;
    Grid->SetInvalidEntryTitle(QStringLiteral("Wrong value"));
    Log.clear();
    OpenEditor(3);
    ClickArrow();
    ClickItem(1);
    EXPECT_EQ(Count(QStringLiteral("validate 3,3,B")), 1);
    EXPECT_EQ(Count(QStringLiteral("closeup 3,3")), 1);
    EXPECT_EQ(Count(QStringLiteral("done")), 0);
    EXPECT_TRUE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("A"));
    EXPECT_EQ(Grid->LastBalloon(), QStringLiteral("Wrong value\n"));
    Refuse = false;

    // A list closed by the editor's own closing key: the key's store, once.
    Log.clear();
    Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("A"));
    EXPECT_EQ(Count(QStringLiteral("validate")), 0);

    // Escape in the open list closes it on the item it opened on: the edit
    // ends with the cell as it was.
    OpenEditor(4);
    Log.clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(ListShown());
    Key(Qt::Key_Down);
    Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::processEvents();
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 4), QStringLiteral("A"));
    EXPECT_EQ(Joined(), "drop 4,3 hidden | combo 3,4,0,A | closeup 4,3 hidden | done 3,4");
}

// The grid going away while the close-up waits in the queue.
TEST_F(GridComboList, AGridDestroyedRightAfterAPickInTheList)
{
    Grid->MouseActions()->SetDirectComboClose(true);
    OpenEditor(2);
    ClickArrow();
    QAbstractItemView *view = ComboWidget()->view();
    const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
    Mouse(view->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Mouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    delete Form;
    Form = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("closeup")), 0);
}

// The grid knows its special editors only through the registered set: a
// program that registers none still edits text, and the special kinds fall
// back to the text editor instead of failing.
TEST_F(GridEdit, WithoutRegisteredCellEditorsTextStillEditsAndSpecialKindsFallBack)
{
    struct TUnregistered {
        TUnregistered() { RegisterCellEditorFactory(nullptr); }
        ~TUnregistered() { RegisterGridCellEditors(); }
    } unregistered;

    ClickCell(*Grid, 2, 1);
    TypeText(QStringLiteral("plain"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("plain"));

    ClickCell(*Grid, 3, 2);
    Key(Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(Grid->CellEditors(), nullptr);
    EXPECT_EQ(Grid->Combobox(), nullptr);
    ASSERT_TRUE(EditorShown()) << "the combo column opens the text editor";
    TypeText(QStringLiteral("Q"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("AQ")) << "F2 edits the cell's text as in any text cell";

    // The combo's item calls keep a list of their own.
    Grid->ClearComboString();
    Grid->AddComboString(QStringLiteral("X"));
    EXPECT_EQ(Grid->GetComboCount(), 1);
    EXPECT_TRUE(Grid->SetComboSelectionString(QStringLiteral("X")));
}

TEST_F(GridEdit, ComboListWithAnUnknownTextOrNoItemsNeverLosesTheCell)
{
    Grid->SetCells(3, 3, QStringLiteral("Z"));
    ClickCell(*Grid, 3, 3);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Combobox()->ItemIndex(), 0);
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("combo 3,3,0,A")}));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("Z")) << "Escape stores nothing";

    Grid->Columns()->Items(3)->ComboItems()->Clear();
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Combobox()->ItemIndex(), -1);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("Z"));
}

TEST_F(GridEdit, SpaceAndAClickToggleACheckCellAndReportTheSameColumn)
{
    // A hidden column left of the check column: display 3 shows real column 4.
    Grid->HideColumn(3);
    ASSERT_EQ(Grid->RealColIndex(3), 4);
    ClickCell(*Grid, 3, 2);
    EXPECT_EQ(Grid->Cells(4, 2), QStringLiteral("Y"));
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(Grid->Cells(4, 2), QStringLiteral("N"));
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("check 4,2,1"), QStringLiteral("check 4,2,0")}));
    // A read-only check column toggles neither way.
    Grid->Columns()->Items(4)->SetReadOnly(true);
    ClickCell(*Grid, 3, 3);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(Grid->Cells(4, 3), QStringLiteral("N"));
}

TEST_F(GridEdit, TabWalksTheEditableCellsAndWraps)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_TRUE(Grid->Combobox() && Grid->Combobox()->Visible()) << "the walk opens the editor of the cell reached";
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Col(), 4) << "a check cell is a stop too";
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Col(), 5);
    EXPECT_TRUE(EditorShown());
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(Grid->Col(), 2) << "read-only column 1 is no stop";
}

TEST_F(GridEdit, AnEditorOutlivesItsRowsWithoutTouchingThem)
{
    ClickCell(*Grid, 2, 7);
    TypeText(QStringLiteral("gone"));
    ASSERT_TRUE(EditorShown());
    Grid->SetRowCount(4);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->RowCount(), 4);
    // A list editor whose row is removed under it: closing stores nothing
    // into the row that moved up.
    Grid->SetCells(3, 3, QStringLiteral("C"));
    ClickCell(*Grid, 3, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->Combobox()->Visible());
    Key(Qt::Key_Down);
    ASSERT_EQ(Grid->Combobox()->ItemIndex(), 1);
    Grid->RemoveRows(2, 1);
    QApplication::processEvents();
    EXPECT_FALSE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("C"));
    // And the grid may go while an editor is open.
    ClickCell(*Grid, 3, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->Combobox()->Visible());
    delete Grid;
    Grid = nullptr;
    QApplication::processEvents();
}

TEST_F(GridEdit, AGridDestroyedWithItsTextEditorOpen)
{
    ClickCell(*Grid, 2, 1);
    TypeText(QStringLiteral("abc"));
    ASSERT_TRUE(EditorShown());
    delete Grid;
    Grid = nullptr;
    QApplication::processEvents();
}

TEST_F(GridEdit, PastedTextIsStoredOrRefusedByKind)
{
    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Editor()->SetText(QString());
    // More than 64 KB, words of 79 letters, with control characters.
    QString big;
    while (big.size() <= 64 * 1024)
        big += QString(79, u'x') + u' ';
    big[5] = QChar(7);
    big[6] = QChar(0x1b);
    big[7] = u'\t';
    QApplication::clipboard()->setText(big);
    Editor()->Perform(WM_PASTE);
    EXPECT_EQ(Editor()->Text(), big);
    EXPECT_EQ(Grid->Cells(2, 1), big) << "a paste reaches the cell at once";
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(2, 1), big);
    // A number column refuses the same text, and a number with a control
    // character in it; the cell keeps its value.
    Grid->Columns()->Items(5)->SetEditor(edNumeric);
    Grid->SetCells(5, 1, QStringLiteral("42"));
    ClickCell(*Grid, 5, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Editor()->SelectAll();
    Editor()->Perform(WM_PASTE);
    QApplication::clipboard()->setText(QStringLiteral("1\a2"));
    Editor()->Perform(WM_PASTE);
    EXPECT_EQ(Editor()->Text(), QStringLiteral("42"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(5, 1), QStringLiteral("42"));
}

// The clipboard keys typed in the editor are characters like any other: a
// kind that takes only digits (or only its valid characters) refuses Ctrl+V
// and Ctrl+X, so neither pastes nor cuts past its rule; Ctrl+C still copies.
// A decimal cell takes them while Ctrl is down, a text cell always.
TEST_F(GridEdit, ClipboardKeysFollowTheKindsCharacterRule)
{
    struct TCase
    {
        TEditorType kind;
        int key;
        char16_t ch;
        const char *before, *after, *clipboardAfter;
    } const cases[] = {
        {edNumeric, Qt::Key_V, 22, "", "", "77"},
        {edNumeric, Qt::Key_X, 24, "12", "12", "77"},
        {edNumeric, Qt::Key_C, 3, "12", "12", "12"},
        {edPositiveNumeric, Qt::Key_V, 22, "5", "5", "77"},
        {edValidChars, Qt::Key_V, 22, "", "", "77"},
        {edValidChars, Qt::Key_X, 24, "07", "07", "77"},
        {edFloat, Qt::Key_V, 22, "", "77", "77"},
        {edPositiveFloat, Qt::Key_X, 24, "1", "", "1"},
        {edNormal, Qt::Key_V, 22, "", "77", "77"},
        {edCapital, Qt::Key_X, 24, "ab", "", "ab"},
    };
    Grid->SetValidChars(QStringLiteral("07"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << ", character " << int(c.ch) << ", text "
                                        << c.before);
        Grid->Columns()->Items(5)->SetEditor(c.kind);
        Grid->SetCells(5, 1, QString::fromLatin1(c.before));
        ClickCell(*Grid, 5, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditorShown());
        Editor()->SelectAll();
        QApplication::clipboard()->setText(QStringLiteral("77"));
        Key(c.key, Qt::ControlModifier, QString(QChar(c.ch)));
        EXPECT_EQ(Editor()->Text(), QString::fromLatin1(c.after));
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.clipboardAfter));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->Cells(5, 1), QString::fromLatin1(c.after));
    }
}

TEST_F(GridEdit, ALetterTypedOnAListCellPicksTheItemItStarts)
{
    TScopedClock clock;
    const qint64 pause = TGridCombo::Type_Ahead_Interval_Ms + 1;
    // On the closed cell: the letter opens the list on its item.
    ClickCell(*Grid, 3, 2);
    TypeText(QStringLiteral("c"));
    ASSERT_TRUE(Grid->Combobox()->Visible());
    EXPECT_EQ(Grid->Combobox()->ItemIndex(), 2);
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("combo 3,2,2,C")}));
    // In the open list, after a pause: the next item starting with the
    // letter; none, nothing.
    clock.Advance(pause);
    TypeText(QStringLiteral("b"));
    EXPECT_EQ(Grid->Combobox()->ItemIndex(), 1);
    clock.Advance(pause);
    TypeText(QStringLiteral("z"));
    EXPECT_EQ(Grid->Combobox()->ItemIndex(), 1);
    EXPECT_EQ(Count(QStringLiteral("combo")), 2) << "one change per letter that moved the selection";
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("B"));
    // A list without items takes a letter without a change and keeps the cell.
    Grid->Columns()->Items(3)->ComboItems()->Clear();
    ClickCell(*Grid, 3, 3);
    TypeText(QStringLiteral("a"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("A"));
}

// A list of numbers as the position columns have: characters typed in quick
// succession search as one text; a text no item starts with keeps the value
// the cell had; after a pause a new search begins.
TEST_F(GridEdit, CharactersTypedTogetherOnAListCellSearchAsOneText)
{
    TScopedClock clock;
    TStrings *items = Grid->Columns()->Items(3)->ComboItems();
    items->Clear();
    for (int i = 0; i < 6000; ++i)
        items->Add(QString::number(i));
    struct TCase
    {
        const char *Cell, *Typed, *Stored;
    } const cases[] = {
        {"0", "12", "12"},     {"0", "1200", "1200"}, {"5", "10", "10"},   {"12", "12", "12"},
        {"0", "5999", "5999"}, {"7", "7000", "7"},    {"33", "x", "33"},   {"33", "4x", "33"},
        {"0", "1", "1"},       {"1", "1", "10"},      {"", "42", "42"},
        // An empty cell (or one whose text is no item) shows the first item
        // without anybody choosing it: a text that matches nothing leaves it.
        {"", "6000", ""},      {"", "99999", ""},     {"", "x", ""},       {"abc", "x", "abc"},
        {"", "0", "0"},        {"", "1", "1"},
    };
    int row = 1;
    for (const TCase &c : cases) {
        Grid->SetCells(3, row, QString::fromLatin1(c.Cell));
        ClickCell(*Grid, 3, row);
        TypeText(QString::fromLatin1(c.Typed));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        const QString expected = QString::fromLatin1(c.Stored);
        EXPECT_EQ(Grid->Cells(3, row), expected)
            << "cell " << c.Cell << ", typed " << c.Typed;
        row = row % 7 + 1;
        clock.Advance(TGridCombo::Type_Ahead_Interval_Ms + 1);
    }
    // The same characters with pauses between them are separate searches.
    Grid->SetCells(3, 1, QStringLiteral("0"));
    ClickCell(*Grid, 3, 1);
    TypeText(QStringLiteral("1"));
    clock.Advance(TGridCombo::Type_Ahead_Interval_Ms + 1);
    TypeText(QStringLiteral("2"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(3, 1), QStringLiteral("2"));
}

// The first letter typed on an empty list cell finds the first item it
// starts, not the one after the item the list shows for want of a value;
// once an item is chosen, the same letter after a pause walks on from it.
TEST_F(GridEdit, ALetterOnAnEmptyListCellSearchesFromTheTop)
{
    TScopedClock clock;
    TStrings *items = Grid->Columns()->Items(3)->ComboItems();
    items->Clear();
    for (const char *s : {"Analog Input", "Analog Value", "Binary Input", "Binary Value"})
        items->Add(QString::fromLatin1(s));
    struct TCase
    {
        const char *Cell, *Typed, *Stored;
    } const cases[] = {
        {"", "a", "Analog Input"},           {"", "b", "Binary Input"},
        {"Unknown", "a", "Analog Input"},    {"Analog Input", "a", "Analog Value"},
        {"Binary Value", "a", "Analog Input"},
    };
    int row = 1;
    for (const TCase &c : cases) {
        Grid->SetCells(3, row, QString::fromLatin1(c.Cell));
        ClickCell(*Grid, 3, row);
        TypeText(QString::fromLatin1(c.Typed));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->Cells(3, row), QString::fromLatin1(c.Stored)) << "cell " << c.Cell << ", typed " << c.Typed;
        row = row % 7 + 1;
        clock.Advance(TGridCombo::Type_Ahead_Interval_Ms + 1);
    }
    // Chosen by the first letter, the item is the start of the next search.
    Grid->SetCells(3, 1, QString());
    ClickCell(*Grid, 3, 1);
    TypeText(QStringLiteral("a"));
    clock.Advance(TGridCombo::Type_Ahead_Interval_Ms + 1);
    TypeText(QStringLiteral("a"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(3, 1), QStringLiteral("Analog Value"));
}

TEST_F(GridEdit, PastedLineFeedsCountAsTheEditorHoldsThemAgainstTheLimit)
{
    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Editor()->SetText(QString());
    static_cast<TLoomInplaceEdit *>(Editor())->SetLengthLimit(4);
    // Three characters from another program, four in the editor: it fits.
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    Editor()->Perform(WM_PASTE);
    EXPECT_EQ(Editor()->Text(), QStringLiteral("a\r\nb"));
    // Four characters, six in the editor: refused whole.
    Editor()->SetText(QString());
    QApplication::clipboard()->setText(QStringLiteral("a\n\rb"));
    Editor()->Perform(WM_PASTE);
    EXPECT_EQ(Editor()->Text(), QString());
    EXPECT_EQ(Grid->Cells(2, 1), QString());
}

TEST_F(GridEdit, ClipboardEventsMayVetoOrChangeAPaste)
{
    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Editor()->SelectAll();
    std::vector<QString> events;
    bool allowPaste = false;
    Grid->OnClipboardPaste = [&](TObject *, bool &allow) {
        events.push_back(QStringLiteral("paste %1").arg(allow));
        allow = allowPaste;
    };
    Grid->OnClipboardBeforePasteCell = [&](TObject *, int c, int r, QString &v, bool &) {
        events.push_back(QStringLiteral("before %1,%2,%3").arg(c).arg(r).arg(v));
        v = v.toUpper();
    };
    Grid->OnClipboardAfterPasteCell = [&](TObject *, int c, int r, const QString &v) {
        events.push_back(QStringLiteral("after %1,%2,%3").arg(c).arg(r).arg(v));
    };
    Grid->OnClipboardCopy = [&](TObject *, bool &allow) { allow = false; };
    QApplication::clipboard()->setText(QStringLiteral("new"));
    Editor()->Perform(WM_PASTE);
    EXPECT_EQ(Editor()->Text(), QStringLiteral("old1")) << "a vetoed paste changes nothing";
    allowPaste = true;
    Editor()->Perform(WM_PASTE);
    EXPECT_EQ(Editor()->Text(), QStringLiteral("NEW"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("NEW"));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("paste 1"), QStringLiteral("paste 1"),
                                            QStringLiteral("before 2,1,new"), QStringLiteral("after 2,1,NEW")}));
    Editor()->SelectAll();
    Editor()->Perform(WM_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("new")) << "a vetoed copy leaves the clipboard";
}

TEST_F(GridEdit, TheArrowsAtTheTextEdgesWalkOutOfTheCell)
{
    Grid->Navigation()->SetCursorWalkEditor(true);
    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_F2);
    TypeText(QStringLiteral("x"));
    // The caret was at the end before the key: Right leaves for the next cell
    // and opens its editor; the typed text is stored on the way.
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("old1x"));
    EXPECT_EQ(Count(QStringLiteral("validate 2,1,old1x")), 1);
    EXPECT_TRUE(Grid->Combobox()->Visible()) << "the walk edits the cell it reaches";
    Key(Qt::Key_Escape);
    // Left at the start of a text beside a check cell: the check cell becomes
    // current, without an editor.
    ClickCell(*Grid, 5, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Key(Qt::Key_Home);
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Grid->Cells(4, 1), QStringLiteral("N"));
    // The same from a free-text combo.
    Grid->Columns()->Items(5)->SetEditor(edComboEdit);
    ClickCell(*Grid, 5, 3);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->Combobox()->Visible());
    Grid->Combobox()->SetSelStart(0);
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_FALSE(Grid->Combobox()->Visible());
    Grid->Columns()->Items(5)->SetEditor(edNormal);
    // Off, the arrows only move the caret.
    Grid->Navigation()->SetCursorWalkEditor(false);
    ClickCell(*Grid, 2, 2);
    Key(Qt::Key_F2);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_TRUE(EditorShown());
}

TEST_F(GridEdit, TheEditorTakesTheCellsLookAndARefusalShowsItsBalloon)
{
    Grid->SetColors(2, 1, clYellow);
    Grid->SetFontColors(2, 1, clRed);
    ClickCell(*Grid, 2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->Color(), clYellow);
    EXPECT_EQ(Editor()->Font()->Color(), clRed);
    Key(Qt::Key_Escape);
    ClickCell(*Grid, 2, 2);
    Key(Qt::Key_F2);
    EXPECT_EQ(Editor()->Color(), Grid->Color()) << "a plain cell: the grid's colour";
    Key(Qt::Key_Escape);

    Refuse = true;
    Grid->SetInvalidEntryTitle(QStringLiteral("Wrong value"));
    Grid->SetInvalidEntryText(QStringLiteral("Digits only"));
    TypeText(QStringLiteral("abc"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(Grid->LastBalloon(), QStringLiteral("Wrong value\nDigits only"));
}

// A text the handler refused, given up with Escape and typed again into the
// same cell, is asked about again: the second try is a new edit, whether the
// first ended right after the typing or after a refused Enter, and also when
// the window was closed and shown again in between; in a text cell and in a
// free-text combo cell.
TEST_F(GridEdit, ARefusedTextTypedAgainAfterEscapeIsAskedAgain)
{
    struct TCase
    {
        const char *name;
        bool enterFirst;
        bool reshow;
    };
    const TCase cases[] = {
        {"typed then Escape", false, false},
        {"refused Enter then Escape", true, false},
        {"typed then Escape, window shown again", false, true},
        {"refused Enter then Escape, window shown again", true, true},
    };
    Grid->Columns()->Items(5)->SetEditor(edComboEdit);
    Grid->Columns()->Items(5)->ComboItems()->Add(QStringLiteral("xyz"));
    Grid->SetInvalidEntryTitle(QStringLiteral("Wrong value"));
    Grid->OnCellValidate = [this](TObject *, int c, int r, QString &v, bool &valid) {
        Log.push_back(QStringLiteral("validate %1,%2,%3").arg(c).arg(r).arg(v));
        valid = v != QStringLiteral("abc");
    };
    auto opened = [this](int col) {
        return col == 5 ? Grid->Combobox() && Grid->Combobox()->Visible() : EditorShown();
    };
    for (int col : {2, 5}) {
        int row = 1;
        for (const TCase &tc : cases) {
            SCOPED_TRACE(QStringLiteral("column %1, %2").arg(col).arg(QString::fromLatin1(tc.name)).toStdString());
            const QString before = Grid->Cells(col, row);
            Grid->SetInvalidEntryText(QStringLiteral("Not abc"));
            ClickCell(*Grid, col, row);
            TypeText(QStringLiteral("abc"));
            ASSERT_TRUE(opened(col));
            if (tc.enterFirst) {
                Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                ASSERT_TRUE(opened(col));
                EXPECT_EQ(Grid->LastBalloon(), QStringLiteral("Wrong value\nNot abc"));
            }
            Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            ASSERT_FALSE(opened(col));
            EXPECT_EQ(Grid->Cells(col, row), before);
            if (tc.reshow) {
                Form->Hide();
                QApplication::processEvents();
                ShowActive(Form);
                Grid->SetFocus();
                QApplication::processEvents();
            }
            Log.clear();
            Grid->SetInvalidEntryText(QStringLiteral("Still not abc"));
            TypeText(QStringLiteral("abc"));
            ASSERT_TRUE(opened(col));
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            EXPECT_EQ(Count(QStringLiteral("validate")), 1);
            EXPECT_EQ(Count(QStringLiteral("validate %1,%2,abc").arg(col).arg(row)), 1);
            EXPECT_TRUE(opened(col)) << "refused again: the editor stays";
            EXPECT_EQ(Grid->LastBalloon(), QStringLiteral("Wrong value\nStill not abc"));
            EXPECT_EQ(Grid->Cells(col, row), before);
            Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            EXPECT_EQ(Grid->Cells(col, row), before);
            ++row;
        }
    }
}

TEST_F(GridEdit, TheColumnGrowsWhileTyping)
{
    Grid->SizeWhileTyping()->SetWidth(true);
    const int before = Grid->ColWidths(2);
    ClickCell(*Grid, 2, 1);
    TypeText(QString(40, u'w'));
    EXPECT_GT(Grid->ColWidths(2), before);
}

TEST_F(GridEdit, TypingOnAGridWithoutEditingGoesToTheRowThatStartsWithIt)
{
    Grid->Navigation()->SetAutoGotoWhenSorted(true);
    Grid->Navigation()->SetAutoGotoIncremental(true);
    Grid->SetCells(1, 5, QStringLiteral("zeta"));
    Grid->SetCells(1, 6, QStringLiteral("<B>Ze</B>bra"));
    ClickCell(*Grid, 1, 2);
    ASSERT_FALSE(Grid->Options().Contains(goEditing));
    TypeText(QStringLiteral("z"));
    EXPECT_EQ(Grid->Row(), 5);
    TypeText(QStringLiteral("eb"));
    EXPECT_EQ(Grid->Row(), 6) << "the text of the cell without its tags";
    Key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(Grid->Row(), 5);
    TypeText(QStringLiteral("q"));
    EXPECT_EQ(Grid->Row(), 5) << "no match: the row stays and the text is forgotten";
    TypeText(QStringLiteral("r"));
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_FALSE(EditorShown());
}

// Counts the cells painted.
class TCountingGrid : public TLoomColumnGrid
{
public:
    using TLoomColumnGrid::TLoomColumnGrid;
    std::vector<std::pair<int, int>> Painted;

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override
    {
        Painted.emplace_back(ACol, ARow);
        TLoomColumnGrid::DrawCell(ACol, ARow, ARect, AState);
    }
};

// Committing an edit repaints what changed: the edited cell and the row's
// mark in the fixed column, not the grid; also in a window the grid does not
// fit into (the grid getting the focus back must not scroll the form).
TEST_F(GridEdit, EnterRepaintsTheEditedCellNotTheGrid)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    form->SetBounds(0, 0, screen.width(), screen.height() + 200);
    auto *grid = new TCountingGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    grid->SetColCount(20);
    grid->SetRowCount(1000);
    grid->OnCellValidate = [](TObject *, int, int, QString &, bool &) {};
    ShowActive(form);
    grid->SetFocus();
    static_cast<TCustomGrid *>(grid)->FocusCell(12, 40, true);
    QApplication::processEvents();
    const int top = grid->TopRow();
    Key(Qt::Key_F2);
    TypeText(QStringLiteral("abc"));
    QApplication::processEvents();
    grid->Painted.clear();
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(grid->Cells(12, 40), QStringLiteral("abc"));
    EXPECT_EQ(grid->TopRow(), top);
    // The edited cell and the mark, each with the neighbours that share
    // their grid lines: a handful of cells, never the 20 x 20 on the screen.
    std::sort(grid->Painted.begin(), grid->Painted.end());
    grid->Painted.erase(std::unique(grid->Painted.begin(), grid->Painted.end()), grid->Painted.end());
    EXPECT_LE(grid->Painted.size(), 6u);
    for (const auto &[c, r] : grid->Painted)
        EXPECT_TRUE((c == 0 || c == 11 || c == 12) && (r == 39 || r == 40)) << c << "," << r;
    EXPECT_TRUE(std::count(grid->Painted.begin(), grid->Painted.end(), std::make_pair(12, 40)) == 1);
    delete form;
}

// The character rule per editor kind.
TEST(InplaceEditKinds, EachKindTakesItsCharacters)
{
    struct Case
    {
        TEditorType kind;
        QString text;
        int selStart;
        char16_t ch;
        char16_t expect; // 0: refused
        bool beep;
    };
    const Case cases[] = {
        {edNormal, "", 0, u'\u20ac', u'\u20ac', false},
        {edNumeric, "", 0, u'-', u'-', false},
        {edNumeric, "12", 2, u'-', 0, true},
        {edNumeric, "1", 1, u'a', 0, true},
        {edNumeric, "1", 1, 22, 0, true},
        {edPositiveNumeric, "", 0, u'-', 0, true},
        {edFloat, "1.5", 3, u'.', 0, false},
        {edFloat, "15", 2, u',', 0, false},
        {edFloat, "15", 2, u'x', 0, false},
        {edPositiveFloat, "", 0, u'-', 0, false},
        {edCapital, "", 0, u'\u00e9', u'\u00c9', false},
        {edUpperCase, "", 0, u'a', u'A', false},
        {edLowerCase, "", 0, u'Q', u'q', false},
        {edValidChars, "", 0, u'1', u'1', false},
        {edValidChars, "", 0, u'2', 0, true},
        {edValidChars, "", 0, 8, 8, false},
    };
    for (const Case &c : cases) {
        bool beep = false;
        const QChar got = TLoomInplaceEdit::FilterChar(c.kind, QChar(c.ch), c.text, c.selStart, 0, false,
                                                       QStringLiteral("01"), beep);
        EXPECT_EQ(got.unicode(), c.expect) << int(c.kind) << " " << c.text.toStdString() << " " << int(c.ch);
        EXPECT_EQ(beep, c.beep) << int(c.kind) << " " << int(c.ch);
    }
    EXPECT_TRUE(TLoomInplaceEdit::PasteAllowed(edValidChars, QStringLiteral("0101"), QStringLiteral("01")));
    EXPECT_FALSE(TLoomInplaceEdit::PasteAllowed(edValidChars, QStringLiteral("012"), QStringLiteral("01")));
    EXPECT_FALSE(TLoomInplaceEdit::PasteAllowed(edValidChars, QStringLiteral("0"), QString()));
    EXPECT_FALSE(TLoomInplaceEdit::PasteAllowed(edNumeric, QStringLiteral("12a"), QString()));
    EXPECT_FALSE(TLoomInplaceEdit::PasteAllowed(edPositiveNumeric, QStringLiteral("-1"), QString()));
    EXPECT_TRUE(TLoomInplaceEdit::PasteAllowed(edFloat, QStringLiteral("1.5"), QString()));
    EXPECT_FALSE(TLoomInplaceEdit::PasteAllowed(edFloat, QStringLiteral("1e5"), QString()));
}

} // namespace


namespace {

// A name typed into a mixed-case cell of the grid and into a mixed-case
// drop-down edit reads the same in both: words start only after a blank, an
// apostrophe, a comma, "-" or ".", "Mc" names and a roman numeral at the end
// keep their capitals.
TEST_F(GridEdit, MixedCaseNamesReadTheSameInACellAndInADropDown)
{
    struct Case
    {
        const char16_t *typed;
        const char16_t *shown;
    };
    const Case cases[] = {
        {u"ronald mcdonald", u"Ronald McDonald"},
        {u"mcdonald", u"McDonald"},
        {u"mcdonald mcgregor", u"McDonald McGregor"},
        {u"ronald mcdonald mcgregor", u"Ronald McDonald Mcgregor"},
        {u"maria mc", u"Maria Mc"},
        {u"henry ii", u"Henry II"},
        {u"henry iii", u"Henry III"},
        {u"henry iv", u"Henry IV"},
        {u"henry ivth", u"Henry IVth"},
        {u"a/b (c)", u"A/b (c)"},
        {u"O'NEIL-SMITH", u"O'Neil-Smith"},
        {u"jean.paul,marc x2y", u"Jean.Paul,Marc X2y"},
        {u"\u00e9lodie \u00d1U\u00d1EZ", u"\u00c9lodie \u00d1u\u00f1ez"},
    };
    Grid->Columns()->Items(5)->SetEditor(edMixedCase);
    auto *dropDown = new TLoomDropDownEdit(Form);
    dropDown->SetParent(Form);
    dropDown->SetBounds(10, 320, 200, 24);
    dropDown->SetEditType(etMixedCase);
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString shown = QString::fromUtf16(c.shown);
        SCOPED_TRACE(typed.toStdString());
        Grid->SetCells(5, 2, QString());
        ClickCell(*Grid, 5, 2);
        TypeText(typed);
        ASSERT_TRUE(EditorShown());
        EXPECT_EQ(Editor()->Text().toStdString(), shown.toStdString()) << "while typing in the cell";
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->Cells(5, 2).toStdString(), shown.toStdString()) << "stored in the cell";

        dropDown->SetText(QString());
        dropDown->SetFocus();
        QApplication::processEvents();
        TypeText(typed);
        EXPECT_EQ(dropDown->Text().toStdString(), shown.toStdString()) << "typed in the drop-down";

        // Pasted whole, into both.
        QApplication::clipboard()->setText(typed);
        Grid->SetCells(5, 3, QString());
        ClickCell(*Grid, 5, 3);
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditorShown());
        Key(Qt::Key_V, Qt::ControlModifier);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->Cells(5, 3).toStdString(), shown.toStdString()) << "pasted in the cell";
        dropDown->SetText(QString());
        dropDown->SetFocus();
        QApplication::processEvents();
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dropDown->Text().toStdString(), shown.toStdString()) << "pasted in the drop-down";
    }
}

} // namespace
