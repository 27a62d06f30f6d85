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
#include <QTextDocument>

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
    if (!FInplaceRich)
        FInplaceRich = MakeHiddenRichEdit(*this);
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
        RichEditor->LoadRtf(rtf::CellBytes(text));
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
// shows a few lines: a text beyond these bounds is not what a cell is for,
// and paints as its plain text. Its pictures (four million pixels together
// at most) are kept at the size they are shown at.
constexpr rtf::TReadLimits PaintLimits{256 * 1024, 1024, qint64(1) << 22, true};

} // namespace

QTextDocument *TLoomStringGrid::RichTextDocument(const QString &Text, const QColor &Tint)
{
    if (!FRichCells)
        FRichCells = std::make_unique<TRichCellCache>();
    TLoomRichEdit *rich = RichEdit();
    const QFont font = rich->Document()->defaultFont();
    // Past the byte bound only the text's start is shown, so only its start
    // is kept and compared.
    const QString key = Text.size() > PaintLimits.Bytes ? Text.left(PaintLimits.Bytes + 1) : Text;
    if (QTextDocument *kept = FRichCells->Find(key, font, Tint))
        return kept;
    std::unique_ptr<QTextDocument> doc;
    if (Tint.isValid()) {
        // The same document with every character in the tint: a copy of
        // the one in its own colours, which is read only once for both.
        doc.reset(RichTextDocument(key, QColor())->clone());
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
        const QByteArray bytes = rtf::CellBytes(key);
        {
            const QSignalBlocker block(rich->Widget());
            rtf::ReadRtf(bytes, *rich->Document(), PaintLimits);
        }
        doc.reset(rich->Document()->clone());
    }
    doc->setDocumentMargin(0);
    return FRichCells->Keep(key, font, Tint, std::move(doc));
}

QTextDocument *TLoomStringGrid::RichCellDocument(int ACol, int ARow)
{
    const QString text = ACol >= 0 && ARow >= 0 && ACol < TotalColCount() && ARow < RowCount() ? Cells(ACol, ARow)
                                                                                                 : QString();
    return RichTextDocument(text, QColor());
}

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
    QTextDocument *doc = RichTextDocument(text, tint);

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
