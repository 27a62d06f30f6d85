// TLoomStringGrid: rich cell texts. A cell whose text starts with "{\" holds
// RTF, one byte per character; the grid's hidden rich edit converts it for
// painting (the documents are kept, see TRichCellCache), and the in-place
// rich edit edits it.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/edit/rich_paint_whole_text.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "controls/grid/paint/rich_cell_cache.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Two megabytes: in their costliest shape (groups nested hundreds of
// thousands deep, each setting a format) under a second's read.
constexpr qsizetype DefaultRichPaintReadBytes = qsizetype(2) << 20;
qsizetype gRichPaintReadBytes = DefaultRichPaintReadBytes;
bool gRichPaintLaysOutWholeText = false;

TLoomRichEdit *MakeHiddenRichEdit(TLoomStringGrid &Grid)
{
    auto *rich = new TLoomRichEdit(&Grid);
    rich->SetParent(&Grid);
    rich->SetVisible(false);
    rich->SetEnabled(false);
    return rich;
}

} // namespace

qsizetype TLoomStringGrid::RichPaintReadBytes() { return gRichPaintReadBytes; }

void TLoomStringGrid::SetRichPaintReadBytes(qsizetype Value)
{
    gRichPaintReadBytes = Value > 0 ? Value : DefaultRichPaintReadBytes;
}

bool richpaint::LaysOutWholeText() { return gRichPaintLaysOutWholeText; }

void richpaint::SetLaysOutWholeText(bool Value) { gRichPaintLaysOutWholeText = Value; }

TLoomRichEdit *TLoomStringGrid::RichEdit()
{
    if (!FRichConverter) {
        FRichConverter = MakeHiddenRichEdit(*this);
        FRichConverter->SetBounds(0, 0, 0, 0);
    }
    return FRichConverter;
}

TLoomRichEdit *TLoomStringGrid::InplaceRichEdit()
{
    if (!FInplaceRich) {
        FInplaceRich = MakeHiddenRichEdit(*this);
        FInplaceRich->OnSelectionChange = [this](TObject *) {
            if (OnRichEditSelectionChange && !Destroying())
                OnRichEditSelectionChange(this);
        };
    }
    return FInplaceRich;
}

void TLoomStringGrid::CellToRich(int ACol, int ARow, TLoomRichEdit *RichEditor)
{
    if (!RichEditor)
        return;
    const QString text = ACol >= 0 && ARow >= 0 && ACol < TotalColCount() && ARow < RowCount() ? Cells(ACol, ARow)
                                                                                                 : QString();
    if (text.isEmpty())
        RichEditor->Clear();
    else
        RichEditor->LoadCellRtf(text);
}

QString TLoomStringGrid::RichToString(TLoomRichEdit *RichEditor)
{
    if (!RichEditor || Destroying())
        return QString();
    return rtf::BytesToCell(RichEditor->SaveRtf());
}

void TLoomStringGrid::RichToCell(int ACol, int ARow, TLoomRichEdit *RichEditor)
{
    if (ACol < 0 || ARow < 0 || ACol >= TotalColCount() || ARow >= RowCount())
        return;
    SetCells(ACol, ARow, RichToString(RichEditor));
}

