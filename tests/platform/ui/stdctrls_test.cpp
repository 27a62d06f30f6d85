// Standard controls: change-event rules, items with objects, page control,
// labels, timers, menus and rendering.

#include "ui_test_util.h"

#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include "support/fake_services.h"
#include "support/render_png.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

using namespace uitest;

namespace {

// Drives the standard controls from both sides and checks which events fire and what state is
// left: from code through their own setters, and from the user's side through Qt key and mouse
// events or calls on the wrapped widget. Every test starts with a fresh form that is not yet
// shown. Tests that type call ShowActive and then SetFocus, because Press sends its keys to the
// focus widget. Handlers capture the test's locals by reference while the form lives on until
// TearDown, so destroying the form must not raise an event that uses them.
class StdControls : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        // RenderWritesAPng relies on this size: it expects an image of exactly 400 by 300.
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // The form goes first, so that Reset and the event pump in the base class run with none of
        // this test's controls left.
        delete Form;
        UiTest::TearDown();
    }
    // The constructor is given Form whatever the parent, so a control placed on a panel or a page
    // still has Form as its owner. The argument decides only where the control is shown; null
    // means directly on the form.
    template <class T>
    T *Add(TWinControl *parent = nullptr)
    {
        T *c = new T(Form);
        c->SetParent(parent ? parent : Form);
        return c;
    }
    TForm *Form = nullptr;
};

// A plain object to hang on items.
class TTagObject : public TObject
{
public:
    explicit TTagObject(int v) : Value(v) {}
    int Value;
};

TEST_F(StdControls, EditTextSetInCodeFiresOnChangeAsTypingDoes)
{
    auto *edit = Add<TEdit>();
    QStringList seen;
    edit->OnChange = [&](TObject *) { seen << edit->Text(); };
    edit->SetText(QStringLiteral("abc"));
    edit->SetText(QStringLiteral("abc")); // same text: no change
    ShowActive(Form);
    edit->SetFocus();
    // The caret goes behind "abc", so the typed letter is appended; at position 0 the text would
    // become "dabc".
    edit->SetSelStart(3);
    Type(QStringLiteral("d"));
    Press(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    // One entry for each real change: the first SetText, the typed d and the Backspace. The
    // repeated SetText adds none.
    EXPECT_EQ(seen, (QStringList{"abc", "abcd", "abc"}));
}

TEST_F(StdControls, EditExceptionInOnChangeReachesTheCodeThatSetTheText)
{
    auto *edit = Add<TEdit>();
    edit->OnChange = [](TObject *) { throw Exception(QStringLiteral("bad value")); };
    // The handler runs inside SetText, on the caller's stack, and its exception must pass through
    // the setter unchanged instead of being caught on the way.
    EXPECT_THROW(edit->SetText(QStringLiteral("x")), Exception);
}

TEST_F(StdControls, EditPropertiesShapeTheWidget)
{
    auto *edit = Add<TEdit>();
    edit->SetMaxLength(3);
    edit->SetCharCase(ecLowerCase);
    edit->SetPasswordChar(u'*');
    ShowActive(Form);
    edit->SetFocus();
    // A and B arrive as shifted capitals and are lower-cased; d and e come after the limit of 3 is
    // reached and are dropped.
    Type(QStringLiteral("ABcde"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    EXPECT_EQ(edit->Widget()->echoMode(), QLineEdit::Password);
    edit->SetText(QStringLiteral("HELLO"));
    EXPECT_EQ(edit->Text(), QStringLiteral("hel")) << "lower-cased and cut to MaxLength";
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    EXPECT_EQ(edit->SelText(), QStringLiteral("el"));
    edit->SetReadOnly(true);
    // "el" is still selected here, so an edit that took the key would replace it and read "hz".
    Type(QStringLiteral("z"));
    EXPECT_EQ(edit->Text(), QStringLiteral("hel"));
}

TEST_F(StdControls, EditClipboardMessagesDoTheNativeWork)
{
    auto *edit = Add<TEdit>();
    edit->SetText(QStringLiteral("hello"));
    edit->SelectAll();
    edit->Perform(WM_COPY);
    // Emptying the edit between copy and paste means that the text can come back only through the
    // clipboard.
    edit->SetText(QString());
    edit->Perform(WM_PASTE);
    EXPECT_EQ(edit->Text(), QStringLiteral("hello"));
}

TEST_F(StdControls, CheckBoxCheckedInCodeFiresOnClickOnlyOnChange)
{
    auto *box = Add<TCheckBox>();
    int clicks = 0;
    box->OnClick = [&](TObject *) { ++clicks; };
    box->SetChecked(true);
    box->SetChecked(true);
    // The second SetChecked(true) finds the box already checked and fires nothing. The count then
    // goes to 2 with the uncheck from code and to 3 with the user's click.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->Widget()->isChecked());
    box->SetChecked(false);
    EXPECT_EQ(clicks, 2);
    // The user's click toggles and fires once.
    ShowActive(Form);
    box->Widget()->click();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 3);
}

TEST_F(StdControls, CheckBoxUserCycleWithGrayed)
{
    auto *box = Add<TCheckBox>();
    box->SetAllowGrayed(true);
    std::vector<TCheckBoxState> states;
    box->OnClick = [&](TObject *) { states.push_back(box->State()); };
    for (int i = 0; i < 3; ++i)
        box->Widget()->click();
    // A three-state QCheckBox left to itself steps from unchecked to partially checked to checked.
    // The order expected here is the reverse, so the control has to choose the next state itself.
    EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked, cbGrayed, cbUnchecked}));
}

