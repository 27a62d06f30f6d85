// What a character typed on a cell of a special editor kind does to the
// cell's text, as the program's grids see it (the cell editors registered by
// the program's own start routine), whether the cell was reached by a click,
// an arrow or Tab, or opened by F2. In the free-text combo, with
// EditSelectAll it replaces the text, without it it is added at the end, and
// F2 keeps the text with the caret at its end; the edit-with-button, unit
// and spin kinds take their whole text for it whatever EditSelectAll says,
// and the memo puts it before its text. The free-text combo also closes on
// Enter in its open list and asks the validation once when a click leaves
// it. A cell holding an encoded wide text is edited as its characters.

#include "controls/grid_edit/cell_editor_fixture.h"

#include "controls/cell_editors/grid_editors.h"
#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTextDocument>

#include <algorithm>

using namespace gridtest;

namespace {

class TypedCellText : public celleditortest::CellEditorFixture
{
protected:
    bool Open() const
    {
        if (Kind == edNormal)
            return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible();
        if (Kind == edComboEdit || Kind == edComboList) {
            TComboBox *combo = CellEditorsOf(*Grid).ComboIfMade();
            return combo && combo->Visible();
        }
        return Shown();
    }
    int Validations() const
    {
        return int(std::count_if(Log.begin(), Log.end(),
                                 [](const QString &l) { return l.startsWith(QStringLiteral("validate")); }));
    }
};

enum class TReach { Click, Arrow, Tab, F2 };

struct TTypedCase {
    TEditorType Kind;
    const char *Cell;
    const char *Typed;
};

QString L(const char *s) { return QString::fromLatin1(s); }

// A rich cell's text (its RTF) as the characters it shows.
std::string PlainText(const QString &cell)
{
    QTextDocument doc;
    if (!rtf::ReadRtf(cell.toLatin1(), doc))
        return "(not RTF) " + cell.toStdString();
    return doc.toPlainText().toStdString();
}

const char *ReachName(TReach r)
{
    switch (r) {
    case TReach::Click: return "click";
    case TReach::Arrow: return "arrow";
    case TReach::Tab: return "tab";
    case TReach::F2: return "F2";
    }
    return "";
}

TEST_F(TypedCellText, TheFirstCharacterFollowsEachKindsWayOfTakingTheFocus)
{
    const TTypedCase cases[] = {
        {edComboEdit, "public", "ab"},
        {edEditBtn, "abc", "xy"},
        {edNumericEditBtn, "12", "34"},
        {edUnitEditBtn, "12", "40"},
        {edSpinEdit, "12", "34"},
        {edMemoDropDown, "line", "two"},
    };
    Grid->AddComboString(L("one"));
    Grid->SetOptions(Grid->Options() + goTabs);
    for (const TTypedCase &k : cases) {
        for (bool selectAll : {true, false}) {
            for (TReach reach : {TReach::Click, TReach::Arrow, TReach::Tab, TReach::F2}) {
                SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " EditSelectAll " << selectAll << " by "
                                                << ReachName(reach));
                Kind = k.Kind;
                Grid->Navigation()->SetEditSelectAll(selectAll);
                Grid->SetCells(1, 2, L(k.Cell));
                switch (reach) {
                case TReach::Click:
                case TReach::F2:
                    ClickCell(*Grid, 2, 2);
                    ClickCell(*Grid, 1, 2);
                    break;
                case TReach::Arrow:
                    ClickCell(*Grid, 2, 2);
                    Key(Qt::Key_Left);
                    break;
                case TReach::Tab:
                    ClickCell(*Grid, 3, 1);
                    Key(Qt::Key_Tab);
                    break;
                }
                ASSERT_EQ(Grid->Col(), 1);
                ASSERT_EQ(Grid->Row(), 2);
                // Tab opens the editor of the cell it reaches (the grid's
                // advance opens it); the others leave the cell selected.
                ASSERT_EQ(Open(), reach == TReach::Tab);
                if (reach == TReach::F2) {
                    Key(Qt::Key_F2);
                    ASSERT_TRUE(Open());
                }
                Log.clear();
                TypeText(L(k.Typed));
                ASSERT_TRUE(Open());
                Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::processEvents();
                EXPECT_FALSE(Open());
                QString expected;
                if (k.Kind == edComboEdit)
                    expected = selectAll && reach != TReach::F2 ? L(k.Typed) : L(k.Cell) + L(k.Typed);
                else if (k.Kind == edMemoDropDown)
                    expected = L(k.Typed) + L(k.Cell);
                else
                    expected = L(k.Typed);
                EXPECT_EQ(Grid->Cells(1, 2).toStdString(), expected.toStdString());
                EXPECT_EQ(Validations(), 1);
                Grid->SetFocus();
            }
        }
    }
}

