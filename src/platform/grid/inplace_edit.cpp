/*
 * Puts a plain-text editor over a grid cell and lets the editor and its grid share keys, focus and
 * text. Callers see text with CR LF line breaks and positions that count each break as two, while
 * the Qt document holds single line feeds; DocToText and TextToDoc translate between the two. With
 * a password character set, the document holds only mask characters and FPassword holds the text,
 * so edits must change both together. Keys pass through KeyDown and KeyPress, where the grid may
 * take or veto them, and DefaultHandler then turns some into clipboard messages or direct edits.
 * Most of the code works without a grid, so FGrid is tested before it is used.
 */
#include "platform/grid/inplace_edit.h"

#include "platform/grid/custom_grid.h"

#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/keys.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>

#include <chrono>

namespace {

// Milliseconds on the steady clock, which a change of the system time does not move; only
// differences between two readings mean anything.
qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString ToDoc(const QString &text)
{
    QString s = text;
    // Pairs go first: "a\r\nb" becomes "a\nb". Were lone carriage returns replaced first, the pair
    // would turn into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString FromDoc(const QString &doc)
{
    QString s = doc;
    s.replace(u'\n', QStringLiteral("\r\n"));
    return s;
}

} // namespace

// ---- the widget -----------------------------------------------------------------------

// A plain-text edit whose viewport mouse events reach the control in the
// editor's own coordinates (the formatting margins included), and whose own
// paste (context menu, drops) goes through WM_PASTE like the keys do.
class TInplaceEdit::TEditWidget : public TWidgetBridge<QPlainTextEdit>
{
public:
    TEditWidget()
    {
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab has to arrive as a key, because KeyDown hands it to the grid.
        setTabChangesFocus(false);
        setAcceptDrops(false);
        // The inset of the text comes from the viewport margins alone (see ApplyFormatRect); a
        // document margin would be added on top of it.
        document()->setDocumentMargin(0);
        viewport()->setMouseTracking(true);
    }

    void SetMargins(int l, int t, int r, int b) { setViewportMargins(l, t, r, b); }
    // The edit lays its text out for a new width only when it is shown and
    // resized; line queries and positions must hold before that too.
    void RelayoutText()
    {
        // The invalid old size differs from any real width, so QPlainTextEdit takes the width as
        // changed and lays the document out again even though the size is the same.
        QResizeEvent e(size(), QSize(-1, -1));
        QPlainTextEdit::resizeEvent(&e);
    }
    QPoint ViewportOffset() const { return viewport()->pos(); }

    bool CallDefault(QEvent *e) override
    {
        // The control has finished with the translated copy and wants Qt's own handling. Qt
        // expects viewport coordinates, so it gets the original event in place of the copy.
        if (e && e == FTranslated)
            return QPlainTextEdit::viewportEvent(FOriginal);
        return QPlainTextEdit::event(e);
    }

protected:
    bool viewportEvent(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (TControl *c = Control()) {
                auto *me = static_cast<QMouseEvent *>(e);
                // Adds the viewport's place in the widget to the position: with a left margin of
                // 2, x = 10 in the viewport becomes x = 12 for the control. The scene and global
                // positions stay as they are.
                QMouseEvent moved(me->type(), me->position() + QPointF(viewport()->pos()), me->scenePosition(),
                                  me->globalPosition(), me->button(), me->buttons(), me->modifiers(),
                                  me->pointingDevice());
                moved.setTimestamp(me->timestamp());
                // Delivery can lead to another mouse event before it returns, so the outer pair is
                // saved and put back. This also keeps FTranslated from pointing at the local copy
                // after it is gone.
                QEvent *savedOriginal = FOriginal;
                QEvent *savedTranslated = FTranslated;
                FOriginal = e;
                FTranslated = &moved;
                const bool result = DeliverToControl(c, &moved);
                FOriginal = savedOriginal;
                FTranslated = savedTranslated;
                // Handled here: an event left ignored would reach the edit
                // itself and arrive a second time.
                e->accept();
                return result;
            }
            break;
        default:
            break;
        }
        return QPlainTextEdit::viewportEvent(e);
    }

