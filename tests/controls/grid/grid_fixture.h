#pragma once

// A form owning one table control, for the grid tests.

#include "controls/grid/core/column_grid.h"

#include "platform/ui/form.h"

#include <gtest/gtest.h>
#include <memory>

namespace cgridtest {

template <class TGrid>
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(CreateNewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 600, 400);
        Grid = new TGrid(Form.get());
        Grid->SetParent(Form.get());
    }
    void TearDown() override { Form.reset(); }

    // cols x rows, one fixed row and column, every cell "c<col>r<row>".
    void Fill(int cols, int rows)
    {
        Grid->SetColCount(cols);
        Grid->SetRowCount(rows);
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r)
                Grid->SetCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    }

    std::unique_ptr<TForm> Form;
    TGrid *Grid = nullptr;
};

} // namespace cgridtest
