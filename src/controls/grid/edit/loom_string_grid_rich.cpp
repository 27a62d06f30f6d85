// TLoomStringGrid: rich cell texts. A cell whose text starts with "{\" holds
// RTF, one byte per character; the grid's hidden rich edit converts it for
// painting, and the in-place rich edit edits it.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/files/rtf_codec.h"

#include <QPainter>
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

void TLoomStringGrid::PaintRichCell(int ACol, int ARow, const TRect &ARect, TCanvas &Canvas)
{
    if (Designing() || !Canvas.Painter())
        return;
    TLoomRichEdit *rich = RichEdit();
    CellToRich(ACol, ARow, rich);
    QTextDocument *doc = rich->Document();

    // A selected cell (not the focused one) shows its text in the selection
    // text colour, unless the rich text keeps its own colours.
    const int dc = DisplColIndex(ACol);
    const bool focused = dc == Col() && ARow == Row() && GridFocused() && !Options().Contains(goDrawFocusSelected);
    if (!focused && dc >= 0 && IsSelected(dc, ARow) && !FSelectionRTFKeep
        && SelectionTextColor() != clNone) {
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setForeground(TColorToQColor(SelectionTextColor()));
        all.mergeCharFormat(f);
    }

    const int m = XYOffset().X;
    const int w = ARect.Width() - 2 * m;
    const int h = ARect.Height() - 2 * m;
    if (w <= 0 || h <= 0)
        return;
    QPainter *p = Canvas.Painter();
    p->save();
    p->translate(ARect.Left + m, ARect.Top + m);
    const QRectF clip(0, 0, w, h);
    p->setClipRect(clip, Qt::IntersectClip);
    doc->setDocumentMargin(0);
    doc->setTextWidth(w);
    doc->drawContents(p, clip);
    p->restore();
}