    void insertFromMimeData(const QMimeData *) override
    {
        // The data passed in is not used: the paste is performed as a message on the control, so
        // it meets the same length and line-break rules as a paste from the keyboard.
        if (TControl *c = Control())
            GuardedCall(c, [c] { c->Perform(WM_PASTE); });
    }

private:
    // The viewport event being delivered and its translated copy. CallDefault recognises the copy
    // by its address; both are null when no mouse event is under way.
    QEvent *FOriginal = nullptr;
    QEvent *FTranslated = nullptr;
};

// ---- construction ---------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent *owner) : TWinControl(owner, new TEditWidget())
{
    // The cast holds because the handle is the TEditWidget given to the base constructor just
    // above.
    FEdit = static_cast<TEditWidget *>(Handle());
    // Null when the owner is not a grid; the editor then handles its keys as an ordinary control.
    FGrid = dynamic_cast<TCustomGrid *>(owner);
    SetVisible(false);
    FControlStyle >> csSetCaption;
    SetTabStop(false);
    SetColor(clWindow);
    // Reports edits made in the widget itself. Text set by code runs with FSyncing on and must not
    // count as a modification by the user.
    QObject::connect(FEdit, &QPlainTextEdit::textChanged, FEdit, [this] {
        if (FSyncing)
            return;
        GuardedCall(this, [this] {
            FModified = true;
            Change();
        });
    });
    ApplyTextOption();
}

// The textChanged handler captures this object, so the widget is silenced before the members the
// handler uses are destroyed.
TInplaceEdit::~TInplaceEdit() { FEdit->blockSignals(true); }

QPlainTextEdit *TInplaceEdit::Widget() const { return FEdit; }

// A Qt text edit fills its viewport with the Base role, so the control's colour has to go there.
int TInplaceEdit::ColorRole() const { return QPalette::Base; }

void TInplaceEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- text ------------------------------------------------------------------------------

QString TInplaceEdit::DocText() const { return FEdit->document()->toPlainText(); }

QString TInplaceEdit::GetText() const
{
    // The document holds only mask characters here, so the real text comes from FPassword.
    if (!FPasswordChar.isNull())
        return FPassword;
    return FromDoc(DocText());
}

// Replaces the whole text without setting FModified or calling OnChange. In password mode line
// breaks are dropped and the document gets one mask character for each character kept: "ab\r\nc"
// is stored as "abc" and shown as three masks. The equal lengths let a document position serve as
// an index into FPassword.
void TInplaceEdit::SetTextBuf(const QString &text)
{
    FSyncing = true;
    {
        const QSignalBlocker block(FEdit);
        if (!FPasswordChar.isNull()) {
            QString plain = ToDoc(text);
            plain.remove(u'\n');
            FPassword = plain;
            FEdit->setPlainText(QString(plain.size(), FPasswordChar));
        } else {
            FEdit->setPlainText(ToDoc(text));
        }
    }
    FSyncing = false;
}

// Text set from outside counts as unmodified but is still reported through OnChange, unlike an
// edit in the widget, which sets FModified first.
void TInplaceEdit::TextChanged()
{
    FModified = false;
    Change();
}

// Adds one for each line break before the position. In the document "a\nb", position 2 (before b)
// becomes 3 in the text "a\r\nb". Positions out of range are clamped; a password has no breaks and
// needs no change.
int TInplaceEdit::DocToText(int docPos) const
{
    if (!FPasswordChar.isNull())
        return docPos;
    const QString doc = DocText();
    docPos = std::clamp(docPos, 0, int(doc.size()));
    int breaks = 0;
    for (int i = 0; i < docPos; ++i)
        if (doc[i] == u'\n')
            ++breaks;
    return docPos + breaks;
}

