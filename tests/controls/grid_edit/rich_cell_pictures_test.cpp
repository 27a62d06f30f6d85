// The pictures of a rich cell through an edit in the cell's rich-text
// editor that did not touch them: every picture group comes back byte for
// byte and in its place (\bin data as \bin, hex as hex, pictures the editor
// does not show or left out as they came), and the cell reads and paints as
// before. An edit the cell would lose by is refused, and the cell kept.

#include "controls/grid_edit/cell_editor_fixture.h"

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "support/fake_services.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <optional>

#include <zlib.h>

using namespace gridtest;

namespace rich_cell_pictures {
namespace {

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Plain(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray Png(int w, int h, QColor colour) { return Encoded(Plain(w, h, colour), "PNG"); }

QByteArray BigEndian(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

// A PNG of a few pixels made Size bytes long by private chunks of 4 MB at
// most before its end (as a program keeping its own data in the file
// writes them).
QByteArray PngOfSize(QColor colour, qsizetype Size)
{
    const QByteArray png = Png(16, 16, colour);
    const qsizetype end = png.size() - 12; // the IEND chunk
    QByteArray out = png.left(end);
    while (out.size() + 12 + 12 < Size) {
        const qsizetype data = std::min<qsizetype>(Size - out.size() - 12 - 12, 4 << 20);
        const QByteArray body = "prVt" + QByteArray(data, '\x5a');
        out += BigEndian(quint32(data)) + body
               + BigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    }
    return out + png.mid(end);
}

// A cell's RTF bounded lower for one test (and as before after it): an input
// just past a bound of a few megabytes shows what one past the 64 MB does.
struct TCellBytesBound
{
    explicit TCellBytesBound(qsizetype bytes) { rtf::SetCellBytesBoundForTests(bytes); }
    ~TCellBytesBound() { rtf::SetCellBytesBoundForTests(0); }
    TCellBytesBound(const TCellBytesBound &) = delete;
    TCellBytesBound &operator=(const TCellBytesBound &) = delete;
};

// The editor's bounds lowered for one test (and as before after it): a text
// just past a bound of a few thousand pieces or characters shows what one
// past the defaults does, without laying out a quarter of a million
// characters under the sanitizers.
struct TEditBounds
{
    TEditBounds(int pieces, qsizetype characters) { rtf::SetEditBoundsForTests(pieces, characters); }
    ~TEditBounds() { rtf::SetEditBoundsForTests(0, 0); }
    TEditBounds(const TEditBounds &) = delete;
    TEditBounds &operator=(const TEditBounds &) = delete;
};

QByteArray Hex(const QByteArray &bytes) { return bytes.toHex(); }
QByteArray Bin(const QByteArray &bytes) { return "\\bin" + QByteArray::number(bytes.size()) + ' ' + bytes; }

// A document read whole, as the cell is read: its pictures (shown size and
// kept bytes) in order, and its text.
struct TRead {
    bool Rtf = false;
    QString Text;
    QStringList Pictures;
};
TRead ReadCell(const QString &cell)
{
    QTextDocument doc;
    TRead out;
    out.Rtf = rtf::ReadCellRtf(cell, doc);
    out.Text = doc.toPlainText();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat()) {
                const QByteArray data = f.property(rtf::PictureDataProperty).toByteArray();
                out.Pictures << QStringLiteral("%1x%2 %3 %4")
                                    .arg(f.toImageFormat().width())
                                    .arg(f.toImageFormat().height())
                                    .arg(data.size())
                                    .arg(QString::fromLatin1(data.left(8).toHex() + data.right(8).toHex()));
            }
    return out;
}

// Where each group stands in the cell, one after the other; -1 for a group
// not found there after the one before.
std::vector<qsizetype> PlacesOf(const QString &cell, const std::vector<QByteArray> &groups)
{
    std::vector<qsizetype> at;
    qsizetype from = 0;
    for (const QByteArray &g : groups) {
        const qsizetype i = cell.indexOf(QLatin1StringView(g), from);
        at.push_back(i);
        if (i >= 0)
            from = i + g.size();
    }
    return at;
}

// The number of "{\pict" in a cell's text.
qsizetype PictureGroupsIn(const QString &cell) { return cell.count(QStringLiteral("{\\pict")); }

class RichCellPictures : public celleditortest::CellEditorFixture
{
protected:
    void SetUp() override
    {
        CellEditorFixture::SetUp();
        Kind = edRichEdit;
        Grid->SetWordWrap(false);
        Grid->SetColWidths(1, 400);
        Grid->SetRowHeights(1, 90);
    }
    void OpenAt(int r)
    {
        ClickCell(*Grid, 2, r);
        ClickCell(*Grid, 1, r);
        Key(Qt::Key_F2);
    }
    // Opens the cell, types a character at the end of its text and stores
    // it with Down (Enter is a new paragraph in the rich-text editor; Down
    // from its last line hands the key to the grid).
    void TypeAtEndAndStore(int r, const QString &typed = QStringLiteral("!"))
    {
        OpenAt(r);
        ASSERT_TRUE(Shown());
        Key(Qt::Key_End, Qt::ControlModifier);
        TypeText(typed);
        Key(Qt::Key_Down);
    }
    void Store() { Key(Qt::Key_Down); }
    // The cell painted as the grid paints it, in a room of its own.
    QImage Painted(int r, QSize room = QSize(400, 90))
    {
        QImage img(room, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TCanvas canvas(&p);
        Grid->PaintRichCell(1, r, TRect(0, 0, room.width(), room.height()), canvas);
        return img;
    }
    static int PixelsOf(const QImage &img, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == colour;
        return n;
    }
};

const QByteArray Wmf = QByteArray::fromHex("0100090000035a00000000001000000000000500000009020000000004000000");

// Each kind of picture a cell holds, in each form its data comes in and
// each place it stands: written back as it came after an edit of the text.
TEST_F(RichCellPictures, AnEditGivesBackEveryPictureGroupAsItCame)
{
    const QByteArray red = Png(6, 6, Qt::red);
    const QByteArray blue = Encoded(Plain(16, 8, Qt::blue), "JPG");
    // Raw bytes holding braces and backslashes, which only \\bin keeps apart from RTF.
    const QByteArray emf = QByteArray("\x01\x00\x00\x00{}\\\x7f\xff", 9);
    QByteArray lines; // hex in lines of 64 digits, upper case
    for (qsizetype i = 0; i < red.size(); i += 32)
        lines += "\r\n" + red.mid(i, 32).toHex().toUpper();
    QByteArray wide = Encoded(Plain(5000, 1, Qt::green), "PNG"); // past the widest picture
    QByteArray broken = red.left(30);
    struct TCase {
        const char *Name;
        std::vector<QByteArray> Groups;
        // The text before, between and after the groups, one more than them.
        std::vector<QByteArray> Text;
    };
    std::vector<TCase> cases = {
        {"PNG and JPEG as raw bytes",
         {"{\\pict\\pngblip\\picw6\\pich6\\picwgoal180\\pichgoal180" + Bin(red) + "}",
          "{\\pict\\jpegblip\\picw16\\pich8 " + Bin(blue) + "}"},
         {"a", "b", "c"}},
        {"PNG as hex in lines and in one run",
         {"{\\pict\\pngblip\\picw6\\pich6" + lines + "\r\n}", "{\\pict\\pngblip " + Hex(red) + "}"},
         {"a", " ", ""}},
        {"metafile, bitmap, EMF as raw bytes, unknown kind, broken, too wide",
         {"{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal900\\pichgoal450 " + Hex(Wmf) + "}",
          "{\\pict\\dibitmap0\\wbmbitspixel24\\picw2\\pich2\r\n28000000020000000200000001001800}",
          "{\\pict\\emfblip\\picw100\\pich100" + Bin(emf) + "}", "{\\pict\\picw10\\pich10 0102}",
          "{\\pict\\pngblip " + Hex(broken) + "}", "{\\pict\\pngblip " + Hex(wide) + "}"},
         {"", "1", "2", "3", "4", "5", "6"}},
        {"in a table's cells, in formatted groups, in Word's container, nested",
         {"{\\pict\\pngblip\\picwgoal90\\pichgoal90 " + Hex(red) + "}",
          "{\\pict\\wmetafile8\\picw100\\pich100 " + Hex(Wmf) + "}",
          "{\\pict{\\*\\picprop{\\sp{\\sn x}{\\sv 1}}}\\pngblip " + Bin(red) + "}",
          "{\\pict\\wmetafile8\\picw100 {\\pict\\pngblip 0102}" + Hex(Wmf) + "}"},
         {"\\trowd\\cellx2000\\cellx4000\\pard\\intbl ", "\\cell {\\b x{\\i ",
          "}}\\cell\\row\\pard {\\*\\shppict", "}{\\nonshppict{\\pict\\wmetafile8 " + Hex(Wmf) + "}} ", "."}},
    };
    // More pictures than a document shows: those past the limit stay too.
    TCase many{"past the pictures a document shows", {}, {""}};
    for (int i = 0; i < rtf::MaxPictures + 6; ++i) {
        const QByteArray png = Png(4, 4, QColor(i, 0, 255 - i));
        many.Groups.push_back("{\\pict\\pngblip\\picw4\\pich4 " + (i % 2 ? Bin(png) : Hex(png)) + "}");
        many.Text.push_back(QByteArray::number(i));
    }
    cases.push_back(many);

    int row = 1;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(c.Text.size(), c.Groups.size() + 1);
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + c.Text[0];
        for (size_t i = 0; i < c.Groups.size(); ++i)
            rtf += c.Groups[i] + c.Text[i + 1];
        rtf += "}";
        const QString cell = rtf::BytesToCell(rtf);
        Grid->SetCells(1, row, cell);
        const TRead before = ReadCell(cell);
        ASSERT_TRUE(before.Rtf);
        const QImage paintedBefore = Painted(row);

        TypeAtEndAndStore(row);
        ASSERT_FALSE(Shown()) << "the edit was stored";
        const QString stored = Grid->Cells(1, row);
        ASSERT_TRUE(stored.contains(u'!')) << "the edit was stored";
        const std::vector<qsizetype> at = PlacesOf(stored, c.Groups);
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_GE(at[i], 0) << "group " << i << " not there as it came, or out of order: "
                                << c.Groups[i].left(80).toStdString();
        qsizetype groups = 0;
        for (const QByteArray &g : c.Groups)
            groups += PictureGroupsIn(rtf::BytesToCell(g));
        EXPECT_EQ(PictureGroupsIn(stored), groups) << "no picture group besides them";
        const TRead after = ReadCell(stored);
        EXPECT_TRUE(after.Rtf);
        EXPECT_EQ(after.Pictures, before.Pictures);
        EXPECT_EQ(after.Text, before.Text + u'!');
        // Painted as before: the typed character aside, at the end.
        const QImage paintedAfter = Painted(row);
        EXPECT_EQ(PixelsOf(paintedAfter, Qt::red), PixelsOf(paintedBefore, Qt::red));
        EXPECT_EQ(PixelsOf(paintedAfter, Qt::blue), PixelsOf(paintedBefore, Qt::blue));

        // The cell stored again as it now stands.
        TypeAtEndAndStore(row);
        const QString again = Grid->Cells(1, row);
        for (qsizetype i : PlacesOf(again, c.Groups))
            EXPECT_GE(i, 0);
        ++row;
        if (row >= Grid->RowCount())
            Grid->SetRowCount(row + 1);
    }
}

// Item (a) of the report: two PNGs of 20 MB as raw bytes, shown. Written
// back as hex they took 81 MB, past what a cell reads (64 MB), and from then
// on the cell showed its RTF source. They stay raw bytes, the cell about its
// size, painted with its pictures. The same in small: a cell bounded at
// 4 MB, two PNGs of 1.25 MB, whose hex would take 5 MB.
TEST_F(RichCellPictures, PicturesOfMegabytesAsRawBytesStayRawBytes)
{
    const TCellBytesBound bound(4 << 20);
    const QByteArray first = PngOfSize(Qt::red, 5 << 18);
    const QByteArray second = PngOfSize(Qt::blue, 5 << 18);
    ASSERT_GT(2 * (first.size() + second.size()), rtf::CellMaxBytes()) << "as hex they pass the bound";
    const std::vector<QByteArray> groups = {"{\\pict\\pngblip\\picw16\\pich16\\picwgoal600\\pichgoal600" + Bin(first) + "}",
                                            "{\\pict\\pngblip\\picw16\\pich16\\picwgoal600\\pichgoal600" + Bin(second) + "}"};
    const QString cell = rtf::BytesToCell("{\\rtf1 a" + groups[0] + "b" + groups[1] + "c}");
    Grid->SetCells(1, 1, cell);
    const int redBefore = PixelsOf(Painted(1), Qt::red);
    const int blueBefore = PixelsOf(Painted(1), Qt::blue);
    ASSERT_GT(redBefore, 1000) << "the pictures show";
    ASSERT_GT(blueBefore, 1000);

    TypeAtEndAndStore(1);
    ASSERT_FALSE(Shown());
    const QString stored = Grid->Cells(1, 1);
    EXPECT_LT(stored.size(), cell.size() + 1024) << stored.size();
    const std::vector<qsizetype> at = PlacesOf(stored, groups);
    EXPECT_GE(at[0], 0);
    EXPECT_GE(at[1], 0);
    const TRead after = ReadCell(stored);
    EXPECT_TRUE(after.Rtf) << "read as RTF, not shown as its source";
    EXPECT_EQ(after.Pictures.size(), 2);
    EXPECT_EQ(PixelsOf(Painted(1), Qt::red), redBefore);
    EXPECT_EQ(PixelsOf(Painted(1), Qt::blue), blueBefore);
}

// Thousands of metafiles came back as the 64 a read shows (rtf::MaxPictures).
// Every one comes back, each in its place between the characters around
// it: a thousand, far past the 64, show it as well as the 20,000 of the
// report did.
TEST_F(RichCellPictures, ThousandsOfMetafilesAllComeBackInTheirPlaces)
{
    constexpr int count = 1000;
    static_assert(count > 10 * rtf::MaxPictures);
    std::vector<QByteArray> groups;
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i) {
        QByteArray wmf = Wmf;
        wmf.replace(20, 4, QByteArray::number(1000 + i % 9000).left(4));
        groups.push_back("{\\pict\\wmetafile8\\picw100\\pich100 " + Hex(wmf) + "}");
        rtf += groups.back() + (i % 100 == 99 ? "\\par " : "x");
    }
    rtf += "}";
    const QString cell = rtf::BytesToCell(rtf);
    Grid->SetCells(1, 1, cell);
    TypeAtEndAndStore(1);
    ASSERT_FALSE(Shown());
    const QString stored = Grid->Cells(1, 1);
    ASSERT_TRUE(stored.contains(u'!'));
    EXPECT_EQ(PictureGroupsIn(stored), count);
    const std::vector<qsizetype> at = PlacesOf(stored, groups);
    EXPECT_EQ(std::count(at.begin(), at.end(), -1), 0);
    // Each between its own characters: the text between two pictures is the one written there.
    for (size_t i = 0; i + 1 < at.size(); i += 47) {
        const QString between = stored.mid(at[i] + groups[i].size(), at[i + 1] - at[i] - groups[i].size());
        EXPECT_TRUE(between.contains(i % 100 == 99 ? QStringLiteral("\\par") : QStringLiteral("x"))) << i;
    }
    EXPECT_EQ(ReadCell(stored).Text, ReadCell(cell).Text + u'!');
}

// What the user deletes goes: a picture shown, one past the limit, and all
// of them with the text.
TEST_F(RichCellPictures, APictureTheUserDeletesIsGone)
{
    const QByteArray shown = "{\\pict\\pngblip " + Hex(Png(6, 6, Qt::red)) + "}";
    const QByteArray kept = "{\\pict\\wmetafile8\\picw100\\pich100 " + Hex(Wmf) + "}";
    Grid->SetCells(1, 1, rtf::BytesToCell("{\\rtf1 a" + shown + "b" + kept + "c}"));
    OpenAt(1);
    ASSERT_TRUE(Shown());
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Right);
    Key(Qt::Key_Delete);
    Store();
    ASSERT_FALSE(Shown());
    QString stored = Grid->Cells(1, 1);
    EXPECT_FALSE(stored.contains(QLatin1StringView(shown)));
    EXPECT_TRUE(stored.contains(QLatin1StringView(kept)));
    EXPECT_EQ(ReadCell(stored).Text, QStringLiteral("ab\ufffcc"));

