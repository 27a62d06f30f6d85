#pragma once

// TLoomPageControl: a stack of pages (TLoomTabSheet), each with one tab, of
// which one page is shown; the control lays out and paints its tab strip
// itself (colours or gradients per tab, an active colour, hover colours, flat
// or classic tabs, turned text on vertical tabs, margins around the tab text,
// close buttons with a list of closed pages that can be opened again).
//
// A tab's length along the strip is its strip text plus the reserved image
// size (the margins); its depth across the strip follows the font.

#include "controls/style/gradient_direction.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/ui/drag_dock.h"
#include "platform/ui/wincontrol.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TLoomPageControl;

enum class TTabStyle { tsClassic, tsDotNet };
using enum TTabStyle;
enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
using enum TTabPosition;

using TMarginSize = int;
using TMarginChange = std::function<void(TMarginSize NewValue, TMarginSize OldValue, int Index)>;
using TCanCloseEvent = std::function<void(TObject *Sender, bool &CanClose)>;
using TCanChangeEvent = std::function<void(TObject *Sender, int FromPage, int ToPage, bool &AllowChange)>;
// Owner drawing of one tab: called for every visible tab once the control has
// painted it, with the canvas being painted, the tab index in the strip, the
// tab's rectangle and whether it is the active page's tab.
using TDrawTabEvent =
    std::function<void(TObject *Control, TCanvas &Canvas, int TabIndex, const TRect &Rect, bool Active)>;

// Margins around the tab content. A change calls the event (new, old, index)
// before the value is stored; Assign copies without it.
class TTabMargin
{
public:
    int LeftMargin() const { return FLeftMargin; }
    int TopMargin() const { return FTopMargin; }
    int RightMargin() const { return FRightMargin; }
    void SetLeftMargin(TMarginSize v) { SetMargin(0, v); }
    void SetTopMargin(TMarginSize v) { SetMargin(1, v); }
    void SetRightMargin(TMarginSize v) { SetMargin(2, v); }
    void Assign(const TTabMargin &source);
    TMarginChange FOnMarginChange;

private:
    void SetMargin(int index, TMarginSize value);
    TMarginSize FLeftMargin = 0;
    TMarginSize FTopMargin = 0;
    TMarginSize FRightMargin = 0;
};

class TLoomTabSheet : public TCustomControl
{
public:
    explicit TLoomTabSheet(TComponent *owner);
    ~TLoomTabSheet() override;

    TLoomPageControl *LoomPageControl() const { return FLoomPageControl; }
    void SetLoomPageControl(TLoomPageControl *control);

    // Writing the caption also sets the strip text: the caption plus one blank
    // with a close button, else the caption without its last two characters.
    void SetCaption(const QString &caption);
    QString TabCaption() const { return FTabCaption; }

    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor value);
    TColor TabColor() const { return FTabColor; }
    void SetTabColor(TColor value);
    TColor TabColorTo() const { return FTabColorTo; }
    void SetTabColorTo(TColor value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor value);
    TGradientDirection TabGradientDirection() const { return FTabGradientDirection; }
    void SetTabGradientDirection(TGradientDirection value);
    TGradientDirection HoverGradientDirection() const { return FHoverGradientDirection; }
    void SetHoverGradientDirection(TGradientDirection value) { FHoverGradientDirection = value; }
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool value);
    bool TabEnable() const { return FTabEnable; }
    void SetTabEnable(bool value);   // raises on the active page
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    bool TabShowing() const { return FTabShowing; }
    bool Highlighted() const { return FHighlighted; }
    void SetHighlighted(bool value) { FHighlighted = value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int PageIndex() const;
    void SetPageIndex(int value);    // raises for an index past the last page
    // The tab index: the showing tabs before it, -1 when its own is not showing.
    int TabIndex() const;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnClose;
    TCanCloseEvent OnCanClose;

protected:
    void Paint() override;
    void VisibleChanged() override;

private:
    friend class TLoomPageControl;
    QString FTabCaption;
    TColor FTextColor = clBlack;
    TColor FTabColor = clNone;
    TColor FTabColorTo = clNone;
    bool FShowClose = false;
    TGradientDirection FTabGradientDirection = gdVertical;
    TGradientDirection FHoverGradientDirection = gdVertical;
    int FImageIndex = -1;
    int FImageIndexDummy = 0;
    TLoomPageControl *FLoomPageControl = nullptr;
    TLoomPageControl *FClosedBy = nullptr;   // the control whose closed list holds this page
    bool FTabVisible = true;
    bool FTabShowing = false;
    bool FHighlighted = false;
    bool FTabEnable = true;
    TColor FColorTo = clNone;
};

