#pragma once

// Helpers of the table painting tests: a form with the painting demo grid,
// pictures of the grid's cell area and pixel reads in TColor form.

#include "support/grid_paint_demo.h"
#include "support/render_png.h"

#include "controls/grid/core/column_grid.h"

#include "platform/gfx/color.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace painttest {

// The cell area (the grid's client, where CellRect coordinates live).
inline QImage RenderCells(TLoomStringGrid &grid) { return RenderWidget(*grid.ScrollArea()->viewport()); }

inline TColor Px(const QImage &img, int x, int y) { return QColorToTColor(QColor(img.pixel(x, y))); }

// The largest channel difference of two colours.
inline int ColorDistance(TColor a, TColor b)
{
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

inline int Luma(TColor c)
{
    c = ColorToRGB(c);
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

// A point well inside a cell that no text reaches (right part, lower half).
inline TPoint Quiet(const TRect &r) { return TPoint(r.Right - 5, r.Bottom - 4); }

// The stored reference picture of that name, beside these tests.
inline QString GoldenPath(const QString &name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + name;
}

class PaintTest : public ::testing::Test
{
protected:
    void SetUp() override { Make(glXP); }
    void TearDown() override
    {
        Form.reset();
        Application->Reset();
    }
    void Make(TGridLook look)
    {
        Form.reset();
        Form.reset(CreateGridPaintDemoForm(look));
        Grid = dynamic_cast<TLoomColumnGrid *>(Form->Components(0));
        ASSERT_NE(Grid, nullptr);
    }
    QImage Cells() { return RenderCells(*Grid); }

    std::unique_ptr<TForm> Form;
    TLoomColumnGrid *Grid = nullptr;
};

} // namespace painttest
