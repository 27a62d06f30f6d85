#pragma once

// The owner-drawn tree: instead of text, the owner paints each cell's content
// (OnDrawNode) and tells its width (OnGetNodeWidth). Lines, buttons, check
// boxes, images, selection and everything else stay the tree's own.

#include "controls/tree/base_tree.h"

#include "platform/gfx/types.h"

#include <functional>

class TCanvas;
struct TTreePaintInfo;

enum class TTreeCellContentMarginType { ccmtAllSides, ccmtTopLeftOnly, ccmtBottomRightOnly };
using enum TTreeCellContentMarginType;

using TTreeDrawNodeEvent = std::function<void(TBaseNodeTree *Sender, const TTreePaintInfo &PaintInfo)>;
using TTreeGetCellContentMarginEvent =
    std::function<void(TBaseNodeTree *Sender, TCanvas *HintCanvas, PTreeNode Node, TColumnIndex Column,
                       TTreeCellContentMarginType CellContentMarginType, TPoint &CellContentMargin)>;
using TTreeGetNodeWidthEvent = std::function<void(TBaseNodeTree *Sender, TCanvas *HintCanvas, PTreeNode Node,
                                                  TColumnIndex Column, int &NodeWidth)>;

class TCustomNodeDrawTree : public TBaseNodeTree
{
public:
    using TBaseNodeTree::TBaseNodeTree;

    TTreeDrawNodeEvent OnDrawNode;
    TTreeGetCellContentMarginEvent OnGetCellContentMargin;
    TTreeGetNodeWidthEvent OnGetNodeWidth;

    // The cell content: only what OnDrawNode paints.
    void DoDrawNode(const TTreePaintInfo &info);
    // 2 x TextMargin, or what OnGetNodeWidth makes of it.
    int DoGetNodeWidth(TCanvas *canvas, PTreeNode node, TColumnIndex column);
    // (0, 0), or what OnGetCellContentMargin makes of it.
    TPoint DoGetCellContentMargin(TCanvas *canvas, PTreeNode node, TColumnIndex column,
                                  TTreeCellContentMarginType type);
};

class TNodeDrawTree : public TCustomNodeDrawTree
{
public:
    using TCustomNodeDrawTree::TCustomNodeDrawTree;
};
