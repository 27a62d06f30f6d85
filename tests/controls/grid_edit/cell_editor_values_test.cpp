// What the special cell editors leave in their cell when the user ends the
// edit with a value the kind cannot store (a date typed in part, a time with
// blank places, an image picker with nothing to choose), and what a refused
// key leaves behind for the keys after it. Driven with real keys through the
// grid.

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

// A date spin holding a date typed in part (one digit over the selected
// text) has no date to store: every road that ends the edit refuses it as a
// refused value is refused, without asking the handler, and the cell keeps
// its date. The keys and a click on another cell keep the editor on its
// cell with the cell's date; the focus leaving the grid closes the editor.
// A whole date typed, and Up on it, are stored.
TEST_F(CellEditorValues, ADateSpinRefusesADateTypedInPart)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 320, 100, 24);
    const QString date = S("3/14/2025");
    enum class TLeave { Enter, Tab, Click, Focus };
    for (TLeave how : {TLeave::Enter, TLeave::Tab, TLeave::Click, TLeave::Focus}) {
        for (const QString &typed : {S("5"), S("5/"), S("5/1/"), S("13/40/2025")}) {
            SCOPED_TRACE(testing::Message() << "leave " << int(how) << " typed " << typed.toStdString());
            Grid->SetFocus();
            ASSERT_TRUE(OpenWithF2(edDateSpinEdit, 2, date));
            TypeText(typed);
            ASSERT_EQ(EditorValue(), typed);
            Log.clear();
            switch (how) {
            case TLeave::Enter: Send(Qt::Key_Return); break;
            case TLeave::Tab: Send(Qt::Key_Tab); break;
            case TLeave::Click: ClickCell(*Grid, 2, 3); break;
            case TLeave::Focus:
                other->SetFocus();
                QApplication::processEvents();
                break;
            }
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), date.toStdString()) << "the cell keeps its date";
            EXPECT_EQ(Validations(), 0) << "a text that is no date is not offered to the handler";
            if (how == TLeave::Focus) {
                EXPECT_FALSE(Shown());
                continue;
            }
            EXPECT_TRUE(Shown()) << "the editor stays on its cell";
            EXPECT_EQ(Grid->Col(), 1);
            EXPECT_EQ(Grid->Row(), 2);
            EXPECT_EQ(EditorValue().toStdString(), date.toStdString()) << "with the cell's date";
            Key(Qt::Key_Escape);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), date.toStdString());
        }
    }
    // A whole date, and Up on it, are stored.
    Grid->SetFocus();
    ASSERT_TRUE(OpenWithF2(edDateSpinEdit, 2, date));
    TypeText(S("4/1/2025"));
    Send(Qt::Key_Return);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 2), S("4/1/2025"));
    Key(Qt::Key_F2);
    Key(Qt::Key_Up);
    Send(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(1, 2), S("5/1/2025")) << "Up steps the month, the first field";
}

// The time picker with typing on blanks the places of a deleted part: a time
// with blank places is no time, and is refused as a date typed in part is;
// the editor takes the cell's time again. A time typed whole is stored.
TEST_F(CellEditorValues, ATimePickerRefusesATimeWithBlankPlaces)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    TGridTimepickerDropDown *picker = CellEditorsOf(*Grid).TimePickerDropDown();
    picker->SetEditorEnabled(true);
    const QString time = S("07:45:30");
    for (int key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Up}) {
        for (int blanked : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << "key " << key << " places blanked " << blanked);
            ASSERT_TRUE(OpenWithF2(edTimePickerDropDown, 2, time));
            Key(Qt::Key_End);
            for (int n = 0; n < blanked; ++n)
                Key(Qt::Key_Backspace, Qt::NoModifier, S("\b"));
            ASSERT_TRUE(EditorValue().contains(u' ')) << EditorValue().toStdString();
            Log.clear();
            Send(key);
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), time.toStdString()) << "the cell keeps its time";
            EXPECT_EQ(Validations(), 0);
            EXPECT_TRUE(Shown());
            EXPECT_EQ(Grid->Row(), 2);
            EXPECT_EQ(EditorValue().toStdString(), time.toStdString()) << "the editor shows the cell's time";
            Key(Qt::Key_Escape);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), time.toStdString());
        }
    }
    ASSERT_TRUE(OpenWithF2(edTimePickerDropDown, 2, time));
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace, Qt::NoModifier, S("\b"));
    Key(Qt::Key_Backspace, Qt::NoModifier, S("\b"));
    TypeText(S("05"));
    Send(Qt::Key_Return);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 2), S("07:45:05")) << "the places typed again make a time";
    picker->SetEditorEnabled(false);
}