namespace {

// What reading one rich cell may cost a paint (see rtf::TReadLimits). A cell
// shows a few lines: it is read as far as it can show, its start, up to
// these bounds. Its bytes may be as many as any document's (a pasted
// screenshot takes megabytes at once); its pictures (four million pixels
// together at most) are kept at the size they are shown at, and only as far
// as the cell shows them.
rtf::TReadLimits PaintLimits()
{
    rtf::TReadLimits limits;
    limits.Pieces = 1024;
    limits.Characters = 256 * 1024;
    limits.CutAtLimits = true;
    // Groups, control words and hidden text (pictures' data aside) as far
    // as a read stays well under two seconds in their costliest shape: a
    // text after a word processor's header, a table of 100,000 fonts, a
    // megabyte of an ignorable group or 300,000 nested groups shows as the
    // editor shows it; a text past more shows what came before it.
    limits.ReadBytes = TLoomStringGrid::RichPaintReadBytes();
    limits.PicturePixels = qint64(1) << 22;
    limits.ShownSizePictures = true;
    return limits;
}

// The characters a room of Room pixels can show, at most: two on each of
// its pixel rows for each pixel of its width (no font shows more; the
// smallest RTF writes, a point, is more than a pixel tall). Laying a text
// out costs up to the square of its characters (a word longer than a
// line), so a cell lays out only what it can show. An invalid room: as
// many as any cell.
qsizetype ShownCharacters(QSize Room)
{
    const qsizetype most = PaintLimits().Characters;
    if (!Room.isValid())
        return most;
    return std::min(most, qsizetype(2) * Room.width() * Room.height());
}

// The characters a room shows in Font, the document's own: its lines,
// and two more, of as many of its narrowest glyphs as the width holds, and
// a few more. Most documents show no smaller letters; one that does is
// read again with more (see ShowsWhatItCan). What is read so is cut to what
// the document's own letters show before it is laid out (LikelyShownEnd):
// reading a few characters more costs next to nothing, laying them out
// does (a pasted blob of base64 in letters three times as wide as an "i").
qsizetype LikelyShownCharacters(QSize Room, const QFont &Font)
{
    if (!Room.isValid())
        return ShownCharacters(Room);
    // Measured once while the font stays the same: every paint asks.
    static QString measured;
    static int narrowest = 1, lineSpacing = 1;
    if (const QString key = Font.key(); key != measured) {
        const QFontMetrics fm(Font);
        narrowest = fm.horizontalAdvance(QLatin1Char(' '));
        for (const QChar c : {u'i', u'l', u'.', u'|', u'\'', u'1'})
            narrowest = std::min(narrowest, fm.horizontalAdvance(c));
        narrowest = std::max(1, narrowest);
        lineSpacing = std::max(1, fm.lineSpacing());
        measured = key;
    }
    const qsizetype lines = Room.height() / lineSpacing + 2;
    const qsizetype perLine = Room.width() / narrowest + 8;
    return std::min(ShownCharacters(Room), lines * perLine);
}

// Where the text of Doc likely ends that lines Width wide show down to
// Height, and two lines more (ShowsWhatItCan asks for the last two below
// it): measured by the document's own letters, the advance of each run's
// first ones and the height of its font, line by line as if a line broke
// anywhere (a line broken at a space holds less, so it takes no more of
// the text), and a tenth more. A text whose letters turn narrower than its
// first ones may fall short: it is read again. -1: no estimate (a table or
// a picture, or no room), the text as read.
int LikelyShownEnd(const QTextDocument &Doc, int Width, int Height)
{
    if (Width <= 0 || Height <= 0 || !Doc.rootFrame()->childFrames().isEmpty())
        return -1;
    constexpr qsizetype Sample = 32;
    qreal top = 0; // of the line being filled
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
        qreal left = Width; // on the line being filled
        qreal height = 0;   // of the line being filled
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (format.objectType() != QTextFormat::NoObject)
                return -1;
            const QFontMetricsF fm(format.font());
            const QString text = f.text();
            // Letter by letter: shaping even a few of them costs several
            // times as much, and a letter's neighbours move it a pixel at
            // most.
            const qsizetype sample = std::min(Sample, text.size());
            qreal advance = 0;
            for (qsizetype k = 0; k < sample; ++k)
                advance += fm.horizontalAdvance(text[k]);
            advance = sample > 0 ? advance / qreal(sample) : 0;
            height = std::max(height, fm.height());
            if (advance <= 0)
                continue;
            for (qsizetype at = 0; at < text.size();) {
                const qsizetype fits = std::max<qsizetype>(1, qsizetype(left / advance));
                if (fits >= text.size() - at) {
                    left -= advance * qreal(text.size() - at);
                    break;
                }
                // The line is full: the next one starts below it.
                at += fits;
                top += height;
                if (top >= Height + height) {
                    // Two lines start at Height or below: the second one
                    // full, and a tenth more.
                    const qsizetype end = f.position() + at + qsizetype(Width / advance) + 1;
                    return int(std::min<qsizetype>(end + end / 10, f.position() + text.size()));
                }
                left = Width;
                height = fm.height();
            }
        }
        top += height;
    }
    return -1;
}

