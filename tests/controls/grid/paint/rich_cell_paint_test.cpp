// Rich cells as the grid paints them: a screenful of cells with large
// pictures paints again without reading or decoding anything, each picture
// kept only as far as its cell shows it (and drawn as it would be whole);
// a change of the grid's font reads the cells again; a selected cell paints
// in the selection's text colour while its own document keeps its colours.

#include "paint_fixture.h"

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/edit/rich_paint_whole_text.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "controls/grid/paint/rich_cell_cache.h"
#include "platform/grid/grid_test_util.h"
#include "support/hostile_pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QUrl>

using namespace painttest;

namespace {

// A Side x Side PNG of one colour with a black Corner x Corner square at
// its top left, as RTF hex.
QByteArray PngHex(int side, QColor colour, int corner)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < corner; ++y)
        for (int x = 0; x < corner; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// A rich text of a word and a picture shown at its own size (goal in twips).
QString PictureCell(const QByteArray &hex, int side, const QString &word)
{
    const QByteArray goal = QByteArray::number(side * rtf::TwipsPerPixel);
    return QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal%1\\pichgoal%1 %2}%3}")
        .arg(QString::fromLatin1(goal), QString::fromLatin1(hex), word);
}

// The sizes of the pictures a document keeps.
std::vector<QSize> PictureSizes(const QTextDocument &doc)
{
    std::vector<QSize> sizes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                sizes.push_back(
                    doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>().size());
    return sizes;
}

class RichCellPaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(CreateNewForm<TForm>(nullptr));
        Grid = new TLoomStringGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetScrollBars(ssNone);
    }
    void TearDown() override
    {
        TLoomStringGrid::SetRichPaintReadBytes(0);
        richpaint::SetLaysOutWholeText(false);
        Form.reset();
        Application->Reset();
    }
    // cols x rows cells of w x h pixels, the grid just large enough.
    void Size(int cols, int rows, int w, int h)
    {
        Grid->SetColCount(cols);
        Grid->SetRowCount(rows);
        Grid->SetDefaultColWidth(w);
        Grid->SetDefaultRowHeight(h);
        Form->SetBounds(0, 0, cols * w + 40, rows * h + 60);
        Grid->SetBounds(0, 0, cols * w + 8, rows * h + 8);
    }
    QImage Cells() { return RenderCells(*Grid); }

    std::unique_ptr<TForm> Form;
    TLoomStringGrid *Grid = nullptr;
};

// Ten cells with distinct pictures of 2048 x 2048 (16 MB each when kept
// whole: four of them filled the cache, and every paint decoded them again).
TEST_F(RichCellPaint, TenLargeDistinctPicturesRepaintWithoutDecoding)
{
    constexpr int side = 2048, corner = 6;
    Size(1, 10, 220, 40);
    std::vector<QColor> colours;
    for (int r = 0; r < 10; ++r) {
        colours.push_back(QColor::fromHsv(r * 36, 200, 230));
        Grid->SetCells(0, r, PictureCell(PngHex(side, colours.back(), corner), side, QStringLiteral("w%1").arg(r)));
    }
    const int reads = Grid->RichCellReads(), decodes = Grid->RichPictureDecodes();
    QImage img = Cells();
    EXPECT_EQ(Grid->RichCellReads() - reads, 10);
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 10);
    for (int paint = 0; paint < 3; ++paint)
        img = Cells();
    EXPECT_EQ(Grid->RichCellReads() - reads, 10) << "repaints read nothing";
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 10) << "repaints decode nothing";

    for (int r = 0; r < 10; ++r) {
        const TRect cell = Grid->CellRect(0, r);
        // Drawn as the whole picture would be: its black corner at its own
        // size at the top left, its colour beside and below it, up to the
        // cell's edges.
        int left = -1, top = -1;
        for (int j = cell.Top; j < cell.Bottom && top < 0; ++j)
            for (int i = cell.Left; i < cell.Right && top < 0; ++i)
                if (Px(img, i, j) == clBlack) {
                    left = i;
                    top = j;
                }
        ASSERT_GE(top, 0) << "row " << r;
        EXPECT_LT(left - cell.Left, 6) << "row " << r;
        EXPECT_LT(top - cell.Top, 6) << "row " << r;
        EXPECT_EQ(Px(img, left + corner - 1, top + corner - 1), clBlack) << "row " << r;
        const TColor colour = QColorToTColor(colours[r]);
        EXPECT_LE(ColorDistance(Px(img, left + corner, top), colour), 2) << "not stretched, row " << r;
        EXPECT_LE(ColorDistance(Px(img, left, top + corner), colour), 2) << "not stretched, row " << r;
        EXPECT_LE(ColorDistance(Px(img, cell.Right - 10, cell.Bottom - 10), colour), 2) << "row " << r;

        // Kept only as far as the cell shows it.
        const std::vector<QSize> sizes = PictureSizes(*Grid->RichCellDocument(0, r));
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_LE(sizes[0].width(), 256) << "row " << r;
        EXPECT_LE(sizes[0].height(), 64) << "row " << r;
    }
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 10);

    // A wider column shows more of each picture: read again, once.
    Grid->SetColWidths(0, 400);
    Cells();
    Cells();
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 20);
    // A narrower one shows less: what is kept serves it.
    Grid->SetColWidths(0, 100);
    Cells();
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 20);
}

