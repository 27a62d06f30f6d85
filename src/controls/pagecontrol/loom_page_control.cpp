/*
 * Implements a page control that draws its own tab strip on one of four sides, shows one sheet at
 * a time and can take docked controls, each on a sheet of its own. Changes to pages, captions or
 * sizes end in Sync_Tabs, which refreshes the active tab's index, lays out again and asks for a
 * repaint. Layout stores one rectangle per shown tab; painting, hit testing and the page area read
 * these, so they must be current first. User input turns pages through Change_Tab with its events,
 * while SetActivePage switches without them. Docking hooks the client's message handler, and the
 * hook must be undone before the sheet dies.
 */
#include "controls/pagecontrol/loom_page_control.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/dock_float.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How the close button looks at the moment: Close_State picks one of these, and Paint_Close_Button
// turns it into the fill, border and cross colours.
constexpr int Close_Normal = 0;
constexpr int Close_Hot = 1;
constexpr int Close_Pressed = 2;

// On these two sides the strip runs down the control, so a tab's length is a height and the room
// kept beside its text is FDummyHeight instead of FDummyWidth.
bool Vertical_Tabs(TTabPosition p) { return p == tpLeft || p == tpRight; }

// A docked client's text as its page's caption: up to the first line break.
QString First_Line(const QString &text)
{
    // Either character ends the line, so "One\r\nTwo" gives "One". A text that starts with a line
    // break gives an empty caption.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return end < 0 ? text : text.left(end);
}

// Hands a docked form's own showing and hiding to its page.
class TFormVisibilityWatch : public QObject
{
public:
    // The watched window is also the watch's QObject parent, so the watch goes with the window if
    // nobody deletes it earlier.
    TFormVisibilityWatch(QWidget *window, std::function<void(bool)> changed)
        : QObject(window), FChanged(std::move(changed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The ToParent events tell of the window's own showing and hiding. Plain Show and Hide
        // would also arrive when the page around it is turned away, and the page would then lose
        // its tab at each page change.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            const bool shown = event->type() == QEvent::ShowToParent;
            if (watched == parent())
                GuardedCall(nullptr, [&] { FChanged(shown); });
        }
        // False lets the window handle the event itself; the watch just listens.
        return false;
    }

private:
    std::function<void(bool)> FChanged;
};

} // namespace

// ---- gradient ------------------------------------------------------------------------------

void DrawTabGradient(TCanvas &canvas, TColor from, TColor to, bool horizontal, const TRect &r, int steps)
{
    // Zero or fewer steps would divide by zero below; one step paints the whole rectangle in the
    // first colour.
    if (steps <= 0)
        steps = 1;
    const TColor a = ColorToRGB(from);
    const TColor b = ColorToRGB(to);
    // The steps are signed fractions, since a channel may fall as well as rise. Band n gets the
    // start colour plus n steps, so the end colour itself is not quite reached: 0 to 160 in 16
    // steps paints 0, 10 and so on up to 150.
    const double dr = double(GetRValue(b) - GetRValue(a)) / steps;
    const double dg = double(GetGValue(b) - GetGValue(a)) / steps;
    const double db = double(GetBValue(b) - GetBValue(a)) / steps;
    const double d = double(horizontal ? r.Width() : r.Height()) / steps;
    for (int n = 0; n < steps; ++n) {
        const int red = GetRValue(a) + int(std::nearbyint(n * dr));
        const int green = GetGValue(a) + int(std::nearbyint(n * dg));
        const int blue = GetBValue(a) + int(std::nearbyint(n * db));
        const TColor c = RGB(red, green, blue);
        canvas.Pen()->SetColor(c);
        canvas.Brush()->SetColor(c);
        canvas.Brush()->SetStyle(bsSolid);
        const int start = int(std::nearbyint(n * d));
        // The extra pixel closes gaps left by rounding. For a width of 100 in 16 steps a band is
        // 6.25 wide: band 2 starts at 12 and band 3 at 19, so a width of 6 would leave column 18
        // bare. The last band would run to 101 and is cut at the rectangle's edge below.
        const int end = start + int(std::nearbyint(d)) + 1;
        if (horizontal)
            canvas.FillRect(TRect(r.Left + start, r.Top, std::min(r.Left + end, r.Right), r.Bottom));
        else
            canvas.FillRect(TRect(r.Left, r.Top + start, r.Right, std::min(r.Top + end, r.Bottom)));
    }
}

// ---- pictures --------------------------------------------------------------------------------

void StretchTabTransparentBitmap(TCanvas &canvas, const TBitmap &bitmap, const TRect &dest, const TRect &source,
                                 TColor transparent)
{
    // Empty or negative rectangles are skipped silently. The three-piece functions below count on
    // this when a tab is no longer than its picture and nothing is left for the middle.
    QPainter *painter = canvas.Painter();
    if (!painter || bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0 || source.Width() <= 0
        || source.Height() <= 0)
        return;
    // A copy with the transparent colour's pixels see-through; the bitmap
    // itself stays as it is.
    QImage part = bitmap.Image().copy(source.ToQRect()).convertToFormat(QImage::Format_ARGB32);
    const TColor key = ColorToRGB(transparent);
    // With clNone no colour is keyed out and the part is drawn with the transparency it already
    // has.
    if (transparent != clNone) {
        const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
        for (int y = 0; y < part.height(); ++y) {
            // Just the three colour channels are compared, so a pixel matches whatever its alpha
            // is. Writing 0 makes it fully transparent.
            auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == (keyRgb & 0xFFFFFFu))
                    line[x] = 0;
        }
    }
    painter->save();
    // Smoothing would mix the cleared pixels with their neighbours while stretching and soften the
    // picture's outline. The save and restore around it keep the canvas's own settings.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(dest.ToQRect(), part);
    painter->restore();
}

// Keeps the two ends of the picture at their own size and stretches a thin slice from its middle
// between them, so rounded ends are not distorted. A picture 20 high drawn 50 high puts rows 0 to
// 9 at the top, stretches rows 9 and 10 over the next 30 pixels and puts rows 10 to 19 at the
// bottom. Note that height comes before y in the parameters.
void DrawBitmapVertical3(const TBitmap &bitmap, TCanvas &canvas, int x, int height, int y)
{
    if (bitmap.Empty())
        return;
    const TColor transparent = bitmap.TransparentColor();
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const int half = h / 2;
    StretchTabTransparentBitmap(canvas, bitmap, TRect(x, y, x + w, y + half), TRect(0, 0, w, half), transparent);
    // A picture one pixel high has half 0: both ends are empty and skipped, and its single row
    // fills the middle. The limits here keep the slice inside the picture in that case.
    const int middle = std::max(0, half - 1);
    StretchTabTransparentBitmap(canvas, bitmap, TRect(x, y + half, x + w, y + half + height - h),
                                TRect(0, middle, w, std::min(h, middle + 2)), transparent);
    StretchTabTransparentBitmap(canvas, bitmap, TRect(x, y + half + height - h, x + w, y + half + height - h + half),
                                TRect(0, h - half, w, h), transparent);
}

// The same three pieces laid along x. A picture 30 wide drawn 100 wide has ends of 15 and a middle
// of 70. Drawn 20 wide, the middle would be -10 and is skipped, and the right end starts at x + 5,
// over part of the left one.
void DrawBitmapHorizontal3(const TBitmap &bitmap, TCanvas &canvas, int x, int width, int y)
{
    if (bitmap.Empty())
        return;
    const TColor transparent = bitmap.TransparentColor();
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const int half = w / 2;
    StretchTabTransparentBitmap(canvas, bitmap, TRect(x, y, x + half, y + h), TRect(0, 0, half, h), transparent);
    const int middle = std::max(0, half - 1);
    StretchTabTransparentBitmap(canvas, bitmap, TRect(x + half, y, x + half + width - w, y + h),
                                TRect(middle, 0, std::min(w, middle + 2), h), transparent);
    StretchTabTransparentBitmap(canvas, bitmap, TRect(x + half + width - w, y, x + half + width - w + half, y + h),
                                TRect(w - half, 0, w, h), transparent);
}

// ---- TTabMargin ------------------------------------------------------------------------------

void TTabMargin::SetMargin(int index, TMarginSize value)
{
    // Index 0 is the left margin and 1 the top one; any other value means the right one.
    TMarginSize &field = index == 0 ? FLeftMargin : index == 1 ? FTopMargin : FRightMargin;
    if (field == value)
        return;
    // The event comes before the value is stored, so a handler that asks the margin object still
    // gets the old value. MarginChanged relies on the passed new value for that reason; swapping
    // the two steps would change what the handler sees.
    if (FOnMarginChange)
        FOnMarginChange(value, field, index);
    field = value;
}

// Copies the three sizes without firing the change event and leaves the handler alone, so a
// control using this object has to call ApplyMarginSizes to take the new sizes into its layout.
void TTabMargin::Assign(const TTabMargin &source)
{
    FLeftMargin = source.FLeftMargin;
    FTopMargin = source.FTopMargin;
    FRightMargin = source.FRightMargin;
}

// ---- TLoomTabSheet ---------------------------------------------------------------------------

TLoomTabSheet::TLoomTabSheet(TComponent *owner) : TCustomControl(owner)
{
    FControlStyle >> csSetCaption;
    // A sheet starts hidden and is shown by its control once it becomes the active page.
    SetVisible(false);
}

// The hook on a docked client holds a bare pointer to this sheet, so the client is unhooked first,
// and then the sheet leaves the strip. When the control died before the sheet, it has cleared the
// pointer and neither call is made.
TLoomTabSheet::~TLoomTabSheet()
{
    if (FLoomPageControl) {
        FLoomPageControl->Forget_Docked(this);
        FLoomPageControl->DetachPage(this);
    }
    // A closed page that dies leaves no entry behind that could open it again.
    if (FClosedBy)
        for (auto &closed : FClosedBy->FClosedTabList)
            if (closed.second == this)
                closed.second = nullptr;
}

