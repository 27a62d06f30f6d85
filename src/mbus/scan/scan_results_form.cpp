// The results side of the scan window: the two trees, the wireless table, the
// key entry and the save as the project's M-Bus network.
#include "mbus/scan/insert_key_form.h"
#include "mbus/scan/scan_decode_form.h"
#include "mbus/scan/scan_modbus_start_form.h"

#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "app/validators/eng_unit_lookup.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

#include <QCursor>
#include <QListWidget>
#include <QFileInfo>
#include <QWidget>

namespace {

// Pads with zeros up to the given number of digits but never cuts: Hex(0x2C, 4) gives "002C",
// while a value needing more digits keeps them all.
QString Hex(uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// A small framed square: the pictures of the tree levels and the table.
void Add_Picture(TImageList &list, TColor fill, TColor frame)
{
    TBitmap b;
    b.SetSize(16, 16);
    TCanvas *c = b.Canvas();
    // The whole bitmap is painted first, because the square drawn below leaves a margin of three
    // pixels that would otherwise have no colour of its own.
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 16, 16));
    c->Brush()->SetColor(fill);
    c->Pen()->SetColor(frame);
    c->Rectangle(TRect(3, 3, 13, 13));
    list.Add(b);
}

QString Variable_Caption(const TVariable_MBus &v)
{
    return QStringLiteral("Value = ") + v.ValueStr() + QStringLiteral(" - Type = ") + v.Desc_Type_Data
           + QStringLiteral(" (U") + QString::number(v.device) + u'S' + QString::number(v.storage_number) + u'T'
           + QString::number(v.tarif) + u')';
}

// Makes the lines shown below a variable's node in either tree. Only VIF and DATA get a "$" here,
// since the DIF, DIFE and VIFE texts already contain theirs. The value and data texts are worked
// out from the stored numbers on each call.
QStringList Detail_Lines(const TVariable_MBus &v)
{
    return {QStringLiteral("Storage Number = ") + QString::number(v.storage_number),
            QStringLiteral("Tariff = ") + QString::number(v.tarif),
            QStringLiteral("Unit = ") + QString::number(v.device),
            QStringLiteral("Data Field = ") + v.DataFieldStr,
            QStringLiteral("Function Field = ") + v.FunctionFieldStr,
            QStringLiteral("Type = ") + v.Desc_Type_Data,
            QStringLiteral("Value = ") + v.ValueStr(),
            QStringLiteral("DIF = ") + v.DIF,
            QStringLiteral("VIF = $") + Hex(v.VIF, 2),
            QStringLiteral("DIFE = ") + v.DIFE,
            QStringLiteral("VIFE = ") + v.VIFE,
            QStringLiteral("DATA = $") + v.totdati()};
}

// Shows a one-byte code both ways: 27 becomes "27 (1B)". The mask keeps the hex part to the low
// byte.
QString Dec_Hex(int value)
{
    return QString::number(value) + QStringLiteral(" (") + Hex(uint32_t(value) & 0xFF, 2) + u')';
}

// TColor holds blue in the high byte and red in the low one, so the shifts run opposite to the RGB
// order noted beside each value.
constexpr TColor kCriptedColour = TColor(185 << 16 | 187 << 8 | 255);  // RGB(255, 187, 185)
constexpr TColor kReadableColour = TColor(168 << 16 | 255 << 8 | 168); // RGB(168, 255, 168)

} // namespace

