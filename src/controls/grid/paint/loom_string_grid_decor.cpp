// Typed cell graphics of the table control: pictures, progress bars, shapes,
// ratings, cell scroll bars, comments, balloons, error markers, cell buttons
// and radio groups. Each add member replaces the cell's graphic record; the
// painter and the mouse handling read the records these members write.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/style/loom_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/stringlist.h"

namespace {

// A hover note longer than this is cut: a hint window of a megabyte of text
// would take the GUI thread for seconds and could not be read anyway.
constexpr int MaxNoteChars = 2000;

// These kinds can hold a balloon next to their own state. The record then keeps its type, and an
// angle field of 1 tells that the balloon is there, which RemoveBalloon and IsBalloon both test.
bool CarriesBalloon(TCellType t) { return t == ctCheckBox || t == ctDataCheckBox || t == ctRadioButton; }

QString CutNote(const QString &s)
{
    // A note of exactly 2000 characters passes whole; one of 2001 keeps its first 2000 and gets an
    // ellipsis.
    if (s.size() <= MaxNoteChars)
        return s;
    return s.left(MaxNoteChars) + QChar(0x2026);
}

} // namespace

// ---- pictures --------------------------------------------------------------------------------

TBitmap *TLoomStringGrid::GetBitmap(int ACol, int ARow)
{
    // Looks at exactly this cell and not at the base cell of a merged one, so callers pass the
    // base cell themselves. The same holds for the other members here that call GetCellGraphic
    // directly.
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g && g->CellType() == ctBitmap ? g->Bitmap() : nullptr;
}

TPicture *TLoomStringGrid::GetPicture(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g && g->CellType() == ctPicture ? g->Picture() : nullptr;
}

TFilePicture *TLoomStringGrid::GetFilePicture(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g && g->CellType() == ctFilePicture ? g->FilePicture() : nullptr;
}

void TLoomStringGrid::AddBitmap(int ACol, int ARow, TBitmap *ABmp, bool Transparent, TCellHAlign hal,
                                TCellVAlign val)
{
    // The caller's bitmap goes into the record without the created mark that CreateBitmap sets.
    CreateCellGraphic(ACol, ARow)->SetBitmap(ABmp, Transparent, hal, val);
}

// Puts a new, still empty bitmap into the cell and returns it for the caller to fill.
// CreatePicture, CreateFilePicture and CreateIcon follow the same steps.
TBitmap *TLoomStringGrid::CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    auto *bmp = new TBitmap();
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetBitmap(bmp, Transparent, hal, val);
    // Tells a bitmap made here from one handed in by the caller. The pointer returned is the one
    // the record holds, so the caller must not delete it.
    g->SetCellCreated(true);
    return bmp;
}

void TLoomStringGrid::AddPicture(int ACol, int ARow, TPicture *APicture, bool Transparent, TStretchMode StretchMode,
                                 int Padding, TCellHAlign hal, TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetPicture(APicture, Transparent, StretchMode, Padding, hal, val);
}

TPicture *TLoomStringGrid::CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                                         TCellHAlign hal, TCellVAlign val)
{
    auto *pic = new TPicture();
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetPicture(pic, Transparent, StretchMode, Padding, hal, val);
    g->SetCellCreated(true);
    return pic;
}

void TLoomStringGrid::AddFilePicture(int ACol, int ARow, TFilePicture *AFilePicture, bool Transparent,
                                     TStretchMode StretchMode, int Padding, TCellHAlign hal, TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetFilePicture(AFilePicture, Transparent, StretchMode, Padding, hal, val);
}

TFilePicture *TLoomStringGrid::CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
                                                 int Padding, TCellHAlign hal, TCellVAlign val)
{
    auto *pic = new TFilePicture();
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetFilePicture(pic, Transparent, StretchMode, Padding, hal, val);
    g->SetCellCreated(true);
    return pic;
}

void TLoomStringGrid::AddIcon(int ACol, int ARow, TIcon *AIcon, TCellHAlign hal, TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetIcon(AIcon, hal, val);
}

