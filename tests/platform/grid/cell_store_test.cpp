// The cell store: texts and objects by (column, row), independent of any count.

#include "platform/grid/cell_store.h"
#include "platform/grid/grid_types.h"
#include "platform/rtl/object.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace {

class TStoreTag : public TObject
{
};

TEST(GridCellStore, NeverWrittenCellsAreEmptyForAnyIndex)
{
    TGridCellStore store;
    store.SetText(2, 3, QStringLiteral("x"));
    for (auto [c, r] : {std::pair{0, 0}, {-1, 3}, {2, -1}, {1000, 3}, {2, 1000000}, {-5, -5}}) {
        EXPECT_EQ(store.Text(c, r), QString()) << c << "," << r;
        EXPECT_TRUE(store.TextView(c, r).isEmpty()) << c << "," << r;
        EXPECT_EQ(store.Object(c, r), nullptr) << c << "," << r;
    }
}

TEST(GridCellStore, TextsOfARowStayApartWhenNeighboursChangeLength)
{
    TGridCellStore store;
    store.SetText(0, 0, QStringLiteral("one"));
    store.SetText(1, 0, QStringLiteral("two"));
    store.SetText(4, 0, QStringLiteral("five"));
    store.SetText(0, 0, QStringLiteral("a much longer first cell"));
    store.SetText(1, 0, QString());
    store.SetText(3, 0, QStringLiteral("4"));
    EXPECT_EQ(store.Text(0, 0), QStringLiteral("a much longer first cell"));
    EXPECT_EQ(store.Text(1, 0), QString());
    EXPECT_EQ(store.Text(2, 0), QString());
    EXPECT_EQ(store.Text(3, 0), QStringLiteral("4"));
    EXPECT_EQ(store.Text(4, 0), QStringLiteral("five"));
    store.SetText(0, 0, QStringLiteral("s"));
    EXPECT_EQ(store.Text(0, 0), QStringLiteral("s"));
    EXPECT_EQ(store.Text(4, 0), QStringLiteral("five"));
    // The views read the same texts without a copy, also in a far row.
    store.SetText(2, 500000, QStringLiteral("far"));
    for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {3, 0}, {4, 0}, {2, 500000}})
        EXPECT_EQ(store.TextView(c, r), store.Text(c, r)) << c << "," << r;
    // A whole row read at once, a far one and one never written too.
    for (int r : {0, 500000, 7}) {
        const TGridCellStore::RowTexts row = store.RowAt(r);
        EXPECT_FALSE(row.HasObjects());
        for (int c = -1; c < 7; ++c)
            EXPECT_EQ(row.Text(c), store.Text(c, r)) << c << "," << r;
    }
    // Texts written from a view of a longer text take only the viewed part.
    const QString source = QStringLiteral("left|right");
    store.SetText(6, 0, QStringView(source).mid(5));
    store.SetText(5, 0, QStringView(source).left(4));
    EXPECT_EQ(store.Text(5, 0), QStringLiteral("left"));
    EXPECT_EQ(store.Text(6, 0), QStringLiteral("right"));
    EXPECT_EQ(store.Text(4, 0), QStringLiteral("five"));
}

TEST(GridCellStore, ObjectsAreKeptBesideTheTextsAndNotOwned)
{
    TGridCellStore store;
    TStoreTag a;
    TStoreTag b;
    store.SetObject(3, 1, &a);
    store.SetText(3, 1, QStringLiteral("t"));
    store.SetObject(0, 7, &b);
    EXPECT_EQ(store.Object(3, 1), &a);
    EXPECT_EQ(store.Object(0, 7), &b);
    EXPECT_EQ(store.Object(2, 1), nullptr);
    store.SetObject(3, 1, nullptr);
    EXPECT_EQ(store.Object(3, 1), nullptr);
    EXPECT_EQ(store.Text(3, 1), QStringLiteral("t"));
}

// A row keeps a single object in place and moves to a block of its own for
// more: every step between the two (growing, emptying, moving columns and
// whole rows of either kind) keeps each object in its cell.
TEST(GridCellStore, ObjectsStayInTheirCellsFromOneInARowToManyAndBack)
{
    TGridCellStore store;
    TStoreTag tags[4];
    // The objects of rows 0..2 in columns 0..5, "-" for none, "a".."d" for tags[0..3].
    auto objectsOf = [&](int r) {
        QString out;
        for (int c = 0; c < 6; ++c) {
            TObject *o = store.Object(c, r);
            const auto *hit = std::find_if(std::begin(tags), std::end(tags), [&](const TStoreTag &t) { return &t == o; });
            out += !o ? QChar(u'-') : hit == std::end(tags) ? QChar(u'?') : QChar(char16_t(u'a' + (hit - std::begin(tags))));
        }
        return out;
    };
    auto rows = [&] { return objectsOf(0) + u' ' + objectsOf(1) + u' ' + objectsOf(2); };

    store.SetObject(0, 0, &tags[0]); // one, in place
    store.SetObject(2, 1, &tags[1]); // one past empty slots
    EXPECT_EQ(rows(), QStringLiteral("a----- --b--- ------"));
    store.SetObject(4, 0, &tags[2]); // the first row grows out of its place
    store.SetObject(5, 0, &tags[3]);
    EXPECT_EQ(rows(), QStringLiteral("a---cd --b--- ------"));
    store.SwapRows(0, 2); // a row with a block and an empty one change places
    store.SwapRows(1, 2);
    EXPECT_EQ(rows(), QStringLiteral("------ a---cd --b---"));
    store.MoveColumn(5, 0); // every row: column 5 to the front
    store.MoveColumn(2, 3);
    EXPECT_EQ(rows(), QStringLiteral("------ da---c --b---"));
    store.RemoveCells(0, 2, 6, 3);
    EXPECT_EQ(rows(), QStringLiteral("------ ---c-- b-----"));
    store.SetObject(3, 1, nullptr);
    store.SetObject(0, 1, &tags[0]); // back to one, in a block
    EXPECT_EQ(rows(), QStringLiteral("------ a----- b-----"));
    TGridCellStore::TRowRecord taken = store.TakeRow(2);
    store.InsertRows(0, 1, 3);
    store.PutRow(0, std::move(taken));
    EXPECT_EQ(rows(), QStringLiteral("b----- ------ a-----"));
    store.RemoveRows(0, 1, 3);
    EXPECT_EQ(rows(), QStringLiteral("------ a----- ------"));
    std::vector<int> order{1, 0, 2};
    store.PermuteRows(0, order);
    EXPECT_EQ(rows(), QStringLiteral("a----- ------ ------"));
    store.ClearRow(0);
    EXPECT_EQ(rows(), QStringLiteral("------ ------ ------"));
    EXPECT_EQ(store.RowAt(0).HasObjects(), false);
}

TEST(GridCellStore, BadWritesRaiseAndChangeNothing)
{
    TGridCellStore store;
    EXPECT_THROW(store.SetText(-1, 0, QStringLiteral("x")), EInvalidGridOperation);
    EXPECT_THROW(store.SetText(0, -1, QStringLiteral("x")), EInvalidGridOperation);
    EXPECT_THROW(store.SetText(TGridCellStore::MaxColumns, 0, QStringLiteral("x")), EInvalidGridOperation);
    EXPECT_THROW(store.SetObject(-1, 0, nullptr), EInvalidGridOperation);
    EXPECT_EQ(store.RowExtent(), 0);
}

