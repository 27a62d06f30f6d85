// ParGen.xml readers of the BACnet/Modbus editions: they copy the converter's
// communication parameters into the general parameter record and, for the
// Modbus masters, into the parameter block of the K64 and ESP32 boards.

#include "image/image_build.h"

namespace image {

namespace {


// Modbus RTU rates by the settings dialog's list index.
uint32_t Modbus_Baudrate(int index)
{
    // This list starts lower than the one in MSTP_Baudrate, so the same index means different
    // rates: index 3 is 9600 here and 57600 there. An index outside 0..7 falls back to 9600
    // instead of reading past the array.
    static const uint32_t rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return index >= 0 && index < 8 ? rates[index] : 9600;
}


// Only index 1 has a code of its own, 2; every other index, negative ones included, gives 0.
uint32_t Stop_Bits_Code(int index)
{
    return index == 1 ? 2 : 0;
}

struct TQuad
{
    // Octets are kept as int, so nothing is cut to a byte at reading time; Put_Octets and
    // Put_Cells decide how a value is stored.
    int v[4];
};

// Four octet elements (<prefix>1 .. <prefix>4) with their defaults.
TQuad Read_Quad(const TParGenFile &pg, const char *prefix, TQuad defaults)
{
    TQuad q;
    for (int i = 0; i < 4; ++i) {
        // The element suffix is one more than the array index: BACnet_IP1 lands in v[0].
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        q.v[i] = pg.Int(name.constData(), defaults.v[i]);
    }
    return q;
}

// A gateway: all 255 unless its enable element is "1".
TQuad Read_Gateway(const TParGenFile &pg, const char *prefix, const char *enable)
{
    // The octets are read first and dropped when the gateway is off, so an address still standing
    // in the file does not reach the image.
    TQuad q = Read_Quad(pg, prefix, {{192, 168, 0, 1}});
    if (!pg.Flag(enable))
        q = {{255, 255, 255, 255}};
    return q;
}

// Packs the address into four consecutive bytes and keeps the low 8 bits of each value, so 256
// would be stored as 0.
void Put_Octets(std::span<uint8_t> area, int offset, const TQuad &q)
{
    for (int i = 0; i < 4; ++i)
        area[offset + i] = static_cast<uint8_t>(q.v[i]);
}

// Spreads the address over 16 bytes, one 32-bit cell per octet. Write_Par_Gen_Block later picks
// the byte at the start of each cell, so the step of 4 must stay the same in both places.
void Put_Cells(TParGenRec &r, int offset, const TQuad &q)
{
    for (int i = 0; i < 4; ++i)
        r.Set_U32(offset + 4 * i, static_cast<uint32_t>(q.v[i]));
}

} // namespace

uint32_t MSTP_Baudrate(int index)
{
    static const uint32_t rates[] = {9600, 19200, 38400, 57600, 76800, 115200};
    return index >= 0 && index < 6 ? rates[index] : 9600;
}

uint32_t MSTP_Parity_Code(int index)
{
    return index == 1 ? 2 : static_cast<uint32_t>(index);
}

// A missing file is no error at this point: each Read_ParGen_ method tests Exists() on the result
// and returns early.
TParGenFile TImageBuild::Open_ParGen()
{
    return TParGenFile(FFiles.Open(FSources.ParGen_File));
}

// Fills the BACnet half that the four Read_ParGen_ methods share and returns the type, 0 for
// BACnet/IP and 1 for MS/TP, from which callers tell which record fields are still free for
// Modbus. With any other type only the addresses and Desc_32_Chars are set. k64Copy repeats each
// stored value in Par_Block_2048, where many offsets and some widths differ.
int TImageBuild::Read_BACnet_Part(const TParGenFile &pg, bool k64Copy, bool bbmdFlags)
{
    TParGenRec &r = Par_Gen_Rec;
    TParBlock2048 &b = Par_Block_2048;

    const int bacnetType = pg.Int("BACnet_Type", 0);
    Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");

    const TQuad ip = Read_Quad(pg, "BACnet_IP", {{192, 168, 0, 5}});
    const TQuad sm = Read_Quad(pg, "BACnet_SM", {{255, 255, 255, 0}});
    const TQuad gat = Read_Gateway(pg, "BACnet_GAT", "BACnet_EN_GAT");
    // The addresses are stored for MS/TP as well; Read_ParGen_ModbusTCPS replaces them afterwards
    // in that case.
    Put_Octets(r.Bytes, rec::BACnet_IP, ip);
    Put_Octets(r.Bytes, rec::BACnet_SM, sm);
    Put_Octets(r.Bytes, rec::BACnet_GAT, gat);
    if (k64Copy) {
        Put_Octets(b.Bytes, blk::BACnet_IP, ip);
        Put_Octets(b.Bytes, blk::BACnet_SM, sm);
        Put_Octets(b.Bytes, blk::BACnet_GAT, gat);
    }

    if (bacnetType == 0) {
        const int port = pg.Int("BACnet_PORT", 47808);
        const QString name = pg.Text("BACnet_NAME_STA", QStringLiteral("devicename1"));
        const int devId = pg.Int("BACnet_DEV_IDE", 1);
        r.Set_U16(rec::BACnet_Port, port);
        Put_Name_16(r.Bytes, rec::Name_Station, name);
        r.Set_U32(rec::BACnet_Dev_ID, devId);
        if (k64Copy) {
            b.Set_U16(blk::BACnet_Port, port);
            Put_Name_16(b.Bytes, blk::Name_Station, name);
            b.Set_U32(blk::BACnet_Dev_ID, devId);
        }
        if (bbmdFlags) {
            // The word is read back so that bits already in the record survive; the two flags are
            // added here and never cleared. Both enabled on a zero word give 3. The block receives
            // this merged word and does not merge with its own.
            uint32_t flags = r.U32(rec::BACnet_Flags);
            if (pg.Flag("BACnet_EN_BBMD"))
                flags |= 1;
            if (pg.Flag("BACnet_EN_FDR"))
                flags |= 2;
            r.Set_U32(rec::BACnet_Flags, flags);
            if (k64Copy)
                b.Set_U32(blk::BACnet_Flags, flags);
        }
    } else if (bacnetType == 1) {
        const uint32_t baud = MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0));
        const uint32_t parity = MSTP_Parity_Code(pg.Int("BACnet_Ser_Parity", 0));
        const int mac = pg.Int("BACnet_Ser_ID", 0);
        const int maxMaster = pg.Int("BACnet_Ser_Max_Master", 1);
        const int maxInfo = pg.Int("BACnet_Ser_Max_Info_Frames", 1);
        const int devId = pg.Int("BACnet_Ser_DEV_IDE", 0);
        const int network = pg.Int("BACnet_Ser_Network", 1);
        const QString name = pg.Text("BACnet_Ser_NAME_STA", QStringLiteral("devicename1"));
        r.Set_U32(rec::Ser_Baudrate, baud);
        r.Set_U16(rec::Ser_Parity, parity);
        r.Set_U8(rec::BACnet_Ser_MAC, mac);
        r.Set_U8(rec::BACnet_Ser_Max_Master, maxMaster);
        r.Set_U8(rec::BACnet_Ser_Max_Info_Frames, maxInfo);
        r.Set_U32(rec::BACnet_Ser_Dev_ID, devId);
        r.Set_U16(rec::BACnet_Ser_Network, network);
        Put_Name_16(r.Bytes, rec::Name_Station, name);
        if (k64Copy) {
            // The block has separate MSTP_ and Modbus_ fields, so both rates fit side by side; the
            // record has to share its Ser_ fields.
            b.Set_U32(blk::MSTP_Baudrate, baud);
            b.Set_U8(blk::MSTP_Parity, parity);
            b.Set_U8(blk::BACnet_Ser_MAC, mac);
            b.Set_U8(blk::BACnet_Ser_Max_Master, maxMaster);
            b.Set_U8(blk::BACnet_Ser_Max_Info_Frames, maxInfo);
            b.Set_U32(blk::BACnet_Ser_Dev_ID, devId);
            b.Set_U16(blk::BACnet_Ser_Network, network);
            Put_Name_16(b.Bytes, blk::Name_Station, name);
        }
    }
    return bacnetType;
}