TIcon *TLoomStringGrid::CreateIcon(int ACol, int ARow, TCellHAlign hal, TCellVAlign val)
{
    auto *icon = new TIcon();
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetIcon(icon, hal, val);
    g->SetCellCreated(true);
    return icon;
}

// ---- progress, pies, range indicators, shapes, ratings, scroll bars --------------------------

void TLoomStringGrid::AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetProgress(FGColor, BKColor);
    // No format text yet; AddProgressFormatted puts one in afterwards.
    g->SetCellText(QString());
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    // A bar shows a number: with numbers set to the right, so is its cell.
    if (FAutoNumAlign)
        SetAlignments(ACol, ARow, taRightJustify);
}

// Builds on AddProgress and then fills in the fields it leaves open. The order cannot be turned
// round, because AddProgress creates the record anew.
void TLoomStringGrid::AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                                    TColor BKTextColor)
{
    AddProgress(ACol, ARow, FGColor, BKColor);
    // Needs no null test: AddProgress has just created this record.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // The painter takes the text colour on the bar from the angle field and
    // the one on the rest from the index field.
    g->SetCellAngle(static_cast<int>(FGTextColor));
    g->SetCellIndex(static_cast<int>(BKTextColor));
    g->SetCellBoolean(true);
}

// Adds the format and the bounds to what AddProgressEx sets up. Min goes into the ErrFrom field
// and Max into ErrLen, the same two fields AddMarker uses for an error's position and length.
void TLoomStringGrid::AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                                           TColor BKTextColor, const QString &Fmt, int Min, int Max)
{
    AddProgressEx(ACol, ARow, FGColor, FGTextColor, BKColor, BKTextColor);
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    g->SetCellText(Fmt);
    g->SetCellErrFrom(Min);
    g->SetCellErrLen(Max);
}

void TLoomStringGrid::AddLoomProgress(int ACol, int ARow, int Min, int Max)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    // This kind is set up field by field: the bounds go into ErrFrom and ErrLen as in
    // AddProgressFormatted, but no colours are given.
    g->SetCellType(ctXPProgress);
    g->SetCellErrFrom(Min);
    g->SetCellErrLen(Max);
    g->SetCellBoolean(false);
    g->SetCellText(QString());
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
}

void TLoomStringGrid::AddProgressPie(int ACol, int ARow, TColor Color, int Value)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctProgressPie);
    g->SetCellColor(Color);
    // A pie keeps its value in the angle field, where SetProgressPie changes it later.
    g->SetCellAngle(Value);
    g->SetCellHAlign(haBeforeText);
    g->SetCellVAlign(vaTop);
}

void TLoomStringGrid::SetProgressPie(int ACol, int ARow, int Value)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // The type has to be tested first: in other records the angle field holds a text colour, a
    // rotation or a scroll bar's page size.
    if (!g || g->CellType() != ctProgressPie)
        return;
    g->SetCellAngle(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
                                        bool ShowValue)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctRangeIndicator);
    // The index field holds the range here, not an image or option number.
    g->SetCellIndex(Range);
    // The painter draws the positive side in CellColor, the negative in CellColorTo.
    g->SetCellColor(PosColor);
    g->SetCellColorTo(NegColor);
    g->SetCellBoolean(ShowValue);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
}

void TLoomStringGrid::AddShape(int ACol, int ARow, TCellShape Shape, TColor FillColor, TColor LineColor,
                               TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetShape(static_cast<int>(Shape), FillColor, LineColor);
    g->SetCellHAlign(hal);
    g->SetCellVAlign(val);
}

void TLoomStringGrid::SetShapeColor(int ACol, int ARow, TColor FillColor)
{
    if (TCellGraphic *g = GetCellGraphic(ACol, ARow); g && g->CellType() == ctShape)
        g->SetCellColor(FillColor);
}

// Returns clNone for a cell without a shape, which looks the same as a shape filled with clNone.
TColor TLoomStringGrid::GetShapeColor(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g && g->CellType() == ctShape ? g->CellColor() : clNone;
}

