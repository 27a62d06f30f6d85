#pragma once

// The floating footer's panel: docked to the bottom of the table control's
// cell area, it stays put while the cells scroll. It shows the grid's last
// row (the footer row, with its calculated values), a preview of the current
// row's cell or of a template, or what the application paints, as the
// grid's FloatingFooter settings choose. Its columns line up with the
// grid's columns; hints and clicks report the column under the mouse.

#include "platform/ui/extctrls.h"

class TLoomStringGrid;

class TFooterPanel : public TPanel
{
public:
    explicit TFooterPanel(TLoomStringGrid *AGrid);

    TLoomStringGrid *Grid() const { return FGrid; }
    // The column of the last hint shown (-1: none).
    int LastHintCol() const { return FLastHintCol; }

    // The column under a panel x position: the fixed columns, then the
    // columns from the grid's left column on; -1 past the last column.
    // Right to left the columns are counted from the panel's right edge.
    int ColumnAt(int X) const;
    // Where the footer cells end: the widths of the fixed columns and of the
    // columns from the grid's left column on.
    int PaintedWidth() const;
    // The footer text of the custom template: every "<#n>" becomes the
    // current row's text of column n; a placeholder whose n is no number is
    // dropped.
    QString TemplateText() const;

    // A hint request at a panel point: asks the grid's OnGridHint for the
    // column there and says whether the hint may show (only with the
    // footer's ShowHint).
    bool HintRequest(int X, int Y, QString &HintStr);

protected:
    void Paint() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage &message) override;
    bool HandleNativeEvent(QEvent *event) override;

private:
    void PaintFixedLastRow(TCanvas &C, int W);
    void PaintPreview(TCanvas &C, int W, bool Template);
    // The x where each shown footer column starts (fixed ones, then from the
    // grid's left column on), with one more entry for the end.
    std::vector<std::pair<int, int>> ColumnSpans() const;
    // Right to left, everything the panel paints is mirrored in its width:
    // a rectangle (or a horizontal run) and a pixel column.
    bool Mirrored() const;
    TRect Mirror(const TRect &R) const;
    int MirrorX(int X) const;

    TLoomStringGrid *FGrid;
    int FLastHintCol = -1;
};
