/*
 * Supplies the text side of the tree: it asks event handlers for each cell's text, lets other
 * handlers replace shortening, drawing and measuring, and keeps a cached text width in every
 * node's internal data. Text reads go through DoGetText, while SetText reports the new value
 * through an event and then drops what was measured for the node. The class also keeps a sorted
 * list of selected texts, filled and trimmed as the selection changes, from which AddChild selects
 * a new node with a matching text.
 */
#include "controls/tree/string_tree.h"

#include "controls/tree/paint/tree_draw_utils.h"
#include "controls/tree/core/tree_walk.h"
#include "platform/gfx/canvas.h"

#include <climits>
#include <cstring>

TCustomNodeStringTree::TCustomNodeStringTree(TComponent *owner) : TBaseNodeTree(owner)
{
    FOptions = std::make_unique<TStringTreeOptions>(this);
    // Four bytes per node hold the int32_t width that CachedTextWidthOf locates through this
    // offset.
    FInternalDataOffset = ReserveInternalData(4);
}

TCustomNodeStringTree::~TCustomNodeStringTree() = default;

void TCustomNodeStringTree::SetDefaultText(const QString &value)
{
    if (value == FDefaultText)
        return;
    FDefaultText = value;
    InvalidateAll();
}

void TCustomNodeStringTree::DoGetText(TVSTGetCellTextEventArgs &args)
{
    EnsureInitialized(args.Node);
    // OnGetCellText takes precedence: when it is set, OnGetText is not asked here.
    if (OnGetCellText) {
        Fire(OnGetCellText, this, args);
        return;
    }
    if (OnGetText) {
        // The older style of handler returns one text per call, so it is fired twice, with
        // ttNormal for the cell text and ttStatic for the static text.
        Fire(OnGetText, this, args.Node, args.Column, ttNormal, args.CellText);
        Fire(OnGetText, this, args.Node, args.Column, ttStatic, args.StaticText);
    }
}

QString TCustomNodeStringTree::GetText(PTreeNode node, TColumnIndex column)
{
    CheckNode(node, false, false);
    TVSTGetCellTextEventArgs args(node, column);
    // Set before the handlers run, so the default text stands when none of them supplies another.
    args.CellText = FDefaultText;
    DoGetText(args);
    return args.CellText;
}

QString TCustomNodeStringTree::GetStaticText(PTreeNode node, TColumnIndex column)
{
    CheckNode(node, false, false);
    TVSTGetCellTextEventArgs args(node, column);
    DoGetText(args);
    return args.StaticText;
}

QString TCustomNodeStringTree::GetImageText(PTreeNode node, TTreeImageKind kind, TColumnIndex column)
{
    CheckNode(node, false, false);
    EnsureInitialized(node);
    QString text;
    Fire(OnGetImageText, this, node, kind, column, text);
    return text;
}

void TCustomNodeStringTree::DoNewText(PTreeNode node, TColumnIndex column, const QString &text)
{
    Fire(OnNewText, this, node, column, text);
    if (FUpdateCount == 0)
        UpdateScrollBars(true);
}

void TCustomNodeStringTree::SetText(PTreeNode node, TColumnIndex column, const QString &value)
{
    CheckNode(node, false, false);
    DoNewText(node, column, value);
    // The OnNewText handler may have deleted the node. IsLive looks only at the store's bitmap, so
    // it can be asked without touching the node's memory.
    if (FStore.IsLive(node))
        NodeContentChanged(node);
}

QString TCustomNodeStringTree::Path(PTreeNode node, TColumnIndex column, QChar delimiter)
{
    CheckNode(node, true, true);
    // Null and the hidden root have no path of their own and give a lone delimiter.
    if (!node || node == FRoot)
        return QString(delimiter);
    QString result;
    // Walks upwards and puts each text in front, so node B below A with '/' gives first "B/" and
    // then "A/B/". The result ends with the delimiter.
    for (PTreeNode run = node; run != FRoot; run = ParentOf(run))
        result = GetText(run, column) + delimiter + result;
    return result;
}

// ---- text painting and measuring

void TCustomNodeStringTree::DoPaintText(PTreeNode node, TCanvas &canvas, TColumnIndex column, TVSTTextType textType)
{
    Fire(OnPaintText, this, &canvas, node, column, textType);
}

QString TCustomNodeStringTree::DoShortenString(TCanvas &canvas, PTreeNode node, TColumnIndex column,
                                               const QString &text, int width, int ellipsisWidth)
{
    QString result;
    bool done = false;
    // A handler that sets done replaces the built-in shortening, even with an empty result.
    Fire(OnShortenString, this, &canvas, node, column, text, width, result, done);
    if (done)
        return result;
    return tree_draw::FitTextWithEllipsis([&canvas](const QString &s) { return canvas.TextWidth(s); }, text, width,
                                          ellipsisWidth);
}

void TCustomNodeStringTree::DoDrawText(TCanvas &canvas, PTreeNode node, TColumnIndex column, const QString &text,
                                       const TRect &cellRect, unsigned format)
{
    bool defaultDraw = true;
    Fire(OnDrawText, this, &canvas, node, column, text, cellRect, defaultDraw);
    if (defaultDraw)
        canvas.DrawText(text, cellRect, format);
}