TEST_F(StdControls, ComboItemIndexInCodeFiresNothingButTheUsersChoiceDoes)
{
    for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
        SCOPED_TRACE(int(style));
        auto *combo = Add<TComboBox>();
        combo->SetStyle(style);
        // The items hold plain pointers to these stack objects, and the handler refers to a local
        // counter. The combo is therefore deleted at the end of each pass, before they go out of
        // scope.
        TTagObject one(1), two(2);
        combo->Items()->AddObject(QStringLiteral("one"), &one);
        combo->Items()->AddObject(QStringLiteral("two"), &two);
        int changes = 0;
        combo->OnChange = [&](TObject *) { ++changes; };
        EXPECT_EQ(combo->ItemIndex(), -1) << "adding items selects nothing";
        combo->SetItemIndex(1);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(combo->Text(), QStringLiteral("two"));
        EXPECT_EQ(static_cast<TTagObject *>(combo->Items()->Objects(combo->ItemIndex()))->Value, 2);
        // Text that equals an item selects that item, in both styles, and like SetItemIndex it
        // does so without an event.
        combo->SetText(QStringLiteral("one"));
        EXPECT_EQ(combo->ItemIndex(), 0);
        EXPECT_EQ(changes, 0);
        // The user picks an item.
        emit combo->Widget()->activated(1);
        EXPECT_EQ(changes, 1);
        combo->SetItemIndex(-1);
        EXPECT_EQ(combo->Text(), QString());
        // The count stays at 1: neither dropping the selection nor emptying the list counts as the
        // user's choice.
        combo->Items()->Clear();
        EXPECT_EQ(changes, 1);
        delete combo;
    }
}

