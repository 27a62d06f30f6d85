// ParGen.xml readers of the BACnet/Modbus editions: they copy the converter's
// communication parameters into the general parameter record and, for the
// Modbus masters, into the parameter block of the K64 and ESP32 boards. The
// values come from the Set Communication dialog's own reader and have passed
// its checks, so the image holds what the dialog shows.

#include "image/build/image_build.h"

#include "app/project/build_error.h"
#include "app/project/pargen_file.h"
#include "app/project/project_values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include <QFileInfo>

namespace image {

namespace {

// Modbus RTU rates by the settings dialog's list index (the reader keeps the
// index within the list).
uint32_t Modbus_Baudrate(int index)
{
    // Indexed by list position, so index 3 gives 9600. An index outside the eight entries falls
    // back to 115200.
    static const uint32_t rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return index >= 0 && index < 8 ? rates[index] : 115200;
}


// Maps the list index of the stop bits to the code stored in the image: index 1 gives 2, any other
// index 0.
uint32_t Stop_Bits_Code(int index)
{
    return index == 1 ? 2 : 0;
}

using V = TParGen_Values;

// Four octets of an address, mask or gateway, in written order. It separates reading the octets
// from storing them, because the image keeps some addresses as four bytes (Put_Quad) and others as
// four 32-bit cells (Put_Cells).
struct TQuad
{
    int v[4];
};

// The values the image takes from ParGen.xml. The dialog's checks ran first,
// so every value the dialog shows for the current choices is within its
// range, and every number fits its field. The others (the BACnet/IP address
// on MS/TP, the Modbus TCP master port the dialog never shows) go through the
// same field rules; a text that is no integer gives the element's default, as
// the device has always taken them.
class TFields
{
public:
    // Keeps a reference to the values, so they must outlive this object. The readers pass the set
    // that ParGen() caches in the build object.
    TFields(const V &values, const QString &path) : v(values), FPath(path) {}
    const V &v;

    // The value for a field of `bytes` bytes (1, 2 or 4).
    uint32_t Int(QString V::*member, int bytes) const
    {
        // The element table supplies both the name to report and the default to use. The default
        // is itself a text, and one that is no integer counts as 0.
        const TParGen_Element *e = Element_Of(member);
        const QString element = QString::fromUtf16(e->Element);
        return ParGen_Field_Value(FPath, element, v.*member, StrToIntDef(QString::fromUtf16(e->Default_Text), 0), bytes);
    }

    // Reads each octet as a one-byte field of its own, so the range rule applies to every part of
    // the address and not to the address as a whole.
    TQuad Quad(QString V::*a, QString V::*b, QString V::*c, QString V::*d) const
    {
        return {{int(Int(a, 1)), int(Int(b, 1)), int(Int(c, 1)), int(Int(d, 1))}};
    }

private:
    // Finds the table row whose member pointer equals the one asked for. Ending up without a row
    // means the code asks for a member the table does not list, so it raises an error that has
    // nothing to do with the content of the file.
    static const TParGen_Element *Element_Of(QString V::*member)
    {
        for (const TParGen_Element &e : ParGen_Elements())
            if (e.Text == member)
                return &e;
        throw Exception(QStringLiteral("a member of the dialog's values without an element"));
    }

