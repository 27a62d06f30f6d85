// Accessors of the string grid on the cell store, typed cell access and the
// lookup, creation and sizes of cell graphics.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/grid/core/grid_text.h"
#include "controls/html/html_text.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/wincontrol.h"

#include <algorithm>

namespace {

// The entry of a hidden row. Callers ask IsHiddenRow first: a shown row is
// then answered without turning the hidden rows of filter levels into entries.
TGridItem *HiddenEntry(const TCollection &store, int realRow)
{
    // The scan is linear and compares the real row index kept in each entry. A null result sends
    // the callers on to their shown-row path, so a row reported as hidden but without an entry is
    // looked up through DisplRowIndex like any other.
    for (int i = 0; i < store.Count(); ++i) {
        auto *e = static_cast<TGridItem *>(store.Items(i));
        if (e->Idx() == realRow)
            return e;
    }
    return nullptr;
}

// The integer rule of typed access: optional sign, then decimal digits in
// the signed 32-bit range, or up to 8 hexadecimal digits after "$" or "0x",
// 8 digits being taken as the 32-bit pattern ("$FFFFFFFF" is -1).
bool ReadInteger(QString text, int &value)
{
    text = Trim(text);
    // Blank text and a lone minus read as 0, so the typed getters don't fail on an empty cell. A
    // lone "+" is not covered: it runs out of digits below and is refused. The value is written
    // only when the result is true.
    if (text.isEmpty() || text == QStringLiteral("-")) {
        value = 0;
        return true;
    }
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    int base = 10;
    // The base prefix is looked for after the sign, so "-$10" gives -16. Taking mid past the end
    // yields an empty string, which lets a text of one sign character pass through here without an
    // index check.
    if (text.mid(i, 1) == QStringLiteral("$")) {
        base = 16;
        i += 1;
    } else if (text.mid(i, 2).compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return false;
    if (base == 16) {
        // The limit counts characters, leading zeros included: "$00000001" is 1, while the same
        // number with nine digits is refused.
        if (digits.size() > 8)
            return false;
        bool ok = false;
        const quint32 v = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        // The bit pattern becomes signed first and is negated afterwards, so "-$FFFFFFFF" gives 1.
        value = negative ? -int(v) : int(v);
        return true;
    }
    // The digits are checked by hand because toLongLong accepts a sign and surrounding spaces of
    // its own. Without this loop "--5" would pass and come out as 5.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok, 10);
    if (!ok)
        return false;
    // The sign is applied in 64 bits before the range test, which is why -2147483648 is accepted
    // and 2147483648 is not.
    const qint64 signedValue = negative ? -v : v;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = int(signedValue);
    return true;
}

} // namespace

// ---- real-row accessors -------------------------------------------------------------------

QString TLoomStringGrid::AllCells(int c, int r) const
{
    // Negative coordinates give an empty string before any row lookup takes place.
    if (c < 0 || r < 0)
        return QString();
    if (const TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr)) {
        // An entry can hold fewer strings than the grid has columns. Reading past them raises an
        // error here, whereas AllObjects answers null for the same column.
        if (c >= e->Items()->Count())
            throw EListError::OutOfBounds(c);
        QString value = e->Items()->Get(c);
        // The hook is told the real row here: what it reads of the row's
        // cells (a node's group count) comes from the hidden row's entry.
        struct TEntryInHook
        {
            // Slot refers to the FHookHiddenEntry member itself, so the destructor clears the
            // member on every way out, also when the hook throws. If it stayed set,
            // AppendGroupCount would take the node of this hidden row for later shown rows.
            const TGridItem *&Slot;
            ~TEntryInHook() { Slot = nullptr; }
        } inHook{FHookHiddenEntry = e};
        DisplayTextHook(c, r, value);
        return value;
    }
    // Only the row is translated for a shown cell; the column goes to Cells as it came.
    return Cells(c, DisplRowIndex(r));
}

// Writes the text into the entry of a hidden row, or through SetCells for a shown one. Either way
// the text counts as plain: a wide mark left on a hidden cell by SetAllWideCells is taken off.
void TLoomStringGrid::SetAllCells(int c, int r, const QString &Value)
{
    if (TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr)) {
        // Put needs an existing index, so the entry is filled up with empty strings first. Writing
        // column 5 into an entry of three strings adds indexes 3, 4 and 5.
        while (e->Items()->Count() <= c)
            e->Items()->Add(QString());
        e->Items()->Put(c, Value);
        e->SetWideForm(c, false);
        return;
    }
    const int d = DisplRowIndex(r);
    SetCells(c, d, Value);
    // When the column is displayed at another index than c, the cell to redraw is the one at that
    // index.
    if (DisplColIndex(c) != c)
        RepaintCell(DisplColIndex(c), d);
}