// Alt+Down opens the list, Down walks it, Enter takes the item and ends the
// edit in the same press, as Enter in the closed combo does.
TEST_F(TypedCellText, EnterInTheOpenComboListStoresThePickAndEndsTheEdit)
{
    for (TEditorType kind : {edComboEdit, edComboList}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        Kind = kind;
        Grid->ClearComboString();
        for (const char *item : {"Read", "Write", "64"})
            Grid->AddComboString(L(item));
        Grid->SetCells(1, 2, L("Read"));
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        Key(Qt::Key_F2);
        TComboBox *combo = CellEditorsOf(*Grid).Combo();
        ASSERT_TRUE(combo->Visible());
        Log.clear();
        Key(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(combo->DroppedDown());
        Key(Qt::Key_Down);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_FALSE(combo->Visible()) << "the edit ended";
        EXPECT_EQ(Grid->Cells(1, 2), L("Write"));
        EXPECT_EQ(Validations(), 1);
        EXPECT_TRUE(Grid->Focused());
    }
}

// A click on another cell leaves a combo edit as Enter would: the typed text
// is asked about once; accepted, it is stored and the click moves on;
// refused, the cell stays current with its editor open and its text.
TEST_F(TypedCellText, AComboLeftByAClickIsValidatedOnce)
{
    Grid->AddComboString(L("one"));
    for (TEditorType kind : {edComboEdit, edEditBtn}) {
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " refused " << refuse);
            Kind = kind;
            Refuse = false;
            Grid->SetCells(1, 2, L("public"));
            ClickCell(*Grid, 2, 2);
            ClickCell(*Grid, 1, 2);
            TypeText(L("ab"));
            ASSERT_TRUE(Open());
            Log.clear();
            Refuse = refuse;
            ClickCell(*Grid, 2, 3);
            QApplication::processEvents();
            EXPECT_EQ(Log.empty() ? QString() : Log.front(), L("validate 1,2,ab"));
            EXPECT_EQ(Validations(), 1);
            if (refuse) {
                EXPECT_EQ(Grid->Col(), 1);
                EXPECT_EQ(Grid->Row(), 2);
                EXPECT_TRUE(Open());
                EXPECT_FALSE(Grid->Focused()) << "the editor keeps the keyboard";
                EXPECT_EQ(Grid->Cells(1, 2), L("public"));
                // Accepted the next time, the click moves on.
                Refuse = false;
                Log.clear();
                ClickCell(*Grid, 2, 3);
                QApplication::processEvents();
                EXPECT_EQ(Validations(), 1);
                EXPECT_EQ(Grid->Col(), 2);
                EXPECT_EQ(Grid->Row(), 3);
                EXPECT_FALSE(Open());
                EXPECT_EQ(Grid->Cells(1, 2), L("ab"));
            } else {
                EXPECT_EQ(Grid->Col(), 2);
                EXPECT_EQ(Grid->Row(), 3);
                EXPECT_FALSE(Open());
                EXPECT_EQ(Grid->Cells(1, 2), L("ab"));
            }
            Grid->SetFocus();
        }
    }
}

// A cell in the wide form (set so through the wide accessors) is edited as its
// characters in the free-text combo, the edit with button and the grid's own
// text editor: F2 shows
// them, the wide validation hears them with what was typed, and the cell
// keeps what was typed in its encoded form, whether Enter, Tab or a click on
// another cell ends the edit. A refused value leaves the characters in the
// editor and the cell as it was.
TEST_F(TypedCellText, AWideCellIsEditedAsItsCharacters)
{
    Grid->OnCellValidateWide = [this](TObject *, int c, int r, QString &v, bool &valid) {
        Log.push_back(QStringLiteral("wide %1,%2,%3").arg(c).arg(r).arg(v));
        valid = !Refuse;
    };
    Grid->AddComboString(L("one"));
    Grid->SetOptions(Grid->Options() + goTabs);
    const QString chars = QStringLiteral("\u03A9\u0416");
    const QString cell = gridtext::EncodeWideText(chars);
    enum class TLeave { Enter, Tab, Click, Down };
    auto editorText = [this] {
        if (Kind == edNormal)
            return Grid->InplaceEditor()->Text();
        if (Kind == edComboEdit)
            return CellEditorsOf(*Grid).Combo()->Text();
        return CellEditorsOf(*Grid).Control(Kind)->Text();
    };
    for (TEditorType kind : {edComboEdit, edEditBtn, edNormal}) {
        for (TLeave leave : {TLeave::Enter, TLeave::Tab, TLeave::Click, TLeave::Down}) {
            // Down leaves only the text editor; the others use it in the cell.
            if (leave == TLeave::Down && kind != edNormal)
                continue;
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " leave " << int(leave));
            Kind = kind;
            Refuse = false;
            Grid->SetWideCells(1, 2, cell);
            ClickCell(*Grid, 2, 2);
            ClickCell(*Grid, 1, 2);
            Key(Qt::Key_F2);
            ASSERT_TRUE(Open());
            EXPECT_EQ(editorText(), chars);
            Key(Qt::Key_End);
            Log.clear();
            TypeText(L("x"));
            // The text editor's typing reaches the cell as it goes, in the
            // cell's form.
            if (kind == edNormal) {
                EXPECT_EQ(Grid->Cells(1, 2), gridtext::EncodeWideText(chars + u'x'));
            }
            switch (leave) {
            case TLeave::Enter: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
            case TLeave::Tab: Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
            case TLeave::Click: ClickCell(*Grid, 2, 3); break;
            case TLeave::Down: Key(Qt::Key_Down); break;
            }
            QApplication::processEvents();
            // Tab may open the text editor on the cell it reaches.
            EXPECT_FALSE(Open() && Grid->Col() == 1 && Grid->Row() == 2) << "the edit of the cell ended";
            EXPECT_EQ(Log.empty() ? QString() : Log.front(), QStringLiteral("wide 1,2,") + chars + u'x');
            EXPECT_EQ(Validations(), 0) << "the wide validation is the one asked";
            EXPECT_EQ(std::count_if(Log.begin(), Log.end(),
                                    [](const QString &l) { return l.startsWith(QStringLiteral("wide")); }),
                      1);
            EXPECT_EQ(Grid->Cells(1, 2), gridtext::EncodeWideText(chars + u'x'));
            EXPECT_EQ(gridtext::DecodeWideText(Grid->Cells(1, 2)), chars + u'x');
            Grid->SetFocus();
        }
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " refused");
        Grid->SetWideCells(1, 2, cell);
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        Key(Qt::Key_F2);
        Key(Qt::Key_End);
        TypeText(L("y"));
        Refuse = true;
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        ASSERT_TRUE(Open());
        EXPECT_EQ(editorText(), chars + u'y');
        EXPECT_EQ(Grid->Cells(1, 2), cell);
        Refuse = false;
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Open());
        EXPECT_EQ(Grid->Cells(1, 2), cell);
        Grid->SetFocus();
    }
}

