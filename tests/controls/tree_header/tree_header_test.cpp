// The header: height rule, proportional resize, spring distribution, sort and
// main column rules, auto-fit, and the binary stream record.

#include "header_fixture.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

using namespace header_test;

namespace {

// Little-endian record builder: the expected bytes are written field by field
// from the record's layout, independently of the header's writer.
struct TBytes
{
    QByteArray Data;
    TBytes &I(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Data.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    TBytes &W(const QString &s)
    {
        I(int32_t(s.size()));
        for (QChar c : s) {
            Data.append(char(c.unicode() & 0xFF));
            Data.append(char(c.unicode() >> 8));
        }
        return *this;
    }
    TBytes &A(const QByteArray &b)
    {
        Data.append(b);
        return *this;
    }
};

constexpr int32_t Window = int32_t(0xFF000005u);
constexpr int32_t BtnFace = int32_t(0xFF00000Fu);
constexpr int32_t WindowText = int32_t(0xFF000008u);

// One default column record of the newest layout with caption `text`.
TBytes &DefaultColumn(TBytes &b, const QString &text, int width, int32_t options = 0x88FF)
{
    return b.W(text).W(QString()).I(width).I(10).I(10000).I(0).I(-1).I(0).I(4).I(3).I(0).I(options).I(0).I(0).I(
        Window);
}

void SetTahoma(TTreeHeader &h)
{
    TFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetHeight(-11);
    font.SetColor(clWindowText);
    h.SetFont(font);
}

} // namespace

TEST(TreeHeader, HeightRuleWithPercentages)
{
    THeaderFixture f;
    f.Header->FixedAreaConstraints().SetMaxHeightPercent(50);
    f.Header->SetHeight(200);
    EXPECT_EQ(f.Header->Height(), 59); // (100 + 19) * 50 / 100
    f.Header->SetMinHeight(-5);
    EXPECT_EQ(f.Header->MinHeight(), 0);
    f.Header->SetMaxHeight(-10);
    EXPECT_EQ(f.Header->MaxHeight(), 0);
    EXPECT_EQ(f.Header->Height(), 0);
    // Without a window the value is kept as it comes, to be applied later.
    THeaderFixture g;
    g.Host.HasWindow = false;
    g.Header->SetHeight(3);
    EXPECT_EQ(g.Header->Height(), 3);
    EXPECT_TRUE(g.Header->States().Contains(hsNeedScaling));
}

// A new header font with the tree's automatic scaling: the header grows to
// the font's "Q" plus the greatest column spacing and half of it again, and
// never shrinks for a smaller font; without the scaling the height stays.
TEST(TreeHeader, AFontChangeWithAutomaticScalingNeverMakesTheHeaderLower)
{
    for (const bool scale : {true, false}) {
        SCOPED_TRACE(scale ? "automatic scaling" : "no scaling");
        THeaderFixture f;
        f.Host.AutoChangeScale = scale;
        f.AddColumns({100, 100});
        f.Col(1)->SetSpacing(5);
        const int before = f.Header->Height();
        TFont big;
        big.SetSize(30);
        TBitmap probe(1, 1);
        probe.Canvas()->SetFont(big);
        const int grown = probe.Canvas()->TextHeight(QStringLiteral("Q")) + 5 + 5 / 2;
        ASSERT_GT(grown, before);
        f.Header->Font().SetSize(30);
        EXPECT_EQ(f.Header->Height(), scale ? grown : before);
        f.Header->Font().SetSize(6);
        EXPECT_EQ(f.Header->Height(), scale ? grown : before) << "a smaller font leaves the height";
    }
}

TEST(TreeHeader, ConstraintPercentagesKeepOrder)
{
    THeaderFixture f;
    TTreeFixedAreaConstraints &c = f.Header->FixedAreaConstraints();
    c.SetMinWidthPercent(30);
    c.SetMaxWidthPercent(20);
    EXPECT_EQ(c.MinWidthPercent(), 20);
    c.SetMinHeightPercent(40);
    c.SetMaxHeightPercent(10);
    EXPECT_EQ(c.MinHeightPercent(), 10);
    c.SetMinHeightPercent(60);
    EXPECT_EQ(c.MaxHeightPercent(), 60);
    c.SetMaxWidthPercent(250);
    EXPECT_EQ(c.MaxWidthPercent(), 100);
}

TEST(TreeHeader, ResizeColumnsHandsTheBonusPixelOn)
{
    THeaderFixture f;
    f.AddColumns({100, 100, 100});
    EXPECT_EQ(f.Header->ResizeColumns(7, 0, 2), 7);
    EXPECT_EQ(f.Widths(), (std::vector<int>{103, 102, 102}));
    EXPECT_EQ(f.Header->ResizeColumns(7, 0, 2), 7);
    EXPECT_EQ(f.Widths(), (std::vector<int>{105, 105, 104}));
    // Shrinking walks from the last column and skips columns whose flag
    // already says "shrinking".
    EXPECT_EQ(f.Header->ResizeColumns(-4, 0, 2), -4);
    EXPECT_EQ(f.Widths(), (std::vector<int>{104, 103, 103}));
    // More than the room of every column: only the room is applied.
    f.Col(0)->SetMaxWidth(110);
    f.Col(1)->SetMaxWidth(110);
    f.Col(2)->SetMaxWidth(110);
    EXPECT_EQ(f.Header->ResizeColumns(1000, 0, 2), 20);
    EXPECT_EQ(f.Widths(), (std::vector<int>{110, 110, 110}));
    EXPECT_EQ(f.Header->ResizeColumns(0, 0, 2), 0);
}

TEST(TreeHeader, SpringDistributionCarriesFractions)
{
    THeaderFixture f;
    f.AddColumns({100, 100, 100, 50});
    for (int i : {0, 1, 2})
        f.Col(i)->SetOptions(f.Col(i)->Options() + TTreeColumnOptions{coAutoSpring});
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoAutoSpring});
    f.Header->DistributeSpringWidth(); // remembers 400
    f.Host.ClientWidth = 410;
    f.Header->DistributeSpringWidth();
    EXPECT_EQ(f.Widths(), (std::vector<int>{103, 103, 103, 50}));
    for (int i : {0, 1, 2})
        EXPECT_NEAR(f.Col(i)->SpringRest(), 1.0 / 3.0, 0.01);
    // The carried fractions are single-precision: two more steps give each
    // column 3 or 4 pixels more, never less, never more.
    f.Host.ClientWidth = 420;
    f.Header->DistributeSpringWidth();
    f.Host.ClientWidth = 430;
    f.Header->DistributeSpringWidth();
    for (int i : {0, 1, 2}) {
        EXPECT_GE(f.Col(i)->Width(), 109);
        EXPECT_LE(f.Col(i)->Width(), 110);
    }
    // Shrinking takes width away.
    f.Host.ClientWidth = 400;
    f.Header->DistributeSpringWidth();
    EXPECT_LT(f.Col(0)->Width(), 110);
}

