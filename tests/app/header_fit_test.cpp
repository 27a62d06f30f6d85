// The column fit of the table dialogs, on a small table made as they make
// theirs, shown offscreen and judged by what the cells paint and by the
// cut-text sweep: headers keep their words whole in at most two lines where
// the grid has room, columns grow only into that room, and a pick list's
// longest item shows in the cell's combo editor (with an editable combo's
// own margins).

#include "app/header_fit.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/drawn_text.h"
#include "platform/grid/grid_types.h"
#include "platform/ui/form.h"
#include "platform/ui/scroll_style.h"
#include "support/cut_texts.h"

#include <QCoreApplication>
#include <QStyle>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void Settle_Fit()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A window holding one editable table of four columns (the row number and
// three more, 60 pixels each), bold headers that wrap, and `rows` rows.
struct TFit_Table
{
    std::unique_ptr<TForm> Form;
    TLoomColumnGrid *Grid = nullptr;

    explicit TFit_Table(int gridWidth, int rows = 100)
    {
        Form.reset(CreateNewForm<TForm>(nullptr));
        Form->SetClientWidth(gridWidth + 20);
        Form->SetClientHeight(260);
        Grid = new TLoomColumnGrid(Form.get());
        Grid->SetName(QStringLiteral("ACG_Fit"));
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, gridWidth, 240);
        Grid->SetColCount(4);
        Grid->SetRowCount(2);
        Grid->SetFixedCols(1);
        Grid->SetFixedRows(1);
        Grid->SetDefaultRowHeight(22);
        Grid->SetScrollBars(ssBoth);
        Grid->SetWordWrap(true);
        Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
        Grid->FixedFont()->SetStyle({fsBold});
        Grid->Navigation()->SetAutoComboDropSize(true);
        for (int c = 0; c < 4; ++c)
            Grid->SetColWidths(c, 60);
        FRows = rows;
    }

    // The rows come after the fit, as in the table dialogs: with them the
    // vertical bar. A grid fitted again (its texts set anew) has its rows,
    // and its bar, before the fit.
    void Fit_And_Show(bool rowsFirst = false)
    {
        if (rowsFirst)
            Grid->SetRowCount(FRows + 1);
        Fit_Column_Headers(Grid);
        Grid->SetRowCount(FRows + 1);
        Form->Show();
        Settle_Fit();
    }

    void Pick_List(int col, TEditorType editor, const QStringList &items)
    {
        TGridColumnItem *item = Grid->Columns()->Items(col);
        item->SetEditor(editor);
        item->ComboItems()->AddStrings(items);
    }

    // The header as the cell paints it at its size.
    TDrawnText Header(int col) const
    {
        const std::vector<TDrawnText> drawn = Grid->PaintedCellText(col, 0, Grid->ColWidths(col), Grid->RowHeights(0));
        for (const TDrawnText &t : drawn)
            if (t.Text == Grid->Cells(col, 0))
                return t;
        return {};
    }

    int Columns() const
    {
        // The table draws its lines inside its cells.
        int total = 0;
        for (int c = 0; c < Grid->ColCount(); ++c)
            total += Grid->ColWidths(c);
        return total;
    }

private:
    int FRows = 100;
};

// Each word of a header on a line of its own or with others, never broken.
void Expect_Words_Whole(const TDrawnText &header)
{
    const QStringList words = header.Text.split(u' ', Qt::SkipEmptyParts);
    QStringList laid;
    for (const TDrawnLine &line : header.Lines) {
        EXPECT_LE(line.Width, header.Rect.Width()) << "\"" << line.Text.toStdString() << "\" runs past its column";
        laid << line.Text.split(u' ', Qt::SkipEmptyParts);
    }
    EXPECT_EQ(laid.join(u' ').toStdString(), words.join(u' ').toStdString())
        << "laid out as \"" << header.DrawnText().toStdString() << "\"";
}

struct THeader_Case
{
    const char *What;
    const char *Header;
    int Grid_Width;
    int Spare; // pixels left beside the columns before the fit (-1: as made)
    int Most_Lines;
};

