// What a refused key in a special cell editor leaves behind for the keys
// after it. Driven with real keys through the grid.

#include "controls/grid_edit/cell_editor_fixture.h"

#include <algorithm>

using namespace gridtest;

namespace cellvaluetest {

QString S(const char *s) { return QString::fromLatin1(s); }

QString KeyText(int key)
{
    switch (key) {
    case Qt::Key_Return: return S("\r");
    case Qt::Key_Tab: return S("\t");
    default: return QString();
    }
}

class CellEditorValues : public celleditortest::CellEditorFixture
{
protected:
    // Opens the editor of `kind` with F2 on cell (1, `row`) holding `value`,
    // coming to the cell from the one beside it; true when the editor shows.
    bool OpenWithF2(TEditorType kind, int row, const QString &value)
    {
        Kind = kind;
        Grid->SetCells(1, row, value);
        ClickCell(*Grid, 2, row);
        ClickCell(*Grid, 1, row);
        Key(Qt::Key_F2);
        return Shown();
    }
    // Replaces the editor's text by typed keys where the caret is at its end
    // or the whole text is selected (as a refusal leaves it): the spin takes
    // neither Ctrl+A nor Home and End for the text.
    void Replace(const QString &text)
    {
        for (qsizetype n = EditorValue().size(); n > 0; --n)
            Key(Qt::Key_Backspace, Qt::NoModifier, S("\b"));
        TypeText(text);
    }
    void Send(int key) { Key(key, Qt::NoModifier, KeyText(key)); }
    QString EditorValue() const { return CellEditorsOf(*Grid).Value(Kind); }
    int Validations() const
    {
        return int(std::count_if(Log.begin(), Log.end(), [](const QString &l) { return l.startsWith(S("validate")); }));
    }
};

// A refused value holds back the Enter advance of its own key only: once the
// value is put right, Enter moves on as it does without a refusal before it,
// whichever key (Enter or Tab) was refused.
TEST_F(CellEditorValues, ARefusedKeyHoldsBackNoLaterEnterAdvance)
{
    Grid->Navigation()->SetAdvanceOnEnter(true);
    Grid->SetOptions(Grid->Options() + goTabs);
    struct TCase {
        TEditorType Kind;
        QString Cell;
        QString Typed;
    } const cases[] = {
        {edSpinEdit, S("12"), S("34")},
        {edDateSpinEdit, S("3/14/2025"), S("4/1/2025")},
        {edEditBtn, S("ab"), S("xyz")},
        {edUnitEditBtn, S("12"), S("34")},
        {edDetailDropDown, S("ab"), S("xyz")},
        {edMemoDropDown, S("ab"), S("xyz")},
    };
    for (const TCase &k : cases) {
        // Where an accepted Enter goes with no refusal before it.
        ASSERT_TRUE(OpenWithF2(k.Kind, 2, k.Cell));
        Retype(k.Typed);
        Send(Qt::Key_Return);
        const int col = Grid->Col();
        const int row = Grid->Row();
        ASSERT_NE(std::make_pair(col, row), std::make_pair(1, 2)) << "Enter advances";
        for (int refused : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " refused key " << refused);
            Grid->HideInplaceEdit();
            ASSERT_TRUE(OpenWithF2(k.Kind, 2, k.Cell));
            Retype(k.Typed);
            Refuse = true;
            Send(refused);
            EXPECT_TRUE(Shown()) << "the refused value keeps the editor";
            EXPECT_EQ(Grid->Col(), 1);
            EXPECT_EQ(Grid->Row(), 2);
            Refuse = false;
            Replace(k.Typed);
            Send(Qt::Key_Return);
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), k.Typed.toStdString());
            EXPECT_EQ(Grid->Col(), col) << "the accepted Enter advances";
            EXPECT_EQ(Grid->Row(), row);
        }
        Grid->HideInplaceEdit();
    }
}

} // namespace cellvaluetest