// With caret positioning a click on the current cell opens its editor with
// the caret where the pointer is (behind the short text here): the text is
// kept, not taken whole for the next character as EditSelectAll takes it
// when the editor opens without a click, and typing adds to it. The time
// picker, detail, both grid and colour drop-downs keep their control's own focus
// handling and place no caret: what is typed replaces their text as on any
// other road (the time's mask blanks the places and types over the first).
TEST_F(TypedCellText, AClickWithCaretPositioningKeepsTheTextAndTypingAddsToIt)
{
    Grid->MouseActions()->SetCaretPositioning(true);
    Grid->Navigation()->SetEditSelectAll(true);
    struct TCase {
        TEditorType Kind;
        const char *Cell;
        const char *Typed;
        const char *Stored;
    } const cases[] = {
        {edEditBtn, "abc", "xy", "abcxy"},
        {edNumericEditBtn, "12", "34", "1234"},
        {edUnitEditBtn, "12", "40", "1240"},
        {edTimePickerDropDown, "10:15:30", "074512", "07:45:12"},
        {edDetailDropDown, "12", "7", "7"},
        {edGridDropDown, "12", "7", "7"},
        {edLoomGridDropDown, "12", "7", "7"},
        {edColorPickerDropDown, "12", "7", "7"},
    };
    TGridCellEditors &eds = CellEditorsOf(*Grid);
    eds.TimePickerDropDown()->SetEditorEnabled(true);
    eds.ColorPickerDropDown()->SetEditorEnabled(true);
    for (const TCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind));
        Kind = k.Kind;
        Grid->SetCells(1, 2, L(k.Cell));
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        ASSERT_FALSE(Open());
        ClickCell(*Grid, 1, 2); // on the current cell: the editor opens under the pointer
        ASSERT_TRUE(Open());
        TypeText(L(k.Typed));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::processEvents();
        EXPECT_FALSE(Open());
        EXPECT_EQ(Grid->Cells(1, 2).toStdString(), k.Stored);
        Grid->SetFocus();
    }
}

// A character typed on a rich-text cell opens its editor with it: without
// EditSelectAll it is added to the cell's text, with it it replaces the text.
TEST_F(TypedCellText, ACharacterTypedOnARichTextCellIsAddedWithoutEditSelectAll)
{
    Kind = edRichEdit;
    for (bool selectAll : {false, true}) {
        SCOPED_TRACE(testing::Message() << "EditSelectAll " << selectAll);
        Grid->Navigation()->SetEditSelectAll(selectAll);
        Grid->SetCells(1, 2, L("line"));
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        ASSERT_FALSE(Open());
        TypeText(L("two"));
        ASSERT_TRUE(Open());
        const std::string expected = selectAll ? "two" : "linetwo";
        EXPECT_EQ(PlainText(CellEditorsOf(*Grid).Value(edRichEdit)), expected);
        Grid->SetFocus();
        QApplication::processEvents();
        EXPECT_FALSE(Open());
        EXPECT_EQ(PlainText(Grid->Cells(1, 2)), expected);
    }
}

} // namespace