// The time picker never refuses the text it was loaded with, blank places
// and all: the cell's own text, or the edit text the grid's OnGetEditText
// gives for it. The grid's validation still has its say: a refusal keeps the
// editor, and an accepted text that differs from the cell's goes into it.
TEST_F(CellEditorValues, ATimePickerLeavesTheTextItWasLoadedWith)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    const QString shown = S(" 7:45:30");
    Grid->OnGetEditText = [&shown](TObject *, int c, int r, QString &v) {
        if (c == 1 && r == 3)
            v = shown;
    };
    for (bool typing : {false, true}) {
        CellEditorsOf(*Grid).TimePickerDropDown()->SetEditorEnabled(typing);
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Tab), int(Qt::Key_Down), 0}) {
            for (int row : {2, 3}) {
                SCOPED_TRACE(testing::Message() << "typing " << typing << " key " << key << " row " << row);
                const QString cell = row == 2 ? S("07:45: 0") : S("7:45:30");
                const QString loaded = row == 2 ? cell : shown;
                ASSERT_TRUE(OpenWithF2(edTimePickerDropDown, row, cell));
                ASSERT_EQ(EditorValue(), loaded);
                Log.clear();
                if (key)
                    Send(key);
                else
                    ClickCell(*Grid, 2, 4);
                EXPECT_FALSE(Shown());
                EXPECT_EQ(Grid->Cells(1, row).toStdString(), loaded.toStdString());
                EXPECT_EQ(Validations(), row == 2 ? 0 : 1) << "asked only about a text other than the cell's";
            }
            // A refusal is the handler's to make.
            SCOPED_TRACE(testing::Message() << "typing " << typing << " key " << key << " refused");
            ASSERT_TRUE(OpenWithF2(edTimePickerDropDown, 3, S("7:45:30")));
            Refuse = true;
            Log.clear();
            if (key)
                Send(key);
            else
                ClickCell(*Grid, 2, 4);
            Refuse = false;
            EXPECT_EQ(Validations(), 1);
            EXPECT_TRUE(Shown());
            EXPECT_EQ(Grid->Cells(1, 3), S("7:45:30"));
            Key(Qt::Key_Escape);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Cells(1, 3), S("7:45:30"));
        }
    }
    CellEditorsOf(*Grid).TimePickerDropDown()->SetEditorEnabled(false);
}

// An image picker with nothing chosen (no images at all, or none the cell
// names) has nothing to store: the cell keeps its text, or its image, on
// every key that ends the edit.
TEST_F(CellEditorValues, AnImagePickerWithNothingChosenKeepsTheCell)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    TImageList images;
    Grid->SetGridImages(&images);
    TLoomImagePickerDropDown *picker = CellEditorsOf(*Grid).ImagePickerDropDown();
    std::vector<int> told;
    Grid->OnImageSelected = [&told](TObject *, int, int, int &index) { told.push_back(index); };
    for (bool withItems : {false, true}) {
        picker->Items()->Clear();
        for (int i = 0; withItems && i < 3; ++i)
            picker->Items()->Add()->SetImageIndex(i * 10);
        for (int key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Escape}) {
            // A cell's text opens on the image its leading number names.
            const std::vector<QString> cells =
                withItems ? std::vector<QString>{S("7"), S("25 x")} : std::vector<QString>{S("keep"), QString(), S("7")};
            for (const QString &cell : cells) {
                SCOPED_TRACE(testing::Message() << "items " << withItems << " key " << key << " cell '"
                                                << cell.toStdString() << "'");
                Grid->SetFocus();
                ASSERT_TRUE(OpenWithF2(edImagePickerDropDown, 2, cell));
                ASSERT_EQ(picker->ImageIndex(), -1);
                Send(key);
                EXPECT_FALSE(Shown());
                EXPECT_EQ(Grid->Cells(1, 2).toStdString(), cell.toStdString());
            }
            // An image-list cell keeps its image.
            SCOPED_TRACE(testing::Message() << "items " << withItems << " key " << key << " image cell");
            Grid->SetFocus();
            Grid->SetCells(1, 4, QString());
            Grid->AddImageIdx(1, 4, 5, haLeft, vaTop);
            Kind = edImagePickerDropDown;
            ClickCell(*Grid, 2, 4);
            ClickCell(*Grid, 1, 4);
            Key(Qt::Key_F2);
            ASSERT_TRUE(Shown());
            Send(key);
            EXPECT_FALSE(Shown());
            int idx = -1;
            EXPECT_TRUE(Grid->GetImageIdx(1, 4, idx));
            EXPECT_EQ(idx, 5);
        }
    }
    // A chosen image is stored as ever.
    ASSERT_TRUE(OpenWithF2(edImagePickerDropDown, 2, S("10")));
    EXPECT_EQ(picker->ImageIndex(), 10);
    picker->SetImageIndex(20);
    Send(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(1, 2), S("20"));
    Grid->SetGridImages(nullptr);
}

} // namespace cellvaluetest
