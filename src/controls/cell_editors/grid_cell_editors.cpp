// The special cell editors tied to a grid: the table of kinds, the loading
// of each control from the cell text, the value each gives back and the key
// protocol they share.

#include "controls/cell_editors/grid_cell_editors.h"

#include "controls/cell_editors/cell_control_editors.h"
#include "controls/cell_editors/grid_editors.h"
#include "controls/cell_editors/register_cell_editors.h"
#include "controls/grid/data/grid_date_text.h"
#include "controls/grid/edit/grid_editor_protocol.h"
#include "controls/grid/edit/loom_inplace_edit.h"
#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/files/rtf_codec.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QDateTimeEdit>
#include <QTime>

#include <optional>

namespace {

// The leading integer of a text ("12abc" is 12, "abc" is 0).
int LeadingInt(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    int n = i;
    while (n < t.size() && t[n].isDigit())
        ++n;
    bool ok = false;
    const int v = t.left(n).toInt(&ok);
    return ok ? v : 0;
}

// The numeric part of a text: leading non-numeric characters and thousand
// separators dropped, the decimal separator read as a point.
double NumericPart(const QString &text)
{
    const TFormatSettings &fs = FormatSettings();
    QString digits;
    bool started = false;
    for (QChar ch : text) {
        if (ch.isDigit() || ((ch == u'-' || ch == u'+') && !started)) {
            digits += ch;
            started = true;
        } else if (ch == fs.DecimalSeparator) {
            digits += u'.';
            started = true;
        } else if (ch == fs.ThousandSeparator && started) {
            continue;
        } else if (started) {
            break;
        }
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

// A cell text as date and time; false for an empty text or one that is no date.
bool CellTextDate(const QString &text, TDateTime &v)
{
    return !text.trimmed().isEmpty() && (TryStrToDate(text, v) || gridtext::ParseLocaleDateTime(text, v));
}

// A cell text as date and time; a text that is no date gives the current
// date and time, as the pickers open on then.
TDateTime DateOrNow(const QString &text)
{
    TDateTime v = 0;
    return CellTextDate(text, v) ? v : Now();
}

// A cell text as a time of day (hours and minutes, seconds optional, the
// locale's time separator); anything else gives the current time.
TDateTime TimeOrNow(const QString &text)
{
    const QString sep(FormatSettings().TimeSeparator);
    const QString t = text.trimmed();
    for (const QString &f : {QStringLiteral("H%1m%1s"), QStringLiteral("H%1m")}) {
        const QTime q = QTime::fromString(t, f.arg(sep));
        if (q.isValid())
            return (q.msecsSinceStartOfDay()) / 86400000.0;
    }
    return Time();
}

QString DateTimeText(TDateTime v)
{
    const TFormatSettings &fs = FormatSettings();
    return FormatDateTime(fs.ShortDateFormat, v) + u' ' + FormatDateTime(fs.ShortTimeFormat, v);
}

// One row per editor kind: the control serving it, how the cell text loads
// it, the text it gives back and how that text goes into the cell.
struct TKindRow {
    TEditorType Kind;
    TWinControl *(*Make)(TGridCellEditors &);
    void (*Load)(TWinControl *, const QString &);
    QString (*Value)(const TWinControl *);
    // Stores into the cell (real column); nullptr stores Value as text.
    void (*Store)(TWinControl *, TLoomStringGrid &, int, int);
    // Loads from the cell itself (real column) when the value is more than
    // its text; nullptr loads the edit text through Load.
    void (*LoadCell)(TWinControl *, TLoomStringGrid &, int, int) = nullptr;
};

template <class T>
T *As(TWinControl *c) { return static_cast<T *>(c); }
template <class T>
const T *As(const TWinControl *c) { return static_cast<const T *>(c); }

TWinControl *MakeSpin(TGridCellEditors &e) { return e.SpinEdit(); }
TWinControl *MakeEditBtn(TGridCellEditors &e) { return e.EditBtn(); }
TWinControl *MakeUnit(TGridCellEditors &e) { return e.UnitEditBtn(); }
TWinControl *MakeDate(TGridCellEditors &e) { return e.DatePicker(); }
TWinControl *MakeDateTime(TGridCellEditors &e) { return e.DateAndTimePicker(); }
TWinControl *MakeTrackbar(TGridCellEditors &e) { return e.TrackbarDropDown(); }
TWinControl *MakeMemo(TGridCellEditors &e) { return e.MemoDropDown(); }
TWinControl *MakeCalculator(TGridCellEditors &e) { return AsControl(e.CalculatorDropDown()); }
TWinControl *MakeDetail(TGridCellEditors &e) { return e.DetailPickerDropDown(); }
TWinControl *MakeTimePicker(TGridCellEditors &e) { return e.TimePickerDropDown(); }
TWinControl *MakeGridDropDown(TGridCellEditors &e) { return e.GridDropDown(); }
TWinControl *MakeLoomGrid(TGridCellEditors &e) { return e.LoomGridDropDown(); }
TWinControl *MakeColor(TGridCellEditors &e) { return e.ColorPickerDropDown(); }
TWinControl *MakeImage(TGridCellEditors &e) { return e.ImagePickerDropDown(); }
TWinControl *MakeButton(TGridCellEditors &e) { return e.GridButton(); }
TWinControl *MakeRich(TGridCellEditors &e) { return e.Grid().InplaceRichEdit(); }

QString DropDownText(const TWinControl *c) { return As<TLoomCustomDropDown>(c)->Text(); }
void LoadDropDownText(TWinControl *c, const QString &t) { As<TLoomCustomDropDown>(c)->SetText(t); }

QString SpinText(const TWinControl *c) { return As<TLsgSpinEdit>(c)->Text(); }
QString EditText(const TWinControl *c) { return As<TLsgEditBtn>(c)->Text(); }
void LoadEditText(TWinControl *c, const QString &t) { As<TLsgEditBtn>(c)->SetText(t); }

// A spin kind stores its typed value; with AllowEmptyValue a blank text
// empties the cell instead.
bool StoredEmpty(TWinControl *c, TLoomStringGrid &g, int rc, int r)
{
    auto *s = As<TLsgSpinEdit>(c);
    if (!s->AllowEmptyValue || !s->Text().trimmed().isEmpty())
        return false;
    g.SetCells(rc, r, QString());
    return true;
}

// The date spin's text reads as a date: one its value reads as now (empty
// or "0"), a blank one the cell takes as empty, or a whole date. A date typed
// in part would read as the spin's minimum (the zero date), which nobody
// typed.
bool SpinHoldsDate(const TLsgSpinEdit &Spin)
{
    const QString t = Spin.Text();
    TDateTime v = 0;
    return t.isEmpty() || t == QLatin1String("0") || (Spin.AllowEmptyValue && t.trimmed().isEmpty())
        || TryStrToDate(t, v);
}

// The time picker's mask blanks the places of a deleted part: a time with a
// blank place is no time.
bool TimeHasNoBlankPlace(const QString &Text) { return !Text.contains(u' '); }

void StoreTimePicker(TWinControl *c, TLoomStringGrid &g, int rc, int r)
{
    const QString t = DropDownText(c);
    if (TimeHasNoBlankPlace(t))
        g.StoreEditorText(g.DisplColIndex(rc), r, t);
}

// The unit kinds split the cell text into value and unit (a text no unit
// ends is all value) and give back the text followed by the unit.
void LoadUnit(TWinControl *c, const QString &t)
{
    auto *u = As<TLsgUnitEditBtn>(c);
    u->SetText(QString());
    u->SetUnitID(QString());
    u->SetTextAndUnit(t);
    if (u->Text().isEmpty() && u->UnitID().isEmpty())
        u->SetText(t);
}

QString UnitText(const TWinControl *c) { return As<TLsgUnitEditBtn>(c)->TextAndUnit(); }

QString PickerText(const TWinControl *c)
{
    auto *p = As<TLsgDateTimePicker>(c);
    return p->Kind() == dtkTime ? TimeToStr(p->Date()) : DateToStr(p->Date());
}

// The colour list selects the colour captioned as the cell (any case).
void LoadColor(TWinControl *c, const QString &t)
{
    auto *p = As<TLoomColorPickerDropDown>(c);
    int found = -1;
    for (int i = 0; i < p->Colors()->Count() && found < 0; ++i)
        if (p->Colors()->Items(i)->Caption().compare(t, Qt::CaseInsensitive) == 0)
            found = i;
    p->SetItemIndex(found);
    if (found < 0)
        p->SetSelectedColor(clNone);
    p->SetText(t);
}

// The colour's text goes into the cell, and the colour colours the cell (or
// the shape of a shape cell); OnColorSelected may change both first.
bool ColorChosen(const TLoomColorPickerDropDown &p) { return p.ItemIndex() >= 0 || p.SelectedColor() != clNone; }

// The chosen colour's text; the edit's own text while nothing is chosen.
QString ColorText(const TWinControl *c)
{
    auto *p = As<TLoomColorPickerDropDown>(c);
    if (!ColorChosen(*p))
        return p->Text();
    return p->SelectedColorText();
}

void StoreColor(TWinControl *c, TLoomStringGrid &g, int rc, int r)
{
    auto *p = As<TLoomColorPickerDropDown>(c);
    const bool chosen = ColorChosen(*p);
    TColor color = p->SelectedColor();
    QString value = ColorText(c);
    g.NotifyColorSelect(g.DisplColIndex(rc), r, color, value);
    if (g.OnColorSelected)
        g.OnColorSelected(&g, rc, r, color, value);
    g.StoreEditorText(g.DisplColIndex(rc), r, value);
    // No colour chosen and none answered: the cell keeps its colour.
    if (!chosen && color == clNone)
        return;
    if (g.GetCellType(rc, r) == ctShape)
        g.SetShapeColor(rc, r, color);
    else
        g.SetColors(rc, r, color);
}

// The image picker: loaded from the cell itself, its value and its store
// are the wrapper's (an image-list cell's value is no text).
void LoadImageCell(TWinControl *c, TLoomStringGrid &g, int rc, int r)
{
    static_cast<TGridImageDropDown *>(c)->LoadCell(g, rc, r);
}

QString ImageText(const TWinControl *c) { return static_cast<const TGridImageDropDown *>(c)->CellValue(); }

void StoreImage(TWinControl *c, TLoomStringGrid &g, int rc, int r)
{
    static_cast<TGridImageDropDown *>(c)->StoreCell(g, rc, r);
}

// The memo's lines as one cell text: joined by CR LF, with no line break
// after the last (the list's own text, which the edit shows once the memo
// closed, ends every line with one).
QString MemoLines(const TWinControl *c)
{
    QString text = DropDownText(c);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

void LoadRichText(TWinControl *c, const QString &t) { As<TLoomRichEdit>(c)->LoadCellText(t); }
QString RichText(const TWinControl *c) { return As<TLoomRichEdit>(c)->CellText(); }

const TKindRow Kind_Rows[] = {
    {edSpinEdit, MakeSpin,
     [](TWinControl *c, const QString &t) {
         As<TLsgSpinEdit>(c)->SetSpinType(sptNormal);
         As<TLsgSpinEdit>(c)->SetValue(LeadingInt(t));
     },
     SpinText,
     [](TWinControl *c, TLoomStringGrid &g, int rc, int r) {
         if (!StoredEmpty(c, g, rc, r))
             g.SetInts(rc, r, As<TLsgSpinEdit>(c)->Value());
     }},
    {edFloatSpinEdit, MakeSpin,
     [](TWinControl *c, const QString &t) {
         As<TLsgSpinEdit>(c)->SetSpinType(sptFloat);
         As<TLsgSpinEdit>(c)->SetFloatValue(NumericPart(t));
     },
     SpinText,
     [](TWinControl *c, TLoomStringGrid &g, int rc, int r) {
         if (!StoredEmpty(c, g, rc, r))
             g.SetFloats(rc, r, As<TLsgSpinEdit>(c)->FloatValue());
     }},
    {edTimeSpinEdit, MakeSpin,
     [](TWinControl *c, const QString &t) {
         As<TLsgSpinEdit>(c)->SetSpinType(sptTime);
         As<TLsgSpinEdit>(c)->SetText(t);
     },
     SpinText,
     [](TWinControl *c, TLoomStringGrid &g, int rc, int r) {
         if (!StoredEmpty(c, g, rc, r))
             g.SetCells(rc, r, As<TLsgSpinEdit>(c)->Text());
     }},
    {edDateSpinEdit, MakeSpin,
     [](TWinControl *c, const QString &t) {
         As<TLsgSpinEdit>(c)->SetSpinType(sptDate);
         As<TLsgSpinEdit>(c)->SetDateValue(DateOrNow(t));
     },
     SpinText,
     [](TWinControl *c, TLoomStringGrid &g, int rc, int r) {
         if (!StoredEmpty(c, g, rc, r) && SpinHoldsDate(*As<TLsgSpinEdit>(c)))
             g.SetDates(rc, r, As<TLsgSpinEdit>(c)->DateValue());
     }},
    {edEditBtn, MakeEditBtn, LoadEditText, EditText, nullptr},
    {edNumericEditBtn, MakeEditBtn, LoadEditText, EditText, nullptr},
    {edFloatEditBtn, MakeEditBtn, LoadEditText, EditText, nullptr},
    {edMaskEditBtn, MakeEditBtn, LoadEditText, EditText, nullptr},
    {edUnitEditBtn, MakeUnit, LoadUnit, UnitText, nullptr},
    {edNumericUnitEditBtn, MakeUnit, LoadUnit, UnitText, nullptr},
    {edFloatUnitEditBtn, MakeUnit, LoadUnit, UnitText, nullptr},
    {edDateEdit, MakeDate,
     [](TWinControl *c, const QString &t) {
         auto *p = As<TGridDatePicker>(c);
         p->SetKind(dtkDate);
         p->SetDateMode(dmComboBox);
         p->SetDate(p->CellDate(t));
     },
     PickerText, nullptr},
    {edDateEditUpDown, MakeDate,
     [](TWinControl *c, const QString &t) {
         auto *p = As<TGridDatePicker>(c);
         p->SetKind(dtkDate);
         p->SetDateMode(dmUpDown);
         p->SetDate(p->CellDate(t));
     },
     PickerText, nullptr},
    {edTimeEdit, MakeDate,
     [](TWinControl *c, const QString &t) {
         auto *p = As<TLsgDateTimePicker>(c);
         p->SetKind(dtkTime);
         p->SetDate(TimeOrNow(t));
     },
     PickerText, nullptr},
    {edDateTimeEdit, MakeDateTime,
     [](TWinControl *c, const QString &t) { As<TLoomDateTimePicker>(c)->SetDateTime(DateOrNow(t)); },
     [](const TWinControl *c) {
         auto *p = As<TLoomDateTimePicker>(c);
         return p->Checked() ? DateTimeText(p->DateTime()) : QString();
     },
     nullptr},
    {edTrackbarDropDown, MakeTrackbar,
     [](TWinControl *c, const QString &t) { As<TLoomTrackBarDropDown>(c)->SetPosition(LeadingInt(t)); }, DropDownText,
     nullptr},
    {edMemoDropDown, MakeMemo,
     [](TWinControl *c, const QString &t) {
         auto *m = As<TLoomMemoDropDown>(c);
         m->SetText(t);
         m->SetSelStart(0);
         m->SetSelLength(0);
     },
     MemoLines, nullptr},
    {edCalculatorDropDown, MakeCalculator, LoadDropDownText, DropDownText, nullptr},
    {edTimePickerDropDown, MakeTimePicker, LoadDropDownText, DropDownText, StoreTimePicker},
    // The detail list selects the item captioned as the cell.
    {edDetailDropDown, MakeDetail,
     [](TWinControl *c, const QString &t) {
         auto *d = As<TLoomDetailDropDown>(c);
         int found = -1;
         for (int i = 0; i < d->Items()->Count() && found < 0; ++i)
             if (d->Items()->Items(i)->Caption() == t)
                 found = i;
         d->SetItemIndex(found);
         d->SetText(t);
     },
     DropDownText, nullptr},
    // The grid drop-down selects the row matching the cell, row 0 for an
    // empty cell.
    {edGridDropDown, MakeGridDropDown,
     [](TWinControl *c, const QString &t) {
         auto *g = As<TLoomMultiColumnDropDown>(c);
         g->SetItemIndex(t.isEmpty() ? 0 : g->GetItemIndex(t));
         g->SetText(t);
     },
     DropDownText, nullptr},
    {edLoomGridDropDown, MakeLoomGrid, LoadDropDownText, DropDownText, nullptr},
    {edColorPickerDropDown, MakeColor, LoadColor, ColorText, StoreColor},
    // A text put back after validation is no choice of an image: the picker
    // keeps the one it holds.
    {edImagePickerDropDown, MakeImage, [](TWinControl *, const QString &) {}, ImageText, StoreImage,
     LoadImageCell},
    // The button stores when it is clicked, never when the edit ends.
    {edButton, MakeButton, [](TWinControl *c, const QString &t) { c->SetText(t); },
     [](const TWinControl *c) { return c->Text(); }, [](TWinControl *, TLoomStringGrid &, int, int) {}},
    {edRichEdit, MakeRich, LoadRichText, RichText, nullptr},
};

const TKindRow *RowOf(TEditorType Kind)
{
    for (const TKindRow &row : Kind_Rows)
        if (row.Kind == Kind)
            return &row;
    return nullptr;
}

template <class T>
T *MakeHidden(T *&slot, TLoomStringGrid &grid)
{
    if (!slot) {
        slot = new T(&grid);
        slot->SetParent(&grid);
        slot->SetVisible(false);
        slot->SetEnabled(false);
    }
    return slot;
}

// Marks a date editor as loading a cell's value for as long as it lives;
// the value loaded is the one the grid knows.
class TLoadingPicker
{
public:
    explicit TLoadingPicker(TWinControl *c)
        : FDate(dynamic_cast<TGridDatePicker *>(c)), FBoth(dynamic_cast<TGridDateTimePicker *>(c))
    {
        if (FDate)
            FDate->Loading = true;
        if (FBoth)
            FBoth->Loading = true;
    }
    ~TLoadingPicker()
    {
        if (FDate) {
            FDate->Loading = false;
            FDate->Told = FDate->Date();
        }
        if (FBoth) {
            FBoth->Loading = false;
            FBoth->Told = FBoth->DateTime();
        }
    }
    TLoadingPicker(const TLoadingPicker &) = delete;
    TLoadingPicker &operator=(const TLoadingPicker &) = delete;

private:
    TGridDatePicker *FDate;
    TGridDateTimePicker *FBoth;
};

// What the edit's control selects when it takes the focus from the
// keyboard: its whole text with AutoSelect, unless it is a drop-down whose
// typing is off.
bool KeyboardFocusSelectsAll(const TEdit &Edit)
{
    if (!Edit.AutoSelect())
        return false;
    const auto *dropDown = dynamic_cast<const TLoomCustomDropDown *>(&Edit);
    return !dropDown || dropDown->EditorEnabled();
}

// The kinds whose editor, opened by a click with caret positioning, puts
// the caret in the text; the others keep their control's own focus handling.
bool PlacesCaretOnClick(TEditorType Kind)
{
    switch (Kind) {
    case edTimePickerDropDown:
    case edGridDropDown:
    case edLoomGridDropDown:
    case edDetailDropDown:
    case edColorPickerDropDown:
    case edImagePickerDropDown: return false;
    default: return true;
    }
}

template <class T>
void Drop(T *&slot)
{
    if (slot) {
        slot->Detach();
        delete slot;
        slot = nullptr;
    }
}

} // namespace

// ---- the wrappers ----------------------------------------------------------------------------------

TGridEditBtn::TGridEditBtn(TLoomStringGrid *AGrid) : TGridTextEditor(AGrid)
{
    OnClickBtn = [this](TObject *) {
        if (!FGrid)
            return;
        const QString s = FGrid->DoEllipsClick(Text());
        SetText(s);
        // Selected whole, so that typing replaces what the button gave.
        SelectAll();
        if (StopEditAfterClick && TGridEditorProtocol::ValidateValue(*FGrid, s))
            FGrid->HideInplaceEdit();
    };
}

TGridUnitEditBtn::TGridUnitEditBtn(TLoomStringGrid *AGrid) : TGridTextEditor(AGrid)
{
    OnUnitChanged = [this](TObject *, const QString &NewUnit) {
        if (FGrid && FGrid->OnUnitChanged)
            FGrid->OnUnitChanged(FGrid, FGrid->RealCol(), FGrid->Row(), NewUnit);
    };
}

namespace {

// The text editor's character rule for the numeric and float edit-button
// kinds; other kinds and control characters (the clipboard's among them)
// pass unchanged.
void FilterEditBtnChar(const TLoomStringGrid *Grid, const TEdit &Edit, QChar &Key)
{
    if (!Grid)
        return;
    TEditorType kind;
    switch (Grid->EditControlKind()) {
    case edNumericEditBtn:
    case edNumericUnitEditBtn: kind = edNumeric; break;
    case edFloatEditBtn:
    case edFloatUnitEditBtn: kind = edFloat; break;
    default: return;
    }
    const char16_t c = Key.unicode();
    if (c < 32 && c != 8 && c != 9 && c != 13 && c != 27)
        return;
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    bool beep = false;
    Key = TLoomInplaceEdit::FilterChar(kind, Key, Edit.Text(), Edit.SelStart(), Edit.SelLength(), ctrl, QString(),
                                       beep);
    if (beep)
        QApplication::beep();
}

} // namespace

void TGridEditBtn::KeyPress(QChar &Key)
{
    FilterEditBtnChar(FGrid, *this, Key);
    if (!Key.isNull())
        TGridTextEditor::KeyPress(Key);
}

void TGridUnitEditBtn::KeyPress(QChar &Key)
{
    FilterEditBtnChar(FGrid, *this, Key);
    if (!Key.isNull())
        TGridTextEditor::KeyPress(Key);
}

namespace {

// The spin's page keys: Page Up and Page Down step by Inc while the result
// stays within Lo..Hi (else nothing changes), Home and End go to Hi and Lo.
template <class T>
std::optional<T> PageStep(WORD Key, T V, T Inc, T Lo, T Hi)
{
    switch (Key) {
    case VK_PRIOR: return V + Inc <= Hi ? std::optional<T>(V + Inc) : std::nullopt;
    case VK_NEXT: return V - Inc >= Lo ? std::optional<T>(V - Inc) : std::nullopt;
    case VK_HOME: return Hi;
    default: return Lo;
    }
}

} // namespace

namespace {

// The grid hears of a picker's change only while the picker edits its
// current cell and the change is the user's.
template <class TPicker>
TLoomStringGrid *RelayGrid(TPicker &Picker, TDateTime Value)
{
    TLoomStringGrid *grid = Picker.Grid();
    if (!grid || Picker.Loading || !Picker.Visible() || TGridEditorProtocol::GridDestroying(*grid)
        || !grid->EditModeActive() || Value == Picker.Told)
        return nullptr;
    Picker.Told = Value;
    return grid;
}

// The calendar's drop-down and close-up reach the grid while the picker
// edits its current cell.
template <class TPicker>
TLoomStringGrid *CalendarGrid(const TPicker &Picker)
{
    TLoomStringGrid *grid = Picker.Grid();
    if (!grid || !Picker.Visible() || TGridEditorProtocol::GridDestroying(*grid) || !grid->EditModeActive())
        return nullptr;
    return grid;
}

} // namespace

TGridDatePicker::TGridDatePicker(TLoomStringGrid *AGrid) : TGridCellEditor(AGrid)
{
    SetCalendarWeekNumbers(FWeekNumbers);
    SetCalendarShowToday(FShowToday);
    SetCalendarShowTodayCircle(FShowTodayCircle);
    OnChange = [this](TObject *) {
        if (TLoomStringGrid *grid = RelayGrid(*this, Date())) {
            grid->DateTimePickerChanged(Date());
            if (CalendarGrid(*this))
                grid->DatePickerChanged(PickerText(this));
        }
    };
    OnDropDown = [this](TObject *) {
        if (TLoomStringGrid *grid = CalendarGrid(*this))
            grid->DatePickerDropDown();
    };
    OnCloseUp = [this](TObject *) {
        if (TLoomStringGrid *grid = CalendarGrid(*this))
            grid->DatePickerCloseUp();
    };
}

TGridDateTimePicker::TGridDateTimePicker(TLoomStringGrid *AGrid) : TGridCellEditor(AGrid)
{
    // The date's own change and the time part's both come here.
    OnChange = [this](TObject *) {
        if (TLoomStringGrid *grid = RelayGrid(*this, DateTime()))
            grid->DateTimePickerChanged(DateTime());
    };
    OnCloseUp = [this](TObject *) {
        if (TLoomStringGrid *grid = CalendarGrid(*this))
            grid->DatePickerCloseUp();
    };
}

void TGridDateTimePicker::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_CHILDKEY && FGrid && TimePart()
        && reinterpret_cast<TControl *>(Message.LParam) == static_cast<TControl *>(TimePart())) {
        TShiftState shift;
        if (GetKeyState(VK_SHIFT) < 0)
            shift << ssShift;
        if (GetKeyState(VK_CONTROL) < 0)
            shift << ssCtrl;
        if (GetKeyState(VK_MENU) < 0)
            shift << ssAlt;
        WORD key = WORD(Message.WParam);
        if (TGridEditorProtocol::EditorKey(*FGrid, key, shift, LeavesCell(key))) {
            Message.Result = 1;
            return;
        }
    }
    TGridCellEditor::Dispatch(Message);
}

void TGridDatePicker::SetWeekNumbers(bool Value)
{
    FWeekNumbers = Value;
    SetCalendarWeekNumbers(Value);
}

void TGridDatePicker::SetShowToday(bool Value)
{
    FShowToday = Value;
    SetCalendarShowToday(Value);
}

void TGridDatePicker::SetShowTodayCircle(bool Value)
{
    FShowTodayCircle = Value;
    SetCalendarShowTodayCircle(Value);
}

TDateTime TGridDatePicker::CellDate(const QString &Text) const
{
    if (FGrid && FGrid->OnCustomStrToDate) {
        TDateTime d = Now();
        FGrid->OnCustomStrToDate(FGrid, Text, d);
        return d;
    }
    TDateTime d = 0;
    if (!CellTextDate(Text, d))
        return Now();
    if (MaxDate() != 0 && d > MaxDate())
        d = MaxDate() - 1;
    if (MinDate() != 0 && d <= MinDate())
        d = MinDate() + 1;
    return d;
}

bool TGridDatePicker::CalendarOpen() const
{
    // The calendar is a pop-up window of its own; while it is the active
    // pop-up it holds the keyboard for the picker.
    const QDateTimeEdit *w = Widget();
    const QWidget *popup = QApplication::activePopupWidget();
    return w && popup && w->calendarPopup() && w->calendarWidget() && w->calendarWidget()->window() == popup;
}

void TGridDatePicker::DoExit()
{
    if (CalendarOpen()) {
        TLsgDateTimePicker::DoExit();
        return;
    }
    TGridCellEditor::DoExit();
}

void TGridSpin::KeyDown(WORD &Key, TShiftState Shift)
{
    const bool page = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_END;
    if (!FGrid || !page || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) {
        TGridCellEditor::KeyDown(Key, Shift);
        return;
    }
    const bool up = Key == VK_PRIOR || Key == VK_HOME;
    if (SpinType() == sptNormal) {
        if (const auto v = PageStep(Key, Value(), Increment, MinValue, MaxValue))
            SetValue(*v);
    } else if (SpinType() == sptFloat) {
        if (const auto v = PageStep(Key, FloatValue(), IncrementFloat, MinFloatValue, MaxFloatValue))
            SetFloatValue(*v);
    }
    Key = 0;
    if (FGrid->OnSpinClick)
        FGrid->OnSpinClick(FGrid, FGrid->Col(), FGrid->Row(), Value(), up);
}

void TGridSpin::UpClick()
{
    TGridCellEditor::UpClick();
    TellClick(true);
}

void TGridSpin::DownClick()
{
    TGridCellEditor::DownClick();
    TellClick(false);
}

void TGridSpin::TellClick(bool UpDown)
{
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid))
        return;
    const int c = FGrid->Col();
    const int r = FGrid->Row();
    switch (SpinType()) {
    case sptNormal:
        if (FGrid->OnSpinClick)
            FGrid->OnSpinClick(FGrid, c, r, Value(), UpDown);
        break;
    case sptFloat:
        if (FGrid->OnFloatSpinClick)
            FGrid->OnFloatSpinClick(FGrid, c, r, FloatValue(), UpDown);
        break;
    case sptDate:
        if (FGrid->OnDateSpinClick)
            FGrid->OnDateSpinClick(FGrid, c, r, DateValue(), UpDown);
        break;
    case sptTime:
        if (FGrid->OnTimeSpinClick)
            FGrid->OnTimeSpinClick(FGrid, c, r, TimeValue(), UpDown);
        break;
    }
}

