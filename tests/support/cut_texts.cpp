#include "support/cut_texts.h"

#include "controls/button/pbbutton.h"
#include "controls/editors/lists/flat_combo.h"
#include "controls/editors/lists/flat_combo_paint.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "platform/gfx/drawn_text.h"
#include "platform/grid/custom_grid.h"
#include "platform/gfx/graphics.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>

#include <utility>
#include <vector>

namespace {

QString Size_Text(QSize s)
{
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

QString Rect_Text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Shown while its window is: visible up to the form, where a page counts as
// shown when it has a tab (a click brings it up).
bool Shown(const TControl *control, const TCustomForm *form)
{
    for (const TControl *c = control; c; c = c->Parent()) {
        if (c == form)
            return true;
        if (const auto *sheet = dynamic_cast<const TTabSheet *>(c)) {
            if (!sheet->TabVisible())
                return false;
            continue;
        }
        if (const auto *sheet = dynamic_cast<const TLoomTabSheet *>(c)) {
            if (!sheet->TabVisible())
                return false;
            continue;
        }
        if (!c->Visible())
            return false;
    }
    return false;
}

bool Is_Ancestor(const TControl *ancestor, const TControl *control)
{
    for (const TControl *c = control->Parent(); c; c = c->Parent())
        if (c == ancestor)
            return true;
    return false;
}

// Controls a text may stand on: what they paint is a background to the
// controls laid over them.
bool Is_Backdrop(const TControl *c)
{
    return dynamic_cast<const TPanel *>(c) || dynamic_cast<const TGroupBox *>(c) || dynamic_cast<const TShape *>(c)
           || dynamic_cast<const TImage *>(c) || dynamic_cast<const TPageControl *>(c)
           || dynamic_cast<const TTabSheet *>(c) || dynamic_cast<const TLoomPageControl *>(c)
           || dynamic_cast<const TLoomTabSheet *>(c);
}

// A label's text where it paints it, in the label's own coordinates; the size
// it needs goes to `needed`.
QRect Label_Text(const QLabel *label, QSize &needed)
{
    const QFontMetrics fm(label->font());
    const QRect room = label->contentsRect();
    const QString text = label->text();
    if (label->wordWrap()) {
        needed = fm.boundingRect(QRect(0, 0, std::max(room.width(), 1), 100000),
                                 int(Qt::TextWordWrap | label->alignment()), text)
                     .size();
    } else {
        int w = 0;
        const QStringList lines = text.split(u'\n');
        for (const QString &line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        needed = QSize(w, fm.height() * int(lines.size()));
    }
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), needed, room);
}

// The pixels a label's text covers: one line's ink (a line's box holds the
// room of descenders and accents the text may not have), several lines' box.
QRect Label_Ink(const QLabel *label)
{
    QSize needed;
    const QRect box = Label_Text(label, needed) & label->contentsRect();
    const QString text = label->text();
    if (label->wordWrap() || text.contains(u'\n'))
        return box;
    const QFontMetrics fm(label->font());
    return fm.tightBoundingRect(text).translated(box.left(), box.top() + fm.ascent()) & box;
}

// What of a drawn text can be read: the lines drawn inside the part that
// shows (a line the edge cuts counts as cut).
QString Shown_Part(const TDrawnText &drawn)
{
    QStringList lines;
    for (const TDrawnLine &line : drawn.Lines)
        if (line.Drawn)
            lines << (drawn.Shown.contains(line.Box) ? line.Text : line.Text + QStringLiteral("[cut %1 in %2]").arg(Rect_Text(line.Box), Rect_Text(drawn.Shown)));
    return lines.join(u' ');
}

// Whether the text routine broke a word across two lines: each line is
// found in the text after the one before it, and what follows a line that
// has another after it must be a blank or a line break (a line shortened
// with dots, or one whose prefix was taken out, cannot be placed and is not
// judged so). The pieces of a broken word each look whole: "Descripti" and
// "on", or "1000000" with "00" left out below it.
bool Splits_A_Word(const TDrawnText &drawn)
{
    qsizetype at = 0;
    for (size_t i = 0; i < drawn.Lines.size(); ++i) {
        const QString &line = drawn.Lines[i].Text;
        const qsizetype found = drawn.Text.indexOf(line, at);
        if (found < 0)
            return false;
        at = found + line.size();
        if (i + 1 < drawn.Lines.size() && !line.isEmpty() && at < drawn.Text.size() && !drawn.Text.at(at).isSpace())
            return true;
    }
    return false;
}

// The pixels a grid's columns take side by side (a hidden column none), with
// the lines between them: what the grid shows without scrolling sideways.
int Columns_Width(const TLoomStringGrid *grid)
{
    // The lines as the base grid lays them out (a table that draws its own
    // lines inside its cells keeps no room for them).
    const int line = static_cast<const TCustomGrid *>(grid)->GridLineWidth();
    int total = 0;
    bool any = false;
    for (int d = 0; d < grid->ColCount(); ++d)
        if (const int w = grid->ColWidths(d); w > 0) {
            total += w + line;
            any = true;
        }
    return any ? total - line : 0;
}

// The widest value some of the tables' number columns accept (the range each
// table's own message names), by the column's attribute: a cell too narrow
// for it must show that it is cut, never a shorter number that looks whole.
struct TWidest_Value
{
    const char *Column;
    const char *Value;
};

const TWidest_Value Widest_Values[] = {
    {"PollTime", "100000000"},  {"Poll_Time", "100000000"}, {"MaxError", "100000000"},
    {"Send_Time", "100000000"}, {"Address", "65535"},       {"Port", "65535"},
    {"SendTimer", "65535"},     {"OnReq_Time", "10000000"}, {"Eng_Unit", "65535"},
    {"IP_Address", "255.255.255.255"}, {"SubNet_Mask", "255.255.255.255"},
};

// The pages a control stands on brought to the front while it lives, as a
// click on their tabs brings them up; the pages shown before come back after.
class TPage_Up
{
public:
    TPage_Up(TControl *control, const TCustomForm *form)
    {
        for (TControl *c = control; c && c != form; c = c->Parent())
            if (auto *sheet = dynamic_cast<TTabSheet *>(c); sheet && sheet->PageControl()
                                                            && sheet->PageControl()->ActivePage() != sheet) {
                FKeep.emplace_back(sheet->PageControl(), sheet->PageControl()->ActivePage());
                sheet->PageControl()->SetActivePage(sheet);
            }
        if (!FKeep.empty())
            QCoreApplication::processEvents();
    }
    ~TPage_Up()
    {
        for (auto it = FKeep.rbegin(); it != FKeep.rend(); ++it)
            it->first->SetActivePage(it->second);
        if (!FKeep.empty())
            QCoreApplication::processEvents();
    }
    TPage_Up(const TPage_Up &) = delete;
    TPage_Up &operator=(const TPage_Up &) = delete;

private:
    std::vector<std::pair<TPageControl *, TTabSheet *>> FKeep;
};

// The part of the window a control's text is painted on.
struct TText_Place
{
    TControl *Control;
    QString Text;
    QRect Area; // in the coordinates of the form's client widget
};

class TSweep
{
public:
    TSweep(TCustomForm *form, const QStringList &madeWide) : FForm(form), FMade_Wide(madeWide) { Collect(form); }