TEST(TreeHeader, SortAndMainColumnRules)
{
    THeaderFixture f;
    EXPECT_EQ(f.Header->MainColumn(), -1);
    f.AddColumns({50, 50, 50});
    EXPECT_EQ(f.Header->MainColumn(), 0);
    f.Header->SetSortColumn(7);
    EXPECT_EQ(f.Header->SortColumn(), 2);
    f.Header->SetSortColumn(-5);
    EXPECT_EQ(f.Header->SortColumn(), -1);
    EXPECT_TRUE(f.Host.Sorts.empty()); // neither auto sort nor click sort
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoHeaderClickAutoSort});
    f.Header->SetSortColumn(1);
    ASSERT_FALSE(f.Host.Sorts.empty());
    EXPECT_EQ(f.Host.Sorts.back().first, 1);
    f.Header->SetMainColumn(9);
    EXPECT_EQ(f.Header->MainColumn(), 2);
    EXPECT_EQ(f.Host.Focused, 2); // without extended focus the focus follows
    // While loading, values are stored as they come and clamped afterwards.
    f.Host.Loading = true;
    f.Header->SetMainColumn(12);
    f.Host.Loading = false;
    f.Header->ClampMainColumn();
    EXPECT_EQ(f.Header->MainColumn(), 2);
}