// Moves the sheet from one control to another. Null just takes it off the strip: the parent stays
// as it was, so the sheet is still a child of the old control.
void TLoomTabSheet::SetLoomPageControl(TLoomPageControl *control)
{
    if (control == FLoomPageControl)
        return;
    if (FLoomPageControl)
        FLoomPageControl->DetachPage(this);
    if (control) {
        // The parent is set before attaching because AttachPage lays out the control and may show
        // the sheet at once.
        SetParent(control);
        control->AttachPage(this);
        // Black text and clNone tab colours count as not chosen and take the control's defaults. A
        // sheet set to black on purpose is therefore changed too if the default is another colour.
        if (FTextColor == clBlack)
            FTextColor = control->FDefaultTextColor;
        if (FTabColor == clNone)
            FTabColor = control->FDefaultTabColor;
        if (FTabColorTo == clNone)
            FTabColorTo = control->FDefaultTabColorTo;
    }
}

void TLoomTabSheet::SetCaption(const QString &caption)
{
    // FTabCaption is the text Strip_Text measures for the tab's length; Paint_Tab_Content draws
    // Caption() itself.
    FTabCaption = FShowClose ? caption + QLatin1Char(' ') : caption.left(std::max(0, int(caption.size()) - 2));
    TControl::SetCaption(caption);
    if (FLoomPageControl)
        FLoomPageControl->Sync_Tabs();
}