TEST_F(StdControls, ComboDropDownTypingFiresOnChangeAndKeepsFreeText)
{
    // The style is left at its default, which has to accept text that is not in the list.
    auto *combo = Add<TComboBox>();
    combo->Items()->Add(QStringLiteral("alpha"));
    int changes = 0;
    combo->OnChange = [&](TObject *) { ++changes; };
    combo->SetText(QStringLiteral("free"));
    EXPECT_EQ(combo->Text(), QStringLiteral("free"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes, 0);
    ShowActive(Form);
    combo->SetFocus();
    // With everything selected the typed letter replaces "free" instead of being added to it.
    combo->SelectAll();
    Type(QStringLiteral("x"));
    EXPECT_EQ(combo->Text(), QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
    // Adding items keeps the typed text.
    combo->Items()->Add(QStringLiteral("beta"));
    EXPECT_EQ(combo->Text(), QStringLiteral("x"));
}

TEST_F(StdControls, ComboListKeepsItsSelectionWhenItemsAreAdded)
{
    auto *combo = Add<TComboBox>();
    combo->SetStyle(csDropDownList);
    combo->Items()->Add(QStringLiteral("a"));
    combo->Items()->Add(QStringLiteral("b"));
    combo->SetItemIndex(1);
    combo->Items()->Add(QStringLiteral("c"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    // After this b stands at 0 and c at 1. The selection neither follows b nor stays at index 1,
    // where it would silently mean c.
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->ItemIndex(), -1) << "the selected item moved";
    // In the list-only style a text that matches no item is no error; it just leaves nothing
    // selected.
    combo->SetText(QStringLiteral("not an item"));
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// The rows of a dropped list that show at least in part.
int ShownRows(QComboBox *box)
{
    QAbstractItemView *view = box->view();
    // The viewport's rectangle and visualRect use the same coordinates, so they can be compared
    // directly. A row scrolled out of sight has a rectangle above or below this one.
    const QRect shown = view->viewport()->rect();
    int rows = 0;
    for (int i = 0; i < box->count(); ++i)
        if (view->visualRect(view->model()->index(i, 0)).intersects(shown))
            ++rows;
    return rows;
}

// Whatever its style, a dropped list shows at most DropDownCount rows (a
// scroll bar reaches the others) and stays on the screen; a shorter list
// shows all of its rows.
TEST_F(StdControls, ComboListShowsAtMostDropDownCountRowsOnTheScreen)
{
    // Rows is the smaller of Items and DropDownCount, and Bar tells whether Items is the larger: 9
    // items with a count of 8 give 8 rows and a bar, 5 items give 5 rows and none.
    struct TCase
    {
        TComboBoxStyle Style;
        int Items, DropDownCount, Rows;
        bool Bar;
    };
    const TCase cases[] = {
        {csDropDownList, 1439, 8, 8, true}, {csDropDownList, 9, 8, 8, true},   {csDropDownList, 11, 8, 8, true},
        {csOwnerDrawFixed, 11, 8, 8, true}, {csDropDown, 1439, 8, 8, true},    {csDropDownList, 40, 3, 3, true},
        {csDropDownList, 5, 8, 5, false},
    };
    Form->Show();
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.Style) << ", " << c.Items << " items, count "
                                        << c.DropDownCount);
        auto *combo = Add<TComboBox>();
        combo->SetStyle(c.Style);
        combo->SetBounds(10, 10, 120, 22);
        QStringList items;
        for (int i = 0; i < c.Items; ++i)
            items << QString::number(i);
        combo->Items()->AddStrings(items);
        combo->SetDropDownCount(c.DropDownCount);
        // For 1439 items this is row 719, far past the first 8, so the list is measured while
        // scrolled to its current item and not only at its top.
        combo->SetItemIndex(c.Items / 2);
        combo->SetDroppedDown(true);
        // The list gets its final size and place while events run; measuring before that could
        // read an old layout.
        QApplication::processEvents();
        QComboBox *box = combo->Widget();
        ASSERT_TRUE(combo->DroppedDown());
        // A row cut by the list's edge counts too: never more than one.
        const int rows = ShownRows(box);
        EXPECT_GE(rows, c.Rows);
        EXPECT_LE(rows, c.Rows + 1);
        // Whole division leaves out a row that is cut: a viewport of 170 pixels with rows of 20
        // gives 8. All rows are taken to be as high as the first.
        const int fullRows = box->view()->viewport()->height() / box->view()->sizeHintForRow(0);
        EXPECT_LE(fullRows, c.Rows);
        EXPECT_EQ(box->view()->verticalScrollBar()->isVisible(), c.Bar);
        // The view's window is the popup itself with its frame, and its geometry is in screen
        // coordinates, as the available area is.
        const QRect list = box->view()->window()->geometry();
        EXPECT_TRUE(box->screen()->availableGeometry().contains(list))
            << "list at " << list.x() << "," << list.y() << " " << list.width() << "x" << list.height();
        // The list is closed and its events are handled before the combo is deleted, so no open
        // popup is torn down with it.
        combo->SetDroppedDown(false);
        QApplication::processEvents();
        delete combo;
    }
}

TEST_F(StdControls, MemoLinesAndTextStayInStep)
{
    auto *memo = Add<TMemo>();
    int changes = 0;
    memo->OnChange = [&](TObject *) { ++changes; };
    memo->Lines()->Add(QStringLiteral("first"));
    memo->Lines()->Add(QStringLiteral("second"));
    // Lines are joined by CR LF, with no break after the last one.
    EXPECT_EQ(memo->Text(), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(changes, 2);
    memo->SetText(QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Get(2), QStringLiteral("c"));
    ShowActive(Form);
    memo->SetFocus();
    // Position 5 is the end of the text only because a line break counts as one position here,
    // though Text() writes it as two characters: a, break, b, break, c. Return then opens a fourth
    // line and d lands on it.
    memo->SetSelStart(5);
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Type(QStringLiteral("d"));
    EXPECT_EQ(memo->Lines()->Count(), 4);
    EXPECT_EQ(memo->Lines()->Get(3), QStringLiteral("d"));
}

TEST_F(StdControls, MemoWithoutWantReturnsLeavesEnterToTheForm)
{
    auto *memo = Add<TMemo>();
    memo->SetWantReturns(false);
    auto *ok = Add<TButton>();
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject *) { ++clicks; };
    ShowActive(Form);
    memo->SetFocus();
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(clicks, 1);
    // A null QString equals an empty one, so this checks that Enter left no line break in the
    // memo.
    EXPECT_EQ(memo->Text(), QString());
}

TEST_F(StdControls, RadioButtonsOfOneParentExcludeEachOther)
{
    auto *a = Add<TRadioButton>();
    auto *b = Add<TRadioButton>();
    auto *group = Add<TGroupBox>();
    // This button has the same owner as the other two and only its parent differs, so grouping has
    // to go by parent.
    auto *c = Add<TRadioButton>(group);
    int clicks = 0;
    a->OnClick = [&](TObject *) { ++clicks; };
    c->SetChecked(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(c->Checked()) << "another parent is another group";
    // Only checking a fires its OnClick; when b takes the check away, a stays silent.
    EXPECT_EQ(clicks, 1);
}

TEST_F(StdControls, ListBoxItemIndexInCodeIsSilentUserSelectionClicks)
{
    auto *list = Add<TListBox>();
    list->Items()->Add(QStringLiteral("x"));
    list->Items()->Add(QStringLiteral("y"));
    int clicks = 0;
    list->OnClick = [&](TObject *) { ++clicks; };
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 0);
    list->Widget()->setCurrentRow(0); // as the user's selection does
    EXPECT_EQ(clicks, 1);
    // The list has two items, so index 5 is out of range and must throw instead of answering
    // false.
    EXPECT_THROW(list->Selected(5), EListError);
}

// A press in the empty part of a list, below its items, picks the last item
// as a classic list box does: it shows selected, the list reports the change
// and the click (the window acts on it), and a press there again keeps the
// item. A list of several choices keeps its own handling.
TEST_F(StdControls, ListBoxPressBelowTheItemsPicksTheLastItem)
{
    auto *list = Add<TListBox>();
    list->SetBounds(0, 0, 120, 200);
    list->Items()->Add(QStringLiteral("x"));
    list->Items()->Add(QStringLiteral("y"));
    list->SetItemIndex(0);
    int changes = 0, itemClicks = 0;
    // The list reports a changed selection through OnClick, so this counter follows the selection,
    // while itemClicks follows the Qt signal for a press on an item.
    list->OnClick = [&](TObject *) { ++changes; };
    QObject::connect(list->Widget(), &QListWidget::itemClicked, list->Widget(),
                     [&](QListWidgetItem *) { ++itemClicks; });
    ShowActive(Form);
    QWidget *view = list->Widget()->viewport();
    const QRect last = list->Widget()->visualItemRect(list->Widget()->item(1));
    const QPoint below(last.center().x(), last.bottom() + 40);
    // The point must lie inside the viewport, or the click would prove nothing about the empty
    // part of the list.
    ASSERT_LT(below.y(), view->height());
    Click(view, below);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(itemClicks, 1);
    Click(view, below);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Selected(1)) << "a second press below the items cleared the selection";
    EXPECT_EQ(itemClicks, 2);
    // A press on an item is its own.
    Click(view, list->Widget()->visualItemRect(list->Widget()->item(0)).center());
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(itemClicks, 3);

    auto *several = Add<TListBox>();
    several->SetBounds(130, 0, 120, 200);
    several->SetMultiSelect(true);
    several->Items()->Add(QStringLiteral("x"));
    several->Items()->Add(QStringLiteral("y"));
    QApplication::processEvents();
    // The point is relative to the viewport. This list has the same size and items as the first,
    // so it again falls below the last row.
    Click(several->Widget()->viewport(), below);
    EXPECT_FALSE(several->Selected(1));
}

