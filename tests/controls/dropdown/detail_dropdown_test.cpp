// The detail drop-down: completion while typing, the keys in the open list,
// the incremental search on the test clock, and cancelling.

#include "dropdown_test_util.h"

#include "controls/editors/lists/detail_dropdown.h"

#include "platform/ui/keys.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Each test fills a detail drop-down on a shown form, then acts on it as a user would and compares
// the item index with the text in the editor. Key() sends whole key strokes including the
// character, while Perform sends single window messages. Timers run on the test's own clock, so
// the search timeout passes only through Advance(). Selects counts the OnSelect notices.
class DetailDropDown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TLoomDetailDropDown(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        Edit->SetDropDownHeight(120);
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Edit->OnSelect = [this](TObject *) { ++Selects; };
        Form->Show();
    }
    void TearDown() override { delete Form; }
    // Appends to the existing items, so the position in the list is the item index, counted from
    // 0.
    void SetCaptions(std::initializer_list<const char *> captions)
    {
        for (const char *c : captions)
            Edit->Items()->Add()->SetCaption(QString::fromUtf8(c));
    }
    // One key as the keyboard gives it: down, character, up.
    void Key(QChar ch)
    {
        // The key code comes from the upper-case letter, but the character keeps its case: 'a' is
        // sent as key 'A' with character 'a'. The MatchCase test depends on that.
        const WORD vk = WORD(ch.toUpper().unicode());
        Edit->KeyStroke(vk, 0, ch, nullptr);
        Edit->KeyRelease(vk, 0, nullptr);
    }
    void Key(WORD vk)
    {
        // Backspace also carries its control character 8. The other special keys are sent with no
        // character.
        Edit->KeyStroke(vk, 0, vk == VK_BACK ? QChar(8) : QChar(), nullptr);
        Edit->KeyRelease(vk, 0, nullptr);
    }
    QString Selected() const { return Edit->Widget()->selectedText(); }
    int Caret() const { return Edit->Widget()->cursorPosition(); }

    TStillClock Clock;
    TStepTimers Timers{Clock};
    TForm *Form = nullptr;
    TLoomDetailDropDown *Edit = nullptr;
    int Selects = 0;
};