// A screenful of rich cells more than the cache holds by its own bounds:
// 200 cells with a 512 x 512 picture each, all on screen at once.
TEST_F(RichCellPaint, AScreenfulOfTwoHundredPictureCellsRepaintsWithoutReading)
{
    Size(10, 20, 48, 20);
    const QByteArray hex = PngHex(512, Qt::darkCyan, 4);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 10; ++c)
            Grid->SetCells(c, r, PictureCell(hex, 512, QStringLiteral("c%1r%2").arg(c).arg(r)));
    ASSERT_GE(Grid->VisibleRowCount(), 20);
    ASSERT_GE(Grid->VisibleColCount(), 10);
    const int reads = Grid->RichCellReads(), decodes = Grid->RichPictureDecodes();
    Cells();
    EXPECT_EQ(Grid->RichCellReads() - reads, 200);
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 200);
    for (int paint = 0; paint < 3; ++paint)
        Cells();
    EXPECT_EQ(Grid->RichCellReads() - reads, 200) << "repaints read nothing";
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 200) << "repaints decode nothing";
}

// A picture kept cut for a low row does not serve the row once it is
// taller, even at the same width: the row shows the whole picture (read
// once more), and the low row again is served by what is kept.
TEST_F(RichCellPaint, ARowGrownTallerShowsTheWholePictureAgain)
{
    Size(1, 1, 220, 40);
    // 200 x 200 pixels: the top half cyan, the lower half black.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::cyan);
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    Grid->SetCells(0, 0, PictureCell(png.toHex(), 200, QStringLiteral("w")));
    Form->SetBounds(0, 0, 300, 320);
    Grid->SetBounds(0, 0, 228, 280);
    const int decodes = Grid->RichPictureDecodes();
    Cells();
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 1);
    std::vector<QSize> sizes = PictureSizes(*Grid->RichCellDocument(0, 0));
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_LT(sizes[0].height(), 100) << "kept cut for the low row";

    Grid->SetRowHeights(0, 240);
    const QImage tall = Cells();
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 2) << "read again for the taller row";
    const TRect cell = Grid->CellRect(0, 0);
    ASSERT_GE(cell.Height(), 240);
    EXPECT_LE(ColorDistance(Px(tall, cell.Left + 50, cell.Top + 40), clAqua), 2);
    EXPECT_EQ(Px(tall, cell.Left + 50, cell.Top + 150), clBlack) << "the picture's lower half shows";
    sizes = PictureSizes(*Grid->RichCellDocument(0, 0));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], QSize(200, 200));

    // Low again: the whole picture serves it.
    Grid->SetRowHeights(0, 40);
    Cells();
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 2);
}

// A screenful of more rich cells than the cache keeps by its own bounds (10
// columns of 20 rows), scrolled by one row. Scrolling up puts the new row
// first, so the paint reads it before it meets the cells still on screen:
// those, drawn by the paint before, stay kept, and only the new row is read.
// Scrolling back reads nothing.
TEST_F(RichCellPaint, AScreenfulScrolledByOneRowReadsOnlyTheNewRow)
{
    Size(10, 21, 48, 20);
    Grid->SetClientHeight(20 * (20 + Grid->GridLineWidth()));
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 10; ++c)
            Grid->SetCells(c, r, QStringLiteral("{\\rtf1 c%1r%2}").arg(c).arg(r));
    Grid->SetTopRow(1);
    ASSERT_EQ(Grid->VisibleRowCount(), 20);
    ASSERT_EQ(Grid->TopRow() + Grid->VisibleRowCount(), 21) << "the last row ends the screen";
    const int reads = Grid->RichCellReads();
    Cells();
    ASSERT_EQ(Grid->RichCellReads() - reads, 200);
    ASSERT_GT(200, TRichCellCache::MaxEntries);

    Grid->SetTopRow(0);
    Cells();
    EXPECT_EQ(Grid->RichCellReads() - reads, 210) << "the new row only";
    Grid->SetTopRow(1);
    Cells();
    EXPECT_EQ(Grid->RichCellReads() - reads, 210) << "the row scrolled away was drawn in the paint before";
}

// The rightmost minus the leftmost column of the cell's dark ink.
int InkWidth(const QImage &img, const TRect &cell)
{
    int first = -1, last = -1;
    for (int x = cell.Left; x < cell.Right - 1; ++x)
        for (int y = cell.Top; y < cell.Bottom - 1; ++y)
            if (Luma(Px(img, x, y)) < 3 * 100) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return first < 0 ? -1 : last - first;
}

// The pixels of the cell within a small distance of a colour.
int PixelsNear(const QImage &img, const TRect &cell, TColor colour)
{
    int n = 0;
    for (int x = cell.Left; x < cell.Right - 1; ++x)
        for (int y = cell.Top; y < cell.Bottom - 1; ++y)
            n += ColorDistance(Px(img, x, y), colour) < 40;
    return n;
}

