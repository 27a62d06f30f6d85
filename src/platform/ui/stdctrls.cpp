/*
 * Puts a message-driven control interface on top of Qt widgets. A constructor hands a bridged
 * widget to its base class, keeps a typed pointer taken from Handle(), and sets style, colour and
 * bounds. What the user does arrives as Qt signals or as messages and runs through GuardedCall
 * into methods such as Change, Select or Click, which fire the assigned events. What code assigns
 * goes to the widget with signals blocked or FSyncing raised, so that it is not taken for user
 * input. Memo, combo and list box also keep a string list beside the widget and mirror changes of
 * the list into it.
 */
#include "platform/ui/stdctrls.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {
// Values other than right and centre fall to the left edge. One flag per axis comes back, so that
// UpdateLook can join it with the result of VerticalOf.
Qt::Alignment HorizontalOf(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

Qt::Alignment VerticalOf(TTextLayout l)
{
    switch (l) {
    case tlCenter: return Qt::AlignVCenter;
    case tlBottom: return Qt::AlignBottom;
    default: return Qt::AlignTop;
    }
}

// The class name, upper-cased, says whether the control is a push button of
// any kind ("BUTTON" but not "RADIOBUTTON"): such a control keeps Enter and
// Escape for itself.
bool IsPushButtonClass(const TControl *c)
{
    // A form without an active control hands null in here. That counts as no push button, so the
    // form's default button stays in charge of Enter.
    if (!c)
        return false;
    // The test goes by substring: "TButton" becomes "TBUTTON" and matches, "TRadioButton" contains
    // the excluded word and does not. Renaming a button class can therefore change which control
    // gets Enter.
    const QString name = c->ClassName().toUpper();
    return name.contains(QLatin1String("BUTTON")) && !name.contains(QLatin1String("RADIOBUTTON"));
}
} // namespace

// ---- TLabel ---------------------------------------------------------------------------

TLabel::TLabel(TComponent *owner) : TGraphicControl(owner, new TWidgetBridge<QLabel>())
{
    FLabel = static_cast<QLabel *>(Handle());
    // A QLabel left to itself guesses the format, and a caption that looks like markup would be
    // rendered instead of shown as typed.
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setAttribute(Qt::WA_NoSystemBackground, false);
    FControlStyle >> csOpaque;
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    UpdateLook();
}

// A colour change refreshes the widget and still goes on to the base. An accelerator that moved
// the focus ends here with Result 1.
void TLabel::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_PAINT:
        // Qt's label draws the text; no canvas pass.
        TControl::Dispatch(m);
        return;
    case CM_DIALOGCHAR:
        // The label hands its accelerator on to FFocusControl. The key counts as handled only if
        // that control can take the focus; otherwise the message goes on to the base.
        if (FFocusControl && FShowAccelChar && IsAccel(m.WParam, Caption()) && FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            m.Result = 1;
            return;
        }
        break;
    case CM_COLORCHANGED:
        UpdateLook();
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(m);
}

// Switching this off leaves the bounds as they are, since AdjustBounds then returns at once.
void TLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    UpdateLook();
}

void TLabel::SetLayout(TTextLayout value)
{
    FLayout = value;
    UpdateLook();
}

// The flag also chooses how AdjustBounds measures, so the bounds are worked out again: wrapped
// text keeps its width and changes the height, unwrapped text sets both.
void TLabel::SetWordWrap(bool value)
{
    FWordWrap = value;
    UpdateLook();
    AdjustBounds();
}

void TLabel::SetTransparent(bool value)
{
    FTransparent = value;
    UpdateLook();
}

// The widget's text may already have lost its hotkey mark, so it is rebuilt from Caption() rather
// than edited in place.
void TLabel::SetShowAccelChar(bool value)
{
    FShowAccelChar = value;
    TextChanged();
}

// The registration moves with the pointer: the former control drops this label from its
// notifications before the new one takes it in. Null just ends the link.
void TLabel::SetFocusControl(TWinControl *control)
{
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = control;
    if (control)
        control->FreeNotification(this);
}

