// The rich-text control of the table control: RTF in and out, the raised and
// lowered selection, the size its content asks for, and the keys that hand
// the edit back to the grid.

#include "controls/grid/edit/loom_rich_edit.h"

#include "controls/grid/edit/grid_editor_protocol.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <exception>

TLoomRichEdit::TLoomRichEdit(TLoomStringGrid *AGrid)
    : TWinControl(AGrid, new TWidgetBridge<QTextEdit>()), FGrid(AGrid)
{
    FEdit = static_cast<QTextEdit *>(Handle());
    FEdit->setAcceptRichText(false);
    FEdit->setFrameShape(QFrame::NoFrame);
    FEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FControlStyle >> csClickEvents;
    FControlStyle >> csSetCaption;
    SetTabStop(true);
    QObject::connect(FEdit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, FEdit,
                     [this](const QSizeF &) { GuardedCall(this, [this] { RequestResize(); }); });
    // A caret moved without a selection is a change of the selection too
    // (its start moved); Qt tells of the two apart, and of some moves twice.
    for (auto signal : {&QTextEdit::selectionChanged, &QTextEdit::cursorPositionChanged})
        QObject::connect(FEdit, signal, FEdit, [this] { GuardedCall(this, [this] { TellSelection(); }); });
    SetColor(clWindow);
}

TLoomRichEdit::~TLoomRichEdit() { FEdit->blockSignals(true); }

void TLoomRichEdit::ReCreate()
{
    // The widget keeps its content; only a stale selection goes.
    QTextCursor c = FEdit->textCursor();
    c.clearSelection();
    FEdit->setTextCursor(c);
}

QTextDocument *TLoomRichEdit::Document() const { return FEdit->document(); }

void TLoomRichEdit::TellSelection()
{
    const int start = SelStart();
    const int length = SelLength();
    if (start == FToldSelStart && length == FToldSelLength)
        return;
    FToldSelStart = start;
    FToldSelLength = length;
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TLoomRichEdit::ForgetSelection()
{
    FToldSelStart = SelStart();
    FToldSelLength = SelLength();
}

namespace {

// A document to edit is read whole, up to bounds on its pieces and
// characters (each costs the editor a part of its layout): past them, it
// shows as plain text.
rtf::TReadLimits EditLimits()
{
    rtf::TReadLimits limits;
    limits.Pieces = rtf::EditPieces();
    limits.Characters = rtf::EditCharacters();
    limits.KeepPictureGroups = true;
    return limits;
}

// A cell that is no RTF shows as plain text as far as the editor takes a
// document to edit (its characters and its paragraphs, the bounds of an RTF
// document read whole): a text that starts like RTF (one no RTF reader
// takes) as the bytes it stands for, one character per byte (a character
// past U+00FF as its \uN escape, so its bytes are bounded too), any other
// text as its characters. False when only its start shows.
bool ShowPlainText(const QString &Text, QTextDocument &Doc)
{
    const qsizetype most = rtf::EditCharacters();
    QString shown;
    bool whole = true;
    if (Text.startsWith(u"{\\")) {
        const QByteArray bytes = rtf::CellBytes(Text.left(most + 1));
        whole = Text.size() <= most && bytes.size() <= most;
        shown = DecodeAnsi(bytes.left(most));
    } else {
        whole = Text.size() <= most;
        shown = Text.left(most);
    }
    // A line break (CR LF, or CR or LF alone) starts a paragraph.
    int paragraphs = 1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n')
            ++i;
        if (++paragraphs > rtf::EditPieces()) {
            shown.truncate(i);
            whole = false;
            break;
        }
    }
    const bool undo = Doc.isUndoRedoEnabled();
    Doc.setUndoRedoEnabled(false);
    Doc.setPlainText(shown);
    Doc.setUndoRedoEnabled(undo);
    return whole;
}

} // namespace

bool TLoomRichEdit::LoadRtf(const QByteArray &Bytes)
{
    const QSignalBlocker block(FEdit);
    return Loaded(rtf::ReadRtf(Bytes, *FEdit->document(), EditLimits()));
}

bool TLoomRichEdit::LoadCellRtf(const QString &Text)
{
    const QSignalBlocker block(FEdit);
    return Loaded(rtf::ReadCellRtf(Text, *FEdit->document(), EditLimits()));
}

bool TLoomRichEdit::Loaded(bool Read)
{
    ForgetSelection();
    RequestResize();
    return Read;
}

void TLoomRichEdit::LoadCellText(const QString &Text)
{
    bool whole = true;
    if (Text.isEmpty())
        Clear();
    else if (!LoadCellRtf(Text)) {
        const QSignalBlocker block(FEdit);
        whole = ShowPlainText(Text, *FEdit->document());
        Loaded(false);
    }
    FCellText = Text;
    FCellShownInPart = !whole;
    FRefusalTold = false;
    FEdit->document()->setModified(false);
}

QString TLoomRichEdit::CellText() const
{
    if (!FEdit->document()->isModified())
        return FCellText;
    // Stored, the start the editor shows would stand for the whole cell.
    if (FCellShownInPart) {
        TellRefusal(QStringLiteral("The cell's text is larger than the rich-text editor can show. The cell keeps its text."));
        return FCellText;
    }
    // A cell past what a cell reads would show its RTF source from then on.
    const QByteArray rtf = SaveRtf();
    if (rtf.size() > rtf::CellMaxBytes()) {
        TellRefusal(QStringLiteral("The rich text would take %1 bytes of RTF, more than the %2 a cell can hold. The "
                                   "cell keeps its text.")
                        .arg(rtf.size())
                        .arg(rtf::CellMaxBytes()));
        return FCellText;
    }
    return rtf::BytesToCell(rtf);
}

