// Every window of the program on a real X display: shown as the program
// shows it, compared with its own rendering, closed with a real Escape.
// A new dialog joins with one LW_DISPLAY_WINDOW line.

#include "support/dropdown_demo.h"
#include "support/dropdown_pickers_demo.h"
#include "support/grid_paint_demo.h"
#include "support/grid_print_demo.h"
#include "support/page_control_demo.h"
#include "support/time_editors_demo.h"

#include "controls/grid/column_grid.h"
#include "controls/grid/grid_settings.h"
#include "platform/ui/application.h"
#include "support/real_display.h"

#include "export/profinet_file_name_form.h"
#include "image/update/boot_ser_form.h"
#include "image/update/boot_tcp_form.h"
#include "params/pargen_form.h"
#include "shell/about_form.h"
#include "shell/main_form.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"
#include "shell/program.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"

using display::Make_Form;

LW_DISPLAY_MAIN_WINDOW(Main_Window, [] {
    Create_Application_Forms();
    return FWeftwrightFirmWare;
});
LW_DISPLAY_WINDOW(Set_Communication, [] { return FParGen = Make_Form<TFParGen>(); });
LW_DISPLAY_WINDOW(Ethernet_Update, [] { return FBootTCP = Make_Form<TFBootTCP>(); });
LW_DISPLAY_WINDOW(Serial_Update, [] { return FBootSer = Make_Form<TFBootSer>(); });
LW_DISPLAY_WINDOW(PROFINET_File_Name, [] { return FProfinetFileName = Make_Form<TFProfinetFileName>(); });
LW_DISPLAY_WINDOW(Options, [] { return FSoftOptions = Make_Form<TFSoftOptions>(); });
LW_DISPLAY_WINDOW(About, [] { return FAbout = Make_Form<TFAbout>(); });
LW_DISPLAY_WINDOW(New_Project, [] { return FNew_Project = Make_Form<TFNew_Project>(); });
LW_DISPLAY_WINDOW(Open_Project, [] { return FOpenConf = Make_Form<TFOpenConf>(); });
LW_DISPLAY_WINDOW(Grid_Paint_Demo, [] { return CreateGridPaintDemoForm(); });
LW_DISPLAY_WINDOW(Tab_Control_Demo, [] { return CreatePageControlDemoForm(); });
LW_DISPLAY_WINDOW(Drop_Down_Demo, [] { return CreateDropDownDemoForm(); });
LW_DISPLAY_WINDOW(List_Drop_Downs_Demo, [] { return CreatePickersDemoForm(); });
// A table with its search bar along the bottom edge.
LW_DISPLAY_WINDOW(Grid_Search_Bar, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 540, 260);
    TLoomStringGrid *grid = CreateGridPaintDemo(host, host);
    grid->SetBounds(0, 0, 520, 220);
    grid->SearchFooter()->SetVisible(true);
    return host;
});
// A table whose cells hold rich text, painted through the RTF reader.
LW_DISPLAY_WINDOW(Grid_Rich_Cells, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 420, 160);
    auto *grid = new TLoomStringGrid(host);
    grid->SetParent(host);
    grid->SetBounds(0, 0, 400, 140);
    grid->SetColWidths(1, 200);
    grid->SetCells(1, 1, QStringLiteral("{\\rtf1{\\colortbl ;\\red200\\green0\\blue0;}{\\b bold} {\\i italic} {\\cf1 red}}"));
    grid->SetCells(1, 2, QStringLiteral("{\\rtf1 x{\\super 2} + H{\\sub 2}O}"));
    grid->SetCells(1, 3, QStringLiteral("{\\rtf1 {\\b not closed"));
    return host;
});
LW_DISPLAY_WINDOW(Time_Editors_Demo, [] { return CreateTimeEditorsDemoForm(); });
LW_DISPLAY_WINDOW(Grid_Print_Preview, [] { return CreateGridPrintPreviewDemoForm(); });
// The picture of dragged cells: shown without a modal loop, never active.
LW_DISPLAY_MAIN_WINDOW(Cell_Drag_Picture, [] {
    TForm *host = CreateNewForm<TForm>(Application);
    host->SetBounds(0, 0, 400, 240);
    TLoomStringGrid *grid = CreateGridPaintDemo(host, host);
    grid->SetBounds(0, 0, 380, 200);
    return grid->SelectionToForm(GridRect(0, 0, 2, 3));
});
LW_DISPLAY_WINDOW(Modbus_Requests, [] { return FSetAccess = Make_Form<TFSetAccess>(); });
LW_DISPLAY_WINDOW(Modbus_TCP_Requests, [] { return FSetAccessTCP = Make_Form<TFSetAccessTCP>(); });
LW_DISPLAY_WINDOW(BACnet_Objects, [] { return FBACnetSetAccess = Make_Form<TFBACnetSetAccess>(); });
LW_DISPLAY_WINDOW(BACnet_Objects_Other_Editions,
                  [] { return FBACnetSetAccess_ModSlave = Make_Form<TFBACnetSetAccess_ModSlave>(); });