TEST_F(StdControls, PageControlPagesTabVisibilityAndChange)
{
    auto *pc = Add<TPageControl>();
    auto *p1 = new TTabSheet(Form);
    p1->SetPageControl(pc);
    p1->SetCaption(QStringLiteral("General"));
    auto *p2 = new TTabSheet(Form);
    p2->SetPageControl(pc);
    p2->SetCaption(QStringLiteral("DMX"));
    auto *p3 = new TTabSheet(Form);
    p3->SetPageControl(pc);
    auto *edit = Add<TEdit>(p2);
    int changes = 0;
    // Set only after the pages are in place, so that adding them is not counted.
    pc->OnChange = [&](TObject *) { ++changes; };
    EXPECT_EQ(pc->PageCount(), 3);
    EXPECT_EQ(p2->PageIndex(), 1);
    EXPECT_EQ(pc->Widget()->tabText(0), QStringLiteral("General"));
    pc->SetActivePage(p2);
    EXPECT_EQ(pc->ActivePage(), p2);
    EXPECT_EQ(changes, 0);
    p1->SetTabVisible(false);
    // TabIndex counts only the visible tabs: with p1 hidden, p2 moves from 1 to 0. The Qt tab bar
    // keeps hidden tabs in its own numbering, so p3 is still index 2 there.
    EXPECT_EQ(pc->TabIndex(), 0);
    EXPECT_EQ(changes, 0);
    // The user's tab click changes the page and fires OnChange.
    pc->Widget()->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(pc->ActivePage(), p3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->Parent(), p2);
    delete p2;
    EXPECT_EQ(pc->PageCount(), 2);
}