// Forgets a focus control that is being removed; otherwise the accelerator branch of Dispatch
// would call into a destroyed object.
void TLabel::Notification(TComponent *component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

// Pushes alignment, wrapping and background in one go. The setters and CM_COLORCHANGED both come
// here, so it has to stay repeatable and must not depend on which property changed.
void TLabel::UpdateLook()
{
    FLabel->setAlignment(HorizontalOf(FAlignment) | VerticalOf(FLayout));
    FLabel->setWordWrap(FWordWrap);
    // A label with its parent's colour lets the parent show through: panels,
    // tab sheets and group boxes the style paints (or whose colour changes
    // later) would otherwise show a box of a stale colour behind the text.
    FLabel->setAutoFillBackground(!FTransparent && !ParentColor());
    ApplyColor();
}

void TLabel::TextChanged()
{
    // The widget may hold a different text from Caption(). AdjustBounds measures the widget's
    // text, so that has to be set first.
    FLabel->setText(FShowAccelChar ? StripHotkey(Caption()) : Caption());
    AdjustBounds();
}

void TLabel::FontChanged()
{
    // AdjustBounds measures with the widget's font, so it runs after the base has dealt with the
    // font change.
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    const QFontMetrics fm(FLabel->font());
    const QString text = FLabel->text();
    if (FWordWrap) {
        // The very tall box leaves the height free while the present width decides the line
        // breaks. A width of 0 is raised to 1 so that the box is not empty, and an empty text
        // still gets the height of one line.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(Width(), 1), 100000), Qt::TextWordWrap, text);
        SetBounds(Left(), Top(), Width(), std::max(r.height(), fm.height()));
    } else {
        int w = 0;
        const QStringList lines = text.split(u'\n');
        for (const QString &line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        SetBounds(Left(), Top(), w, fm.height() * int(lines.size()));
    }
}

// ---- TLinkLabel -----------------------------------------------------------------------

TLinkLabel::TLinkLabel(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QLabel>())
{
    FLabel = static_cast<QLabel *>(Handle());
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external links opened by Qt itself, linkActivated would not be emitted and
    // DoOnLinkClick would not hear of the click.
    FLabel->setOpenExternalLinks(false);
    // Must follow setTextInteractionFlags, which gives the label a focus policy of its own when
    // links are reachable by keyboard.
    FLabel->setFocusPolicy(Qt::NoFocus);
    FControlStyle >> csClickEvents;
    FControlStyle >> csSetCaption;
    QObject::connect(FLabel, &QLabel::linkActivated, FLabel, [this](const QString &link) {
        // A colon anywhere in the link makes it a URL: "scheme:page" is reported as sltURL,
        // "settings" as sltID. An anchor without href is judged by its own text in the same way.
        GuardedCall(this, [&] { DoOnLinkClick(link, link.contains(u':') ? sltURL : sltID); });
    });
    SetBounds(0, 0, 53, 17);
}

// Builds the rich text the label shows. The pattern captures a double-quoted href as group 1, a
// single-quoted one as group 2 and the anchor's text as group 3. The text match is lazy, so two
// anchors in one caption stay apart, and it may span lines. A tag with other attributes does not
// match and ends up as visible text.
QString TLinkLabel::CaptionToHtml(const QString &caption)
{
    // Everything outside the anchors is plain text; an anchor without href
    // passes its own text as the link.
    static const QRegularExpression anchor(
        QStringLiteral("<a(?:\\s+href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'))?\\s*>(.*?)</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString html;
    // pos marks the end of what has been converted. With an anchor from 4 up to 20, the first four
    // characters are escaped, the anchor is rebuilt and pos becomes 20; the part after the last
    // anchor is added below the loop. A caption without anchors is escaped as a whole there.
    qsizetype pos = 0;
    auto it = anchor.globalMatch(caption);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        html += caption.mid(pos, m.capturedStart() - pos).toHtmlEscaped();
        const QString text = m.captured(3);
        QString href = m.captured(1);
        // A group that took no part in the match reads as empty, so the two quote styles are tried
        // in turn before the text steps in. An empty href is treated like a missing one.
        if (href.isEmpty())
            href = m.captured(2);
        if (href.isEmpty())
            href = text;
        // Escaping turns a double quote inside a single-quoted href into an entity, so it cannot
        // end the rebuilt attribute early. The two-argument arg fills both places in one pass; a
        // "%2" within the link stays text.
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
        pos = m.capturedEnd();
    }
    html += caption.mid(pos).toHtmlEscaped();
    return html;
}

void TLinkLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustBounds();
}

void TLinkLabel::TextChanged()
{
    FLabel->setText(CaptionToHtml(Caption()));
    AdjustBounds();
}

void TLinkLabel::FontChanged()
{
    TWinControl::FontChanged();
    AdjustBounds();
}

void TLinkLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    // The text is HTML, which plain font metrics cannot measure, so the label's own layout gives
    // the size.
    const QSize s = FLabel->sizeHint();
    SetBounds(Left(), Top(), s.width(), s.height());
}

void TLinkLabel::DoOnLinkClick(const QString &link, TSysLinkType type)
{
    if (OnLinkClick)
        OnLinkClick(this, link, type);
}

// ---- TEdit ------------------------------------------------------------------------------

TEdit::TEdit(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QLineEdit>())
{
    FEdit = static_cast<QLineEdit *>(Handle());
    // An edit reports its clicks and double clicks: a window opens a picker
    // from a double click on a field (the M-Bus editor's unit field).
    FControlStyle >> csSetCaption;
    SetTabStop(true);
    // Zero stands for no limit; the call replaces QLineEdit's built-in maximum length.
    SetMaxLength(0);
    QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this](const QString &) {
        // Only the user's changes arrive here; code sets the text with signals blocked.
        GuardedCall(this, [this] {
            FModified = true;
            Change();
        });
    });
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

QString TEdit::GetText() const { return FEdit->text(); }

// The blocked signal keeps an assignment from setting FModified. setText leaves the cursor at the
// end; moving it to the front makes a long text show its beginning.
void TEdit::SetTextBuf(const QString &text)
{
    const QSignalBlocker block(FEdit);
    FEdit->setText(ApplyCase(text));
    FEdit->setCursorPosition(0);
}

// Counterpart of the textChanged handler for text set by code: FModified is cleared instead of
// set, and Change is called here because SetTextBuf held the widget's signal back.
void TEdit::TextChanged()
{
    FModified = false;
    Change();
}

QString TEdit::ApplyCase(const QString &text) const
{
    switch (FCharCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    default: return text;
    }
}

// A negative length is stored as 0, meaning unlimited, and the widget then gets the largest int.
// SetMaxLength(-5) thus reads back as 0. QLineEdit cuts a text that is already longer than a new
// limit.
void TEdit::SetMaxLength(int value)
{
    FMaxLength = std::max(value, 0);
    FEdit->setMaxLength(FMaxLength > 0 ? FMaxLength : std::numeric_limits<int>::max());
}

bool TEdit::ReadOnly() const { return FEdit->isReadOnly(); }
void TEdit::SetReadOnly(bool value) { FEdit->setReadOnly(value); }

// For the widget it matters only whether a character is set: a null one shows the text, another
// one hides it behind the widget's own mask character.
void TEdit::SetPasswordChar(QChar c)
{
    FPasswordChar = c;
    FEdit->setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

// The present text is converted at once. Going back to ecNormal leaves it as it is, because the
// earlier spelling is not kept.
void TEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    if (value != ecNormal)
        SetText(ApplyCase(Text()));
}

// QLineEdit gives -1 as selection start when nothing is selected, so the cursor position stands
// in.
int TEdit::SelStart() const
{
    return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}

// Drops the selection and keeps the cursor inside the text: with 5 characters, 9 becomes 5 and -1
// becomes 0.
void TEdit::SetSelStart(int value)
{
    FEdit->deselect();
    FEdit->setCursorPosition(std::clamp(value, 0, int(FEdit->text().size())));
}

int TEdit::SelLength() const { return FEdit->hasSelectedText() ? int(FEdit->selectedText().size()) : 0; }

// Extends from the present SelStart, so callers set the start first. With 10 characters and a
// start of 7, a length of 5 is cut to 3; a negative length becomes 0.
void TEdit::SetSelLength(int value)
{
    const int start = SelStart();
    FEdit->setSelection(start, std::clamp(value, 0, int(FEdit->text().size()) - start));
}

QString TEdit::SelText() const { return FEdit->selectedText(); }

void TEdit::SetSelText(const QString &text)
{
    // The insert replaces a selection, or goes in at the cursor if there is none.
    FEdit->insert(ApplyCase(text)); // fires OnChange through the widget, like typing
}

void TEdit::SelectAll() { FEdit->selectAll(); }
void TEdit::ClearSelection() { FEdit->del(); }

int TEdit::ColorRole() const { return QPalette::Base; }

void TEdit::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // Claims characters and arrow keys for the edit, so that dialog navigation leaves them
        // alone.
        m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        return;
    case WM_SETFOCUS:
        // The base goes first because gaining the focus may select the text; a deselect made
        // before it could be undone again.
        TWinControl::Dispatch(m);
        if (!FAutoSelect)
            FEdit->deselect();
        return;
    default:
        TWinControl::Dispatch(m);
        return;
    }
}