// Room made ahead of a load changes no cell: texts written after it read as
// without it, and rows that already hold texts, empty hints and bad indexes
// are left alone (no row appears that no write made).
TEST(GridCellStore, RoomAheadOfALoadChangesNoCell)
{
    TGridCellStore s;
    s.SetText(1, 2, QStringLiteral("kept"));
    s.ReserveRows(100);
    s.ReserveRow(2, 5, 40); // holds text already
    s.ReserveRow(4, 3, 0);  // nothing to come
    s.ReserveRow(-1, 3, 10);
    s.ReserveRow(5, 0, 10);
    EXPECT_EQ(s.RowExtent(), 3);
    EXPECT_EQ(s.Text(1, 2), QStringLiteral("kept"));
    const std::vector<QString> texts{QStringLiteral("a"), QString(), QStringLiteral("longer text"), QStringLiteral("z")};
    for (std::size_t chars : {std::size_t(1), std::size_t(13), std::size_t(500)}) {
        const int row = 7 + int(chars);
        s.ReserveRow(row, int(texts.size()), chars); // too small, exact, too big
        for (std::size_t c = 0; c < texts.size(); ++c)
            s.SetText(int(c), row, texts[c]);
        s.SetText(1, row, QStringLiteral("b")); // a later write in the middle
        EXPECT_EQ(s.Text(0, row), QStringLiteral("a")) << chars;
        EXPECT_EQ(s.Text(1, row), QStringLiteral("b")) << chars;
        EXPECT_EQ(s.Text(2, row), QStringLiteral("longer text")) << chars;
        EXPECT_EQ(s.Text(3, row), QStringLiteral("z")) << chars;
        EXPECT_EQ(s.Text(4, row), QString()) << chars;
    }
    s.ReserveRow(1 << 24, 2, 4); // a far row, then written
    s.SetText(0, 1 << 24, QStringLiteral("far"));
    EXPECT_EQ(s.Text(0, 1 << 24), QStringLiteral("far"));
    EXPECT_EQ(s.RowExtent(), (1 << 24) + 1);
}

// A row written in one call reads as when its cells were written one by
// one: into a new row, over longer and shorter texts, with empty texts
// (which make no row), in a far row, and with a bad index (raising at the
// first bad cell after writing the ones before it). The packed view of a
// row shows the same texts.
TEST(GridCellStore, ARowWrittenAtOnceIsTheCellsWrittenOneByOne)
{
    const QStringView none[] = {QStringView(), QStringView()};
    const QString a = QStringLiteral("a"), longer = QStringLiteral("a longer text"), z = QStringLiteral("z");
    const QStringView mixed[] = {a, QStringView(), longer, z};
    const QStringView shorter[] = {z, a};
    struct Case
    {
        int FirstCol, Row;
        const QStringView *Texts;
        std::size_t Count;
    };
    const Case cases[] = {
        {0, 3, mixed, 4},   {2, 3, shorter, 2}, {1, 3, none, 2},   {0, 9, none, 2},
        {3, 1 << 24, mixed, 4}, {TGridCellStore::MaxColumns - 2, 5, mixed, 4}, {-1, 6, mixed, 4},
    };
    TGridCellStore bulk, single;
    for (TGridCellStore *s : {&bulk, &single}) {
        s->SetText(0, 3, QStringLiteral("old first"));
        s->SetText(3, 3, QStringLiteral("old fourth, long"));
    }
    for (const Case &c : cases) {
        bool bulkRaised = false, singleRaised = false;
        try {
            bulk.SetTexts(c.FirstCol, c.Row, c.Texts, c.Count);
        } catch (const EInvalidGridOperation &) {
            bulkRaised = true;
        }
        try {
            for (std::size_t k = 0; k < c.Count; ++k)
                single.SetText(c.FirstCol + int(k), c.Row, c.Texts[k]);
        } catch (const EInvalidGridOperation &) {
            singleRaised = true;
        }
        EXPECT_EQ(bulkRaised, singleRaised) << c.FirstCol << "," << c.Row;
        EXPECT_EQ(bulk.RowExtent(), single.RowExtent()) << c.FirstCol << "," << c.Row;
        for (int row : {3, 5, 6, 9, 1 << 24})
            for (int col : {0, 1, 2, 3, 4, 5, 6, TGridCellStore::MaxColumns - 2, TGridCellStore::MaxColumns - 1})
                EXPECT_EQ(bulk.Text(col, row), single.Text(col, row)) << col << "," << row;
    }
    const TGridCellStore::RowTexts row = bulk.RowAt(3);
    ASSERT_EQ(row.Columns(), 4);
    QStringList packed;
    for (int c = 0, from = 0; c < row.Columns(); from = int(row.End(c)), ++c)
        packed << QString(reinterpret_cast<const QChar *>(row.Packed() + from), int(row.End(c)) - from);
    EXPECT_EQ(packed, (QStringList{"a", "", "", "a"}));
    EXPECT_EQ(bulk.RowAt(9).Columns(), 0);
}

// A row grown in many steps (cells added past its end one by one and in
// runs, with gaps, trailing empty texts, room made too small ahead, texts
// long enough to outgrow any first guess, and its neighbours growing in
// between) holds exactly the cells written, in the cell reads and in the
// packed view of the row.
TEST(GridCellStore, ARowGrownInManyStepsHoldsItsCells)
{
    TGridCellStore s;
    s.SetColumnHint(3);
    std::vector<std::vector<QString>> expected(3);
    auto put = [&](int row, int col, const QString &text) {
        auto &cells = expected[std::size_t(row)];
        if (cells.size() <= std::size_t(col))
            cells.resize(std::size_t(col) + 1);
        cells[std::size_t(col)] = text;
    };
    s.ReserveRow(1, 2, 3); // far too small for what comes
    int col[3] = {0, 0, 0};
    for (int step = 0; step < 120; ++step) {
        for (int row = 0; row < 3; ++row) {
            // Lengths from 0 up to a few thousand characters: the row's
            // block passes the sizes kept for reuse and grows past them.
            const int len = (step * 37 + row * 11) % 9 == 0 ? 0 : (step * step + row) % (step < 100 ? 40 : 3000);
            const QString text = QString(len, QChar(u'a' + (step + row) % 26)) + QString::number(step);
            if ((step + row) % 3 == 0) {
                // A run past the row's end: a gap before it, an empty text
                // inside, and empty texts at its end that make no cells.
                const QString inside = QStringLiteral("r%1").arg(step);
                const QStringView run[] = {text, QStringView(), inside, QStringView(), QStringView()};
                const int first = col[row] + (step % 2);
                s.SetTexts(first, row, run, 5);
                put(row, first, text);
                put(row, first + 2, inside);
                col[row] = first + 3;
            } else {
                s.SetText(col[row], row, text);
                put(row, col[row], text);
                col[row] += 1 + (step % 4 == 0 ? 2 : 0); // now and then a gap
            }
        }
    }
    for (int row = 0; row < 3; ++row) {
        const auto &cells = expected[std::size_t(row)];
        for (std::size_t c = 0; c < cells.size() + 2; ++c)
            ASSERT_EQ(s.Text(int(c), row), c < cells.size() ? cells[c] : QString()) << row << "," << c;
        const TGridCellStore::RowTexts view = s.RowAt(row);
        ASSERT_EQ(view.Columns(), int(cells.size())) << row;
        for (int c = 0, from = 0; c < view.Columns(); from = int(view.End(c)), ++c)
            EXPECT_EQ(QString(reinterpret_cast<const QChar *>(view.Packed() + from), int(view.End(c)) - from),
                      cells[std::size_t(c)])
                << row << "," << c;
    }
}