// A scale of 250 is stored as 100 and one of -3 as 0. The call below passes the empty colour
// before the fill colour, the reverse of this member's own order.
void TLoomStringGrid::AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    // A scale past what a cell could show is no rating anyone can click.
    g->SetRating(std::clamp(Scale, 0, 100), EmptyColor, FillColor);
    g->SetCellHAlign(haFull);
}

// A scroll bar borrows general fields of the record: index for the position, angle for the page
// size, ErrFrom for the range and the boolean for the automatic range. The scroll members below
// read and write the same fields, so their meaning must change in step.
void TLoomStringGrid::AddScrollBar(int ACol, int ARow, bool AutoRange)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctScrollBar);
    g->SetCellAngle(0);
    // The range without AutoRange, until SetScrollProp sets another.
    g->SetCellErrFrom(100);
    g->SetCellIndex(0);
    g->SetCellBoolean(AutoRange);
    if (AutoRange) {
        // The page is the row's height and the range the height of the text, both taken once at
        // this point. A row 20 high with text 60 high leaves 40 to scroll; an empty cell has range
        // 0 and nothing to scroll.
        g->SetCellAngle(RowHeights(ARow));
        g->SetCellErrFrom(Cells(ACol, ARow).isEmpty() ? 0 : GetCellTextSize(ACol, ARow, false, true).cy);
    }
}

namespace {

// Finds the record by way of the base cell, so any cell of a merged area gives the same answer.
// Null covers both a missing record and one of another kind, which lets the members below read
// type-specific fields without a test of their own.
TCellGraphic *BaseGraphicOfType(TLoomStringGrid &grid, int ACol, int ARow, TCellType t)
{
    const TPoint b = grid.BaseCell(ACol, ARow);
    TCellGraphic *g = grid.CellGraphics(b.X, b.Y);
    return g && g->CellType() == t ? g : nullptr;
}

} // namespace

bool TLoomStringGrid::HasProgress(int ACol, int ARow) { return BaseGraphicOfType(*this, ACol, ARow, ctProgress); }
bool TLoomStringGrid::HasRating(int ACol, int ARow) { return BaseGraphicOfType(*this, ACol, ARow, ctRating); }
bool TLoomStringGrid::HasScrollBar(int ACol, int ARow) { return BaseGraphicOfType(*this, ACol, ARow, ctScrollBar); }

// The boolean is read only after the type is known, as other kinds use it for their own states.
bool TLoomStringGrid::HasAutoRangeScrollBar(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(*this, ACol, ARow, ctScrollBar);
    return g && g->CellBoolean();
}