// Returns the message for Shift+Insert (paste), Ctrl+Insert (copy) and Shift+Delete (cut). Zero
// tells the caller to treat the key as an ordinary one. That covers plain Insert and Delete,
// combinations with Alt, and Ctrl and Shift held together.
UINT EditClipboardKey(WORD key, TShiftState shift)
{
    if (shift.Contains(ssAlt))
        return 0;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool shifted = shift.Contains(ssShift);
    switch (key) {
    case VK_INSERT:
        if (shifted && !ctrl)
            return WM_PASTE;
        if (ctrl && !shifted)
            return WM_COPY;
        return 0;
    case VK_DELETE: return shifted && !ctrl ? WM_CUT : 0;
    default: return 0;
    }
}

namespace {

// The clipboard message a key message stands for in an edit: Ctrl+C, Ctrl+V
// and Ctrl+X as characters, the clipboard keys of EditClipboardKey as
// key-downs; 0 for every other key.
UINT EditClipboardMessage(const TMessage &m)
{
    if (m.Msg == WM_CHAR) {
        // A control character's code is its letter's place in the alphabet: C is 3, V is 22, X is
        // 24.
        switch (m.WParam) {
        case 3: return WM_COPY;
        case 22: return WM_PASTE;
        case 24: return WM_CUT;
        default: return 0;
        }
    }
    // Key-up messages give 0 as well, so one key stroke does not ask for the same action twice.
    if (m.Msg != WM_KEYDOWN)
        return 0;
    return EditClipboardKey(WORD(m.WParam), KeyDataToShiftState(m.LParam));
}

} // namespace

// Rewires the cut, copy, paste and delete entries of a widget's standard menu to clipboard
// messages, so that the control's message handlers have their say here just as they do for the
// keys. Other entries keep their own action.
void RouteEditContextMenu(TControl &control, QMenu &menu)
{
    // The entries are known by their names where the widget gives them
    // names, else by their (translated) captions, the shortcut after the tab
    // left aside. A routed entry gets the name.
    static constexpr struct
    {
        const char *Name;
        const char *Caption;
        UINT Msg;
    } routes[] = {{"edit-cut", "Cu&t", WM_CUT},
                  {"edit-copy", "&Copy", WM_COPY},
                  {"edit-paste", "&Paste", WM_PASTE},
                  {"edit-delete", "Delete", WM_CLEAR}};
    // The handlers below hold a reference to the control, which an open menu could outlive. This
    // pointer turns null with the widget and is tested before the reference is used.
    QPointer<QWidget> target(control.Handle());
    for (QAction *a : menu.actions()) {
        // An entry text of "Cu&t", a tab and a shortcut is reduced to "Cu&t", which can then be
        // compared with the translated captions.
        const QString caption = a->text().section(u'\t', 0, 0);
        for (const auto &r : routes) {
            if (a->objectName() != QLatin1String(r.Name) &&
                caption != QCoreApplication::translate("QLineEdit", r.Caption) &&
                caption != QCoreApplication::translate("QWidgetTextControl", r.Caption))
                continue;
            a->setObjectName(QLatin1String(r.Name));
            // The widget's own handler has to go first. Left connected, it would cut or paste
            // beside the message, even where the control refuses it.
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            // With the action itself as context, the connection ends when the menu's action is
            // deleted.
            QObject::connect(a, &QAction::triggered, a, [&control, target, msg = r.Msg] {
                if (target)
                    GuardedCall(&control, [&control, msg] { control.Perform(msg); });
            });
            break;
        }
    }
}

bool TEdit::HandleNativeEvent(QEvent *event)
{
    // The widget's own context menu, with its clipboard entries going
    // through the clipboard messages (a PopupMenu of the control's own
    // replaces it, as the base shows it).
    if (event->type() == QEvent::ContextMenu && !PopupMenu()) {
        auto *ce = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = FEdit->createStandardContextMenu(); // a child of the edit widget
        RouteEditContextMenu(*this, *menu);
        // popup returns while the menu is still open, so the menu cannot be deleted here and has
        // to delete itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(ce->globalPos());
        // Accepting the event and returning true ends its handling, so that no second menu opens.
        event->accept();
        return true;
    }
    return TWinControl::HandleNativeEvent(event);
}

void TEdit::DefaultHandler(TMessage &m)
{
    // Every clipboard key goes through the clipboard messages, as Ctrl+V and
    // Ctrl+X do: an edit that refuses a paste or a cut (typing disabled, a
    // number edit) refuses it whichever key asked for it.
    if (const UINT msg = EditClipboardMessage(m)) {
        // The native key event is taken before the message is sent; otherwise the widget would
        // handle the same key once more by itself.
        TakeNativeEvent(m);
        Perform(msg);
        return;
    }
    if (m.Msg == WM_CHAR && FCharCase != ecNormal) {
        const QChar c(char16_t(m.WParam));
        // The typed character is changed within the message, so the base goes on with the
        // converted one and the text need not be corrected afterwards.
        m.WParam = (FCharCase == ecUpperCase ? c.toUpper() : c.toLower()).unicode();
    }
    TWinControl::DefaultHandler(m);
}

// The widget's end of the clipboard route. Its own operations count as user edits: they emit
// textChanged when the text changes, so FModified and OnChange follow without further code.
void TEdit::NativeClipboard(UINT msg)
{
    switch (msg) {
    case WM_CUT: FEdit->cut(); break;
    case WM_COPY: FEdit->copy(); break;
    case WM_PASTE: FEdit->paste(); break;
    case WM_CLEAR: FEdit->del(); break;
    case WM_UNDO: FEdit->undo(); break;
    default: break;
    }
}

// ---- TMemo -------------------------------------------------------------------------------