// Builds both result views, hidden at first. The image lists are made before the trees and the
// grid, because those are handed raw pointers to them and the lists must outlive that use.
void TFScanDecode::Build_Results()
{
    IL_Tree1 = std::make_unique<TImageList>(16, 16);
    Add_Picture(*IL_Tree1, clNavy, clGray);
    Add_Picture(*IL_Tree1, clTeal, clGray);
    Add_Picture(*IL_Tree1, clSilver, clGray);
    IL_Wireless_Table = std::make_unique<TImageList>(16, 16);
    // The order counts: Show_Wireless_Slave_Row picks picture 0 for an encrypted meter and picture
    // 1 for a readable one.
    Add_Picture(*IL_Wireless_Table, clRed, clMaroon);
    Add_Picture(*IL_Wireless_Table, clLime, clGreen);

    P_TreeView = new TPanel(this);
    P_TreeView->SetName(QStringLiteral("P_TreeView"));
    P_TreeView->SetParent(this);
    P_TreeView->SetBevelOuter(bvNone);
    P_TreeView->SetShowCaption(false);
    P_TreeView->SetColor(TColor(Shell_Form_Color));
    P_TreeView->SetVisible(false);
    L_ScanProgress = Make_Label(this, P_TreeView, QStringLiteral("L_ScanProgress"), 16, 8);
    L_ScanProgress->Font()->SetStyle({fsBold});
    L_Num_Slave = Make_Label(this, P_TreeView, QStringLiteral("L_Num_Slave"), 176, 8);
    L_AvailableDevice = Make_Label(this, P_TreeView, QStringLiteral("L_AvailableDevice"), 16, 32);
    LB_AvailableDevice = Make_Control<TListBox>(this, P_TreeView, QStringLiteral("LB_AvailableDevice"), 16, 50, 400,
                                                330);
    // Qt may then measure one item and use its size for the whole list, so all entries must have
    // the same size.
    LB_AvailableDevice->Widget()->setUniformItemSizes(true);
    VST = std::make_unique<TScan_Tree>(this, P_TreeView, QStringLiteral("VST"), IL_Tree1.get());
    // This area overlaps that of the device label and list box above, so the tree and the list box
    // cannot both be seen in full at once.
    VST->Control()->SetBounds(16, 32, 890, 370);

    P_View_Wireless = new TPanel(this);
    P_View_Wireless->SetName(QStringLiteral("P_View_Wireless"));
    P_View_Wireless->SetParent(this);
    P_View_Wireless->SetBevelOuter(bvNone);
    P_View_Wireless->SetShowCaption(false);
    P_View_Wireless->SetColor(TColor(Shell_Form_Color));
    P_View_Wireless->SetVisible(false);
    LSG_Wireless = Make_Control<TLoomStringGrid>(this, P_View_Wireless, QStringLiteral("LSG_Wireless"));
    LSG_Wireless->SetAlign(alTop);
    LSG_Wireless->SetHeight(200);
    LSG_Wireless->SetColCount(13);
    // One header row and one empty data row, the same shape that Cancel_Grid_Wireless restores.
    // From then on table row r shows the meter at list index r - 1.
    LSG_Wireless->SetRowCount(2);
    LSG_Wireless->SetFixedRows(1);
    LSG_Wireless->SetFixedCols(1);
    LSG_Wireless->SetDefaultRowHeight(20);
    LSG_Wireless->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect,
                                          goColSizing});
    LSG_Wireless->SetGridImages(IL_Wireless_Table.get());
    const char *headers[] = {"N", "Date Time", "Message Type", "Manufacturer (LLA)", "Address (LLA)",
                             "Version (LLA)", "Device Type (LLA)", "Manufacturer (ALA)", "Address (ALA)",
                             "Version (ALA)", "Device Type (ALA)", "RSSI", "Cripted"};
    for (int c = 0; c < 13; ++c)
        LSG_Wireless->SetCells(c, 0, QLatin1String(headers[c]));
    LSG_Wireless->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int X, int Y) {
        // The press position is kept because the double-click event brings no coordinates; its
        // handler finds the cell from these two fields.
        FPress_X = X;
        FPress_Y = Y;
        int col = -1, row = -1;
        LSG_Wireless->MouseToCell(X, Y, col, row);
        // Row 0, the header, passes this test as well; the click and double-click handlers reject
        // rows below 1 themselves.
        if (row >= 0)
            LSG_WirelessClickCell(row, col);
    };
    LSG_Wireless->OnDblClick = [this](TObject *) {
        int col = -1, row = -1;
        LSG_Wireless->MouseToCell(FPress_X, FPress_Y, col, row);
        if (row >= 0)
            LSG_WirelessDblClickCell(row, col);
    };
    VST_Wireless = std::make_unique<TScan_Tree>(this, P_View_Wireless, QStringLiteral("VST_Wireless"), IL_Tree1.get());
    VST_Wireless->Control()->SetAlign(alClient);
    // Ticks in this tree are stored in the records as they change. The wired tree has no such
    // handler here: its ticks are read through Is_Ticked when the network is saved.
    VST_Wireless->On_Checked = [this](TScan_Tree::TNode node, bool checked) { VST_WirelessChecked(node, checked); };

    Label1 = Make_Label(this, P_Buttons, QStringLiteral("Label1"), 800, 12);
    Label1->SetVisible(false);
}