TEST(GridCellStore, AFarRowDoesNotAllocateTheRowsBeforeIt)
{
    TGridCellStore store;
    store.SetText(1, 2000000000, QStringLiteral("far"));
    store.SetText(1, 5, QStringLiteral("near"));
    EXPECT_EQ(store.Text(1, 2000000000), QStringLiteral("far"));
    EXPECT_EQ(store.Text(1, 5), QStringLiteral("near"));
    EXPECT_EQ(store.RowExtent(), 2000000001);
    // A row in the side map joins the dense part once that grows past it.
    store.SetText(0, 70000, QStringLiteral("mid"));
    store.SetText(0, 70010, QStringLiteral("x"));
    EXPECT_EQ(store.Text(0, 70000), QStringLiteral("mid"));
}

struct MoveCase
{
    int from;
    int to;
    const char *expected; // cells 0..8 afterwards, "-" for an empty one
};

class GridCellStoreMove : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(GridCellStoreMove, ColumnsAndRowsShiftBetweenTheTwoIndexes)
{
    const MoveCase m = GetParam();
    TGridCellStore columns;
    TGridCellStore rows;
    TStoreTag tags[6];
    for (int i = 0; i < 6; ++i) {
        const QString s(QChar(u'a' + i));
        columns.SetText(i, 3, s);
        columns.SetObject(i, 3, &tags[i]);
        rows.SetText(3, i, s);
        rows.SetObject(3, i, &tags[i]);
    }
    columns.MoveColumn(m.from, m.to);
    rows.MoveRow(m.from, m.to);
    QString across;
    QString down;
    for (int i = 0; i < 9; ++i) {
        across += columns.Text(i, 3).isEmpty() ? QStringLiteral("-") : columns.Text(i, 3);
        down += rows.Text(3, i).isEmpty() ? QStringLiteral("-") : rows.Text(3, i);
        // Each object travels with its text.
        const QString c = columns.Text(i, 3);
        EXPECT_EQ(columns.Object(i, 3), c.isEmpty() ? nullptr : &tags[c[0].unicode() - u'a']) << i;
        const QString r = rows.Text(3, i);
        EXPECT_EQ(rows.Object(3, i), r.isEmpty() ? nullptr : &tags[r[0].unicode() - u'a']) << i;
    }
    EXPECT_EQ(across, QString::fromLatin1(m.expected));
    EXPECT_EQ(down, QString::fromLatin1(m.expected));
}

INSTANTIATE_TEST_SUITE_P(Moves, GridCellStoreMove,
                         ::testing::Values(MoveCase{1, 4, "acdebf---"}, MoveCase{4, 1, "aebcdf---"},
                                           MoveCase{0, 5, "bcdefa---"}, MoveCase{5, 0, "fabcde---"},
                                           MoveCase{2, 8, "abdef---c"}, MoveCase{8, 2, "ab-cdef--"}));

// Removing columns: rows of different shapes (a full row, one ending inside
// the span, one reaching past the limit, one with objects only, a far row,
// and a row past the rows asked for) against the cell-by-cell definition.
struct RemoveCase
{
    int col, count, limit;
};

class GridCellStoreRemoveCells : public ::testing::TestWithParam<RemoveCase>
{
};

TEST_P(GridCellStoreRemoveCells, CellsBehindMoveLeftUpToTheLimitAndTheRestStays)
{
    const RemoveCase m = GetParam();
    constexpr int Cols = 14;
    const int rows[] = {0, 1, 2, 3, 4, 90000};
    const int rowCount = 90001; // row 90001 stays as it is
    TStoreTag tags[Cols];
    TGridCellStore store;
    auto text = [](int c, int r) { return QStringLiteral("%1.%2").arg(c).arg(QString(r % 5 + 1, u'x')); };
    for (int c = 0; c < 12; ++c) {
        store.SetText(c, 0, text(c, 0));
        store.SetObject(c, 0, c % 3 ? &tags[c] : nullptr);
    }
    for (int c = 0; c < 3; ++c)
        store.SetText(c, 1, text(c, 1));
    store.SetObject(1, 1, &tags[1]);
    for (int c : {0, 2, 5, 11, 13})
        store.SetText(c, 2, text(c, 2));
    store.SetObject(13, 2, &tags[13]);
    store.SetObject(4, 3, &tags[4]);
    store.SetObject(9, 3, &tags[9]);
    // row 4 stays empty
    for (int c : {1, 6, 12})
        store.SetText(c, 90000, text(c, 90000));
    for (int c = 0; c < Cols; ++c)
        store.SetText(c, 90001, text(c, 90001));

    std::vector<std::vector<std::pair<QString, TObject *>>> expected;
    for (int r : {0, 1, 2, 3, 4, 90000, 90001}) {
        std::vector<std::pair<QString, TObject *>> row;
        for (int c = 0; c < Cols; ++c) {
            int from = c;
            if (r < rowCount && c >= m.col && c < m.limit)
                from = c + m.count < m.limit ? c + m.count : -1;
            row.emplace_back(from < 0 ? QString() : store.Text(from, r), from < 0 ? nullptr : store.Object(from, r));
        }
        expected.push_back(row);
    }
    store.RemoveCells(m.col, m.count, m.limit, rowCount);
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        int k = 0;
        for (int r : {0, 1, 2, 3, 4, 90000, 90001}) {
            for (int c = 0; c < Cols; ++c) {
                EXPECT_EQ(store.Text(c, r), expected[std::size_t(k)][std::size_t(c)].first) << c << "," << r;
                EXPECT_EQ(store.Object(c, r), expected[std::size_t(k)][std::size_t(c)].second) << c << "," << r;
            }
            ++k;
        }
    };
    check("removed");
    // The rows stay sound for the next writes: a longer and an emptied text.
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const int r = rows[k];
        store.SetText(m.col, r, QStringLiteral("written"));
        expected[k][std::size_t(m.col)].first = QStringLiteral("written");
        store.SetText(Cols - 1, r, QString());
        expected[k][Cols - 1].first = QString();
    }
    check("written again");
}

INSTANTIATE_TEST_SUITE_P(Spans, GridCellStoreRemoveCells,
                         ::testing::Values(RemoveCase{1, 1, 4}, RemoveCase{0, 2, 12}, RemoveCase{2, 3, 6},
                                           RemoveCase{3, 1, 12}, RemoveCase{4, 9, 7}, RemoveCase{0, 1, 1},
                                           RemoveCase{11, 2, 14}));

TEST(GridCellStore, RemovingCellsWithABadSpanChangesNothing)
{
    TGridCellStore store;
    store.SetText(0, 0, QStringLiteral("a"));
    store.SetText(1, 0, QStringLiteral("b"));
    for (auto [col, count, limit, rows] :
         {std::tuple{-1, 1, 4, 1}, {0, 0, 4, 1}, {2, 1, 2, 1}, {0, 1, 4, 0}, {0, -1, 4, 1}}) {
        store.RemoveCells(col, count, limit, rows);
        EXPECT_EQ(store.Text(0, 0), QStringLiteral("a"));
        EXPECT_EQ(store.Text(1, 0), QStringLiteral("b"));
    }
}

// Empty rows at many places in one pass equal the same rows inserted one
// by one, whatever the places and the limit (inside the rows in use, past
// them, cutting rows off) and with rows held far out or parked.
struct InsertAtCase
{
    const char *name;
    std::vector<int> places;
    int limit;
    bool farRow;
    bool parked;
};

class GridCellStoreInsertAt : public ::testing::TestWithParam<InsertAtCase>
{
};