TLoomStringGrid *TGridLoomGridDropDown::InnerGrid() const { return dynamic_cast<TLoomStringGrid *>(Grid()); }

TGridColorDropDown::TGridColorDropDown(TLoomStringGrid *AGrid) : TGridDropDownEditor(AGrid) { AddDefaultColors(); }

void TGridColorDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    if (FGrid && !DroppedDown() && (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt)) {
        const WORD key = Key;
        Key = 0;
        FGrid->DoneInplaceEdit(key, Shift);
        return;
    }
    TGridDropDownEditor::KeyDown(Key, Shift);
}

namespace {

// A cell whose value is the image index of its image-list picture.
bool ImageListCell(TLoomStringGrid &g, int rc, int r)
{
    int idx = -1;
    return g.GetCellType(rc, r) == ctImageList && g.GetImageIdx(rc, r, idx);
}

} // namespace

void TGridImageDropDown::LoadCell(TLoomStringGrid &Grid, int ACol, int ARow)
{
    SetImages(Grid.GridImages());
    if (Items()->Count() == 0)
        AddImagesFromImageList();
    FImageListCell = ImageListCell(Grid, ACol, ARow);
    int idx = -1;
    if (FImageListCell)
        Grid.GetImageIdx(ACol, ARow, idx);
    else
        idx = LeadingInt(Grid.Cells(ACol, ARow));
    SetImageIndex(idx);
    // A choice that stays as it was tells no change: its caption is set here.
    if (Text() != ChosenCaption())
        SetPlainText(ChosenCaption());
}