class TLoomPageControl : public TCustomControl, public TDockSite
{
public:
    explicit TLoomPageControl(TComponent *owner);
    ~TLoomPageControl() override;

    static QString Version() { return QStringLiteral("1.4.0.0"); }

    // ---- pages
    int PageCount() const { return int(FPages.size()); }
    TLoomTabSheet *Pages(int index) const;
    TLoomTabSheet *ActivePage() const { return FActivePage; }
    void SetActivePage(TLoomTabSheet *page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TLoomTabSheet *FindNextPage(TLoomTabSheet *curPage, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward);
    // The strip's texts, one per showing tab in page order (the active one
    // padded with blanks when the active font is bold or italic).
    QStringList Tabs() const;
    int TabIndex() const { return FTabIndex; }

    // ---- closed pages
    bool OpenClosedTab(const QString &tabName);
    void OpenAllClosedTabs();
    int ClosedTabCount() const { return int(FClosedTabList.size()); }
    QString ClosedTabName(int index) const { return FClosedTabList[size_t(index)].first; }

    // ---- look
    TTabPosition TabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition value);
    TTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(TTabStyle value);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool value);   // false also ends ScrollOpposite
    // Every tab's depth across the strip and length along it; 0 sizes the
    // depth from the font and the length from the tab's text and images.
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);
    // The tab under the pointer writes its caption in the hot-light colour.
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    // With more than one row, each row is stretched to the strip's full
    // length unless RaggedRight.
    bool RaggedRight() const { return FRaggedRight; }
    void SetRaggedRight(bool value);
    // The active tab's row always lies next to the page. The rows in front
    // of it move behind the others, or with ScrollOpposite to the other side
    // of the page (true also makes the strip multi-line).
    bool ScrollOpposite() const { return FScrollOpposite; }
    void SetScrollOpposite(bool value);
    int RowCount() const { return FRowCount; }
    // Whether the tab of a page sits on the side opposite the strip.
    bool PageTabOpposite(int pageIndex) const;
    TFont *ActiveFont() { return &FActiveFont; }
    TColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(TColor v) { Store(FActiveColor, v); }
    TColor ActiveColorTo() const { return FActiveColorTo; }
    void SetActiveColorTo(TColor v) { Store(FActiveColorTo, v); }
    TColor DefaultTextColor() const { return FDefaultTextColor; }
    void SetDefaultTextColor(TColor v);
    TColor DefaultTabColor() const { return FDefaultTabColor; }
    void SetDefaultTabColor(TColor v);
    TColor DefaultTabColorTo() const { return FDefaultTabColorTo; }
    void SetDefaultTabColorTo(TColor v);
    TColor TabBorderColor() const { return FTabBorderColor; }
    void SetTabBorderColor(TColor v) { Store(FTabBorderColor, v); }
    TColor TabHoverColor() const { return FTabHoverColor; }
    void SetTabHoverColor(TColor v) { Store(FTabHoverColor, v); }
    TColor TabHoverColorTo() const { return FTabHoverColorTo; }
    void SetTabHoverColorTo(TColor v) { Store(FTabHoverColorTo, v); }
    TColor TabHoverBorder() const { return FTabHoverBorder; }
    void SetTabHoverBorder(TColor v) { Store(FTabHoverBorder, v); }
    TColor TabSheetBorderColor() const { return FTabSheetBorderColor; }
    void SetTabSheetBorderColor(TColor v) { Store(FTabSheetBorderColor, v); }
    TColor TabBackGroundColor() const { return FTabBackGroundColor; }
    void SetTabBackGroundColor(TColor v) { Store(FTabBackGroundColor, v); }
    bool TabSheet3D() const { return FTabSheet3D; }
    void SetTabSheet3D(bool v) { Store(FTabSheet3D, v); }
    bool TabSplitLine() const { return FTabSplitLine; }
    void SetTabSplitLine(bool value);   // raises for true with tsDotNet
    bool RoundEdges() const { return FRoundEdges; }
    void SetRoundEdges(bool v) { Store(FRoundEdges, v); }
    bool ShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool v) { Store(FShowFocus, v); }
    bool FreeOnClose() const { return FFreeOnClose; }
    void SetFreeOnClose(bool v) { FFreeOnClose = v; }
    int LowerActive() const { return FLowerActive; }
    void SetLowerActive(int v) { Store(FLowerActive, v); }
    int TabOverlap() const { return FTabOverlap; }
    void SetTabOverlap(int v) { Store(FTabOverlap, std::clamp(v, 0, 15)); }
    TTabMargin *TabMargin() { return &FTabMargin; }
    // The tab images; the list stays the caller's and must outlive its use
    // here (set none before freeing it). Each tab reserves room for one image.
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *images);
    // Pictures of the tabs, drawn in three slices (the middle stretched), and
    // of the close buttons (empty: the built-in cross). Copied, not shared.
    const TBitmap &TabBackGround() const { return FTabBackGround; }
    void SetTabBackGround(const TBitmap &bitmap);
    const TBitmap &TabBackGroundActive() const { return FTabBackGroundActive; }
    void SetTabBackGroundActive(const TBitmap &bitmap);
    const TBitmap &CloseGlyph() const { return FCloseGlyph; }
    void SetCloseGlyph(const TBitmap &bitmap);
    // The room every tab reserves beside its text (the images and margins).
    int DummyImagesWidth() const { return FDummyWidth; }
    int DummyImagesHeight() const { return FDummyHeight; }
    void ApplyMarginSizes();
    int HoverTab() const { return FHoverTab; }

    // ---- geometry
    // The tab of a page (empty when not showing), and the page at a point (-1 none).
    TRect PageTabRect(int pageIndex) const;
    int PageAtPoint(int x, int y) const;
    bool PtInCloseButton(int pageIndex, int x, int y) const;
    // Where the pages lie.
    TRect PageArea() const;

    // ---- docking (off unless DockSite)
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool value) { FDockSite = value; }
    // A client dropped onto the control: a new page holds it, filled by it,
    // captioned with a form's text; the page is made active when the client
    // is visible. None when the control is no dock site. A failure frees the
    // new page and passes the error on. While docked, the client's text
    // (up to its first line break) is the page's caption and its visibility
    // the page's TabVisible.
    TLoomTabSheet *DockClient(TControl *client);
    // The client leaves its page: for newParent, or floating (in a floating
    // window of its own, TFloatingDockForm, at the same place on the screen).
    // The next page is selected and the client's page freed. A double click on
    // a docked page's tab floats its client; the left button pressed on such a
    // tab and moved drags the client: let go over a dock site it docks there
    // (taken straight from its page: a form arrives shown), elsewhere it
    // floats where it is let go; Escape ends the drag with the page in place.
    void UndockClient(TControl *client, TWinControl *newParent = nullptr);
    TControl *DockedClient(const TLoomTabSheet *page) const;
    // Where a client dragged over the control would dock: the whole window,
    // in screen coordinates.
    TRect DockRect() const;

    // As a dock site for a client dragged over it.
    bool DockOver(TControl *client, TRect &dockRect) override;
    void DockDrop(TControl *client) override;
    void DockRelease(TControl *client, TDockSite *to, const TPoint &screenAt) override;

    TNotifyEvent OnChange;
    TCanChangeEvent OnCanChange;
    TDrawTabEvent OnDrawTab;

    // Paints the strip and the frame on a canvas the size of the control.
    void PaintTabs(TCanvas &canvas);