const THeader_Case Header_Cases[] = {
    {"a header of many words in a grid with room", "Use in More Vars Than Before", 600, -1, 2},
    {"a word wider than its column", "Description", 600, -1, 1},
    {"two words wider than their column", "Dimension Description", 600, -1, 2},
    // Two lines of the header need more than the room; its words whole need less.
    {"a header whose two lines the room cannot hold", "Use in More Vars Than Before", 600, 30, 8},
};

TEST(HeaderFit, HeadersKeepTheirWordsWholeInTwoLinesAtMostWithinTheRoomTheGridHas)
{
    for (const THeader_Case &k : Header_Cases) {
        SCOPED_TRACE(k.What);
        TFit_Table t(k.Grid_Width);
        t.Grid->SetCells(2, 0, QLatin1String(k.Header));
        t.Grid->SetColWidths(2, 30);
        const int bar = t.Grid->Handle()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t.Grid->Handle());
        const int room = t.Grid->ClientWidth() - bar;
        if (k.Spare >= 0)
            t.Grid->SetColWidths(3, t.Grid->ColWidths(3) + room - t.Columns() - k.Spare);
        t.Fit_And_Show();
        const TDrawnText header = t.Header(2);
        ASSERT_FALSE(header.Lines.empty());
        EXPECT_LE(int(header.Lines.size()), k.Most_Lines) << header.DrawnText().toStdString();
        Expect_Words_Whole(header);
        EXPECT_TRUE(header.Whole()) << "the row does not show every line: " << header.DrawnText().toStdString();
        EXPECT_LE(t.Columns(), t.Grid->ClientWidth());
        EXPECT_FALSE(t.Grid->ScrollBarVisible(SB_HORZ));
    }
}

// A grid whose columns, as made, already run past its width scrolls sideways
// anyway: its headers still get their words whole in two lines.
TEST(HeaderFit, AGridMadeWiderThanItsRoomStillFitsItsHeaders)
{
    TFit_Table t(300);
    for (int c = 0; c < 4; ++c)
        t.Grid->SetColWidths(c, 90);
    t.Grid->SetCells(2, 0, QStringLiteral("Use in More Vars Than Before"));
    t.Grid->SetColWidths(2, 30);
    t.Fit_And_Show();
    const TDrawnText header = t.Header(2);
    EXPECT_LE(header.Lines.size(), 2u) << header.DrawnText().toStdString();
    Expect_Words_Whole(header);
    EXPECT_TRUE(t.Grid->ScrollBarVisible(SB_HORZ));
}

// The narrowest width of column `col` at which its header, laid out as the
// cell paints it, keeps every word whole in at most `lines` lines (0: in any
// number of lines).
int Narrowest_Header(const TFit_Table &t, int col, int lines)
{
    const int tall = t.Grid->RowHeights(0) * 10;
    for (int w = t.Grid->ColWidths(col); w <= 2000; ++w) {
        const std::vector<TDrawnText> drawn = t.Grid->PaintedCellText(col, 0, w, tall);
        for (const TDrawnText &d : drawn) {
            if (d.Text != t.Grid->Cells(col, 0))
                continue;
            bool whole = !d.Lines.empty();
            // A word drawn shortened, ending in dots, is no whole word.
            for (const TDrawnLine &line : d.Lines)
                whole = whole && line.Width <= d.Rect.Width()
                        && !(line.Text.endsWith(QLatin1String("...")) && !d.Text.contains(line.Text));
            if (whole && (lines == 0 || int(d.Lines.size()) <= lines))
                return w;
        }
    }
    return -1;
}