TEST_P(GridCellStoreInsertAt, ManyPlacesInOnePassAreInsertionsOneByOne)
{
    const InsertAtCase m = GetParam();
    TStoreTag tags[10];
    TGridCellStore once;
    TGridCellStore oneByOne;
    std::vector<TGridCellStore::TRowBlock> blocks;
    for (TGridCellStore *store : {&once, &oneByOne}) {
        for (int r = 0; r < 10; ++r) {
            store->SetText(r % 3, r, QStringLiteral("r%1").arg(r));
            if (r % 4 == 1)
                store->SetObject(2, r, &tags[r]);
        }
        if (m.farRow)
            store->SetText(1, 200000, QStringLiteral("far"));
        if (m.parked) {
            std::vector<char> listed(10, 0);
            listed[3] = listed[8] = 1;
            blocks.push_back(store->TakeRows(listed, 10)); // its rows wait behind the others
        }
    }
    once.InsertRowsAt(m.places, m.limit);
    const bool ascending =
        std::adjacent_find(m.places.begin(), m.places.end(), std::greater_equal<int>()) == m.places.end();
    const bool valid = ascending && m.places.front() >= 0 && m.places.back() < m.limit;
    if (valid)
        for (const int at : m.places)
            oneByOne.InsertRows(at, 1, m.limit);
    for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 30, 199999, 200000, 200001, 200002})
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(once.Text(c, r), oneByOne.Text(c, r)) << c << "," << r;
            EXPECT_EQ(once.Object(c, r), oneByOne.Object(c, r)) << c << "," << r;
        }
    EXPECT_EQ(once.RowExtent(), oneByOne.RowExtent());
}

INSTANTIATE_TEST_SUITE_P(
    Places, GridCellStoreInsertAt,
    ::testing::Values(InsertAtCase{"front and between", {0, 2, 5}, 13, false, false},
                      InsertAtCase{"runs of places", {1, 2, 3, 7, 8}, 15, false, false},
                      InsertAtCase{"limit cuts rows off", {1, 4}, 8, false, false},
                      InsertAtCase{"places past the rows in use", {9, 11, 14}, 30, false, false},
                      InsertAtCase{"limit far past the rows", {0, 10}, 100, false, false},
                      InsertAtCase{"with a far row", {2, 6}, 200002, true, false},
                      InsertAtCase{"with parked rows", {0, 4, 7}, 12, false, true},
                      InsertAtCase{"not ascending: nothing", {4, 2}, 12, false, false},
                      InsertAtCase{"outside the limit: nothing", {2, 12}, 12, false, false}),
    [](const ::testing::TestParamInfo<InsertAtCase> &info) { return std::to_string(info.index); });

TEST(GridCellStore, MovingLeavesCellsOutsideTheSpanAlone)
{
    TGridCellStore store;
    store.SetText(9, 0, QStringLiteral("beyond"));
    store.SetText(1, 0, QStringLiteral("b"));
    store.MoveColumn(1, 3);
    EXPECT_EQ(store.Text(3, 0), QStringLiteral("b"));
    EXPECT_EQ(store.Text(9, 0), QStringLiteral("beyond"));
    store.SetText(0, 9, QStringLiteral("low"));
    store.MoveRow(2, 4);
    EXPECT_EQ(store.Text(0, 9), QStringLiteral("low"));
}


TEST(GridCellStoreObjects, EveryObjectIsVisitedFarRowsIncluded)
{
    TGridCellStore store;
    TObject a, b, c;
    store.SetObject(3, 0, &a);
    store.SetObject(0, 7, &b);
    store.SetObject(2, 2000000000, &c);
    store.SetText(5, 5, QStringLiteral("text only"));
    std::vector<std::tuple<int, int, TObject *>> seen;
    store.ForEachObject([&](int col, int row, TObject *o) { seen.emplace_back(col, row, o); });
    std::sort(seen.begin(), seen.end(), [](const auto &x, const auto &y) {
        return std::make_pair(std::get<1>(x), std::get<0>(x)) < std::make_pair(std::get<1>(y), std::get<0>(y));
    });
    ASSERT_EQ(seen.size(), 3u);
    // A row read whole tells whether any of its cells holds an object.
    EXPECT_TRUE(store.RowAt(0).HasObjects());
    EXPECT_TRUE(store.RowAt(2000000000).HasObjects());
    EXPECT_FALSE(store.RowAt(5).HasObjects());
    EXPECT_EQ(seen[0], std::make_tuple(3, 0, &a));
    EXPECT_EQ(seen[1], std::make_tuple(0, 7, &b));
    EXPECT_EQ(seen[2], std::make_tuple(2, 2000000000, &c));
}

} // namespace

