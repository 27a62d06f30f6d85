// The grid's binary cell stream: rectangles saved and loaded at a point with
// their properties and graphics, full-grid streams, and streams that are
// truncated, lie about their counts or nest records wrongly.

#include "grid_files_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/files/formats/cell_stream/grid_bin_stream.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/streams.h"

#include <cstring>
#include <limits>

using namespace gridfilestest;

namespace {

using BinStream = GridFiles;

QByteArray SaveRect(TLoomStringGrid &g, TGridRect r)
{
    TMemoryStream ms;
    g.SaveRectToBinStream(r, ms);
    return ms.Data();
}

void LoadAt(TLoomStringGrid &g, TPoint p, const QByteArray &bytes)
{
    TMemoryStream ms(bytes);
    g.LoadAtPointFromBinStream(p, ms);
}

TEST(BinStreamCodec, ARowInOneGoHasTheBytesOfItsCells)
{
    const std::vector<QStringList> rows{
        {"a", "", "item 3/4", QString(300, u'q')},
        {"x", "gr\u00fcn", "", "y"}, // beyond ASCII: the general writer
    };
    for (const QStringList &texts : rows)
        for (int row : {5, 200, 40000}) {
            QByteArray one = "head", each = "head";
            gridbin::AppendPlainRow(one, row, 2, 5, [&texts](int c) { return QStringView(texts[c - 2]); });
            for (int c = 2; c <= 5; ++c)
                gridbin::AppendCell(each, c, row, texts[c - 2], false);
            EXPECT_EQ(one, each) << row;
        }
}

TEST_F(BinStream, RectangleArrivesAtThePointWithPropertiesAndCheckState)
{
    Fill(*Grid, {{"a", "b", "x"}, {"c", "d", "y"}, {"z", "z", "z"}});
    Grid->CellProperties(0, 0)->SetFontStyle(TFontStyles{fsBold});
    Grid->CellProperties(0, 0)->SetBrushColor(clBtnFace);
    Grid->CellProperties(0, 0)->SetCellObject(reinterpret_cast<TObject *>(Grid));
    Grid->AddCheckBox(1, 1, true, false);
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 1, 1});

    TLoomStringGrid *target = NewGrid();
    target->SetColCount(6);
    target->SetRowCount(6);
    LoadAt(*target, TPoint{3, 3}, bytes);
    EXPECT_EQ(target->Cells(3, 3), QStringLiteral("a"));
    EXPECT_EQ(target->Cells(4, 3), QStringLiteral("b"));
    EXPECT_EQ(target->Cells(3, 4), QStringLiteral("c"));
    EXPECT_EQ(target->Cells(4, 4), QStringLiteral("d"));
    EXPECT_EQ(target->Cells(5, 3), QString());
    ASSERT_TRUE(target->HasCellProperties(3, 3));
    EXPECT_TRUE(target->CellProperties(3, 3)->FontStyle().Contains(fsBold));
    EXPECT_EQ(target->CellProperties(3, 3)->BrushColor(), clBtnFace);
    EXPECT_EQ(target->CellProperties(3, 3)->OwnerCol(), 3);
    // A pointer of the writing grid is never planted in the target's cell.
    EXPECT_EQ(target->CellProperties(3, 3)->CellObject(), nullptr);
    TCellGraphic *g = target->CellGraphics(4, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->CellType(), ctCheckBox);
    EXPECT_TRUE(g->CellBoolean());
}

TEST_F(BinStream, EmptyTextAfterAFilledCellLoadsEmpty)
{
    Fill(*Grid, {{"full", ""}});
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 1, 0});
    TLoomStringGrid *target = NewGrid();
    target->SetCells(1, 0, QStringLiteral("old"));
    LoadAt(*target, TPoint{0, 0}, bytes);
    EXPECT_EQ(target->Cells(0, 0), QStringLiteral("full"));
    EXPECT_EQ(target->Cells(1, 0), QString());
}

