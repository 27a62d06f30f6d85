/*
 * Supplies the cell texts of a tree that asks its owner for them. Each cell read builds an
 * argument record, passes it through DoGetText, where the owner's handlers fill it in, and returns
 * one of its strings. A write goes to OnNewText and then discards the node's measurements.
 */
#include "controls/tree/string_tree.h"

#include <cstring>

TCustomNodeStringTree::TCustomNodeStringTree(TComponent *owner) : TBaseNodeTree(owner)
{
    FOptions = std::make_unique<TStringTreeOptions>(this);
    // These four bytes per node hold the int32_t that CachedTextWidthOf points at.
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
    // OnGetCellText takes precedence: while it is set, OnGetText is not called.
    if (OnGetCellText) {
        Fire(OnGetCellText, this, args);
        return;
    }
    // OnGetText carries one string per call, so it runs twice and the handler must tell the passes
    // apart by text type.
    if (OnGetText) {
        Fire(OnGetText, this, args.Node, args.Column, ttNormal, args.CellText);
        Fire(OnGetText, this, args.Node, args.Column, ttStatic, args.StaticText);
    }
}

QString TCustomNodeStringTree::GetText(PTreeNode node, TColumnIndex column)
{
    CheckNode(node, false, false);
    TVSTGetCellTextEventArgs args(node, column);
    // Set before the handlers run, so they see the default and may leave it.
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
    // The OnNewText handler may have deleted the node, so its record is touched only if still
    // live.
    if (FStore.IsLive(node))
        NodeContentChanged(node);
}

QString TCustomNodeStringTree::Path(PTreeNode node, TColumnIndex column, QChar delimiter)
{
    CheckNode(node, true, true);
    if (!node || node == FRoot)
        return QString(delimiter);
    QString result;
    // Climbing prepends each text: C under B under A with delimiter / gives A/B/C/.
    for (PTreeNode run = node; run != FRoot; run = ParentOf(run))
        result = GetText(run, column) + delimiter + result;
    return result;
}

PTreeNode TCustomNodeStringTree::AddChild(PTreeNode parent, void *userData)
{
    return TBaseNodeTree::AddChild(parent, userData);
}

// A negative FNodeDataSize counts as zero. With an offset of 48 and 16 data bytes, the width sits
// at byte 64.
int32_t *TCustomNodeStringTree::CachedTextWidthOf(PTreeNode node)
{
    CheckNode(node, true, true);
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
    // Nil starts at the root, so a recursive call with nil resets the whole tree.
    for (PTreeNode child = FirstChildOf(node ? node : FRoot); child; child = NextSiblingOf(child))
        ResetCachedWidths(child, true);
}

void TCustomNodeStringTree::NodeContentChanged(PTreeNode node)
{
    // Nil and the root have no cached width to dereference.
    if (node && node != FRoot) {
        *CachedTextWidthOf(node) = 0;
        ReleaseFromWorker();
        node->States.Exclude(vsHeightMeasured);
    }
    InvalidateNode(node);
}