QString TGridImageDropDown::CellValue() const
{
    if (FGrid && (FImageListCell || ItemIndex() < 0))
        return TGridEditorProtocol::StoredText(*FGrid);
    return Text();
}

void TGridImageDropDown::StoreCell(TLoomStringGrid &Grid, int ACol, int ARow)
{
    const bool chosen = ItemIndex() >= 0;
    int idx = ImageIndex();
    Grid.NotifyImageSelect(Grid.DisplColIndex(ACol), ARow, idx);
    if (Grid.OnImageSelected)
        Grid.OnImageSelected(&Grid, ACol, ARow, idx);
    // Nothing chosen and nothing answered: the cell keeps its image or its text.
    if (!chosen && idx == -1)
        return;
    if (FImageListCell)
        Grid.SetImageIdx(ACol, ARow, idx);
    else
        Grid.StoreEditorText(Grid.DisplColIndex(ACol), ARow, QString::number(idx));
}

QString TGridImageDropDown::ChosenCaption() const
{
    const int i = ItemIndex();
    return i >= 0 && i < Items()->Count() ? Items()->Items(i)->Caption() : QString();
}

void TGridImageDropDown::Change()
{
    if (!FCaptioning && Text() != ChosenCaption()) {
        // The caption of the new choice tells the change itself.
        FCaptioning = true;
        SetPlainText(ChosenCaption());
        FCaptioning = false;
        return;
    }
    TGridDropDownEditor::Change();
}