void TLoomTabSheet::SetColorTo(TColor value)
{
    FColorTo = value;
    Invalidate();
    // The control fills the page area and the gap under the active tab in the sheet's colour once
    // a second colour is set, so it has to repaint together with the sheet.
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetTabColor(TColor value)
{
    FTabColor = value;
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetTabColorTo(TColor value)
{
    FTabColorTo = value;
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetTextColor(TColor value)
{
    FTextColor = value;
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetTabGradientDirection(TGradientDirection value)
{
    if (value == FTabGradientDirection)
        return;
    FTabGradientDirection = value;
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetShowClose(bool value)
{
    FShowClose = value;
    // Setting the same caption again is not idle: FTabCaption depends on FShowClose, and the tab's
    // length follows from it.
    SetCaption(Caption());
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetImageIndex(int value)
{
    // All negative values become -1, which means no image. The tab's length does not depend on it,
    // because Layout keeps room for an image in each tab as soon as the control has an image list.
    FImageIndex = value < 0 ? -1 : value;
    FImageIndexDummy = value < 0 ? 0 : value;
    SetCaption(Caption());
}

void TLoomTabSheet::SetTabEnable(bool value)
{
    // Thrown before anything is stored. Together with the test in SwitchActivePage this keeps the
    // active page an enabled one.
    if (!value && FLoomPageControl && FLoomPageControl->ActivePage() == this)
        throw Exception(QStringLiteral("Can not disable active tab."));
    FTabEnable = value;
    if (FLoomPageControl)
        FLoomPageControl->Invalidate();
}

void TLoomTabSheet::SetTabVisible(bool value)
{
    if (value == FTabVisible)
        return;
    FTabVisible = value;
    // FTabShowing is true just for a sheet that is both wanted visible and on a control. The
    // strip, its layout and TabIndex go by this flag, not by FTabVisible alone.
    FTabShowing = FLoomPageControl && FTabVisible;
    if (!FLoomPageControl)
        return;
    TLoomPageControl *pc = FLoomPageControl;
    // The old place has to be read before Sync_Tabs, which sets it to -1 now that the tab is gone.
    // With tabs A, B and C and C active at 2, hiding C leaves two tabs and min(2, 1) picks B;
    // hiding B at 1 picks C, which has moved to that place.
    if (!FTabShowing && pc->FActivePage == this) {
        // The tab at the same place, or the last one, takes over.
        const int old = pc->FTabIndex;
        pc->Sync_Tabs();
        const int count = int(pc->Tabs().size());
        // With no active page recorded, SwitchActivePage finds no old page to hide, so this sheet
        // is hidden here. It also leaves the control without an active page when this was the last
        // tab.
        pc->FActivePage = nullptr;
        SetVisible(false);
        if (count > 0) {
            const int index = std::min(old, count - 1);
            // Counts shown tabs only, since the index is a place in the strip and hidden pages in
            // between take none.
            int seen = -1;
            for (TLoomTabSheet *p : pc->FPages)
                if (p->FTabShowing && ++seen == index) {
                    pc->SwitchActivePage(p);
                    break;
                }
        }
    }
    pc->Sync_Tabs();
}

int TLoomTabSheet::PageIndex() const
{
    if (!FLoomPageControl)
        return -1;
    const auto &pages = FLoomPageControl->FPages;
    const auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

// Both limits are checked before the list is touched, so a bad value leaves the order alone.
// Without a control the call does nothing.
void TLoomTabSheet::SetPageIndex(int value)
{
    if (!FLoomPageControl)
        return;
    auto &pages = FLoomPageControl->FPages;
    const int last = int(pages.size()) - 1;
    if (value < 0)
        throw EListError::OutOfBounds(value);
    if (value > last)
        throw Exception(QStringLiteral("%1 is an invalid PageIndex value.  PageIndex must be between 0 and %2")
                            .arg(value)
                            .arg(last));
    const int old = PageIndex();
    // The value is the place after the move, as the sheet is taken out first: in A, B, C, D moving
    // A to 2 gives B, C, A, D. For the last index the insertion point is the end of the shortened
    // list.
    pages.erase(pages.begin() + old);
    pages.insert(pages.begin() + value, this);
    FLoomPageControl->Sync_Tabs();
}

// The place among the shown tabs, while PageIndex counts hidden pages too. With pages A, B and C
// and B hidden, C has page index 2 and tab index 1. FTabRects and FTabOpposite are indexed by this
// number, so mixing up the two picks the wrong tab.
int TLoomTabSheet::TabIndex() const
{
    if (!FTabShowing || !FLoomPageControl)
        return -1;
    int index = 0;
    for (TLoomTabSheet *p : FLoomPageControl->FPages) {
        if (p == this)
            return index;
        if (p->FTabShowing)
            ++index;
    }
    return -1;
}

void TLoomTabSheet::Paint()
{
    TCanvas &canvas = *Canvas();
    canvas.Brush()->SetColor(Color());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(ClientRect());
    // The gradient runs from top to bottom over the plain fill, in 64 bands.
    if (FColorTo != clNone)
        DrawTabGradient(canvas, Color(), FColorTo, false, ClientRect(), 64);
}

void TLoomTabSheet::VisibleChanged()
{
    TCustomControl::VisibleChanged();
    // One reference picks the event that fits the new state; an event that is not set is skipped.
    TNotifyEvent &event = Visible() ? OnShow : OnHide;
    if (event)
        GuardedCall(this, [&] { event(this); });
}

// ---- TLoomPageControl ------------------------------------------------------------------------

TLoomPageControl::TLoomPageControl(TComponent *owner) : TCustomControl(owner)
{
    // Both fonts start with the same face. Strip_Text compares their widths, so a difference
    // between them shows up in the active tab's length.
    Font()->SetName(QStringLiteral("Tahoma"));
    FActiveFont.SetName(QStringLiteral("Tahoma"));
    // The handler holds a bare pointer to the control, which is sound because the margin object is
    // a member and dies with it.
    FTabMargin.FOnMarginChange = [this](TMarginSize n, TMarginSize o, int i) { MarginChanged(n, o, i); };
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

TLoomPageControl::~TLoomPageControl()
{
    // A drag that began here names this control as its source, so it has to end before the control
    // is gone.
    if (DockDragSource() == this)
        CancelDockDrag();
    // Docked clients die with their pages; until then they answer their
    // messages as before.
    for (TDocked &d : FDocked)
        Unhook(d);
    FDocked.clear();
    // The sheets may be destroyed after this point. With the pointer cleared their destructors do
    // not call back into a control that is half destroyed.
    for (TLoomTabSheet *p : FPages)
        p->FLoomPageControl = nullptr;
    for (auto &closed : FClosedTabList)
        if (closed.second) {
            // A closed page may have been put on another control since, and its link to that one
            // must stay.
            if (closed.second->FLoomPageControl == this)
                closed.second->FLoomPageControl = nullptr;
            // Otherwise the page's destructor would walk a list that no longer exists.
            closed.second->FClosedBy = nullptr;
        }
}

TLoomTabSheet *TLoomPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EListError::OutOfBounds(index);
    return FPages[size_t(index)];
}

// Puts the sheet at the end of the strip, hidden. The first sheet with a visible tab becomes the
// active page if there is none; later ones wait to be selected.
void TLoomPageControl::AttachPage(TLoomTabSheet *page)
{
    FPages.push_back(page);
    page->FLoomPageControl = this;
    page->FTabShowing = page->FTabVisible;
    page->SetVisible(false);
    Sync_Tabs();
    if (!FActivePage && page->FTabShowing)
        SwitchActivePage(page);
}

// Takes the sheet out of the list without freeing or hiding it. The neighbour is looked up first,
// while the sheet still has a place in the list. The search wraps round, so a lone page finds
// itself, which counts as no neighbour.
void TLoomPageControl::DetachPage(TLoomTabSheet *page)
{
    TLoomTabSheet *next = FindNextPage(page, true, true);
    if (next == page)
        next = nullptr;
    page->FLoomPageControl = nullptr;
    page->FTabShowing = false;
    FPages.erase(std::remove(FPages.begin(), FPages.end(), page), FPages.end());
    if (FActivePage == page) {
        // Cleared before switching so that SwitchActivePage does not touch the leaving sheet,
        // which may be in the middle of its destructor.
        FActivePage = nullptr;
        if (next)
            SwitchActivePage(next);
    }
    Sync_Tabs();
}

int TLoomPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TLoomPageControl::SetActivePageIndex(int index)
{
    SetActivePage(index >= 0 && index < PageCount() ? FPages[size_t(index)] : nullptr);
}

// Selects a page from code: neither OnCanChange nor OnChange is called. A page of another control
// is ignored, and null or an index out of range in SetActivePageIndex leaves no page active.
void TLoomPageControl::SetActivePage(TLoomTabSheet *page)
{
    if (page && page->FLoomPageControl != this)
        return;
    SwitchActivePage(page);
    if (!page) {
        if (FActivePage)
            FActivePage->SetVisible(false);
        FActivePage = nullptr;
    }
    Sync_Tabs();
}

// The one place where a page becomes active. Null, the page already active and a disabled page are
// refused without a word, so a caller that needs to know compares FActivePage before and after.
void TLoomPageControl::SwitchActivePage(TLoomTabSheet *page)
{
    if (!page || page == FActivePage || !page->FTabEnable)
        return;
    TLoomTabSheet *old = FActivePage;
    // Laid out before the page is shown, so that it appears at its final bounds. The new page is
    // shown before the old one is hidden, so the page area is not left bare in between.
    Layout();
    page->BringToFront();
    page->SetVisible(true);
    if (old)
        old->SetVisible(false);
    FActivePage = page;
    Sync_Tabs();
}

// Goes round the list in either direction and tests the starting page last, so curPage itself
// comes back when no other page fits. Null means an empty list, or no page with a visible tab when
// that is asked for. Enabled or not is left to the caller.
TLoomTabSheet *TLoomPageControl::FindNextPage(TLoomTabSheet *curPage, bool goForward, bool checkTabVisible) const
{
    const int count = PageCount();
    if (count == 0)
        return nullptr;
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (FPages[size_t(i)] == curPage)
            start = i;
    // An unknown page, or none, starts just outside the list: with three pages, going forward
    // starts at 2 so that the first one tested is 0, and going back starts at 0 so that it is 2.
    if (start < 0)
        start = goForward ? count - 1 : 0;
    int i = start;
    do {
        i = goForward ? (i + 1) % count : (i == 0 ? count - 1 : i - 1);
        TLoomTabSheet *p = FPages[size_t(i)];
        if (!checkTabVisible || p->FTabVisible)
            return p;
    } while (i != start);
    return nullptr;
}

bool TLoomPageControl::Change_Allowed(int toPage)
{
    // Without a handler, or with one that leaves the flag alone, the change is allowed.
    bool allow = true;
    if (OnCanChange)
        OnCanChange(this, ActivePageIndex(), toPage, allow);
    return allow;
}

// The way a user's click or key turns a page. Requests that would change nothing are dropped
// before OnCanChange is asked, and OnChange comes after the switch, when the handler can already
// read the new active page.
void TLoomPageControl::Change_Tab(int pageIndex)
{
    TLoomTabSheet *page = pageIndex >= 0 && pageIndex < PageCount() ? FPages[size_t(pageIndex)] : nullptr;
    if (!page || page == FActivePage || !page->FTabEnable)
        return;
    if (!Change_Allowed(pageIndex))
        return;
    SwitchActivePage(page);
    if (OnChange)
        OnChange(this);
    Invalidate();
}

// Wraps round at either end and passes hidden tabs. It goes through Change_Tab, so OnCanChange can
// still refuse; callers check FActivePage afterwards.
void TLoomPageControl::SelectNextPage(bool goForward)
{
    TLoomTabSheet *next = FindNextPage(FActivePage, goForward, true);
    if (next && next != FActivePage)
        Change_Tab(next->PageIndex());
}

QString TLoomPageControl::Strip_Text(const TLoomTabSheet *page) const
{
    // A bold or italic active font is wider than the strip's font: the active
    // tab gets blanks enough to hold its text.
    const TFontStyles style = FActiveFont.Style();
    if (page != FActivePage || !(style.Contains(fsBold) || style.Contains(fsItalic)))
        return page->FTabCaption;
    const QFontMetrics active(FActiveFont.ToQFont());
    const QFontMetrics plain(Font()->ToQFont());
    const int difference = active.horizontalAdvance(page->FTabCaption) - plain.horizontalAdvance(page->FTabCaption);
    QString filler;
    // Blanks are added in the strip's font until the difference is covered. If the text is 75 wide
    // in the active font and 66 in the plain one, and a blank is 4, three blanks are added, 12 for
    // the missing 9. A difference of zero or less adds none.
    while (plain.horizontalAdvance(filler) < difference)
        filler += QLatin1Char(' ');
    return page->FTabCaption + filler;
}

// One text for each shown tab, so a position in this list is a tab index, not a page index.
QStringList TLoomPageControl::Tabs() const
{
    QStringList tabs;
    for (TLoomTabSheet *p : FPages)
        if (p->FTabShowing)
            tabs << Strip_Text(p);
    return tabs;
}

// To be called after a change that can move or resize tabs. FTabIndex is a stored copy of the
// active tab's place, which SetTabVisible still needs once the tab has left the strip.
void TLoomPageControl::Sync_Tabs()
{
    FTabIndex = FActivePage ? FActivePage->TabIndex() : -1;
    Layout();
    Invalidate();
}

// ---- closing -----------------------------------------------------------------------------

bool TLoomPageControl::OpenClosedTab(const QString &tabName)
{
    // Closed pages are kept under their component name, not their caption, and letter case does
    // not matter. An entry whose page has died holds null and is passed over. The entry stays
    // after reopening, so a page that is already open here also gives true.
    for (auto &closed : FClosedTabList)
        if (closed.second && closed.first.compare(tabName, Qt::CaseInsensitive) == 0) {
            if (closed.second->FLoomPageControl != this)
                closed.second->SetLoomPageControl(this);
            return true;
        }
    return false;
}

void TLoomPageControl::OpenAllClosedTabs()
{
    for (auto &closed : FClosedTabList)
        if (closed.second && closed.second->FLoomPageControl != this)
            closed.second->SetLoomPageControl(this);
}

// Closes the active page if its OnCanClose agrees. The neighbour is chosen while the page still
// has its place in the list, and it is shown before the page goes.
void TLoomPageControl::Close_Active_Page()
{
    TLoomTabSheet *page = FActivePage;
    if (!page)
        return;
    TLoomTabSheet *next = FindNextPage(page, true, true);
    bool canClose = true;
    if (page->OnCanClose)
        page->OnCanClose(page, canClose);
    if (!canClose)
        return;
    if (page->OnClose)
        page->OnClose(page);
    if (next && next != page)
        SwitchActivePage(next);
    // Freeing the page is enough, since its destructor takes it off the strip. Otherwise it is
    // kept for OpenClosedTab, and FClosedBy lets its destructor clear the entry later. A page
    // closed twice has two entries, which is why that destructor goes through the whole list.
    if (FFreeOnClose) {
        delete page;
    } else {
        FClosedTabList.emplace_back(page->Name(), page);
        page->FClosedBy = this;
        DetachPage(page);
        // DetachPage does not hide the page, and without a neighbour to switch to it would still
        // be showing.
        page->SetVisible(false);
    }
    Invalidate();
}

// ---- look --------------------------------------------------------------------------------

void TLoomPageControl::SetTabPosition(TTabPosition value)
{
    if (value == FTabPosition)
        return;
    FTabPosition = value;
    // The room beside the text counts the left margin for horizontal tabs and the top margin for
    // vertical ones, so it is worked out afresh for the new side.
    ApplyMarginSizes();
    Sync_Tabs();
}

void TLoomPageControl::SetTabStyle(TTabStyle value) { Store(FTabStyle, value); }

void TLoomPageControl::SetMultiLine(bool value)
{
    FMultiLine = value;
    // Rows can move to the far side only when there are several. This and SetScrollOpposite, which
    // turns multi-line on, keep the rule from both ends.
    if (!value)
        FScrollOpposite = false;
    Sync_Tabs();
}

void TLoomPageControl::SetTabHeight(int value)
{
    // Zero, also given by negative values, lets Layout take the height from the font.
    FTabHeight = std::max(0, value);
    Sync_Tabs();
}

void TLoomPageControl::SetTabWidth(int value)
{
    // Zero, also given by negative values, makes each tab as long as its own text needs; any other
    // width is the same for all tabs.
    FTabWidth = std::max(0, value);
    Sync_Tabs();
}

void TLoomPageControl::SetHotTrack(bool value)
{
    FHotTrack = value;
    // The hover colour needs the tab under the mouse as well, so it is forgotten only when neither
    // feature is left. MouseMove stops following under the same condition, and an old index would
    // otherwise stay until the mouse leaves.
    if (!value && FTabHoverColor == clNone)
        FHoverTab = -1;
    Invalidate();
}

void TLoomPageControl::SetRaggedRight(bool value)
{
    FRaggedRight = value;
    Sync_Tabs();
}

void TLoomPageControl::SetScrollOpposite(bool value)
{
    // Like SetMultiLine, this keeps opposite rows and multi-line together.
    FScrollOpposite = value;
    if (value)
        FMultiLine = true;
    Sync_Tabs();
}

void TLoomPageControl::SetTabSplitLine(bool value)
{
    if (value && FTabStyle == tsDotNet)
        throw Exception(QStringLiteral("TabSplitLine must be false when TabStyle is tsDotNet"));
    Store(FTabSplitLine, value);
}

void TLoomPageControl::SetDefaultTextColor(TColor v)
{
    // Sheets that still have the old default follow the new one. A sheet given that same colour by
    // hand cannot be told apart and follows too. The default is replaced after the loop, which
    // compares against the old value.
    for (TLoomTabSheet *p : FPages)
        if (p->FTextColor == FDefaultTextColor)
            p->FTextColor = v;
    FDefaultTextColor = v;
    Invalidate();
}

void TLoomPageControl::SetDefaultTabColor(TColor v)
{
    // Tab colours follow their default by the same rule as the text colour.
    for (TLoomTabSheet *p : FPages)
        if (p->FTabColor == FDefaultTabColor)
            p->FTabColor = v;
    FDefaultTabColor = v;
    Invalidate();
}

void TLoomPageControl::SetDefaultTabColorTo(TColor v)
{
    for (TLoomTabSheet *p : FPages)
        if (p->FTabColorTo == FDefaultTabColorTo)
            p->FTabColorTo = v;
    FDefaultTabColorTo = v;
    Invalidate();
}

int TLoomPageControl::Images_Size() const
{
    // The size that counts is the one along the strip: images stay upright beside turned text, so
    // vertical tabs need the image's height.
    if (!FImages)
        return 0;
    return Vertical_Tabs(FTabPosition) ? FImages->Height() : FImages->Width();
}

void TLoomPageControl::SetImages(TImageList *images)
{
    // Every tab reserves the image size along the strip beside its text.
    if (Vertical_Tabs(FTabPosition))
        FDummyHeight -= Images_Size();
    else
        FDummyWidth -= Images_Size();
    // The old list's size has to be taken off before this line, as Images_Size reads the current
    // list. Going by the difference leaves the margins' share alone: 20 with images 16 wide
    // becomes 28 with images 24 wide.
    FImages = images;
    if (Vertical_Tabs(FTabPosition))
        FDummyHeight += Images_Size();
    else
        FDummyWidth += Images_Size();
    Sync_Tabs();
}

void TLoomPageControl::SetTabBackGround(const TBitmap &bitmap)
{
    FTabBackGround.Assign(bitmap);
    Invalidate();
}

void TLoomPageControl::SetTabBackGroundActive(const TBitmap &bitmap)
{
    FTabBackGroundActive.Assign(bitmap);
    Invalidate();
}

void TLoomPageControl::SetCloseGlyph(const TBitmap &bitmap)
{
    FCloseGlyph.Assign(bitmap);
    Invalidate();
}

// Works out the room beside the text from scratch: images 16 wide, a right margin of 4 and a left
// one of 2 reserve 22. It also opens the gate for MarginChanged, which ignores margin changes made
// before the first call.
void TLoomPageControl::ApplyMarginSizes()
{
    if (Vertical_Tabs(FTabPosition))
        FDummyHeight = Images_Size() + FTabMargin.RightMargin() + FTabMargin.TopMargin();
    else
        FDummyWidth = Images_Size() + FTabMargin.RightMargin() + FTabMargin.LeftMargin();
    FPropertiesLoaded = true;
    Sync_Tabs();
}

// Runs before the margin object stores its new value, so for the left and top margin newValue
// stands in for the getter, and for the right one the difference is added: from 4 to 7 adds 3. A
// margin across the strip changes no tab length.
void TLoomPageControl::MarginChanged(TMarginSize newValue, TMarginSize oldValue, int index)
{
    if (!FPropertiesLoaded)
        return;
    const bool vertical = Vertical_Tabs(FTabPosition);
    if (index == 0 && !vertical)
        FDummyWidth = Images_Size() + FTabMargin.RightMargin() + newValue;
    else if (index == 1 && vertical)
        FDummyHeight = Images_Size() + FTabMargin.RightMargin() + newValue;
    else if (index == 2) {
        if (vertical)
            FDummyHeight += newValue - oldValue;
        else
            FDummyWidth += newValue - oldValue;
    }
    Sync_Tabs();
}

// ---- geometry ------------------------------------------------------------------------------

void TLoomPageControl::Layout()
{
    // Rebuilds both lists from nothing, with one entry for each shown tab in strip order, and then
    // gives the pages their bounds. It reads the font, the margins' room and the active page but
    // asks for no repaint; Sync_Tabs does that.
    FTabRects.clear();
    FTabOpposite.clear();
    const QFontMetrics metrics(Font()->ToQFont());
    // The extent of one row across the strip, while the lengths below run along it.
    const int depth = FTabHeight > 0 ? FTabHeight : metrics.height() + 6;
    const bool vertical = Vertical_Tabs(FTabPosition);
    // Two pixels are left free at each end of the strip.
    const int room = (vertical ? Height() : Width()) - 4;

    // Rows of tabs along the strip, each tab's length first.
    std::vector<int> lengths;
    std::vector<int> activeTab;
    std::vector<std::vector<int>> rows(1);
    int along = 0;
    for (TLoomTabSheet *p : FPages) {
        if (!p->FTabShowing)
            continue;
        // For a text 40 wide with 20 reserved for image and margins the length is 40 + 20 + 8 =
        // 68.
        const int length = FTabWidth > 0
                               ? FTabWidth
                               : metrics.horizontalAdvance(Strip_Text(p)) + (vertical ? FDummyHeight : FDummyWidth) + 8;
        // A new row starts only when the current one already holds a tab, so a tab longer than the
        // control gets a row to itself and no empty row comes between.
        if (FMultiLine && !rows.back().empty() && along + length > room) {
            rows.emplace_back();
            along = 0;
        }
        if (p == FActivePage)
            activeTab.push_back(int(lengths.size()));
        rows.back().push_back(int(lengths.size()));
        lengths.push_back(length);
        along += length;
    }
    // The list of rows starts with one empty row, which must not count when no tab is shown.
    if (lengths.empty()) {
        FRowCount = 0;
    } else {
        FRowCount = int(rows.size());
    }
    const int count = int(lengths.size());
    std::vector<int> starts(size_t(count), 0);
    for (const auto &row : rows) {
        int total = 0;
        for (int t : row)
            total += lengths[size_t(t)];
        // Several rows are justified: the room left in a row is shared out
        // over its tabs, the odd pixels to the first ones.
        const int extra = rows.size() > 1 && !FRaggedRight && !row.empty() ? std::max(0, room - total) : 0;
        int pos = 2;
        for (size_t n = 0; n < row.size(); ++n) {
            const int t = row[n];
            // With 11 pixels left for three tabs each gets 3 and the first two one more: 4, 4 and
            // 3. Thus the row ends exactly at the room's edge.
            lengths[size_t(t)] += extra / int(row.size()) + (int(n) < extra % int(row.size()) ? 1 : 0);
            starts[size_t(t)] = pos;
            pos += lengths[size_t(t)];
        }
    }

    // Which side each row lies on and how far from the page: the active
    // row touches the page.
    int activeRow = 0;
    if (!activeTab.empty())
        for (size_t r = 0; r < rows.size(); ++r)
            if (std::find(rows[r].begin(), rows[r].end(), activeTab.front()) != rows[r].end())
                activeRow = int(r);
    const int n = int(rows.size());
    std::vector<int> level(static_cast<size_t>(n), 0);
    std::vector<bool> opposite(static_cast<size_t>(n), false);
    int nearCount = n;
    int farCount = 0;
    // Level 0 touches the page. With three rows and row 1 active, row 1 gets level 0, row 2 level
    // 1 and row 0 level 2. With opposite scrolling the rows before the active one go to the far
    // side instead: for four rows and row 2 active, rows 2 and 3 stay near with levels 0 and 1,
    // and rows 1 and 0 go far with levels 0 and 1.
    for (int r = 0; r < n; ++r) {
        if (r >= activeRow)
            level[size_t(r)] = r - activeRow;
        else if (FScrollOpposite) {
            opposite[size_t(r)] = true;
            level[size_t(r)] = activeRow - 1 - r;
        } else
            level[size_t(r)] = n - activeRow + r;
    }
    if (FScrollOpposite) {
        farCount = activeRow;
        nearCount = n - activeRow;
    }

    FTabRects.resize(size_t(count));
    FTabOpposite.resize(size_t(count), false);
    for (int r = 0; r < n; ++r) {
        const bool far = opposite[size_t(r)];
        // The distance from the control's outer edge, so the highest level lies outermost. With
        // two rows 20 deep, level 1 gets 0 and level 0 gets 20; on top that puts the active row at
        // 22 to 42.
        const int fromEdge = ((far ? farCount : nearCount) - 1 - level[size_t(r)]) * depth;
        TTabPosition side = FTabPosition;
        if (far)
            side = side == tpTop ? tpBottom : side == tpBottom ? tpTop : side == tpLeft ? tpRight : tpLeft;
        for (int t : rows[size_t(r)]) {
            const int a = starts[size_t(t)];
            const int b = a + lengths[size_t(t)];
            TRect rect;
            switch (side) {
            case tpLeft: rect = TRect(2 + fromEdge, a, 2 + fromEdge + depth, b); break;
            case tpRight: rect = TRect(Width() - 2 - fromEdge - depth, a, Width() - 2 - fromEdge, b); break;
            case tpBottom: rect = TRect(a, Height() - 2 - fromEdge - depth, b, Height() - 2 - fromEdge); break;
            case tpTop: rect = TRect(a, 2 + fromEdge, b, 2 + fromEdge + depth); break;
            }
            FTabRects[size_t(t)] = rect;
            FTabOpposite[size_t(t)] = far;
        }
    }
    // Has to come after the rectangles are filled in, as PageArea reads them. Hidden pages are
    // placed too and so are ready when selected. A control smaller than its strip would give a
    // negative size, which becomes 0.
    const TRect area = PageArea();
    for (TLoomTabSheet *p : FPages)
        p->SetBounds(area.Left, area.Top, std::max(0, area.Width()), std::max(0, area.Height()));
}

void TLoomPageControl::Strip_Bounds(bool opposite, int &B, int &T, int &L, int &R) const
{
    // The edges of the tabs on one side; with none there, the edges a strip
    // of no depth would have.
    B = 0;
    // The start values are the opposite extremes, so the first tab found replaces them.
    T = Height();
    L = Width();
    R = 0;
    bool any = false;
    for (size_t i = 0; i < FTabRects.size(); ++i) {
        if (FTabOpposite[i] != opposite)
            continue;
        const TRect &r = FTabRects[i];
        B = std::max(B, r.Bottom);
        T = std::min(T, r.Top);
        L = std::min(L, r.Left);
        R = std::max(R, r.Right);
        any = true;
    }
    if (!any) {
        B = 2;
        T = Height() - 2;
        R = 2;
        L = Width() - 2;
    }
}

// The room between the strip and the other edges, with 4 pixels of space on each side. One row 20
// deep on top ends at 22, so the pages start at 26; without tabs the strip ends at 2 and they
// start at 6.
TRect TLoomPageControl::PageArea() const
{
    int B, T, L, R;
    Strip_Bounds(false, B, T, L, R);
    // Rows scrolled to the far side take their room from the page too.
    int oB, oT, oL, oR;
    Strip_Bounds(true, oB, oT, oL, oR);
    const bool far = std::find(FTabOpposite.begin(), FTabOpposite.end(), true) != FTabOpposite.end();
    switch (FTabPosition) {
    case tpLeft:
        return TRect(R + 4, 4, far ? oL - 4 : Width() - 4, Height() - 4);
    case tpRight:
        return TRect(far ? oR + 4 : 4, 4, L - 4, Height() - 4);
    case tpBottom:
        return TRect(4, far ? oB + 4 : 4, Width() - 4, T - 4);
    case tpTop:
        break;
    }
    return TRect(4, B + 4, Width() - 4, far ? oT - 4 : Height() - 4);
}

// Takes a page index and looks the tab up itself. A hidden page or an index out of range gives
// false.
bool TLoomPageControl::PageTabOpposite(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= PageCount())
        return false;
    const int tab = FPages[size_t(pageIndex)]->TabIndex();
    return tab >= 0 && tab < int(FTabOpposite.size()) && FTabOpposite[size_t(tab)];
}

// An empty rectangle means that the page has no tab, and callers test the width before they use
// it.
TRect TLoomPageControl::PageTabRect(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= PageCount())
        return {};
    const int tab = FPages[size_t(pageIndex)]->TabIndex();
    return tab >= 0 && tab < int(FTabRects.size()) ? FTabRects[size_t(tab)] : TRect();
}

// The right and bottom edges do not belong to the tab. Neighbours share an edge, and so a point on
// it hits just the second one.
int TLoomPageControl::PageAtPoint(int x, int y) const
{
    for (int i = 0; i < PageCount(); ++i) {
        const TRect r = PageTabRect(i);
        if (r.Width() > 0 && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return i;
    }
    return -1;
}

// Works the button out from the tab's rectangle, since painting keeps no record of it. The box is
// 12 by 11, and Paint_Close_Button must keep to the same size. A top tab at (2, 2) without margins
// has it from x 4 to 15 and y 4 to 14.
bool TLoomPageControl::PtInCloseButton(int pageIndex, int x, int y) const
{
    TRect r = PageTabRect(pageIndex);
    if (r.Width() <= 0)
        return false;
    r.Left += FTabMargin.LeftMargin();
    r.Right += FTabMargin.LeftMargin();
    TRect button;
    // Text on left tabs runs upwards, so the button lies at the bottom, where the text begins.
    if (FTabPosition == tpLeft) {
        r.Bottom -= FTabMargin.TopMargin();
        if (!FTabBackGroundActive.Empty()) {
            // The active tab's own picture lies a little further in.
            r.Left += 2;
            r.Right += 2;
            r.Bottom += FTabOverlap;
        }
        button = TRect(r.Left + 2, r.Bottom - 13, r.Left + 14, r.Bottom - 2);
    } else {
        r.Top += FTabMargin.TopMargin();
        button = TRect(r.Left + 2, r.Top + 2, r.Left + 14, r.Top + 13);
    }
    return x >= button.Left && x < button.Right && y >= button.Top && y < button.Bottom;
}

void TLoomPageControl::Resize()
{
    TCustomControl::Resize();
    Layout();
}

void TLoomPageControl::FontChanged()
{
    TCustomControl::FontChanged();
    Sync_Tabs();
}

// ---- mouse and keys ------------------------------------------------------------------------

void TLoomPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // Kept for two later readers: MouseMove measures the drag distance from here, and DblClick,
    // which gets no position, finds its tab with it.
    FLastDown = TPoint(x, y);
    if (button != mbLeft)
        return;
    const int active = ActivePageIndex();
    // Tested before the tabs, as the button lies inside the active tab. The press merely arms it;
    // the page closes in MouseUp if the mouse is still on the button.
    if (FActivePage && FActivePage->FShowClose && PtInCloseButton(active, x, y)) {
        FClosePressed = true;
        Invalidate();
        return;
    }
    const int page = PageAtPoint(x, y);
    if (page < 0)
        return;
    TLoomTabSheet *sheet = FPages[size_t(page)];
    // Change_Tab may be refused, so the page is compared before and after, and the keyboard moves
    // only on a real change.
    const TLoomTabSheet *before = FActivePage;
    Change_Tab(page);
    if (FActivePage != before)
        Page_Takes_Keyboard(FActivePage);
    // The second press of a double click floats the client instead (DblClick).
    if (!shift.Contains(ssDouble) && std::find(FPages.begin(), FPages.end(), sheet) != FPages.end()) {
        // The handlers called by Change_Tab may have freed the sheet, so it is used only after it
        // was found in the list again. A page without a docked client gives null, and then no drag
        // can start.
        FDragCandidate = DockedClient(sheet);
        FDragBegun = false;
    }
}

void TLoomPageControl::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (FDragCandidate) {
        const bool dragging = DockDragClient() == FDragCandidate && DockDragSource() == this;
        if (!shift.Contains(ssLeft)) {
            // The button came up where this control did not see it.
            if (dragging)
                CancelDockDrag();
            FDragCandidate = nullptr;
        } else if (dragging) {
            DockDragMove(ClientToScreen(TPoint(x, y)));
            return;
        } else if (FDragBegun) {
            // The drag ended while the button is still down (Escape): the
            // page stays, and no new drag starts before the next press.
            FDragCandidate = nullptr;
        } else if (std::abs(x - FLastDown.X) + std::abs(y - FLastDown.Y)
                   >= QGuiApplication::styleHints()->startDragDistance()) {
            // Reached once the mouse has moved far enough, counted as the sum of both directions:
            // with a distance of 10, going from (50, 20) to (56, 25) makes 11 and starts the drag.
            // The flag tells a drag that ended early from one not yet begun.
            FDragBegun = true;
            BeginDockDrag(FDragCandidate, this, this);
            DockDragMove(ClientToScreen(TPoint(x, y)));
            return;
        }
    }
    // Nothing drawn depends on the mouse position when there is neither a hover colour nor hot
    // tracking.
    if (FTabHoverColor == clNone && !FHotTrack)
        return;
    const int page = PageAtPoint(x, y);
    // Repaints when the mouse enters another tab, not at each move within one.
    if (page != FHoverTab) {
        FHoverTab = page;
        Invalidate();
    }
    if (FTabHoverColor == clNone)
        return;
    if (FActivePage && FActivePage->FShowClose) {
        const bool in = PtInCloseButton(ActivePageIndex(), x, y);
        if (in != FHoverClosedButton) {
            FHoverClosedButton = in;
            Invalidate();
        }
    }
}

void TLoomPageControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && FDragCandidate) {
        // The candidate is cleared before the drop runs, so the control holds no stale drag
        // whatever the drop does to the client and its page.
        TControl *client = std::exchange(FDragCandidate, nullptr);
        if (DockDragClient() == client && DockDragSource() == this) {
            EndDockDrag(ClientToScreen(TPoint(x, y)));
            return;
        }
    }
    // Read and cleared before closing, because the page's handlers run in there and should not
    // find the button still pressed. Letting go outside the button cancels and just repaints.
    const bool pressed = FClosePressed;
    FClosePressed = false;
    if (button == mbLeft && pressed && FActivePage && FActivePage->FShowClose
        && PtInCloseButton(ActivePageIndex(), x, y))
        Close_Active_Page();
    else if (pressed)
        Invalidate();
}

void TLoomPageControl::DblClick()
{
    TCustomControl::DblClick();
    const int page = PageAtPoint(FLastDown.X, FLastDown.Y);
    if (page >= 0)
        if (TControl *client = DockedClient(FPages[size_t(page)]))
            UndockClient(client);
}

// ---- docking -------------------------------------------------------------------------------

TLoomTabSheet *TLoomPageControl::DockClient(TControl *client)
{
    // A control that is no dock site, or a null client, gives null and creates no page; the
    // failures below throw instead.
    if (!FDockSite || !client)
        return nullptr;
    auto *sheet = new TLoomTabSheet(this);
    try {
        // A control holding this one cannot go inside it.
        for (const TControl *c = this; c; c = c->Parent())
            if (c == client)
                throw Exception(QStringLiteral("Cannot dock a control into itself"));
        for (const TDocked &d : FDocked)
            if (d.Client == client)
                throw Exception(QStringLiteral("The control is docked already"));
        // Read before the client leaves its place: a form taken out of its
        // parent is hidden by the move.
        const bool visible = client->Visible();
        // Just forms pass on their caption; other controls start with an empty one and follow
        // later text changes through the hook.
        const QString text = dynamic_cast<TCustomForm *>(client) ? client->Caption() : QString();
        // Attaching runs Layout, which gives the sheet its size, and Place_Client then fits the
        // client to it.
        sheet->SetLoomPageControl(this);
        sheet->SetCaption(First_Line(text));
        sheet->SetTabVisible(visible);
        Place_Client(client, sheet, visible);
        // Hooked after the move. The hiding and showing that the move brings would otherwise reach
        // SetTabVisible and could turn the page away.
        Follow_Client(client, sheet);
        if (visible)
            SetActivePage(sheet);
    } catch (...) {
        // The page goes; the client is not freed with it.
        if (client->Parent() == sheet)
            client->SetParent(nullptr);
        // The sheet's destructor undoes the hook, if it got that far, and takes the page off the
        // strip.
        delete sheet;
        throw;
    }
    return sheet;
}

// The client fills its page; a form that was shown shows in it (a window put
// inside another is hidden by the move).
void TLoomPageControl::Place_Client(TControl *client, TLoomTabSheet *sheet, bool visible)
{
    client->SetParent(sheet);
    client->SetAlign(alClient);
    client->SetBounds(0, 0, sheet->Width(), sheet->Height());
    if (dynamic_cast<TCustomForm *>(client) && client->Handle() && visible)
        client->Handle()->setVisible(true);
}

// From now on the page follows the client's text and visibility.
void TLoomPageControl::Follow_Client(TControl *client, TLoomTabSheet *sheet)
{
    // The former handler is kept twice: in the record, for Unhook to put back, and in the new
    // handler, which passes each message on to it.
    TDocked docked{client, sheet, client->WindowProc, {}};
    client->WindowProc = [client, sheet, saved = docked.Saved](TMessage &m) {
        // The client handles the message first, so its Caption() is already the new one when the
        // sheet asks for it.
        saved(m);
        if (m.Msg == CM_TEXTCHANGED)
            sheet->SetCaption(First_Line(client->Caption()));
        else if (m.Msg == CM_VISIBLECHANGED)
            sheet->SetTabVisible(m.WParam != 0);
    };
    // A form shows and hides through its window: watched there.
    if (dynamic_cast<TCustomForm *>(client) && client->Handle())
        docked.FormWatch = new TFormVisibilityWatch(client->Handle(), [sheet](bool shown) { sheet->SetTabVisible(shown); });
    FDocked.push_back(std::move(docked));
    // Asks to be told when the client is freed, so that Notification can drop the record before
    // its pointers go stale.
    client->FreeNotification(this);
}

TControl *TLoomPageControl::DockedClient(const TLoomTabSheet *page) const
{
    for (const TDocked &d : FDocked)
        if (d.Sheet == page)
            return d.Client;
    return nullptr;
}

// Without a new parent the client goes into a floating window at the place where it showed.
void TLoomPageControl::UndockClient(TControl *client, TWinControl *newParent)
{
    Release_Client(client, newParent, nullptr, nullptr);
}

bool TLoomPageControl::DockOver(TControl *client, TRect &dockRect)
{
    // The same conditions under which DockClient would refuse: no dock site, no client, or a
    // client that holds this control. Otherwise the whole control, in screen coordinates, is
    // offered as the place to dock.
    if (!FDockSite || !client)
        return false;
    for (const TControl *c = this; c; c = c->Parent())
        if (c == client)
            return false;
    dockRect = DockRect();
    return true;
}

void TLoomPageControl::DockDrop(TControl *client) { DockClient(client); }

void TLoomPageControl::DockRelease(TControl *client, TDockSite *to, const TPoint &screenAt)
{
    Release_Client(client, nullptr, to, to ? nullptr : &screenAt);
}

// The client leaves its page: for newParent, for the dock site `to` (which
// takes it straight from its page), or into a floating window (at floatAt,
// else where it showed). Once it has left, the next page is selected and the
// client's page freed.
void TLoomPageControl::Release_Client(TControl *client, TWinControl *newParent, TDockSite *to, const TPoint *floatAt)
{
    const auto it = std::find_if(FDocked.begin(), FDocked.end(), [client](const TDocked &d) { return d.Client == client; });
    // A client that is not docked here is left alone.
    if (it == FDocked.end())
        return;
    TLoomTabSheet *sheet = it->Sheet;
    // Unhooked before the move, since a form is hidden when it changes its parent and the hook
    // would then hide the tab and turn the page too early.
    Unhook(*it);
    FDocked.erase(it);
    if (FDragCandidate == client)
        FDragCandidate = nullptr;
    if (DockDragClient() == client)
        CancelDockDrag();
    // Where the client showed on the screen, for a floating window.
    const TPoint at = floatAt ? *floatAt : client->ClientToScreen(TPoint(0, 0));
    const bool visible = client->Visible();
    // On its page the client filled everything; in its new place that alignment must not go on.
    client->SetAlign(alNone);
    if (newParent) {
        client->SetParent(newParent);
    } else if (to) {
        // The page is still there while the other site tries to take the client. If that throws,
        // the client is put back and hooked again, and the caller gets the error.
        try {
            to->DockDrop(client);
        } catch (...) {
            // Refused: the client stays on its page.
            Place_Client(client, sheet, visible);
            Follow_Client(client, sheet);
            throw;
        }
    } else {
        TFloatingDockForm::Float(client, at);
    }
    // Turned through the events, as for a user's change. If OnCanChange refuses, the page is freed
    // all the same and DetachPage then picks the neighbour.
    if (FActivePage == sheet)
        SelectNextPage(true);
    delete sheet;
    Invalidate();
}

TRect TLoomPageControl::DockRect() const
{
    const TPoint origin = ClientToScreen(TPoint(0, 0));
    return TRect(origin.X, origin.Y, origin.X + Width(), origin.Y + Height());
}

// Called as the sheet dies, to unhook the client on it. The loop moves on by itself only when
// nothing was erased, since erase already gives the next entry.
void TLoomPageControl::Forget_Docked(TLoomTabSheet *sheet)
{
    for (auto it = FDocked.begin(); it != FDocked.end();)
        if (it->Sheet == sheet) {
            if (FDragCandidate == it->Client)
                FDragCandidate = nullptr;
            if (DockDragClient() == it->Client)
                CancelDockDrag();
            Unhook(*it);
            it = FDocked.erase(it);
        } else {
            ++it;
        }
}

// Puts back the handler from before docking and ends both watches. The record itself is left to
// the caller to remove. Deleting a null FormWatch, as for a client that is no form, does nothing.
void TLoomPageControl::Unhook(TDocked &docked)
{
    docked.Client->WindowProc = docked.Saved;
    docked.Client->RemoveFreeNotification(this);
    delete docked.FormWatch.data();
}

void TLoomPageControl::Notification(TComponent *component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // A docked client that is freed leaves its page empty: the page goes
    // from the strip (it is freed with the control).
    if (FDragCandidate == component)
        FDragCandidate = nullptr;
    if (DockDragClient() == component)
        CancelDockDrag();
    for (auto it = FDocked.begin(); it != FDocked.end(); ++it)
        if (it->Client == component) {
            // The sheet is read out before its record is erased. The client's handler is not put
            // back here, because the client itself is on its way out.
            TLoomTabSheet *sheet = it->Sheet;
            delete it->FormWatch.data();
            FDocked.erase(it);
            if (sheet->FLoomPageControl == this)
                sheet->SetLoomPageControl(nullptr);
            // Leaving at once is needed as well as enough: erasing has made the iterator invalid,
            // and DockClient admits a client only once.
            return;
        }
}

void TLoomPageControl::Dispatch(TMessage &message)
{
    // Ctrl+Tab on the control or one of its children turns the pages.
    if (message.Msg == CM_CHILDKEY && message.WParam == VK_TAB && (GetKeyState(VK_CONTROL) < 0)) {
        const TLoomTabSheet *before = FActivePage;
        // A negative key state means that the key is down, so with Shift held the pages turn
        // backwards.
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        if (FActivePage != before)
            Page_Takes_Keyboard(FActivePage);
        // The key counts as handled even when no page was turned, and it does not go on to the
        // base class.
        message.Result = 1;
        return;
    }
    if (message.Msg == CM_MOUSELEAVE && FHoverTab != -1) {
        FHoverTab = -1;
        Invalidate();
    }
    TCustomControl::Dispatch(message);
    // The strip keeps the arrow keys, as a tab strip does: without them the
    // form would move the keyboard to a neighbouring control (out of the
    // page, past its fields) instead of turning the page.
    if (message.Msg == WM_GETDLGCODE)
        message.Result |= DLGC_WANTARROWS;
}

void TLoomPageControl::KeyDown(WORD &key, TShiftState shift)
{
    // The base class goes first and may change the key; if it sets it to 0, no page is turned
    // here.
    TCustomControl::KeyDown(key, shift);
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return;
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt) || shift.Contains(ssShift))
        return;
    // The neighbouring tab shown in the arrow's direction, stopping at the
    // first and the last (the strip does not wrap round as Ctrl+Tab does).
    // The keyboard stays on the strip, so the next arrow turns on.
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    // The key is used up even at the last tab, where no page turns.
    key = 0;
    const int count = PageCount();
    // With no active page the index is -1: going forward starts at the first page, and going back
    // starts at -2 and ends at once. Hidden and disabled tabs are passed over, so from A with B
    // disabled the right arrow reaches C.
    for (int i = ActivePageIndex() + (forward ? 1 : -1); i >= 0 && i < count; i += forward ? 1 : -1) {
        const TLoomTabSheet *page = FPages[size_t(i)];
        if (!page->FTabVisible || !page->FTabEnable)
            continue;
        Change_Tab(i);
        // Stops at the first suitable tab, even if OnCanChange refuses it.
        return;
    }
}