namespace {

// Rows 0..5 hold "a".."f" in column 2 with an object each; the result is
// rows 0..8 read down column 2, "-" for an empty row.
QString Down(const TGridCellStore &store)
{
    QString out;
    for (int r = 0; r < 9; ++r)
        out += store.Text(2, r).isEmpty() ? QStringLiteral("-") : store.Text(2, r);
    return out;
}

struct PermuteCase
{
    int first;
    std::vector<int> order;
    const char *expected;
};

class GridCellStorePermute : public ::testing::TestWithParam<PermuteCase>
{
};

TEST_P(GridCellStorePermute, RowsTakeTheirNewPlacesWithTheirObjects)
{
    const PermuteCase p = GetParam();
    TGridCellStore store;
    TStoreTag tags[6];
    for (int i = 0; i < 6; ++i) {
        store.SetText(2, i, QString(QChar(u'a' + i)));
        store.SetObject(0, i, &tags[i]);
    }
    store.PermuteRows(p.first, p.order);
    EXPECT_EQ(Down(store), QString::fromLatin1(p.expected));
    for (int r = 0; r < 9; ++r) {
        const QString t = store.Text(2, r);
        EXPECT_EQ(store.Object(0, r), t.isEmpty() ? nullptr : &tags[t[0].unicode() - u'a']) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GridCellStorePermute,
    ::testing::Values(PermuteCase{0, {5, 4, 3, 2, 1, 0}, "fedcba---"}, PermuteCase{2, {2, 0, 1}, "abecdf---"},
                      // A span reaching past the stored rows brings them in.
                      PermuteCase{4, {3, 2, 1, 0}, "abcd--fe-"},
                      // Not a permutation: nothing moves.
                      PermuteCase{0, {0, 0, 1}, "abcdef---"}, PermuteCase{1, {0, 3, 1}, "abcdef---"},
                      PermuteCase{-1, {1, 0}, "abcdef---"}));

} // namespace

// Reorders of many rows: every row lands where the order says, with its
// objects, and its texts are still the very buffers they were (a row moves,
// its cells are not copied), in a small table and a large one; rows taken
// out by a filter wait behind the rows in use and must neither be touched
// nor lost.
TEST(GridCellStore, ManyRowsMoveWholeAndHiddenRowsStayApart)
{
    for (const int n : {300, 70000}) {
        SCOPED_TRACE(n);
        TGridCellStore store;
        TStoreTag tag;
        const int hidden = 7;
        std::vector<char> listed(std::size_t(n + hidden), 0);
        for (int r = 0; r < n + hidden; ++r) {
            store.SetText(0, r, QString::number(r));
            store.SetText(3, r, QStringLiteral("row %1 third column").arg(r));
            if (r % 5 == 0)
                store.SetObject(1, r, &tag);
        }
        for (int k = 0; k < hidden; ++k)
            listed[std::size_t(k * 13 + 2)] = 1;
        TGridCellStore::TRowBlock block = store.TakeRows(listed, n + hidden);
        ASSERT_EQ(block.Count(), hidden);
        // Rows 0 .. n - 1 now hold the rows that stayed, in order.
        std::vector<int> was;
        for (int r = 0; r < n + hidden; ++r)
            if (!listed[std::size_t(r)])
                was.push_back(r);
        std::vector<const QChar *> buffer(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r)
            buffer[std::size_t(r)] = store.TextView(3, r).data();
        // A fixed shuffle with long cycles and a few rows in place.
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[std::size_t(i)] = i;
        std::uint32_t x = 12345;
        for (int i = n - 1; i > 0; --i) {
            x = x * 1664525u + 1013904223u;
            if (i % 97 != 0)
                std::swap(order[std::size_t(i)], order[std::size_t(x % std::uint32_t(i + 1))]);
        }
        store.PermuteRows(0, order);
        for (int i = 0; i < n; ++i) {
            const int from = order[std::size_t(i)];
            const int r = was[std::size_t(from)];
            ASSERT_EQ(store.Text(0, i), QString::number(r)) << i;
            ASSERT_EQ(store.Text(3, i), QStringLiteral("row %1 third column").arg(r)) << i;
            ASSERT_EQ(store.TextView(3, i).data(), buffer[std::size_t(from)]) << i;
            ASSERT_EQ(store.Object(1, i), r % 5 == 0 ? &tag : nullptr) << i;
        }
        // The hidden rows come back to their places; the rest stay in the
        // sorted order, between them.
        std::vector<int> sorted(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            sorted[std::size_t(i)] = was[std::size_t(order[std::size_t(i)])];
        ASSERT_TRUE(store.ReturnRows(block, n + hidden));
        std::size_t next = 0;
        for (int r = 0; r < n + hidden; ++r) {
            const int expect = listed[std::size_t(r)] ? r : sorted[next++];
            ASSERT_EQ(store.Text(0, r), QString::number(expect)) << r;
            ASSERT_EQ(store.Object(1, r), expect % 5 == 0 ? &tag : nullptr) << r;
        }
    }
}

TEST(GridCellStore, ATakenRowComesBackWhole)
{
    TGridCellStore store;
    TStoreTag tag;
    store.SetText(0, 4, QStringLiteral("x"));
    store.SetText(7, 4, QStringLiteral("far column"));
    store.SetObject(3, 4, &tag);
    TGridCellStore::TRowRecord record = store.TakeRow(4);
    EXPECT_TRUE(store.IsEmpty(0, 4));
    EXPECT_EQ(store.Object(3, 4), nullptr);
    EXPECT_EQ(record.Text(7), QStringLiteral("far column"));
    EXPECT_EQ(record.Object(3), &tag);
    EXPECT_EQ(record.ColumnExtent(), 8);
    // Put back elsewhere (a far row too), it replaces what was there.
    store.SetText(1, 9, QStringLiteral("old"));
    store.PutRow(9, std::move(record));
    EXPECT_EQ(store.Text(0, 9), QStringLiteral("x"));
    EXPECT_EQ(store.Text(1, 9), QString());
    EXPECT_EQ(store.Object(3, 9), &tag);
    TGridCellStore::TRowRecord again = store.TakeRow(9);
    store.PutRow(2000000000, std::move(again));
    EXPECT_EQ(store.Text(7, 2000000000), QStringLiteral("far column"));
    // Rows never written give empty records; a negative row cannot take one.
    EXPECT_TRUE(store.TakeRow(-3).Empty());
    EXPECT_THROW(store.PutRow(-1, TGridCellStore::TRowRecord()), EInvalidGridOperation);
}

namespace {

// Rows taken out as one block: `hide` marks the rows of the span that leave.
// Few rows leaving take the block's own array, most rows leaving leave the
// old array to the block; both must give the same rows and put them back.
struct TakeRowsCase
{
    const char *hide; // '1' = taken, one character per row of the span
};

class GridCellStoreTakeRows : public ::testing::TestWithParam<TakeRowsCase>
{
};

TEST_P(GridCellStoreTakeRows, TheRowsLeaveInOrderTheOthersCloseUpAndAllComeBackWhole)
{
    const std::string hide = GetParam().hide;
    const int n = int(hide.size());
    TGridCellStore store;
    TStoreTag tag;
    std::vector<char> listed;
    for (int r = 0; r < n; ++r) {
        // Rows of different widths; row 2 is never written.
        if (r != 2)
            for (int c = 0; c <= r % 3; ++c)
                store.SetText(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
        if (r % 4 == 1)
            store.SetObject(5, r, &tag);
        listed.push_back(hide[std::size_t(r)] == '1' ? 1 : 0);
    }
    auto expectOriginal = [&](TGridCellStore &s, int at, int r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s.Text(c, at), r != 2 && c <= r % 3 ? QStringLiteral("c%1r%2").arg(c).arg(r) : QString())
                << at << " " << c;
        EXPECT_EQ(s.Object(5, at), r % 4 == 1 ? &tag : nullptr) << at;
    };
    TGridCellStore::TRowBlock block = store.TakeRows(listed, n);
    std::vector<int> taken, stayed;
    for (int r = 0; r < n; ++r)
        (listed[std::size_t(r)] ? taken : stayed).push_back(r);
    ASSERT_EQ(block.Count(), int(taken.size()));
    for (int k = 0; k < block.Count(); ++k)
        EXPECT_EQ(block.Place(k), taken[std::size_t(k)]);
    for (std::size_t i = 0; i < stayed.size(); ++i)
        expectOriginal(store, int(i), stayed[i]);
    for (int r = int(stayed.size()); r < n; ++r) {
        EXPECT_TRUE(store.IsEmpty(0, r)) << r;
        EXPECT_EQ(store.Object(5, r), nullptr) << r;
    }
    // Back at once: the span is as it was.
    ASSERT_TRUE(store.ReturnRows(block, n));
    for (int r = 0; r < n; ++r)
        expectOriginal(store, r, r);

    // Back one by one: each record holds its row.
    TGridCellStore::TRowBlock again = store.TakeRows(listed, n);
    for (int k = 0; k < again.Count(); ++k) {
        TGridCellStore::TRowRecord record = store.TakeBlockRow(again, k);
        TGridCellStore other;
        other.PutRow(0, std::move(record));
        expectOriginal(other, 0, taken[std::size_t(k)]);
        EXPECT_TRUE(store.TakeBlockRow(again, k).Empty()) << "a row is handed out once";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridCellStoreTakeRows,
                         ::testing::Values(TakeRowsCase{"0100100000"}, TakeRowsCase{"1111011101"},
                                           TakeRowsCase{"1111111111"}, TakeRowsCase{"0000000001"},
                                           TakeRowsCase{"1010101010"}, TakeRowsCase{"0011111111"}));

} // namespace

TEST(GridCellStore, TakenRowsLeaveRowsPastTheSpanAndComeBackOnlyOverAnEmptyRest)
{
    TGridCellStore store;
    for (int r = 0; r < 6; ++r)
        store.SetText(0, r, QString::number(r));
    store.SetText(0, 8, QStringLiteral("past"));
    store.SetText(0, 5000000, QStringLiteral("far"));
    const std::vector<char> listed = {1, 1, 0, 1, 1, 0};
    TGridCellStore::TRowBlock block = store.TakeRows(listed, 6);
    EXPECT_EQ(store.Text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(store.Text(0, 1), QStringLiteral("5"));
    EXPECT_EQ(store.Text(0, 8), QStringLiteral("past"));
    EXPECT_EQ(store.Text(0, 5000000), QStringLiteral("far"));
    // A row written in the emptied rest of the span: the block cannot go back
    // at once, and nothing changes.
    store.SetText(0, 4, QStringLiteral("new"));
    EXPECT_FALSE(store.ReturnRows(block, 6));
    EXPECT_EQ(store.Text(0, 4), QStringLiteral("new"));
    EXPECT_EQ(block.Count(), 4);
    store.ClearRow(4);
    ASSERT_TRUE(store.ReturnRows(block, 6));
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(store.Text(0, r), QString::number(r)) << r;
    EXPECT_EQ(store.Text(0, 8), QStringLiteral("past"));
    EXPECT_EQ(store.Text(0, 5000000), QStringLiteral("far"));
    // Nothing listed: an empty block, no row moves.
    TGridCellStore::TRowBlock none = store.TakeRows(std::vector<char>(6, 0), 6);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(store.Text(0, 3), QStringLiteral("3"));
}

// Blocks taken one inside the other (filter levels) whose rows wait in the
// store: nothing reaches them, and whatever makes them move out (a write past
// the rows in use, Clear, a row insertion) hands each block its own rows.
TEST(GridCellStore, ParkedBlocksStayOutOfReachAndMoveOutWhole)
{
    enum class TEvict { None, WritePast, Clear, Insert, MoveRow, DropOlder };
    for (TEvict evict : {TEvict::None, TEvict::WritePast, TEvict::Clear, TEvict::Insert, TEvict::MoveRow,
                         TEvict::DropOlder}) {
        SCOPED_TRACE(int(evict));
        TGridCellStore store;
        TStoreTag tag;
        constexpr int n = 40;
        for (int r = 0; r < n; ++r) {
            store.SetText(0, r, QString::number(r));
            store.SetObject(1, r, &tag);
        }
        // Level one keeps the multiples of 3, level two the even ones of those.
        std::vector<char> first(n, 0);
        for (int r = 0; r < n; ++r)
            first[std::size_t(r)] = r % 3 != 0;
        TGridCellStore::TRowBlock outer = store.TakeRows(first, n);
        const int shown1 = (n + 2) / 3;
        std::vector<char> second(std::size_t(shown1), 0);
        for (int d = 0; d < shown1; ++d)
            second[std::size_t(d)] = (d * 3) % 2 != 0;
        std::optional<TGridCellStore::TRowBlock> inner = store.TakeRows(second, shown1);
        const int shown2 = (shown1 + 1) / 2;
        for (int d = 0; d < shown2; ++d)
            EXPECT_EQ(store.Text(0, d), QString::number(d * 6)) << d;
        // The parked rows are out of reach.
        for (int d = shown2; d < n + 5; ++d)
            EXPECT_TRUE(store.IsEmpty(0, d)) << d;
        int objects = 0;
        store.ForEachObject([&](int, int, TObject *) { ++objects; });
        EXPECT_EQ(objects, shown2);
        EXPECT_EQ(store.RowExtent(), shown2);
        store.MoveColumn(0, 2);
        store.MoveColumn(2, 0);
        switch (evict) {
        case TEvict::None:
            break;
        case TEvict::WritePast:
            store.SetText(0, shown2 + 3, QStringLiteral("past"));
            EXPECT_EQ(store.Text(0, shown2 + 3), QStringLiteral("past"));
            store.ClearRow(shown2 + 3);
            break;
        case TEvict::Clear: {
            // The rows in use go; the blocks keep theirs. Put the shown rows back.
            store.Clear();
            for (int d = 0; d < shown2; ++d) {
                store.SetText(0, d, QString::number(d * 6));
                store.SetObject(1, d, &tag);
            }
            break;
        }
        case TEvict::Insert:
            store.InsertRows(0, 1, shown2 + 1);
            store.RemoveRows(0, 1, shown2 + 1);
            break;
        case TEvict::MoveRow:
            store.MoveRow(0, shown2 + 2);
            store.MoveRow(shown2 + 2, 0);
            break;
        case TEvict::DropOlder:
            // A block given up while parked: its rows are dropped when the
            // others move out.
            outer = TGridCellStore::TRowBlock();
            break;
        }
        // The inner level back, then the outer one: the store is as it was.
        if (evict == TEvict::None) {
            ASSERT_TRUE(store.ReturnRows(*inner, shown1));
        } else {
            // Back one by one, as the grid does when a block cannot go back at once.
            std::vector<std::pair<int, TGridCellStore::TRowRecord>> back;
            for (int k = 0; k < inner->Count(); ++k)
                back.emplace_back(inner->Place(k), store.TakeBlockRow(*inner, k));
            int s = shown2 - 1;
            for (int t = shown1 - 1, e = int(back.size()) - 1; t >= 0; --t) {
                if (e >= 0 && back[std::size_t(e)].first == t) {
                    store.PutRow(t, std::move(back[std::size_t(e)].second));
                    --e;
                } else if (t > s && s >= 0) {
                    store.SwapRows(s, t);
                    --s;
                }
            }
        }
        inner.reset();
        for (int d = 0; d < shown1; ++d)
            ASSERT_EQ(store.Text(0, d), QString::number(d * 3)) << d;
        if (evict == TEvict::DropOlder) {
            EXPECT_EQ(store.RowExtent(), shown1);
            continue;
        }
        ASSERT_TRUE(store.ReturnRows(outer, n));
        for (int r = 0; r < n; ++r) {
            ASSERT_EQ(store.Text(0, r), QString::number(r)) << r;
            ASSERT_EQ(store.Object(1, r), &tag) << r;
        }
    }
}

// Row insertion, removal and moves over a table of rows that hold texts, an
// object in place or a block of them, checked against the same edits on a
// plain list of rows: a few rows turning through many, and more rows than
// that (both ways the store turns its records), at the front, middle and end.
TEST(GridCellStore, RowsTurnedThroughATableKeepTheirTextsAndObjects)
{
    constexpr int Limit = 300;
    TStoreTag tags[2];
    struct TRow
    {
        QString Text;
        TObject *First = nullptr, *Third = nullptr;
    };
    auto fill = [&](TGridCellStore &store, std::vector<TRow> &model) {
        model.assign(Limit, TRow());
        for (int r = 0; r < Limit; ++r) {
            TRow &m = model[std::size_t(r)];
            m.Text = QStringLiteral("row %1").arg(r);
            store.SetText(1, r, m.Text);
            if (r % 3 == 0)
                store.SetObject(0, r, m.First = &tags[0]); // one object, in place
            if (r % 5 == 0) {
                store.SetObject(0, r, m.First = &tags[1]);
                store.SetObject(3, r, m.Third = &tags[0]); // a block of them
            }
        }
    };
    auto check = [&](const TGridCellStore &store, const std::vector<TRow> &model, const char *what) {
        for (int r = 0; r < Limit; ++r) {
            const TRow &m = model[std::size_t(r)];
            ASSERT_EQ(store.Text(1, r), m.Text) << what << ", row " << r;
            ASSERT_EQ(store.Object(0, r), m.First) << what << ", row " << r;
            ASSERT_EQ(store.Object(3, r), m.Third) << what << ", row " << r;
        }
    };
    const struct
    {
        int At, Count;
    } spans[] = {{0, 1}, {150, 1}, {150, 7}, {150, 32}, {150, 33}, {10, 200}, {Limit - 1, 1}, {Limit - 40, 40}};
    for (const auto &span : spans) {
        const std::string what = "at " + std::to_string(span.At) + ", " + std::to_string(span.Count) + " rows";
        TGridCellStore store;
        std::vector<TRow> model;
        fill(store, model);
        store.InsertRows(span.At, span.Count, Limit);
        model.insert(model.begin() + span.At, std::size_t(span.Count), TRow());
        model.resize(Limit);
        check(store, model, ("insert " + what).c_str());
        store.RemoveRows(span.At, span.Count, Limit);
        model.erase(model.begin() + span.At, model.begin() + span.At + span.Count);
        model.resize(Limit);
        check(store, model, ("remove " + what).c_str());
    }
    for (const auto &[from, to] : {std::pair{0, Limit - 1}, std::pair{Limit - 1, 0}, std::pair{120, 121}, std::pair{250, 3}}) {
        TGridCellStore store;
        std::vector<TRow> model;
        fill(store, model);
        store.MoveRow(from, to);
        TRow moved = model[std::size_t(from)];
        model.erase(model.begin() + from);
        model.insert(model.begin() + to, moved);
        check(store, model, ("move " + std::to_string(from) + " to " + std::to_string(to)).c_str());
    }
}


// Edits inside rows, against a plain table of cells: texts growing and
// shrinking past a row's room (the row's block is made again), emptied
// spans, columns removed up to a limit and columns moved, with objects
// beside them. A seeded random run, so a failure repeats.
// Edits of texts, objects and the wide form against a plain table of cells:
// a text written makes its cell plain, the form goes with the text and moves
// with its cell.
TEST(GridCellStore, EditsInsideRowsMatchAPlainTableOfCells)
{
    constexpr int Cols = 12, Rows = 5;
    TStoreTag tags[3];
    std::vector<std::vector<QString>> texts(Rows, std::vector<QString>(Cols));
    std::vector<std::vector<TObject *>> objects(Rows, std::vector<TObject *>(Cols, nullptr));
    std::vector<std::vector<char>> wide(Rows, std::vector<char>(Cols, 0));
    TGridCellStore store;
    std::uint32_t seed = 12345;
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(below));
    };
    auto removeCells = [](auto &cells, int col, int count, int limit, auto empty) {
        count = std::min(count, limit - col);
        for (int c = col; c < limit; ++c)
            cells[std::size_t(c)] = c + count < limit ? cells[std::size_t(c + count)] : empty;
    };
    auto moveCell = [](auto &cells, int from, int to) {
        auto held = cells[std::size_t(from)];
        cells.erase(cells.begin() + from);
        cells.insert(cells.begin() + to, held);
    };
    for (int step = 0; step < 3000; ++step) {
        const int kind = next(12);
        std::string what;
        if (kind >= 10) {
            const int c = next(Cols), r = next(Rows);
            store.MarkWideForm(c, r);
            wide[std::size_t(r)][std::size_t(c)] = !texts[std::size_t(r)][std::size_t(c)].isEmpty();
            what = "wide " + std::to_string(c) + "," + std::to_string(r);
        } else if (kind < 5) {
            const int c = next(Cols), r = next(Rows), len = next(4) == 0 ? 0 : next(3) == 0 ? 20 + next(60) : next(6);
            QString s;
            for (int k = 0; k < len; ++k)
                s += QChar(u'a' + (step + k) % 26);
            store.SetText(c, r, s);
            texts[std::size_t(r)][std::size_t(c)] = s;
            wide[std::size_t(r)][std::size_t(c)] = 0;
            what = "text " + std::to_string(c) + "," + std::to_string(r) + " of " + std::to_string(len);
        } else if (kind == 5) {
            const int c = next(Cols), r = next(Rows), t = next(4);
            TObject *object = t == 3 ? nullptr : &tags[t];
            store.SetObject(c, r, object);
            objects[std::size_t(r)][std::size_t(c)] = object;
            what = "object " + std::to_string(c) + "," + std::to_string(r);
        } else if (kind == 6) {
            const int c1 = next(Cols), c2 = c1 + next(Cols - c1), r1 = next(Rows), r2 = r1 + next(Rows - r1);
            store.ClearTexts(c1, r1, c2, r2);
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c) {
                    texts[std::size_t(r)][std::size_t(c)].clear();
                    wide[std::size_t(r)][std::size_t(c)] = 0;
                }
            what = "clear " + std::to_string(c1) + ".." + std::to_string(c2);
        } else if (kind == 7) {
            const int limit = 1 + next(Cols), col = next(limit), count = 1 + next(4), rows = 1 + next(Rows);
            store.RemoveCells(col, count, limit, rows);
            for (int r = 0; r < rows; ++r) {
                removeCells(texts[std::size_t(r)], col, count, limit, QString());
                removeCells(objects[std::size_t(r)], col, count, limit, static_cast<TObject *>(nullptr));
                removeCells(wide[std::size_t(r)], col, count, limit, char(0));
            }
            what = "remove " + std::to_string(col) + "+" + std::to_string(count) + " below " + std::to_string(limit);
        } else {
            const int from = next(Cols), to = next(Cols);
            store.MoveColumn(from, to);
            if (from != to)
                for (int r = 0; r < Rows; ++r) {
                    moveCell(texts[std::size_t(r)], from, to);
                    moveCell(objects[std::size_t(r)], from, to);
                    moveCell(wide[std::size_t(r)], from, to);
                }
            what = "move " + std::to_string(from) + " to " + std::to_string(to);
        }
        for (int r = 0; r < Rows; ++r) {
            const TGridCellStore::RowTexts row = store.RowAt(r);
            for (int c = 0; c < Cols; ++c) {
                ASSERT_EQ(store.Text(c, r), texts[std::size_t(r)][std::size_t(c)])
                    << "step " << step << " (" << what << "), cell " << c << "," << r;
                ASSERT_EQ(row.Text(c), store.Text(c, r)) << "step " << step << ", cell " << c << "," << r;
                ASSERT_EQ(store.Object(c, r), objects[std::size_t(r)][std::size_t(c)])
                    << "step " << step << " (" << what << "), cell " << c << "," << r;
                ASSERT_EQ(store.WideForm(c, r), wide[std::size_t(r)][std::size_t(c)] != 0)
                    << "step " << step << " (" << what << "), cell " << c << "," << r;
            }
        }
    }
}

// A table filled after another was cleared and destroyed takes over the
// memory of its rows: nothing of the old cells (texts, objects, lengths)
// may show through in the new one.
TEST(GridCellStore, ATableFilledAfterAnotherShowsNoneOfItsCells)
{
    TStoreTag tag;
    constexpr int Rows = 400;
    {
        TGridCellStore old;
        old.SetColumnHint(8);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < 8; ++c)
                old.SetText(c, r, QStringLiteral("old text %1 %2").arg(c).arg(r));
            old.SetObject(r % 8, r, &tag);
        }
        old.Clear();
        for (int r = 0; r < Rows; ++r)
            old.SetText(3, r, QStringLiteral("again %1").arg(r));
    }
    TGridCellStore store;
    store.SetColumnHint(8);
    for (int r = 0; r < Rows; ++r)
        store.SetText(5, r, r % 2 ? QStringLiteral("new") : QString(50 + r % 30, QChar(u'n')));
    for (int r = 0; r < Rows; ++r) {
        const TGridCellStore::RowTexts row = store.RowAt(r);
        ASSERT_FALSE(row.HasObjects()) << r;
        ASSERT_EQ(row.Columns(), 6) << r;
        for (int c = 0; c < 8; ++c) {
            ASSERT_EQ(store.Object(c, r), nullptr) << c << "," << r;
            ASSERT_EQ(store.Text(c, r), c != 5 ? QString() : r % 2 ? QStringLiteral("new") : QString(50 + r % 30, QChar(u'n')))
                << c << "," << r;
        }
    }
}