// A page the user brings up takes the keyboard at its first control, also
// from a control outside the pages (a tab click takes no focus: Space would
// press that control instead); on the tabs themselves it stays there.
TEST_F(StdControls, APageTheUserBringsUpTakesTheKeyboard)
{
    auto *outside = Add<TEdit>();
    auto *pc = Add<TPageControl>();
    pc->SetBounds(0, 40, 200, 120);
    auto *p1 = new TTabSheet(Form);
    p1->SetPageControl(pc);
    auto *p2 = new TTabSheet(Form);
    p2->SetPageControl(pc);
    auto *first = Add<TEdit>(p1);
    auto *second = Add<TEdit>(p2);
    ShowActive(Form);
    outside->SetFocus();
    ASSERT_TRUE(outside->Focused());
    pc->Widget()->tabBar()->setCurrentIndex(1); // as the user's tab click does
    // Runs the events first, so that a focus move that was put off until after the page change is
    // done before the check.
    QApplication::processEvents();
    EXPECT_TRUE(second->Focused()) << "the keyboard stayed outside the pages";
    // Now the tabs hold the keyboard before the page changes, which is the one difference from the
    // step above.
    pc->Widget()->tabBar()->setFocus();
    pc->Widget()->tabBar()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_FALSE(first->Focused()) << "arrow keys on the tabs walk the pages";
}