    QString FPath;
};

// A gateway: all 255 unless its switch is on.
TQuad Gateway(const TFields &f, bool enabled, QString V::*a, QString V::*b, QString V::*c, QString V::*d)
{
    // With the switch off the four members are not read at all, so whatever text they hold cannot
    // affect the build here.
    return enabled ? f.Quad(a, b, c, d) : TQuad{{255, 255, 255, 255}};
}

void Put_Quad(std::span<uint8_t> area, int offset, const TQuad &q)
{
    for (int i = 0; i < 4; ++i)
        area[offset + i] = static_cast<uint8_t>(q.v[i]);
}

// Stores each octet in a 32-bit cell of its own, so an address takes 16 bytes: the octets go to
// offset, offset + 4, offset + 8 and offset + 12.
void Put_Cells(TParGenRec &r, int offset, const TQuad &q)
{
    for (int i = 0; i < 4; ++i)
        r.Set_U32(offset + 4 * i, static_cast<uint32_t>(q.v[i]));
}

} // namespace

// Looks the rate up in a fixed list that does not depend on the converter type. Read_BACnet_Part
// does not use it: it takes the rates from the list of the converter type, so a change here does
// not reach the Modbus editions.
uint32_t MSTP_Baudrate(int index)
{
    static const uint32_t rates[] = {9600, 19200, 38400, 57600, 76800, 115200};
    return index >= 0 && index < 6 ? rates[index] : 9600;
}

// Indexes 1 and 2 both end up as code 2; index 0 stays 0.
uint32_t MSTP_Parity_Code(int index)
{
    return index == 1 ? 2 : static_cast<uint32_t>(index);
}

// Opens the file for the readers that take single elements from it. The first time a document is
// there, its fields are checked against their widths, and a misfit stops the build before any
// reader gets a value. Without a document the check is skipped and the result wraps a null
// document.
TParGenFile TImageBuild::Open_ParGen()
{
    const TXmlDocument *doc = FFiles.Open(FSources.ParGen_File);
    if (doc && !FParGen_Fields_Checked) {
        // Set before the check runs, so later calls on the same build object do not repeat it.
        FParGen_Fields_Checked = true;
        if (const std::optional<TParGen_Field_Refusal> unfit =
                Check_ParGen_File_Fields(FSources.ParGen_File, FSources.Converter_Type))
            throw EImageBuildError(QStringLiteral("%1: %2").arg(QFileInfo(FSources.ParGen_File).fileName(), unfit->Message));
    }
    return TParGenFile(doc, FSources.ParGen_File, FSources.Converter_Type);
}

// Reads and checks the values on the first call and hands out the same object afterwards. If the
// read throws, FParGen stays empty and nothing half-read is kept.
const TParGen_Values &TImageBuild::ParGen()
{
    if (!FParGen)
        FParGen = std::make_unique<TParGen_Values>(Read_Checked_ParGen(FSources.ParGen_File, FSources.Converter_Type));
    return *FParGen;
}

// Fills the BACnet fields shared by the four Modbus readers. `k64Copy` repeats each field in the
// parameter block, and `bbmdFlags` adds the BBMD and FDR bits on BACnet/IP. The result is the
// BACnet type, 0 for IP and 1 for MS/TP, which callers use to decide who owns the serial or
// address fields. Any other type gets only the addresses and the description limit.
int TImageBuild::Read_BACnet_Part(const TParGen_Values &v, bool k64Copy, bool bbmdFlags)
{
    TParGenRec &r = Par_Gen_Rec;
    TParBlock2048 &b = Par_Block_2048;
    const TFields f(v, FSources.ParGen_File);

    const int bacnetType = v.CB_BACnet_Type;
    Desc_32_Chars = bacnetType == 0 ? v.CB_BACnet_IP_Desc_Limit : v.CB_BACnet_MSTP_Desc_Limit;

    // The address is stored for both BACnet types. On MS/TP the Modbus TCP slave reader later
    // replaces it with its own, so this part has to run first.
    const TQuad ip = f.Quad(&V::E_IP1, &V::E_IP2, &V::E_IP3, &V::E_IP4);
    const TQuad sm = f.Quad(&V::E_SM1, &V::E_SM2, &V::E_SM3, &V::E_SM4);
    const TQuad gat = Gateway(f, v.CB_EN_GAT, &V::E_GAT1, &V::E_GAT2, &V::E_GAT3, &V::E_GAT4);
    Put_Quad(r.Bytes, rec::BACnet_IP, ip);
    Put_Quad(r.Bytes, rec::BACnet_SM, sm);
    Put_Quad(r.Bytes, rec::BACnet_GAT, gat);
    if (k64Copy) {
        Put_Quad(b.Bytes, blk::BACnet_IP, ip);
        Put_Quad(b.Bytes, blk::BACnet_SM, sm);
        Put_Quad(b.Bytes, blk::BACnet_GAT, gat);
    }

    if (bacnetType == 0) {
        const int port = f.Int(&V::E_PORT, 2);
        const QString name = v.E_BACnet_Name_Station;
        const int devId = f.Int(&V::E_BACnet_Dev_Ide, 4);
        r.Set_U16(rec::BACnet_Port, port);
        Put_Name_16(r.Bytes, rec::Name_Station, name);
        r.Set_U32(rec::BACnet_Dev_ID, devId);
        if (k64Copy) {
            b.Set_U16(blk::BACnet_Port, port);
            Put_Name_16(b.Bytes, blk::Name_Station, name);
            b.Set_U32(blk::BACnet_Dev_ID, devId);
        }
        if (bbmdFlags) {
            // Starts from the flags already in the record, so bits other than 0 and 1 survive.
            // With both switches on, 3 is merged in. The block then receives the finished word,
            // not a merge with its own old value.
            uint32_t flags = r.U32(rec::BACnet_Flags);
            if (v.CB_BACnet_IP_EN_BBMD)
                flags |= 1;
            if (v.CB_BACnet_IP_EN_FDR)
                flags |= 2;
            r.Set_U32(rec::BACnet_Flags, flags);
            if (k64Copy)
                b.Set_U32(blk::BACnet_Flags, flags);
        }
    } else if (bacnetType == 1) {
        const std::span<const int> rates = Baud_Items_BACnet_Ser(FSources.Converter_Type);
        const int baudIndex = v.CB_BACnet_Ser_Baud;
        // The list differs between converter types, so the index is checked against the length of
        // this one. An index outside it gives 9600.
        const uint32_t baud = static_cast<uint32_t>(baudIndex >= 0 && baudIndex < int(rates.size()) ? rates[baudIndex] : 9600);
        const uint32_t parity = MSTP_Parity_Code(v.CB_BACnet_Ser_Parity);
        const int mac = f.Int(&V::E_BACnet_Ser_ID, 1);
        const int maxMaster = f.Int(&V::E_BACnet_Ser_MaxMaster, 1);
        const int maxInfo = f.Int(&V::E_BACnet_Ser_MaxInfoFrames, 1);
        const int devId = f.Int(&V::E_BACnet_Ser_Dev_Ide, 4);
        const int network = f.Int(&V::E_BACnet_Ser_Network, 2);
        const QString name = v.E_BACnet_Ser_Name_Station;
        r.Set_U32(rec::Ser_Baudrate, baud);
        r.Set_U16(rec::Ser_Parity, parity);
        r.Set_U8(rec::BACnet_Ser_MAC, mac);
        r.Set_U8(rec::BACnet_Ser_Max_Master, maxMaster);
        r.Set_U8(rec::BACnet_Ser_Max_Info_Frames, maxInfo);
        r.Set_U32(rec::BACnet_Ser_Dev_ID, devId);
        r.Set_U16(rec::BACnet_Ser_Network, network);
        Put_Name_16(r.Bytes, rec::Name_Station, name);
        if (k64Copy) {
            b.Set_U32(blk::MSTP_Baudrate, baud);
            // The block keeps the parity in one byte, where the record uses 16 bits.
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

// Fills the record and the block for the Modbus RTU master. The BACnet part has to come before the
// serial settings, because its result decides whether the record's Ser fields may take the Modbus
// values.
void TImageBuild::Read_ParGen_ModbusM()
{
    TParGenRec &r = Par_Gen_Rec;
    TParBlock2048 &b = Par_Block_2048;
    r.Set_U8(rec::Interface_Code, 0x24);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U8(rec::Serial_Code, 0x10);
    b.Set_U8(blk::Interface_Code, 0x24);
    b.Set_U8(blk::Serial_Code, 0x10);

    const TParGen_Values &v = ParGen();
    const TFields f(v, FSources.ParGen_File);
    const int bacnetType = Read_BACnet_Part(v, true, true);

    const bool rs232 = v.CB_Serial_Modbus_Master == 0;
    // Replaces the 0x10 stored above once the line type is known. The block keeps 0x10 as its
    // serial code and carries the line type in a field of its own.
    r.Set_U8(rec::Serial_Code, rs232 ? 0x11 : 0x10);
    b.Set_U32(blk::RS232, rs232 ? 1 : 0);

    const uint32_t baud = Modbus_Baudrate(v.CB_Baud_Modbus_Master);
    r.Set_U32(rec::Field_Baudrate, baud);
    // On MS/TP the Ser fields already hold the rate and parity of the BACnet line, and writing the
    // Modbus values there would destroy them. Only on BACnet/IP do they repeat the Modbus
    // settings. The same condition guards parity and stop bits below.
    if (bacnetType == 0)
        r.Set_U32(rec::Ser_Baudrate, baud);
    b.Set_U32(blk::Modbus_Baudrate_1, baud);
    b.Set_U32(blk::Modbus_Baudrate_2, baud);

    const int parity = v.CB_Par_Modbus_Master;
    r.Set_U16(rec::Field_Parity, parity);
    if (bacnetType == 0)
        r.Set_U16(rec::Ser_Parity, parity);
    b.Set_U8(blk::Modbus_Parity_1, parity);
    b.Set_U8(blk::Modbus_Parity_2, parity);

    const uint32_t stopBits = Stop_Bits_Code(v.CB_StopBits_Modbus_Master);
    r.Set_U32(rec::Field_Stop_Bits, stopBits);
    if (bacnetType == 0)
        r.Set_U32(rec::Ser_Stop_Bits, stopBits);
    b.Set_U8(blk::Modbus_Stop_Bits_1, stopBits);
    b.Set_U8(blk::Modbus_Stop_Bits_2, stopBits);

    const int timeout = f.Int(&V::E_TO_Modbus_Master, 4);
    const int cyclic = f.Int(&V::E_CD_Modbus_Master, 4);
    r.Set_U32(rec::Req_TimeOut, timeout);
    r.Set_U32(rec::Req_Cyclic, cyclic);
    b.Set_U32(blk::Req_TimeOut, timeout);
    b.Set_U32(blk::Req_Cyclic, cyclic);

    // Without the switch the device gets "none" (all ones).
    const uint32_t slavesPresent = v.CB_Modbus_Master_Slaves_Present
                                       ? static_cast<uint32_t>(f.Int(&V::E_Modbus_Master_Array_Pos, 4))
                                       : 0xFFFFFFFFu;
    r.Set_U32(rec::Slaves_Present_Pos, slavesPresent);
    b.Set_U32(blk::Slaves_Present_Pos, slavesPresent);
}

// The slave counterpart of the master reader. It fills the record only, so the BACnet part runs
// without the block copy.
void TImageBuild::Read_ParGen_ModbusS()
{
    TParGenRec &r = Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x24);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U8(rec::Serial_Code, 0x40);

    const TParGen_Values &v = ParGen();
    const TFields f(v, FSources.ParGen_File);
    const int bacnetType = Read_BACnet_Part(v, false, true);

    r.Set_U8(rec::Serial_Code, v.CB_Serial_Modbus_Slave == 0 ? 0x41 : 0x40);
    const uint32_t baud = Modbus_Baudrate(v.CB_Baud_Modbus_Slave);
    r.Set_U32(rec::Field_Baudrate, baud);
    // As in the master, the Ser fields are left alone on MS/TP, where they hold the BACnet line's
    // settings.
    if (bacnetType == 0)
        r.Set_U32(rec::Ser_Baudrate, baud);
    const int parity = v.CB_Par_Modbus_Slave;
    r.Set_U16(rec::Field_Parity, parity);
    if (bacnetType == 0)
        r.Set_U16(rec::Ser_Parity, parity);
    r.Set_U32(rec::Modbus_Slave_ID, f.Int(&V::E_ID_Modbus_Slave, 4));
}

// Fills the record and the block for the Modbus TCP master. The BACnet type returned by the BACnet
// part is not needed: the Modbus address goes to fields of its own whichever type is chosen.
void TImageBuild::Read_ParGen_ModbusTCPM()
{
    TParGenRec &r = Par_Gen_Rec;
    TParBlock2048 &b = Par_Block_2048;
    r.Set_U8(rec::Interface_Code, 0x25);
    r.Set_U16(rec::Port_Flags, 0);
    b.Set_U8(blk::Interface_Code, 0x25);

    const TParGen_Values &v = ParGen();
    const TFields f(v, FSources.ParGen_File);
    Read_BACnet_Part(v, true, false);

    const TQuad ip = f.Quad(&V::E_Modbus_TCP_Master_IP1, &V::E_Modbus_TCP_Master_IP2, &V::E_Modbus_TCP_Master_IP3,
                            &V::E_Modbus_TCP_Master_IP4);
    const TQuad sm = f.Quad(&V::E_Modbus_TCP_Master_SM1, &V::E_Modbus_TCP_Master_SM2, &V::E_Modbus_TCP_Master_SM3,
                            &V::E_Modbus_TCP_Master_SM4);
    const TQuad gat = Gateway(f, v.CB_Modbus_TCP_Master_GAT_En, &V::E_Modbus_TCP_Master_GAT1,
                              &V::E_Modbus_TCP_Master_GAT2, &V::E_Modbus_TCP_Master_GAT3,
                              &V::E_Modbus_TCP_Master_GAT4);
    // The same three addresses are stored in two layouts: 32-bit cells in the record, single bytes
    // in the block.
    Put_Cells(r, rec::IP2, ip);
    Put_Cells(r, rec::SM2, sm);
    Put_Cells(r, rec::GAT2, gat);
    Put_Quad(b.Bytes, blk::IP2, ip);
    Put_Quad(b.Bytes, blk::SM2, sm);
    Put_Quad(b.Bytes, blk::GAT2, gat);

    // The dialog never shows this port: the file's value in the field's width.
    const int port = f.Int(&V::E_Port_Modbus_TCP_Master, 2);
    r.Set_U16(rec::IP_Port_2, port);
    r.Set_U16(rec::IP_Port_3, port);
    b.Set_U16(blk::IP_Port_2, port);
    b.Set_U16(blk::IP_Port_3, port);

    const int timeout = f.Int(&V::E_TO_Modbus_TCP_Master, 4);
    const int cyclic = f.Int(&V::E_CD_Modbus_TCP_Master, 4);
    r.Set_U32(rec::Req_TimeOut, timeout);
    r.Set_U32(rec::Req_Cyclic, cyclic);
    b.Set_U32(blk::Req_TimeOut, timeout);
    b.Set_U32(blk::Req_Cyclic, cyclic);
}

// Fills the record for the Modbus TCP slave, without a block copy and without BBMD flags.
void TImageBuild::Read_ParGen_ModbusTCPS()
{
    TParGenRec &r = Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x64);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U8(rec::Serial_Code, 0);

    const TParGen_Values &v = ParGen();
    const TFields f(v, FSources.ParGen_File);
    const int bacnetType = Read_BACnet_Part(v, false, false);

    // One Ethernet port: with MS/TP the Modbus TCP address is the port's own
    // address, otherwise it belongs to the second interface.
    const TQuad ip = f.Quad(&V::E_Modbus_TCP_Slave_IP1, &V::E_Modbus_TCP_Slave_IP2, &V::E_Modbus_TCP_Slave_IP3,
                            &V::E_Modbus_TCP_Slave_IP4);
    const TQuad sm = f.Quad(&V::E_Modbus_TCP_Slave_SM1, &V::E_Modbus_TCP_Slave_SM2, &V::E_Modbus_TCP_Slave_SM3,
                            &V::E_Modbus_TCP_Slave_SM4);
    const TQuad gat = Gateway(f, v.CB_Modbus_TCP_Slave_GAT_En, &V::E_Modbus_TCP_Slave_GAT1,
                              &V::E_Modbus_TCP_Slave_GAT2, &V::E_Modbus_TCP_Slave_GAT3,
                              &V::E_Modbus_TCP_Slave_GAT4);
    // This must follow Read_BACnet_Part, which has already stored the BACnet/IP address in these
    // fields. On MS/TP the Modbus address replaces it; otherwise it must stay, and the Modbus
    // address goes into the cells of the second interface.
    if (bacnetType == 1) {
        Put_Quad(r.Bytes, rec::BACnet_IP, ip);
        Put_Quad(r.Bytes, rec::BACnet_SM, sm);
        Put_Quad(r.Bytes, rec::BACnet_GAT, gat);
    } else {
        Put_Cells(r, rec::IP2, ip);
        Put_Cells(r, rec::SM2, sm);
        Put_Cells(r, rec::GAT2, gat);
    }
    const int port = f.Int(&V::E_Port_Modbus_TCP_Slave, 2);
    r.Set_U16(rec::IP_Port_2, port);
    r.Set_U16(rec::IP_Port_3, port);
}

} // namespace image