TEST_F(BinStream, TargetPropertiesStayWhenTheSourceHasNone)
{
    Fill(*Grid, {{"plain", "x"}});
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 0, 0});
    TLoomStringGrid *target = NewGrid();
    target->CellProperties(1, 1)->SetFontColor(0x123456);
    LoadAt(*target, TPoint{1, 1}, bytes);
    EXPECT_EQ(target->Cells(1, 1), QStringLiteral("plain"));
    EXPECT_EQ(target->CellProperties(1, 1)->FontColor(), 0x123456);
}

TEST_F(BinStream, BitmapAndRadioPayloadsTravel)
{
    Fill(*Grid, {{"pic", "radio"}});
    auto *bmp = new TBitmap(3, 2);
    bmp->Canvas()->Brush()->SetColor(0x0000FF);
    bmp->Canvas()->FillRect(TRect{0, 0, 3, 2});
    TCellGraphic *g = Grid->CreateCellGraphic(0, 0);
    g->SetBitmap(bmp, false, haLeft, vaTop);
    g->SetCellCreated(true);
    auto *items = new TStringList;
    items->Add(QStringLiteral("one"));
    items->Add(QStringLiteral("two"));
    Grid->CreateCellGraphic(1, 0)->SetRadioGroup(items, true, 1);
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 1, 0});

    TLoomStringGrid *target = NewGrid();
    LoadAt(*target, TPoint{0, 0}, bytes);
    TCellGraphic *tg = target->CellGraphics(0, 0);
    ASSERT_NE(tg, nullptr);
    ASSERT_EQ(tg->CellType(), ctBitmap);
    ASSERT_NE(tg->Bitmap(), nullptr);
    EXPECT_EQ(tg->Bitmap()->Width(), 3);
    EXPECT_EQ(tg->Bitmap()->Image().pixel(1, 1), qRgb(255, 0, 0));
    TCellGraphic *rg = target->CellGraphics(1, 0);
    ASSERT_NE(rg, nullptr);
    ASSERT_EQ(rg->CellType(), ctRadio);
    auto *list = static_cast<TStrings *>(rg->CellBitmap());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(1), QStringLiteral("two"));
    EXPECT_EQ(rg->CellIndex(), 1);
}

TEST_F(BinStream, BorrowedBitmapStaysBehind)
{
    Fill(*Grid, {{"pic"}});
    TBitmap shared(2, 2);
    Grid->CreateCellGraphic(0, 0)->SetBitmap(&shared, false, haLeft, vaTop);
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 0, 0});
    const gridbin::TCellStream s = gridbin::DecodeCellStream(bytes);
    ASSERT_EQ(s.Cells.size(), 1u);
    EXPECT_TRUE(s.Cells[0].HasProp);
    EXPECT_FALSE(s.Cells[0].HasGraphic);
}