void TImageBuild::Read_ParGen_ModbusM()
{
    TParGenRec &r = Par_Gen_Rec;
    TParBlock2048 &b = Par_Block_2048;
    // These codes are written before the file is opened, so a project without ParGen.xml still
    // carries this edition's interface code while the remaining fields keep their previous values.
    r.Set_U8(rec::Interface_Code, 0x24);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U8(rec::Serial_Code, 0x10);
    b.Set_U8(blk::Interface_Code, 0x24);
    b.Set_U8(blk::Serial_Code, 0x10);

    const TParGenFile pg = Open_ParGen();
    if (!pg.Exists())
        return;
    const int bacnetType = Read_BACnet_Part(pg, true, true);

    // Only the text "0" selects RS232. The record marks it in the lowest bit of Serial_Code
    // (0x11), while the block leaves its Serial_Code at 0x10 and uses a field of its own.
    const bool rs232 = pg.Text_Is("ModbusM_SERIAL", "0");
    r.Set_U8(rec::Serial_Code, rs232 ? 0x11 : 0x10);
    b.Set_U32(blk::RS232, rs232 ? 1 : 0);

    // The default index 7 gives 115200 but an index outside the list gives 9600, so a missing
    // element and a wrong one end differently.
    const uint32_t baud = Modbus_Baudrate(pg.Int("ModbusM_BAUDRATE", 7));
    r.Set_U32(rec::Field_Baudrate, baud);
    // With BACnet/IP no MS/TP port needs the Ser_ fields, so they mirror the Modbus setting. With
    // MS/TP they already hold its rate and parity from Read_BACnet_Part and must not be
    // overwritten.
    if (bacnetType == 0)
        r.Set_U32(rec::Ser_Baudrate, baud);
    b.Set_U32(blk::Modbus_Baudrate_1, baud);
    b.Set_U32(blk::Modbus_Baudrate_2, baud);

    // The dialog index is stored as it is, without the recoding MSTP_Parity_Code does: index 1
    // stays 1 here.
    const int parity = pg.Int("ModbusM_PARITY", 0);
    r.Set_U16(rec::Field_Parity, parity);
    if (bacnetType == 0)
        r.Set_U16(rec::Ser_Parity, parity);
    b.Set_U8(blk::Modbus_Parity_1, parity);
    b.Set_U8(blk::Modbus_Parity_2, parity);

    const uint32_t stopBits = Stop_Bits_Code(pg.Int("ModbusM_STOPBITS", 0));
    r.Set_U32(rec::Field_Stop_Bits, stopBits);
    if (bacnetType == 0)
        r.Set_U32(rec::Ser_Stop_Bits, stopBits);
    b.Set_U8(blk::Modbus_Stop_Bits_1, stopBits);
    b.Set_U8(blk::Modbus_Stop_Bits_2, stopBits);

    const int timeout = pg.Int("ModbusM_TIMEOUT", 1000);
    const int cyclic = pg.Int("ModbusM_CYCLIC", 100);
    r.Set_U32(rec::Req_TimeOut, timeout);
    r.Set_U32(rec::Req_Cyclic, cyclic);
    b.Set_U32(blk::Req_TimeOut, timeout);
    b.Set_U32(blk::Req_Cyclic, cyclic);

    // The position counts only while the option is on. Otherwise -1 is stored, which becomes
    // 0xFFFFFFFF, the same value Default_Par_Gen puts there.
    const int slavesPresent =
        pg.Flag("ModbusM_Slaves_Present") ? pg.Int("ModbusM_Slaves_Present_Array_Position", -1) : -1;
    r.Set_U32(rec::Slaves_Present_Pos, static_cast<uint32_t>(slavesPresent));
    b.Set_U32(blk::Slaves_Present_Pos, static_cast<uint32_t>(slavesPresent));
}