void TFScanDecode::VST_WirelessChecked(TScan_Tree::TNode node, bool on)
{
    // The meter is the one of the table's current row.
    const int r = LSG_Wireless->Row();
    // Held from the lookup to the end, so the meter cannot be removed while it is changed. A
    // std::mutex cannot be taken twice by the same thread, so nothing called below may lock the
    // results again.
    std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
    TSlaveWMBusList &list = TR_ScanDecode->List_Slave_wMBus;
    if (r < 1 || r > int(list.size()))
        return;
    TSlave_wMBus &slave = *list[size_t(r - 1)];
    // Level 0 is the meter itself and level 1 its variables; deeper nodes are plain detail lines
    // and are ignored.
    if (VST_Wireless->Level(node) == 0) {
        slave.Enable = on;
        return;
    }
    if (VST_Wireless->Level(node) != 1)
        return;
    // The variable at this position: the tree may show an older telegram's
    // records, so the choice is kept by position and applied to every later
    // telegram of the meter too.
    const int position = int(VST_Wireless->Index(node));
    // The meter's address is the key, so an entry means something only while that meter object
    // exists. The set holds the unticked positions, so a meter without an entry has everything
    // left as decoded.
    auto &off = FWireless_Unticked[&slave];
    if (on)
        off.erase(position);
    else
        off.insert(position);
    // The latest telegram may hold fewer variables than the tree shows. The choice is then only
    // remembered, and Show_Wireless_Slave_Row applies it once a telegram is long enough.
    if (position < int(slave.List_Var.size()))
        slave.List_Var[size_t(position)]->Enable = on;
}

void TFScanDecode::Colomns_Width_Init()
{
    // One width per column, in the order of the headers set in Build_Results; the two arrays and
    // the loop limit have to change together.
    const int widths[] = {40, 65, 90, 120, 90, 85, 110, 120, 90, 85, 110, 50, 70};
    for (int c = 0; c < 13; ++c)
        LSG_Wireless->SetColWidths(c, widths[c]);
}

// ---- wired tree ------------------------------------------------------------------------

void TFScanDecode::Show_Slave_in_Tree()
{
    // The lock stays held for the whole rebuild, because the loop reads the records and also
    // writes the new tree nodes into them.
    std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
    TSlaveMBusList &list = TR_ScanDecode->List_Slave_MBus;
    L_Num_Slave->SetCaption(QString::number(list.size()));
    VST->Begin_Update();
    VST->Clear();
    for (const auto &slave : list) {
        TScan_Tree::TNode root =
            VST->Add(nullptr,
                     QStringLiteral("Primary Address = ") + QString::number(slave->Primary_Addresss)
                         + QStringLiteral(" - Secondary Address = ") + slave->Secondary_Addresss
                         + QStringLiteral(" - Manufacturer = ") + slave->descManufacture + u'('
                         + QString::number(slave->Manufacture) + QStringLiteral(") - Version = ")
                         + QString::number(slave->Version) + QStringLiteral(" - Type = ")
                         + QString::number(slave->Medium),
                     true, true);
        // The node is stored in the record so that the saving code can later ask whether this
        // meter is ticked. Each rebuild replaces it, as Clear has removed the earlier nodes.
        slave->Node = root;
        // The note takes the first place below the meter, so in this tree a variable's position
        // among the children need not equal its index in List_Var. Saving goes by the stored Node
        // instead.
        if (!slave->Answer_Note.isEmpty())
            VST->Add(root, slave->Answer_Note, false, false);
        for (const auto &v : slave->List_Var) {
            TScan_Tree::TNode child = VST->Add(root, Variable_Caption(*v), true, true);
            v->Node = child;
            for (const QString &line : Detail_Lines(*v))
                VST->Add(child, line, false, false);
        }
    }
    VST->End_Update();
}