// ---- painting ------------------------------------------------------------------------------

void TLoomPageControl::Paint() { PaintTabs(*Canvas()); }

void TLoomPageControl::Paint_Close_Button(TCanvas &canvas, int x0, int y0, bool leftTabs, int state)
{
    // (x0, y0) is the origin; for left tabs y0 is the bottom the button sits on.
    const TRect box = leftTabs ? TRect(x0 + 2, y0 - 13, x0 + 14, y0 - 2) : TRect(x0 + 2, y0 + 2, x0 + 14, y0 + 13);
    if (!FCloseGlyph.Empty()) {
        // The user's picture in every state, cut to the button's 12 x 11.
        const int w = std::min(12, FCloseGlyph.Width());
        const int h = std::min(11, FCloseGlyph.Height());
        // Source and target have the same size, so the picture is cut and not scaled; a smaller
        // one sits in the upper left corner of the box.
        StretchTabTransparentBitmap(canvas, FCloseGlyph, TRect(box.Left, box.Top, box.Left + w, box.Top + h),
                                    TRect(0, 0, w, h), FCloseGlyph.TransparentColor());
        return;
    }
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(state == Close_Pressed ? clSilver : clWhite);
    canvas.Pen()->SetColor(state == Close_Normal ? clGray : clBlack);
    canvas.Rectangle(box);
    canvas.Pen()->SetColor(state == Close_Hot ? clGray : clBlack);
    // For left tabs the box starts at y0 - 13. Starting from y0 - 15 puts it 2 below this top, as
    // for the other sides, and one set of strokes serves both.
    const int top = leftTabs ? y0 - 15 : y0;
    // Each diagonal is drawn twice, one pixel apart, so that the cross looks thicker.
    canvas.MoveTo(x0 + 5, top + 9);
    canvas.LineTo(x0 + 11, top + 4);
    canvas.MoveTo(x0 + 6, top + 9);
    canvas.LineTo(x0 + 10, top + 4);
    canvas.MoveTo(x0 + 5, top + 5);
    canvas.LineTo(x0 + 11, top + 10);
    canvas.MoveTo(x0 + 6, top + 5);
    canvas.LineTo(x0 + 10, top + 10);
}