TMemo::TMemo(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QPlainTextEdit>()), FLines(new TStringList)
{
    FMemo = static_cast<QPlainTextEdit *>(Handle());
    FControlStyle >> csClickEvents;
    FControlStyle >> csSetCaption;
    SetTabStop(true);
    // Text lives in two places, the list and the widget. This handler carries list changes to the
    // widget, the connection below carries typing to the list, and FSyncing with the signal
    // blockers keeps one from setting off the other.
    FLines->OnChange = [this](TStringList &) { LinesChanged(); };
    QObject::connect(FMemo, &QPlainTextEdit::textChanged, FMemo, [this] {
        GuardedCall(this, [this] { WidgetChanged(); });
    });
    SetWordWrap(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo()
{
    // Both ways back into the memo are cut before its members go: a late call of the list's
    // handler or of the widget's signal would run on a half-destroyed object.
    FLines->OnChange = nullptr;
    FMemo->blockSignals(true);
}

void TMemo::Change()
{
    if (OnChange)
        OnChange(this);
}

// The widget separates lines with a single line feed, callers get CR LF: "a", break, "b" is 3
// characters in the widget and 4 here. SelStart and SelLength count in the widget's text, where a
// break is one character.
QString TMemo::GetText() const
{
    QString text = FMemo->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TMemo::SetTextBuf(const QString &text)
{
    QString plain = text;
    // The pairs have to be replaced before lone carriage returns; the other way round, one CR LF
    // would turn into two line breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    {
        const QSignalBlocker block(FMemo);
        FMemo->setPlainText(plain);
    }
    // Raised so that the list's OnChange does not make LinesChanged write the text into the widget
    // a second time. No Change is fired from here; TextChanged does that.
    FSyncing = true;
    FLines->SetText(text);
    FSyncing = false;
}

void TMemo::TextChanged() { Change(); }

void TMemo::LinesChanged()
{
    // The change came from the memo itself, so the widget already shows this text.
    if (FSyncing)
        return;
    QStringList lines = FLines->ToStringList();
    {
        // Without the blocker the widget would report the new text to WidgetChanged, which would
        // write it back into the list. Change is then called by hand, once per change of the list.
        const QSignalBlocker block(FMemo);
        FMemo->setPlainText(lines.join(u'\n'));
    }
    Change();
}

void TMemo::WidgetChanged()
{
    FSyncing = true;
    // The flag has to fall even if the list throws. Left raised, it would make LinesChanged ignore
    // later changes of the list.
    try {
        FLines->SetText(FMemo->toPlainText());
    } catch (...) {
        FSyncing = false;
        throw;
    }
    // Lowered before Change, so that an OnChange handler may edit the lines and see the edit reach
    // the widget.
    FSyncing = false;
    Change();
}

bool TMemo::ReadOnly() const { return FMemo->isReadOnly(); }
void TMemo::SetReadOnly(bool value) { FMemo->setReadOnly(value); }

void TMemo::SetWordWrap(bool value)
{
    FWordWrap = value;
    FMemo->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// The bars are forced on or off and do not come and go with the text: ssNone hides both even when
// the text runs past the edges.
void TMemo::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool h = value == ssHorizontal || value == ssBoth;
    const bool v = value == ssVertical || value == ssBoth;
    FMemo->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FMemo->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int TMemo::SelStart() const { return FMemo->textCursor().selectionStart(); }

// The text cursor is a copy, so the moved one has to be handed back. Moving without KeepAnchor
// drops the selection.
void TMemo::SetSelStart(int value)
{
    QTextCursor c = FMemo->textCursor();
    c.setPosition(std::clamp(value, 0, int(FMemo->toPlainText().size())));
    FMemo->setTextCursor(c);
}

int TMemo::SelLength() const
{
    const QTextCursor c = FMemo->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// Puts the anchor at the selection's start and moves the other end. In a text of 10 characters
// with a start of 4, a length of 3 selects up to 7 and a length of 20 stops at 10; a negative
// length selects nothing.
void TMemo::SetSelLength(int value)
{
    QTextCursor c = FMemo->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + value, start, int(FMemo->toPlainText().size())), QTextCursor::KeepAnchor);
    FMemo->setTextCursor(c);
}

void TMemo::SelectAll() { FMemo->selectAll(); }

int TMemo::ColorRole() const { return QPalette::Base; }

void TMemo::Dispatch(TMessage &m)
{
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        // Enter and Tab are claimed only if the memo wants them; otherwise they stay free for the
        // form, say for its default button or for moving the focus.
        if (FWantReturns)
            m.Result |= DLGC_WANTALLKEYS;
        if (FWantTabs)
            m.Result |= DLGC_WANTTAB;
        return;
    }
    TWinControl::Dispatch(m);
}

void TMemo::DefaultHandler(TMessage &m)
{
    // Enter and Tab the memo does not want never become text.
    if (m.Msg == WM_CHAR && ((m.WParam == 13 && !FWantReturns) || (m.WParam == 9 && !FWantTabs))) {
        TakeNativeEvent(m);
        return;
    }
    TWinControl::DefaultHandler(m);
}

void TMemo::NativeClipboard(UINT msg)
{
    switch (msg) {
    case WM_CUT: FMemo->cut(); break;
    case WM_COPY: FMemo->copy(); break;
    case WM_PASTE: FMemo->paste(); break;
    // The cursor is a copy, but removing through it edits the document itself. Without a selection
    // nothing happens.
    case WM_CLEAR: FMemo->textCursor().removeSelectedText(); break;
    case WM_UNDO: FMemo->undo(); break;
    default: break;
    }
}

// ---- TComboBox ---------------------------------------------------------------------------

namespace {

// The application's look, but a list that drops below (or above) its combo:
// some styles open a list-only combo as a menu of every item over the combo,
// which ignores DropDownCount and covers the screen with a long list.
class TComboListStyle : public QProxyStyle
{
public:
    // Built from a style's key, the proxy gets a base style of its own. Given the application's
    // style object, it would take ownership of that.
    explicit TComboListStyle(const QString &Key) : QProxyStyle(Key) {}
    int styleHint(StyleHint Hint, const QStyleOption *Option = nullptr, const QWidget *Widget = nullptr,
                  QStyleHintReturn *ReturnData = nullptr) const override
    {
        if (Hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }
};

// One for every combo of the application, going with it.
QStyle *ComboListStyle()
{
    // Setting a style on a widget does not pass ownership, so the application becomes the parent.
    // The guarded pointer turns null when the style goes with it. The look is that of the moment
    // the first combo was made.
    static QPointer<QStyle> style;
    if (!style) {
        style = new TComboListStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

} // namespace

// The combo's own widget class, needed because QComboBox has no signal for its list opening or
// closing. Owner is null until the control's constructor sets it and again from its destructor on;
// without an owner nothing is reported.
class TComboBox::TComboWidget : public TWidgetBridge<QComboBox>
{
public:
    TComboWidget() { setStyle(ComboListStyle()); }
    TComboBox *Owner = nullptr;
    // The list dropping down and closing up reach the control as its
    // notifications, so that a derived combo can add to them.
    void showPopup() override
    {
        // Sent before the list opens, so that an OnDropDown handler can still fill or change the
        // items.
        Notify(CBN_DROPDOWN);
        // The list's window says when it shows, placed (see eventFilter).
        if (QWidget *list = view()->window(); list != this && list != FList) {
            // The view may sit in a different window than last time. The filter moves from the old
            // window to the new one, and an unchanged window is not given it again.
            if (FList)
                FList->removeEventFilter(this);
            FList = list;
            list->installEventFilter(this);
        }
        // The Show event comes during this call, so the filter has to be in place before it.
        TWidgetBridge<QComboBox>::showPopup();
    }
    // The list about to be drawn reaches the control as WM_CTLCOLORLISTBOX
    // (before the server maps it): a handler may still move it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FList && event->type() == QEvent::Show && Owner) {
            // The window travels as the message's LPARAM. The event is not swallowed: it goes on
            // to the base after the handler has run.
            QWidget *list = FList;
            GuardedCall(Owner, [this, list] { Owner->Perform(WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list)); });
        }
        return TWidgetBridge<QComboBox>::eventFilter(watched, event);
    }
    void hidePopup() override
    {
        // Hiding the combo asks its list to close also when it is not open:
        // only a list that was open closes up.
        const bool dropped = view() && view()->isVisible();
        TWidgetBridge<QComboBox>::hidePopup();
        if (dropped)
            Notify(CBN_CLOSEUP);
    }

private:
    QPointer<QWidget> FList; // the list's window we watch
    void Notify(WORD Code)
    {
        // The code goes into the high word of WPARAM, where TComboBox::Dispatch reads it with
        // WParamHi.
        if (Owner)
            GuardedCall(Owner, [this, Code] { Owner->Perform(CN_COMMAND, MAKEWPARAM(0, Code), 0); });
    }
};

TComboBox::TComboBox(TComponent *owner) : TWinControl(owner, new TComboWidget()), FItems(new TStringList)
{
    auto *w = static_cast<TComboWidget *>(Handle());
    w->Owner = this;
    FCombo = w;
    // By default Enter in an editable combo adds the typed text to the widget's items, which
    // FItems would know nothing of.
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    FControlStyle >> csClickEvents;
    FControlStyle >> csSetCaption;
    SetTabStop(true);
    FItems->OnChange = [this](TStringList &) { ItemsChanged(); };
    // activated is emitted when the user picks an item, not when code sets the index, so Select
    // needs no syncing flag.
    QObject::connect(FCombo, &QComboBox::activated, FCombo, [this](int) {
        GuardedCall(this, [this] { Select(); });
    });
    SetStyle(csDropDown);
    SetColor(clWindow);
    SetDropDownCount(8);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox()
{
    FItems->OnChange = nullptr;
    FCombo->blockSignals(true);
    // The line edit is an object with signals of its own; blocking the combo does not silence its
    // textEdited.
    if (QLineEdit *e = FCombo->lineEdit())
        e->blockSignals(true);
    // The popup notifications are direct calls rather than signals, so blocking does not stop
    // them; a null owner does.
    static_cast<TComboWidget *>(FCombo)->Owner = nullptr;
}

// Gives the line edit its length limit and its change handler; one newly made by leaving a list
// style has neither. textEdited reports the user's typing but not texts set by code.
void TComboBox::ConnectEdit()
{
    if (QLineEdit *edit = FCombo->lineEdit()) {
        edit->setMaxLength(FMaxLength > 0 ? FMaxLength : std::numeric_limits<int>::max());
        QObject::connect(edit, &QLineEdit::textEdited, FCombo, [this](const QString &) {
            GuardedCall(this, [this] { Change(); });
        });
    }
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    // Text and index are read before the switch, because making or removing the line edit may
    // change both.
    const QString text = GetText();
    const int index = ItemIndex();
    FStyle = style;
    const bool editable = style == csDropDown || style == csSimple;
    {
        const QSignalBlocker block(FCombo);
        FCombo->setEditable(editable);
        // The index goes first: setting it writes the item's text into the edit, and the typed
        // text then has to be put back over it.
        FCombo->setCurrentIndex(index);
        if (editable)
            FCombo->setEditText(text);
    }
    if (editable)
        ConnectEdit();
}

void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

// Picking an item fires two events, OnSelect before OnChange.
void TComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    Change();
}

void TComboBox::ItemsChanged()
{
    const QStringList items = FItems->ToStringList();
    const int oldIndex = FCombo->currentIndex();
    // The list has already changed when this runs, so the former item's text has to come from
    // FShown, the copy of what the widget last showed.
    const QString oldItem = oldIndex >= 0 && oldIndex < FShown.size() ? FShown.at(oldIndex) : QString();
    const QString oldText = GetText();
    const QSignalBlocker block(FCombo);
    // A list style has no line edit; QSignalBlocker accepts null and then does nothing.
    const QSignalBlocker blockEdit(FCombo->lineEdit());
    FCombo->clear();
    FCombo->addItems(items);
    FShown = items;
    // The selection survives a change that left its item where it was.
    const int index = oldIndex >= 0 && oldIndex < items.size() && items.at(oldIndex) == oldItem ? oldIndex : -1;
    // With A, B, C and B selected, adding D leaves B at 1 and the selection stays. Inserting X in
    // front puts A at 1, which is not B, so the index becomes -1.
    FCombo->setCurrentIndex(index);
    // A kept index shows its item's text. A lost one leaves the former text standing as typed
    // text, unless the list is now empty, which empties the edit too.
    if (FCombo->isEditable())
        FCombo->setEditText(items.isEmpty() ? QString() : (index >= 0 ? items.at(index) : oldText));
}

int TComboBox::ItemIndex() const { return FCombo->currentIndex(); }

// An index out of range means no selection rather than an error. OnSelect and OnChange stay
// silent, and without an item an editable combo loses its text as well.
void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= FItems->Count())
        index = -1;
    const QSignalBlocker block(FCombo);
    const QSignalBlocker blockEdit(FCombo->lineEdit());
    FCombo->setCurrentIndex(index);
    if (index < 0 && FCombo->isEditable())
        FCombo->setEditText(QString());
}

