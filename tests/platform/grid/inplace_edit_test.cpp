// The inplace editor on its own: CR LF text and positions, lines, wrapping,
// password and length limits, alignment and formatting margins, character
// and point mapping, the clipboard keys; and the grid's limit reaching it.

#include "grid_test_util.h"

#include <QClipboard>
#include <QPlainTextEdit>

using namespace gridtest;

namespace {

// Hosts an editor directly on a form, with no grid around it, so that its text handling can be
// checked through its own methods and through typed keys.
class InplaceEdit : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TInplaceEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 80);
        Edit->SetVisible(true);
        // Leaves a margin of 2 pixels at the left, top and right of the 200 pixel wide editor. The
        // mapping and alignment tests count on these numbers.
        Edit->SetFormatRect(TRect(2, 2, 198, 80));
    }
    void TearDown() override
    {
        // The editor was created with the form as its owner, so deleting the form is enough.
        delete Form;
        UiTest::TearDown();
    }
    // Kept out of SetUp because keys go to whatever has the focus: tests that type call this
    // first, the others work on an unfocused editor.
    void Focus()
    {
        ShowActive(Form);
        Edit->SetFocus();
        QApplication::processEvents();
    }
    TForm *Form = nullptr;
    TInplaceEdit *Edit = nullptr;
};