TEST_F(BinStream, FullGridSetsCountsAndSizes)
{
    Fill(*Grid, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    Grid->SetColWidths(1, 99);
    Grid->SetRowHeights(2, 33);
    TMemoryStream ms;
    Grid->SaveToBinStream(ms);
    TLoomStringGrid *target = NewGrid();
    target->SetColCount(9);
    target->SetRowCount(9);
    target->SetCells(8, 8, QStringLiteral("gone"));
    ms.SetPosition(0);
    target->LoadFromBinStream(ms);
    EXPECT_EQ(target->ColCount(), 2);
    EXPECT_EQ(target->RowCount(), 3);
    EXPECT_EQ(target->ColWidths(1), 99);
    EXPECT_EQ(target->RowHeights(2), 33);
    EXPECT_EQ(CellsOf(*target), (QList<QStringList>{{"a", "b"}, {"c", "d"}, {"e", "f"}}));
}

// A text of 255 characters is the longest whose length fits the one-byte
// string value; from 256 on the text needs the long one. Cells on either
// side of that border, and of 65536, load back unchanged from a rectangle
// and from a whole-grid file, whichever writer (ASCII or general) made them.
TEST_F(BinStream, TextsAroundTheLengthBordersLoadBackUnchanged)
{
    const auto text = [](int n, QChar first) {
        QString t(n, QChar(u'x'));
        for (int i = 0; i < n; ++i)
            t[i] = QChar(char16_t(u'a' + (i * 7 + n) % 26));
        t[0] = first;
        t[n - 1] = QChar(u'Z'); // a cut text loses this
        return t;
    };
    const QStringList cells{text(254, u'a'), text(255, u'a'), text(256, u'a'),   text(257, u'a'),
                            text(255, u'\u00e9'), text(256, u'\u00e9'), text(65535, u'a'), text(65536, u'a')};
    Fill(*Grid, {cells});
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, int(cells.size()) - 1, 0});
    TLoomStringGrid *target = NewGrid();
    target->SetColCount(int(cells.size()));
    LoadAt(*target, TPoint{0, 0}, bytes);
    for (int c = 0; c < cells.size(); ++c)
        EXPECT_EQ(target->Cells(c, 0), cells[c]) << "length " << cells[c].size();

    Grid->SaveToBinFile(Path("long.bin"));
    TLoomStringGrid *whole = NewGrid();
    whole->LoadFromBinFile(Path("long.bin"));
    EXPECT_EQ(CellsOf(*whole), CellsOf(*Grid));

    // The value written: a one-byte length up to 255, four bytes from 256 on.
    struct Case
    {
        int Length;
        gridbin::TValueType Type;
        QByteArray Head; // the type and length bytes
    };
    const Case cases[] = {
        {1, gridbin::vaString, QByteArray("\x06\x01", 2)},
        {255, gridbin::vaString, QByteArray("\x06\xFF", 2)},
        {256, gridbin::vaLString, QByteArray("\x0C\x00\x01\x00\x00", 5)},
        {257, gridbin::vaLString, QByteArray("\x0C\x01\x01\x00\x00", 5)},
        {65536, gridbin::vaLString, QByteArray("\x0C\x00\x00\x01\x00", 5)},
    };
    for (const Case &c : cases) {
        const QString t(c.Length, QChar(u'q'));
        EXPECT_EQ(gridbin::TextValueType(t), c.Type) << c.Length;
        QByteArray value;
        gridbin::AppendTextValue(value, t);
        EXPECT_EQ(value.left(c.Head.size()), c.Head) << c.Length;
        EXPECT_EQ(value.size(), c.Head.size() + c.Length) << c.Length;
        const QByteArray cell = gridbin::EncodeCell(1, 1, t, false);
        const qsizetype at = cell.indexOf(QByteArray("\x04" "Cell"));
        ASSERT_GE(at, 0);
        EXPECT_EQ(cell.mid(at + 5, c.Head.size()), c.Head) << c.Length;
        qsizetype pos = at + 5;
        EXPECT_EQ(gridbin::ReadValue(cell, pos).Text, t) << c.Length;
    }
}

TEST_F(BinStream, BinaryFileRoundTrip)
{
    Fill(*Grid, {{"é", "日本"}, {"a\r\nb", ""}});
    Grid->SaveToBinFile(Path("cells.bin"));
    TLoomStringGrid *target = NewGrid();
    target->LoadFromBinFile(Path("cells.bin"));
    EXPECT_EQ(CellsOf(*target), CellsOf(*Grid));
    EXPECT_THROW(target->LoadFromBinFile(Path("missing.bin")), EFileError);
}

TEST_F(BinStream, OneStrayByteAfterTheLastRecordIsIgnored)
{
    Fill(*Grid, {{"a", "b"}});
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 0, 0}) + QByteArray(1, 'x');
    TLoomStringGrid *target = NewGrid();
    LoadAt(*target, TPoint{1, 1}, bytes);
    EXPECT_EQ(target->Cells(1, 1), QStringLiteral("a"));
}