QString TComboBox::GetText() const
{
    if (FCombo->isEditable())
        return FCombo->currentText();
    const int i = FCombo->currentIndex();
    return i >= 0 ? FCombo->itemText(i) : QString();
}

// Finds the item that goes with a text set by code. An editable combo takes the text whether or
// not an item matches.
void TComboBox::SetTextBuf(const QString &text)
{
    const QSignalBlocker block(FCombo);
    const QSignalBlocker blockEdit(FCombo->lineEdit());
    if (FCombo->isEditable()) {
        const int i = FItems->IndexOf(text);
        // The found item counts only if it equals the text exactly; otherwise no item is selected.
        // The text is set after the index, which would overwrite it.
        FCombo->setCurrentIndex(i >= 0 && FItems->Get(i) == text ? i : -1);
        FCombo->setEditText(text);
    } else {
        // A list style selects the matching item; other text changes nothing.
        const int i = FItems->IndexOf(text);
        if (i >= 0)
            FCombo->setCurrentIndex(i);
    }
}

// The value is kept as given, but the widget gets at least 1: a count of 0 reads back as 0 and
// shows one row.
void TComboBox::SetDropDownCount(int value)
{
    FDropDownCount = value;
    FCombo->setMaxVisibleItems(std::max(value, 1));
}

