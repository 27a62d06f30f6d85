/*
 * Lets header tests run without a real tree window. A test sets fields of the fake host, drives
 * the header, and then reads back what the header asked for, because the overrides answer from
 * those fields and write requests into the same object. The fixture builds the header on that host
 * and adds short access to its columns by index.
 */
#pragma once

// A header on a fake tree window: client size, scroll offset and content
// extents are plain fields; the reactions the header asks for are recorded.

#include "controls/tree/header/tree_header.h"

#include <memory>
#include <vector>

namespace header_test {

struct TFakeHost : TTreeHeaderHost
{
    bool HasWindow = true;
    int ClientWidth = 400;
    int ClientHeight = 100;
    int OffsetX = 0;
    int RangeX = 0;
    // The splitter test probes y 2000 as a point below the content, so this must stay smaller than
    // that.
    int RangeY = 1000;
    bool Loading = false;
    TColumnIndex Focused = NoColumn;
    std::vector<std::pair<TColumnIndex, TSortDirection>> Sorts;
    std::vector<TColumnIndex> Resized;
    int Refreshes = 0;
    // Answered for whichever column is asked about, so a fit to content gives this width.
    int MaxColumnWidth = 77;
    bool Captured = false;
    bool AutoChangeScale = false;

    bool HeaderHostHasWindow() const override { return HasWindow; }
    bool HeaderHostAutoChangeScale() const override { return AutoChangeScale; }
    int HeaderHostClientWidth() const override { return ClientWidth; }
    int HeaderHostClientHeight() const override { return ClientHeight; }
    bool HeaderHostLoading() const override { return Loading; }
    int HeaderHostEffectiveOffsetX() const override { return OffsetX; }
    int HeaderHostRangeX() const override { return RangeX; }
    int HeaderHostRangeY() const override { return RangeY; }
    void HeaderHostRefreshNonClientArea() override { ++Refreshes; }
    void HeaderHostColumnResized(TColumnIndex c) override { Resized.push_back(c); }
    void HeaderHostSetFocusedColumn(TColumnIndex c) override { Focused = c; }
    TColumnIndex HeaderHostFocusedColumn() const override { return Focused; }
    void HeaderHostClearFocusedColumn() override { Focused = NoColumn; }
    void HeaderHostSortTree(TColumnIndex c, TSortDirection d) override { Sorts.emplace_back(c, d); }
    int HeaderHostMaxColumnWidth(TColumnIndex, bool) override { return MaxColumnWidth; }
    void HeaderHostSetCapture(bool c) override { Captured = c; }
};

struct THeaderFixture
{
    TFakeHost Host;
    // Takes the address of Host, so it must stay declared after it: members are destroyed in
    // reverse order, and the host then outlives the header.
    std::unique_ptr<TTreeHeader> Header = std::make_unique<TTreeHeader>(&Host);

    TNodeTreeColumns &Columns() { return *Header->Columns(); }
    TNodeTreeColumn *Col(int i) { return Columns().Items(i); }
    // Adds columns of the given widths (index order = position order).
    void AddColumns(std::initializer_list<int> widths)
    {
        for (int w : widths)
            Columns().Add()->SetWidth(w);
    }
    // Goes by index, not by display order; after a column has been moved the two differ.
    std::vector<int> Widths()
    {
        std::vector<int> r;
        for (int i = 0; i < Columns().Count(); ++i)
            r.push_back(Col(i)->Width());
        return r;
    }
};

} // namespace header_test