LW_DISPLAY_WINDOW(Eng_Unit_Picker, [] { return FBACnet_Eng_Unit = Make_Form<TFBACnet_Eng_Unit>(); });
LW_DISPLAY_WINDOW(BACnet_BDT, [] { return FBACnet_BDT = Make_Form<TFBACnet_BDT>(); });
LW_DISPLAY_WINDOW(KNX_Access, [] { return FKNXAccess = Make_Form<TFKNXAccess>(); });
LW_DISPLAY_WINDOW(DMX_Default_Values, [] { return FDMXDefVal = Make_Form<TFDMXDefVal>(); });
LW_DISPLAY_WINDOW(SNMP_Manager_Access, [] { return FSNMPManagerAccess = Make_Form<TFSNMPManagerAccess>(); });
LW_DISPLAY_WINDOW(SNMP_Trap_Access, [] { return FSNMP_Trap_Access = Make_Form<TFSNMP_Trap_Access>(); });
LW_DISPLAY_WINDOW(MBus_Network_Editor, [] { return FMeter_Bus = Make_Form<TFMeter_Bus>(); });
LW_DISPLAY_WINDOW(New_Node_Address, [] { return FNewIDNode = Make_Form<TFNewIDNode>(); });
LW_DISPLAY_WINDOW(MBus_Device_Configuration, [] { return FConf_BAC_MBus_Quendari = Make_Form<TFConf_BAC_MBus_Quendari>(); });
LW_DISPLAY_WINDOW(CAN_Receive_Frames, [] { return FCAN_Rec_Frames = Make_Form<TFCAN_Rec_Frames>(); });
LW_DISPLAY_WINDOW(CAN_Send_Frames, [] { return FCAN_Send_Frame = Make_Form<TFCAN_Send_Frame>(); });
LW_DISPLAY_WINDOW(CAN_Receive_Byte_Maps, [] { return F_Rec_Info = Make_Form<TF_Rec_Info>(); });
LW_DISPLAY_WINDOW(CAN_Send_Byte_Maps, [] { return F_Sen_Info = Make_Form<TF_Sen_Info>(); });
LW_DISPLAY_WINDOW(SDO_Server_Table, [] { return FSet_SDO_Server_Access = Make_Form<TFSet_SDO_Server_Access>(); });
LW_DISPLAY_WINDOW(SDO_Client_Table, [] { return FSet_SDO_Client_Access = Make_Form<TFSet_SDO_Client_Access>(); });
LW_DISPLAY_WINDOW(Template_Editor, [] { return FTemplate_Creation = Make_Form<TFTemplate_Creation>(); });
LW_DISPLAY_WINDOW(Scan_Decode, [] { return FScanDecode = Make_Form<TFScanDecode>(); });
LW_DISPLAY_WINDOW(Wireless_Key_Entry, [] { return FInsertKeyWireless = Make_Form<TFInsertKeyWireless>(); });
LW_DISPLAY_WINDOW(Scan_Start_Register, [] { return FScanModbusStart = Make_Form<TFScanModbusStart>(); });
LW_DISPLAY_WINDOW(Scan_Start_Addresses, [] { return FModbusStartAdd_SD = Make_Form<TFModbusStartAdd_SD>(); });
LW_DISPLAY_WINDOW(CANopen_PDO, [] { return FSet_PDO_Access = Make_Form<TFSet_PDO_Access>(); });
LW_DISPLAY_WINDOW(DeviceNet_Network, [] { return FDNet = Make_Form<TFDNet>(); });
LW_DISPLAY_WINDOW(DeviceNet_Offsets, [] { return FDefOffset = Make_Form<TFDefOffset>(); });
LW_DISPLAY_WINDOW(J1939_Receive, [] { return FReceiveJ1939 = Make_Form<TFReceiveJ1939>(); });
LW_DISPLAY_WINDOW(J1939_Transmit, [] { return FTransmitJ1939 = Make_Form<TFTransmitJ1939>(); });
LW_DISPLAY_WINDOW(NMEA_Receive, [] { return FReceiveNMEA = Make_Form<TFReceiveNMEA>(); });
LW_DISPLAY_WINDOW(NMEA_Transmit, [] { return FTransmitNMEA = Make_Form<TFTransmitNMEA>(); });
LW_DISPLAY_WINDOW(MBus_Custom, [] { return FMBus_Custom = Make_Form<TFMBus_Custom>(); });