// Bad streams raise the stream error and leave the grid as it was: no cell
// of a stream that fails later is placed.
TEST_F(BinStream, BadStreamsLoadNothing)
{
    Fill(*Grid, {{"a", "b"}, {"c", "d"}});
    Grid->CellProperties(1, 1)->SetFontSize(12);
    const QByteArray good = SaveRect(*Grid, TGridRect{0, 0, 1, 1});

    gridbin::TGridHeader lie;
    lie.ColCount = 1 << 16;
    lie.RowCount = 1 << 15; // 2^31 cells promised
    lie.FullGrid = true;
    const QByteArray lyingCounts = gridbin::EncodeHeader(lie) + gridbin::EncodeCell(0, 0, QStringLiteral("x"), false);
    // A properties record where a cell record belongs.
    const QByteArray wrongNesting = gridbin::EncodeHeader({}) + gridbin::EncodeCellProperties(
                                                                    *Grid->CellProperties(1, 1), false);
    // A cell announcing properties that never come.
    const QByteArray missingProps = gridbin::EncodeHeader({}) + gridbin::EncodeCell(0, 0, QStringLiteral("x"), true) +
                                    gridbin::EncodeCell(1, 0, QStringLiteral("y"), false);

    QList<QByteArray> bad{lyingCounts, wrongNesting, missingProps, QByteArray("TPF0"), QByteArray()};
    for (qsizetype n = 1; n < good.size() - 1; n += 7)
        bad << good.left(n);
    for (const QByteArray &b : bad) {
        TLoomStringGrid *target = NewGrid();
        target->SetColCount(4);
        target->SetRowCount(4);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                target->SetCells(c, r, QStringLiteral("keep"));
        EXPECT_THROW(LoadAt(*target, TPoint{0, 0}, b), EReadError) << b.size();
        EXPECT_EQ(target->ColCount(), 4);
        EXPECT_EQ(target->RowCount(), 4);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(target->Cells(c, r), QStringLiteral("keep"));
    }
}

TEST_F(BinStream, MergedCellsPointingOutsideTheGridLoadAsCellsOfTheirOwn)
{
    // A cell of a merged area names its base cell by offsets; a damaged
    // stream's offsets lead before the first row, before the first column
    // or past the last one. The check box cell made every later write go to
    // that cell and the load stopped half-way.
    const std::vector<TPoint> offsets{{0, 100}, {100, 0}, {-10, 0}, {0, -10}};
    for (const TPoint &o : offsets) {
        TLoomStringGrid *source = NewGrid();
        Fill(*source, {{"a", "b"}, {"c", "d"}});
        source->AddCheckBox(1, 1, true, false);
        TCellProperties *p = source->CellProperties(1, 1);
        p->SetIsBaseCell(false);
        p->SetCellSpanX(o.X);
        p->SetCellSpanY(o.Y);
        const QByteArray bytes = SaveRect(*source, TGridRect{0, 0, 1, 1});

        TLoomStringGrid *target = NewGrid();
        target->SetColCount(3);
        target->SetRowCount(3);
        ASSERT_NO_THROW(LoadAt(*target, TPoint{0, 0}, bytes)) << o.X << "," << o.Y;
        EXPECT_EQ(target->Cells(0, 0), QStringLiteral("a"));
        EXPECT_EQ(target->Cells(1, 0), QStringLiteral("b"));
        EXPECT_TRUE(target->CellProperties(1, 1)->IsBaseCell());
        EXPECT_EQ(target->BaseCell(1, 1).X, 1);
        EXPECT_EQ(target->BaseCell(1, 1).Y, 1);
    }
}

// A cell record as a foreign writer may make it: any 32-bit column and row.
QByteArray FarCell(qint32 col, qint32 row, const char *text, bool hasProp)
{
    QByteArray b = QByteArrayLiteral("TPF0\x0BTGridCellIO\x00");
    const auto int32 = [&b](const char *name, qint32 v) {
        b += char(std::strlen(name));
        b += name;
        b += char(4); // a 32-bit integer
        for (int i = 0; i < 4; ++i)
            b += char(quint32(v) >> (8 * i));
    };
    int32("Col", col);
    int32("Row", row);
    b += "\x04" "Cell";
    b += char(6); // a short string
    b += char(std::strlen(text));
    b += text;
    b += QByteArray("\x07" "HasProp") + char(hasProp ? 9 : 8);
    b += QByteArray(2, 0);
    return b;
}

