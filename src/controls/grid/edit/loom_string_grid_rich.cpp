// TLoomStringGrid: rich cell texts. A cell whose text starts with "{\" holds
// RTF, one byte per character; the grid's hidden rich edit converts it for
// painting (the documents are kept, see TRichCellCache), and the in-place
// rich edit edits it.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/edit/rich_paint_whole_text.h"
#include "controls/grid/files/rtf_codec.h"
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
// read again with more (see ShowsWhatItCan). Laying out every character
// the room could show in the smallest font costs hundreds of times more
// where a word runs on for pages (a pasted blob of base64).
qsizetype LikelyShownCharacters(QSize Room, const QFont &Font)
{
    if (!Room.isValid())
        return ShownCharacters(Room);
    const QFontMetrics fm(Font);
    int narrowest = fm.horizontalAdvance(QLatin1Char(' '));
    for (const QChar c : {u'i', u'l', u'.', u'|', u'\'', u'1'})
        narrowest = std::min(narrowest, fm.horizontalAdvance(c));
    const qsizetype lines = Room.height() / std::max(1, fm.lineSpacing()) + 2;
    const qsizetype perLine = Room.width() / std::max(1, narrowest) + 8;
    return std::min(ShownCharacters(Room), lines * perLine);
}

// Whether a document cut at a limit shows in a room what the whole text
// would: the line its last character stands in, and the one before it,
// start below the room. Lines above them are laid out as in the whole text
// (the words that end them lie before the cut), and the one before the last
// may take in a shorter last word of the cut. Laid out at the room's width:
// a narrower cell of the same room has more lines. A table lays its columns
// out by all of its rows: a document with one is never judged so.
bool ShowsWhatItCan(QTextDocument &Doc, QSize Room)
{
    if (!Room.isValid() || !Doc.rootFrame()->childFrames().isEmpty())
        return false;
    Doc.setTextWidth(Room.width());
    QAbstractTextDocumentLayout *layout = Doc.documentLayout();
    std::vector<qreal> tops; // of the last lines, the last first
    for (QTextBlock b = Doc.lastBlock(); b.isValid() && tops.size() < 2; b = b.previous()) {
        const QTextLayout *lines = b.layout();
        if (!lines)
            return false;
        const qreal top = layout->blockBoundingRect(b).top();
        for (int i = lines->lineCount() - 1; i >= 0 && tops.size() < 2; --i)
            tops.push_back(top + lines->lineAt(i).y());
    }
    return tops.size() == 2 && tops[1] >= Room.height();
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
    doc->setDefaultStyleSheet(Editor.defaultStyleSheet());
    doc->setIndentWidth(Editor.indentWidth());
    doc->setUseDesignMetrics(Editor.useDesignMetrics());
    doc->setDocumentMargin(Editor.documentMargin());
    return doc;
}

// Makes a copy of a read document the one a paint keeps: its pictures drawn
// as kept, without the bytes they were read with (which only a save needs).
// Whether a picture was kept only in part.
bool MakePaintCopy(QTextDocument &Doc)
{
    Doc.setUndoRedoEnabled(false);
    Doc.setDocumentMargin(0);
    rtf::DrawPicturesAsKept(Doc);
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
    if (QTextDocument *kept = FRichCells->Find({key, font, Tint, room}, Paint))
        return kept;
    std::unique_ptr<QTextDocument> doc;
    bool textCut = false;
    if (Tint.isValid()) {
        // The same document with every character in the tint: a copy of
        // the one in its own colours, which is read only once for both.
        QTextDocument *own = RichTextDocument(key, QColor(), Width, Height, Paint);
        textCut = FRichCells->IsCut(own);
        doc.reset(own->clone());
        doc->setUndoRedoEnabled(false);
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setForeground(Tint);
        all.mergeCharFormat(f);
    } else {
        // Read by the hidden rich edit, as a cell to edit is; the paint
        // keeps a copy. First only as many characters as the room likely
        // shows; where the document's letters are smaller and the cut shows,
        // more, up to all the room can show.
        ++FRichCellReads;
        rtf::TReadLimits limits = PaintLimits();
        const qsizetype most = gRichPaintLaysOutWholeText ? limits.Characters : ShownCharacters(room);
        limits.ShownArea = room;
        limits.Characters = gRichPaintLaysOutWholeText ? most : LikelyShownCharacters(room, font);
        bool picturesCut = false;
        while (true) {
            rtf::TReadReport report;
            doc = EmptyLike(*rich->Document());
            rtf::ReadCellRtf(key, *doc, limits, &report);
            FRichPictureDecodes += report.PicturesDecoded;
            FRichCellCharactersMade += report.CellCharactersMade;
            FRichCellCharactersLaidOut += report.Characters;
            textCut = report.TextCut;
            picturesCut = MakePaintCopy(*doc);
            // Cut by the characters (not by its pieces or bytes) short of
            // what the room can show, and the cut would show: more.
            if (!textCut || limits.Characters >= most || report.Characters < limits.Characters
                || ShowsWhatItCan(*doc, room))
                break;
            limits.Characters = std::min(most, 4 * limits.Characters);
        }
        // A document cut to a room serves only the rooms it covers.
        return FRichCells->Keep({key, font, Tint, room}, picturesCut || textCut, std::move(doc), Paint);
    }
    // A document cut to a room serves only the rooms it covers.
    const bool cut = MakePaintCopy(*doc) || textCut;
    return FRichCells->Keep({key, font, Tint, room}, cut, std::move(doc), Paint);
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
    // (Setting the width lays the whole document out again, even the same width.)
    if (doc->textWidth() != w)
        doc->setTextWidth(w);
    doc->drawContents(p, clip);
    p->restore();
}
