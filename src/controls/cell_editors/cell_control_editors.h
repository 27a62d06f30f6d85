#pragma once

// The editors of CONTROL tags inside a cell text: TControlEdit for the EDIT,
// PASSWORD and MASK kinds, TControlCombo for COMBO. The grid keeps one of
// each and lays it over the control being edited; Enter gives the focus back
// to the grid and Tab goes on to the cell's next control (or the next cell
// with the grid's AdvanceAuto).

#include "controls/editors/lists/flat_combo.h"
#include "platform/ui/stdctrls.h"

class TLoomStringGrid;

class TControlEdit : public TEdit
{
public:
    explicit TControlEdit(TLoomStringGrid *AGrid);
    QString ClassName() const override { return QStringLiteral("TControlEdit"); }
    void Detach() { FGrid = nullptr; }
    // The edit mask of a MASK control ("mask;save literals;blank"); empty for none.
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &Value);

protected:
    void Dispatch(TMessage &Message) override;
    void KeyPress(QChar &Key) override;

private:
    TLoomStringGrid *FGrid;
    QString FEditMask;
};

class TControlCombo : public TLsgComboBox
{
public:
    explicit TControlCombo(TLoomStringGrid *AGrid);
    QString ClassName() const override { return QStringLiteral("TControlCombo"); }
    void Detach() { FGrid = nullptr; }

protected:
    void Dispatch(TMessage &Message) override;
    void KeyPress(QChar &Key) override;

private:
    TLoomStringGrid *FGrid;
};

// An edit mask in the masked-edit form ("!99/99/0000;1;_") as the line
// edit's input mask ("99/99/0000;_"); empty stays empty.
QString ControlEditInputMask(const QString &EditMask);