TGridButton::TGridButton(TLoomStringGrid *AGrid) : TButton(AGrid), FGrid(AGrid) {}

void TGridButton::Click()
{
    TButton::Click();
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid))
        return;
    const QString s = FGrid->DoEllipsClick(Text());
    SetText(s);
    if (FGrid->Col() < FGrid->ColCount() && FGrid->Row() < FGrid->RowCount())
        FGrid->StoreEditorText(FGrid->Col(), FGrid->Row(), s);
}

void TGridButton::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_GETDLGCODE && FGrid) {
        Message.Result = DLGC_BUTTON | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return;
    }
    TButton::Dispatch(Message);
}

void TGridButton::KeyDown(WORD &Key, TShiftState Shift)
{
    const bool arrow = Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN;
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid) || (!arrow && Key != VK_ESCAPE)) {
        TButton::KeyDown(Key, Shift);
        return;
    }
    TLoomStringGrid *grid = FGrid;
    WORD key = Key;
    Key = 0;
    if (key == VK_ESCAPE)
        TGridEditorProtocol::CancelEdit(*grid);
    grid->HideInplaceEdit();
    if (grid->CanFocus())
        grid->SetFocus();
    if (key == VK_ESCAPE)
        grid->RestoreCellCache();
    TGridEditorProtocol::GridKeyDown(*grid, key, Shift);
}