// A cell whose picture holds compressed text chunks (each inflating to a
// megabyte, as a hostile file holds a thousand of 7 MiB) paints its picture,
// decoded once, with no byte of those chunks handed to a decoder.
TEST_F(RichCellPaint, APictureHoldingCompressedTextPaintsWithoutInflatingIt)
{
    Size(1, 1, 220, 40);
    const QByteArray png = Png_Inflating_Chunks("zTXt", 16, qsizetype(1) << 20, qRgb(0, 160, 0));
    Grid->SetCells(0, 0, PictureCell(png.toHex(), 4, QStringLiteral("w")));
    const int decodes = Grid->RichPictureDecodes();
    const std::uint64_t handed = PictureMetadataBytesHanded();
    const QImage img = Cells();
    EXPECT_EQ(Grid->RichPictureDecodes() - decodes, 1);
    EXPECT_EQ(PictureMetadataBytesHanded(), handed);
    const TRect cell = Grid->CellRect(0, 0);
    EXPECT_GE(PixelsNear(img, cell, QColorToTColor(QColor(0, 160, 0))), 12) << "the picture shows";
}

// The cache keeps a cell's document by the font it was read in: the same
// text in another font of the grid is read again, and the first document
// serves again when that font comes back.
TEST_F(RichCellPaint, ARichCellFollowsTheGridsFont)
{
    Size(1, 2, 300, 30);
    Grid->SetCells(0, 1, QStringLiteral("{\\rtf1 iiiiiiiiiiii}"));
    Grid->Font()->SetName(QStringLiteral("DejaVu Sans"));
    const int sans = InkWidth(Cells(), Grid->CellRect(0, 1));
    Grid->Font()->SetName(QStringLiteral("DejaVu Sans Mono"));
    const int mono = InkWidth(Cells(), Grid->CellRect(0, 1));
    ASSERT_GT(sans, 0);
    EXPECT_GT(mono, sans + 30) << "painted in the grid's new font";
    const int reads = Grid->RichCellReads();
    Grid->Font()->SetName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(InkWidth(Cells(), Grid->CellRect(0, 1)), sans);
    EXPECT_EQ(Grid->RichCellReads(), reads) << "the first font's document was kept";
}

// A selected cell (not the focused one) paints its text in the selection's
// text colour; the document of its own colours, kept beside the tinted
// one, stays as it was, and paints the cell once it is no longer selected.
TEST_F(RichCellPaint, ASelectedRichCellTakesTheSelectionTextColourAndKeepsItsOwn)
{
    constexpr TColor green = 0x00C000, red = 0x0000FF;
    Size(1, 3, 200, 30);
    Grid->SetSelectionTextColor(green);
    const QString text = QStringLiteral("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\b MMMMMM}");
    Grid->SetCells(0, 1, text);
    Grid->SetCells(0, 2, text);
    ASSERT_FALSE(Grid->GridFocused()) << "the selection paints as a selection, not as the focused cell";
    for (int selected : {1, 2, 1}) {
        Grid->SetRow(selected);
        const int other = 3 - selected;
        const QImage img = Cells();
        EXPECT_GT(PixelsNear(img, Grid->CellRect(0, selected), green), 20) << "selected row " << selected;
        EXPECT_EQ(PixelsNear(img, Grid->CellRect(0, selected), red), 0) << "selected row " << selected;
        EXPECT_GT(PixelsNear(img, Grid->CellRect(0, other), red), 20) << "unselected row " << other;
        EXPECT_EQ(PixelsNear(img, Grid->CellRect(0, other), green), 0) << "unselected row " << other;
        // The cell's own document keeps its own colour.
        const QTextDocument *own = Grid->RichCellDocument(0, selected);
        for (QTextBlock b = own->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor(Qt::red));
    }
    EXPECT_EQ(Grid->RichCellReads(), 1) << "both rows and both looks from one read";
}

} // namespace

namespace {

// A rich text of about Size characters: a short first paragraph the cell
// shows, then words to the end.
QString LongRichText(qsizetype size, const QString &first)
{
    QString text = QStringLiteral("{\\rtf1 %1\\par ").arg(first);
    const QString words = QStringLiteral("meter 17 reads 4711 kWh ");
    while (text.size() + words.size() + 1 < size)
        text += words;
    return text + u'}';
}

} // namespace