// Cuts Doc's text at At where that lies in its last paragraph (where the
// read stopped): the characters after At would only be laid out. (A cut
// across paragraphs would join them.) The characters cut.
qsizetype CutAt(QTextDocument &Doc, int At)
{
    const QTextBlock last = Doc.lastBlock();
    const int end = last.position() + last.length() - 1;
    if (At < last.position() || At >= end)
        return 0;
    // (In an edit block a cursor does not look for its place on a line,
    // which would lay the paragraph out.)
    QTextCursor c(&Doc);
    c.beginEditBlock();
    c.setPosition(At);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    return end - At;
}

// Whether a document cut at a limit shows in a room what the whole text
// would: the line its last character stands in, and the one before it,
// start at Height or below. Lines above them are laid out as in the whole
// text (the words that end them lie before the cut), and the one before the
// last may take in a shorter last word of the cut. Judged by the layout the
// document has, at the width it is drawn at (a narrower cell has more
// lines: it shows what it can there too). A table lays its columns out by
// all of its rows: a document with one is never judged so.
bool ShowsWhatItCan(QTextDocument &Doc, int Height)
{
    if (Height <= 0 || Doc.textWidth() <= 0 || !Doc.rootFrame()->childFrames().isEmpty())
        return false;
    QAbstractTextDocumentLayout *layout = Doc.documentLayout();
    std::vector<qreal> tops; // of the last lines, the last first
    for (QTextBlock b = Doc.lastBlock(); b.isValid() && tops.size() < 2; b = b.previous()) {
        const qreal top = layout->blockBoundingRect(b).top();
        const QTextLayout *lines = b.layout();
        if (!lines)
            return false;
        for (int i = lines->lineCount() - 1; i >= 0 && tops.size() < 2; --i)
            tops.push_back(top + lines->lineAt(i).y());
    }
    return tops.size() == 2 && tops[1] >= Height;
}

// Past the byte bound only the text's start is shown, so only its start is
// kept and compared.
QString PaintText(const QString &Text)
{
    return Text.size() > rtf::CellMaxBytes() ? Text.left(rtf::CellMaxBytes() + 1) : Text;
}

// A cell's room for pictures, rounded up so that a column or row sized a
// few pixels at a time does not read its cells again at every step.
constexpr int RoomStep = 64;
QSize PictureRoom(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return QSize();
    const auto up = [](int v) { return (v + RoomStep - 1) / RoomStep * RoomStep; };
    return QSize(up(Width), up(Height));
}

// An empty document that reads and lays out as the hidden rich edit's does
// (its font, text option, indents, margin), for a paint to read a cell
// into. Not the rich edit's own: an edit's document is laid out again at
// every change while it is read, at the hidden edit's width of nothing (a
// long word a letter a line), and then copied; this one is laid out once,
// when it is painted.
std::unique_ptr<QTextDocument> EmptyLike(const QTextDocument &Editor)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(Editor.defaultFont());
    doc->setDefaultTextOption(Editor.defaultTextOption());
    if (!Editor.defaultStyleSheet().isEmpty())
        doc->setDefaultStyleSheet(Editor.defaultStyleSheet());
    doc->setIndentWidth(Editor.indentWidth());
    doc->setUseDesignMetrics(Editor.useDesignMetrics());
    doc->setDocumentMargin(Editor.documentMargin());
    return doc;
}