TPoint TLoomPageControl::Tab_Origin(const TLoomTabSheet *p, const TRect &r, bool active) const
{
    // Where the tab's content (close button, image, text) starts, before the margins.
    const int lower = active ? FLowerActive : 0;
    const bool bitmap = !FTabBackGround.Empty() || (active && !FTabBackGroundActive.Empty());
    switch (FTabPosition) {
    case tpLeft:
        // Text on left tabs runs upwards, so the origin is counted from the bottom. A tab ending
        // at 100 with a close button starts its content at 100 - 4 - 13 = 83, or 3 higher with a
        // picture behind it.
        if (bitmap)
            return TPoint(r.Left + 1 + lower - 2, r.Bottom - 4 - (p->FShowClose ? 13 : 0) - 3);
        return TPoint(r.Left + 1 + lower, r.Bottom - 4 - (p->FShowClose ? 13 : 0));
    case tpRight:
        if (bitmap)
            return TPoint(r.Right - 1 - lower - r.Width() / 3, r.Top + 4 + (p->FShowClose ? 17 : 0) - 3);
        return TPoint(r.Right - 1 - lower, r.Top + 4 + (p->FShowClose ? 17 : 0));
    case tpTop:
        // The close button ends 14 pixels from the tab's left edge, so the content starts at 18
        // and keeps the same 4 pixels of space as a tab without a button.
        return TPoint(r.Left + (p->FShowClose ? 18 : 4), r.Top + 1 + lower);
    case tpBottom:
        break;
    }
    return TPoint(r.Left + (p->FShowClose ? 18 : 4), r.Top + (active ? lower + 1 : 0) + (bitmap ? 3 : 0));
}

