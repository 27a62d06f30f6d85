// The track-bar and memo drop-downs: stepping by keys and by dragging over
// the edit, the one-line digest of the memo text, commit and cancel.

#include "controls/dropdown/dropdown_test_util.h"

#include "controls/editors/edits/memo_dropdown.h"
#include "controls/editors/pickers/track_bar_dropdown.h"

#include "platform/ui/stdctrls.h"
#include "platform/ui/trackbar.h"

#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Drives the track-bar and memo drop-downs through window messages and direct calls, then reads
// back their position and edit text. Each test runs on a fresh fixture with its own form; Make
// puts one control on that form and shows it before the test goes on. The form owns the control,
// so deleting the form in TearDown frees both.
class DropDownHost : public ::testing::Test
{
protected:
    void SetUp() override { Form = CreateNewForm<TForm>(nullptr); }
    void TearDown() override { delete Form; }
    template <class T> T *Make(int width = 120)
    {
        auto *c = new T(Form);
        c->SetParent(Form);
        c->SetBounds(10, 10, width, 21);
        Form->Show();
        return c;
    }
    TStillClock Clock;
    TForm *Form = nullptr;
};

TEST_F(DropDownHost, TrackBarKeysStepByFrequencyAndNeverLeaveTheRange)
{
    auto *t = Make<TLoomTrackBarDropDown>();
    t->SetFrequency(3);
    t->SetPosition(9);
    EXPECT_EQ(t->Text(), QStringLiteral("9"));
    // Perform hands the message straight to the control, so no focus or message loop is needed.
    auto key = [&](WORD k) { t->Perform(WM_KEYDOWN, k, 0); };
    key(VK_DOWN); // 12 would pass Max 10: not taken
    EXPECT_EQ(t->Position(), 9);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        key(VK_UP);
        seen.push_back(t->Position());
    }
    // Three steps of 3 lead from 9 to 0; the next would give -3 and is refused, so the last two
    // presses change nothing.
    EXPECT_EQ(seen, (std::vector<int>{6, 3, 0, 0, 0}));
    EXPECT_EQ(t->Text(), QStringLiteral("0"));
}

TEST_F(DropDownHost, TrackBarDragStepsPerPageSizeAndGuardsAZeroPage)
{
    auto *t = Make<TLoomTrackBarDropDown>();
    auto drag = [&](std::initializer_list<int> xs) {
        t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
        for (int x : xs)
            t->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 5));
        t->Perform(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
        if (t->DroppedDown()) // the press opened the pop-up; close it keeping the value
            t->HideDropDown(false);
    };
    drag({25}); // 5 pixels with PageSize 2: two steps
    EXPECT_EQ(t->Position(), 2);
    // Each move is measured from the one before it, not from the press at 20: 1 / 2 gives 0 five
    // times, though the whole way is again 5 pixels.
    drag({21, 22, 23, 24, 25}); // 1-pixel moves are lost
    EXPECT_EQ(t->Position(), 2);
    // A page of 0 counts as one pixel per step: 20 to 23 is three steps, from 2 to 5.
    t->SetPageSize(0);
    drag({23});
    EXPECT_EQ(t->Position(), 5);
    // 40 steps would lead to 45; a drag stops at the limit, where a key step past it is dropped
    // whole.
    drag({60}); // the track bar keeps the position within Max
    EXPECT_EQ(t->Position(), 10);
}

TEST_F(DropDownHost, MemoDigestShowsTheFirstLine)
{
    auto *m = Make<TLoomMemoDropDown>(200);
    m->SetEditorEnabled(false); // the digest is shown when the text cannot be typed
    TStringList lines;
    lines.SetText(QStringLiteral("line1\nline2\nline3"));
    m->SetMemoText(lines);
    EXPECT_EQ(m->Text(), QStringLiteral("line1..."));
    lines.SetText(QStringLiteral("line1"));
    m->SetMemoText(lines);
    EXPECT_EQ(m->Text(), QStringLiteral("line1"));
    // The first line alone is too wide for the control, so it is cut too; uncut, with the dots, it
    // would be 203 characters.
    lines.SetText(QString(200, u'w') + QStringLiteral("\nmore"));
    m->SetMemoText(lines);
    EXPECT_TRUE(m->Text().endsWith(QStringLiteral("...")));
    EXPECT_LT(m->Text().size(), 200);
    m->SetEditorEnabled(true);
    lines.SetText(QStringLiteral("a\nb"));
    m->SetMemoText(lines);
    EXPECT_TRUE(m->Text().startsWith(QStringLiteral("a")));
    EXPECT_TRUE(m->Text().contains(u'b'));
}

TEST_F(DropDownHost, MemoCancelKeepsTheTextAndCloseCommits)
{
    auto *m = Make<TLoomMemoDropDown>(200);
    m->SetEditorEnabled(false);
    TStringList lines;
    lines.SetText(QStringLiteral("one\ntwo"));
    m->SetMemoText(lines);
    m->ShowDropDown();
    ASSERT_NE(m->Memo(), nullptr);
    m->Memo()->SetText(QStringLiteral("changed\nlines\nhere"));
    m->HideDropDown(true);
    // Still the two old lines, not the three put into the memo.
    EXPECT_EQ(m->MemoText()->Count(), 2);
    EXPECT_EQ((*m->MemoText())[0], QStringLiteral("one"));
    EXPECT_EQ(m->Text(), QStringLiteral("one..."));
    m->ShowDropDown();
    m->Memo()->SetText(QStringLiteral("changed\nlines"));
    m->HideDropDown(false);
    EXPECT_EQ((*m->MemoText())[0], QStringLiteral("changed"));
    EXPECT_EQ(m->Text(), QStringLiteral("changed..."));
}

} // namespace