// The inverse of DocToText. A position between the CR and the LF has no place in the document and
// moves on past the break: in "a\r\nb" both 2 and 3 give document position 2. Positions beyond the
// text give its end.
int TInplaceEdit::TextToDoc(int textPos) const
{
    if (!FPasswordChar.isNull())
        return std::clamp(textPos, 0, int(FPassword.size()));
    const QString doc = DocText();
    int text = 0;
    for (int i = 0; i < doc.size(); ++i) {
        if (text >= textPos)
            return i;
        text += doc[i] == u'\n' ? 2 : 1;
    }
    return int(doc.size());
}

int TInplaceEdit::SelStart() const
{
    const QTextCursor c = FEdit->textCursor();
    return DocToText(c.selectionStart());
}

int TInplaceEdit::SelLength() const
{
    const QTextCursor c = FEdit->textCursor();
    // Both ends are converted before subtracting, so that each break inside the selection counts
    // as two.
    return DocToText(c.selectionEnd()) - DocToText(c.selectionStart());
}

// The moving end of the selection, which may be its start or its end; KeyDown needs to know which.
int TInplaceEdit::CaretPos() const { return DocToText(FEdit->textCursor().position()); }

// Moving the cursor without keeping its anchor drops the selection, so a caller that wants a range
// sets the start first and the length after it.
void TInplaceEdit::SetSelStart(int value)
{
    QTextCursor c = FEdit->textCursor();
    c.setPosition(TextToDoc(value));
    FEdit->setTextCursor(c);
}