void TGridButton::DoExit()
{
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && FGrid->EditModeActive() && FGrid->EditControlKind() == edButton)
        TGridEditorProtocol::EditorExit(*FGrid);
    TButton::DoExit();
}

// ---- the set of wrappers ---------------------------------------------------------------------------

TGridCellEditors::~TGridCellEditors() { Teardown(); }

bool TGridCellEditors::Serves(TEditorType Kind) const { return RowOf(Kind) != nullptr; }

std::vector<TEditorType> TGridCellEditors::Kinds()
{
    std::vector<TEditorType> kinds;
    for (const TKindRow &row : Kind_Rows)
        kinds.push_back(row.Kind);
    return kinds;
}

TGridSpin *TGridCellEditors::SpinEdit() { return MakeHidden(FSpin, FGrid); }
TGridEditBtn *TGridCellEditors::EditBtn() { return MakeHidden(FEditBtn, FGrid); }
TGridUnitEditBtn *TGridCellEditors::UnitEditBtn() { return MakeHidden(FUnitEditBtn, FGrid); }
TGridDatePicker *TGridCellEditors::DatePicker() { return MakeHidden(FDatePicker, FGrid); }
TGridDateTimePicker *TGridCellEditors::DateAndTimePicker() { return MakeHidden(FDateTimePicker, FGrid); }
TGridTrackbarDropDown *TGridCellEditors::TrackbarDropDown() { return MakeHidden(FTrackbar, FGrid); }
TGridMemoDropDown *TGridCellEditors::MemoDropDown() { return MakeHidden(FMemo, FGrid); }
TGridCalculatorDropDown *TGridCellEditors::CalculatorDropDown()
{
    if (!FCalculator)
        FCalculator = MakeGridCalculator(FGrid);
    return FCalculator;
}
TGridDetailPickerDropDown *TGridCellEditors::DetailPickerDropDown() { return MakeHidden(FDetail, FGrid); }
TGridTimepickerDropDown *TGridCellEditors::TimePickerDropDown() { return MakeHidden(FTimePicker, FGrid); }
TGridGridDropDown *TGridCellEditors::GridDropDown() { return MakeHidden(FGridDropDown, FGrid); }
TGridLoomGridDropDown *TGridCellEditors::LoomGridDropDown() { return MakeHidden(FLoomGridDropDown, FGrid); }
TGridColorDropDown *TGridCellEditors::ColorPickerDropDown() { return MakeHidden(FColor, FGrid); }
TGridImageDropDown *TGridCellEditors::ImagePickerDropDown() { return MakeHidden(FImage, FGrid); }
TGridButton *TGridCellEditors::GridButton() { return MakeHidden(FButton, FGrid); }
TGridCombo *TGridCellEditors::GridCombo() { return MakeHidden(FCombo, FGrid); }
TGridCheckBox *TGridCellEditors::GridCheckBox() { return MakeHidden(FCheck, FGrid); }