protected:
    void Paint() override;
    void Resize() override;
    void FontChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void Dispatch(TMessage &message) override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    friend class TLoomTabSheet;
    template <class T>
    void Store(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            Invalidate();
        }
    }
    void AttachPage(TLoomTabSheet *page);
    void DetachPage(TLoomTabSheet *page);
    void SwitchActivePage(TLoomTabSheet *page);
    bool Change_Allowed(int toPage);
    void Change_Tab(int pageIndex);
    void Sync_Tabs();
    QString Strip_Text(const TLoomTabSheet *page) const;
    void Layout();
    void Strip_Bounds(bool opposite, int &B, int &T, int &L, int &R) const;
    void MarginChanged(TMarginSize newValue, TMarginSize oldValue, int index);
    void Close_Active_Page();
    void Paint_Tab(TCanvas &canvas, TLoomTabSheet *page, const TRect &r, bool active, int B, int T, int L, int R);
    void Paint_Tab_Content(TCanvas &canvas, TLoomTabSheet *page, const TRect &r, bool active, int x, int y);
    void Paint_Active_BackGround(TCanvas &canvas, TLoomTabSheet *page, const TRect &r);
    void Draw_Tab_BackGround(TCanvas &canvas, const TBitmap &bitmap, const TRect &r, int dx, int dy);
    TPoint Tab_Origin(const TLoomTabSheet *page, const TRect &r, bool active) const;
    void Paint_Close_Button(TCanvas &canvas, int x0, int y0, bool leftTabs, int state);
    int Close_State(const TLoomTabSheet *page, bool active) const;
    int Images_Size() const;
    void Forget_Docked(TLoomTabSheet *sheet);
    void Release_Client(TControl *client, TWinControl *newParent, TDockSite *to, const TPoint *floatAt);
    void Place_Client(TControl *client, TLoomTabSheet *sheet, bool visible);
    void Follow_Client(TControl *client, TLoomTabSheet *sheet);

    // A docked client, its page, and the message entry it had before.
    struct TDocked
    {
        TControl *Client;
        TLoomTabSheet *Sheet;
        TWndMethod Saved;
        // A form shows and hides through its window: watched there.
        QPointer<QObject> FormWatch{};
    };
    void Unhook(TDocked &docked);
    std::vector<TDocked> FDocked;
    bool FDockSite = false;
    TPoint FLastDown;
    // A docked client whose tab has the left button down: dragged once the
    // pointer has moved far enough from where the button went down.
    TControl *FDragCandidate = nullptr;
    // The candidate's drag has begun (it may have ended since, by Escape).
    bool FDragBegun = false;

    std::vector<TLoomTabSheet *> FPages;
    TLoomTabSheet *FActivePage = nullptr;
    std::vector<std::pair<QString, TLoomTabSheet *>> FClosedTabList;
    std::vector<TRect> FTabRects;   // by tab index
    std::vector<bool> FTabOpposite; // by tab index: scrolled to the far side
    int FRowCount = 0;
    int FTabHeight = 0;
    int FTabWidth = 0;
    bool FHotTrack = false;
    bool FRaggedRight = false;
    bool FScrollOpposite = false;
    int FTabIndex = -1;
    TTabMargin FTabMargin;
    int FDummyWidth = 0;
    int FDummyHeight = 0;
    TFont FActiveFont;
    TImageListLink FImages; // not owned: nil once the list is freed
    TBitmap FTabBackGround;
    TBitmap FTabBackGroundActive;
    TBitmap FCloseGlyph;
    TColor FDefaultTextColor = clBlack;
    TColor FDefaultTabColor = clBtnFace;
    TColor FDefaultTabColorTo = clNone;
    TColor FActiveColor = clBtnFace;
    TColor FActiveColorTo = clNone;
    TColor FTabBorderColor = TColor(8421504);
    TColor FTabHoverColor = clNone;
    TColor FTabHoverColorTo = clNone;
    TColor FTabHoverBorder = clNone;
    TColor FTabSheetBorderColor = TColor(8421504);
    TColor FTabBackGroundColor = clBtnFace;
    bool FTabSheet3D = false;
    bool FTabSplitLine = false;
    bool FRoundEdges = false;
    bool FShowFocus = false;
    bool FHoverClosedButton = false;
    bool FFreeOnClose = false;
    bool FMultiLine = false;
    bool FPropertiesLoaded = true;
    int FTabOverlap = 0;
    int FLowerActive = 2;
    int FHoverTab = -1;
    bool FClosePressed = false;
    TTabStyle FTabStyle = tsClassic;
    TTabPosition FTabPosition = tpTop;
};

// Copies the source part of a bitmap stretched over dest, leaving the pixels
// of the transparent colour out (the background shows through them).
void StretchTabTransparentBitmap(TCanvas &canvas, const TBitmap &bitmap, const TRect &dest, const TRect &source,
                                 TColor transparent);
// A bitmap drawn in three slices, transparent in its bottom-left pixel's
// colour: the first half, its two middle rows (columns) stretched over what
// the bitmap lacks of `height` (`width`), then the second half.
void DrawBitmapVertical3(const TBitmap &bitmap, TCanvas &canvas, int x, int height, int y);
void DrawBitmapHorizontal3(const TBitmap &bitmap, TCanvas &canvas, int x, int width, int y);

// One band of colour per step from `from` to `to` over the rectangle; the
// last band is one step short of `to`.
void DrawTabGradient(TCanvas &canvas, TColor from, TColor to, bool horizontal, const TRect &r, int steps);