// Keeps the start of the selection and leaves the caret at its end. A negative length counts as 0,
// and a length past the text stops at its end.
void TInplaceEdit::SetSelLength(int value)
{
    QTextCursor c = FEdit->textCursor();
    const int start = SelStart();
    c.setPosition(TextToDoc(start));
    c.setPosition(TextToDoc(start + std::max(value, 0)), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(c);
}

QString TInplaceEdit::SelText() const
{
    const int start = SelStart();
    return Text().mid(start, SelLength());
}

void TInplaceEdit::SetSelText(const QString &text) { ReplaceSelection(text); }

void TInplaceEdit::SelectAll()
{
    // The anchor is at the start and the caret at the end, so KeyDown sees the caret on the right
    // side of a fully selected text.
    QTextCursor c = FEdit->textCursor();
    c.setPosition(0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    FEdit->setTextCursor(c);
}

void TInplaceEdit::Deselect()
{
    QTextCursor c = FEdit->textCursor();
    c.movePosition(QTextCursor::End);
    FEdit->setTextCursor(c);
}

// Whether that many characters fit once the selection is replaced; a limit of 0 means none. With a
// limit of 10, a full text of 10 and 3 selected, one more gives 10 - 3 + 1 = 8 and fits.
bool TInplaceEdit::RoomFor(int count) const
{
    return FMaxLength <= 0 || TextLength() - SelLength() + count <= FMaxLength;
}

// Replaces the selection, or inserts at the caret when there is none; an empty text deletes. The
// length limit is not checked here: typing and pasting check it before they call.
void TInplaceEdit::ReplaceSelection(const QString &text)
{
    QTextCursor c = FEdit->textCursor();
    if (!FPasswordChar.isNull()) {
        QString plain = ToDoc(text);
        plain.remove(u'\n');
        // The selection is read before the insertion moves the cursor. Its document positions
        // index FPassword directly, as there is one mask for each character.
        const int start = c.selectionStart();
        const int end = c.selectionEnd();
        FPassword.replace(start, end - start, plain);
        FSyncing = true;
        {
            const QSignalBlocker block(FEdit);
            c.insertText(QString(plain.size(), FPasswordChar));
            FEdit->setTextCursor(c);
        }
        FSyncing = false;
        // The widget's signal was held back, so the modification is recorded and reported by hand.
        FModified = true;
        Change();
        return;
    }
    c.insertText(ToDoc(text)); // the widget reports the change (OnChange)
    FEdit->setTextCursor(c);
}

// Without a selection, takes in the one character before or after the caret and then deletes it
// through ReplaceSelection, which keeps FPassword in step. At the end of the text in that
// direction nothing happens.
void TInplaceEdit::DeleteChar(bool forward)
{
    QTextCursor c = FEdit->textCursor();
    if (!c.hasSelection()) {
        if (forward ? c.atEnd() : c.atStart())
            return;
        c.movePosition(forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter,
                       QTextCursor::KeepAnchor);
        FEdit->setTextCursor(c);
    }
    ReplaceSelection(QString());
}

// A negative limit becomes 0, meaning no limit. Text already longer is left whole; only later
// typing and pasting are held to the limit.
void TInplaceEdit::SetMaxLength(int value) { FMaxLength = std::max(value, 0); }

void TInplaceEdit::SetPasswordChar(QChar value)
{
    if (value == FPasswordChar)
        return;
    // Read before FPasswordChar changes, since GetText chooses between FPassword and the document
    // by it. SetTextBuf then stores the text in the new form.
    const QString text = Text();
    FPasswordChar = value;
    SetTextBuf(text);
    // A password is never copied out, nor undone into view.
    FEdit->setUndoRedoEnabled(value.isNull());
    FEdit->setContextMenuPolicy(value.isNull() ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    ApplyTextOption();
}

void TInplaceEdit::SetWordWrap(bool value)
{
    FWordWrap = value;
    ApplyTextOption();
}

void TInplaceEdit::SetAlignment(TAlignment value)
{
    FAlignment = value;
    ApplyTextOption();
}

void TInplaceEdit::ApplyTextOption()
{
    // Wrapping needs a multi-line editor as well; on a single-line one FWordWrap has no effect.
    const bool wrap = FWordWrap && MultiLine();
    FEdit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QTextOption option = FEdit->document()->defaultTextOption();
    Qt::Alignment align = Qt::AlignLeft;
    if (FAlignment == taRightJustify)
        align = Qt::AlignRight;
    else if (FAlignment == taCenter)
        align = Qt::AlignHCenter;
    // Right to left the cell shows its text from the other side: the editor
    // over it keeps it there.
    if (FGrid && FGrid->UseRightToLeftAlignment() && FAlignment != taCenter)
        align = (FAlignment == taRightJustify ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    // In a right-to-left grid a left-justified cell arrives here as right. AlignAbsolute keeps Qt
    // from swapping the sides once more for right-to-left text; centred text needs no swap.
    option.setAlignment(align);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    FEdit->document()->setDefaultTextOption(option);
    // Wrap mode and alignment move lines and characters, so the text is laid out at once for the
    // line and position queries.
    RelayoutText();
}

void TInplaceEdit::SetFormatRect(const TRect &rect)
{
    FFormatRect = rect;
    ApplyFormatRect();
}

// Turns the format rectangle, in the editor's coordinates, into viewport margins: at a width of
// 100 a right edge of 98 gives a right margin of 2. An edge outside the editor gives 0 rather than
// a negative margin. The right and bottom margins depend on the size, so this runs again on
// WM_SIZE.
void TInplaceEdit::ApplyFormatRect()
{
    const int l = std::max(FFormatRect.Left, 0);
    const int t = std::max(FFormatRect.Top, 0);
    const int r = std::max(Width() - FFormatRect.Right, 0);
    const int b = std::max(Height() - FFormatRect.Bottom, 0);
    FEdit->SetMargins(l, t, r, b);
    RelayoutText();
}

void TInplaceEdit::RelayoutText() { FEdit->RelayoutText(); }

// ---- lines -------------------------------------------------------------------------------

namespace {

// The plain-text layout breaks blocks into lines only when they are needed. A block not yet laid
// out would report no lines, so this comes before any look at its QTextLayout.
void EnsureLayout(QPlainTextEdit *edit, const QTextBlock &block)
{
    if (auto *layout = qobject_cast<QPlainTextDocumentLayout *>(edit->document()->documentLayout()))
        layout->ensureBlockLayout(block);
}

// A block counts as at least one line, even when its layout reports none.
int BlockLines(QPlainTextEdit *edit, const QTextBlock &block)
{
    EnsureLayout(edit, block);
    const QTextLayout *layout = block.layout();
    return layout ? std::max(layout->lineCount(), 1) : 1;
}

} // namespace

// Counts lines as shown, wrapped ones included: a paragraph wrapped into three lines followed by a
// short one makes 4. An empty text has 1.
int TInplaceEdit::LineCount() const
{
    int lines = 0;
    for (QTextBlock b = FEdit->document()->firstBlock(); b.isValid(); b = b.next())
        lines += BlockLines(FEdit, b);
    return std::max(lines, 1);
}

// The zero-based shown line that holds a text position; a negative index asks for the caret's
// line. It adds up the lines of the blocks before, then the line within the block.
int TInplaceEdit::LineFromChar(int index) const
{
    const int docPos = index < 0 ? FEdit->textCursor().position() : TextToDoc(index);
    const QTextBlock target = FEdit->document()->findBlock(docPos);
    int lines = 0;
    for (QTextBlock b = FEdit->document()->firstBlock(); b.isValid() && b != target; b = b.next())
        lines += BlockLines(FEdit, b);
    if (!target.isValid())
        return std::max(lines - 1, 0);
    EnsureLayout(FEdit, target);
    const QTextLayout *layout = target.layout();
    if (layout && layout->lineCount() > 0) {
        // The layout counts from the start of its own block, hence the subtraction.
        const QTextLine line = layout->lineForTextPosition(docPos - target.position());
        if (line.isValid())
            lines += line.lineNumber();
    }
    return lines;
}

int TInplaceEdit::LineIndex(int line) const
{
    if (line < 0)
        return -1;
    int lines = 0;
    for (QTextBlock b = FEdit->document()->firstBlock(); b.isValid(); b = b.next()) {
        const int n = BlockLines(FEdit, b);
        // The line falls in this block; line - lines is its number within the block, which is
        // above 0 only where the block wraps.
        if (line < lines + n) {
            int start = b.position();
            const QTextLayout *layout = b.layout();
            if (layout && layout->lineCount() > line - lines)
                start += layout->lineAt(line - lines).textStart();
            return DocToText(start);
        }
        lines += n;
    }
    return -1;
}

int TInplaceEdit::CharFromPos(const TPoint &point) const
{
    // The point counts from the editor's corner and Qt wants it from the viewport's, so the
    // margins come off here; PosFromChar adds them back.
    const QPoint vp = QPoint(point.X, point.Y) - FEdit->ViewportOffset();
    return DocToText(FEdit->cursorForPosition(vp).position());
}

TPoint TInplaceEdit::PosFromChar(int index) const
{
    QTextCursor c(FEdit->document());
    c.setPosition(TextToDoc(index));
    const QRect r = FEdit->cursorRect(c);
    const QPoint off = FEdit->ViewportOffset();
    return TPoint(r.left() + off.x(), r.top() + off.y());
}

// ---- placement ---------------------------------------------------------------------------

void TInplaceEdit::InternalMove(const TRect &loc)
{
    // An empty rectangle means that the cell has no place on the screen, so the editor is hidden
    // rather than given an empty size.
    if (loc.IsEmpty()) {
        Hide();
        return;
    }
    // The bounds are set before the editor is shown, so that it does not appear at the place of
    // the previous cell.
    SetBounds(loc.Left, loc.Top, loc.Width(), loc.Height());
    SetVisible(true);
    BringToFront();
    BoundsChanged();
    // The focus is taken over only from the grid itself; moving the editor must not pull it away
    // from another control.
    if (FGrid && FGrid->Focused() && CanFocus())
        SetFocus();
}

void TInplaceEdit::Move(const TRect &loc) { InternalMove(loc); }

void TInplaceEdit::UpdateLoc(const TRect &loc) { InternalMove(loc); }

void TInplaceEdit::Hide()
{
    if (!Visible())
        return;
    // Qt would pass the focus of a hidden widget to whatever comes next in the
    // window; it belongs to the grid.
    if (Focused() && FGrid && FGrid->CanFocus())
        FGrid->SetFocus();
    SetVisible(false);
}

void TInplaceEdit::BoundsChanged()
{
    // Insets the text by 2 pixels on the left, top and right and lets it run to the bottom edge.
    SetFormatRect(TRect(2, 2, Width() - 2, Height()));
    FEdit->ensureCursorVisible();
}

void TInplaceEdit::UpdateContents()
{
    // The old cell's text is gone before the new cell's mask is set, and the new text is set only
    // under its own mask.
    SetText(QString());
    if (!FGrid)
        return;
    SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    SetMaxLength(FGrid->GetEditLimit());
    // Read back from the editor rather than taken from the grid, since setting the text may change
    // it, for instance its line breaks. A later comparison then sees only real edits.
    FOriginalText = Text();
    FModified = false;
}

// ---- keys ---------------------------------------------------------------------------------

void TInplaceEdit::GridKeyDown(WORD &key, TShiftState shift)
{
    // The key is passed by reference: the grid can change or clear it, and the caller goes on with
    // what is left.
    if (FGrid)
        FGrid->KeyDown(key, shift);
}

void TInplaceEdit::GridKeyPress(QChar &key)
{
    if (FGrid)
        FGrid->KeyPress(key);
}

void TInplaceEdit::GridKeyUp(WORD &key, TShiftState shift)
{
    if (FGrid)
        FGrid->KeyUp(key, shift);
}

// Decides for each key whether the grid or the editor gets it. A key set to 0 is used up and skips
// the last step, in which the remaining keys go to the grid's OnKeyDown and then to the base
// class.
void TInplaceEdit::KeyDown(WORD &key, TShiftState shift)
{
    TCustomGrid *grid = FGrid;
    if (!grid) {
        TWinControl::KeyDown(key, shift);
        return;
    }
    auto sendToParent = [&] {
        GridKeyDown(key, shift);
        key = 0;
    };
    // Runs only the grid's event handler, for keys the editor keeps; the grid's own KeyDown would
    // act on them, for example by moving the cell.
    auto parentEvent = [&] {
        if (grid->OnKeyDown)
            grid->OnKeyDown(grid, key, shift);
    };
    // Only with an always visible editor do the arrows, Home and End leave the cell at the edge of
    // its text; otherwise they stay with the editor.
    const bool forwardMovement = grid->Options().Contains(goAlwaysShowEditor);
    const bool ctrl = shift.Contains(ssCtrl);
    const int len = TextLength();
    const int selStart = SelStart();
    const int selEnd = selStart + SelLength();
    const int caret = CaretPos();
    // The caret is at the start with nothing or everything selected. After SelectAll on 5
    // characters the caret is at 5, so leftSide is false and rightSide is true: Right leaves the
    // cell at once while Left first moves within the text.
    const bool leftSide = caret == 0 && selStart == 0 && (selEnd == 0 || selEnd == len);
    const bool rightSide = caret == len && (selStart == 0 || selEnd == selStart) && selEnd == len;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        sendToParent();
        break;
    case VK_INSERT:
        // Plain Insert belongs to the grid. Shift+Insert pastes, so it is dropped when the cell
        // may not be changed; Ctrl+Insert only copies and goes through.
        if (shift.Empty())
            sendToParent();
        else if (shift == TShiftState{ssShift} && !grid->CanEditModify())
            key = 0;
        break;
    case VK_LEFT:
    case VK_HOME:
        if (forwardMovement && (ctrl || leftSide))
            sendToParent();
        break;
    case VK_RIGHT:
    case VK_END:
        if (forwardMovement && (ctrl || rightSide))
            sendToParent();
        break;
    case VK_DELETE:
        if (ctrl)
            sendToParent();
        else if (!grid->CanEditModify())
            key = 0;
        break;
    case VK_TAB:
        if (!shift.Contains(ssAlt))
            sendToParent();
        break;
    case VK_F2:
        parentEvent();
        // The grid's handler may have replaced or cleared the key; only if it is still F2 does the
        // caret go to the end of the text.
        if (key == VK_F2) {
            Deselect();
            return;
        }
        break;
    default:
        break;
    }
    if (key != 0) {
        parentEvent();
        TWinControl::KeyDown(key, shift);
    }
}

void TInplaceEdit::KeyPress(QChar &key)
{
    if (TCustomGrid *grid = FGrid) {
        // The grid sees the character first and may clear it, in which case the switch below
        // returns at once.
        GridKeyPress(key);
        // Characters below 32 are control keys such as Backspace and are not put to
        // CanEditAcceptKey.
        if (key.unicode() >= 32 && !grid->CanEditAcceptKey(key)) {
            key = QChar();
            QApplication::beep();
        }
    }
    switch (key.unicode()) {
    case 0:
        return;
    case 9:
    case 27:
        key = QChar();
        break;
    // Enter toggles the selection: a fully selected text is deselected, anything else is selected
    // whole. The key is then used up.
    case 13: {
        const int start = SelStart();
        if (start == 0 && start + SelLength() == TextLength())
            Deselect();
        else
            SelectAll();
        key = QChar();
        break;
    }
    // Backspace, Ctrl+V and Ctrl+X change the text and need the grid's leave. Ctrl+C (3) changes
    // nothing and takes the default case, which lets it pass.
    case 8:
    case 22:
    case 24:
        if (FGrid && !FGrid->CanEditModify())
            key = QChar();
        break;
    default:
        if (key.unicode() >= 32 && FGrid && !FGrid->CanEditModify())
            key = QChar();
        break;
    }
    if (!key.isNull())
        TWinControl::KeyPress(key);
}

void TInplaceEdit::KeyUp(WORD &key, TShiftState shift)
{
    if (FGrid)
        GridKeyUp(key, shift);
    else
        TWinControl::KeyUp(key, shift);
}

// ---- messages ------------------------------------------------------------------------------

void TInplaceEdit::WndProc(TMessage &m)
{
    // The grid opened the editor with a click; the next press inside it within
    // the double-click time completes a double click.
    if (m.Msg == WM_LBUTTONDOWN && FClickTime >= 0) {
        if (NowMs() - FClickTime < QGuiApplication::styleHints()->mouseDoubleClickInterval())
            m.Msg = WM_LBUTTONDBLCLK;
        // The time serves one press only, even one that came too late. With an interval of 400 ms
        // and an opening at 1000, a press at 1300 becomes a double click and one at 1500 stays a
        // single one.
        FClickTime = -1;
    }
    TWinControl::WndProc(m);
}

void TInplaceEdit::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // Enter and Escape end or cancel the edit, so the editor keeps them
        // from the form; Tab too when the grid walks cells with it.
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
        if (FGrid && FGrid->Options().Contains(goTabs))
            m.Result |= DLGC_WANTTAB;
        return;
    case WM_SIZE:
        // The base class deals with the new size first; the margins are then worked out from it.
        TWinControl::Dispatch(m);
        ApplyFormatRect();
        return;
    default:
        TWinControl::Dispatch(m);
        return;
    }
}

// Acts on keys after the control's handlers have let them through. Branches that do the work
// themselves return; the rest reach the base handler at the end. In password mode, editing keys
// must not get there: the edit would change the document alone and FPassword would no longer match
// it.
void TInplaceEdit::DefaultHandler(TMessage &m)
{
    const bool password = !FPasswordChar.isNull();
    if (m.Msg == WM_CHAR) {
        const char16_t ch = char16_t(m.WParam);
        switch (ch) {
        case 3: // Ctrl+C, Ctrl+V, Ctrl+X: the clipboard messages, which a derived editor may veto
            TakeNativeEvent(m);
            Perform(WM_COPY);
            return;
        case 22:
            TakeNativeEvent(m);
            Perform(WM_PASTE);
            return;
        case 24:
            TakeNativeEvent(m);
            Perform(WM_CUT);
            return;
        case 9:
        case 27:
            TakeNativeEvent(m);
            return;
        case 10:
        case 13:
            TakeNativeEvent(m);
            // Room for two is needed because a break counts as CR and LF. On a single-line editor
            // the key is used up without effect.
            if (MultiLine() && RoomFor(2))
                ReplaceSelection(QStringLiteral("\r\n"));
            return;
        case 8:
            if (password) {
                TakeNativeEvent(m);
                DeleteChar(false);
                return;
            }
            break;
        default:
            // Printable characters, with 127 (Delete) left out. The limit is checked before the
            // edit inserts anything, since the widget itself does not know of FMaxLength.
            if (ch >= 32 && ch != 127) {
                if (!RoomFor(1)) {
                    TakeNativeEvent(m);
                    QApplication::beep();
                    return;
                }
                if (password) {
                    TakeNativeEvent(m);
                    ReplaceSelection(QString(QChar(ch)));
                    return;
                }
            } else if (password && ch != 1) {
                TakeNativeEvent(m); // no undo or other control keys on a password
                return;
            }
            break;
        }
    } else if (m.Msg == WM_KEYDOWN) {
        const TShiftState shift = KeyDataToShiftState(m.LParam);
        const WORD vk = WORD(m.WParam);
        // Shift is tested before Ctrl, so Insert with both held pastes.
        if (vk == VK_INSERT && shift.Contains(ssShift)) {
            TakeNativeEvent(m);
            Perform(WM_PASTE);
            return;
        }
        if (vk == VK_INSERT && shift.Contains(ssCtrl)) {
            TakeNativeEvent(m);
            Perform(WM_COPY);
            return;
        }
        if (vk == VK_DELETE && shift.Contains(ssShift)) {
            TakeNativeEvent(m);
            Perform(WM_CUT);
            return;
        }
        // Shift+Delete has already returned above as a cut, which NativeClipboard ignores for a
        // password, so here Delete removes the selection or the next character.
        if (vk == VK_DELETE && password) {
            TakeNativeEvent(m);
            DeleteChar(true);
            return;
        }
    }
    TWinControl::DefaultHandler(m);
}

void TInplaceEdit::NativeClipboard(UINT msg)
{
    const bool password = !FPasswordChar.isNull();
    switch (msg) {
    case WM_COPY:
        if (!password && SelLength() > 0)
            QApplication::clipboard()->setText(SelText());
        break;
    case WM_CUT:
        if (!password && SelLength() > 0) {
            QApplication::clipboard()->setText(SelText());
            ReplaceSelection(QString());
        }
        break;
    case WM_PASTE: {
        QString text = QApplication::clipboard()->text();
        if (text.isEmpty())
            break;
        // A single-line editor takes the clipboard only up to its first line break: "one\r\ntwo"
        // pastes as "one".
        if (!MultiLine()) {
            const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
            if (cut >= 0)
                text.truncate(cut);
        }
        if (FMaxLength > 0) {
            // The selected text is about to go and frees its space: with a limit of 10, a text of
            // 8 and 3 selected, there is room for 5. With no room the paste is dropped and the
            // selection stays.
            const int room = FMaxLength - (TextLength() - SelLength());
            if (room <= 0)
                break;
            if (text.size() > room) {
                text.truncate(room);
                if (text.endsWith(u'\r'))
                    text.chop(1); // never half a line break
            }
        }
        ReplaceSelection(text);
        break;
    }
    // Clearing gives nothing away, so unlike copy and cut it also works on a password.
    case WM_CLEAR:
        ReplaceSelection(QString());
        break;
    case WM_UNDO:
        if (!password)
            FEdit->undo();
        break;
    default:
        break;
    }
}