TComboBox *TGridCellEditors::Combo() { return GridCombo(); }
TComboBox *TGridCellEditors::ComboIfMade() const { return FCombo; }
void TGridCellEditors::ResetComboTypeAhead(bool OnCellValue) { GridCombo()->ResetTypeAhead(OnCellValue); }

void TGridCellEditors::SetComboFlat(bool Flat)
{
    TGridCombo *cb = GridCombo();
    cb->SetFlat(Flat);
    cb->SetEtched(cb->Flat());
}

void TGridCellEditors::SizeComboDropDown(bool ToWidestItem)
{
    TGridCombo *cb = GridCombo();
    if (ToWidestItem)
        cb->SizeDropDownWidth();
    else if (cb->DropWidth() > 0)
        cb->SetDropWidth(cb->DropWidth());
}

QString TGridCellEditors::ComboValue() const { return FCombo ? FCombo->EditValue() : QString(); }

TCheckBox *TGridCellEditors::CheckBox() { return GridCheckBox(); }
TCheckBox *TGridCellEditors::CheckBoxIfMade() const { return FCheck; }

// The CONTROL-tag editors show as soon as they are placed: they are made
// visible, and stay children of the grid for its life.
TEdit *TGridCellEditors::ControlEdit()
{
    if (!FControlEdit) {
        FControlEdit = new TControlEdit(&FGrid);
        FControlEdit->SetParent(&FGrid);
    }
    return FControlEdit;
}

