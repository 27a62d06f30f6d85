// TNodeTreeView: the window messages not handled by the painting, mouse,
// keyboard and scrolling code - colour, font and system-colour changes, the
// clipboard messages, printing into a canvas, the header's hit test, the
// worker's state message, accessibility and the tree-view queries of screen
// readers - and the window plumbing they need (header rectangle, the canvas
// font hook).

#include "controls/tree/core/tree_messages.h"
#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"
#include "controls/tree/core/tree_widget.h"

#include "platform/ui/control_widget.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <cstring>

namespace {

// Translates bit by bit: a mask of 6 gives tsUseCache and tsValidating, zero gives an empty set,
// and bits outside the four are dropped.
TNodeTreeStates StatesOfMask(WPARAM mask)
{
    TNodeTreeStates states;
    if (mask & CHANGESTATE_STOPVALIDATION)
        states.Include(tsStopValidation);
    if (mask & CHANGESTATE_USECACHE)
        states.Include(tsUseCache);
    if (mask & CHANGESTATE_VALIDATING)
        states.Include(tsValidating);
    if (mask & CHANGESTATE_VALIDATIONNEEDED)
        states.Include(tsValidationNeeded);
    return states;
}

} // namespace

// True means the message is finished and m.Result holds any answer; false leaves it to the
// inherited handling. Cases that need the inherited work before their own call
// TCustomControl::Dispatch themselves and then return true, so that it does not run a second time.
bool TNodeTreeView::HandleTreeMessage(TMessage &m)
{
    TBaseNodeTree &t = *FTree;
    switch (m.Msg) {
    case WM_CHANGESTATE:
        t.ChangeStates(StatesOfMask(m.WParam), StatesOfMask(WPARAM(m.LParam)));
        return true;
    case WM_CHAR:
        if (t.FStates.Contains(tsIncrementalSearchPending)) {
            // Left first: a search handler that raises leaves no pending key.
            t.ChangeStates({}, {tsIncrementalSearchPending});
            IncrementalSearchKey(WORD(m.WParam));
        }
        return false; // the inherited handling follows
    case WM_ERASEBKGND:
        // The painting covers every pixel; nothing is erased first.
        m.Result = 1;
        return true;
    case CM_DENYSUBCLASSING:
        m.Result = 1;
        return true;
    case CM_COLORCHANGED:
        if (!HasState(csLoading)) {
            BuildButtonBitmaps(true, false);
            TreeInvalidate();
        }
        return true;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(m);
        if (!HasState(csLoading)) {
            // The row height is settled before the scroll bars are updated further down, because
            // their range depends on the height of the rows.
            AutoScaleNodeHeight();
            // Cached text widths were measured in the old font.
            if (auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get()))
                strings->ResetCachedWidths(nullptr, true);
            BuildButtonBitmaps(true, false);
            UpdateScrollBars(true);
            TreeInvalidate();
        }
        {
            // This part runs during loading too. The header takes a copy of the control's font
            // only while its ParentFont is set, but it is sent the message in both cases.
            TMessage parentFont{CM_PARENTFONTCHANGED, 0, 0, 0};
            if (FHeader->ParentFont())
                FHeader->Font().Assign(*Font());
            FHeader->ProcessHeaderMessage(parentFont);
        }
        return true;
    case CM_SYSCOLORCHANGE:
        TCustomControl::Dispatch(m);
        // The built-in check images follow the system colours: made anew.
        FCheckImages.reset();
        BuildButtonBitmaps(true, false);
        TreeInvalidate();
        return true;
    case WM_ENABLE:
        TCustomControl::Dispatch(m);
        TreeInvalidate();
        return true;
    case WM_CONTEXTMENU:
        // The pending clear, edit and drag states are dropped whether or not a menu is up, so none
        // of them fires after the context menu request. Only a menu already marked as shown ends
        // the message here.
        t.ChangeStates({}, {tsClearPending, tsEditPending, tsOLEDragPending, tsVCLDragPending});
        if (t.FStates.Contains(tsPopupMenuShown))
            return true;
        return false;
    case WM_CUT:
        t.CutToClipboard();
        return true;
    case WM_COPY:
        t.CopyToClipboard();
        return true;
    case WM_PASTE:
        t.PasteFromClipboard();
        return true;
    case WM_NCHITTEST: {
        // The inherited answer comes first and stands for points outside the header; a point in a
        // visible header replaces it with HTBORDER. The message carries screen coordinates, hence
        // the mapping to the client widget.
        TCustomControl::Dispatch(m);
        const QPoint local = ClientWidget()->mapFromGlobal(QPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        if (FHeader->Options().Contains(hoVisible) && FHeader->InHeader(TPoint(local.x(), local.y())))
            m.Result = HTBORDER;
        return true;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT: {
        // WParam carries a TCanvas pointer here, not a device context handle. Without a canvas, or
        // for a hidden control when PRF_CHECKVISIBLE is set, the message counts as handled and
        // nothing is drawn.
        auto *canvas = reinterpret_cast<TCanvas *>(m.WParam);
        if (!canvas || ((m.LParam & PRF_CHECKVISIBLE) && !Visible()))
            return true;
        // The two messages share the work: WM_PRINT draws just the header image, WM_PRINTCLIENT
        // just the tree.
        if (m.Msg == WM_PRINT) {
            UpdateHeaderRect();
            if (HeaderHeight() > 0 && canvas->Painter())
                canvas->Painter()->drawImage(FHeaderRect.Left, FHeaderRect.Top, RenderHeader());
        } else {
            const TRect client = ClientRect();
            // Moves the client rectangle into tree coordinates. With FOffsetY at -200, a client
            // area from 0 to 300 becomes 200 to 500; FEffectiveOffsetX is added instead of
            // subtracted.
            const TRect window(client.Left + FEffectiveOffsetX, client.Top - t.FOffsetY,
                               client.Right + FEffectiveOffsetX, client.Bottom - t.FOffsetY);
            PaintTree(*canvas, window, client.TopLeft(),
                      {poBackground, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
        }
        return true;
    }
    case WM_GETOBJECT:
        AnswerGetObject(m);
        return true;
    case TVM_GETITEMRECT:
        m.Result = AnswerGetItemRect(m.WParam != 0, reinterpret_cast<TRect *>(m.LParam)) ? 1 : 0;
        return true;
    case TVM_GETNEXTITEM:
        m.Result = reinterpret_cast<LRESULT>(AnswerGetNextItem(m.WParam, reinterpret_cast<PTreeNode>(m.LParam)));
        return true;
    case TVM_GETITEMW:
        m.Result = AnswerGetItem(reinterpret_cast<TTVItemW *>(m.LParam)) ? 1 : 0;
        return true;
    default:
        return false;
    }
}

// Raises the default node height to fit the font but never lowers it: with a default of 18, a text
// height of 22 sets 22, and a later font of height 14 leaves it at 22.
void TNodeTreeView::AutoScaleNodeHeight()
{
    TBaseNodeTree &t = *FTree;
    if (!t.FOptions->AutoOptions().Contains(toAutoChangeScale))
        return;
    TCanvas *canvas = Canvas();
    // The canvas measures with its own current font, so the control's font has to be set before
    // TextHeight is asked.
    canvas->SetFont(*Font());
    const int height = canvas->TextHeight(QStringLiteral("Tg"));
    if (height > int(t.FDefaultNodeHeight))
        t.SetDefaultNodeHeight(uint32_t(height));
}

// ---- tree-view queries

bool TNodeTreeView::AnswerGetItemRect(bool textOnly, TRect *rect)
{
    // The node arrives in the rectangle's first bytes, as the platform's
    // tree view reads an item handle there.
    if (!rect)
        return false;
    PTreeNode node = nullptr;
    // Copies the handle out bytewise, since the rectangle is not a node pointer and need not be
    // aligned like one. It must happen before the result overwrites the same bytes.
    std::memcpy(&node, rect, sizeof node);
    // IsNodeOf comes first because the handle is a raw value from the sender; the later tests may
    // only see a node of this tree. On failure the rectangle stays as it was.
    if (!FTree->IsNodeOf(node) || node == FTree->FRoot || !FTree->IsVisible(node))
        return false;
    *rect = GetDisplayRect(node, NoColumn, textOnly);
    return true;
}

PTreeNode TNodeTreeView::AnswerGetNextItem(WPARAM which, PTreeNode node)
{
    TBaseNodeTree &t = *FTree;
    // Another tree's node, a freed one or none: only the queries that need
    // no node are answered.
    if (node && (!t.IsNodeOf(node) || node == t.FRoot))
        node = nullptr;
    switch (which) {
    case TVGN_ROOT: return t.GetFirst();
    case TVGN_NEXT: return node ? t.GetNextSibling(node) : nullptr;
    case TVGN_PREVIOUS: return node ? t.GetPreviousSibling(node) : nullptr;
    case TVGN_PARENT:
        // A top-level node hangs below the internal root, which is not an item for the caller, so
        // its parent is reported as none.
        if (!node || t.ParentOf(node) == t.FRoot)
            return nullptr;
        return t.ParentOf(node);
    case TVGN_CHILD: return node ? t.GetFirstChild(node) : nullptr;
    case TVGN_FIRSTVISIBLE: return t.GetFirstVisible();
    case TVGN_NEXTVISIBLE: return node ? t.GetNextVisible(node) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return node ? t.GetPreviousVisible(node) : nullptr;
    case TVGN_DROPHILITE: return t.FDropTargetNode;
    case TVGN_CARET: return t.FFocusedNode;
    case TVGN_LASTVISIBLE: return t.GetLastVisible();
    default: return nullptr;
    }
}

// Fills just the fields named in the mask. The handle is mandatory, and a missing or foreign one
// returns false before any field is written.
bool TNodeTreeView::AnswerGetItem(TTVItemW *item)
{
    TBaseNodeTree &t = *FTree;
    if (!item || !(item->mask & TVIF_HANDLE) || !item->hItem)
        return false;
    PTreeNode node = item->hItem;
    if (!t.IsNodeOf(node) || node == t.FRoot)
        return false;
    // The index starts at -1, so a kind for which no image is supplied reports -1. The ghosted
    // flag is needed for the call and then discarded.
    const auto imageIndex = [&](TTreeImageKind kind) {
        bool ghosted = false;
        TImageIndex index = -1;
        t.DoGetImageIndex(node, kind, NoColumn, ghosted, index);
        return int(index);
    };
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = int(node->ChildCount);
    if (item->mask & TVIF_IMAGE)
        item->iImage = imageIndex(ikNormal);
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = imageIndex(ikSelected);
    if (item->mask & TVIF_STATE) {
        // Covers the bits that can be set below: 0x2F for the five flags and 0xFF00 for the two
        // image fields.
        item->stateMask = 0xFF2F;
        UINT state = 0;
        if (node == t.FFocusedNode)
            state |= TVIS_FOCUSED;
        if (node->States.Contains(vsSelected))
            state |= TVIS_SELECTED;
        if (node->States.Contains(vsCutOrCopy))
            state |= TVIS_CUT;
        if (node == t.FDropTargetNode)
            state |= TVIS_DROPHILITED;
        if (node->States.Contains(vsExpanded))
            state |= TVIS_EXPANDED;
        // Each image field is four bits wide and holds the index plus one, so that zero means no
        // image. State index 2 becomes 3 and lands as 0x3000; index -1 becomes 0.
        state |= (UINT(imageIndex(ikState) + 1) & 0xF) << 12;
        state |= (UINT(imageIndex(ikOverlay) + 1) & 0xF) << 8;
        item->state = state;
    }
    // A buffer without room for the terminator gets nothing: no write may
    // land before or after it.
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const QString text = CellText(node, NoColumn);
        // One place is kept for the terminator: with cchTextMax 5 at most four characters are
        // copied, and with 1 only the terminator is written.
        const int n = std::min(int(text.size()), item->cchTextMax - 1);
        std::copy_n(text.constData(), n, item->pszText);
        item->pszText[n] = QChar(0);
    }
    return true;
}

// ---- window plumbing

QString TNodeTreeView::CellText(PTreeNode node, TColumnIndex column)
{
    // A string tree hands out its text directly. Other trees go through GetTextInfo, which also
    // wants a font and a rectangle; it gets a copy of the font, so the control's own font is not
    // touched, and both are thrown away.
    if (auto *strings = dynamic_cast<TCustomNodeStringTree *>(FTree.get()))
        return strings->GetText(node, column);
    TFont font(*Font());
    TRect r;
    QString text;
    GetTextInfo(node, column, &font, r, text);
    return text;
}

void TNodeTreeView::UpdateHeaderRect()
{
    // The control's rectangle inside its frame; the header takes its height
    // from the top (nothing when hidden).
    const int frame = FWidget ? FWidget->frameWidth() : 0;
    // With a width of 200, a frame of 2 and a header of 20, the result runs from 2 to 198 across
    // and from 2 to 22 down. A control narrower than its two frame edges gives a negative width
    // and an all-zero rectangle.
    TRect r(frame, frame, Width() - frame, Height() - frame);
    if (HeaderHeight() > 0) {
        if (r.Width() < 0)
            r = TRect(0, 0, 0, 0);
        else
            r.Bottom = r.Top + HeaderHeight();
    } else {
        // A hidden header keeps its left, top and right edges and has no height.
        r.Bottom = r.Top;
    }
    FHeaderRect = r;
}

void TNodeTreeView::HookFontChange(TCanvas &canvas)
{
    if (FHookedFont == canvas.Font())
        return;
    // Only one font is hooked at a time. The former one gets its handler back before
    // FOldFontChange is overwritten, or that handler would be lost.
    if (FHookedFont)
        UnhookFontChange(*FHookedCanvas);
    FHookedFont = canvas.Font();
    // Only the address is kept, so the canvas must outlive the hook or be unhooked first.
    FHookedCanvas = &canvas;
    FOldFontChange = FHookedFont->OnChange;
    FHookedFont->OnChange = [this] { TreeFontChanged(); };
}

void TNodeTreeView::UnhookFontChange(TCanvas &canvas)
{
    // A canvas whose font is not the hooked one is ignored, so an unmatched call cannot remove
    // another canvas's hook.
    if (FHookedFont != canvas.Font())
        return;
    FHookedFont->OnChange = FOldFontChange;
    FOldFontChange = nullptr;
    FHookedFont = nullptr;
    FHookedCanvas = nullptr;
}

// Runs as the hooked font's OnChange. It notes the change in FFontChanged and passes the call on,
// so the handler that was there before the hook still hears of it.
void TNodeTreeView::TreeFontChanged()
{
    FFontChanged = true;
    if (FOldFontChange)
        FOldFontChange();
}