// Works like SetAllCells but keeps track of whether the text needs the wide form. For a hidden row
// the mark is set only if the text is not empty and IsWideText confirms it; for a shown row
// SetCellsInForm is told so by its last argument.
void TLoomStringGrid::SetAllWideCells(int c, int r, const QString &Value)
{
    // The sign tests come first, so negative coordinates never reach the hidden-row lookup and
    // take the shown path.
    if (TGridItem *e = (c >= 0 && r >= 0 && IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr)) {
        SetAllCells(c, r, Value);
        // This has to follow SetAllCells, which resets the mark to false and also makes sure that
        // the entry has a string at c.
        e->SetWideForm(c, !Value.isEmpty() && gridtext::IsWideText(Value));
        return;
    }
    const int d = DisplRowIndex(r);
    SetCellsInForm(c, d, Value, true);
    if (DisplColIndex(c) != c)
        RepaintCell(DisplColIndex(c), d);
}

QString TLoomStringGrid::AllGridCells(int c, int r) const
{
    // The stored text is returned as it stands. DisplayTextHook is not run, so additions such as a
    // group count, which AllCells can return, do not appear here.
    if (const TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr))
        return e->Items()->Get(c);
    return GridCells(c, DisplRowIndex(r));
}

void TLoomStringGrid::SetAllGridCells(int c, int r, const QString &Value)
{
    if (TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr)) {
        // The entry is not extended as in SetAllCells, so c has to be a column it already holds.
        e->Items()->Put(c, Value);
        e->SetWideForm(c, false);
        return;
    }
    const int d = DisplRowIndex(r);
    SetGridCells(c, d, Value);
    if (DisplColIndex(c) != c)
        RepaintCell(DisplColIndex(c), d);
}

TObject *TLoomStringGrid::AllObjects(int c, int r) const
{
    // The object slot of a cell holds either a plain object or a TCellProperties that carries the
    // object inside. Callers get the inner object in the second case and never see the settings;
    // GetGridObjectEx is the variant that returns the slot itself.
    if (const TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr)) {
        if (c < 0 || c >= e->Items()->Count())
            return nullptr;
        TObject *o = e->Items()->GetObject(c);
        if (auto *p = dynamic_cast<TCellProperties *>(o))
            return p->CellObject();
        return o;
    }
    return Objects(c, DisplRowIndex(r));
}

void TLoomStringGrid::SetAllObjects(int c, int r, TObject *Value)
{
    if (TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr)) {
        while (e->Items()->Count() <= c)
            e->Items()->Add(QString());
        // If the slot already holds settings, the object is stored inside them. Putting it
        // straight into the slot would displace the colours, fonts and graphic of the cell.
        if (auto *p = dynamic_cast<TCellProperties *>(e->Items()->GetObject(c)))
            p->SetCellObject(Value);
        else
            e->Items()->PutObject(c, Value);
        return;
    }
    SetObjects(c, DisplRowIndex(r), Value);
}

TObject *TLoomStringGrid::GetGridObjectEx(int c, int r) const
{
    if (const TGridItem *e = (IsHiddenRow(r) ? HiddenEntry(HiddenEntries(), r) : nullptr))
        return c >= 0 && c < e->Items()->Count() ? e->Items()->GetObject(c) : nullptr;
    return GridObjects(c, DisplRowIndex(r));
}

QString TLoomStringGrid::OriginalCells(int c, int r) const
{
    // ColumnPosition answers -1 when it has no position for c; the column is then used unchanged.
    // SetOriginalCells follows the same rule, so both reach the same cell.
    const int p = ColumnPosition(c);
    return Cells(p == -1 ? c : p, r);
}

void TLoomStringGrid::SetOriginalCells(int c, int r, const QString &Value)
{
    const int p = ColumnPosition(c);
    SetCells(p == -1 ? c : p, r, Value);
}

int TLoomStringGrid::SortedRowIndex(int r) const
{
    // An index outside the cross-reference skips this step and is passed to RealRowIndex directly.
    // With a table of 2, 0, 1, row 0 becomes 2 before that call.
    if (r >= 0 && r < FSortRowXRef->Count())
        r = FSortRowXRef->Items(r);
    return RealRowIndex(r);
}

int TLoomStringGrid::UnSortedRowIndex(int r) const
{
    if (FSortRowXRef->Count() == 0)
        return r;
    // This is the search opposite to SortedRowIndex: in a table of 2, 0, 1, row 2 is found at
    // position 0. A row that is not listed gives the table's count, one past its last position.
    const int p = FSortRowXRef->IndexOf(r);
    return p < 0 ? FSortRowXRef->Count() : p;
}

QString TLoomStringGrid::UnSortedCells(int c, int r) const
{
    int p = r;
    // An empty table, or a row greater than its count, leaves r as it is. With three entries, row
    // 3 is still searched and, if not listed, becomes 3 again through the fallback, while row 4
    // skips the search.
    if (FSortRowXRef->Count() >= r && FSortRowXRef->Count() > 0) {
        p = FSortRowXRef->IndexOf(r);
        if (p < 0)
            p = FSortRowXRef->Count();
    }
    return Cells(c, p);
}

// Repeats the row mapping of UnSortedCells, so a write lands in the row that a read with the same
// index uses. The two must be changed together.
void TLoomStringGrid::SetUnSortedCells(int c, int r, const QString &Value)
{
    int p = r;
    if (FSortRowXRef->Count() >= r && FSortRowXRef->Count() > 0) {
        p = FSortRowXRef->IndexOf(r);
        if (p < 0)
            p = FSortRowXRef->Count();
    }
    SetCells(c, p, Value);
}