// Makes a copy of a read document the one a paint keeps: its pictures drawn
// as kept, without the bytes they were read with (which only a save needs),
// laid out once, at the Width it is drawn at (0: none yet). Whether a
// picture was kept only in part.
bool MakePaintCopy(QTextDocument &Doc, int Width)
{
    // Every change to a laid-out document lays it out again (even a width
    // set to the one it has): the layout waits for the last of them.
    Doc.setLayoutEnabled(false);
    Doc.setUndoRedoEnabled(false);
    Doc.setDocumentMargin(0);
    std::vector<std::pair<int, QTextImageFormat>> pictures;
    bool cut = false;
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat()) {
                cut = cut || f.boolProperty(rtf::PictureCutProperty);
                if (f.hasProperty(rtf::PictureDataProperty))
                    pictures.emplace_back(it.fragment().position(), f.toImageFormat());
            }
    for (auto &[at, f] : pictures) {
        QTextCursor c(&Doc);
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
        f.clearProperty(rtf::PictureDataProperty);
        c.setCharFormat(f);
    }
    rtf::DrawPicturesAsKept(Doc);
    if (Width > 0)
        Doc.setTextWidth(Width);
    Doc.setLayoutEnabled(true);
    return cut;
}

} // namespace

QTextDocument *TLoomStringGrid::RichTextDocument(const QString &Text, const QColor &Tint, int Width, int Height,
                                                 int Paint)
{
    if (!FRichCells)
        FRichCells = std::make_unique<TRichCellCache>();
    TLoomRichEdit *rich = RichEdit();
    const QFont font = rich->Document()->defaultFont();
    const QString key = PaintText(Text);
    const QSize room = PictureRoom(Width, Height);
    // A document whose text was cut serves the cells it was cut for, and
    // those narrower or lower.
    const QSize shown = room.isValid() ? QSize(Width, Height) : QSize();
    if (QTextDocument *kept = FRichCells->Find({key, font, Tint, shown}, Paint))
        return kept;
    std::unique_ptr<QTextDocument> doc;
    if (Tint.isValid()) {
        // The same document with every character in the tint: a copy of
        // the one in its own colours, which is read only once for both,
        // kept for the same room.
        QTextDocument *own = RichTextDocument(key, QColor(), Width, Height, Paint);
        const bool cut = FRichCells->IsCut(own);
        const QSize ownRoom = FRichCells->Area(own);
        doc.reset(own->clone());
        doc->setUndoRedoEnabled(false);
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setForeground(Tint);
        all.mergeCharFormat(f);
        MakePaintCopy(*doc, Width);
        FRichCellCharactersLaidOut += doc->characterCount() - 1;
        return FRichCells->Keep({key, font, Tint, ownRoom}, cut, std::move(doc), Paint);
    }
    // Read by the hidden rich edit, as a cell to edit is; the paint keeps a
    // copy. First only as many characters as the room likely shows, cut to
    // what the document's own letters show there before it is laid out;
    // where the letters are smaller and the cut shows, more, up to all the
    // room can show.
    ++FRichCellReads;
    rtf::TReadLimits limits = PaintLimits();
    const qsizetype most = gRichPaintLaysOutWholeText ? limits.Characters : ShownCharacters(room);
    limits.ShownArea = room;
    limits.Characters = gRichPaintLaysOutWholeText ? most : LikelyShownCharacters(room, font);
    bool cutToLetters = !gRichPaintLaysOutWholeText;
    bool textCut = false, picturesCut = false;
    while (true) {
        rtf::TReadReport report;
        doc = EmptyLike(*rich->Document());
        rtf::ReadCellRtf(key, *doc, limits, &report);
        FRichPictureDecodes += report.PicturesDecoded;
        FRichCellCharactersMade += report.CellCharactersMade;
        textCut = report.TextCut;
        qsizetype cutAgain = 0;
        if (textCut && cutToLetters)
            cutAgain = CutAt(*doc, LikelyShownEnd(*doc, Width, Height));
        FRichCellCharactersLaidOut += std::max<qsizetype>(0, report.Characters - cutAgain);
        picturesCut = MakePaintCopy(*doc, room.isValid() ? Width : 0);
        if (!textCut || ShowsWhatItCan(*doc, Height))
            break;
        // Cut short of what the room shows: the same read again as it came
        // (the letters turned narrower); read whole, by the characters (not
        // by its pieces or bytes) short of what the room can show: more.
        if (cutAgain > 0) {
            cutToLetters = false;
            continue;
        }
        if (limits.Characters >= most || report.Characters < limits.Characters)
            break;
        limits.Characters = std::min(most, 4 * limits.Characters);
    }
    // A document cut to a room serves only the rooms it covers.
    return FRichCells->Keep({key, font, Tint, textCut ? shown : room}, picturesCut || textCut, std::move(doc),
                            Paint);
}