    // Past the pictures a document shows, a picture takes no room: deleted with the character after it.
    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < rtf::MaxPictures; ++i)
        many += shown;
    Grid->SetCells(1, 2, rtf::BytesToCell(many + "a" + kept + "b}"));
    OpenAt(2);
    ASSERT_TRUE(Shown());
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    Store();
    stored = Grid->Cells(1, 2);
    EXPECT_EQ(PictureGroupsIn(stored), rtf::MaxPictures);
    EXPECT_FALSE(stored.contains(QLatin1StringView(kept))) << "the metafile past the limit went with the b";

    OpenAt(1);
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("x"));
    Store();
    stored = Grid->Cells(1, 1);
    EXPECT_EQ(PictureGroupsIn(stored), 0);
    EXPECT_EQ(ReadCell(stored).Text, QStringLiteral("x"));
}

// An edit the cell would lose by is refused with a word to the user, and
// the cell keeps its text: a cell the editor shows only the start of (its
// RTF past the editor's pieces), and one whose RTF would pass what a cell
// reads. The editor's bounds are lowered to a sixteenth (the bounds a
// text is measured against here are the ones in force); a text of 100,000
// characters is edited with the default ones.
TEST_F(RichCellPictures, AnEditTheCellWouldLoseByIsRefusedAndTheCellKept)
{
    TScopedMessageBoxes boxes;
    std::optional<TEditBounds> lowered(std::in_place, rtf::MaxEditPieces / 16, rtf::MaxEditCharacters / 16);
    ASSERT_EQ(rtf::EditPieces(), rtf::MaxEditPieces / 16);
    QByteArray pieces = "{\\rtf1 ";
    for (int i = 0; i < rtf::EditPieces(); ++i)
        pieces += "\\par ";
    const QString tooManyPieces = rtf::BytesToCell(pieces + "end}");
    Grid->SetCells(1, 1, tooManyPieces);
    TypeAtEndAndStore(1);
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(1, 1), tooManyPieces);
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text,
              QStringLiteral("The cell's text is larger than the rich-text editor can show. The cell keeps its text."));
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
    // Left unchanged, the cell is no edit to refuse.
    OpenAt(1);
    Store();
    QApplication::processEvents();
    EXPECT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(Grid->Cells(1, 1), tooManyPieces);

    // A cell that is no RTF is edited as plain text up to the editor's own
    // bounds: a note of 5 KB, 1,000 Cyrillic letters (shown as letters, not
    // as their escapes), 100,000 characters, and one character or one
    // paragraph short of the bounds are stored whole with the typed
    // character. One character or one paragraph more shows only in part and
    // is refused. A text that starts like RTF (no reader takes it) shows as
    // its bytes, each letter past U+00FF as its escape: its bytes are
    // bounded too, so a text of fewer characters than the bound whose bytes
    // pass it is refused.
    const QString note = QStringLiteral("Pumpe 3, Vorlauf S\u00FCd.\r\n").repeated(250);
    const qsizetype most = rtf::EditCharacters();
    const QString cyrillic = QString(1000, QChar(0x0416));
    const QString escapedOver = QStringLiteral("{\\x ") + QString(most / 7 + 1, QChar(0x0416));
    const QString escapedUnder = QStringLiteral("{\\x ") + QString(most / 10, QChar(0x0416));
    struct TPlain
    {
        const char *What;
        QString Cell;
        bool Whole;
        QString Shown; // the editor's text as it opens (as the cell for a plain text)
        bool DefaultBounds = false;
    } const plains[] = {
        {"a 5 KB note", note, true, note},
        {"Cyrillic letters", cyrillic, true, cyrillic},
        {"100,000 characters", QString(100'000, u'p'), true, QString(100'000, u'p'), true},
        {"the bound's characters", QString(most, u'q'), true, QString(most, u'q')},
        {"past the characters", QString(most + 1, u'r'), false, QString()},
        {"the bound's paragraphs", QStringLiteral("a\r\n").repeated(rtf::EditPieces() - 1) + u'a', true, QString()},
        {"past the paragraphs", QStringLiteral("b\n").repeated(rtf::EditPieces()) + u'b', false, QString()},
        {"escapes past the bytes", escapedOver, false, QString()},
        {"escapes under the bytes", escapedUnder, true, QString::fromLatin1(rtf::CellBytes(escapedUnder))},
    };
    ASSERT_LT(escapedOver.size(), most);
    ASSERT_GT(rtf::CellBytes(escapedOver).size(), most);
    for (const TPlain &k : plains) {
        SCOPED_TRACE(k.What);
        if (k.DefaultBounds)
            lowered.reset();
        else if (!lowered)
            lowered.emplace(rtf::MaxEditPieces / 16, rtf::MaxEditCharacters / 16);
        boxes.Calls.clear();
        Grid->SetCells(1, 2, k.Cell);
        OpenAt(2);
        ASSERT_TRUE(Shown());
        if (!k.Shown.isEmpty()) {
            QString shown = static_cast<TLoomRichEdit *>(CellEditorsOf(*Grid).Control(edRichEdit))->Document()->toPlainText();
            shown.replace(u'\n', QStringLiteral("\r\n"));
            EXPECT_TRUE(shown == k.Shown) << "the editor shows the text whole, as its characters";
        }
        Key(Qt::Key_End, Qt::ControlModifier);
        TypeText(QStringLiteral("!"));
        Store();
        QApplication::processEvents();
        if (k.Whole) {
            QString stored = ReadCell(Grid->Cells(1, 2)).Text;
            stored.replace(u'\n', QStringLiteral("\r\n"));
            const QString expected = (k.Shown.isEmpty() ? k.Cell : k.Shown) + u'!';
            EXPECT_TRUE(stored == expected) << "stored whole: " << stored.size() << " of " << expected.size();
            EXPECT_TRUE(boxes.Calls.empty());
        } else {
            EXPECT_TRUE(Grid->Cells(1, 2) == k.Cell) << "the cell keeps its text";
            ASSERT_EQ(boxes.Calls.size(), 1u);
            EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("The cell's text is larger than the rich-text editor can "
                                                          "show. The cell keeps its text."));
        }
    }
    boxes.Calls.clear();

    // A picture group of raw bytes as large as the cell's RTF allows: an
    // edit writing exactly the bound (64 MB; here lowered to 1 MB, which the
    // editor must read as it reads the 64 MB) is stored, one byte more is
    // refused.
    const TCellBytesBound bound(1 << 20);
    const auto cellWithGroupOf = [](qsizetype size) {
        QByteArray bytes = "{\\rtf1 a{\\pict\\wmetafile8\\bin" + QByteArray::number(size).rightJustified(8, '0') + ' ';
        bytes += QByteArray(size, '\x01');
        bytes += "}b}";
        return rtf::BytesToCell(bytes);
    };
    Grid->SetCells(1, 3, cellWithGroupOf(10));
    TypeAtEndAndStore(3);
    const qsizetype written = Grid->Cells(1, 3).size();
    ASSERT_TRUE(Grid->Cells(1, 3).contains(u'!'));
    for (const qsizetype extra : {0, 1}) {
        SCOPED_TRACE(extra);
        const QString cell = cellWithGroupOf(10 + rtf::CellMaxBytes() - written + extra);
        Grid->SetCells(1, 3, cell);
        TypeAtEndAndStore(3);
        QApplication::processEvents();
        const QString stored = Grid->Cells(1, 3);
        if (extra == 0) {
            EXPECT_EQ(stored.size(), rtf::CellMaxBytes());
            EXPECT_TRUE(stored.endsWith(QStringLiteral("b!}}\r\n")));
            EXPECT_TRUE(boxes.Calls.empty());
        } else {
            EXPECT_TRUE(stored == cell) << "the cell keeps its text";
            ASSERT_EQ(boxes.Calls.size(), 1u);
            EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("The rich text would take 1048577 bytes of RTF, more than the "
                                                          "1048576 a cell can hold. The cell keeps its text."));
        }
    }
}

} // namespace
} // namespace rich_cell_pictures