// A watched column: the rows whose cell in the column gets a text, and the
// rows whose objects change in any column, are noted; writes beside the
// column are not; anything that moves cells ends the watch, as does a new
// watch or more rows than the watch keeps.
TEST(GridCellStore, AWatchedColumnNotesItsWrittenRowsUntilCellsMove)
{
    TStoreTag tag;
    const QStringView two[] = {u"x", u"y"};
    struct Case
    {
        const char *what;
        std::function<void(TGridCellStore &)> change;
        std::optional<std::vector<int>> noted; // none: the watch ended
    };
    const std::vector<Case> cases = {
        {"text in the column", [](TGridCellStore &s) { s.SetText(2, 5, QStringLiteral("new")); }, std::vector<int>{5}},
        {"emptied in the column", [](TGridCellStore &s) { s.SetText(2, 5, QString()); }, std::vector<int>{5}},
        {"text beside it", [](TGridCellStore &s) { s.SetText(3, 5, QStringLiteral("new")); }, std::vector<int>{}},
        {"object beside it", [&](TGridCellStore &s) { s.SetObject(0, 6, &tag); }, std::vector<int>{6}},
        {"object taken away", [](TGridCellStore &s) { s.SetObject(1, 4, nullptr); }, std::vector<int>{4}},
        {"texts over the column", [&](TGridCellStore &s) { s.SetTexts(1, 8, two, 2); }, std::vector<int>{8}},
        {"texts beside it", [&](TGridCellStore &s) { s.SetTexts(3, 8, two, 2); }, std::vector<int>{}},
        {"row cleared", [](TGridCellStore &s) { s.ClearRow(3); }, std::vector<int>{3}},
        {"rectangle over it", [](TGridCellStore &s) { s.ClearTexts(0, 2, 2, 4); }, std::vector<int>{2, 3, 4}},
        {"rectangle past the rows", [](TGridCellStore &s) { s.ClearTexts(2, 9, 2, 1 << 30); }, std::vector<int>{9}},
        {"rectangle beside it", [](TGridCellStore &s) { s.ClearTexts(3, 0, 4, 9); }, std::vector<int>{}},
        {"rows inserted", [](TGridCellStore &s) { s.InsertRows(2, 1, 10); }, std::nullopt},
        {"rows removed", [](TGridCellStore &s) { s.RemoveRows(2, 1, 10); }, std::nullopt},
        {"row moved", [](TGridCellStore &s) { s.MoveRow(1, 3); }, std::nullopt},
        {"rows swapped", [](TGridCellStore &s) { s.SwapRows(1, 3); }, std::nullopt},
        {"rows sorted", [](TGridCellStore &s) { s.PermuteRows(0, {1, 0}); }, std::nullopt},
        {"column moved", [](TGridCellStore &s) { s.MoveColumn(0, 3); }, std::nullopt},
        {"cells removed", [](TGridCellStore &s) { s.RemoveCells(0, 1, 4, 10); }, std::nullopt},
        {"row taken out", [](TGridCellStore &s) { (void)s.TakeRow(4); }, std::nullopt},
        {"row put back", [](TGridCellStore &s) { s.PutRow(4, s.TakeRow(7)); }, std::nullopt},
        {"all cleared", [](TGridCellStore &s) { s.Clear(); }, std::nullopt},
        {"ended from outside", [](TGridCellStore &s) { s.EndWatch(); }, std::nullopt},
        {"another watch", [](TGridCellStore &s) { s.WatchColumn(3); }, std::nullopt},
        {"too many rows",
         [](TGridCellStore &s) {
             for (std::size_t k = 0; k <= TGridCellStore::MaxWatchedRows; ++k)
                 s.SetText(2, int(k % 10), QStringLiteral("again"));
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TGridCellStore store;
        for (int r = 0; r < 10; ++r)
            for (int col = 0; col < 4; ++col)
                store.SetText(col, r, QStringLiteral("%1.%2").arg(col).arg(r));
        store.SetObject(1, 4, &tag);
        const std::uint64_t watch = store.WatchColumn(2);
        ASSERT_NE(store.WatchedRows(watch), nullptr);
        EXPECT_TRUE(store.WatchedRows(watch)->empty());
        c.change(store);
        const std::vector<int> *noted = store.WatchedRows(watch);
        ASSERT_EQ(noted != nullptr, c.noted.has_value());
        if (noted) {
            EXPECT_EQ(*noted, *c.noted);
        }
    }

    // While paused (rows filled from their source), writes are not noted.
    TGridCellStore store;
    const std::uint64_t watch = store.WatchColumn(0);
    store.PauseWatch(true);
    store.SetText(0, 1, QStringLiteral("filled"));
    store.PauseWatch(false);
    store.SetText(0, 2, QStringLiteral("edited"));
    ASSERT_NE(store.WatchedRows(watch), nullptr);
    EXPECT_EQ(*store.WatchedRows(watch), std::vector<int>{2});
}

// The wide form goes wherever its cell's text goes when whole rows move,
// are inserted, removed, sorted, taken out and put back, or exchanged: the
// cells marked are exactly those whose texts were marked. A row cleared
// loses it with its texts.
TEST(GridCellStore, TheWideFormTravelsWithItsRow)
{
    constexpr int Cols = 4, Rows = 8;
    const auto text = [](int c, int r) { return QStringLiteral("%1,%2").arg(c).arg(r); };
    const auto marked = [](const QString &t) { return t == QLatin1String("1,2") || t == QLatin1String("3,5"); };
    const struct
    {
        const char *Name;
        std::function<void(TGridCellStore &)> Do;
    } ops[] = {
        {"rows inserted", [](TGridCellStore &s) { s.InsertRows(1, 2, Rows); }},
        {"rows inserted at places", [](TGridCellStore &s) { s.InsertRowsAt({0, 3}, Rows); }},
        {"rows removed", [](TGridCellStore &s) { s.RemoveRows(1, 1, Rows); }},
        {"row moved down", [](TGridCellStore &s) { s.MoveRow(2, 6); }},
        {"row moved up", [](TGridCellStore &s) { s.MoveRow(5, 0); }},
        {"rows exchanged", [](TGridCellStore &s) { s.SwapRows(2, 5); }},
        {"rows sorted", [](TGridCellStore &s) { s.PermuteRows(1, {4, 3, 2, 1, 0, 5, 6}); }},
        {"row taken and put elsewhere", [](TGridCellStore &s) { s.PutRow(7, s.TakeRow(2)); }},
        {"rows taken and returned", [](TGridCellStore &s) {
             TGridCellStore::TRowBlock block = s.TakeRows({0, 0, 1, 0, 0, 1}, Rows);
             ASSERT_TRUE(s.ReturnRows(block, Rows));
         }},
        {"rows taken and put back one by one", [](TGridCellStore &s) {
             TGridCellStore::TRowBlock block = s.TakeRows({0, 1, 1, 0, 0, 0}, Rows);
             s.PutRow(6, s.TakeBlockRow(block, 1));
             s.PutRow(7, s.TakeBlockRow(block, 0));
         }},
    };
    for (const auto &op : ops) {
        SCOPED_TRACE(op.Name);
        TGridCellStore store;
        for (int r = 0; r < Rows - 2; ++r)
            for (int c = 0; c < Cols; ++c)
                store.SetText(c, r, text(c, r));
        store.MarkWideForm(1, 2);
        store.MarkWideForm(3, 5);
        op.Do(store);
        int seen = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                EXPECT_EQ(store.WideForm(c, r), marked(store.Text(c, r))) << c << "," << r;
                seen += store.WideForm(c, r) ? 1 : 0;
            }
        EXPECT_GT(seen, 0);
    }
    TGridCellStore store;
    store.SetText(1, 1, QStringLiteral("x"));
    store.MarkWideForm(1, 1);
    store.MarkWideForm(2, 1);
    EXPECT_FALSE(store.WideForm(2, 1)) << "a cell without text is plain";
    store.ClearRow(1);
    store.SetText(1, 1, QStringLiteral("x"));
    EXPECT_FALSE(store.WideForm(1, 1)) << "a cleared row keeps no form";
}