int TLoomStringGrid::AllColWidths(int c) const
{
    // A hidden column has no displayed width to ask for, so the remembered one is returned. The
    // array is indexed by c as the column counts with hidden ones included.
    if (IsHiddenColumn(c))
        return FAllColWidths[std::size_t(c)];
    return ColWidths(DisplColIndex(c));
}

void TLoomStringGrid::SetAllColWidths(int c, int Value)
{
    // The remembered width covers columns 0 to 512 and is narrowed to 16 bits. It is updated for
    // shown columns too; for a hidden column it is the only thing that changes.
    if (c >= 0 && c < 513)
        FAllColWidths[std::size_t(c)] = std::int16_t(Value);
    if (!IsHiddenColumn(c)) {
        const int d = DisplColIndex(c);
        if (d >= 0 && d < ColCount())
            SetColWidths(d, Value);
    }
}

// ---- per-cell settings ------------------------------------------------------------------------

#define CELL_READ(Type, Name, Getter, None)                                                                        \
    Type TLoomStringGrid::Name(int c, int r) const                                                                 \
    {                                                                                                              \
        const TCellProperties *p = PropsAt(c, r);                                                                  \
        return p ? p->Getter() : None;                                                                             \
    }

// These readers go through PropsAt and answer the fallback in the last argument when a cell has no
// settings, so they need no settings to exist. The writers below use CellProperties without a null
// test and repaint only while FUpdateCount is 0. WordWraps also reads through CellProperties,
// which is why it is not const.
CELL_READ(TColor, Colors, BrushColor, clNone)
CELL_READ(TColor, ColorsTo, BrushColorTo, clNone)
CELL_READ(TCellGradientDirection, Gradients, GradientDirection, GradientVertical)
CELL_READ(TColor, FontColors, FontColor, clNone)
CELL_READ(TFontStyles, FontStyles, FontStyle, TFontStyles())
CELL_READ(int, FontSizes, FontSize, 0)
CELL_READ(QString, FontNames, FontName, QString())
CELL_READ(TAlignment, Alignments, Alignment, taLeftJustify)
CELL_READ(bool, ReadOnly, ReadOnly, false)

#define CELL_WRITE(Type, Name, Setter)                                                                             \
    void TLoomStringGrid::Set##Name(int c, int r, Type Value)                                                      \
    {                                                                                                              \
        CellProperties(c, r)->Setter(Value);                                                                       \
        if (FUpdateCount == 0)                                                                                     \
            RepaintCell(DisplColIndex(c), r);                                                                      \
    }

CELL_WRITE(TColor, Colors, SetBrushColor)
CELL_WRITE(TColor, ColorsTo, SetBrushColorTo)
CELL_WRITE(TCellGradientDirection, Gradients, SetGradientDirection)
CELL_WRITE(TColor, FontColors, SetFontColor)
CELL_WRITE(TFontStyles, FontStyles, SetFontStyle)
CELL_WRITE(int, FontSizes, SetFontSize)
CELL_WRITE(const QString &, FontNames, SetFontName)
CELL_WRITE(TAlignment, Alignments, SetAlignment)
CELL_WRITE(bool, ReadOnly, SetReadOnly)
CELL_WRITE(bool, WordWraps, SetWordWrap)

bool TLoomStringGrid::WordWraps(int c, int r) { return CellProperties(c, r)->WordWrap(); }

// Copies name, size, style and colour one by one into the cell's settings, with a single repaint
// at the end instead of one for each of the four setters.
void TLoomStringGrid::SetFonts(int c, int r, const TFont &Value)
{
    TCellProperties *p = CellProperties(c, r);
    p->SetFontName(Value.Name());
    p->SetFontSize(Value.Size());
    p->SetFontStyle(Value.Style());
    p->SetFontColor(Value.Color());
    if (FUpdateCount == 0)
        RepaintCell(DisplColIndex(c), r);
}

// Takes one background colour off the non-fixed cells of a row, for SetRowColor and SetRowColorTo.
// The loop runs over AllColCount, so hidden columns are included, and cells without settings are
// passed over.
void TLoomStringGrid::ApplyRowColorReset(int r, bool brushTo)
{
    for (int c = FixedCols(); c < AllColCount(); ++c) {
        TCellProperties *p = PropsAt(c, r);
        if (!p)
            continue;
        // Settings that carry no graphic, object or control and do not belong to a merged cell are
        // released as a whole. The others must stay, so only the colour is cleared in them. In
        // column 0 with HotmailRowSelect on, GetCellType answers ctRowCheckBox, so those settings
        // are kept as well.
        if (GetCellType(c, r) == ctEmpty && !p->GraphicObject() && !p->CellObject() && !p->Control()
            && !IsMergedCell(c, r)) {
            FreeCellObject(c, r);
        } else if (brushTo) {
            p->SetBrushColorTo(clNone);
        } else {
            p->SetBrushColor(clNone);
        }
    }
}

