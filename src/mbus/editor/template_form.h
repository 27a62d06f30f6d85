#pragma once

// The device template editor: two tables (objects and M-Bus requests) from
// which "Create Template" writes a new template file into the TEMPLATE folder.
// It never opens an existing template; every showing starts from empty tables.

#include "platform/ui/form_on_demand.h"
#include "mbus/editor/device_template.h"
#include "platform/ui/form.h"

#include <QStringList>
#include <functional>

class TLabel;
class TLoomStringGrid;
class TPageControl;
class TPanel;
class TPbButton;
class TTabSheet;

class TFTemplate_Creation : public TForm
{
public:
    explicit TFTemplate_Creation(TComponent *owner);
    ~TFTemplate_Creation() override;

    // Asks for the new template's name; true with the full path of the new
    // file. Installed by the program (the new-configuration dialog in its
    // template mode); without it no template can be created.
    static std::function<bool(QString &templatePath)> Ask_Template_Name;

    std::vector<TStruct_BACnet> List_BACnet;
    std::vector<TStruct_MBus> List_MBus;
    bool Do_Copy_BACnet = false;
    bool Do_Copy_MBus = false;
    // The header hints of the two tables, by column (empty: no hint).
    QStringList Hint_BACnet;
    QStringList Hint_MBus;

    void Set_Lang();
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    bool Controllo_dati();
    void Delete_Lists();
    void Btn_Create_TemplateClick(TObject *Sender);
    void Btn_DelRowClick(TObject *Sender);
    void Btn_InsRowClick(TObject *Sender);
    void Btn_CopyRowClick(TObject *Sender);
    void Btn_PasteRowClick(TObject *Sender);
    void Btn_ImportClick(TObject *Sender);
    void Btn_EraseClick(TObject *Sender);
    // Fills a table from a semicolon-separated text file, from `firstCol` on.
    void Import_CSV(TLoomStringGrid *grid, const QString &fileName, int firstCol);
    // Row numbers in column 0, every other cell empty.
    void Erase_Table(TLoomStringGrid *grid);
    TLoomStringGrid *Active_Grid() const;
    // The events both tables share: Enter walks to the next cell, a click in
    // the row-number column selects the row, a double click on the header
    // fits the column, and the header shows the column's hint.
    void ACG_KeyPress(TLoomStringGrid *grid, QChar &key);
    void ACG_GridHint(TLoomStringGrid *grid, int ARow, int ACol, QString &hint);
    void ACG_ClickCell(TLoomStringGrid *grid, int ARow, int ACol);
    void ACG_DblClickCell(TLoomStringGrid *grid, int ARow, int ACol);

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TS_BACnet_Objects = nullptr;
    TTabSheet *TS_MBus_Requests = nullptr;
    TLoomStringGrid *ACG_BACnet = nullptr;
    TLoomStringGrid *ACG_MBus = nullptr;
    TPbButton *Btn_Create_Template = nullptr;
    TPbButton *Btn_Cancel = nullptr;
    TPbButton *Btn_DelRow = nullptr;
    TPbButton *Btn_InsRow = nullptr;
    TPbButton *Btn_CopyRow = nullptr;
    TPbButton *Btn_PasteRow = nullptr;
    TPbButton *Btn_Import = nullptr;
    TPbButton *Btn_Erase = nullptr;

private:
    QStringList FCopied;   // the cells of the copied row
};

extern TFormOnDemand<TFTemplate_Creation> FTemplate_Creation;