// The typed "a" is completed to "alpha", the first caption that matches regardless of case, ahead
// of "Alpine". The added "lpha" is selected with the caret at 1, so the next character would
// replace it.
TEST_F(DetailDropDown, TypingCompletesFromTheFirstMatchingCaption)
{
    SetCaptions({"Beta", "alpha", "Alpine"});
    Key(QChar(u'a'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("alpha"));
    EXPECT_EQ(Selected(), QStringLiteral("lpha"));
    EXPECT_EQ(Caret(), 1);
    EXPECT_EQ(Edit->ItemIndex(), 1);

    // No caption begins with ALZ: everything after the caret goes.
    Edit->Widget()->setCursorPosition(2);
    // Typed at position 2, the z follows "al". The old rest "pha" is dropped, leaving "alz" with
    // the caret at 3.
    Key(QChar(u'z'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("alz"));
    EXPECT_EQ(Caret(), 3) << Selected().toStdString();
}

TEST_F(DetailDropDown, MatchCaseDecidesWhichCaptionCompletes)
{
    SetCaptions({"Beta", "alpha", "Alpine"});
    Key(QChar(u'A'));
    // The result matches no caption exactly: the user's capital stays and only the missing part is
    // taken from the item, which is still found as index 1.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Alpha")) << "the typed A, then the rest of alpha";
    EXPECT_EQ(Edit->ItemIndex(), 1);

    Edit->SetItemIndex(-1);
    EXPECT_EQ(Edit->RawText(), QString());
    // With MatchCase on, "alpha" no longer fits a capital A, so the search goes on to "Alpine" at
    // index 2.
    Edit->SetMatchCase(true);
    Key(QChar(u'A'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Alpine"));
    EXPECT_EQ(Edit->ItemIndex(), 2);
}

TEST_F(DetailDropDown, BackspaceStopsCompletingUntilTheNextKey)
{
    SetCaptions({"alpha"});
    Key(QChar(u'a'));
    ASSERT_EQ(Edit->RawText(), QStringLiteral("alpha"));
    Key(WORD(VK_BACK));
    // "a" is still a prefix of "alpha". Completing it again would undo the deletion at once and
    // make it impossible to shorten the text.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("a")) << "the selected tail deleted, not completed again";
    Key(QChar(u'l'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("alpha"));
}

TEST_F(DetailDropDown, LongCaptionsCompleteTo255Characters)
{
    const QString long1 = QStringLiteral("x") + QString(1000, u'y');
    Edit->Items()->Add()->SetCaption(long1);
    Key(QChar(u'x'));
    // The caption has 1001 characters. One is typed and at most 255 are added, which gives 256.
    EXPECT_EQ(Edit->RawText(), long1.left(1 + 255));
}

TEST_F(DetailDropDown, ItemIndexSetsTheTextAndRefusesOtherValues)
{
    SetCaptions({"one", "two"});
    Edit->SetItemIndex(1);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("two"));
    EXPECT_EQ(Selected(), QStringLiteral("two"));
    EXPECT_EQ(Selects, 1);
    // Both 2, one past the end, and -2 are ignored and leave item 1 selected. Only -1 means "no
    // item" and empties the text.
    Edit->SetItemIndex(2);
    Edit->SetItemIndex(-2);
    EXPECT_EQ(Edit->ItemIndex(), 1);
    Edit->SetItemIndex(-1);
    EXPECT_EQ(Edit->ItemIndex(), -1);
    EXPECT_EQ(Edit->RawText(), QString());
    EXPECT_EQ(Selects, 1) << "no notice for no item";
    EXPECT_EQ(Edit->Items()->IndexOf(QStringLiteral("two")), 1);
    EXPECT_EQ(Edit->Items()->IndexOf(QStringLiteral("TWO")), -1);
}

TEST_F(DetailDropDown, EnterTakesOnlyAnExactCaption)
{
    SetCaptions({"one", "two"});
    Edit->SetItemIndex(0);
    // "tw" is only the beginning of "two", and SetPlainText completes nothing, so Enter leaves
    // item 0 selected.
    Edit->SetPlainText(QStringLiteral("tw"));
    Key(WORD(VK_RETURN));
    EXPECT_EQ(Edit->ItemIndex(), 0);
    Edit->SetPlainText(QStringLiteral("two"));
    Key(WORD(VK_RETURN));
    EXPECT_EQ(Edit->ItemIndex(), 1);
}

// With nothing selected, the first Down goes from -1 to 0. Three more would reach 3, but the last
// item, 2, is the limit.
TEST_F(DetailDropDown, ClosedArrowsAndWheelStepThroughTheItems)
{
    SetCaptions({"a1", "a2", "a3"});
    Key(WORD(VK_DOWN));
    EXPECT_EQ(Edit->ItemIndex(), 0);
    Key(WORD(VK_DOWN));
    Key(WORD(VK_DOWN));
    Key(WORD(VK_DOWN));
    EXPECT_EQ(Edit->ItemIndex(), 2);
    Key(WORD(VK_UP));
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("a2"));
}

TEST_F(DetailDropDown, OpenListMovesWithTheKeysAndCancelRestores)
{
    SetCaptions({"alpha", "beta", "gamma", "delta"});
    Edit->SetItemIndex(0);
    Edit->ShowDropDown();
    ASSERT_TRUE(Edit->DroppedDown());
    ASSERT_NE(Edit->ItemSelector(), nullptr);
    EXPECT_EQ(Edit->ItemSelector()->Items()->Count(), 4);
    Key(WORD(VK_DOWN));
    Key(WORD(VK_DOWN));
    EXPECT_TRUE(Edit->DroppedDown()) << "moving does not close";
    // Each move is written to the edit at once, index and text together, so Escape has to restore
    // both from the state at the opening.
    EXPECT_EQ(Edit->ItemIndex(), 2);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("gamma"));
    Key(WORD(VK_ESCAPE));
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 0);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("alpha"));

    // Enter keeps the item moved to.
    Edit->ShowDropDown();
    Key(WORD(VK_DOWN));
    Key(WORD(VK_RETURN));
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 1);
}