// Follows the same order of steps as Read_ParGen_ModbusM but fills the record alone: k64Copy is
// false and Par_Block_2048 is not touched.
void TImageBuild::Read_ParGen_ModbusS()
{
    TParGenRec &r = Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x24);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U8(rec::Serial_Code, 0x40);

    const TParGenFile pg = Open_ParGen();
    if (!pg.Exists())
        return;
    const int bacnetType = Read_BACnet_Part(pg, false, true);

    r.Set_U8(rec::Serial_Code, pg.Text_Is("MODBUS_SLAVE_SERIAL", "0") ? 0x41 : 0x40);
    const uint32_t baud = Modbus_Baudrate(pg.Int("MODBUS_SLAVE_BAUDRATE", 7));
    r.Set_U32(rec::Field_Baudrate, baud);
    if (bacnetType == 0)
        r.Set_U32(rec::Ser_Baudrate, baud);
    const int parity = pg.Int("MODBUS_SLAVE_PARITY", 0);
    r.Set_U16(rec::Field_Parity, parity);
    if (bacnetType == 0)
        r.Set_U16(rec::Ser_Parity, parity);
    // The 10 applies when the file exists but lacks the element; without a file the method has
    // already returned and the address in the record stays.
    r.Set_U32(rec::Modbus_Slave_ID, pg.Int("MODBUS_SLAVE_IDDEVICE", 10));
}