// Stores Pos as given, without limits: CellScrollBarScroll limits it before the call, and
// PaintCellScrollBar limits what it draws. ACol is a real column and is turned into a display
// column for the repaint.
void TLoomStringGrid::SetScrollPosition(int ACol, int ARow, int Pos)
{
    if (TCellGraphic *g = BaseGraphicOfType(*this, ACol, ARow, ctScrollBar)) {
        g->SetCellIndex(Pos);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
}

// The -1 for a cell without a bar matters to callers: CellScrollBarScroll stops on a negative
// value, while painting raises it to 0.
int TLoomStringGrid::GetScrollPosition(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(*this, ACol, ARow, ctScrollBar);
    return g ? g->CellIndex() : -1;
}

void TLoomStringGrid::SetScrollProp(int ACol, int ARow, TScrollProp Prop)
{
    if (TCellGraphic *g = BaseGraphicOfType(*this, ACol, ARow, ctScrollBar)) {
        g->SetCellAngle(Prop.PageSize);
        g->SetCellErrFrom(Prop.Range);
    }
}

// Without a scroll bar the result is a value-initialised TScrollProp, so callers need no null
// test.
TLoomStringGrid::TScrollProp TLoomStringGrid::GetScrollProp(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(*this, ACol, ARow, ctScrollBar);
    return g ? TScrollProp{g->CellAngle(), g->CellErrFrom()} : TScrollProp{};
}

// ---- rotated text ----------------------------------------------------------------------------

void TLoomStringGrid::AddRotated(int ACol, int ARow, int AAngle, const QString &s)
{
    // A new record replaces the cell's graphic, and the text is written along with it; SetRotated
    // changes just the angle.
    CreateCellGraphic(ACol, ARow)->SetAngle(AAngle);
    SetCells(ACol, ARow, s);
}

void TLoomStringGrid::SetRotated(int ACol, int ARow, int AAngle)
{
    // An existing record is reused and the cell text stays, so an angle can be changed without
    // setting the cell up again.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    (g ? g : CreateCellGraphic(ACol, ARow))->SetAngle(AAngle);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::AddInterfacedCell(int ACol, int ARow, TObject *AObject)
{
    CreateCellGraphic(ACol, ARow)->SetInterfacedCell(AObject);
    RepaintCell(DisplColIndex(ACol), ARow);
}

TObject *TLoomStringGrid::GetInterfacedCell(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // The bitmap field is a shared slot: balloons and radio groups keep a string list in it. The
    // cast is right only because the type was tested first.
    return g && g->CellType() == ctInterface ? static_cast<TObject *>(g->CellBitmap()) : nullptr;
}

// AAngle is written only when the result is true.
bool TLoomStringGrid::IsRotated(int ACol, int ARow, int &AAngle)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRotated)
        return false;
    AAngle = g->CellAngle();
    return true;
}

// ---- comments --------------------------------------------------------------------------------

void TLoomStringGrid::AddComment(int ACol, int ARow, const QString &Comment)
{
    AddColorComment(ACol, ARow, Comment, ControlLook()->CommentColor());
}

void TLoomStringGrid::AddColorComment(int ACol, int ARow, const QString &Comment, TColor Color)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctComment);
    g->SetCellText(Comment);
    // The comment's colour travels in the index field as an int.
    g->SetCellIndex(static_cast<int>(Color));
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    RepaintCell(DisplColIndex(ACol), ARow);
}

QString TLoomStringGrid::GetComment(int ACol, int ARow)
{
    QString s;
    // The result can be ignored: on false IsComment leaves s alone, so an empty string comes back.
    IsComment(ACol, ARow, s);
    return s;
}

// Three cases: a cell without a graphic gets a new comment in the default colour, an existing
// comment gets new text and keeps its colour, and a cell with another graphic is left as it is.
void TLoomStringGrid::SetComment(int ACol, int ARow, const QString &Value)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        AddComment(ACol, ARow, Value);
    else if (g->CellType() == ctComment)
        g->SetCellText(Value);
}

// Comment is written only on success, which GetComment and CellNoteHint depend on.
bool TLoomStringGrid::IsComment(int ACol, int ARow, QString &Comment)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctComment)
        return false;
    Comment = g->CellText();
    return true;
}

void TLoomStringGrid::RemoveAllComments()
{
    for (int c = 0; c < ColCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            RemoveComment(c, r);
}

// ---- balloons --------------------------------------------------------------------------------

void TLoomStringGrid::AddBalloon(int ACol, int ARow, const QString &Title, const QString &Text, TBalloonIcon Icon)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // A graphic that cannot carry a balloon is kept and the call does nothing. The test stands
    // before the list is allocated, so leaving here drops no memory.
    if (g && !CarriesBalloon(g->CellType()) && g->CellType() != ctBalloon)
        return;
    auto *list = new TStringList();
    // The order is fixed: IsBalloon reads the title from entry 0 and the text from entry 1.
    list->Add(Title);
    list->Add(Text);
    if (!g)
        g = CreateCellGraphic(ACol, ARow);
    // The list is handed to the record here and must not be deleted or reused by this member.
    g->SetBalloon(list, Icon);
}

// A check box or radio button loses just its balloon and keeps its record, because removing the
// record would remove the box as well. Elsewhere the record goes, provided it is a balloon.
void TLoomStringGrid::RemoveBalloon(int ACol, int ARow)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return;
    if (CarriesBalloon(g->CellType())) {
        if (g->CellAngle() == 1)
            g->DetachBalloon();
    } else {
        RemoveCellGraphicOfType(ACol, ARow, ctBalloon);
    }
}