    std::vector<TCutText> Run()
    {
        for (TControl *c : FShown)
            Measure(c);
        for (const TText_Place &t : FTexts)
            Check_Room(t);
        return std::move(FCuts);
    }

private:
    void Collect(TWinControl *parent)
    {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            if (!Shown(c, FForm))
                continue;
            FShown.push_back(c);
            if (auto *w = dynamic_cast<TWinControl *>(c))
                Collect(w);
        }
    }

    // Where a control's widget stands in the form as laid out: the form's
    // own children at their bounds (a form taller than the screen scrolls
    // them, which cuts nothing), a page where the page control shows its
    // current one (the others were never laid out).
    QPoint Origin(const TControl *c) const
    {
        QPoint at(0, 0);
        for (const TControl *x = c; x && x != FForm; x = x->Parent()) {
            const TControl *parent = x->Parent();
            if (parent == FForm) {
                at += QPoint(x->Left(), x->Top());
                break;
            }
            if (const auto *sheet = dynamic_cast<const TTabSheet *>(x); sheet && sheet->PageControl()) {
                const QWidget *current = sheet->PageControl()->Widget()->currentWidget();
                at += current ? current->mapTo(parent->Handle(), QPoint(0, 0)) : QPoint(0, 0);
            } else {
                at += x->Handle()->mapTo(parent->Handle(), QPoint(0, 0));
            }
        }
        return at;
    }

