// What a special cell editor does on the roads around an edit: which text a
// refused value puts it back on, what is selected for the next character as
// it opens or stays, and which changes the grid hears of.

#include "controls/grid_edit/cell_editor_fixture.h"
#include "platform/ui/stdctrls.h"

using namespace gridtest;

namespace {

QString Q(const char *s) { return QString::fromLatin1(s); }

class EditorRoadsGuard : public celleditortest::CellEditorFixture
{
protected:
    // The editor of `kind` opened with F2 on cell (1, 2) holding `value`.
    bool OpenWithF2(TEditorType kind, const QString &value) { return CellEditorFixture::OpenWithF2(kind, 2, value); }
    TEdit *Edit() const { return dynamic_cast<TEdit *>(CellEditorsOf(*Grid).Control(Kind)); }
    QString Value() const { return CellEditorsOf(*Grid).Value(Kind); }
};

// A value refused on Enter or Tab keeps the editor on its cell: the spin and
// unit editors of every kind go back to the cell's own text with the caret at
// its end, the others show the text the validation left, taken whole after
// Enter and with the caret at its end after Tab. Putting the text back is no
// change of the user's (the grid hears nothing of it), and the next keys
// typed are heard again.
TEST_F(EditorRoadsGuard, ARefusedValuePutsTheEditorOnTheRightTextWithTheRightSelection)
{
    QStringList told;
    Grid->OnEditChange = [&](TObject *, int c, int r, const QString &v) {
        told << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(v);
    };
    Grid->OnCellValidate = [&](TObject *, int, int, QString &v, bool &valid) {
        if (Refuse) {
            v = Q("56");
            valid = false;
        }
    };
    Grid->SetOptions(Grid->Options() + goTabs);
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        QString Typed;
        bool BackToCell; // put back on the cell's text (else on the validation's)
    } const cases[] = {
        {edSpinEdit, Q("12"), Q("34"), true},
        {edFloatSpinEdit, Q("1.5"), Q("2.25"), true},
        {edTimeSpinEdit, Q("10:15"), Q("11:30"), true},
        {edDateSpinEdit, Q("5/3/2024"), Q("7/4/2024"), true},
        {edUnitEditBtn, Q("12"), Q("34"), true},
        {edNumericUnitEditBtn, Q("12"), Q("34"), true},
        {edFloatUnitEditBtn, Q("0.5"), Q("1.5"), true},
        {edEditBtn, Q("ab"), Q("xyz"), false},
        {edNumericEditBtn, Q("12"), Q("34"), false},
        {edFloatEditBtn, Q("1.5"), Q("2.75"), false},
        {edDetailDropDown, Q("ab"), Q("xyz"), false},
        {edGridDropDown, Q("ab"), Q("xyz"), false},
        {edLoomGridDropDown, Q("ab"), Q("xyz"), false},
        {edMemoDropDown, Q("ab"), Q("xyz"), false},
    };
    for (const TCase &k : cases) {
        for (int key : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << (key == Qt::Key_Tab ? " Tab" : " Enter"));
            Refuse = false;
            ASSERT_TRUE(OpenWithF2(k.Kind, k.Cell));
            const QString opened = Value();
            Retype(k.Typed);
            ASSERT_NE(Value(), opened);
            Refuse = true;
            told.clear();
            Key(key, Qt::NoModifier, key == Qt::Key_Tab ? Q("\t") : Q("\r"));
            ASSERT_TRUE(Shown()) << "a refused value keeps the editor on the cell";
            EXPECT_EQ(Grid->Col(), 1);
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), k.Cell.toStdString()) << "the cell keeps its text";
            const QString back = k.BackToCell ? opened : Q("56");
            EXPECT_EQ(Value().toStdString(), back.toStdString());
            EXPECT_EQ(told.join(u'|').toStdString(), "") << "putting the text back is no change of the user's";
            TEdit *edit = Edit();
            ASSERT_NE(edit, nullptr);
            const int length = int(edit->Text().size());
            if (k.BackToCell || key == Qt::Key_Tab) {
                EXPECT_EQ(edit->SelStart(), length) << "the caret at the end";
                EXPECT_EQ(edit->SelLength(), 0);
            } else {
                EXPECT_EQ(edit->SelStart(), 0) << "the text taken whole";
                EXPECT_EQ(edit->SelLength(), length);
            }
            Refuse = false;
            told.clear();
            // (a drop-down swallows its notice of a character typed over its
            // whole text: the second is heard there)
            TypeText(Q("98"));
            EXPECT_FALSE(told.isEmpty()) << "the next keys typed are heard";
            if (!told.isEmpty()) {
                EXPECT_EQ(told.last().toStdString(), (Q("1,2 ") + Value()).toStdString());
            }
            Key(Qt::Key_Escape);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Cells(1, 2), k.Cell);
            Grid->SetFocus();
        }
    }
}