bool TLoomStringGrid::HasBalloon(int ACol, int ARow)
{
    return BaseGraphicOfType(*this, ACol, ARow, ctBalloon) != nullptr;
}

// Accepts a cell that is a balloon and also a box that carries one, shown by an angle of 1. The
// outputs are written only when the result is true.
bool TLoomStringGrid::IsBalloon(int ACol, int ARow, QString &Title, QString &Text, TBalloonIcon &Icon)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || !(g->CellType() == ctBalloon || (CarriesBalloon(g->CellType()) && g->CellAngle() == 1)))
        return false;
    const auto *list = static_cast<const TStrings *>(g->CellBitmap());
    // A record without its list counts as having no balloon.
    if (!list)
        return false;
    // A list with fewer than two entries gives empty strings instead of a read past its end.
    Title = list->Count() > 0 ? list->Get(0) : QString();
    Text = list->Count() > 1 ? list->Get(1) : QString();
    Icon = static_cast<TBalloonIcon>(g->CellIndex());
    return true;
}

// Picks the note to show on hover: a comment first, then a balloon, else an empty string. Columns
// are real ones and rows display rows, as the two limits show.
QString TLoomStringGrid::CellNoteHint(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= TotalColCount() || ARow >= RowCount())
        return QString();
    QString s;
    if (IsComment(ACol, ARow, s))
        return CutNote(s);
    QString title;
    TBalloonIcon icon = biNone;
    // Title and text are cut separately, so the hint can reach 2001 + 1 + 2001 = 4003 characters.
    // Without a title the line break is left out too.
    if (IsBalloon(ACol, ARow, title, s, icon))
        return title.isEmpty() ? CutNote(s) : CutNote(title) + QLatin1Char('\n') + CutNote(s);
    return QString();
}

// ---- error markers ---------------------------------------------------------------------------

void TLoomStringGrid::AddMarker(int ACol, int ARow, int ErrPos, int ErrLen)
{
    // A marker lives inside the cell's record. A cell without one gets a record of type ctEmpty
    // just to carry it, while an existing graphic keeps its type and gains the two marker fields.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g) {
        g = CreateCellGraphic(ACol, ARow);
        g->SetCellType(ctEmpty);
    }
    g->SetCellErrFrom(ErrPos);
    g->SetCellErrLen(ErrLen);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::RemoveMarker(int ACol, int ARow)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return;
    // A ctEmpty record has no other purpose than its marker, so it is removed whole. Any other
    // graphic must survive, and only its two fields are reset.
    if (g->CellType() == ctEmpty) {
        RemoveCellGraphic(ACol, ARow);
        return;
    }
    g->SetCellErrFrom(0);
    g->SetCellErrLen(0);
}

void TLoomStringGrid::RemoveAllMarkers()
{
    for (int c = 0; c < ColCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            RemoveMarker(c, r);
}

void TLoomStringGrid::GetMarker(int ACol, int ARow, int &ErrPos, int &ErrLen)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // A cell without a record gives 0 for both, the same values RemoveMarker leaves behind.
    ErrPos = g ? g->CellErrFrom() : 0;
    ErrLen = g ? g->CellErrLen() : 0;
}

// ---- cell buttons ----------------------------------------------------------------------------

void TLoomStringGrid::AddButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TCellHAlign hal,
                                TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetButton(bw, bh, Caption, hal, val);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::AddBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TBitmap *Glyph,
                                   TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetBitButton(bw, bh, Caption, Glyph, hal, val);
    // The glyph belongs to the caller, so the record is marked as not having created it;
    // CreateBitButton sets the opposite.
    g->SetCellCreated(false);
    RepaintCell(DisplColIndex(ACol), ARow);
}