void TLoomStringGrid::SetRowColor(int r, TColor Value)
{
    // A real colour goes to each non-fixed cell through CellProperties, while clNone takes the
    // reset path, which works only on settings that are already there.
    if (Value != clNone) {
        for (int c = FixedCols(); c < AllColCount(); ++c)
            CellProperties(c, r)->SetBrushColor(Value);
    } else {
        ApplyRowColorReset(r, false);
    }
    RepaintRow(r);
}

void TLoomStringGrid::SetRowColorTo(int r, TColor Value)
{
    if (Value != clNone) {
        for (int c = FixedCols(); c < AllColCount(); ++c)
            CellProperties(c, r)->SetBrushColorTo(Value);
    } else {
        ApplyRowColorReset(r, true);
    }
    RepaintRow(r);
}

void TLoomStringGrid::SetRowFontColor(int r, TColor Value)
{
    for (int c = FixedCols(); c < AllColCount(); ++c) {
        if (Value != clNone) {
            CellProperties(c, r)->SetFontColor(Value);
            continue;
        }
        // Clearing starts from PropsAt, so a cell without settings gets none merely to store
        // clNone.
        TCellProperties *p = PropsAt(c, r);
        if (!p || p->BrushColor() != clNone)
            continue; // a cell with a background keeps its font colour
        // The same test as in ApplyRowColorReset decides between releasing the settings and
        // clearing one colour in them; keep the two alike.
        if (GetCellType(c, r) == ctEmpty && !p->GraphicObject() && !p->CellObject() && !p->Control()
            && !IsMergedCell(c, r))
            FreeCellObject(c, r);
        else
            p->SetFontColor(clNone);
    }
    RepaintRow(r);
}

TControl *TLoomStringGrid::CellControls(int c, int r) const
{
    const TCellProperties *p = PropsAt(c, r);
    return p ? p->Control() : nullptr;
}

void TLoomStringGrid::SetCellControls(int c, int r, TControl *AControl)
{
    // A null control detaches the present one: its entry in the control list is removed, then the
    // pointer in the settings is cleared. A cell without settings is left alone.
    if (AControl == nullptr) {
        if (TCellProperties *p = PropsAt(c, r)) {
            if (p->Control()) {
                const int i = FControlList->ControlIndex(c, r);
                if (i >= 0)
                    FControlList->RemoveControl(i);
            }
            p->SetControl(nullptr);
        }
        return;
    }
    const int i = FControlList->ControlIndex(c, r);
    // An entry found for this cell is removed before the new control is added, so that the list
    // does not keep the replaced control beside it.
    if (i >= 0)
        FControlList->RemoveControl(i);
    TCellProperties *p = CellProperties(c, r);
    // The counter rises only for a cell that had no control. It has to be tested before SetControl
    // below, since afterwards the pointer is never null.
    if (!p->Control())
        ++FNumCellControls;
    FControlList->AddControl(c, RealRowIndex(r), AControl);
    p->SetControl(AControl);
    AControl->SetParent(this);
    const TRect R = CellRect(c, r);
    // The control starts one pixel left of and above the cell and is one pixel larger each way. A
    // cell from (100, 50) to (160, 70) gives bounds of 99, 49, 61, 21, so the right and bottom
    // edges stay at 160 and 70.
    AControl->SetBounds(R.Left - 1, R.Top - 1, R.Width() + 1, R.Height() + 1);
}

int TLoomStringGrid::LinesInCell(int c, int r) const { return gridtext::CountLines(Cells(c, r), true); }

QString TLoomStringGrid::StrippedCells(int c, int r) const { return HTMLStripTags(Cells(c, r)); }

// ---- typed access ---------------------------------------------------------------------------------

int TLoomStringGrid::Ints(int ACol, int ARow) const
{
    // Tags are stripped before parsing, so a cell with "<b>5</b>" reads as 5. An empty cell gives
    // 0; other text outside the integer rule raises ELoomGridError.
    int value = 0;
    if (!ReadInteger(StrippedCells(ACol, ARow), value))
        throw ELoomGridError(QStringLiteral("Cell does not contain integer value"));
    return value;
}

void TLoomStringGrid::SetInts(int ACol, int ARow, int Value)
{
    SetCells(ACol, ARow, QString::number(Value));
    if (FNumHidden > 0)
        RepaintCell(DisplColIndex(ACol), ARow);
}

int TLoomStringGrid::AllInts(int ACol, int ARow) const
{
    int value = 0;
    // The text comes from AllCells with its tags still in it, so markup that Ints would ignore
    // makes this read fail.
    if (!ReadInteger(AllCells(ACol, ARow), value))
        throw ELoomGridError(QStringLiteral("Cell does not contain integer value"));
    return value;
}

void TLoomStringGrid::SetAllInts(int ACol, int ARow, int Value) { SetAllCells(ACol, ARow, QString::number(Value)); }

