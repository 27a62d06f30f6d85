// TLoomStringGrid: rich cell texts. A cell whose text starts with "{\" holds
// RTF, one byte per character; the grid's hidden rich edit converts it for
// painting (the documents are kept, see TRichCellCache), and the in-place
// rich edit edits it.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/files/rtf_codec.h"
#include "controls/grid/paint/rich_cell_cache.h"

#include <QPainter>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <vector>

namespace {

TLoomRichEdit *MakeHiddenRichEdit(TLoomStringGrid &Grid)
{
    auto *rich = new TLoomRichEdit(&Grid);
    rich->SetParent(&Grid);
    rich->SetVisible(false);
    rich->SetEnabled(false);
    return rich;
}

} // namespace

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
    // A megabyte of groups, control words and hidden text (pictures' data
    // aside): a cell's text and a word processor's header before it fit
    // many times; a text past more shows what came before it.
    limits.ReadBytes = qsizetype(1) << 20;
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
        // keeps a copy.
        ++FRichCellReads;
        rtf::TReadLimits limits = PaintLimits();
        limits.ShownArea = room;
        limits.Characters = ShownCharacters(room);
        rtf::TReadReport report;
        {
            const QSignalBlocker block(rich->Widget());
            rtf::ReadCellRtf(key, *rich->Document(), limits, &report);
        }
        FRichPictureDecodes += report.PicturesDecoded;
        FRichCellCharactersMade += report.CellCharactersMade;
        textCut = report.TextCut;
        doc.reset(rich->Document()->clone());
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