TEST_F(StdControls, LabelSizesToItsCaptionAndFocusesItsControlOnAccelerator)
{
    auto *label = Add<TLabel>();
    auto *edit = Add<TEdit>();
    // The single ampersand marks N as the accelerator and is not shown; the doubled one shows as
    // one ampersand.
    label->SetCaption(QStringLiteral("&Name && more"));
    EXPECT_EQ(label->Widget()->text(), QStringLiteral("Name & more"));
    const QFontMetrics fm(label->Widget()->font());
    EXPECT_EQ(label->Width(), fm.horizontalAdvance(QStringLiteral("Name & more")));
    EXPECT_EQ(label->Height(), fm.height());
    label->SetFocusControl(edit);
    auto *other = Add<TEdit>();
    ShowActive(Form);
    other->SetFocus();
    // The key goes to the focused edit, not to the label, so the form has to find the label whose
    // accelerator matches.
    Press(Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
    EXPECT_TRUE(edit->Focused());
    delete edit;
    // The label must forget a control that is deleted, or the next accelerator would use a dead
    // pointer.
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(StdControls, LinkLabelPassesTheAnchorsHref)
{
    // Ampersands are escaped both in the plain text and inside the href, while the anchor tags
    // themselves pass through.
    EXPECT_EQ(TLinkLabel::CaptionToHtml(QStringLiteral("Get <a href=\"http://x/?a=1&b=2\">it</a> & go")),
              QStringLiteral("Get <a href=\"http://x/?a=1&amp;b=2\">it</a> &amp; go"));
    // An anchor without an href uses its own text as the target.
    EXPECT_EQ(TLinkLabel::CaptionToHtml(QStringLiteral("<a>update</a>")),
              QStringLiteral("<a href=\"update\">update</a>"));
    auto *link = Add<TLinkLabel>();
    link->SetCaption(QStringLiteral("New version: <a href=\"http://example.org/dl\">download</a>"));
    QString clicked;
    link->OnLinkClick = [&](TObject *, const QString &href, TSysLinkType type) {
        clicked = href;
        EXPECT_EQ(type, sltURL);
    };
    emit link->Widget()->linkActivated(QStringLiteral("http://example.org/dl"));
    // Also proves that the handler ran at all; the check of the link type inside it would
    // otherwise be skipped unnoticed.
    EXPECT_EQ(clicked, QStringLiteral("http://example.org/dl"));
    EXPECT_GT(link->Width(), 0);
}

TEST_F(StdControls, TimerFiresThroughTheTimerServiceAndKeepsItsPhase)
{
    // Declared before the timer, which is deleted by hand at the end, so the service outlives the
    // timer that uses it.
    TScopedTimers timers;
    auto *timer = new TTimer(Form);
    timer->SetInterval(100);
    int ticks = 0;
    timer->OnTimer = [&](TObject *) { ++ticks; };
    timers.AdvanceTime(250);
    // A new timer is already enabled. It ticks at 100 and 200, and 50 of the next interval have
    // passed.
    EXPECT_EQ(ticks, 2);
    // A restart here would put the next tick at 350; keeping the phase puts it at 300, which the
    // next 50 reach.
    timer->SetEnabled(true); // already enabled: no restart
    timers.AdvanceTime(50);
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(false);
    timers.AdvanceTime(500);
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(true); // restarts the full interval
    timers.AdvanceTime(99);
    EXPECT_EQ(ticks, 3);
    timers.AdvanceTime(1);
    EXPECT_EQ(ticks, 4);
    delete timer;
    // Deleting an enabled timer must also take it out of the service, or a later tick would reach
    // a dead object.
    EXPECT_EQ(timers.ActiveCount(), 0);
}

TEST_F(StdControls, PopupMenuBuildsItemsAndRunsTheirClicks)
{
    auto *menu = new TPopupMenu(Form);
    auto *open = new TMenuItem(Form);
    open->SetCaption(QStringLiteral("Open"));
    auto *line = new TMenuItem(Form);
    line->SetCaption(QStringLiteral("-"));
    auto *del = new TMenuItem(Form);
    del->SetCaption(QStringLiteral("Delete"));
    del->SetEnabled(false);
    menu->Items()->Add(open);
    menu->Items()->Add(line);
    menu->Items()->Add(del);
    int opens = 0, popups = 0;
    open->OnClick = [&](TObject *) { ++opens; };
    menu->OnPopup = [&](TObject *) { ++popups; };
    menu->Popup(10, 10);
    // The Qt menu is read only after Popup, and Popup returns without waiting for a choice, so the
    // test can go on to work the open menu.
    ASSERT_NE(menu->Menu(), nullptr);
    const QList<QAction *> actions = menu->Menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(popups, 1);
    // Triggering an action from code does not close the menu, so it is hidden before the form is
    // torn down.
    menu->Menu()->hide();
}

TEST_F(StdControls, ShapeAndPanelPaintWithTheClassicRules)
{
    Form->SetColor(clWhite);
    auto *shape = Add<TShape>();
    // Covers columns 10 to 29 and rows 10 to 19, so (29, 19) is the last outline pixel and (30,
    // 20) the first one outside.
    shape->SetBounds(10, 10, 20, 10);
    shape->Pen()->SetColor(clRed);
    shape->Brush()->SetColor(clBlue);
    auto *panel = Add<TPanel>();
    panel->SetBounds(50, 10, 40, 30);
    // Without a caption no text can cover the pixel sampled for the face colour.
    panel->SetCaption(QString());
    const QImage image = RenderControl(*Form);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0)) << "outline top-left";
    EXPECT_EQ(image.pixelColor(29, 19), QColor(255, 0, 0)) << "outline ends inside the bounds";
    EXPECT_EQ(image.pixelColor(30, 20), QColor(255, 255, 255)) << "nothing outside";
    EXPECT_EQ(image.pixelColor(15, 15), QColor(0, 0, 255)) << "brush inside";
    EXPECT_EQ(image.pixelColor(50, 10), TColorToQColor(clBtnHighlight)) << "raised bevel, light edge";
    EXPECT_EQ(image.pixelColor(89, 39), TColorToQColor(clBtnShadow)) << "raised bevel, dark edge";
    EXPECT_EQ(image.pixelColor(60, 20), TColorToQColor(clBtnFace));
}

TEST_F(StdControls, PanelChildrenAlignInsideItsBevel)
{
    auto *panel = Add<TPanel>();
    panel->SetBounds(0, 0, 100, 50);
    panel->SetBevelWidth(2);
    auto *inner = Add<TEdit>(panel);
    inner->SetAlign(alClient);
    // Each side moves in by the bevel width of 2: the right edge is 100 - 2 = 98 and the bottom
    // edge 50 - 2 = 48.
    EXPECT_EQ(inner->BoundsRect(), TRect(2, 2, 98, 48));
}

TEST_F(StdControls, RenderWritesAPng)
{
    auto *label = Add<TLabel>();
    label->SetCaption(QStringLiteral("Hello"));
    const QString path = QDir::temp().filePath(QStringLiteral("loomwright_ui_render_test.png"));
    // The form was never shown: rendering to a file must work without a visible window.
    ASSERT_TRUE(SaveControlPng(*Form, path));
    QImage back(path);
    EXPECT_EQ(back.size(), QSize(400, 300));
    QFile::remove(path);
}

} // namespace