namespace {
// Turns cell text into a number for Floats and AllFloats. NumericPart picks the numeric text out
// first; if it is empty or a lone minus the result is 0, and what cannot be parsed raises
// ELoomGridError.
double ReadFloat(const QString &text)
{
    QString s = gridtext::NumericPart(Trim(text));
    if (s.isEmpty() || s == QStringLiteral("-"))
        return 0;
    // The digits of every script count as number characters: read by value.
    for (QChar &c : s)
        if (c.category() == QChar::Number_DecimalDigit)
            c = QChar(u'0' + c.digitValue());
    // A copy of the format settings is changed, not the shared ones. The parse always expects a
    // point, whatever separator the locale has, so NumericPart has to deliver one.
    TFormatSettings dot = FormatSettings();
    dot.DecimalSeparator = u'.';
    double value = 0;
    if (!TryStrToFloat(s, value, dot))
        throw ELoomGridError(QStringLiteral("Cell does not contain a float value"));
    return value;
}
} // namespace

double TLoomStringGrid::Floats(int ACol, int ARow) { return ReadFloat(StrippedCells(ACol, ARow)); }

void TLoomStringGrid::SetFloats(int ACol, int ARow, double Value)
{
    // The format is asked for by column here, while SetAllFloats uses the grid-wide FFloatFormat.
    // The same value can therefore be stored as different text by the two setters.
    SetCells(ACol, ARow, Format(GetFloatFormat(ACol), Value));
}

double TLoomStringGrid::AllFloats(int ACol, int ARow) const { return ReadFloat(AllCells(ACol, ARow)); }

void TLoomStringGrid::SetAllFloats(int ACol, int ARow, double Value)
{
    SetAllCells(ACol, ARow, Format(FFloatFormat, Value));
}

// Blank text has no rule of its own here, unlike in Ints and Floats: it goes to StrToDate as it
// is.
double TLoomStringGrid::Dates(int ACol, int ARow) const { return StrToDate(Cells(ACol, ARow)); }

void TLoomStringGrid::SetDates(int ACol, int ARow, double Value)
{
    // Zero and negative values count as "no date" and empty the cell, unless FShowNullDates asks
    // for them to be written out.
    if (Value <= 0 && !FShowNullDates)
        SetCells(ACol, ARow, QString());
    else
        SetCells(ACol, ARow, DateToStr(Value));
}

double TLoomStringGrid::Times(int ACol, int ARow) const
{
    // The time of day written by SetTimes: hours, minutes and seconds.
    const QString s = Trim(Cells(ACol, ARow));
    const QStringList parts = s.split(FormatSettings().TimeSeparator);
    int h = 0, m = 0, sec = 0;
    // The size test stands first, so parts[1] is not touched when the separator is missing. Two
    // parts are enough: with a colon as separator, "08:30" leaves the seconds at 0 and gives 8.5 /
    // 24, about 0.354 of a day.
    bool ok = parts.size() >= 2 && parts.size() <= 3 && TryStrToInt(parts[0], h) && TryStrToInt(parts[1], m)
              && (parts.size() < 3 || TryStrToInt(parts[2], sec));
    TDateTime t = 0;
    // Parts that are integers but no time of day, such as 25 hours, are refused by TryEncodeTime
    // and end in the same error as unreadable text.
    if (!ok || !TryEncodeTime(h, m, sec, 0, t))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return t;
}

void TLoomStringGrid::SetTimes(int ACol, int ARow, double Value) { SetCells(ACol, ARow, TimeToStr(Value)); }

QString TLoomStringGrid::ControlValues(int ACol, int ARow, const QString &ID) const
{
    QString value;
    // A control that is not found and a control with an empty value both come back as an empty
    // string.
    if (!GetHTMLControlValue(Cells(ACol, ARow), ID, value))
        return QString();
    return value;
}

void TLoomStringGrid::SetControlValues(int ACol, int ARow, const QString &ID, const QString &Value)
{
    QString text = Cells(ACol, ARow);
    // The text is edited in a local copy and stored only when SetHTMLControlValue reports success,
    // so an unknown ID does not rewrite the cell.
    if (SetHTMLControlValue(text, ID, Value))
        SetCells(ACol, ARow, text);
}

int TLoomStringGrid::PrintColWidth(int ACol) const
{
    if (ACol < 0 || ACol > 511)
        throw ELoomGridError(QStringLiteral("Columns is not in valid range"));
    return FPrintColWidth[std::size_t(ACol)];
}

int TLoomStringGrid::PrintColOffset(int ACol) const
{
    if (ACol < 0 || ACol > 511)
        throw ELoomGridError(QStringLiteral("Columns is not in valid range"));
    return FPrintColOffset[std::size_t(ACol)];
}

// ---- cell graphics ----------------------------------------------------------------------------------