TSize TCustomNodeStringTree::DoMeasureText(TCanvas &canvas, PTreeNode node, TColumnIndex column, const QString &text)
{
    TSize size = canvas.TextExtent(text);
    if (node && node != FRoot && node->States.Contains(vsMultiline)) {
        // The widest of the lines the text breaks into.
        TRect r(0, 0, size.cx, INT_MAX);
        // DT_CALCRECT makes this call measure into r instead of drawing.
        canvas.DrawText(text, r,
                        DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_KEEPWORDS);
        size.cx = r.Width();
    }
    // The handlers come last, so they see the measured size and have the final word on it.
    Fire(OnMeasureTextWidth, this, &canvas, node, column, text, size.cx);
    Fire(OnMeasureTextHeight, this, &canvas, node, column, text, size.cy);
    return size;
}

// ---- the previously selected texts

void TCustomNodeStringTree::AddToSelection(PTreeNode node)
{
    // The base class goes first because it decides whether the node really becomes selected; the
    // vsSelected test below relies on that.
    TBaseNodeTree::AddToSelection(node);
    if (!FOptions->SelectionOptions().Contains(toRestoreSelection) || !OnGetText || !node->States.Contains(vsSelected) ||
        FStates.Contains(tsPreviouslySelectedLocked))
        return;
    // A count of 1 after the addition means a new selection has begun, so texts of the former one
    // are dropped.
    if (FSelectionCount == 1)
        FPreviouslySelected.clear();
    QString text;
    Fire(OnGetText, this, node, TColumnIndex(0), ttNormal, text);
    // Kept sorted without regard to case, each text once.
    auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // With "Apple" and "pear" in the list, "APPLE" lands on "Apple", compares equal and is not
    // inserted again.
    auto at = std::lower_bound(FPreviouslySelected.begin(), FPreviouslySelected.end(), text, less);
    if (at == FPreviouslySelected.end() || at->compare(text, Qt::CaseInsensitive) != 0)
        FPreviouslySelected.insert(at, text);
    PlanNextSelection(node);
}

void TCustomNodeStringTree::RemoveFromSelection(PTreeNode node)
{
    TBaseNodeTree::RemoveFromSelection(node);
    // A node still selected after the base call was not removed, so its text must stay.
    if (FPreviouslySelected.isEmpty() || node->States.Contains(vsSelected) || !OnGetText)
        return;
    if (FSelectionCount == 0) {
        FPreviouslySelected.clear();
        return;
    }
    QString text;
    Fire(OnGetText, this, node, TColumnIndex(0), ttNormal, text);
    for (qsizetype i = 0; i < FPreviouslySelected.size(); ++i)
        if (FPreviouslySelected[i].compare(text, Qt::CaseInsensitive) == 0) {
            FPreviouslySelected.removeAt(i);
            break;
        }
}

PTreeNode TCustomNodeStringTree::AddChild(PTreeNode parent, void *userData)
{
    PTreeNode node = TBaseNodeTree::AddChild(parent, userData);
    if (!node || FPreviouslySelected.isEmpty() || !OnGetText)
        return node;
    QString text;
    Fire(OnGetText, this, node, TColumnIndex(0), ttNormal, text);
    const bool wanted = std::any_of(FPreviouslySelected.begin(), FPreviouslySelected.end(), [&](const QString &s) {
        return s.compare(text, Qt::CaseInsensitive) == 0;
    });
    if (!wanted)
        return node;
    // Without this lock, selecting the first restored node would bring the selection count to 1,
    // and AddToSelection would clear the texts still waiting for their nodes.
    ChangeStates({tsPreviouslySelectedLocked}, {});
    // Lifts the lock on every way out, including an exception from a handler.
    struct TUnlock
    {
        TCustomNodeStringTree *Tree;
        ~TUnlock() { Tree->ChangeStates({}, {tsPreviouslySelectedLocked}); }
    } unlock{this};
    AddToSelection(node);
    if (FUpdateCount == 0)
        if (PTreeNode first = GetFirstSelected())
            ScrollIntoView(first, true, false);
    return node;
}

int32_t *TCustomNodeStringTree::CachedTextWidthOf(PTreeNode node)
{
    CheckNode(node, true, true);
    // The root and null have no cached width, so callers must rule them out before dereferencing
    // the result.
    if (!node || node == FRoot)
        return nullptr;
    // The internal area follows the user data.
    return reinterpret_cast<int32_t *>(reinterpret_cast<unsigned char *>(node) + FInternalDataOffset +
                                       size_t(std::max(FNodeDataSize, 0)));
}

void TCustomNodeStringTree::ResetCachedWidths(PTreeNode node, bool recursive)
{
    CheckNode(node, true, true);
    if (node && node != FRoot)
        *CachedTextWidthOf(node) = 0;
    if (!recursive)
        return;
    // The walk covers only nodes below the start, which is why the node itself was reset above. A
    // null node means the whole tree.
    WalkBelow(*this, node ? node : FRoot, [this](PTreeNode n, size_t) {
        *CachedTextWidthOf(n) = 0;
        return true;
    });
}

void TCustomNodeStringTree::NodeContentChanged(PTreeNode node)
{
    if (node && node != FRoot) {
        *CachedTextWidthOf(node) = 0;
        // The cache worker may read the tree at the same time, so this comes before the node's
        // states are changed.
        ReleaseFromWorker();
        node->States.Exclude(vsHeightMeasured);
    }
    InvalidateNode(node);
}
