#pragma once

// The DeviceNet master offset dialog: the slaves of the network table and,
// for the slave selected, the position in the exchange memory of each of its
// input and output bytes, kept in DNETM_DefOff.xml. No output position may
// serve two bytes.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"
#include "tables/frames/def_offset_table.h"

#include <vector>

class TLabel;
class TPanel;
class TPageControl;
class TTabSheet;
class TPbButton;
class TLoomColumnGrid;

class TFDefOffset : public TForm
{
public:
    explicit TFDefOffset(TComponent *owner);
    ~TFDefOffset() override;

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPanel *Panel1 = nullptr;
    TLabel *Label1 = nullptr;
    TLoomColumnGrid *ACG_DN_Slaves = nullptr;
    TPanel *Panel3 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr;
    TTabSheet *TabSheet2 = nullptr;
    TLoomColumnGrid *ACG_ByteIN = nullptr;
    TLoomColumnGrid *ACG_ByteOUT = nullptr;
    TPanel *P_Button = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;

    std::vector<TSlave_DN> List_Slaves_DN;
    int Slave_Before_Select = -1;
    int MAX_BYTE_IN = 0;
    int MAX_BYTE_OUT = 0;

    void FormCreate(TObject *Sender);
    void Set_Lang();
    void FormShow(TObject *Sender);
    // A click on the slave grid: the bytes on show go back to their slave,
    // then the current row's slave is shown.
    void ACG_DN_SlavesClick(TObject *Sender);
    void bitbtn1Click(TObject *Sender);

    void Load_Slave_DN();
    void Load_Offset_Slave_DN();
    void Select_First();
    void Update_Slave_DN();
    void Save_Data_ByteIN_ByteOUT();
    bool Check_Data();
    // What the last show reported about the two files; empty when both were read whole.
    const QString &Load_Error() const { return FLoad_Error; }

private:
    TLoomColumnGrid *Make_Byte_Grid(TTabSheet *sheet, const QString &name);
    void Fill_Byte_Grid(TLoomColumnGrid *grid, const def_offset::TByte_Texts &offsets,
                        const def_offset::TByte_Texts &mnemonics);
    void Take_Byte_Grid(TLoomColumnGrid *grid, def_offset::TByte_Texts &offsets, def_offset::TByte_Texts &mnemonics);
    bool Confirm_Overwrite() const;

    QString FLoad_Error;
};
extern TFormOnDemand<TFDefOffset> FDefOffset;