TEST_F(InplaceEdit, LineBreaksAreCrLfAndCountTwoInPositions)
{
    // The second break is a lone LF and comes back as CR LF, so the length is 3 + 2 + 3 + 2 + 5 =
    // 15.
    Edit->SetText(QStringLiteral("one\r\ntwo\nthree"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(Edit->TextLength(), 15);
    EXPECT_EQ(Edit->LineCount(), 3);
    EXPECT_EQ(Edit->LineIndex(1), 5);
    EXPECT_EQ(Edit->LineIndex(2), 10);
    EXPECT_EQ(Edit->LineIndex(3), -1);
    EXPECT_EQ(Edit->LineFromChar(6), 1);
    EXPECT_EQ(Edit->LineFromChar(14), 2);
    Edit->SetSelStart(5);
    // Five characters from position 5 are the three of "two" and both halves of the break.
    Edit->SetSelLength(5);
    EXPECT_EQ(Edit->SelText(), QStringLiteral("two\r\n"));
    EXPECT_EQ(Edit->SelStart(), 5);
    Edit->SetSelStart(0);
    EXPECT_TRUE(Edit->CaretOnFirstLine());
    EXPECT_FALSE(Edit->CaretOnLastLine());
    // Puts the caret at the end of the text, although it stood at 0 just before.
    Edit->Deselect();
    EXPECT_EQ(Edit->CaretPos(), 15);
    EXPECT_TRUE(Edit->CaretOnLastLine());
}

TEST_F(InplaceEdit, CtrlEnterBreaksALineAndEnterDoesNot)
{
    Focus();
    TypeText(QStringLiteral("ab"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    TypeText(QStringLiteral("c"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("ab\r\nc"));
    // The key brings its "\r" along as a real key press does, and still no character may be added.
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("ab\r\nc"));
    // Enter toggles between the whole text selected and the caret at its end.
    EXPECT_EQ(Edit->SelLength(), 5);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_EQ(Edit->CaretPos(), 5);
}

TEST_F(InplaceEdit, WordWrapSplitsALongLineIntoSeveral)
{
    // Leaves 56 pixels between the margins, too few for the whole text but enough for its first
    // word.
    Edit->SetBounds(10, 10, 60, 80);
    Edit->SetFormatRect(TRect(2, 2, 58, 80));
    Edit->SetText(QStringLiteral("many words that never fit"));
    EXPECT_GT(Edit->LineCount(), 1);
    EXPECT_EQ(Edit->LineIndex(1), Edit->Text().indexOf(u' ') + 1) << "breaks after a word";
    Edit->SetWordWrap(false);
    EXPECT_EQ(Edit->LineCount(), 1);
}

TEST_F(InplaceEdit, APasswordIsOneMaskedLine)
{
    Edit->SetPasswordChar(u'*');
    Focus();
    // The edits run on the masked view but must hit the same places in the real text. Ctrl+Enter
    // adds nothing, so typing gives "secret"; Backspace leaves "secre", Left steps before the last
    // "e", and Delete takes it, leaving "secr".
    TypeText(QStringLiteral("se"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    TypeText(QStringLiteral("cret"));
    Key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Edit->Text(), QStringLiteral("secr"));
    // The Qt widget holds just the mask, one character for each of the real text.
    EXPECT_EQ(Edit->Widget()->toPlainText(), QStringLiteral("****"));
    EXPECT_FALSE(Edit->MultiLine());
    // Nothing of it reaches the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Edit->SelectAll();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Back to a plain edit, the text shows as it is.
    Edit->SetPasswordChar(QChar());
    EXPECT_EQ(Edit->Widget()->toPlainText(), QStringLiteral("secr"));
}

TEST_F(InplaceEdit, TheMaximumLengthStopsTypingAndCutsPastes)
{
    Edit->SetMaxLength(5);
    Focus();
    TypeText(QStringLiteral("abcdefg"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("abcde"));
    // A selected character may still be replaced.
    Edit->SetSelStart(1);
    // The limit counts what would remain: 5 characters less the selected one plus the new one is 5
    // again.
    Edit->SetSelLength(1);
    TypeText(QStringLiteral("X"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("aXcde"));
    Edit->SetText(QStringLiteral("ab"));
    // Moves the caret to the end, so the paste is appended. Two of five places are taken, and the
    // first three characters fit.
    Edit->Deselect();
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->Text(), QStringLiteral("ab123"));
    // A longer text set by code stays whole.
    Edit->SetText(QStringLiteral("longer than five"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("longer than five"));
}

// An editor that refuses pastes, as a derived editor's clipboard events may.
class TNoPasteEdit : public TInplaceEdit
{
public:
    using TInplaceEdit::TInplaceEdit;
    int Pastes = 0;

protected:
    // Counts the paste and returns without the base class, so no text goes in; other messages pass
    // through unchanged.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_PASTE) {
            ++Pastes;
            return;
        }
        TInplaceEdit::Dispatch(m);
    }
};

TEST_F(InplaceEdit, ClipboardKeysGoThroughTheClipboardMessages)
{
    // A second editor beside the fixture's: edit refuses pastes, while Edit, used at the end of
    // the test, takes them.
    auto *edit = new TNoPasteEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 100, 200, 30);
    edit->SetVisible(true);
    ShowActive(Form);
    edit->SetFocus();
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    // Both key combinations have to arrive as WM_PASTE; a paste made directly by the Qt widget
    // would leave the count short and the text filled.
    EXPECT_EQ(edit->Pastes, 2);
    EXPECT_EQ(edit->Text(), QString());
    // A multi-line paste keeps its lines.
    Edit->SetText(QString());
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
    Edit->Perform(WM_PASTE);
    EXPECT_EQ(Edit->Text(), QStringLiteral("a\r\nb"));
}

TEST_F(InplaceEdit, CharacterAndPointMapBothWays)
{
    Edit->SetText(QStringLiteral("first line\r\nsecond"));
    const TPoint p0 = Edit->PosFromChar(0);
    EXPECT_EQ(p0, TPoint(2, 2)) << "the text starts at the formatting rectangle";
    // "first line" takes 0 to 9 and the break 10 and 11, so 12 is the "s" of "second". The
    // positions of the break itself are left out.
    for (int i : {0, 3, 9, 12, 15}) {
        const TPoint p = Edit->PosFromChar(i);
        // Aims a little inside the character, since its exact left edge is shared with the one
        // before.
        EXPECT_EQ(Edit->CharFromPos(TPoint(p.X + 1, p.Y + 2)), i) << i;
    }
    EXPECT_GT(Edit->PosFromChar(12).Y, p0.Y);
    Edit->SetFormatRect(TRect(3, 5, 198, 80));
    EXPECT_EQ(Edit->PosFromChar(0), TPoint(3, 5));
}

TEST_F(InplaceEdit, RightAlignmentPutsTheTextAtTheRightEdge)
{
    Edit->SetText(QStringLiteral("12"));
    const int left = Edit->PosFromChar(0).X;
    Edit->SetAlignment(taRightJustify);
    const int right = Edit->PosFromChar(0).X;
    // 100 is the middle of the editor. Position 2 is the end of the text and may not pass the
    // formatting rectangle's right edge at 198.
    EXPECT_GT(right, 100);
    EXPECT_LE(Edit->PosFromChar(2).X, 198);
    EXPECT_LT(left, right);
}

TEST_F(InplaceEdit, ChangesAreReportedForTypingAndForCode)
{
    int changes = 0;
    Edit->OnChange = [&](TObject *) { ++changes; };
    Edit->SetText(QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
    // Text set by code raises OnChange but does not count as a modification; typing does both.
    EXPECT_FALSE(Edit->Modified());
    Focus();
    TypeText(QStringLiteral("y"));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(Edit->Modified());
}

// A grid with a limit and a mask for its editor.
class TLimitGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;

protected:
    int GetEditLimit() override { return 3; }
    QString GetEditMask(int, int) override { return QStringLiteral("999"); }
};

using GridEditLimit = GridFixture<TLimitGrid>;

TEST_F(GridEditLimit, TheGridsLimitAndMaskReachTheEditor)
{
    Grid->SetOptions(Grid->Options() + goEditing);
    ShowFocused();
    // No call opens the editor: the first typed character does so and must land in it as well. Of
    // "12345" the limit of 3 leaves "123".
    TypeText(QStringLiteral("12345"));
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->MaxLength(), 3);
    EXPECT_EQ(Grid->InplaceEditor()->EditMask(), QStringLiteral("999"));
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("123"));
}

} // namespace