// Expects a Node value stored by the last Show_Slave_in_Tree; nodes from before a Clear of the
// tree are no longer valid.
bool TFScanDecode::Is_Ticked(void *node) const
{
    return VST->Is_Ticked(node);
}

void TFScanDecode::Cancel_Device_List()
{
    // The tree is emptied before the records, whose Node fields point into it, are freed.
    VST->Clear();
    std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
    Clear_Slave_List(TR_ScanDecode->List_Slave_MBus);
}

// ---- wireless table and tree ------------------------------------------------------------

void TFScanDecode::Cancel_Device_List_Wireless()
{
    VST_Wireless->Clear();
    {
        // The inner block ends the lock once the meters are freed; the steps after it touch only
        // the form's own data and the grid.
        std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
        Clear_Slave_List(TR_ScanDecode->List_Slave_wMBus);
    }
    // The keys are addresses of the meters just freed. A meter of the next scan could get the same
    // address and would inherit choices that were never made for it.
    FWireless_Unticked.clear();
    Cancel_Grid_Wireless();
}

void TFScanDecode::Cancel_Grid_Wireless()
{
    // Back to the header and one blank row. Column 0 is the fixed column and has only its text
    // cleared, while the others also lose the colour that marked the meter as encrypted or
    // readable.
    LSG_Wireless->SetRowCount(2);
    LSG_Wireless->SetCells(0, 1, QString());
    for (int c = 1; c <= 12; ++c) {
        LSG_Wireless->SetCells(c, 1, QString());
        LSG_Wireless->SetColors(c, 1, clWhite);
    }
    LSG_Wireless->RemoveImageIdx(12, 1);
}

// Writes or refreshes the table row of the meter at this zero-based list index, after applying the
// remembered unticked positions to its variables. An index outside the list changes nothing.
void TFScanDecode::Show_Wireless_Slave_Row(int Index)
{
    std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
    TSlaveWMBusList &list = TR_ScanDecode->List_Slave_wMBus;
    if (Index < 0 || Index >= int(list.size()))
        return;
    TSlave_wMBus &s = *list[size_t(Index)];
    // Variables the user unticked stay unticked in the meter's later telegrams.
    if (auto it = FWireless_Unticked.find(&s); it != FWireless_Unticked.end())
        for (int position : it->second)
            if (position < int(s.List_Var.size()))
                s.List_Var[size_t(position)]->Enable = false;
    // The table only grows here: index 0 fits the two initial rows, while index 1 needs three.
    // Refreshing an earlier meter leaves the rows after it alone.
    if (LSG_Wireless->RowCount() < Index + 2)
        LSG_Wireless->SetRowCount(Index + 2);
    const int r = Index + 1;
    const QString cells[] = {QString::number(r),
                             DateTimeToStr(TDateTime(s.DateTime)),
                             QStringLiteral("0x") + Hex(s.Message_Type, 2),
                             s.LLA_Manu_str + u'(' + Hex(s.LLA_Manufacturer, 4) + u')',
                             Hex(uint32_t(s.LLA_Address), 8),
                             Dec_Hex(s.LLA_Version),
                             Dec_Hex(s.LLA_DeviceType),
                             s.ALA_Manu_str + u'(' + Hex(s.ALA_Manufacturer, 4) + u')',
                             Hex(uint32_t(s.ALA_Address), 8),
                             Dec_Hex(s.ALA_Version),
                             Dec_Hex(s.ALA_DeviceType),
                             QString::number(s.RSSI),
                             QString()};
    for (int c = 0; c < 13; ++c)
        LSG_Wireless->SetCells(c, r, cells[c]);
    // The old picture is removed first because a meter seen before may have turned from encrypted
    // to readable, or the reverse.
    LSG_Wireless->RemoveImageIdx(12, r);
    LSG_Wireless->AddImageIdx(12, r, s.Cripted ? 0 : 1, haCenter, vaCenter);
    for (int c = 1; c <= 12; ++c)
        LSG_Wireless->SetColors(c, r, s.Cripted ? kCriptedColour : kReadableColour);
}