// Two headers that need more room than their columns have, side by side:
// the room the first takes is no longer the second's, and the first takes
// only what its header needs (two lines where the room holds them, else its
// words whole), so that the second still gets its words whole.
TEST(HeaderFit, TwoHeadersShareTheRoomEachTakingOnlyWhatItNeeds)
{
    const QString text = QStringLiteral("Use in More Vars Than Before");
    struct
    {
        const char *What;
        bool First_In_Two_Lines; // the room holds the first header in two lines
    } cases[] = {
        {"room for both headers' words whole, not for two lines of either", false},
        {"room for two lines of the first and the words of the second", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.What);
        TFit_Table t(600);
        for (int col : {2, 3}) {
            t.Grid->SetCells(col, 0, text);
            t.Grid->SetColWidths(col, 30);
        }
        const int words = Narrowest_Header(t, 2, 0) - 30;
        const int twoLines = Narrowest_Header(t, 2, 2) - 30;
        ASSERT_GT(words, 0);
        ASSERT_GT(twoLines, 2 * words + 4) << "the header's two lines need more than both headers' words";
        const int spare = k.First_In_Two_Lines ? twoLines + words + 2 : 2 * words + 2;
        const int bar = t.Grid->Handle()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t.Grid->Handle());
        const int room = t.Grid->ClientWidth() - bar;
        t.Grid->SetColWidths(1, t.Grid->ColWidths(1) + room - t.Columns() - spare);
        t.Fit_And_Show();
        for (int col : {2, 3}) {
            SCOPED_TRACE(col);
            const TDrawnText header = t.Header(col);
            ASSERT_FALSE(header.Lines.empty());
            Expect_Words_Whole(header);
            EXPECT_TRUE(header.Whole()) << "the row does not show every line: " << header.DrawnText().toStdString();
        }
        EXPECT_EQ(t.Header(2).Lines.size() <= 2, k.First_In_Two_Lines) << t.Header(2).DrawnText().toStdString();
        EXPECT_LE(t.Columns(), t.Grid->ClientWidth());
        EXPECT_FALSE(t.Grid->ScrollBarVisible(SB_HORZ));
    }
}

struct TPick_Case
{
    const char *What;
    TEditorType Editor;
    int Spare; // pixels left beside the columns before the fit (-1: as made)
    bool Rows_First = false;       // the rows, and with them the vertical bar, come before the fit
    bool Read_Only_Before = false; // a read-only column with the same list stands left of it
};

const TPick_Case Pick_Cases[] = {
    {"a pick list with room to grow", edComboList, -1},
    {"a free-text pick list (an editable combo) with room to grow", edComboEdit, -1},
    {"a pick list with a little room", edComboList, 12},
    {"a pick list with no room", edComboList, 0},
    {"a pick list with a little room, the vertical bar shown before the fit", edComboList, 12, true},
    // No editor opens in a read-only column: the room is the other's.
    {"a pick list with a little room after a read-only one", edComboList, 12, false, true},
};

TEST(HeaderFit, PickListColumnsShowTheirLongestItemInTheRoomTheGridHas)
{
    const QStringList items = {QStringLiteral("On Timer"), QStringLiteral("On Data Change Every Time")};
    for (const TPick_Case &k : Pick_Cases) {
        SCOPED_TRACE(k.What);
        TFit_Table t(600);
        t.Pick_List(2, k.Editor, items);
        if (k.Read_Only_Before) {
            t.Pick_List(1, edComboList, items);
            t.Grid->Columns()->Items(1)->SetReadOnly(true);
        }
        const int bar = t.Grid->Handle()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t.Grid->Handle());
        const int room = t.Grid->ClientWidth() - bar;
        if (k.Spare >= 0)
            t.Grid->SetColWidths(3, t.Grid->ColWidths(3) + room - t.Columns() - k.Spare);
        const int before = t.Grid->ColWidths(2);
        const int readOnlyBefore = t.Grid->ColWidths(1);
        t.Fit_And_Show(k.Rows_First);
        // The sweep opens the cell's combo editor: its field shows the longest
        // item where the grid has the room, its list always.
        const std::vector<TCutText> cuts = Cut_Texts(t.Form.get());
        EXPECT_TRUE(cuts.empty()) << Describe(cuts).toStdString();
        EXPECT_LE(t.Columns(), t.Grid->ClientWidth());
        EXPECT_FALSE(t.Grid->ScrollBarVisible(SB_HORZ));
        if (k.Spare >= 0) {
            EXPECT_EQ(t.Grid->ColWidths(2), before + k.Spare) << "the column takes the room there is";
        }
        EXPECT_EQ(t.Grid->ColWidths(1), readOnlyBefore) << "a column without an editor keeps its width";
    }
}

} // namespace