    QSize Size_Of(const TControl *c) const
    {
        if (const auto *sheet = dynamic_cast<const TTabSheet *>(c); sheet && sheet->PageControl())
            if (const QWidget *current = sheet->PageControl()->Widget()->currentWidget())
                return current->size();
        return c->Handle()->size();
    }

    QRect To_Form(const TControl *c, const QRect &r) const { return r.translated(Origin(c)); }

    QRect Whole(const TControl *c) const { return QRect(Origin(c), Size_Of(c)); }

    // Controls on different pages of one page control never show together.
    static bool On_Other_Page(const TControl *x, const TControl *c)
    {
        for (const TControl *s = x; s; s = s->Parent()) {
            const TControl *pages = nullptr;
            if (const auto *sheet = dynamic_cast<const TTabSheet *>(s))
                pages = sheet->PageControl();
            else if (dynamic_cast<const TLoomTabSheet *>(s))
                pages = s->Parent();
            if (!pages || !Is_Ancestor(pages, c))
                continue;
            if (s != c && !Is_Ancestor(s, c))
                return true;
        }
        return false;
    }

    void Cut(const TControl *c, const QString &text, const QString &why, const QString &part = QString())
    {
        FCuts.push_back({c->Name() + part, text, why});
    }

    // Its own room: the text against the area the control gives it.
    void Measure(TControl *c)
    {
        QWidget *w = c->Handle();
        if (auto *label = dynamic_cast<TLabel *>(c)) {
            if (label->Widget()->text().isEmpty())
                return;
            QSize needed;
            Label_Text(label->Widget(), needed);
            const QRect room = label->Widget()->contentsRect();
            if (needed.width() > room.width() || needed.height() > room.height())
                Cut(c, label->Widget()->text(),
                    QStringLiteral("needs %1, has %2").arg(Size_Text(needed), Size_Text(room.size())));
            FTexts.push_back({c, label->Widget()->text(), To_Form(c, Label_Ink(label->Widget()))});
            return;
        }
        if (auto *link = dynamic_cast<TLinkLabel *>(c)) {
            const QSize needed = link->Widget()->sizeHint();
            const QRect room = link->Widget()->rect();
            if (!link->Caption().isEmpty() && (needed.width() > room.width() || needed.height() > room.height()))
                Cut(c, link->Caption(),
                    QStringLiteral("needs %1, has %2").arg(Size_Text(needed), Size_Text(room.size())));
            FTexts.push_back({c, link->Caption(), Whole(c)});
            return;
        }
        if (dynamic_cast<TCheckBox *>(c) || dynamic_cast<TRadioButton *>(c)) {
            auto *button = static_cast<QAbstractButton *>(w);
            const bool radio = dynamic_cast<TRadioButton *>(c) != nullptr;
            if (button->text().isEmpty())
                return;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.iconSize = button->iconSize();
            const QRect room = button->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
            const QSize needed = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
            if (needed.width() > room.width() || needed.height() > room.height())
                Cut(c, button->text(),
                    QStringLiteral("needs %1, has %2").arg(Size_Text(needed), Size_Text(room.size())));
            const QRect text = QStyle::alignedRect(button->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                                   needed, room);
            // The box or circle belongs to what must stay in sight too.
            FTexts.push_back({c, button->text(), To_Form(c, QRect(QPoint(0, text.top()), text.bottomRight()))});
            return;
        }
        if (auto *button = dynamic_cast<TPbButton *>(c)) {
            if (button->Caption().isEmpty())
                return;
            const QString shown = button->ShownCaption();
            if (shown != button->Caption()) {
                TBitmap probe(1, 1);
                probe.Canvas()->SetFont(*button->Font());
                Cut(c, button->Caption(),
                    QStringLiteral("shows \"%1\": needs %2 pixels, has %3")
                        .arg(shown)
                        .arg(probe.Canvas()->TextWidth(button->Caption()))
                        .arg(std::max(button->Width() - 8, 0)));
            }
            FTexts.push_back({c, button->Caption(), Whole(c)});
            return;
        }
        if (dynamic_cast<TGroupBox *>(c)) {
            auto *group = static_cast<QGroupBox *>(w);
            if (group->title().isEmpty())
                return;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.midLineWidth = 0;
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (group->isFlat())
                option.features |= QStyleOptionFrame::Flat;
            const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // The style sizes the title's area to the title: it must stay inside the box.
            if (!group->rect().contains(label))
                Cut(c, group->title(),
                    QStringLiteral("needs %1 pixels, has %2").arg(label.right() + 1).arg(group->width()));
            FTexts.push_back({c, group->title(), To_Form(c, label & group->rect())});
            return;
        }
        if (auto *panel = dynamic_cast<TPanel *>(c)) {
            if (!panel->ShowCaption() || panel->Caption().isEmpty())
                return;
            const QFontMetrics fm(panel->Font()->ToQFont());
            const int frame = (panel->BevelOuter() != bvNone ? panel->BevelWidth() : 0) + panel->BorderWidth()
                              + (panel->BevelInner() != bvNone ? panel->BevelWidth() : 0);
            const QSize needed(fm.horizontalAdvance(panel->Caption()), fm.height());
            const QSize room(panel->Width() - 2 * frame, panel->Height() - 2 * frame);
            if (needed.width() > room.width() || needed.height() > room.height())
                Cut(c, panel->Caption(),
                    QStringLiteral("needs %1, has %2").arg(Size_Text(needed), Size_Text(room)));
            return;
        }
        if (auto *pages = dynamic_cast<TPageControl *>(c)) {
            const QTabBar *bar = pages->Widget()->tabBar();
            const QFontMetrics fm(bar->font());
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                const QString text = bar->tabText(i);
                const QRect tab = bar->tabRect(i);
                const int needed = fm.size(Qt::TextShowMnemonic, text).width() + space;
                if (tab.width() < needed || !bar->rect().contains(tab))
                    Cut(c, text, QStringLiteral("the tab needs %1 pixels, has %2 of the strip's %3")
                                     .arg(needed)
                                     .arg((tab & bar->rect()).width())
                                     .arg(bar->width()),
                        QStringLiteral(" tab %1").arg(i));
            }
            return;
        }
        if (auto *pages = dynamic_cast<TLoomPageControl *>(c)) {
            const QFontMetrics fm(pages->Font()->ToQFont());
            for (int i = 0; i < pages->PageCount(); ++i) {
                const TLoomTabSheet *page = pages->Pages(i);
                if (!page->TabVisible())
                    continue;
                const TRect r = pages->PageTabRect(i);
                // Tabs on a side carry their text turned along the side.
                const bool side = pages->TabPosition() == tpLeft || pages->TabPosition() == tpRight;
                const int length = side ? r.Height() : r.Width();
                const int needed = fm.horizontalAdvance(page->TabCaption());
                if (length < needed || r.Left < 0 || r.Right > pages->Width() || r.Top < 0 || r.Bottom > pages->Height())
                    Cut(c, page->TabCaption(),
                        QStringLiteral("the tab needs %1 pixels, has %2").arg(needed).arg(length),
                        QStringLiteral(" tab %1").arg(i));
            }
            return;
        }
        if (auto *combo = dynamic_cast<TComboBox *>(c)) {
            Measure_Combo(combo, c, QString(), false);
            return;
        }
        if (auto *grid = dynamic_cast<TLoomStringGrid *>(c)) {
            // On its page brought up: a page never shown was never laid out,
            // and a grid is fitted to its room once it has one.
            const TPage_Up up(grid, FForm);
            Measure_Headers(grid);
            const int spare = Measure_Columns_Room(grid);
            if (auto *columns = dynamic_cast<TLoomColumnGrid *>(grid)) {
                Measure_Column_Combos(columns, spare);
                Measure_Widest_Values(columns);
            }
        }
    }

    // A combo box as a user meets it: its list, opened as a click opens it,
    // shows each item whole (the item view's own measure of an item against
    // the room the list gives it); the field of a table cell's combo editor
    // shows whole whichever item is picked (a window's own combo box may
    // show the start of a long item, as its list shows it whole).
    // A table's column that has no room left to grow into may show the
    // start of a long item in the field (`spare`: the pixels its grid has
    // beside its columns), as its open list shows the item whole.
    void Measure_Combo(TComboBox *combo, const TControl *owner, const QString &part, bool field_too, int spare = 0)
    {
        QComboBox *box = combo->Widget();
        if (box->count() == 0)
            return;
        if (field_too)
            Measure_Combo_Field(combo, owner, part, spare);
        box->showPopup();
        QCoreApplication::processEvents();
        const QAbstractItemView *view = box->view();
        const int room = view->viewport()->width();
        for (int i = 0; i < box->count(); ++i) {
            const int needed = view->sizeHintForIndex(box->model()->index(i, box->modelColumn())).width();
            if (needed > room) {
                Cut(owner, box->itemText(i),
                    QStringLiteral("the open list gives %1 pixels, the item needs %2").arg(room).arg(needed),
                    part + QStringLiteral(" list"));
                break;
            }
        }
        box->hidePopup();
        QCoreApplication::processEvents();
    }

    // The field's text as the combo paints it: the style's label in its edit
    // field less a pixel each side (a line edit's margins where it edits),
    // up to where a combo that paints itself draws its own button over it.
    void Measure_Combo_Field(TComboBox *combo, const TControl *owner, const QString &part, int spare)
    {
        QComboBox *box = combo->Widget();
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int margin = box->isEditable() ? 2 : 1;
        const int left = field.left() + margin;
        int right = field.right() + 1 - margin;
        if (const auto *flat = dynamic_cast<const TLsgComboBox *>(combo); flat && ComboPaintsItself(flat->Look()))
            right = std::min(right, flat->Width() - flat->ButtonWidth() - 1);
        const QFontMetrics fm(box->font());
        for (int i = 0; i < box->count(); ++i) {
            const QString item = box->itemText(i);
            const int needed = fm.horizontalAdvance(item);
            if (needed > right - left && needed - (right - left) <= spare) {
                Cut(owner, item,
                    QStringLiteral("picked, needs %1 pixels of the field's %2 (the grid has %3 to spare)")
                        .arg(needed)
                        .arg(right - left)
                        .arg(spare),
                    part + QStringLiteral(" field"));
                break;
            }
        }
    }

    // The pick lists of a table's columns, in the combo editor an edit of
    // the column's first row opens.
    void Measure_Column_Combos(TLoomColumnGrid *grid, int spare)
    {
        if (!grid->Options().Contains(goEditing) || grid->RowCount() <= grid->FixedRows())
            return;
        const int keepCol = grid->Col(), keepRow = grid->Row();
        for (int d = grid->FixedCols(); d < grid->ColCount(); ++d) {
            const TGridColumnItem *item = grid->ItemOf(grid->RealColIndex(d));
            if (!item || item->ComboItems()->Count() == 0 || item->ReadOnly() || grid->ColWidths(d) <= 0)
                continue;
            grid->SetCol(d);
            grid->SetRow(grid->FixedRows());
            grid->ShowInplaceEdit();
            QCoreApplication::processEvents();
            TComboBox *combo = grid->Combobox();
            if (combo && combo->Handle()->isVisible())
                Measure_Combo(combo, grid, QStringLiteral(" column %1").arg(grid->RealColIndex(d)), true, spare);
            grid->HideInplaceEdit();
        }
        grid->SetCol(keepCol);
        grid->SetRow(keepRow);
        QCoreApplication::processEvents();
    }

    // The column headers: each fixed row's text as the cell's own paint
    // draws it at the cell's size, in the text routine's account of what it
    // drew (a line left out or cut by the cell's edge shows as it does on
    // the screen; font metrics would see room that the paint does not give).
    void Measure_Headers(TLoomStringGrid *grid)
    {
        for (int r = 0; r < grid->FixedRows(); ++r)
            for (int d = 0; d < grid->ColCount(); ++d) {
                const int col = grid->RealColIndex(d);
                const QString text = grid->Cells(col, r);
                const int width = grid->ColWidths(d);
                const int height = grid->RowHeights(r);
                if (text.isEmpty() || width <= 0 || height <= 0)
                    continue;
                const QString part = QStringLiteral(" column %1 row %2").arg(col).arg(r);
                const std::vector<TDrawnText> drawn = grid->PaintedCellText(d, r, width, height);
                const TDrawnText *own = nullptr;
                for (const TDrawnText &t : drawn)
                    if (!own || t.Text == text)
                        own = &t;
                if (!own) {
                    Cut(grid, text, QStringLiteral("the cell's paint draws none of it"), part);
                    continue;
                }
                if (own->Whole() && !Splits_A_Word(*own))
                    continue;
                Cut(grid, text,
                    QStringLiteral("shows \"%1\" of %2 line(s) laid out in %3 (%4 a line)")
                        .arg(Shown_Part(*own))
                        .arg(own->Lines.size())
                        .arg(Size_Text(own->Rect.ToQRect().size()))
                        .arg(own->LineHeight),
                    part);
            }
    }

    // The grid's columns side by side against the width it shows them in:
    // wider, the grid scrolls sideways and a column is cut at its right
    // edge. Returns the pixels the grid has to spare beside its columns.
    int Measure_Columns_Room(TLoomStringGrid *grid)
    {
        const int columns = Columns_Width(grid);
        const int room = grid->ClientWidth();
        if (columns > room && !FMade_Wide.contains(grid->Name()))
            Cut(grid, QString(),
                QStringLiteral("its columns take %1 pixels of the %2 it shows: it scrolls sideways").arg(columns).arg(room),
                QStringLiteral(" columns"));
        return std::max(0, room - columns);
    }

    // A number column holding the widest value its range allows, in its
    // first row as the cell paints it: whole, or cut where the cut shows (a
    // line the cell's edge cuts); never a line left out or a number broken
    // across lines, which shows a shorter number that looks whole.
    void Measure_Widest_Values(TLoomColumnGrid *grid)
    {
        if (grid->RowCount() <= grid->FixedRows())
            return;
        const int row = grid->FixedRows();
        for (int d = grid->FixedCols(); d < grid->ColCount(); ++d) {
            const int col = grid->RealColIndex(d);
            const TGridColumnItem *item = grid->ItemOf(col);
            if (!item || item->Editor() != edNormal || grid->ColWidths(d) <= 0)
                continue;
            const TWidest_Value *widest = nullptr;
            for (const TWidest_Value &v : Widest_Values)
                if (item->Name() == QLatin1String(v.Column))
                    widest = &v;
            if (!widest)
                continue;
            const QString value = QLatin1String(widest->Value);
            const QString keep = grid->Cells(col, row);
            grid->SetCells(col, row, value);
            const std::vector<TDrawnText> drawn = grid->PaintedCellText(d, row, grid->ColWidths(d), grid->RowHeights(row));
            grid->SetCells(col, row, keep);
            const TDrawnText *own = nullptr;
            for (const TDrawnText &t : drawn)
                if (t.Text == value)
                    own = &t;
            const QString part = QStringLiteral(" column %1 row %2").arg(col).arg(row);
            if (!own) {
                Cut(grid, value, QStringLiteral("the cell's paint draws none of it"), part);
                continue;
            }
            bool allDrawn = true;
            for (const TDrawnLine &line : own->Lines)
                allDrawn = allDrawn && line.Drawn;
            if (allDrawn && !Splits_A_Word(*own))
                continue;
            Cut(grid, value,
                QStringLiteral("shows \"%1\" of %2 line(s) laid out in %3 (%4 a line), as if whole")
                    .arg(Shown_Part(*own))
                    .arg(own->Lines.size())
                    .arg(Size_Text(own->Rect.ToQRect().size()))
                    .arg(own->LineHeight),
                part);
        }
    }

    // The room around it: every parent's area and the controls over it.
    void Check_Room(const TText_Place &t)
    {
        if (t.Area.isEmpty())
            return;
        for (const TControl *p = t.Control->Parent(); p && p != FForm; p = p->Parent()) {
            const QRect area = Whole(p);
            if (!area.contains(t.Area)) {
                Cut(t.Control, t.Text, QStringLiteral("runs out of %1 (%2 of %3 wide)")
                                           .arg(p->Name())
                                           .arg((t.Area & area).width())
                                           .arg(t.Area.width()));
                return;
            }
        }
        const QRect window(QPoint(0, 0), QSize(FForm->ClientWidth(), FForm->ClientHeight()));
        if (!window.contains(t.Area)) {
            Cut(t.Control, t.Text, QStringLiteral("runs out of the window (%1 of %2 wide)")
                                       .arg((t.Area & window).width())
                                       .arg(t.Area.width()));
            return;
        }
        for (const TControl *x : FShown) {
            if (x == t.Control || Is_Ancestor(x, t.Control) || On_Other_Page(x, t.Control))
                continue;
            QRect other = Whole(x);
            if (const auto *label = dynamic_cast<const TLabel *>(x)) {
                // A label paints its text only: its empty part covers nothing.
                other = To_Form(x, Label_Ink(label->Widget()));
                if (label->Widget()->text().isEmpty())
                    continue;
            }
            if (!other.intersects(t.Area))
                continue;
            if (Is_Backdrop(x) && !Is_Ancestor(t.Control, x) && !Stands_Above(x, t.Control))
                continue;
            Cut(t.Control, t.Text, QStringLiteral("covered by %1 (%2 over %3)").arg(x->Name(), Rect_Text(other), Rect_Text(t.Area)));
            return;
        }
    }

    // In the stacking of their nearest common parent widget.
    static bool Stands_Above(const TControl *a, const TControl *b)
    {
        const QWidget *wa = a->Handle(), *wb = b->Handle();
        for (const QWidget *pa = wa; pa; pa = pa->parentWidget()) {
            for (const QWidget *pb = wb; pb; pb = pb->parentWidget()) {
                if (pa->parentWidget() && pa->parentWidget() == pb->parentWidget()) {
                    const QObjectList &kids = pa->parentWidget()->children();
                    return kids.indexOf(const_cast<QWidget *>(pa)) > kids.indexOf(const_cast<QWidget *>(pb));
                }
            }
        }
        return false;
    }

    TCustomForm *FForm;
    QStringList FMade_Wide;
    std::vector<TControl *> FShown;
    std::vector<TText_Place> FTexts;
    std::vector<TCutText> FCuts;
};

} // namespace

std::vector<TCutText> Cut_Texts(TCustomForm *form, const QStringList &madeWide)
{
    return TSweep(form, madeWide).Run();
}

QString Describe(const std::vector<TCutText> &cuts)
{
    QStringList lines;
    for (const TCutText &c : cuts)
        lines << QStringLiteral("%1 \"%2\": %3").arg(c.Control, c.Text, c.Why);
    return lines.join(u'\n');
}