// Shows a single meter, replacing whatever the tree held; an index outside the list leaves it
// empty. The ticks are taken from the Enable flags, so earlier choices reappear.
void TFScanDecode::Show_Slave_in_Tree_Wireless(int Index)
{
    VST_Wireless->Begin_Update();
    VST_Wireless->Clear();
    {
        std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
        TSlaveWMBusList &list = TR_ScanDecode->List_Slave_wMBus;
        if (Index >= 0 && Index < int(list.size())) {
            TSlave_wMBus &s = *list[size_t(Index)];
            TScan_Tree::TNode root =
                VST_Wireless->Add(nullptr,
                                  QStringLiteral("Manufacturer = ") + s.ALA_Manu_str + QStringLiteral(" - Address = ")
                                      + Hex(uint32_t(s.ALA_Address), 8) + QStringLiteral(" - Version = ")
                                      + QString::number(s.ALA_Version) + QStringLiteral(" - Device Type = ")
                                      + QString::number(s.ALA_DeviceType) + QStringLiteral(" - ")
                                      + (s.Cripted ? QStringLiteral("CRIPTED!!") : QString()),
                                  true, s.Enable);
            s.Node = root;
            for (const auto &v : s.List_Var) {
                // A placeholder gets a node too, which keeps each child's position equal to its
                // index in List_Var. VST_WirelessChecked relies on that match to find the
                // variable, so leaving records out here would shift the ticks onto others.
                TScan_Tree::TNode child = VST_Wireless->Add(
                    root, v->Real_Wireless_Var ? Variable_Caption(*v) : QStringLiteral("Idle Filler"), true, v->Enable);
                v->Node = child;
                for (const QString &line : Detail_Lines(*v))
                    VST_Wireless->Add(child, line, false, false);
            }
        }
    }
    VST_Wireless->End_Update();
}

void TFScanDecode::LSG_WirelessClickCell(int ARow, int)
{
    // The count is copied out and the lock released before the tree is built, because
    // Show_Slave_in_Tree_Wireless takes the same mutex and would otherwise block forever. It
    // checks the index again under its own lock.
    size_t count;
    {
        std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
        count = TR_ScanDecode->List_Slave_wMBus.size();
    }
    // With no meters the blank row 1 fails this test, as the header row 0 always does.
    if (ARow >= 1 && ARow <= int(count))
        Show_Slave_in_Tree_Wireless(ARow - 1);
}

// Places the dialog at the pointer, moved left and up by as much as it would stick out of the
// client area. With the pointer at client (700, 100), a client area of 900 x 600 and a dialog of
// 300 x 200, dx is 300 + 700 - 900 = 100 and dy is 0, so the dialog opens 100 pixels left of the
// pointer.
QPoint TFScanDecode::Key_Dialog_Place(QPoint screen, QPoint client, QSize clientSize, QSize dialogSize)
{
    const int dx = std::max(0, dialogSize.width() + client.x() - clientSize.width());
    const int dy = std::max(0, dialogSize.height() + client.y() - clientSize.height());
    return QPoint(screen.x() - dx, screen.y() - dy);
}