void TLoomPageControl::Draw_Tab_BackGround(TCanvas &canvas, const TBitmap &bitmap, const TRect &r, int dx, int dy)
{
    // Vertical tabs stretch the picture along their height, horizontal ones
    // along their width; the overlap lengthens both.
    if (Vertical_Tabs(FTabPosition))
        DrawBitmapVertical3(bitmap, canvas, r.Left + dx, r.Bottom + FTabOverlap - r.Top + 3, r.Top + dy);
    else
        DrawBitmapHorizontal3(bitmap, canvas, r.Left + dx, r.Right + FTabOverlap - r.Left + 2, r.Top + dy);
}

// Draws the active tab from its own picture, with no fill or outline around it. The small shifts
// depend on the side and on whether the active tab is lowered.
void TLoomPageControl::Paint_Active_BackGround(TCanvas &canvas, TLoomTabSheet *p, const TRect &r)
{
    const bool lowered = FLowerActive >= 1;
    switch (FTabPosition) {
    case tpTop: Draw_Tab_BackGround(canvas, FTabBackGroundActive, r, -2, lowered ? -1 : -2); break;
    case tpBottom: Draw_Tab_BackGround(canvas, FTabBackGroundActive, r, -2, lowered ? -3 : -1); break;
    case tpLeft: Draw_Tab_BackGround(canvas, FTabBackGroundActive, r, lowered ? 1 : 0, 0); break;
    case tpRight: Draw_Tab_BackGround(canvas, FTabBackGroundActive, r, lowered ? -3 : -1, -2); break;
    }
    const TPoint origin = Tab_Origin(p, r, true);
    Paint_Tab_Content(canvas, p, r, true, origin.X, origin.Y);
}