// A cell of megabytes (a long report, a pasted picture) is read once and
// then repaints without its text being hashed or compared again, also
// selected (its tinted copy) and after a change of another cell; a change of
// its own text is shown at the next paint.
TEST_F(RichCellPaint, ALargeRichCellRepaintsWithoutReadingItsTextAgain)
{
    Size(3, 3, 160, 40);
    Grid->SetOptions(Grid->Options() << goRangeSelect);
    constexpr qsizetype big = qsizetype(2) << 20;
    Grid->SetCells(1, 1, LongRichText(big, QStringLiteral("FIRST")));
    Grid->SetCells(0, 0, LongRichText(big, QStringLiteral("OTHER")));
    Cells();
    const int reads = Grid->RichCellReads();
    const qint64 hashed = Grid->RichCellCharactersHashed();
    EXPECT_EQ(reads, 2);
    for (int i = 0; i < 5; ++i)
        Cells();
    EXPECT_EQ(Grid->RichCellReads(), reads);
    EXPECT_EQ(Grid->RichCellCharactersHashed(), hashed) << "repaints of unchanged cells";

    // Selected: the tinted copy is made once, then found as the other one.
    Grid->SetSelection(TGridRect{0, 0, 2, 2});
    Cells();
    const qint64 tinted = Grid->RichCellCharactersHashed();
    Cells();
    Cells();
    EXPECT_EQ(Grid->RichCellCharactersHashed(), tinted);
    EXPECT_EQ(Grid->RichCellReads(), reads);
    Grid->SetSelection(TGridRect{2, 2, 2, 2});

    // Another cell written: each large cell is compared once more, found,
    // and then repaints without it.
    Grid->SetCells(2, 2, QStringLiteral("plain"));
    Cells();
    const qint64 afterWrite = Grid->RichCellCharactersHashed();
    EXPECT_LE(afterWrite - tinted, 2 * (big + 1));
    Cells();
    Cells();
    EXPECT_EQ(Grid->RichCellCharactersHashed(), afterWrite);
    EXPECT_EQ(Grid->RichCellReads(), reads) << "the same texts are not read again";

    // Its own text changed: read again and shown.
    Grid->SetCells(1, 1, LongRichText(big, QStringLiteral("SECOND")));
    Cells();
    EXPECT_EQ(Grid->RichCellReads(), reads + 1);
    EXPECT_TRUE(Grid->RichCellDocument(1, 1)->toPlainText().startsWith(QStringLiteral("SECOND")));
}

// A plain cell of megabytes paints only what its room shows: on one line
// the part its alignment shows, wrapped (or in lines) its first lines; and
// it paints exactly as a text of only that part does.
// The first paint of a rich cell of megabytes reads only its start, whatever
// the text's shape: its characters are made bytes only as far as the read
// goes, and its document is found and kept by the text's length, start and
// end. A cell four times as long costs the same, and shows the same start.
// The bound a paint reads is lowered, so that cells of twice and eight
// times it stay small; the default bound would read both cells whole.
TEST_F(RichCellPaint, AHugeRichCellsFirstPaintLooksOnlyAtItsStart)
{
    constexpr qsizetype readBytes = qsizetype(128) << 10;
    TLoomStringGrid::SetRichPaintReadBytes(readBytes);
    Size(1, 1, 300, 120);
    const QString head = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Meter list\\par ");
    const struct
    {
        const char *Name;
        QString Piece;
    } shapes[] = {
        {"groups nested to the bottom", QStringLiteral("{\\b\\i0 ")},
        {"groups side by side", QStringLiteral("{\\b Meter}{\\i  17}{\\ul  reads} ")},
        {"paragraph marks", QStringLiteral("Meter 17 reads 4711 kWh.\\par ")},
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.Name);
        qint64 made[2] = {}, hashed[2] = {};
        QString shown[2];
        for (int k = 0; k < 2; ++k) {
            const qsizetype size = readBytes << (1 + 2 * k); // twice and eight times the bound
            Grid->SetCells(0, 0, head + shape.Piece.repeated(size / shape.Piece.size()) + u'}');
            const qint64 madeBefore = Grid->RichCellCharactersMade();
            const qint64 hashedBefore = Grid->RichCellCharactersHashed();
            Cells();
            made[k] = Grid->RichCellCharactersMade() - madeBefore;
            hashed[k] = Grid->RichCellCharactersHashed() - hashedBefore;
            shown[k] = Grid->RichCellDocument(0, 0)->toPlainText().left(200);
        }
        EXPECT_EQ(made[0], made[1]);
        EXPECT_LE(made[1], 3 * readBytes) << "about twice the bytes a paint may read";
        EXPECT_EQ(hashed[0], hashed[1]);
        EXPECT_LE(hashed[1], qint64(4) << 16);
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Meter list"))) << qPrintable(shown[1]);
        EXPECT_EQ(shown[0], shown[1]);
    }
}