void TGridCellEditors::SetControlEditMask(const QString &EditMask)
{
    static_cast<TControlEdit *>(ControlEdit())->SetEditMask(EditMask);
}

TComboBox *TGridCellEditors::ControlCombo()
{
    if (!FControlCombo) {
        FControlCombo = new TControlCombo(&FGrid);
        FControlCombo->SetParent(&FGrid);
    }
    // The grid's flat looks never reach the control combo.
    FControlCombo->SetFlat(false);
    return FControlCombo;
}

TWinControl *TGridCellEditors::Control(TEditorType Kind) const
{
    switch (Kind) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: return FSpin;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edMaskEditBtn: return FEditBtn;
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn: return FUnitEditBtn;
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: return FDatePicker;
    case edDateTimeEdit: return FDateTimePicker;
    case edTrackbarDropDown: return FTrackbar;
    case edMemoDropDown: return FMemo;
    case edCalculatorDropDown: return AsControl(FCalculator);
    case edDetailDropDown: return FDetail;
    case edTimePickerDropDown: return FTimePicker;
    case edGridDropDown: return FGridDropDown;
    case edLoomGridDropDown: return FLoomGridDropDown;
    case edColorPickerDropDown: return FColor;
    case edImagePickerDropDown: return FImage;
    case edButton: return FButton;
    case edRichEdit: return FGrid.InplaceRichEditIfMade();
    default: return nullptr;
    }
}

TWinControl *TGridCellEditors::Show(TEditorType Kind, int ACol, int ARow, const TRect &Bounds, QChar Start)
{
    const TKindRow *row = RowOf(Kind);
    if (!row)
        return nullptr;
    TWinControl *c = row->Make(*this);
    {
        const TLoadingPicker loading(c);
        if (row->LoadCell)
            row->LoadCell(c, FGrid, FGrid.RealColIndex(ACol), ARow);
        else
            row->Load(c, TGridEditorProtocol::EditText(FGrid, ACol, ARow));
    }
    if (Kind == edTimePickerDropDown)
        FTimeLoaded = FTimePicker->Text();
    c->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    c->SetEnabled(true);
    c->SetVisible(true);
    c->BringToFront();
    if (FGrid.CanFocus())
        c->SetFocus();
    // These kinds take the focus their own way, whatever EditSelectAll says
    // (it is the text editor's, the combo's and the rich editor's), and
    // alike on every road that opens them: the grid opened the editor, the
    // press (when a click did) was the grid's, not the editor's. So each
    // takes the focus as its control takes it from the keyboard: the whole
    // text where the control selects it then, and the character that opened
    // the edit replaces it; the memo with the caret at the start and nothing
    // selected, so that the character goes before its text. A control that
    // sees the mouse down as it takes the focus would otherwise keep its
    // text unselected with the caret at its start (or before a number's
    // decimals), and a character typed next went into the text. Only caret
    // positioning places a caret (at the end of the text), and not in the
    // kinds that keep their control's own focus handling. The pickers open
    // on the cell's value.
    auto *edit = dynamic_cast<TEdit *>(c);
    if (edit) {
        if (dynamic_cast<TGridMemoDropDown *>(c)) {
            edit->SetSelStart(0);
            edit->SetSelLength(0);
        } else if (!Start.isNull() || KeyboardFocusSelectsAll(*edit)) {
            edit->SelectAll();
        }
        if (Start.isNull() && FGrid.LButFlg() && PlacesCaretOnClick(Kind)) {
            edit->SetSelStart(int(edit->Text().size()));
            FGrid.SetLButFlg(false);
        }
    }
    // Loaded and focused: from here on each change is the user's, and the
    // grid hears it (OnEditChange), the opening character's too.
    FGrid.SetNoEditChange(false);
    if (edit) {
        if (!Start.isNull())
            edit->Perform(WM_CHAR, Start.unicode(), 0);
    } else if (auto *rich = dynamic_cast<TLoomRichEdit *>(c); rich && !Start.isNull()) {
        if (FGrid.Navigation()->EditSelectAll())
            rich->SelectAll();
        else
            rich->Widget()->moveCursor(QTextCursor::End);
        rich->TypeText(QString(Start));
    }
    return c;
}