void TFScanDecode::LSG_WirelessDblClickCell(int ARow, int)
{
    if (!FInsertKeyWireless)
        return;
    // Only this flag is copied out under the lock, which is released before the modal dialog
    // opens. Held during the dialog, it would block every other user of the results until the user
    // answers.
    bool cripted = false;
    {
        std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
        const TSlaveWMBusList &list = TR_ScanDecode->List_Slave_wMBus;
        if (ARow < 1 || ARow > int(list.size()))
            return;
        cripted = list[size_t(ARow - 1)]->Cripted;
    }
    if (!cripted)
        return;
    const QPoint screen = QCursor::pos();
    const QPoint client = Handle()->mapFromGlobal(screen);
    const QPoint place = Key_Dialog_Place(screen, client, QSize(ClientWidth(), ClientHeight()),
                                          QSize(FInsertKeyWireless->Width(), FInsertKeyWireless->Height()));
    FInsertKeyWireless->SetBounds(place.x(), place.y(), FInsertKeyWireless->Width(), FInsertKeyWireless->Height());
    if (FInsertKeyWireless->ShowModal() != mrOk)
        return;
    const std::array<uint8_t, 16> key = Key_Bytes(FInsertKeyWireless->E_Key->Text());
    // A key the radio module cannot take now is said so, not dropped unseen.
    if (TR_ScanDecode->Insert_Wireless_Key(ARow - 1, key) == 0)
        Show_Error(QStringLiteral("The key was not registered: the scan is not listening to the meters, or the "
                                  "radio module's key table is full."));
}

// ---- saving -------------------------------------------------------------------------------

namespace {

// Tells for which values of XML_Code_Dev saving has to ask for Modbus start registers; for any
// other value Select_SaveXML goes on without a dialog about them.
bool Uses_Start_Register(int code)
{
    return code == 0 || code == 1 || code == 9 || code == 13 || code == 14;
}

} // namespace

// Fills the start-register dialog with one row per meter of the chosen kind, in list order.
// Save_Options reads column 1 back in the same order, so row r belongs to the meter at index r -
// 1. Each call sets the start values to 1 again, dropping earlier entries.
void TFScanDecode::Carica_Dati_Modbus_Start_Add()
{
    if (!FModbusStartAdd_SD)
        return;
    TLoomColumnGrid *sga = FModbusStartAdd_SD->sga;
    std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
    QStringList ids;
    // The lock taken above also covers the grid filling, so this function must not be called with
    // the results already locked.
    if (Wireless_Chosen()) {
        for (const auto &s : TR_ScanDecode->List_Slave_wMBus)
            ids << QString::number(s->ALA_Address);
    } else {
        for (const auto &s : TR_ScanDecode->List_Slave_MBus)
            ids << QString::number(s->Primary_Addresss) + QStringLiteral(" - ") + s->Secondary_Addresss;
    }
    sga->SetRowCount(int(ids.size()) + 1);
    for (int i = 0; i < ids.size(); ++i) {
        sga->SetCells(0, i + 1, ids[i]);
        sga->SetCells(1, i + 1, QStringLiteral("1"));
    }
}

// Settles how to save before anything is written: whether to append to an existing file, and which
// start registers to use. Cancelling the question or a dialog ends the save with the file
// untouched.
void TFScanDecode::Select_SaveXML(int Type)
{
    int startRegister = 1;
    bool append = false;
    const bool codeAsks = Uses_Start_Register(XML_Code_Dev);
    if (QFileInfo::exists(FileName_MBus)) {
        const TModalResult answer =
            MessageBoxes().Show(Lang_Text(1337), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNoCancel);
        if (answer == mrCancel)
            return;
        // Yes appends; No goes on with append false.
        append = answer == mrYes;
        // Type 1 asks for a start register per meter whichever answer was given. Type 0 asks for a
        // single one, and only when appending; otherwise it keeps the default of 1.
        if (Type == 1 && codeAsks) {
            Carica_Dati_Modbus_Start_Add();
            if (!FModbusStartAdd_SD || FModbusStartAdd_SD->ShowModal() != mrOk)
                return;
        } else if (Type == 0 && append && codeAsks) {
            if (!FScanModbusStart || FScanModbusStart->ShowModal() != mrOk)
                return;
            startRegister = FScanModbusStart->StartModAdd;
        }
    } else if (Type == 1 && codeAsks) {
        Carica_Dati_Modbus_Start_Add();
        if (!FModbusStartAdd_SD || FModbusStartAdd_SD->ShowModal() != mrOk)
            return;
    }
    if (Wireless_Chosen())
        SaveXMLWireless(append, startRegister, Type);
    else
        SaveXML(append, startRegister, Type);
}

