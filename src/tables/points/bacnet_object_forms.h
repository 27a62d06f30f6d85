/*
 * Puts the read table (index 0) and the write table (index 1) behind one shared form class, from
 * which the two dialogs derive. The table editor asks its questions through virtual methods, and
 * the answers come from the edition record and the sizes, so the rules for names, rows and lengths
 * stay in bacnet_tables. Grid events arrive with a table index, which lets one handler serve both
 * grids.
 */
#pragma once

// The BACnet object dialogs: TFBACnetSetAccess (Modbus master editions) and
// TFBACnetSetAccess_ModSlave (the other editions), each a read and a write
// table of objects placed in the exchange memory.

#include "platform/ui/form_on_demand.h"
#include "tables/points/bacnet_objects_table.h"
#include "tables/points/table_editor_form.h"

class TBACnet_Object_Form : public TTable_Editor_Form
{
public:
    TBACnet_Object_Form(TComponent *owner, const QString &name, int converterType, bool master);

    void FormCreate(TObject *Sender);
    void Set_Lang() override;

    // Double click on an Eng. Unit cell: the unit picker.
    void ACG_BACnet_in_ReadDblClickCell(int ARow, int ACol) { Unit_Picker(0, ARow, ACol); }
    void ACG_BACnet_in_WriteDblClickCell(int ARow, int ACol) { Unit_Picker(1, ARow, ACol); }
    // A Data Type picked in the write table: the Length preset.
    void ACG_BACnet_in_WriteComboChange(int ACol, int ARow, int ItemIndex, const QString &text);

    // Row comes before column here, but Grid_ComboChange gets the column first. Both are plain
    // ints, so a mix-up would still compile.
    void Grid_DblClickCell(int table, int ARow, int ACol) override { Unit_Picker(table, ARow, ACol); }
    void Grid_ComboChange(int table, int ACol, int ARow, const QString &text) override;

    const bacnet_tables::TObject_Edition &Edition() const { return FEdition; }
    const bacnet_tables::TObject_Sizes &Sizes() const { return FSizes; }

    int NByte_IN = 0;
    int NByte_OUT = 0;
    bool Desc_Lenght = false;

    TLoomColumnGrid *ACG_BACnet_in_Read() const { return Grid(0); }
    TLoomColumnGrid *ACG_BACnet_in_Write() const { return Grid(1); }
    TTabSheet *TS_BACnet_in_Read() const { return Sheet(0); }
    TTabSheet *TS_BACnet_in_Write() const { return Sheet(1); }

protected:
    QString File_Path() const override;
    QString Root_Name() const override { return bacnet_tables::Root_Name(); }
    QString Version_Comment() const override { return FEdition.Comment; }
    // FSizes must be filled before this is asked: until then its default gives 2000 rows, even
    // where the project wants 1000.
    int Data_Rows() const override { return bacnet_tables::Data_Rows(FSizes.Desc_Lenght); }
    void Prepare_Show() override;
    TRefusal Check_Tables(const std::vector<TTable_Rows> &tables) const override;
    int Delete_Question() const override { return FEdition.Master ? 382 : 476; }

private:
    void Unit_Picker(int table, int ARow, int ACol);

    bacnet_tables::TObject_Edition FEdition;
    bacnet_tables::TObject_Sizes FSizes;
};

class TFBACnetSetAccess : public TBACnet_Object_Form
{
public:
    explicit TFBACnetSetAccess(TComponent *owner);
    ~TFBACnetSetAccess() override;
    // Shares the table used by the row check: "Analog Value" gives 4, "Octet String" -1 and an
    // unlisted text 0.
    static int CheckLengthData(const QString &type) { return bacnet_tables::CheckLengthData(type); }
};
extern TFormOnDemand<TFBACnetSetAccess> FBACnetSetAccess;

class TFBACnetSetAccess_ModSlave : public TBACnet_Object_Form
{
public:
    explicit TFBACnetSetAccess_ModSlave(TComponent *owner);
    ~TFBACnetSetAccess_ModSlave() override;
};
extern TFormOnDemand<TFBACnetSetAccess_ModSlave> FBACnetSetAccess_ModSlave;
