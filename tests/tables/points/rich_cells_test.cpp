// Rich texts ("{\" first) in the cells of a table window read from a hostile
// project file: a paint reads each text once, later paints read nothing
// again, and what one text may cost is bounded: past the bounds it paints as
// its plain text, cut short; its pictures are kept at the size they show,
// only as far as their cell shows them. A window full of large pictures
// repaints without decoding any again.

#include "points_fixture.h"

#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "support/render_png.h"
#include "tables/points/bdt_form.h"
#include "tables/points/snmp_trap_form.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace {

constexpr int kDescription = 11; // the read table's Description column

// "{\rtf1 " and Unit repeated to about Bytes, closed.
QByteArray Rtf_Of(const QByteArray &unit, qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1 ";
    while (rtf.size() < bytes)
        rtf += unit;
    return rtf + '}';
}

QByteArray Xml_Attribute(QByteArray text)
{
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

QByteArray Png_Hex(int side, QColor colour = Qt::blue)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// The sizes of the pictures a document keeps.
std::vector<QSize> Picture_Sizes(const QTextDocument &doc)
{
    std::vector<QSize> sizes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                sizes.push_back(
                    doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>().size());
    return sizes;
}

class RichCellsInATableWindow : public PointsTest
{
};

TEST_F(RichCellsInATableWindow, EachTextIsReadOnceAndWhatOneMayCostIsBounded)
{
    // Ten cells of about 110 KB each, in the shapes that cost most to lay
    // out (thousands of runs in one paragraph, paragraphs, table cells,
    // groups), and one of pictures; then a plain rich text.
    const QByteArray png = Png_Hex(64);
    const std::vector<QByteArray> hostile = {
        Rtf_Of("\\b x\\b0 y", 110000),
        Rtf_Of("\\fs20 x\\fs30 y", 110000),
        Rtf_Of("\\cf1 x\\cf2 y\\ul z\\ulnone ", 110000),
        Rtf_Of("x\\par ", 110000),
        Rtf_Of("\\intbl x\\cell ", 110000),
        Rtf_Of("\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row ", 110000),
        Rtf_Of("{\\b x}", 110000),
        Rtf_Of("{{{{{{{{{{x}}}}}}}}}}", 110000),
        Rtf_Of("x\\nestcell ", 110000),
        Rtf_Of("{\\pict\\pngblip\\picwgoal480\\pichgoal480 " + png + "}", 110000),
    };
    const QByteArray plainRich = "{\\rtf1 {\\b bold} plain}";
    QByteArray xml = "<SNMP_Trap>\r\n\t<SNMP_Trap_Read>\r\n";
    for (const QByteArray &text : hostile)
        xml += "\t\t<row Community_Name=\"Ravine\" Description=\"" + Xml_Attribute(text) + "\" />\r\n";
    xml += "\t\t<row Community_Name=\"Ravine\" Description=\"" + plainRich + "\" />\r\n";
    xml += "\t</SNMP_Trap_Read>\r\n</SNMP_Trap>\r\n";
    ASSERT_GT(xml.size(), 1000000);
    Write(SNMP_Trap_File, xml);

    Converter_Type = 17;
    FSNMP_Trap_Access.Create();
    FSNMP_Trap_Access->FormShow(nullptr);
    TLoomColumnGrid *grid = FSNMP_Trap_Access->ACG_SNMP_Read();
    ASSERT_EQ(grid->AllCells(kDescription, 1), QString::fromLatin1(hostile[0]));
    ASSERT_EQ(grid->AllCells(kDescription, 11), QString::fromLatin1(plainRich));
    const int col = grid->RealColIndex(kDescription);
    const int before = grid->RichCellReads();
    // The window shown, large enough for every row and the Description column.
    FSNMP_Trap_Access->SetBounds(0, 0, 2600, 1400);
    FSNMP_Trap_Access->Show();
    QApplication::processEvents();
    ASSERT_GE(grid->VisibleRowCount(), 11);
    RenderControl(*grid);
    EXPECT_EQ(grid->RichCellReads() - before, 11) << "each rich text is read once";
    for (int paint = 0; paint < 3; ++paint) {
        grid->Repaint();
        QApplication::processEvents();
        RenderControl(*grid);
    }
    EXPECT_EQ(grid->RichCellReads() - before, 11) << "later paints read nothing again";

    for (int row = 1; row <= 9; ++row) {
        const QTextDocument *doc = grid->RichCellDocument(col, row);
        ASSERT_NE(doc, nullptr);
        // Its formatted start, read only as far as the cell shows, not its
        // source: at most 256 K characters (and the closing paragraph mark)
        // in at most 1,024 pieces.
        EXPECT_FALSE(doc->isEmpty()) << "row " << row;
        EXPECT_FALSE(doc->toPlainText().startsWith(QStringLiteral("{\\rtf1"))) << "row " << row;
        EXPECT_LE(doc->characterCount(), 256 * 1024 + 1) << "row " << row;
        EXPECT_LE(doc->blockCount(), 1024 + 1) << "row " << row;
    }
    const QTextDocument *pictures = grid->RichCellDocument(col, 10);
    const std::vector<QSize> sizes = Picture_Sizes(*pictures);
    EXPECT_FALSE(sizes.empty());
    EXPECT_LE(sizes.size(), size_t(rtf::MaxPictures));
    for (const QSize &size : sizes)
        EXPECT_EQ(size, QSize(32, 32)) << "kept at the 480 twips it is shown at";
    EXPECT_EQ(grid->RichCellDocument(col, 11)->toPlainText(), QStringLiteral("bold plain"));
    EXPECT_EQ(grid->RichCellReads() - before, 11) << "the documents painted were kept";

    // A changed text is read once again; the others stay as they were read.
    grid->SetAllCells(kDescription, 11, QStringLiteral("{\\rtf1 {\\i changed}}"));
    RenderControl(*grid);
    RenderControl(*grid);
    EXPECT_EQ(grid->RichCellReads() - before, 12);
    EXPECT_EQ(grid->RichCellDocument(col, 11)->toPlainText(), QStringLiteral("changed"));
}

// The broadcast distribution table's window with its ten rows' descriptions
// each a picture of 2048 x 2048 pixels, distinct: painted again and again,
// nothing is decoded again (the whole pictures filled the cache four at a
// time, and each paint decoded them all).
TEST_F(RichCellsInATableWindow, TenLargePicturesInTheBdtWindowRepaintWithoutDecoding)
{
    constexpr int kBdtDescription = 5;
    Converter_Type = 0;
    FBACnet_BDT.Create();
    FBACnet_BDT->FormShow(nullptr);
    TLoomColumnGrid *grid = FBACnet_BDT->ACG();
    FBACnet_BDT->SetBounds(0, 0, 1600, 900);
    FBACnet_BDT->Show();
    QApplication::processEvents();
    ASSERT_GE(grid->VisibleRowCount(), 10);
    for (int row = 1; row <= 10; ++row) {
        const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip\\picwgoal30720\\pichgoal30720 "
                               + Png_Hex(2048, QColor::fromHsv(row * 30, 255, 200)) + "}}";
        grid->SetAllCells(kBdtDescription, row, QString::fromLatin1(rtf));
    }
    const int decodes = grid->RichPictureDecodes();
    RenderControl(*grid);
    const int shown = grid->RichPictureDecodes() - decodes;
    EXPECT_EQ(shown, 10) << "each picture decoded once";
    for (int paint = 0; paint < 4; ++paint) {
        grid->Repaint();
        QApplication::processEvents();
        RenderControl(*grid);
    }
    EXPECT_EQ(grid->RichPictureDecodes() - decodes, shown) << "repaints decode nothing";
    // Each kept only as far as its cell (350 pixels wide, a line high) shows it.
    for (int row = 1; row <= 10; ++row) {
        const std::vector<QSize> sizes = Picture_Sizes(*grid->RichCellDocument(grid->RealColIndex(kBdtDescription), row));
        ASSERT_EQ(sizes.size(), 1u) << "row " << row;
        EXPECT_LE(sizes[0].width(), 384) << "row " << row;
        EXPECT_LE(sizes[0].height(), 64) << "row " << row;
    }
    EXPECT_EQ(grid->RichPictureDecodes() - decodes, shown);
}

} // namespace