// Gathers the form's settings into one structure for the network writers. It reads only controls
// and form fields, not the scan results, so callers run it before taking the results lock.
TSaveConfXML TFScanDecode::Save_Options(bool Append, int StartRegister, int Type, bool wireless) const
{
    TSaveConfXML o;
    o.Append = Append ? 1 : 0;
    o.XML_Code_Dev = XML_Code_Dev;
    o.Mod_Start = StartRegister;
    o.Node_ID_Type = CB_ScanBy->ItemIndex() == 1 ? 1 : 0;
    o.StartModnode = Type == 1 ? 1 : 0;
    if (wireless) {
        // The radio path takes fixed values in place of the wired bus controls; 3 is also what the
        // wired path falls back to when its cut-after text is not a number.
        o.Index_Baud = 0;
        o.Index_Par = 0;
        o.SND_NKE = 0;
        o.Reset_App = 0;
        o.Cut_After = 3;
    } else {
        o.Index_Baud = CB_MBus_Baud->ItemIndex();
        o.Index_Par = CB_MBus_Parity->ItemIndex();
        o.SND_NKE = CB_Opt_SND_NKE->Checked() ? 1 : 0;
        o.Reset_App = CB_Opt_App_Reset->Checked() ? 1 : 0;
        o.Cut_After = StrToIntDef(E_Opt_Cut_After->Text(), 3);
    }
    // The grid is read whenever the dialog exists, even if it was not shown for this save;
    // StartModnode is what records that Type was 1. A cell that is not a number counts as 1.
    if (FModbusStartAdd_SD) {
        const TLoomColumnGrid *sga = FModbusStartAdd_SD->sga;
        for (int r = 1; r < sga->RowCount(); ++r)
            o.SMN_Array.push_back(StrToIntDef(sga->Cells(1, r), 1));
        o.En_NodeState = FModbusStartAdd_SD->CB_En_NodeState->Checked();
        o.En_IdeNum = FModbusStartAdd_SD->CB_En_IndNum->Checked();
    }
    o.File_Name = FileName_MBus;
    return o;
}

void TFScanDecode::SaveXML(bool Append, int StartRegister, int Type)
{
    const TSaveConfXML options = Save_Options(Append, StartRegister, Type, false);
    TNetworkWriterHooks hooks;
    // The writer gets ticks through this hook because the wired records hold only tree nodes, not
    // the state of their check boxes.
    hooks.Is_Ticked = [this](void *node) { return Is_Ticked(node); };
    hooks.Find_BACnet_EngUnit = [](int typeData, int vife) { return Find_BACnet_EngUnit(typeData, vife); };
    int written;
    {
        // Held during the whole write so that the meters and their nodes stay in place. The block
        // ends before the message box, which waits for the user.
        std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
        written = Save_XML_Conf_Wired(TR_ScanDecode->List_Slave_MBus, options, CB_Opt_Check_BCD_to_Int->Checked(),
                                      hooks);
    }
    if (written == 1)
        MessageBoxes().Show(Lang_Text(1330), QStringLiteral("Information"), TMsgIcon::Information, TMsgButtons::OK);
}

void TFScanDecode::SaveXMLWireless(bool Append, int StartRegister, int Type)
{
    const TSaveConfXML options = Save_Options(Append, StartRegister, Type, true);
    TNetworkWriterHooks hooks;
    // Is_Ticked is left unset here: VST_WirelessChecked has already put the user's choices into
    // the Enable flags of the meters and variables.
    hooks.Find_BACnet_EngUnit = [](int typeData, int vife) { return Find_BACnet_EngUnit(typeData, vife); };
    int written;
    {
        // The writer walks the live list, so the lock spans the entire call and is dropped before
        // the message appears.
        std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
        written = Save_XML_Conf_Wireless(TR_ScanDecode->List_Slave_wMBus, options,
                                         CB_Opt_Check_BCD_to_Int->Checked(), hooks);
    }
    if (written == 1)
        MessageBoxes().Show(Lang_Text(1330), QStringLiteral("Information"), TMsgIcon::Information, TMsgButtons::OK);
}