QTextDocument *TLoomStringGrid::RichCellDocument(int ACol, int ARow)
{
    const QString text = ACol >= 0 && ARow >= 0 && ACol < TotalColCount() && ARow < RowCount() ? Cells(ACol, ARow)
                                                                                                 : QString();
    // The one a paint kept, whatever its room; else one for the cell's room.
    if (FRichCells)
        if (QTextDocument *kept =
                FRichCells->Find({PaintText(text), RichEdit()->Document()->defaultFont(), QColor(), QSize()}))
            return kept;
    const int dc = ACol >= 0 && ACol < TotalColCount() ? DisplColIndex(ACol) : -1;
    const bool shown = dc >= 0 && dc < ColCount() && ARow >= 0 && ARow < RowCount();
    return RichTextDocument(text, QColor(), shown ? ColWidths(dc) : 0, shown ? RowHeights(ARow) : 0, -1);
}

qint64 TLoomStringGrid::RichCellCharactersHashed() const { return FRichCells ? FRichCells->HashedCharacters() : 0; }

void TLoomStringGrid::PaintRichCell(int ACol, int ARow, const TRect &ARect, TCanvas &Canvas)
{
    if (Designing() || !Canvas.Painter())
        return;
    const int m = XYOffset().X;
    const int w = ARect.Width() - 2 * m;
    const int h = ARect.Height() - 2 * m;
    if (w <= 0 || h <= 0)
        return;

    // A selected cell (not the focused one) shows its text in the selection
    // text colour, unless the rich text keeps its own colours.
    const int dc = DisplColIndex(ACol);
    const bool focused = dc == Col() && ARow == Row() && GridFocused() && !Options().Contains(goDrawFocusSelected);
    QColor tint;
    if (!focused && dc >= 0 && IsSelected(dc, ARow) && !FSelectionRTFKeep && SelectionTextColor() != clNone)
        tint = TColorToQColor(SelectionTextColor());
    const QString text = ACol >= 0 && ARow >= 0 && ACol < TotalColCount() && ARow < RowCount() ? Cells(ACol, ARow)
                                                                                                 : QString();
    // Painted on the grid's own canvas, the cell is on screen (the cache
    // keeps what the screen shows); elsewhere (a picture of the grid, a
    // print) it is not.
    QTextDocument *doc = RichTextDocument(text, tint, w, h, &Canvas == this->Canvas() ? PaintID() : -1);

    QPainter *p = Canvas.Painter();
    p->save();
    p->translate(ARect.Left + m, ARect.Top + m);
    const QRectF clip(0, 0, w, h);
    p->setClipRect(clip, Qt::IntersectClip);
    // (Setting the width lays the whole document out again, even the same
    // width. A document is laid out at the width it was read for: another
    // is a narrower cell that a document kept for a wider one serves.)
    if (doc->textWidth() != w) {
        doc->setTextWidth(w);
        FRichCellCharactersLaidOut += doc->characterCount() - 1;
    }
    doc->drawContents(p, clip);
    p->restore();
}