// Places were computed in int: a first record at the lowest column and a
// second at the highest put their distance (and a merged cell's offsets from
// its place) beyond int, which is undefined. Such records land outside the
// grid and are dropped; the rest of the stream loads.
TEST_F(BinStream, ColumnsAndOffsetsAtTheEndsOfIntAreDroppedNotWrapped)
{
    constexpr qint32 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    TCellProperties merged(nullptr, 0, 0);
    merged.SetIsBaseCell(false);
    merged.SetCellSpanX(lo);
    merged.SetCellSpanY(lo);
    const QByteArray bytes = gridbin::EncodeHeader({}) + FarCell(lo, lo, "first", false) +
                             FarCell(hi, lo, "far right", false) + FarCell(lo, hi, "far down", false) +
                             FarCell(lo + 1, lo, "merged", true) + gridbin::EncodeCellProperties(merged, false);
    TLoomStringGrid *target = NewGrid();
    Fill(*target, {{"-", "-", "-"}, {"-", "-", "-"}});
    ASSERT_NO_THROW(LoadAt(*target, TPoint{1, 0}, bytes));
    EXPECT_EQ(CellsOf(*target), (QList<QStringList>{{"-", "first", "merged"}, {"-", "-", "-"}}));
    EXPECT_TRUE(target->CellProperties(2, 0)->IsBaseCell());
    EXPECT_EQ(target->BaseCell(2, 0).X, 2);
}

TEST_F(BinStream, RecordsBeyondTheGridAreDropped)
{
    Fill(*Grid, {{"a", "b", "-"}, {"c", "d", "-"}});
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, 1, 1});
    TLoomStringGrid *target = NewGrid();
    target->SetColCount(3);
    target->SetRowCount(3);
    LoadAt(*target, TPoint{2, 2}, bytes);
    EXPECT_EQ(target->Cells(2, 2), QStringLiteral("a"));
    EXPECT_EQ(target->ColCount(), 3);
    EXPECT_EQ(target->RowCount(), 3);
}

// Rows of many cells of very different lengths (empty, one-byte texts, texts
// beyond ASCII kept whole, texts of thousands of characters) load back cell
// for cell: into a fresh grid, whose rows get their room ahead, and at a
// point over rows that already hold texts, partly beyond the grid's columns.
TEST_F(BinStream, ManyCellRowsOfMixedLengthsLoadBackCellForCell)
{
    const int cols = 40, rows = 6;
    QList<QStringList> texts;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c) {
            const int kind = (c * 7 + r * 3) % 6;
            row << (kind == 0   ? QString()
                    : kind == 1 ? QString::number(c * 1000 + r)
                    : kind == 2 ? QStringLiteral("gr\u00fcn %1/%2").arg(c).arg(r)
                    : kind == 3 ? QString(300 + c * 60, QChar(u'a' + c % 26))
                                : QStringLiteral("item %1/%2").arg(c).arg(r));
        }
        texts << row;
    }
    Fill(*Grid, texts);
    TMemoryStream ms;
    Grid->SaveToBinStream(ms);
    TLoomStringGrid *fresh = NewGrid();
    ms.SetPosition(0);
    fresh->LoadFromBinStream(ms);
    EXPECT_EQ(CellsOf(*fresh), texts);

    // (not the whole grid: that stream would replace the target's cells)
    const QByteArray bytes = SaveRect(*Grid, TGridRect{0, 0, cols - 2, rows - 1});
    TLoomStringGrid *target = NewGrid();
    target->SetColCount(cols);
    target->SetRowCount(rows + 2);
    for (int r = 0; r < rows + 2; ++r)
        for (int c = 0; c < 3; ++c)
            target->SetCells(c, r, QStringLiteral("old %1/%2").arg(c).arg(r));
    LoadAt(*target, TPoint{3, 2}, bytes);
    for (int r = 0; r < rows + 2; ++r)
        for (int c = 0; c < cols; ++c) {
            QString want;
            if (c < 3)
                want = QStringLiteral("old %1/%2").arg(c).arg(r);
            if (r >= 2 && c >= 3) // (the last columns of the rectangle fall off the grid)
                want = texts[r - 2][c - 3];
            ASSERT_EQ(target->Cells(c, r), want) << c << "," << r;
        }
}

} // namespace