// Returns the new, empty glyph for the caller to draw into. The cell is not repainted here, as
// there is nothing in the glyph yet.
TBitmap *TLoomStringGrid::CreateBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption,
                                          TCellHAlign hal, TCellVAlign val)
{
    auto *glyph = new TBitmap();
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetBitButton(bw, bh, Caption, glyph, hal, val);
    g->SetCellCreated(true);
    return glyph;
}

void TLoomStringGrid::SetButtonText(int ACol, int ARow, const QString &Caption)
{
    // ACol is a display column here, unlike in AddButton, so it is converted for the lookup and
    // used as it is for the repaint. GetButtonText and PushButton count columns the same way.
    if (TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow)) {
        g->SetCellText(Caption);
        RepaintCell(ACol, ARow);
    }
}

QString TLoomStringGrid::GetButtonText(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow);
    return g ? g->CellText() : QString();
}

void TLoomStringGrid::PushButton(int ACol, int ARow, bool Push)
{
    TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow);
    // A node's record also has a boolean field, and this return keeps a push from overwriting it.
    if (!g || g->CellType() == ctNode)
        return;
    g->SetCellBoolean(Push);
    RepaintCell(ACol, ARow);
}

void TLoomStringGrid::RemoveButton(int ACol, int ARow)
{
    // A cell has one graphic record, so the second kind is tried only if the first was not found.
    if (!RemoveCellGraphicOfType(ACol, ARow, ctButton))
        RemoveCellGraphicOfType(ACol, ARow, ctBitButton);
}

void TLoomStringGrid::RemoveAllButtons()
{
    for (int c = 0; c < ColCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            RemoveButton(c, r);
}

bool TLoomStringGrid::HasButton(int ACol, int ARow)
{
    return BaseGraphicOfType(*this, ACol, ARow, ctButton) || BaseGraphicOfType(*this, ACol, ARow, ctBitButton);
}

// Takes a display column, finds the base cell and compares the point with the button's rectangle.
// A point in any part of a merged cell is thus measured from the same corner.
bool TLoomStringGrid::InCellButton(int ACol, int ARow, int X, int Y)
{
    const TPoint b = BaseCell(RealColIndex(ACol), ARow);
    const TCellGraphic *g = GetCellGraphic(b.X, b.Y);
    if (!g || (g->CellType() != ctButton && g->CellType() != ctBitButton))
        return false;
    const TRect cell = CellRect(DisplColIndex(b.X), b.Y);
    // The painter records the button's offset in the cell: top in the high
    // 16 bits, left in the low ones.
    const int packed = int(g->CellValue());
    // A packed value of 0x00030005 puts the button 5 pixels right of the cell's left edge and 3
    // below its top.
    const int left = cell.Left + (packed & 0xFFFF);
    const int top = cell.Top + (packed >> 16);
    // The size is packed in the index field in the same way, width low and height high: 60 by 20
    // is 20 * 65536 + 60 = 1310780.
    const int w = g->CellIndex() & 0xFFFF;
    const int h = (g->CellIndex() >> 16) & 0xFFFF;
    return X >= left && X < left + w && Y >= top && Y < top + h;
}

// Tests a square of 11 by 11 pixels in the cell's top right corner: with Right 100 and Top 50 it
// covers X 87 to 97 and Y 52 to 62. It does not ask whether the cell shows a glyph, so the caller
// has to know that.
bool TLoomStringGrid::InExpandGlyph(int ACol, int ARow, int X, int Y)
{
    const TPoint b = BaseCell(RealColIndex(ACol), ARow);
    const TRect cell = CellRect(DisplColIndex(b.X), b.Y);
    return X >= cell.Right - 13 && X < cell.Right - 2 && Y >= cell.Top + 2 && Y < cell.Top + 13;
}

// Keeps in FHoverButton the cell whose button lies under the mouse, with (-1, -1) for none, and
// repaints the cell left and the cell entered.
void TLoomStringGrid::UpdateHoverButton(int ACol, int ARow, int X, int Y)
{
    // The range tests come first, so InCellButton is not called for a point outside the cells.
    const bool on = ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount() && InCellButton(ACol, ARow, X, Y);
    const TPoint now = on ? TPoint(ACol, ARow) : TPoint(-1, -1);
    // Mouse moves within one button, or outside any, end here without a repaint.
    if (now == FHoverButton)
        return;
    const TPoint was = FHoverButton;
    // Stored before the repaints, so painting finds the new state for both cells.
    FHoverButton = now;
    // The old cell may have gone since then if columns or rows were removed.
    if (was.X >= 0 && was.X < ColCount() && was.Y < RowCount())
        RepaintCell(was.X, was.Y);
    if (on)
        RepaintCell(ACol, ARow);
}

// ---- tri-state check boxes and radio groups --------------------------------------------------

void TLoomStringGrid::AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State)
{
    // Same starting row as in AddCheckBoxColumn, so RemoveCheckBoxColumn takes these boxes away as
    // well.
    const int from = MouseActions()->CheckAllCheck() ? 0 : FixedRows();
    for (int r = from; r < RowCount(); ++r)
        AddCheckBox(ACol, r, State);
}