// The last four values are the strip's edges as Strip_Bounds gives them for this tab's side. They
// tell whether the tab lies in the row that touches the page, or at the end of the strip.
void TLoomPageControl::Paint_Tab(TCanvas &canvas, TLoomTabSheet *p, const TRect &r, bool active, int B, int T, int L,
                                 int R)
{
    const TPoint origin = Tab_Origin(p, r, active);
    const int x0 = origin.X;
    const int y0 = origin.Y;
    // A background picture takes the place of the fill, the hover colours and the outline.
    if (!FTabBackGround.Empty()) {
        switch (FTabPosition) {
        case tpLeft: Draw_Tab_BackGround(canvas, FTabBackGround, r, 0, 0); break;
        case tpRight: Draw_Tab_BackGround(canvas, FTabBackGround, r, -1, -2); break;
        case tpTop: Draw_Tab_BackGround(canvas, FTabBackGround, r, -1, -2); break;
        case tpBottom: Draw_Tab_BackGround(canvas, FTabBackGround, r, -2, -1); break;
        }
        Paint_Tab_Content(canvas, p, r, active, x0, y0);
        return;
    }
    const bool hovered = !active && p->PageIndex() == FHoverTab
                         && (FTabHoverColor != clNone || FTabHoverColorTo != clNone);
    TColor from = p->FTabColor;
    TColor to = p->FTabColorTo;
    TGradientDirection dir = p->FTabGradientDirection;
    // The active colour wins over the sheet's own, and clNone leaves the sheet's. The active tab
    // does not take part in hovering.
    if (active && FActiveColor != clNone) {
        from = FActiveColor;
        to = FActiveColorTo;
    } else if (hovered) {
        from = FTabHoverColor;
        to = FTabHoverColorTo;
        dir = p->FHoverGradientDirection;
    }
    // Fill.
    TRect fill = r;
    // The fill goes one pixel further on the side away from the page.
    switch (FTabPosition) {
    case tpLeft: fill.Left -= 1; break;
    case tpTop: fill.Top -= 1; break;
    case tpBottom: fill.Bottom += 1; break;
    case tpRight: fill.Right += 1; break;
    }
    // Without a second colour the tab is filled flat; with one it gets 16 bands in the chosen
    // direction.
    if (to == clNone) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(from);
        canvas.FillRect(fill);
    } else {
        TRect g = fill;
        g.Right -= 1;
        if (dir == gdVertical)
            g.Bottom -= 1;
        DrawTabGradient(canvas, from, to, dir == gdHorizontal, g, 16);
    }
    // Outline.
    canvas.Brush()->SetStyle(bsClear);
    canvas.Pen()->SetColor(FTabBorderColor);
    const bool dotNet = FTabStyle == tsDotNet;
    auto poly = [&](std::initializer_list<TPoint> pts) { canvas.Polyline(std::vector<TPoint>(pts)); };
    // The page after this one in the strip (a flat tab gets no separator above the active tab).
    TLoomTabSheet *nextPage = nullptr;
    // Hidden pages are skipped, as the neighbour in the strip is what counts and not the next in
    // the list.
    for (int i = p->PageIndex() + 1; i < PageCount(); ++i)
        if (FPages[size_t(i)]->FTabShowing) {
            nextPage = FPages[size_t(i)];
            break;
        }
    const bool nextActive = nextPage && nextPage == FActivePage;
    switch (FTabPosition) {
    case tpLeft:
        // Three sides only: the side towards the page stays open, so that the active tab and its
        // page look like one piece.
        if (active)
            poly({TPoint(r.Right, r.Top), TPoint(r.Left - 1, r.Top), TPoint(r.Left - 1, r.Bottom), TPoint(r.Right, r.Bottom)});
        else if (dotNet) {
            poly({TPoint(r.Right, r.Top), TPoint(r.Right, r.Bottom)});
            // A separator at the tab's end, left out before the active tab, which has its own
            // outline. The second test still draws it at the very end of the strip.
            if (!nextActive || r.Bottom > B - 3) {
                canvas.Pen()->SetColor(FActiveColor);
                poly({TPoint(r.Left + 1, r.Bottom - 2), TPoint(r.Right - 2, r.Bottom - 2)});
                poly({TPoint(r.Left + 1, r.Bottom - 3), TPoint(r.Right - 2, r.Bottom - 3)});
            }
        } else {
            // A tab in the row next to the page is drawn one pixel longer, over the frame line.
            // Outer rows, the 3D look and the split line keep it at its own size.
            const int j = r.Right < R || FTabSheet3D || FTabSplitLine ? 0 : 1;
            canvas.Rectangle(r.Left - 1, r.Top, r.Right + j, r.Bottom > Height() - 5 ? r.Bottom : r.Bottom + 1);
        }
        break;
    case tpRight:
        if (active)
            poly({TPoint(r.Left - 1, r.Top), TPoint(r.Right, r.Top), TPoint(r.Right, r.Bottom), TPoint(r.Left - 1, r.Bottom)});
        else if (dotNet) {
            poly({TPoint(r.Left - 1, r.Top), TPoint(r.Left - 1, r.Bottom)});
            if (!nextActive || r.Bottom > B - 3) {
                canvas.Pen()->SetColor(FActiveColor);
                poly({TPoint(r.Left + 2, r.Bottom - 2), TPoint(r.Right - 1, r.Bottom - 2)});
                poly({TPoint(r.Left + 2, r.Bottom - 3), TPoint(r.Right - 1, r.Bottom - 3)});
            }
        } else {
            const int j = r.Left > L || FTabSheet3D || FTabSplitLine ? 0 : 1;
            canvas.Rectangle(r.Left - j, r.Top, r.Right, r.Bottom > Height() - 5 ? r.Bottom : r.Bottom + 1);
        }
        break;
    case tpTop:
        if (active)
            poly({TPoint(r.Left, r.Bottom), TPoint(r.Left, r.Top), TPoint(r.Right, r.Top), TPoint(r.Right, r.Bottom)});
        else if (dotNet) {
            poly({TPoint(r.Left, r.Bottom), TPoint(r.Right, r.Bottom)});
            // For horizontal tabs the separator is upright and the end of the strip is its right
            // edge.
            if (!nextActive || r.Right > R - 3) {
                canvas.Pen()->SetColor(FActiveColor);
                poly({TPoint(r.Right - 2, r.Bottom - 3), TPoint(r.Right - 2, r.Top + 2)});
                poly({TPoint(r.Right - 3, r.Bottom - 3), TPoint(r.Right - 3, r.Top + 2)});
            }
        } else {
            const int j = r.Bottom < B || FTabSheet3D || FTabSplitLine ? 0 : 1;
            // One pixel more on the right reaches into the next tab's first line, so two
            // neighbours show one line between them. Close to the control's edge there is no room
            // for it.
            canvas.Rectangle(r.Left, r.Top, r.Right > Width() - 5 ? r.Right : r.Right + 1, r.Bottom + j);
        }
        break;
    case tpBottom:
        if (active)
            poly({TPoint(r.Left, r.Top - 1), TPoint(r.Left, r.Bottom), TPoint(r.Right, r.Bottom), TPoint(r.Right, r.Top - 1)});
        else if (dotNet) {
            poly({TPoint(r.Left, r.Top - 1), TPoint(r.Right, r.Top - 1)});
            if (!nextActive || r.Right > R - 3) {
                canvas.Pen()->SetColor(FActiveColor);
                poly({TPoint(r.Right - 2, r.Bottom - 3), TPoint(r.Right - 2, r.Top + 2)});
                poly({TPoint(r.Right - 3, r.Bottom - 3), TPoint(r.Right - 3, r.Top + 2)});
            }
        } else {
            const int j = r.Top > T || FTabSheet3D || FTabSplitLine ? 0 : 1;
            canvas.Rectangle(r.Left, r.Top - j, r.Right > Width() - 5 ? r.Right : r.Right + 1, r.Bottom);
        }
        break;
    }

    Paint_Tab_Content(canvas, p, r, active, x0, y0);
}

int TLoomPageControl::Close_State(const TLoomTabSheet *page, bool active) const
{
    (void)page;
    // Just the active tab's button reacts to the mouse. There pressed wins over hot, as the mouse
    // is normally on the button while pressing.
    if (!active)
        return Close_Normal;
    return FClosePressed ? Close_Pressed : FHoverClosedButton ? Close_Hot : Close_Normal;
}