TCellGraphic *TLoomStringGrid::GetCellGraphic(int ACol, int ARow)
{
    // Returns the graphic to draw in a cell, which is either the stored one or, for the row check
    // boxes of column 0, the shared FCellGraphic. A graphic object of another class gives null,
    // even in that column.
    TObject *g = GraphicObjects(ACol, ARow);
    auto *graphic = dynamic_cast<TCellGraphic *>(g);
    if (g && !graphic)
        return nullptr;
    // The shared object is filled anew on each call, so a result is valid only until the next
    // check box is asked for. The grid owns it, and callers must neither keep nor delete it.
    if (ACol == 0 && FMouseActions->HotmailRowSelect()) {
        FCellGraphic->SetCellType(ctRowCheckBox);
        if (ARow == 0) {
            const int normal = RowCount() - FixedRows();
            const int selected = FSelectedRows->Count();
            // Angle 1 marks a partial selection, the boolean a full one. With 10 rows, 1 of them
            // fixed, 4 selected rows give 1 and false, 9 give 0 and true. Without data rows the
            // box is simply unchecked.
            FCellGraphic->SetCellAngle(selected > 0 && selected < normal ? 1 : 0);
            FCellGraphic->SetCellBoolean(normal > 0 && selected >= normal);
        } else {
            FCellGraphic->SetCellAngle(0);
            const int real = RealRowIndex(ARow);
            // The selection list is indexed by real row and may be shorter than the grid; a row
            // beyond its end counts as not selected.
            FCellGraphic->SetCellBoolean(real >= 0 && real < FRowSelect->Count() && FRowSelect->Items(real) != 0);
        }
        FCellGraphic->SetCellTransparent(FControlLook->ControlStyle() == TGridControlStyle::csFlat);
        return FCellGraphic.get();
    }
    return graphic;
}

TCellType TLoomStringGrid::GetCellType(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return ctEmpty;
    // Answered without GetCellGraphic, so asking for the type does not overwrite the shared check
    // box object.
    if (ACol == 0 && FMouseActions->HotmailRowSelect())
        return ctRowCheckBox;
    const auto *graphic = dynamic_cast<TCellGraphic *>(GraphicObjects(ACol, ARow));
    return graphic ? graphic->CellType() : ctEmpty;
}

TIntList *TLoomStringGrid::CellImages(int ACol, int ARow)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g ? g->Images() : nullptr;
}

TCellGraphic *TLoomStringGrid::CreateCellGraphic(int ACol, int ARow)
{
    if (auto *old = dynamic_cast<TCellGraphic *>(GraphicObjects(ACol, ARow))) {
        // The old graphic is detached before it is deleted, so the settings never point to a freed
        // object. The new one belongs to the cell: the next call here deletes it, and so does
        // RemoveCellGraphic, except for the two check box types it spares.
        CellProperties(ACol, ARow)->SetGraphicObject(nullptr);
        delete old;
    }
    auto *graphic = new TCellGraphic();
    SetGraphicObjects(ACol, ARow, graphic);
    if (FNumHidden > 0 && DisplColIndex(ACol) != ACol)
        RepaintCell(DisplColIndex(ACol), ARow);
    return graphic;
}

bool TLoomStringGrid::RemoveCellGraphic(int ACol, int ARow)
{
    TCellProperties *p = PropsAt(ACol, ARow);
    if (!p || !p->GraphicObject())
        return false;
    TObject *g = p->GraphicObject();
    p->SetGraphicObject(nullptr);
    auto *graphic = dynamic_cast<TCellGraphic *>(g);
    // Graphics of these two types are detached but not deleted, as is an object that is no
    // TCellGraphic. The row check box that GetCellGraphic hands out is the grid's own shared
    // object.
    if (graphic && graphic->CellType() != ctVirtCheckBox && graphic->CellType() != ctRowCheckBox)
        delete graphic;
    if (!Destroying())
        RepaintCell(ACol, ARow);
    return true;
}

bool TLoomStringGrid::RemoveCellGraphicOfType(int ACol, int ARow, TCellType CellType)
{
    // The reported type alone is not enough. In column 0 with HotmailRowSelect on, ctRowCheckBox
    // is reported even without a stored graphic, and RemoveCellGraphic then returns false.
    return GetCellType(ACol, ARow) == CellType && RemoveCellGraphic(ACol, ARow);
}

TPoint TLoomStringGrid::GetCellGraphicSize(int ACol, int ARow) { return CalcCellGraphicSize(ACol, ARow, 0); }