TEST_F(RichCellPaint, APlainCellOfMegabytesLaysOutOnlyWhatItsRoomShows)
{
    Size(1, 2, 200, 60);
    QString words;
    for (int i = 0; words.size() < (4 << 20); ++i)
        words += QStringLiteral("w%1 ").arg(i, 6, 10, QChar(u'0'));
    QString lines;
    for (int i = 0; lines.size() < (4 << 20); ++i)
        lines += QStringLiteral("line %1 of a long report\r\n").arg(i);
    struct TCase {
        const char *Name;
        const QString *Text;
        TAlignment Align;
        bool WordWrap, Multiline;
    } cases[] = {
        {"one line, left", &words, taLeftJustify, false, false},
        {"one line, right", &words, taRightJustify, false, false},
        {"one line, centred", &words, taCenter, false, false},
        {"wrapped", &words, taLeftJustify, true, false},
        {"lines", &lines, taLeftJustify, false, true},
        {"lines, right", &lines, taRightJustify, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetWordWrap(c.WordWrap);
        Grid->SetMultilinecells(c.Multiline);
        Grid->SetDefaultAlignment(c.Align);
        // More than shows, and less than the paint keeps (then laid out
        // whole), against the whole text: the same picture.
        const qsizetype part = c.Multiline ? 150 : 400;
        const QString shown = c.Align == taRightJustify && !c.Multiline ? c.Text->right(part)
                              : c.Align == taCenter ? c.Text->mid((c.Text->size() - part) / 2, part)
                                                    : c.Text->left(part);
        Grid->SetCells(0, 0, shown);
        Grid->SetCells(0, 1, QString());
        const QImage expected = Cells().copy(0, 0, 200, 60);
        Grid->SetCells(0, 0, *c.Text);
        const qint64 before = Grid->PlainCellCharactersDrawn();
        const QImage painted = Cells().copy(0, 0, 200, 60);
        const qint64 drawn = Grid->PlainCellCharactersDrawn() - before;
        EXPECT_GT(drawn, 0);
        // Two characters a pixel of the width on each line that can show.
        EXPECT_LE(drawn, (2 * 200 + 64) * (60 + 2)) << "of " << c.Text->size();
        // A line too long, centred or aligned right, is placed by its
        // width, which rounds the fractional advances of all its characters:
        // a pixel either way.
        if (c.Align == taLeftJustify || c.Multiline) {
            EXPECT_EQ(painted, expected);
        }
    }
}

// What a paint needs of a long plain text beyond the part that shows (its
// kind: mini-HTML tags anywhere make it one; where its first line ends; a
// line break past what shows; a link's scheme) is searched for once while
// the text stays the same: repaints, moves of the mouse over it, a click's
// test for a link and its hint look only at what shows, however long the
// text. A link shows without its scheme as a text of only its start does.
TEST_F(RichCellPaint, ALongPlainCellIsSearchedWholeOnceWhileItStaysTheSame)
{
    Size(1, 2, 200, 60);
    QString words;
    for (int i = 0; words.size() < (2 << 20); ++i)
        words += QStringLiteral("w%1 ").arg(i, 6, 10, QChar(u'0'));
    QString lines;
    for (int i = 0; lines.size() < (2 << 20); ++i)
        lines += QStringLiteral("line %1 of a long report\r\n").arg(i);
    const QString link = QStringLiteral("http://") + words;
    struct TCase {
        const char *Name;
        const QString *Text;
        TAlignment Align;
        bool Multiline, Link;
        bool Shown; // a visit looks only at what shows once the text is written
    } cases[] = {
        {"one line, left", &words, taLeftJustify, false, false, true},
        {"one line, right", &words, taRightJustify, false, false, false},
        {"one line, centred", &words, taCenter, false, false, false},
        {"in lines, all on one line", &words, taLeftJustify, true, false, false},
        {"in lines", &lines, taLeftJustify, true, false, true},
        {"a link", &link, taLeftJustify, false, true, false},
    };
    Grid->SetHintShowCells(true);
    Grid->SetHintShowLargeText(true);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetMultilinecells(c.Multiline);
        Grid->SetDefaultAlignment(c.Align);
        Grid->SetURLShow(c.Link);
        if (c.Link) {
            Grid->SetCells(0, 0, c.Text->left(1000));
            Grid->SetCells(0, 1, QString());
        }
        const QImage expected = Cells().copy(0, 0, 200, 60);
        // A string of its own: what is known of a text is kept with the
        // string, and the cases share theirs. (Its kind is searched for as
        // it is written.)
        const qint64 before = Grid->LongTextCharactersSearched();
        Grid->SetCells(0, 0, QString(c.Text->constData(), c.Text->size()));
        const qint64 written = Grid->LongTextCharactersSearched() - before;
        const TRect r = Grid->CellRect(0, 0);
        TLoomStringGrid::TCellHintInfo info;
        // A paint, the mouse over the cell, its hint.
        const auto visit = [&] {
            const QImage painted = Cells().copy(0, 0, 200, 60);
            gridtest::MouseAt(*Grid, QEvent::MouseMove, QPoint(r.Left + 20, r.Top + 10), Qt::NoButton);
            gridtest::MouseAt(*Grid, QEvent::MouseMove, QPoint(r.Left + 30, r.Top + 20), Qt::NoButton);
            info = TLoomStringGrid::TCellHintInfo();
            info.CursorPos = TPoint(r.Left + 20, r.Top + 10);
            Grid->FillCellHint(info);
            return painted;
        };
        const QImage painted = visit();
        const qint64 first = Grid->LongTextCharactersSearched() - before;
        EXPECT_GT(first, 0);
        EXPECT_LE(first, 4 * c.Text->size()) << "each thing looked for once";
        EXPECT_EQ(written, c.Text->size()) << "its kind, as it is written";
        if (c.Shown) {
            EXPECT_LE(first - written, 1000) << "the first paint";
        }
        if (c.Link) {
            EXPECT_EQ(painted, expected);
        }
        for (int again = 0; again < 3; ++again)
            visit();
        EXPECT_EQ(Grid->LongTextCharactersSearched() - before, first)
            << "repaints, the mouse and the hint search nothing again";
        // The hint takes the start a hint can show: a hint's width at two
        // characters a pixel, on the lines of its height.
        EXPECT_TRUE(c.Text->startsWith(info.HintStr));
        EXPECT_GT(info.HintStr.size(), 10000);
        EXPECT_LT(info.HintStr.size(), c.Text->size() / 2);
    }
    Grid->SetURLShow(false);
    Grid->SetMultilinecells(false);
    Grid->SetDefaultAlignment(taLeftJustify);

    // Tags at the far end of a long text make it mini-HTML as they always
    // did: it paints as the renderer shows it, not as plain text.
    Grid->SetCells(0, 0, words + QStringLiteral("<B>end</B>"));
    Grid->SetCells(0, 1, QString());
    const qint64 drawn = Grid->PlainCellCharactersDrawn();
    Cells();
    EXPECT_EQ(Grid->PlainCellCharactersDrawn(), drawn) << "not drawn as plain text";
}

