#pragma once

// TStringEditLink: the editor a string tree opens over a node's text when
// OnCreateEditor supplies none - a single-line edit (TTreeEdit) on the tree's
// client area. Enter accepts, Escape cancels; leaving the editor accepts the
// text with toAutoAcceptEditChange, else cancels. A single-line editor grows
// and shrinks with its text as it is typed (AdjustEditSize), from its left
// edge, or from its right edge for right-aligned text.

#include "controls/tree/tree_view.h"

#include <QPointer>

class TTreeEdit;

class TStringEditLink : public ITreeEditLink
{
public:
    TStringEditLink() = default;
    ~TStringEditLink() override;

    bool BeginEdit() override;
    bool CancelEdit() override;
    bool EndEdit() override;
    bool PrepareEdit(TNodeTreeView *Tree, PTreeNode Node, TColumnIndex Column) override;
    TRect GetBounds() override;
    void ProcessMessage(TMessage &Message) override;
    void SetBounds(const TRect &R) override;

    PTreeNode Node() const { return FNode; }
    TColumnIndex Column() const { return FColumn; }
    // The edit control (nil before PrepareEdit).
    QWidget *Edit() const;
    // Fits the editor of a single-line node to its text (not with
    // toGridExtensions): the text and "yG" plus the tree's text margin on
    // each side, the height at least the text's.
    void AdjustEditSize();

private:
    friend class TTreeEdit;
    QPointer<TTreeEdit> FEdit;
    TNodeTreeView *FTree = nullptr;
    PTreeNode FNode = nullptr;
    TColumnIndex FColumn = NoColumn;
    TAlignment FAlignment = taLeftJustify;
    TRect FTextBounds;
    bool FStopping = false;
};