void TImageBuild::Read_ParGen_ModbusTCPM()
{
    TParGenRec &r = Par_Gen_Rec;
    TParBlock2048 &b = Par_Block_2048;
    r.Set_U8(rec::Interface_Code, 0x25);
    r.Set_U16(rec::Port_Flags, 0);
    b.Set_U8(blk::Interface_Code, 0x25);

    const TParGenFile pg = Open_ParGen();
    if (!pg.Exists())
        return;
    // The returned type is not needed, because the Modbus side writes no field that the BACnet
    // part uses. With bbmdFlags false, BACnet_Flags keeps its value.
    Read_BACnet_Part(pg, true, false);

    const TQuad ip = Read_Quad(pg, "Modbus_TCP_Master_IP", {{192, 168, 0, 6}});
    const TQuad sm = Read_Quad(pg, "Modbus_TCP_Master_SM", {{255, 255, 255, 0}});
    const TQuad gat = Read_Gateway(pg, "Modbus_TCP_Master_GAT", "Modbus_TCP_Master_EN_GAT");
    Put_Cells(r, rec::IP2, ip);
    Put_Cells(r, rec::SM2, sm);
    Put_Cells(r, rec::GAT2, gat);
    Put_Octets(b.Bytes, blk::IP2, ip);
    Put_Octets(b.Bytes, blk::SM2, sm);
    Put_Octets(b.Bytes, blk::GAT2, gat);

    const int port = pg.Int("ModbusTCPM_PORT", 502);
    r.Set_U16(rec::IP_Port_2, port);
    r.Set_U16(rec::IP_Port_3, port);
    b.Set_U16(blk::IP_Port_2, port);
    b.Set_U16(blk::IP_Port_3, port);

    const int timeout = pg.Int("ModbusTCPM_TIMEOUT", 1000);
    const int cyclic = pg.Int("ModbusTCPM_CYCLIC", 100);
    r.Set_U32(rec::Req_TimeOut, timeout);
    r.Set_U32(rec::Req_Cyclic, cyclic);
    b.Set_U32(blk::Req_TimeOut, timeout);
    b.Set_U32(blk::Req_Cyclic, cyclic);
}

void TImageBuild::Read_ParGen_ModbusTCPS()
{
    TParGenRec &r = Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x64);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U8(rec::Serial_Code, 0);

    const TParGenFile pg = Open_ParGen();
    if (!pg.Exists())
        return;
    const int bacnetType = Read_BACnet_Part(pg, false, false);

    // One Ethernet port: with MS/TP the Modbus TCP address is the port's own
    // address, otherwise it belongs to the second interface.
    const TQuad ip = Read_Quad(pg, "Modbus_TCP_Slave_IP", {{192, 168, 0, 5}});
    const TQuad sm = Read_Quad(pg, "Modbus_TCP_Slave_SM", {{255, 255, 255, 0}});
    const TQuad gat = Read_Gateway(pg, "Modbus_TCP_Slave_GAT", "Modbus_TCP_Slave_EN_GAT");
    // This must come after Read_BACnet_Part, which has already put the BACnet_IP octets into these
    // same bytes: the address written last is the one that counts. The IP2, SM2 and GAT2 cells
    // stay as they were in this case.
    if (bacnetType == 1) {
        Put_Octets(r.Bytes, rec::BACnet_IP, ip);
        Put_Octets(r.Bytes, rec::BACnet_SM, sm);
        Put_Octets(r.Bytes, rec::BACnet_GAT, gat);
    } else {
        Put_Cells(r, rec::IP2, ip);
        Put_Cells(r, rec::SM2, sm);
        Put_Cells(r, rec::GAT2, gat);
    }
    const int port = pg.Int("ModbusTCPS_PORT", 502);
    r.Set_U16(rec::IP_Port_2, port);
    r.Set_U16(rec::IP_Port_3, port);
}

} // namespace image