// With caret positioning only the click that opens a special editor puts
// its caret at the end of the text, and it does so once: a character typed
// after a click that only made the cell current replaces the text, and F2
// after an edit a click opened takes the text whole again, so the next
// character replaces it.
TEST_F(EditorRoadsGuard, WithCaretPositioningOnlyTheOpeningClickPlacesTheCaret)
{
    Grid->MouseActions()->SetCaretPositioning(true);
    Grid->Navigation()->SetEditSelectAll(true);
    for (TEditorType kind : {edEditBtn, edSpinEdit, edUnitEditBtn, edMemoDropDown}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        Kind = kind;
        Grid->SetCells(1, 2, Q("12"));
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        ASSERT_FALSE(Shown());
        TypeText(Q("7"));
        ASSERT_TRUE(Shown());
        const QString typed = kind == edMemoDropDown ? Q("712") : Q("7");
        EXPECT_EQ(Value().toStdString(), typed.toStdString()) << "typed after the click that made the cell current";
        Key(Qt::Key_Escape);
        ASSERT_FALSE(Shown());

        ClickCell(*Grid, 1, 2); // on the current cell: the editor opens, the caret at the end
        ASSERT_TRUE(Shown());
        TypeText(Q("3"));
        EXPECT_EQ(Value().toStdString(), "123") << "typed after the click that opened the editor";
        Key(Qt::Key_Escape);
        ASSERT_FALSE(Shown());

        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown());
        TypeText(Q("5"));
        const QString afterF2 = kind == edMemoDropDown ? Q("512") : Q("5");
        EXPECT_EQ(Value().toStdString(), afterF2.toStdString()) << "typed after F2";
        Key(Qt::Key_Escape);
        EXPECT_EQ(Grid->Cells(1, 2), Q("12"));
        Grid->SetFocus();
    }
}

// Whichever road opens a drop-down (F2, a click on the current cell), it
// takes the focus as from the keyboard: its whole text selected when it takes
// typing, nothing selected when its typing is off (the text is no place for
// a character then).
TEST_F(EditorRoadsGuard, ADropDownIsSelectedWholeOnlyWhenItTakesTyping)
{
    TGridCellEditors &eds = CellEditorsOf(*Grid);
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        bool Typing;
    } const cases[] = {
        {edTrackbarDropDown, Q("3"), false}, {edTrackbarDropDown, Q("3"), true},
        {edTimePickerDropDown, Q("10:15:30"), false}, {edTimePickerDropDown, Q("10:15:30"), true},
        {edColorPickerDropDown, Q("Teal"), false}, {edColorPickerDropDown, Q("Teal"), true},
        {edDetailDropDown, Q("ab"), true}, {edMemoDropDown, Q("ab"), true},
    };
    for (const TCase &k : cases) {
        for (bool click : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " typing " << k.Typing << (click ? " click" : " F2"));
            eds.TrackbarDropDown()->SetEditorEnabled(k.Typing);
            eds.TimePickerDropDown()->SetEditorEnabled(k.Typing);
            eds.ColorPickerDropDown()->SetEditorEnabled(k.Typing);
            Kind = k.Kind;
            Grid->SetCells(1, 2, k.Cell);
            ClickCell(*Grid, 2, 2);
            ClickCell(*Grid, 1, 2);
            ASSERT_FALSE(Shown());
            if (click)
                ClickCell(*Grid, 1, 2);
            else
                Key(Qt::Key_F2);
            ASSERT_TRUE(Shown());
            TEdit *edit = Edit();
            ASSERT_NE(edit, nullptr);
            ASSERT_FALSE(edit->Text().isEmpty());
            if (k.Kind == edMemoDropDown) {
                EXPECT_EQ(edit->SelLength(), 0) << "the memo opens with the caret before its text";
                EXPECT_EQ(edit->SelStart(), 0);
            } else if (k.Typing) {
                EXPECT_EQ(edit->SelLength(), int(edit->Text().size())) << "the whole text selected";
            } else {
                EXPECT_EQ(edit->SelLength(), 0) << "nothing selected";
            }
            Key(Qt::Key_Escape);
            EXPECT_FALSE(Shown());
            Grid->SetFocus();
        }
    }
}

// A special editor that tells the grid of the user's changes still does
// what its control does with a typed text: the track bar moves to the typed
// number, and that number is what Enter stores.
TEST_F(EditorRoadsGuard, ATrackBarTypedIntoStoresTheTypedNumber)
{
    QStringList told;
    Grid->OnEditChange = [&](TObject *, int c, int r, const QString &v) {
        told << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(v);
    };
    CellEditorsOf(*Grid).TrackbarDropDown()->SetEditorEnabled(true);
    ASSERT_TRUE(OpenWithF2(edTrackbarDropDown, Q("3")));
    // (the drop-down swallows its notice of the first character, typed over
    // its whole text)
    Retype(Q("10"));
    EXPECT_EQ(CellEditorsOf(*Grid).TrackbarDropDown()->Position(), 10);
    Key(Qt::Key_Return, Qt::NoModifier, Q("\r"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 2).toStdString(), "10");
    EXPECT_EQ(told.join(u'|').toStdString(), "1,2 10");
}

} // namespace