namespace {

// A word of the letters of the alphabet in turn, so that a line broken
// elsewhere shows.
QString Word(qsizetype letters)
{
    QString w(letters, u'a');
    for (qsizetype i = 0; i < letters; ++i)
        w[i] = QChar(char16_t(u'a' + i % 26));
    return w;
}

// The characters on the lines of a painted document that start within
// Height pixels of its top: what a cell that high shows of it.
qsizetype CharactersShown(const QTextDocument &doc, int height)
{
    qsizetype shown = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        const qreal top = doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; lines && i < lines->lineCount(); ++i)
            if (top + lines->lineAt(i).y() < height)
                shown += lines->lineAt(i).textLength();
    }
    return shown;
}

} // namespace

// A rich cell of one long word (a pasted blob, a base64 run) lays out only
// what its cell can show of it, broken inside the word as its lines break
// it, once: a word sixteen times as long lays out no more, and no more than
// half as much again as the cell's lines show, left, right and centred (a
// selected cell lays out its copy in the selection's colour too); in
// letters so small that the first part read does not fill the cell it reads
// more.
TEST_F(RichCellPaint, ALongRichWordLaysOutOnlyWhatItsCellShows)
{
    Size(1, 2, 300, 120);
    ASSERT_EQ(Grid->Row(), 0);
    const struct
    {
        const char *Name;
        const char *Format;
        int Row; // the current row, 0, is selected
    } looks[] = {
        {"left", "\\fs20 ", 1},
        {"right", "\\qr\\fs20 ", 1},
        {"centred", "\\qc\\fs20 ", 1},
        {"left, selected", "\\fs20 ", 0},
        {"small letters", "\\fs4 ", 1},
        {"small letters, right", "\\qr\\fs4 ", 1},
    };
    for (const auto &look : looks) {
        SCOPED_TRACE(look.Name);
        const QString head = QStringLiteral("{\\rtf1\\ansi\\pard") + QLatin1String(look.Format);
        qint64 laidOut[2] = {};
        for (int k = 0; k < 2; ++k) {
            Grid->SetCells(0, 1 - look.Row, QString());
            const qint64 before = Grid->RichCellCharactersLaidOut();
            Grid->SetCells(0, look.Row, head + Word(k == 0 ? 20'000 : 320'000) + u'}');
            Cells();
            laidOut[k] = Grid->RichCellCharactersLaidOut() - before;
        }
        if (QByteArray(look.Format).contains("fs20")) {
            EXPECT_EQ(laidOut[0], laidOut[1]) << "a longer word lays out more";
            const qsizetype shown =
                CharactersShown(*Grid->RichCellDocument(0, look.Row), Grid->CellRect(0, look.Row).Height());
            EXPECT_GT(shown, 200);
            const int documents = look.Row == Grid->Row() ? 2 : 1;
            EXPECT_LE(laidOut[1], documents * shown * 3 / 2) << "the cell shows " << shown;
        } else {
            // Smaller letters than the font's: read again with more, as far
            // as the room can show.
            EXPECT_GT(laidOut[1], laidOut[0] / 2);
            EXPECT_LE(laidOut[1], 2 * 2 * 320 * 128);
        }

    }
}