TEST(TreeHeader, AutoFitColumnsTakesTheMaxColumnWidth)
{
    THeaderFixture f;
    f.AddColumns({50, 50, 50});
    f.Col(1)->SetOptions(f.Col(1)->Options() - TTreeColumnOptions{coResizable});
    std::vector<TColumnIndex> fitted;
    f.Header->OnAfterAutoFitColumn = [&](TTreeHeader *, TColumnIndex c) { fitted.push_back(c); };
    f.Header->OnBeforeAutoFitColumn = [](TTreeHeader *, TColumnIndex c, TSmartAutoFitType &, bool &allowed) {
        allowed = c != 2;
    };
    f.Header->AutoFitColumns(false, smaNoColumn, -3, 99);
    EXPECT_EQ(f.Widths(), (std::vector<int>{77, 50, 50}));
    EXPECT_EQ(fitted, std::vector<TColumnIndex>{0});
}

TEST(TreeHeaderStream, GoldenRecordBytes)
{
    THeaderFixture f;
    SetTahoma(*f.Header);
    f.AddColumns({80, 120});
    f.Col(0)->SetText(QStringLiteral("Name"));
    f.Col(1)->SetText(QStringLiteral("Value"));
    f.Col(1)->SetPosition(0);
    f.Header->SetSortColumn(1);
    TMemoryStream s;
    f.Header->SaveToStream(s);

    TBytes expected;
    expected.I(-1).I(6).I(2);
    DefaultColumn(expected, QStringLiteral("Name"), 80);
    DefaultColumn(expected, QStringLiteral("Value"), 120);
    expected.I(1).I(0).I(50);                       // map, default width
    expected.I(0).I(BtnFace).I(19).I(0x20A).I(0);   // auto-size, background, height, options, style
    expected.I(WindowText).I(-11).I(6).A("Tahoma"); // font colour, height, name
    expected.I(0).I(0);                             // pitch, style
    expected.I(0).I(1).I(0);                        // main, sort column, direction
    expected.I(0).I(10000).I(10).I(19).I(0).I(0).I(0).I(0);
    EXPECT_EQ(s.Data().toHex(' '), expected.Data.toHex(' '));

    // Round trip into another header.
    THeaderFixture g;
    s.SetPosition(0);
    g.Header->LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_TRUE(g.Columns().Equals(f.Columns()));
    EXPECT_EQ(g.Header->SortColumn(), 1);
    EXPECT_EQ(g.Header->Font().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(g.Header->Font().Height(), -11);
    TMemoryStream again;
    g.Header->SaveToStream(again);
    EXPECT_EQ(again.Data(), s.Data());
}

TEST(TreeHeaderStream, OldVersionsRead)
{
    // Version 1: options 0x00F3 move bits 4..6 up one place -> 0x00E3; no
    // colour, no caption alignment; the header stops after the sort fields.
    TBytes v1;
    v1.I(-1).I(1).I(1);
    v1.W(QStringLiteral("A")).W(QString()).I(60).I(10).I(10000).I(0).I(-1).I(0).I(4).I(3).I(0).I(0xF3).I(5).I(2);
    v1.I(0);                                     // map
    v1.I(0).I(BtnFace).I(25).I(0x40A).I(1);     // no default width before version 5
    v1.I(WindowText).I(-11).I(5).A("Arial").I(0).I(1);
    v1.I(0).I(0).I(1);
    THeaderFixture f;
    f.Header->SetMaxHeight(500);
    f.Header->FixedAreaConstraints().SetMaxHeightPercent(90);
    TMemoryStream s(v1.Data);
    f.Header->LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    ASSERT_EQ(f.Columns().Count(), 1);
    EXPECT_EQ(f.Col(0)->Options().Bits(), 0x00E3);
    EXPECT_EQ(f.Col(0)->Tag(), 5);
    EXPECT_EQ(f.Col(0)->Alignment(), taCenter);
    EXPECT_EQ(f.Columns().DefaultWidth(), 50);
    EXPECT_EQ(f.Header->Height(), 25);
    EXPECT_EQ(f.Header->Style(), hsFlatButtons);
    EXPECT_TRUE(f.Header->Font().Style().Contains(fsBold));
    EXPECT_EQ(f.Header->SortDirection(), TSortDirection::sdDescending);
    // Limits and constraints are not part of a version-1 record.
    EXPECT_EQ(f.Header->MaxHeight(), 500);
    EXPECT_EQ(f.Header->FixedAreaConstraints().MaxHeightPercent(), 90);

    // No marker: version -1, no main or sort column read.
    TBytes old;
    old.I(0).I(0).I(BtnFace).I(19).I(0x20A).I(0).I(WindowText).I(-11).I(0).I(0).I(0);
    THeaderFixture g;
    g.AddColumns({50});
    g.Header->SetSortColumn(0);
    TMemoryStream s2(old.Data);
    g.Header->LoadFromStream(s2);
    EXPECT_EQ(s2.Position(), s2.Size());
    EXPECT_EQ(g.Columns().Count(), 0);
    // Not read; the old value named a column that is gone, so it is cleared.
    EXPECT_EQ(g.Header->SortColumn(), -1);
    EXPECT_EQ(g.Header->MainColumn(), -1);
}

TEST(TreeHeaderStream, LyingRecordsAreRefused)
{
    THeaderFixture good;
    good.AddColumns({50, 60});
    TMemoryStream s;
    good.Header->SaveToStream(s);
    const QByteArray bytes = s.Data();

    struct Case
    {
        const char *name;
        QByteArray data;
    };
    auto patched = [&](int offset, int32_t value) {
        QByteArray b = bytes;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
        return b;
    };
    const Case cases[] = {
        {"column count 2^31 - 1", patched(8, INT32_MAX)},
        {"negative column count", patched(8, -7)},
        {"caption length beyond the stream", patched(12, 0x7FFFFFF0)},
        {"negative caption length", patched(12, -1)},
        {"cut short", bytes.left(bytes.size() - 9)},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        THeaderFixture f;
        TMemoryStream in(c.data);
        EXPECT_THROW(f.Header->LoadFromStream(in), EFileError) << c.name;
        EXPECT_FALSE(f.Header->States().Contains(hsLoading)) << c.name;
        EXPECT_LE(f.Columns().Count(), 2) << c.name;
    }

    // A map that is not an order of the columns falls back to index order.
    // The map follows the count (offset 8) and two 60-byte column records.
    const int at = 12 + 2 * 60;
    ASSERT_EQ(bytes.mid(at, 8), QByteArray::fromHex("0000000001000000"));
    QByteArray badMap = bytes;
    badMap.replace(at, 8, QByteArray::fromHex("0500000005000000"));
    TMemoryStream in(badMap);
    THeaderFixture g;
    g.Header->LoadFromStream(in);
    EXPECT_EQ(g.Columns().PositionToIndex(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g.Col(1)->RawLeft(), 50);
}

TEST(TreeHeaderStream, OutlandishValuesAreLimited)
{
    // A column margin of 2^30 and a font 10^6 pixels high: the record loads,
    // the font height is limited and the cell still lays out inside its area.
    TBytes b;
    b.I(-1).I(6).I(1);
    b.W(QStringLiteral("A")).W(QString()).I(80).I(10).I(10000).I(0).I(-1).I(0).I(1 << 30).I(3).I(0).I(0x88FF).I(0).I(
        0).I(Window);
    b.I(0).I(50);
    b.I(0).I(BtnFace).I(19).I(0x20A).I(0).I(WindowText).I(-1000000).I(6).A("Tahoma").I(0).I(0);
    b.I(0).I(-1).I(0).I(0).I(10000).I(10).I(19).I(0).I(0).I(0).I(0);
    THeaderFixture f;
    TMemoryStream s(b.Data);
    f.Header->LoadFromStream(s);
    EXPECT_EQ(f.Header->Font().Height(), -1000);
    ASSERT_EQ(f.Columns().Count(), 1);
    EXPECT_EQ(f.Col(0)->Margin(), 1 << 30);
    TBitmap page(100, 19);
    TCaptionLayout layout =
        f.Col(0)->LayoutCaptionAndGlyphs(*page.Canvas(), TRect(2, 2, 78, 17), 0x800, true, false);
    EXPECT_GE(layout.SortGlyphPos.X, 2);
    EXPECT_LE(layout.TextBounds.Right, 78);
}
