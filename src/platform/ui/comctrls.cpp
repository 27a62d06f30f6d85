/*
 * Builds a page control on a QTabWidget: each sheet is a child control whose widget is a page of
 * the tab widget, and FPages keeps the sheets beside it in the order they were inserted. Sheets
 * report changes of their text and tab visibility to their parent, which passes them on to the
 * tab. Changes made in code run with FSyncing set and the tab widget's signals blocked, so that
 * OnChange and the move of the keyboard follow only what the user does. Ctrl+Tab changes the page
 * without that guard and therefore counts as a user action.
 */
#include "platform/ui/comctrls.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

void Page_Takes_Keyboard(TWinControl *page)
{
    // Does nothing for a null page, a page outside a form or a form that is not on screen. A page
    // without a control to focus leaves the keyboard where it is.
    TCustomForm *form = page ? page->GetParentForm() : nullptr;
    if (!form || !form->Handle() || !form->Handle()->isVisible())
        return;
    if (TWinControl *first = page->FindNextControl(nullptr, true, true, false))
        form->FocusControl(first, Qt::TabFocusReason);
}

namespace {

void Follow_With_Keyboard(TPageControl *pages)
{
    // The user brought up a page (a click on its tab, Ctrl+Tab): the keyboard
    // goes to the new page's first control, wherever it was (a tab click
    // takes no focus: Space meant for the page would press the dialog's OK).
    // On the tabs themselves (arrow keys walking the pages) it stays there.
    const QWidget *focus = QApplication::focusWidget();
    const bool onTabs = focus && focus->isVisible() &&
                        (focus == pages->Widget() || static_cast<const QWidget *>(pages->Widget()->tabBar()) == focus);
    if (!onTabs)
        Page_Takes_Keyboard(pages->ActivePage());
}

} // namespace

// ---- TTabSheet ------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent *owner) : TWinControl(owner)
{
    // Without this style a change of the sheet's Name does not carry over into its caption, and so
    // not onto the tab.
    FControlStyle >> csSetCaption;
    Handle()->setAutoFillBackground(false);
}

TPageControl *TTabSheet::PageControl() const { return dynamic_cast<TPageControl *>(Parent()); }

void TTabSheet::SetPageControl(TPageControl *pageControl) { SetParent(pageControl); }

int TTabSheet::PageIndex() const
{
    TPageControl *pc = PageControl();
    if (!pc)
        return -1;
    // A sheet can have a page control as its parent and still be missing from the list, so the
    // search may also end in -1.
    auto it = std::find(pc->FPages.begin(), pc->FPages.end(), this);
    return it == pc->FPages.end() ? -1 : int(it - pc->FPages.begin());
}

void TTabSheet::SetTabVisible(bool value)
{
    if (value == FTabVisible)
        return;
    FTabVisible = value;
    if (TPageControl *pc = PageControl())
        pc->SheetTabVisibleChanged(this);
}

void TTabSheet::SetTextBuf(const QString &text)
{
    TWinControl::SetTextBuf(text);
    // The tab shows its own copy of the text, which has to be renewed after the sheet's text is
    // stored.
    if (TPageControl *pc = PageControl())
        pc->SheetTextChanged(this);
}

// ---- TPageControl ---------------------------------------------------------------------

TPageControl::TPageControl(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QTabWidget>())
{
    FTabs = static_cast<QTabWidget *>(Handle());
    FControlStyle >> csClickEvents;
    SetTabStop(true);
    QObject::connect(FTabs, &QTabWidget::currentChanged, FTabs, [this](int) {
        if (FSyncing)
            return;
        // The slot is called by Qt, so an exception from OnChange must not leave it. The keyboard
        // moves first, and OnChange then runs with the focus already on the new page.
        GuardedCall(this, [this] {
            Follow_With_Keyboard(this);
            Change();
        });
    });
    SetBounds(0, 0, 289, 193);
    // Ctrl+Tab and Ctrl+Shift+Tab with the keyboard on the pages or their
    // tabs bring up the next or previous page, as a click on its tab does.
    TWndMethod inherited = WindowProc;
    WindowProc = [this, inherited](TMessage &m) {
        if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB) {
            const TShiftState shift = KeyDataToShiftState(m.LParam);
            const QWidget *focus = QApplication::focusWidget();
            if (shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && focus && FTabs->isAncestorOf(focus)) {
                const int count = FTabs->count();
                // Going back is a step of count - 1 modulo count. With 4 tabs and tab 0 current,
                // Shift tries 3, then 2, then 1. The loop makes at most count - 1 tries, so it
                // never comes back to the current tab.
                const int step = shift.Contains(ssShift) ? count - 1 : 1;
                for (int i = 1, index = FTabs->currentIndex(); count > 0 && i < count; ++i) {
                    index = (index + step) % count;
                    if (FTabs->isTabVisible(index) && FTabs->isTabEnabled(index)) {
                        FTabs->setCurrentIndex(index);
                        break;
                    }
                }
                // The key counts as used even when no other tab could be shown, so it does not
                // travel on as an ordinary Tab.
                m.Result = 1;
                return;
            }
        }
        inherited(m);
    };
}