bool TComboBox::DroppedDown() const { return FCombo->view() && FCombo->view()->isVisible(); }

// Goes through the overridden showPopup and hidePopup, so code that opens or closes the list
// causes the same notifications as the user.
void TComboBox::SetDroppedDown(bool value)
{
    if (value)
        FCombo->showPopup();
    else
        FCombo->hidePopup();
}

void TComboBox::SetMaxLength(int value)
{
    FMaxLength = std::max(value, 0);
    if (QLineEdit *edit = FCombo->lineEdit())
        edit->setMaxLength(FMaxLength > 0 ? FMaxLength : std::numeric_limits<int>::max());
}

int TComboBox::SelStart() const
{
    QLineEdit *e = FCombo->lineEdit();
    // A list style has no editor and so no cursor; the selection methods then give 0 or an empty
    // string, and the setters do nothing.
    if (!e)
        return 0;
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TComboBox::SetSelStart(int value)
{
    if (QLineEdit *e = FCombo->lineEdit()) {
        e->deselect();
        e->setCursorPosition(value);
    }
}

int TComboBox::SelLength() const
{
    QLineEdit *e = FCombo->lineEdit();
    return e && e->hasSelectedText() ? int(e->selectedText().size()) : 0;
}

// Counts from the present SelStart, so the start has to be set first.
void TComboBox::SetSelLength(int value)
{
    if (QLineEdit *e = FCombo->lineEdit())
        e->setSelection(SelStart(), value);
}

QString TComboBox::SelText() const
{
    QLineEdit *e = FCombo->lineEdit();
    return e ? e->selectedText() : QString();
}

void TComboBox::SelectAll()
{
    if (QLineEdit *e = FCombo->lineEdit())
        e->selectAll();
}

void TComboBox::Clear()
{
    FItems->Clear();
    // Covers a list that was empty already: text typed into the edit is cleared too.
    SetItemIndex(-1);
}

int TComboBox::ColorRole() const { return QPalette::Base; }

void TComboBox::Dispatch(TMessage &m)
{
    // These messages come from TComboWidget::Notify. They end here whether or not a handler is
    // assigned.
    if (m.Msg == CN_COMMAND && (m.WParamHi() == CBN_DROPDOWN || m.WParamHi() == CBN_CLOSEUP)) {
        const bool drop = m.WParamHi() == CBN_DROPDOWN;
        if (drop && OnDropDown)
            OnDropDown(this);
        else if (!drop && OnCloseUp)
            OnCloseUp(this);
        return;
    }
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS;
        return;
    }
    TWinControl::Dispatch(m);
}

void TComboBox::NativeClipboard(UINT msg)
{
    QLineEdit *e = FCombo->lineEdit();
    if (!e)
        return;
    switch (msg) {
    case WM_CUT: e->cut(); break;
    case WM_COPY: e->copy(); break;
    case WM_PASTE: e->paste(); break;
    case WM_CLEAR: e->del(); break;
    case WM_UNDO: e->undo(); break;
    default: break;
    }
}

// ---- TButton -------------------------------------------------------------------------------