TEST_F(DetailDropDown, AClickOnAnItemSelectsAndCloses)
{
    SetCaptions({"alpha", "beta"});
    Edit->ShowDropDown();
    TCustomItemSelector *panel = Edit->ItemSelector()->Panel();
    const TRect r = panel->GetItemRect(1);
    // The point lies 3 pixels inside the second item, in the panel's coordinates. The press alone
    // selects and closes; no release is sent.
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 3, r.Top + 3));
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("beta"));
}

TEST_F(DetailDropDown, SearchKeysWithin500MsSearchTogether)
{
    SetCaptions({"alpha", "beta", "bravo"});
    Edit->ShowDropDown();
    struct Case
    {
        qint64 PauseMs;
        int Expected;
        const char *Search;
    };
    // B then R: together they find bravo; 600 ms apart the R starts anew
    // and finds nothing, leaving beta.
    const Case cases[] = {{100, 2, "BR"}, {499, 2, "BR"}, {600, 1, "R"}};
    for (const Case &c : cases) {
        // A full second ends any sequence left from the previous case, and Home puts the list back
        // on item 0, so the B below finds "beta" anew.
        Timers.Advance(1000);
        Key(WORD(VK_HOME));
        ASSERT_EQ(Edit->ItemSelector()->ItemIndex(), 0);
        Edit->Perform(WM_KEYDOWN, 'B', 0);
        EXPECT_EQ(Edit->ItemSelector()->ItemIndex(), 1);
        Timers.Advance(c.PauseMs);
        Edit->Perform(WM_KEYDOWN, 'R', 0);
        EXPECT_EQ(Edit->ItemSelector()->ItemIndex(), c.Expected) << c.PauseMs;
        EXPECT_EQ(Edit->CurrentSearch(), QString::fromLatin1(c.Search)) << c.PauseMs;
        EXPECT_TRUE(Edit->DroppedDown()) << "a search does not close the list";
    }
    // The sequence ends 500 ms after its first key, however many follow.
    Timers.Advance(1000);
    Edit->Perform(WM_KEYDOWN, 'B', 0);
    Timers.Advance(300);
    Edit->Perform(WM_KEYDOWN, 'R', 0);
    Timers.Advance(300);
    // B came at 0 ms and R at 300 ms; now it is 600 ms. That is only 300 ms after the R but more
    // than 500 after the B, so the sequence is over.
    EXPECT_EQ(Edit->CurrentSearch(), QString());
}

TEST_F(DetailDropDown, WheelStepsClosedAndMovesTheOpenList)
{
    SetCaptions({"one", "two", "three"});
    auto wheel = [this](int delta) {
        // The wheel delta travels in the high word. The cast keeps the bits of a negative delta,
        // and -120 is one notch down, to the next item.
        Edit->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), MAKELPARAM(5, 5));
    };
    wheel(-120);
    EXPECT_EQ(Edit->ItemIndex(), 0);
    wheel(-120);
    EXPECT_EQ(Edit->ItemIndex(), 1);
    wheel(120);
    EXPECT_EQ(Edit->ItemIndex(), 0);
    Edit->ShowDropDown();
    wheel(-120);
    EXPECT_TRUE(Edit->DroppedDown()) << "the wheel moves without closing";
    // In the open list a notch moves the list's selection and the edit's index together.
    EXPECT_EQ(Edit->ItemSelector()->ItemIndex(), 1);
    EXPECT_EQ(Edit->ItemIndex(), 1);
}

TEST_F(DetailDropDown, PageKeysStepByTheVisibleCount)
{
    for (int i = 0; i < 20; ++i)
        Edit->Items()->Add()->SetCaption(QStringLiteral("item %1").arg(i, 2, 10, QChar(u'0')));
    Edit->ShowDropDown();
    const int n = Edit->ItemSelector()->GetVisibleItemCount();
    ASSERT_GE(n, 1);
    Key(WORD(VK_NEXT));
    // From no selection the first page lands on the last visible item, n - 1: with n = 5 that is
    // item 4. Further pages stop at 19, and Page Up goes back by n from there, never below 0.
    EXPECT_EQ(Edit->ItemSelector()->ItemIndex(), std::min(19, n - 1));
    for (int i = 0; i < 10; ++i)
        Key(WORD(VK_NEXT));
    EXPECT_EQ(Edit->ItemIndex(), 19);
    Key(WORD(VK_PRIOR));
    EXPECT_EQ(Edit->ItemIndex(), std::max(0, 19 - n));
}

} // namespace