TPageControl::~TPageControl()
{
    // The tab widget outlives this part of the object; its signals must not reach it.
    FTabs->blockSignals(true);
}

TTabSheet *TPageControl::Pages(int index) const
{
    // The check comes before the cast to size_t, which would turn a negative index into a huge
    // one.
    if (index < 0 || index >= PageCount())
        throw EListError::OutOfBounds(index);
    return FPages[size_t(index)];
}

void TPageControl::InsertChildWidget(TControl *child)
{
    auto *sheet = dynamic_cast<TTabSheet *>(child);
    if (!sheet) {
        TWinControl::InsertChildWidget(child);
        return;
    }
    FPages.push_back(sheet);
    FSyncing = true;
    // QTabWidget makes the first page added the current one and signals it; that must not look
    // like a choice of the user.
    const QSignalBlocker block(FTabs);
    const int index = FTabs->addTab(sheet->Handle(), sheet->Caption());
    FTabs->setTabVisible(index, sheet->TabVisible());
    FSyncing = false;
}

void TPageControl::RemoveChildWidget(TControl *child)
{
    // Compared by address: a sheet being destroyed is no longer a TTabSheet.
    auto it = std::find_if(FPages.begin(), FPages.end(),
                           [child](TTabSheet *s) { return static_cast<TControl *>(s) == child; });
    if (it == FPages.end())
        return;
    FPages.erase(it);
    FSyncing = true;
    const QSignalBlocker block(FTabs);
    // The child may have lost its widget already. The sheet then only leaves the list.
    const int index = child->Handle() ? FTabs->indexOf(child->Handle()) : -1;
    if (index >= 0)
        FTabs->removeTab(index);
    FSyncing = false;
}

void TPageControl::SheetTextChanged(TTabSheet *sheet)
{
    // The index is -1 while the sheet's widget is not a page of the tab widget; there is no tab to
    // rename then.
    const int index = FTabs->indexOf(sheet->Handle());
    if (index >= 0)
        FTabs->setTabText(index, sheet->Caption());
}

void TPageControl::SheetTabVisibleChanged(TTabSheet *sheet)
{
    const int index = FTabs->indexOf(sheet->Handle());
    if (index < 0)
        return;
    FSyncing = true;
    const QSignalBlocker block(FTabs);
    FTabs->setTabVisible(index, sheet->TabVisible());
    FSyncing = false;
}

TTabSheet *TPageControl::ActivePage() const
{
    QWidget *current = FTabs->currentWidget();
    // The current widget is matched against the sheets, so a null or foreign widget gives no
    // active page.
    for (TTabSheet *s : FPages)
        if (s->Handle() == current)
            return s;
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    // A sheet of another page control is ignored. Null is allowed and asks for no current page.
    if (page && page->PageControl() != this)
        return;
    FSyncing = true;
    const QSignalBlocker block(FTabs);
    if (page)
        FTabs->setCurrentWidget(page->Handle());
    else
        FTabs->setCurrentIndex(-1);
    FSyncing = false;
}

int TPageControl::ActivePageIndex() const
{
    TTabSheet *page = ActivePage();
    return page ? page->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    // An index out of range becomes null, which clears the selection instead of throwing as Pages
    // does.
    SetActivePage(index >= 0 && index < PageCount() ? FPages[size_t(index)] : nullptr);
}

int TPageControl::TabIndex() const
{
    TTabSheet *active = ActivePage();
    if (!active)
        return -1;
    // Counts the visible tabs before the active one. With three sheets, the second hidden and the
    // third active, this gives 1 while ActivePageIndex gives 2.
    int visibleIndex = 0;
    for (TTabSheet *s : FPages) {
        if (s == active)
            return s->TabVisible() ? visibleIndex : -1;
        if (s->TabVisible())
            ++visibleIndex;
    }
    return -1;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}