// A word cut to what its cell shows paints the very pixels the whole word
// paints, left, right and centred: the lines the cell shows break where
// they break in the whole word. (A new grid for the whole paint: the grid
// keeps the cut document by its text.)
TEST_F(RichCellPaint, ALongRichWordCutToItsCellPaintsAsTheWholeWord)
{
    constexpr qsizetype letters = 10'000;
    // Wide letters first and narrow ones after them: measured by its first
    // letters, the cut falls short of the cell.
    const QString wideThenNarrow = QString(40, u'W') + QString(letters - 40, u'i');
    const struct
    {
        const char *Name;
        const char *Format;
        QString Letters;
        qsizetype LaidOut; // at most, cut (the narrow letters are read again)
    } looks[] = {
        {"left", "\\fs20 ", Word(letters), letters / 4},
        {"right", "\\qr\\fs20 ", Word(letters), letters / 4},
        {"centred", "\\qc\\fs20 ", Word(letters), letters / 4},
        {"wide letters, then narrow ones", "\\fs20 ", wideThenNarrow, letters / 2},
        {"wide letters, then narrow ones, right", "\\qr\\fs20 ", wideThenNarrow, letters / 2},
    };
    for (const auto &look : looks) {
        SCOPED_TRACE(look.Name);
        const QString text = QStringLiteral("{\\rtf1\\ansi\\pard") + QLatin1String(look.Format) + look.Letters + u'}';
        QImage paints[2];
        qint64 laidOut[2] = {};
        for (int whole = 0; whole < 2; ++whole) {
            Form.reset();
            SetUp();
            Size(1, 1, 300, 120);
            richpaint::SetLaysOutWholeText(whole == 1);
            Grid->SetCells(0, 0, text);
            const qint64 before = Grid->RichCellCharactersLaidOut();
            paints[whole] = Cells();
            laidOut[whole] = Grid->RichCellCharactersLaidOut() - before;
        }
        richpaint::SetLaysOutWholeText(false);
        EXPECT_LT(laidOut[0], look.LaidOut) << "the paint was cut";
        EXPECT_GE(laidOut[1], letters) << "the whole word was laid out";
        const TRect cell = Grid->CellRect(0, 0);
        int dark = 0;
        for (int y = cell.Top; y < cell.Bottom; ++y)
            for (int x = cell.Left; x < cell.Right; ++x)
                dark += Luma(Px(paints[1], x, y)) < 300;
        EXPECT_GT(dark, 1000) << "letters on every line";
        ASSERT_EQ(paints[0].size(), paints[1].size());
        int differ = 0;
        for (int y = 0; y < paints[0].height(); ++y)
            for (int x = 0; x < paints[0].width(); ++x)
                differ += paints[0].pixel(x, y) != paints[1].pixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels that differ";
    }
}

// A long word cut to what its cell shows serves that cell, and cells
// narrower or lower, without being read again; a cell a few pixels wider or
// taller shows more of the word. Each shows the pixels the whole word shows
// there, left and right.
TEST_F(RichCellPaint, ALongRichWordCutToItsCellPaintsAsTheWholeWordOnceTheCellIsResized)
{
    const auto grid = [this](int width, int height) {
        Form.reset();
        SetUp();
        Size(1, 1, width, height);
        Form->SetBounds(0, 0, 400, 220);
        Grid->SetBounds(0, 0, 360, 180);
    };
    const auto cell = [this](const QImage &img) {
        const TRect r = Grid->CellRect(0, 0);
        return img.copy(r.Left, r.Top, r.Width(), r.Height());
    };
    const struct
    {
        const char *Name;
        int Width, Height;
        bool Bounded; // shows no more than the first cell: not read again
    } sizes[] = {
        {"wider", 202, 75, false},
        {"taller", 140, 138, false},
        {"narrower", 110, 75, true},
        {"lower", 140, 50, true},
    };
    for (const char *format : {"\\fs20 ", "\\qr\\fs20 "})
        for (const auto &size : sizes) {
            SCOPED_TRACE(testing::Message() << size.Name << ", " << format);
            const QString text = QStringLiteral("{\\rtf1\\ansi\\pard") + QLatin1String(format) + Word(10'000) + u'}';
            grid(size.Width, size.Height);
            richpaint::SetLaysOutWholeText(true);
            Grid->SetCells(0, 0, text);
            const QImage whole = cell(Cells());
            richpaint::SetLaysOutWholeText(false);

            grid(140, 75);
            Grid->SetCells(0, 0, text);
            Cells();
            const int reads = Grid->RichCellReads();
            Grid->SetColWidths(0, size.Width);
            Grid->SetRowHeights(0, size.Height);
            const QImage resized = cell(Cells());
            if (size.Bounded) {
                EXPECT_EQ(Grid->RichCellReads(), reads);
            }
            ASSERT_EQ(resized.size(), whole.size());
            int differ = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    differ += whole.pixel(x, y) != resized.pixel(x, y);
            EXPECT_EQ(differ, 0) << "pixels that differ";
        }
}