TButton::TButton(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QPushButton>())
{
    FButton = static_cast<QPushButton *>(Handle());
    // Qt would otherwise let a focused button in a dialog act as the default by itself; here
    // CM_DIALOGKEY decides who gets Enter.
    FButton->setAutoDefault(false);
    FControlStyle >> csClickEvents;
    FControlStyle >> csDoubleClicks;
    SetTabStop(true);
    QObject::connect(FButton, &QPushButton::clicked, FButton, [this] { GuardedCall(this, [this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

void TButton::Click()
{
    // The form gets its modal result before the base's Click, so code run from there can still
    // read or change it. A value of 0 leaves the form alone.
    if (FModalResult != 0)
        if (TCustomForm *form = GetParentForm())
            form->SetModalResult(FModalResult);
    TWinControl::Click();
}

// Click makes no such test itself; a caller that goes there directly clicks a hidden or disabled
// button too.
void TButton::PerformClick()
{
    if (Visible() && Enabled())
        Click();
}

QString TButton::GetText() const { return FButton->text(); }
void TButton::SetTextBuf(const QString &text) { FButton->setText(text); }

void TButton::SetDefault(bool value)
{
    FDefault = value;
    FButton->setDefault(value);
}

// Tells whether Enter belongs to this button. With the focus in an edit, the button marked default
// gets it. With the focus on another push button, that one gets it and the default button stands
// back. Without a parent form, the mark alone decides.
bool TButton::IsActiveDefault() const
{
    if (Focused())
        return true;
    if (!FDefault)
        return false;
    TCustomForm *form = GetParentForm();
    return !(form && IsPushButtonClass(form->ActiveControl()));
}

void TButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON | (IsActiveDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    case CM_DIALOGKEY: {
        const WORD key = WORD(m.WParam);
        const TShiftState shift = KeyDataToShiftState(m.LParam);
        const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
        // Shift, Ctrl or Alt rule the key out. Enter needs the active default and Escape the
        // FCancel mark, and the button must be able to take the focus; otherwise the key goes on
        // to the base.
        if (plain && ((key == VK_RETURN && IsActiveDefault()) || (key == VK_ESCAPE && FCancel)) && CanFocus()) {
            Click();
            m.Result = 1;
            return;
        }
        break;
    }
    case CM_DIALOGCHAR:
        // The accelerator clicks the button without moving the focus to it, unlike those of the
        // check box and the radio button.
        if (IsAccel(m.WParam, Caption()) && CanFocus()) {
            Click();
            m.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::Dispatch(m);
}

// ---- TCheckBox ----------------------------------------------------------------------------

class TCheckBox::TCheckWidget : public TWidgetBridge<QCheckBox>
{
public:
    TCheckBox *Owner = nullptr;

protected:
    // Qt calls this to advance the state on a click. The base is left out on purpose: Toggle picks
    // the next state and SetState writes it into the widget, so the state changes in one place.
    void nextCheckState() override
    {
        if (Owner)
            GuardedCall(Owner, [this] { Owner->Toggle(); });
    }
};

TCheckBox::TCheckBox(TComponent *owner) : TWinControl(owner, new TCheckWidget())
{
    auto *w = static_cast<TCheckWidget *>(Handle());
    w->Owner = this;
    FBox = w;
    FControlStyle >> csClickEvents;
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetState(TCheckBoxState state)
{
    // An unchanged state causes no click. The guard also ends a repeated assignment from within an
    // OnClick handler, since FState is set before Click runs.
    if (state == FState)
        return;
    FState = state;
    {
        const QSignalBlocker block(FBox);
        FBox->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    // A change counts as a click whether the user or code made it.
    Click();
}

// With FAllowGrayed the round is unchecked, checked, grayed, unchecked; without it checked goes
// straight back to unchecked. A grayed state set by code still leads to unchecked.
void TCheckBox::Toggle()
{
    switch (FState) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(FAllowGrayed ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
    }
}

void TCheckBox::SetAllowGrayed(bool value)
{
    FAllowGrayed = value;
    FBox->setTristate(value);
}

QString TCheckBox::GetText() const { return FBox->text(); }
void TCheckBox::SetTextBuf(const QString &text) { FBox->setText(text); }

void TCheckBox::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON;
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(m.WParam, Caption()) && CanFocus()) {
            // The focus moves first, so the click handlers run with the box already focused.
            SetFocus();
            Toggle();
            m.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::Dispatch(m);
}

// ---- TRadioButton -------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QRadioButton>())
{
    FRadio = static_cast<QRadioButton *>(Handle());
    FControlStyle >> csClickEvents;
    SetTabStop(true);
    // clicked reports the user's presses, not setChecked, which is why SetChecked calls Click
    // itself.
    QObject::connect(FRadio, &QRadioButton::clicked, FRadio, [this](bool checked) {
        if (checked)
            GuardedCall(this, [this] { Click(); });
    });
    SetBounds(0, 0, 113, 17);
}

bool TRadioButton::Checked() const { return FRadio->isChecked(); }

void TRadioButton::SetChecked(bool value)
{
    if (value == Checked())
        return;
    // The siblings are cleared before this button is checked, so a click handler finds the group
    // settled. The recursion ends one level down, because a call with false neither searches
    // siblings nor clicks.
    if (value && Parent()) {
        // Only one radio button per parent is checked.
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto *r = dynamic_cast<TRadioButton *>(Parent()->Controls(i)); r && r != this)
                r->SetChecked(false);
    }
    {
        const QSignalBlocker block(FRadio);
        // Qt's own exclusivity would refuse to uncheck the checked button.
        FRadio->setAutoExclusive(false);
        FRadio->setChecked(value);
        // Switched on again so that the user's clicks stay exclusive within the parent.
        FRadio->setAutoExclusive(true);
    }
    // Switching off is silent: choosing another button gives one click, not one for each button
    // that changed.
    if (value)
        Click();
}

QString TRadioButton::GetText() const { return FRadio->text(); }
void TRadioButton::SetTextBuf(const QString &text) { FRadio->setText(text); }

void TRadioButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON | DLGC_RADIOBUTTON;
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(m.WParam, Caption()) && CanFocus()) {
            SetFocus();
            SetChecked(true);
            m.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::Dispatch(m);
}

// ---- TGroupBox -----------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QGroupBox>())
{
    FGroup = static_cast<QGroupBox *>(Handle());
    FControlStyle >> csClickEvents;
    SetBounds(0, 0, 185, 105);
}

// Keeps child controls clear of the title line and the frame. With a font 16 pixels high, a
// rectangle of 0, 0, 185, 105 becomes 1, 17, 184, 104.
void TGroupBox::AdjustClientRect(TRect &rect) const
{
    const QFontMetrics fm(FGroup->font());
    rect.Top += fm.height();
    InflateRect(rect, -1, -1);
}

QString TGroupBox::GetText() const { return FGroup->title(); }
void TGroupBox::SetTextBuf(const QString &text) { FGroup->setTitle(text); }

// ---- TListBox ------------------------------------------------------------------------------

namespace {

// A press below the last item of a single-choice list lands on the last
// item, as in a classic list box. Qt's list would clear the selection there
// and keep its current row: no item would show selected while ItemIndex still
// names one, no click would be reported, and the keyboard would stay in the
// list without the window hearing of the click.
class TPressBelowLastItem : public QObject
{
public:
    // The list becomes the filter's parent and so frees it.
    explicit TPressBelowLastItem(QListWidget *list) : QObject(list), FList(list) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Press, release and double click are moved alike, so that the list sees a matching press
        // and release on the same item.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick)
            return false;
        if (FList->selectionMode() != QAbstractItemView::SingleSelection || FList->count() == 0)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const QRect last = FList->visualItemRect(FList->item(FList->count() - 1));
        // Points on an item, or beside one at the height of the last item or above it, are left to
        // Qt.
        if (FList->indexAt(at).isValid() || last.isEmpty() || at.y() <= last.bottom())
            return false;
        // With the last item spanning 40 to 57 vertically, a press at x 30, y 200 becomes x 30, y
        // 48. The x value is held within the item's width.
        const QPointF onLast(std::clamp(at.x(), last.left(), last.right()), last.center().y());
        // The same shift is applied to the scene and global positions, so that the three positions
        // still agree.
        const QPointF shift = onLast - mouse->position();
        QMouseEvent moved(type, onLast, mouse->scenePosition() + shift, mouse->globalPosition() + shift,
                          mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        // The moved event passes through this filter again, but now lies on an item and is let
        // through, so there is no endless loop. Returning true drops the original.
        QCoreApplication::sendEvent(watched, &moved);
        return true;
    }

private:
    QListWidget *FList;
};

} // namespace

TListBox::TListBox(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QListWidget>()), FItems(new TStringList)
{
    FList = static_cast<QListWidget *>(Handle());
    // An item view gets its mouse events through the viewport, so a filter on the list itself
    // would not see them.
    FList->viewport()->installEventFilter(new TPressBelowLastItem(FList));
    FControlStyle >> csClickEvents;
    FControlStyle >> csSetCaption;
    SetTabStop(true);
    FItems->OnChange = [this](TStringList &) { ItemsChanged(); };
    QObject::connect(FList, &QListWidget::currentRowChanged, FList, [this](int) {
        // A change of the current row by mouse or keyboard counts as a click; rows set by code are
        // held back by the flag.
        if (!FSyncing)
            GuardedCall(this, [this] { Click(); });
    });
    QObject::connect(FList, &QListWidget::itemDoubleClicked, FList, [this](QListWidgetItem *) {
        GuardedCall(this, [this] { DblClick(); });
    });
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox()
{
    FItems->OnChange = nullptr;
    FList->blockSignals(true);
}

// Refills the widget and keeps the row number, not the item: unlike the combo, it does not compare
// texts. Row 3 with three items left becomes -1, while an index of -1 stays as it is.
void TListBox::ItemsChanged()
{
    const int old = FList->currentRow();
    FSyncing = true;
    const QSignalBlocker block(FList);
    FList->clear();
    FList->addItems(FItems->ToStringList());
    FList->setCurrentRow(old < FList->count() ? old : -1);
    FSyncing = false;
}

int TListBox::ItemIndex() const { return FList->currentRow(); }

// Selects without a click: the flag and the blocker both hold back currentRowChanged. An index
// outside the list becomes -1.
void TListBox::SetItemIndex(int index)
{
    FSyncing = true;
    const QSignalBlocker block(FList);
    FList->setCurrentRow(index >= 0 && index < FList->count() ? index : -1);
    if (index < 0)
        FList->clearSelection();
    FSyncing = false;
}

void TListBox::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    // Extended selection also switches off the redirected press below the last item, since that
    // filter tests for the single mode.
    FList->setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const
{
    // QListWidget gives a null item for an index out of range, so the check has to come before the
    // item is used.
    if (index < 0 || index >= FList->count())
        throw EListError::OutOfBounds(index);
    return FList->item(index)->isSelected();
}

void TListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= FList->count())
        throw EListError::OutOfBounds(index);
    const QSignalBlocker block(FList);
    FList->item(index)->setSelected(value);
}

// Asks which item lies just inside the top left corner of the view. Where there is none, as in an
// empty list, the answer is 0.
int TListBox::TopIndex() const
{
    const QModelIndex i = FList->indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

int TListBox::ColorRole() const { return QPalette::Base; }

void TListBox::Dispatch(TMessage &m)
{
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::Dispatch(m);
}

// ---- TScrollBar ----------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QScrollBar>())
{
    FBar = static_cast<QScrollBar *>(Handle());
    FControlStyle >> csClickEvents;
    SetTabStop(true);
    QObject::connect(FBar, &QScrollBar::valueChanged, FBar, [this](int) {
        if (!FSyncing)
            GuardedCall(this, [this] { Change(); });
    });
    QObject::connect(FBar, &QScrollBar::actionTriggered, FBar, [this](int action) {
        TScrollCode code = scPosition;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
        case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
        case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
        case QAbstractSlider::SliderToMinimum: code = scTop; break;
        case QAbstractSlider::SliderToMaximum: code = scBottom; break;
        case QAbstractSlider::SliderMove: code = scTrack; break;
        default: return;
        }
        GuardedCall(this, [&] {
            // Qt emits actionTriggered after moving the slider but before taking over the value. A
            // handler can therefore still correct the step: if a page step leads to 50 and
            // OnScroll sets 45, the bar goes to 45 and OnChange comes afterwards.
            int pos = FBar->sliderPosition();
            Scroll(code, pos);
            if (pos != FBar->sliderPosition())
                FBar->setSliderPosition(pos);
        });
    });
    SetKind(sbHorizontal);
    ApplyRange();
}

// Keeps the position but resets the size to the default of the new direction, so a size of one's
// own has to be set after the kind.
void TScrollBar::SetKind(TScrollBarKind kind)
{
    FKind = kind;
    FBar->setOrientation(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    if (kind == sbHorizontal)
        SetBounds(Left(), Top(), 121, 17);
    else
        SetBounds(Left(), Top(), 17, 121);
}

int TScrollBar::Position() const { return FBar->value(); }

void TScrollBar::SetPosition(int value) { SetParams(value, FMin, FMax); }

// Sets range and position together and reports them as one change. An inverted range throws before
// anything is stored.
void TScrollBar::SetParams(int position, int min, int max)
{
    if (max < min)
        throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    FMin = min;
    FMax = max;
    const int old = FBar->value();
    // The new range may pull the value back before the position is set. From 80, with a range of 0
    // to 50, no page size and position 20, the value goes to 50 and then to 20; the flag hides
    // both steps and Change runs once.
    FSyncing = true;
    ApplyRange();
    FBar->setValue(position);
    FSyncing = false;
    if (FBar->value() != old)
        Change();
}

// With a range of 0 to 100 and a page of 10, the highest position is 91, where the page covers 91
// to 100. Without a page it is 100. A page larger than the range leaves the minimum as the one
// position.
void TScrollBar::ApplyRange()
{
    // The position stops where the page reaches Max.
    FBar->setRange(FMin, std::max(FMin, FMax - std::max(FPageSize - 1, 0)));
    FBar->setSingleStep(FSmallChange);
    // A page size takes precedence over FLargeChange, and the step is at least 1.
    FBar->setPageStep(std::max(FPageSize > 0 ? FPageSize : FLargeChange, 1));
}

void TScrollBar::SetSmallChange(int value)
{
    FSmallChange = value;
    ApplyRange();
}

void TScrollBar::SetLargeChange(int value)
{
    FLargeChange = value;
    ApplyRange();
}

void TScrollBar::SetPageSize(int value)
{
    FPageSize = std::max(value, 0);
    // A larger page lowers the highest position and may pull the value back; the flag keeps that
    // from being reported as a change.
    FSyncing = true;
    ApplyRange();
    FSyncing = false;
}

void TScrollBar::Change()
{
    if (OnChange)
        OnChange(this);
}

// pos is passed by reference: the caller compares it afterwards and moves the slider if the
// handler altered it.
void TScrollBar::Scroll(TScrollCode code, int &pos)
{
    if (OnScroll)
        OnScroll(this, code, pos);
}

// The widgets outlive the derived part of their control by a moment; their
// signals must not reach it meanwhile.
TLinkLabel::~TLinkLabel() { FLabel->blockSignals(true); }
TEdit::~TEdit() { FEdit->blockSignals(true); }
TButton::~TButton() { FButton->blockSignals(true); }
TCheckBox::~TCheckBox()
{
    FBox->blockSignals(true);
    // nextCheckState is a virtual call and not a signal, so blocking does not stop it; the null
    // owner does.
    static_cast<TCheckWidget *>(FBox)->Owner = nullptr;
}
TRadioButton::~TRadioButton() { FRadio->blockSignals(true); }
TScrollBar::~TScrollBar() { FBar->blockSignals(true); }