// Computes the room a graphic takes up in its cell, as opposed to its natural size, which
// GetCellGraphicArea gives. Alignment and the presence of text decide whether a side counts.
// ExtraHeight reduces the height offered to pictures and has no effect on the other types.
TPoint TLoomStringGrid::CalcCellGraphicSize(int ACol, int ARow, int ExtraHeight)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return TPoint(0, 0);
    const bool hasText = !Cells(ACol, ARow).isEmpty();
    const TPoint cell = CellSize(ACol, ARow);
    // With text in the cell, a side counts only where the graphic pushes the text aside. A 16 by
    // 16 bitmap before the text, and neither above nor under it, gives 16 by 0; without text it
    // gives 16 by 16.
    const bool sideBySide = g->CellHAlign() == haBeforeText || g->CellHAlign() == haAfterText || !hasText;
    const bool stacked = g->CellVAlign() == vaUnderText || g->CellVAlign() == vaAboveText || !hasText;
    int w = 0;
    int h = 0;
    bool widthFromText = false;
    const int checkSize = FControlLook->CheckSize();
    switch (g->CellType()) {
    case ctBitmap:
        if (TBitmap *b = g->Bitmap()) {
            w = sideBySide ? b->Width() : 0;
            h = stacked ? b->Height() : 0;
        }
        break;
    case ctIcon:
        if (TIcon *i = g->CellIcon()) {
            w = sideBySide ? i->Width() : 0;
            h = i->Height();
        }
        break;
    case ctImageList:
    case ctDataImage:
        if (TImageList *list = GetCellImageList(ACol, ARow)) {
            w = sideBySide ? list->Width() : 0;
            h = stacked ? list->Height() : 0;
        }
        break;
    case ctPicture:
    case ctFilePicture: {
        const int mx = FXYOffset.X * 2;
        const int my = FXYOffset.Y * 2;
        // Pictures are fitted into the cell less the offset on both sides and one more pixel. With
        // an X offset of 2, a cell 100 wide offers 95.
        const TPoint p = g->GetPictureSize(cell.X - (mx + 1), cell.Y - (my + 1 + ExtraHeight), hasText);
        w = p.X;
        h = p.Y;
        break;
    }
    case ctButton:
    case ctBitButton: {
        // A button keeps its size packed in CellIndex, the width in the low 16 bits and the height
        // in the high 16. 0x00140040 is 64 wide and 20 high.
        w = g->CellIndex() & 0xFFFF;
        h = (unsigned(g->CellIndex()) >> 16) & 0xFFFF;
        if (hasText) {
            const bool vertical = g->CellVAlign() == vaUnderText || g->CellVAlign() == vaAboveText;
            if (g->CellHAlign() == haCenter || vertical)
                w = 0;
            else if (g->CellHAlign() == haFull)
                w = Canvas()->TextWidth(Cells(ACol, ARow)) + 4;
            if (!vertical)
                h = 0;
        } else if (g->CellHAlign() == haFull) {
            w = Canvas()->TextWidth(g->CellText()) + 4;
            // Keeps the haFull rule at the end from replacing the width of the caption with that
            // of the cell.
            widthFromText = true;
        }
        break;
    }
    case ctInterface:
        // For this type the bitmap pointer carries the drawing object. If it is null or does not
        // implement IGridCellDrawer, both sides stay 0.
        if (auto *d = dynamic_cast<IGridCellDrawer *>(static_cast<TObject *>(g->CellBitmap()))) {
            const TPoint own = d->CellDrawSize(ACol, ARow);
            // An object that leaves a side open takes the whole cell.
            if (own.X == 0 || own.Y == 0) {
                w = cell.X;
                h = cell.Y;
            } else {
                w = own.X;
                h = own.Y;
            }
        }
        break;
    case ctProgressPie:
        w = h = 20;
        break;
    case ctRadioButton:
        w = h = FControlLook->RadioSize();
        break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox:
        w = h = checkSize;
        break;
    case ctRating:
        // CellAngle serves as a count here, at 18 pixels each: 5 gives 90 by 16. The flag keeps
        // haFull from stretching that width.
        w = 18 * g->CellAngle();
        h = 16;
        widthFromText = true;
        break;
    case ctRadio:
        // The bitmap pointer carries the list of captions for this type. With captions 30 and 40
        // pixels wide, the size across is 42 + 52 = 94; down, it is the wider one, 52, and two
        // lines of at least 16 pixels each.
        if (const auto *items = static_cast<const TStrings *>(g->CellBitmap())) {
            // Each choice is its caption beside a 12-pixel button; across,
            // the choices stand in one line, down, one line each.
            const int lineH = Canvas()->TextHeight(QStringLiteral("gh"));
            if (g->CellBoolean()) {
                for (int i = 0; i < items->Count(); ++i)
                    w += Canvas()->TextWidth(items->Get(i)) + 12;
                h = lineH;
            } else {
                w = 12;
                for (int i = 0; i < items->Count(); ++i)
                    w = std::max(w, Canvas()->TextWidth(items->Get(i)) + 12);
                h = std::max(16, lineH) * items->Count();
            }
        }
        break;
    case ctImages:
        if (TImageList *list = GetCellImageList(ACol, ARow)) {
            const int n = g->Images() ? g->Images()->Count() : 0;
            // The boolean chooses the direction: three images of 16 by 16 take 48 by 16 side by
            // side and 16 by 48 one below the other.
            if (g->CellBoolean()) {
                w = n * list->Width();
                h = list->Height();
            } else {
                w = list->Width();
                h = n * list->Height();
            }
        }
        break;
    default:
        break;
    }
    // Full alignment has the last word and overrides the sizes found above, also for types without
    // a case of their own, which arrive here with 0 by 0.
    if (g->CellVAlign() == vaFull)
        h = cell.Y;
    if (g->CellHAlign() == haFull && !widthFromText)
        w = cell.X;
    return TPoint(w, h);
}