bool TLoomStringGrid::GetCheckBoxState(int ACol, int ARow, TCheckBoxState &State)
{
    bool b = false;
    // The overload with a bool decides whether there is a state at all; its value is used for the
    // two-state kinds.
    if (!GetCheckBoxState(ACol, ARow, b))
        return false;
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    // A three-state box is read from the record again, because the bool cannot tell grayed from
    // unchecked.
    State = g && g->CellType() == ctTriStateCheckBox ? g->CellCheckBoxState() : BoolToCheckBoxState(b);
    return true;
}

void TLoomStringGrid::AddRadio(int ACol, int ARow, bool DirRadio, int IdxRadio, TStrings *Options)
{
    // The option list stays the caller's and has to live as long as the cell shows it; CreateRadio
    // makes a list of its own.
    CreateCellGraphic(ACol, ARow)->SetLentRadioGroup(Options, DirRadio, IdxRadio);
    RepaintCell(DisplColIndex(ACol), ARow);
}

// Returns the new, empty list for the caller to fill. IdxRadio is stored before there are options,
// so it is not checked against them here as SetRadioIdx does.
TStrings *TLoomStringGrid::CreateRadio(int ACol, int ARow, bool DirRadio, int IdxRadio)
{
    auto *list = new TStringList();
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetRadioGroup(list, DirRadio, IdxRadio);
    g->SetCellAngle(0);
    return list;
}

// Fills IdxRadio only for a radio group; -1 there means that no option is chosen.
bool TLoomStringGrid::GetRadioIdx(int ACol, int ARow, int &IdxRadio)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRadio)
        return false;
    IdxRadio = g->CellIndex();
    return true;
}

bool TLoomStringGrid::SetRadioIdx(int ACol, int ARow, int IdxRadio)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRadio)
        return false;
    // An index past the options selects none rather than a phantom item.
    const auto *list = static_cast<const TStrings *>(g->CellBitmap());
    // A group without a list counts as having no options, so any index becomes -1.
    const int count = list ? list->Count() : 0;
    // With three options, 2 is kept, while 3 and -4 both become -1. The result is still true,
    // since it tells whether the cell is a radio group.
    g->SetCellIndex(IdxRadio >= 0 && IdxRadio < count ? IdxRadio : -1);
    // The painted choice follows the cell text too: no option means no text.
    if (g->CellIndex() == -1)
        SetCells(ACol, ARow, QString());
    RepaintCell(DisplColIndex(ACol), ARow);
    return true;
}

TStrings *TLoomStringGrid::GetRadioStrings(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(*this, ACol, ARow, ctRadio);
    // This is the list the record itself holds, not a copy, so a change made through it changes
    // the cell's options.
    return g ? static_cast<TStrings *>(g->CellBitmap()) : nullptr;
}

bool TLoomStringGrid::IsRadio(int ACol, int ARow) { return BaseGraphicOfType(*this, ACol, ARow, ctRadio) != nullptr; }
