#pragma once

// A form with one string grid whose column 1 opens the editor kind a test
// picks, logging validations and finished edits; a fixed clock and locale
// date and time formats.

#include "platform/grid/grid_test_util.h"

#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

#include <QDateTime>

namespace celleditortest {

using namespace gridtest;

class CellEditorFixture : public gridtest::UiTest
{
protected:
    void SetUp() override
    {
        Previous = SetClock([] { return QDateTime(QDate(2025, 3, 14), QTime(9, 26, 0)); });
        Settings = FormatSettings();
        FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
        FormatSettings().DateSeparator = u'/';
        FormatSettings().ShortTimeFormat = QStringLiteral("h:nn");
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 400);
        Grid = MakeGrid();
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 600, 300);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        Grid->SetOptions(Grid->Options() + goEditing);
        Grid->OnGetEditorType = [this](TObject *, int c, int, TEditorType &kind) {
            if (c == 1)
                kind = Kind;
        };
        Grid->OnCellValidate = [this](TObject *, int c, int r, QString &v, bool &valid) {
            Log.push_back(QStringLiteral("validate %1,%2,%3").arg(c).arg(r).arg(v));
            valid = !Refuse;
        };
        Grid->OnEditCellDone = [this](TObject *, int c, int r) {
            Log.push_back(QStringLiteral("done %1,%2").arg(c).arg(r));
        };
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form;
        SetClock(Previous);
        FormatSettings() = Settings;
        UiTest::TearDown();
    }
    // The grid under test; a test of a descendant makes its own.
    virtual TLoomStringGrid *MakeGrid() { return new TLoomStringGrid(Form); }
    bool Shown() const
    {
        TWinControl *c = CellEditorsOf(*Grid).Control(Kind);
        return c && c->Visible();
    }
    // Opens the editor of `kind` with F2 on cell (1, `row`) holding `value`
    // (set through the wide accessors when `wide`), coming to the cell from
    // the one beside it; true when the editor shows.
    bool OpenWithF2(TEditorType kind, int row, const QString &value, bool wide = false)
    {
        Kind = kind;
        if (wide)
            Grid->SetWideCells(1, row, value);
        else
            Grid->SetCells(1, row, value);
        ClickCell(*Grid, 2, row);
        ClickCell(*Grid, 1, row);
        Key(Qt::Key_F2);
        return Shown();
    }
    // Replaces the editor's text by typed keys.
    void Retype(const QString &text)
    {
        Key(Qt::Key_A, Qt::ControlModifier);
        TypeText(text);
    }

    TClockFunction Previous;
    TFormatSettings Settings;
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    TEditorType Kind = edNormal;
    std::vector<QString> Log;
    bool Refuse = false;
};


} // namespace celleditortest