void TLoomRichEdit::TellRefusal(const QString &Why) const
{
    // Told after the key that stores, once however often the edit is asked
    // for its text: the grid goes on with the cell's own text meanwhile.
    if (FRefusalTold)
        return;
    FRefusalTold = true;
    Application->HandleExceptionLater(FGrid, std::make_exception_ptr(Exception(Why)));
}

void TLoomRichEdit::TypeText(const QString &Text) { FEdit->insertPlainText(Text); }

QByteArray TLoomRichEdit::SaveRtf() const { return rtf::WriteRtf(*FEdit->document()); }

void TLoomRichEdit::Clear()
{
    const QSignalBlocker block(FEdit);
    FEdit->document()->clear();
    ForgetSelection();
}

bool TLoomRichEdit::IsEmpty() const { return FEdit->document()->isEmpty(); }

void TLoomRichEdit::SelectAll() { FEdit->selectAll(); }

int TLoomRichEdit::SelStart() const { return FEdit->textCursor().selectionStart(); }

void TLoomRichEdit::SetSelStart(int Value)
{
    QTextCursor c = FEdit->textCursor();
    c.setPosition(std::clamp(Value, 0, std::max(0, FEdit->document()->characterCount() - 1)));
    FEdit->setTextCursor(c);
}

int TLoomRichEdit::SelLength() const
{
    const QTextCursor c = FEdit->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TLoomRichEdit::SetSelLength(int Value)
{
    QTextCursor c = FEdit->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + Value, start, std::max(start, FEdit->document()->characterCount() - 1)),
                  QTextCursor::KeepAnchor);
    FEdit->setTextCursor(c);
}

QString TLoomRichEdit::GetText() const
{
    QString text = FEdit->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TLoomRichEdit::SetTextBuf(const QString &Text)
{
    const QSignalBlocker block(FEdit);
    FEdit->setPlainText(Text);
    ForgetSelection();
}

int TLoomRichEdit::ColorRole() const { return QPalette::Base; }

void TLoomRichEdit::SetSelOffset(int Twips)
{
    QTextCursor c = FEdit->textCursor();
    QTextCharFormat f;
    f.setProperty(rtf::OffsetProperty, Twips);
    const double pt = c.charFormat().fontPointSize() > 0 ? c.charFormat().fontPointSize() : 12.0;
    f.setBaselineOffset(100.0 * Twips / (pt * 20.0));
    c.mergeCharFormat(f);
    FEdit->mergeCurrentCharFormat(f);
}

int TLoomRichEdit::SelOffset() const
{
    // A selection reads as the format of its first character.
    QTextCursor c = FEdit->textCursor();
    if (c.hasSelection()) {
        QTextCursor first(FEdit->document());
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat().intProperty(rtf::OffsetProperty);
    }
    return c.charFormat().intProperty(rtf::OffsetProperty);
}

void TLoomRichEdit::RequestResize()
{
    const QSizeF size = FEdit->document()->size();
    const int w = int(std::ceil(size.width()));
    const int h = int(std::ceil(size.height()));
    if (!FGrid || FGrid->Destroying())
        return;
    if (this == FGrid->FRichConverter) {
        FReqWidth = w;
        FReqHeight = h;
        return;
    }
    if (Visible() && FGrid->SizeWhileTyping()->Height() && !FLocked && FGrid->EditModeActive()) {
        const int row = FGrid->Row();
        const TRect cell = FGrid->CellRect(FGrid->Col(), row);
        if (FGrid->RowHeights(row) < h + 5 && cell.Top + h + 5 < FGrid->ClientHeight()) {
            SetBounds(Left(), Top(), Width(), h + 9);
            FGrid->SetRowHeights(row, h + 10);
            if (FGrid->OnEndRowSize)
                FGrid->OnEndRowSize(FGrid, row);
        }
    }
}

void TLoomRichEdit::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTALLKEYS | DLGC_WANTTAB;
        return;
    }
    TWinControl::Dispatch(Message);
}

void TLoomRichEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    if (!FGrid || FGrid->Destroying() || Key == 0)
        return;
    const bool tab = Key == VK_TAB && FGrid->Options().Contains(goTabs);
    const bool upDown = (Key == VK_UP || Key == VK_DOWN) && !FGrid->WordWrap() && !FGrid->Multilinecells();
    if (!tab && !upDown)
        return;
    // The grid taking the focus stores the text and closes the editor.
    TLoomStringGrid *grid = FGrid;
    if (grid->CanFocus())
        grid->SetFocus();
    else
        TGridEditorProtocol::EditorExit(*grid);
    WORD k = Key;
    Key = 0;
    TGridEditorProtocol::GridKeyDown(*grid, k, Shift);
    if (tab && !grid->Destroying())
        grid->ShowInplaceEdit();
}

void TLoomRichEdit::DoExit()
{
    // A focus change the grid's own editors make keeps the edit open.
    if (FGrid && this != FGrid->FRichConverter && !FGrid->InvokedFocusChange())
        TGridEditorProtocol::EditorExit(*FGrid);
    TWinControl::DoExit();
}