// Draws the close button, the image, the text, the focus frame and then the user's additions. x
// and y come from Tab_Origin without the margins, which are added here per side.
void TLoomPageControl::Paint_Tab_Content(TCanvas &canvas, TLoomTabSheet *p, const TRect &r, bool active, int x, int y)
{
    const int lower = active ? FLowerActive : 0;
    const int left = FTabMargin.LeftMargin();
    const int top = FTabMargin.TopMargin();
    const bool activeBitmap = !FTabBackGroundActive.Empty();
    TFont font(active || FTabPosition == tpBottom ? FActiveFont : *Font());
    const bool hot = FHotTrack && !active && p->FTabEnable && p->PageIndex() == FHoverTab;
    // A disabled tab keeps its dimmed colour even under the mouse; hot tracking comes next, then
    // the sheet's own text colour.
    font.SetColor(!p->FTabEnable ? TColor(8421504) : hot ? clHotLight : p->FTextColor);
    switch (FTabPosition) {
    case tpLeft:
        x += left;
        y -= top;
        if (activeBitmap)
            y += FTabOverlap + 3;
        // Font orientation is given in tenths of a degree: 900 turns the text to read upwards, and
        // -900 for right tabs to read downwards.
        font.SetOrientation(900);
        if (p->FShowClose)
            Paint_Close_Button(canvas, r.Left + left + lower, r.Bottom - top + (activeBitmap ? FTabOverlap : 0), true,
                               Close_State(p, active));
        if (FImages && p->FImageIndex >= 0) {
            FImages->Draw(canvas, x, y - 14, p->FImageIndex);
            // The text starts beyond the image, so the position moves on in the reading direction:
            // up here, down for right tabs and to the right for horizontal ones.
            y -= FImages->Height();
        }
        break;
    case tpRight:
        x -= left;
        y += top;
        font.SetOrientation(-900);
        if (p->FShowClose)
            Paint_Close_Button(canvas, r.Left + left - lower + 2, r.Top + top, false, Close_State(p, active));
        if (FImages && p->FImageIndex >= 0) {
            FImages->Draw(canvas, x - 14, y, p->FImageIndex);
            y += FImages->Height();
        }
        break;
    case tpTop:
    case tpBottom:
        x += left;
        y += top;
        if (p->FShowClose)
            Paint_Close_Button(canvas, r.Left + left, r.Top + top + lower, false, Close_State(p, active));
        if (FImages && p->FImageIndex >= 0) {
            FImages->Draw(canvas, x - 2, y, p->FImageIndex);
            x += FImages->Width();
        }
        break;
    }
    canvas.SetFont(font);
    // Without this the text would be drawn on a box in the last brush colour and cover the fill or
    // picture.
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextOut(x, y, p->Caption());
    // Back to the strip's font, as the next tab and OnDrawTab use the same canvas.
    canvas.SetFont(*Font());
    if (active && FShowFocus && Focused()) {
        canvas.Pen()->SetColor(clBlack);
        canvas.DrawFocusRect(TRect(r.Left + 5, r.Top + 3, r.Right - 5, r.Bottom - 3));
    }
    // Called last, so the handler draws over the finished tab. It gets the place among the shown
    // tabs, not the page index.
    if (OnDrawTab)
        OnDrawTab(this, canvas, p->TabIndex(), r, active);
}

// Paints from back to front: the parent's colour, the strip, the page area, its frame, the tabs
// and the hover outline. Later steps cover parts of earlier ones, so their order matters. The
// rectangles come from the last Layout.
void TLoomPageControl::PaintTabs(TCanvas &canvas)
{
    const int w = Width();
    const int h = Height();
    const TColor parentColor = Parent() ? Parent()->Color() : clBtnFace;
    canvas.SetFont(*Font());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(parentColor);
    canvas.FillRect(TRect(0, 0, w, h));

    // Bounds over the visible tabs, and over the rows scrolled to the far
    // side, which end the page area there instead of the control's edge.
    int B, T, L, R;
    Strip_Bounds(false, B, T, L, R);
    int oB, oT, oL, oR;
    Strip_Bounds(true, oB, oT, oL, oR);
    const bool far = std::find(FTabOpposite.begin(), FTabOpposite.end(), true) != FTabOpposite.end();
    // Each of these four is the control's own edge, unless rows lie on the far side there, in
    // which case the page area ends at those rows.
    const int farBottom = far && FTabPosition == tpTop ? oT : h;
    const int farTop = far && FTabPosition == tpBottom ? oB : 0;
    const int farRight = far && FTabPosition == tpLeft ? oL + 1 : w;
    const int farLeft = far && FTabPosition == tpRight ? oR : 0;

    // Strip background.
    canvas.Brush()->SetColor(FTabBackGroundColor);
    switch (FTabPosition) {
    case tpLeft: canvas.FillRect(TRect(0, 0, R, h - 1)); break;
    case tpRight: canvas.FillRect(TRect(L, 0, w, h - 1)); break;
    case tpBottom: canvas.FillRect(TRect(0, T, w, h)); break;
    case tpTop: canvas.FillRect(TRect(0, 0, w, B)); break;
    }
    if (far) {
        switch (FTabPosition) {
        case tpLeft: canvas.FillRect(TRect(oL, 0, w, h - 1)); break;
        case tpRight: canvas.FillRect(TRect(0, 0, oR, h - 1)); break;
        case tpBottom: canvas.FillRect(TRect(0, 0, w, oB)); break;
        case tpTop: canvas.FillRect(TRect(0, oT, w, h)); break;
        }
    }

    // The page area in the control's colour, or in the active page's own.
    const bool coloured = FActivePage && (FActivePage->FColorTo != clNone || FActivePage->Color() != Color());
    TRect inner = TRect(farLeft + 1, farTop + 1, farRight - 1, farBottom - 1);
    switch (FTabPosition) {
    case tpLeft: inner.Left = R + 1; break;
    case tpRight: inner.Right = L - 1; break;
    case tpBottom: inner.Bottom = T - 1; break;
    case tpTop: inner.Top = B + 1; break;
    }
    canvas.Brush()->SetColor(coloured ? FActivePage->Color() : Color());
    canvas.FillRect(inner);

    // Flat page frame.
    if (!FTabSheet3D) {
        canvas.Pen()->SetColor(FTabSheetBorderColor);
        canvas.Brush()->SetStyle(bsClear);
        switch (FTabPosition) {
        case tpLeft: {
            const int fw = farRight;
            canvas.Polyline({TPoint(R, 0), TPoint(R, h - 2), TPoint(fw - 2, h - 2), TPoint(fw - 2, 0), TPoint(R, 0)});
            canvas.Pen()->SetColor(Color());
            canvas.Polyline({TPoint(R, h - 1), TPoint(fw - 1, h - 1)});
            canvas.Polyline({TPoint(fw - 1, 0), TPoint(fw - 1, h)});
            break;
        }
        case tpTop: {
            const int fh = farBottom;
            canvas.Polyline({TPoint(0, B), TPoint(0, fh - 1), TPoint(w - 1, fh - 1), TPoint(w - 1, B), TPoint(0, B)});
            break;
        }
        case tpBottom:
            canvas.Polyline({TPoint(0, farTop), TPoint(0, T - 1), TPoint(w - 1, T - 1), TPoint(w - 1, farTop),
                             TPoint(0, farTop)});
            break;
        case tpRight:
            canvas.Polyline({TPoint(farLeft, 0), TPoint(farLeft, h - 1), TPoint(L - 1, h - 1), TPoint(L - 1, 0),
                             TPoint(farLeft, 0)});
            break;
        }
        // The frame line along the active tab is hidden, so the tab opens into its page.
        if (!FTabSplitLine && FActivePage) {
            // The rectangle is empty when the active page has no tab, and then there is no line to
            // hide.
            const TRect a = PageTabRect(ActivePageIndex());
            if (a.Width() > 0) {
                canvas.Pen()->SetColor(coloured ? FActivePage->Color() : Color());
                switch (FTabPosition) {
                case tpLeft: canvas.Polyline({TPoint(R, a.Top + 1), TPoint(R, a.Bottom + FTabOverlap)}); break;
                case tpRight: canvas.Polyline({TPoint(L - 1, a.Top + 1), TPoint(L - 1, a.Bottom + FTabOverlap)}); break;
                case tpTop: canvas.Polyline({TPoint(a.Left + 1, B), TPoint(a.Right + FTabOverlap, B)}); break;
                case tpBottom: canvas.Polyline({TPoint(a.Left + 1, T - 1), TPoint(a.Right + FTabOverlap, T - 1)}); break;
                }
            }
        }
    }

    // Tabs, the last first; an active tab with a picture of its own comes
    // last, over its neighbours.
    TLoomTabSheet *deferred = nullptr;
    for (int i = PageCount() - 1; i >= 0; --i) {
        TLoomTabSheet *p = FPages[size_t(i)];
        if (!p->FTabShowing)
            continue;
        if (p == FActivePage && !FTabBackGroundActive.Empty()) {
            deferred = p;
            continue;
        }
        if (PageTabOpposite(i)) {
            // A row scrolled to the far side is drawn as that side's tabs.
            struct TSide_Swap
            {
                // A reference to the control's setting and a copy of its value. The destructor
                // puts the value back at the end of the loop step, also when a drawing handler
                // throws; otherwise the control would stay turned round.
                TTabPosition &Side;
                TTabPosition Kept;
                ~TSide_Swap() { Side = Kept; }
            } swap{FTabPosition, FTabPosition};
            FTabPosition = FTabPosition == tpTop      ? tpBottom
                           : FTabPosition == tpBottom ? tpTop
                           : FTabPosition == tpLeft   ? tpRight
                                                      : tpLeft;
            // Never the active tab: its row and those after it stay on the near side. The far
            // side's bounds go along, so that Paint_Tab finds the row next to the page there.
            Paint_Tab(canvas, p, PageTabRect(i), false, oB, oT, oL, oR);
            continue;
        }
        Paint_Tab(canvas, p, PageTabRect(i), p == FActivePage, B, T, L, R);
    }
    if (deferred)
        Paint_Active_BackGround(canvas, deferred, PageTabRect(deferred->PageIndex()));

    // Hover outline.
    if (FHoverTab >= 0 && FHoverTab < PageCount() && FPages[size_t(FHoverTab)] != FActivePage
        && FTabHoverBorder != clNone) {
        // Drawn after the tabs, so no neighbour covers it; the active tab gets none.
        const TRect r = PageTabRect(FHoverTab);
        canvas.Pen()->SetColor(FTabHoverBorder);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(r);
    }
}