// A picture whose data is larger than the RTF a paint reads through for its
// text (lowered here), and the text after it, both show in the paint, as the
// picture's hex digits or raw bytes, and with an ignorable group just short
// of the bound between them: a picture's data does not count.
TEST_F(RichCellPaint, ALargePictureAndTheTextAfterItBothPaint)
{
    constexpr qsizetype bound = 64 << 10;
    TLoomStringGrid::SetRichPaintReadBytes(bound);
    Size(1, 1, 300, 60);
    // A reddish picture whose low bits are noise, so that it packs badly.
    const QRgb red = qRgb(200, 40, 40);
    QImage noisy(256, 256, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = int(seed >> 24);
            noisy.setPixel(x, y, qRgb(qRed(red) + (n & 7) - 4, qGreen(red) + (n >> 3 & 7) - 4, qBlue(red) + (n >> 5) - 4));
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noisy.save(&buffer, "PNG");
    ASSERT_GT(png.size(), bound) << "the picture's own bytes pass the bound";
    const QString goal = QStringLiteral("\\picwgoal%1\\pichgoal%1").arg(40 * rtf::TwipsPerPixel);
    const QString hex = QStringLiteral("{\\pict\\pngblip") + goal + u' ' + QString::fromLatin1(png.toHex()) + u'}';
    const QString raw = QStringLiteral("{\\pict\\pngblip") + goal + QStringLiteral("\\bin%1 ").arg(png.size()) +
                        QString::fromLatin1(png) + u'}';
    const QString ignorable = QStringLiteral("{\\*\\generator ") + QString(bound - 4096, u'g') + u'}';
    const struct
    {
        const char *Name;
        QString Picture, Between;
    } cases[] = {
        {"hex digits", hex, QString()},
        {"raw bytes", raw, QString()},
        {"hex digits, an ignorable group after it", hex, ignorable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetCells(0, 0, QStringLiteral("{\\rtf1\\ansi\\fs20 ") + c.Picture + c.Between + QStringLiteral("SHOWN}"));
        const QImage img = Cells();
        const TRect cell = Grid->CellRect(0, 0);
        const int m = Grid->XYOffset().X;
        int reddish = 0, dark = 0;
        for (int y = cell.Top + m + 4; y < cell.Top + m + 36; ++y)
            for (int x = cell.Left + m + 4; x < cell.Left + m + 36; ++x)
                reddish += ColorDistance(Px(img, x, y), QColorToTColor(QColor(red))) <= 16;
        for (int y = cell.Top; y < cell.Bottom; ++y)
            for (int x = cell.Left + m + 44; x < cell.Right; ++x)
                dark += Luma(Px(img, x, y)) < 300;
        EXPECT_GT(reddish, 32 * 32 * 9 / 10) << "the picture";
        EXPECT_GT(dark, 20) << "the text after it";
        EXPECT_TRUE(Grid->RichCellDocument(0, 0)->toPlainText().contains(QStringLiteral("SHOWN")));
    }
}

// The bound on the RTF a paint reads through for its text (pictures aside)
// lies past a word processor's header, a table of 100,000 fonts and a
// megabyte of an ignorable group: the text after a megabyte and a fifth of
// such a group shows as the editor shows it.
TEST_F(RichCellPaint, TheTextAfterAMegabyteOfAnIgnorableGroupShows)
{
    Size(1, 1, 200, 60);
    Grid->SetCells(0, 0, QStringLiteral("{\\rtf1{\\*\\generator ") + QString(1200 * 1024, u'g') + QStringLiteral("}SHOWN}"));
    Cells();
    EXPECT_EQ(Grid->RichCellDocument(0, 0)->toPlainText(), QStringLiteral("SHOWN"));
}

// The text a paint shows after RTF that draws nothing, in each of its
// shapes, up to the bound on what it reads (lowered here) and past it; the
// data of a picture larger than the bound does not count.
TEST_F(RichCellPaint, TheTextAfterRtfThatDrawsNothingShowsUpToTheReadBound)
{
    Size(1, 1, 200, 60);
    constexpr qsizetype bound = 64 << 10;
    TLoomStringGrid::SetRichPaintReadBytes(bound);
    const auto nothing = [](int shape, qsizetype bytes) {
        QString rtf;
        if (shape == 0)
            return QStringLiteral("{\\*\\generator ") + QString(bytes, u'g') + u'}';
        if (shape == 1) {
            rtf = QStringLiteral("{\\fonttbl");
            for (int i = 0; rtf.size() < bytes; ++i)
                rtf += QStringLiteral("{\\f%1 Arial;}").arg(i);
            return rtf + u'}';
        }
        return QStringLiteral("{\\b ").repeated(bytes / 4);
    };
    const char *shapes[] = {"an ignorable group", "a table of fonts", "groups nested deep"};
    for (int shape = 0; shape < 3; ++shape)
        for (const qsizetype bytes : {bound - 1024, bound + 1024}) {
            SCOPED_TRACE(testing::Message() << shapes[shape] << ", " << bytes << " bytes");
            const QString before = nothing(shape, bytes);
            const qsizetype open = shape == 2 ? bytes / 4 : 0;
            Grid->SetCells(0, 0, QStringLiteral("{\\rtf1 FIRST ") + before + QStringLiteral("SHOWN") + QString(open, u'}') + u'}');
            Cells();
            const QString shown = Grid->RichCellDocument(0, 0)->toPlainText();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("FIRST"))) << qPrintable(shown.left(40));
            EXPECT_EQ(shown.contains(QStringLiteral("SHOWN")), bytes < bound) << qPrintable(shown.left(40));
        }
    // A picture whose data is larger than the bound, and the text after it:
    // both show.
    QImage noise(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, quint32(std::hash<int>()(x * 7919 + y * 104729) * 2654435761u) ^ quint32(x * y * 40503u));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    ASSERT_GT(2 * png.size(), bound);
    Grid->SetCells(0, 0, QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal300 ") + QString::fromLatin1(png.toHex()) +
                             QStringLiteral("}SHOWN}"));
    Cells();
    const QTextDocument *doc = Grid->RichCellDocument(0, 0);
    EXPECT_TRUE(doc->toPlainText().contains(QStringLiteral("SHOWN")));
    TLoomStringGrid::SetRichPaintReadBytes(0);
}