QString TGridCellEditors::Value(TEditorType Kind) const
{
    const TKindRow *row = RowOf(Kind);
    const TWinControl *c = Control(Kind);
    return row && c ? row->Value(c) : QString();
}

void TGridCellEditors::Reload(TEditorType Kind, const QString &Text)
{
    const TKindRow *row = RowOf(Kind);
    if (TWinControl *c = Control(Kind); row && c) {
        // The value validation left is no change of the user's.
        const bool quiet = FGrid.NoEditChange();
        FGrid.SetNoEditChange(true);
        const TLoadingPicker loading(c);
        row->Load(c, Text);
        if (Kind == edTimePickerDropDown)
            FTimeLoaded = FTimePicker->Text();
        FGrid.SetNoEditChange(quiet);
    }
}

bool TGridCellEditors::HoldsValue(TEditorType Kind) const
{
    switch (Kind) {
    case edDateSpinEdit: return !FSpin || SpinHoldsDate(*FSpin);
    // The text the picker was given is the cell's, whatever its places hold:
    // an edit that leaves it as it was is never refused for it.
    case edTimePickerDropDown:
        return !FTimePicker || TimeHasNoBlankPlace(FTimePicker->Text()) || FTimePicker->Text() == FTimeLoaded;
    default: return true;
    }
}

void TGridCellEditors::Store(TEditorType Kind, int ARealCol, int ARow)
{
    const TKindRow *row = RowOf(Kind);
    TWinControl *c = Control(Kind);
    if (!row || !c)
        return;
    if (row->Store)
        row->Store(c, FGrid, ARealCol, ARow);
    else
        FGrid.StoreEditorText(FGrid.DisplColIndex(ARealCol), ARow, row->Value(c));
}

bool TGridCellEditors::StepSpinCell(TEditorType Kind, int ARealCol, int ARow, bool Up, double &Value)
{
    if (Kind != edDateSpinEdit && Kind != edTimeSpinEdit)
        return false;
    const TKindRow *row = RowOf(Kind);
    TGridSpin *spin = SpinEdit();
    if (!row || !spin)
        return false;
    // The arrow drawn in the cell steps what an opened spin editor would: the
    // cell's value loaded as the editor loads it, the caret at the start (the
    // first field of a date, the hours of a time).
    const bool open = spin->Visible();
    if (open && (FGrid.Col() != FGrid.DisplColIndex(ARealCol) || FGrid.Row() != ARow))
        return false; // still editing another cell
    if (!open)
        row->Load(spin, FGrid.Cells(ARealCol, ARow));
    try {
        spin->SetSelStart(0);
        if (Up)
            spin->StepUp(false);
        else
            spin->StepDown(false);
    } catch (...) {
        return false;
    }
    Value = Kind == edDateSpinEdit ? spin->DateValue() : spin->TimeValue();
    // An open editor keeps the stepped value until it closes and stores.
    if (!open)
        row->Store(spin, FGrid, ARealCol, ARow);
    return true;
}

void TGridCellEditors::SetSpinLimits(int Min, int Max, int Step)
{
    TGridSpin *spin = SpinEdit();
    spin->MinValue = Min;
    spin->MaxValue = Max;
    spin->Increment = Step;
}

void TGridCellEditors::SetDropDownStyles(TLoomStyle AStyle)
{
    if (FColor)
        FColor->SetComponentStyle(AStyle);
    if (FImage)
        FImage->SetComponentStyle(AStyle);
    if (FGridDropDown)
        FGridDropDown->SetComponentStyle(AStyle);
    if (FDetail)
        FDetail->SetComponentStyle(AStyle);
    if (FTimePicker)
        FTimePicker->SetComponentStyle(AStyle);
    SetGridCalculatorStyle(FCalculator, AStyle);
    if (FMemo)
        FMemo->SetComponentStyle(AStyle);
}

void TGridCellEditors::Teardown()
{
    Drop(FSpin);
    Drop(FEditBtn);
    Drop(FUnitEditBtn);
    Drop(FDatePicker);
    Drop(FDateTimePicker);
    Drop(FTrackbar);
    Drop(FMemo);
    DropGridCalculator(FCalculator);
    Drop(FDetail);
    Drop(FTimePicker);
    Drop(FGridDropDown);
    Drop(FLoomGridDropDown);
    Drop(FColor);
    Drop(FImage);
    Drop(FButton);
    Drop(FCombo);
    Drop(FCheck);
    // The CONTROL-tag editors go with the grid's children; they only forget it.
    if (FControlEdit)
        FControlEdit->Detach();
    if (FControlCombo)
        FControlCombo->Detach();
}

namespace {

std::unique_ptr<TCellEditorSet> MakeGridCellEditors(TLoomStringGrid &Grid)
{
    return std::make_unique<TGridCellEditors>(Grid);
}

} // namespace

void RegisterGridCellEditors() { RegisterCellEditorFactory(MakeGridCellEditors); }

TGridCellEditors &CellEditorsOf(TLoomStringGrid &Grid) { return dynamic_cast<TGridCellEditors &>(*Grid.CellEditors()); }

TGridCombo *GridComboOf(const TLoomStringGrid &Grid) { return static_cast<TGridCombo *>(Grid.Combobox()); }