TPoint TLoomStringGrid::GetCellGraphicArea(int ACol, int ARow, double Scale, int AvailWidth, int AvailHeight)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return TPoint(0, 0);
    // Sizes here do not depend on whether the cell has text, except for the types that fall
    // through to CalcCellGraphicSize in the default case.
    switch (g->CellType()) {
    case ctBitmap:
        return g->Bitmap() ? TPoint(g->Bitmap()->Width(), g->Bitmap()->Height()) : TPoint(0, 0);
    case ctIcon:
        return g->CellIcon() ? TPoint(g->CellIcon()->Width(), g->CellIcon()->Height()) : TPoint(0, 0);
    case ctPicture:
    case ctFilePicture: {
        const TPoint p = g->GetPictureSize(AvailWidth, AvailHeight, false);
        // A scale of 0 means the fitted size is returned as it is, which also avoids the division.
        // Otherwise 100 by 50 at scale 2 becomes 50 by 25, and exact halves go to the even number,
        // 12.5 to 12.
        if (Scale == 0)
            return p;
        return TPoint(int(RoundHalfEven(p.X / Scale)), int(RoundHalfEven(p.Y / Scale)));
    }
    case ctProgress:
    case ctXPProgress:
        return TPoint(ColWidths(DisplColIndex(ACol)), RowHeights(ARow));
    case ctShape: {
        // A shape is square, with the offset taken off above and below: a row of 22 with a Y
        // offset of 2 gives a side of 18.
        const int side = RowHeights(ARow) - 2 * FXYOffset.Y;
        return TPoint(side, side);
    }
    case ctNode:
    case ctProgressPie:
        return TPoint(20, 20);
    case ctRating:
        return TPoint(0, 0);
    case ctInterface: {
        auto *d = dynamic_cast<IGridCellDrawer *>(static_cast<TObject *>(g->CellBitmap()));
        if (!d)
            return TPoint(0, 0);
        // On paper each side the object leaves open is the cell's own.
        const TPoint own = d->CellDrawSize(ACol, ARow);
        const TPoint cell = CellSize(ACol, ARow);
        // Each side is decided alone: an own size of 0 by 30 in a cell of 80 by 20 gives 80 by 30.
        // CalcCellGraphicSize would use the whole cell, 80 by 20, in that case.
        return TPoint(own.X ? own.X : cell.X, own.Y ? own.Y : cell.Y);
    }
    default: {
        const TPoint p = CalcCellGraphicSize(ACol, ARow, 0);
        return p;
    }
    }
}

bool TLoomStringGrid::IsSortIndicatorCell(int ACol, int ARow)
{
    int row = ARow;
    if (IsMergedCell(ACol, ARow))
        row = FullCell(ACol, ARow).Bottom + 1;
    // At least two rows below the fixed ones are required, since a single row has no order to
    // show: with one fixed row the grid needs three rows.
    return row == FSortSettings->Row() && FSortSettings->Show() && RowCount() > FixedRows() + 1 && ACol >= 0;
}

void TLoomStringGrid::GetDisplText(int ACol, int ARow, QString &Value) const
{
    // The prefixes are tried in the order listed, and the first one that InsertURLAnchor accepts
    // ends the loop. The changed text is thus not searched again for the remaining prefixes.
    if (FURLShowInText) {
        static const char *const prefixes[] = {"HTTP://", "WWW.", "MAILTO:", "HTTPS://", "NNTP://", "FILE://", "FTP://"};
        for (const char *prefix : prefixes) {
            QString result;
            if (gridtext::InsertURLAnchor(Value, QString::fromLatin1(prefix), result)) {
                Value = result;
                break;
            }
        }
    }
    // The count is added to the text of column 1 only. It comes after the link step, so it is
    // never part of the text searched for prefixes.
    if (FGrouping->ShowGroupCount() && ACol == 1 && ARow >= FixedRows())
        AppendGroupCount(ARow, Value);
}

void TLoomStringGrid::AppendGroupCount(int ARow, QString &Value) const
{
    const TCellGraphic *node = nullptr;
    // While AllCells reads a hidden row, ARow is a real row, which NodeGraphic cannot be asked
    // for. The node is then taken from object 0 of the entry that AllCells has put into
    // FHookHiddenEntry.
    if (FHookHiddenEntry) {
        if (const auto *p = dynamic_cast<const TCellProperties *>(FHookHiddenEntry->CellObject(0)))
            node = dynamic_cast<const TCellGraphic *>(p->GraphicObject());
    } else {
        node = NodeGraphic(ARow);
    }
    if (!node || node->CellType() != ctNode)
        return;
    // The rows of the group that hold data: the span less the node row itself
    // and the rows of nested groups and summaries.
    int rows = node->CellIndex() - node->CellErrFrom() - 1;
    // A positive span is used as computed above: 6 with a CellErrFrom of 1 leaves 4 rows.
    if (node->CellIndex() <= 0) {
        // A span of 0 reaches to the next node row: counted where it shows.
        if (FHookHiddenEntry)
            return;
        rows = const_cast<TLoomStringGrid *>(this)->GroupRowCount(ARow) - node->CellErrFrom();
    }
    rows = std::max(rows, 0);
    const QString format = FGrouping->GroupCountFormat();
    if (!format.isEmpty()) {
        try {
            // Format runs to its end before Value is touched, so when it throws, the plain count
            // below is appended to the unchanged text.
            Value += Format(format, rows);
            return;
        } catch (const EConvertError &) {
            // A format that does not take one integer must not break every
            // paint and read of the cell: the plain count stands instead.
        }
    }
    Value += QStringLiteral(" (%1)").arg(rows);
}

// One image list serves all cells, so the coordinates are ignored. The callers in this file test
// the result for null.
TImageList *TLoomStringGrid::GetCellImageList(int, int) { return FGridImages; }
