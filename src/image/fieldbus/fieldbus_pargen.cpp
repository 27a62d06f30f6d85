/*
 * Copies the BACnet settings of ParGen.xml into an edition's parameter record, steered by a layout
 * that gives each element its byte offset. Read_BACnet_Part takes the BACnet type first, then the
 * addresses, then the elements of the branch that type selects, and hands the type back so that a
 * builder can treat other types itself. Only the offsets that some layout leaves out are tested
 * for -1; the others are used as they are and must be real places. Fields the chosen branch does
 * not touch keep their earlier contents, so a record needs its defaults beforehand.
 */
#include "image/fieldbus/fieldbus_pargen.h"

#include "image/fieldbus/knx_par_block.h"
#include "image/sections/par_records.h"

namespace image {

// clang-format off
const TBACnetPartLayout General_Record_BACnet = {
    {192, 168, 0, 5}, {192, 168, 0, 1}, false,
    rec::BACnet_IP, rec::BACnet_SM, rec::BACnet_GAT, rec::BACnet_Port, rec::Name_Station, rec::BACnet_Dev_ID,
    rec::BACnet_Flags,
    rec::Ser_Baudrate, -1, rec::Ser_Parity, -1,
    rec::BACnet_Ser_MAC, rec::BACnet_Ser_Max_Master, rec::BACnet_Ser_Max_Info_Frames, rec::BACnet_Ser_Network,
    rec::BACnet_Ser_Dev_ID};

// The initializers are positional: the offsets follow the member order of TBACnetPartLayout, and
// as they are plain integers a swapped pair would still compile.
const TBACnetPartLayout PROFIBUS_BACnet = {
    {192, 168, 0, 5}, {192, 168, 0, 1}, true,
    rec::BACnet_IP, rec::BACnet_SM, rec::BACnet_GAT, rec::BACnet_Port, rec::Name_Station, rec::BACnet_Dev_ID,
    -1,
    rec::Ser_Baudrate, -1, rec::Ser_Parity, -1,
    rec::BACnet_Ser_MAC, rec::BACnet_Ser_Max_Master, rec::BACnet_Ser_Max_Info_Frames, rec::BACnet_Ser_Network,
    rec::BACnet_Ser_Dev_ID};

const TBACnetPartLayout EtherNetIP_BACnet = {
    {192, 168, 0, 5}, {192, 168, 0, 1}, false,
    rec::BACnet_IP, rec::BACnet_SM, rec::BACnet_GAT, rec::BACnet_Port, rec::Name_Station, rec::BACnet_Dev_ID,
    -1,
    rec::Ser_Baudrate, -1, rec::Ser_Parity, -1,
    rec::BACnet_Ser_MAC, rec::BACnet_Ser_Max_Master, rec::BACnet_Ser_Max_Info_Frames, rec::BACnet_Ser_Network,
    rec::BACnet_Ser_Dev_ID};

// The KNX editions read neither Max_Master, Max_Info_Frames nor the MS/TP network.
const TBACnetPartLayout KNX_BACnet = {
    {192, 168, 0, 5}, {192, 168, 0, 1}, false,
    knx::IP, knx::SM, knx::GAT, knx::BACnet_Port, knx::Name_Station, knx::BACnet_Dev_ID,
    knx::BACnet_Flags,
    knx::Ser_Baudrate, knx::MSTP_Baudrate, knx::Ser_Parity, knx::MSTP_Parity,
    knx::BACnet_Ser_MAC, -1, -1, -1,
    knx::BACnet_Dev_ID};

// Both device instance members name the same place here. That cannot clash, because one call of
// Read_BACnet_Part runs at most one of the two branches.
const TBACnetPartLayout DMX_BACnet = {
    {192, 168, 2, 205}, {192, 168, 2, 1}, false,
    knx::IP, knx::SM, knx::GAT, knx::BACnet_Port, knx::Name_Station, knx::BACnet_Dev_ID,
    -1,
    knx::Ser_Baudrate, knx::MSTP_Baudrate, knx::Ser_Parity, knx::MSTP_Parity,
    knx::BACnet_Ser_MAC, knx::BACnet_Ser_Max_Master, knx::BACnet_Ser_Max_Info_Frames, knx::BACnet_Ser_Network,
    knx::BACnet_Dev_ID};

// The DeviceNet slave keeps the MS/TP rate and parity only in their second places.
const TBACnetPartLayout DNetS_BACnet = {
    {192, 168, 0, 5}, {192, 168, 0, 1}, false,
    knx::IP, knx::SM, knx::GAT, knx::BACnet_Port, knx::Name_Station, knx::BACnet_Dev_ID,
    -1,
    -1, knx::MSTP_Baudrate, -1, knx::MSTP_Parity,
    knx::BACnet_Ser_MAC, knx::BACnet_Ser_Max_Master, knx::BACnet_Ser_Max_Info_Frames, knx::BACnet_Ser_Network,
    knx::BACnet_Dev_ID};
// clang-format on

std::array<int, 4> Read_Octets(const TParGenFile &pg, const char *prefix, std::array<int, 4> defaults)
{
    std::array<int, 4> octets;
    for (int i = 0; i < 4; ++i) {
        // The name is kept in a variable because constData() points into it; prefix "PROFINET_IP"
        // with i = 0 gives "PROFINET_IP1".
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        octets[i] = pg.U8(name.constData(), defaults[i]);
    }
    return octets;
}

std::array<int, 4> Read_Gateway(const TParGenFile &pg, const char *prefix, const char *enable,
                                std::array<int, 4> defaults)
{
    // The octets are read even when the gateway is switched off, so one that does not fit a byte
    // stops the build in either case.
    const std::array<int, 4> octets = Read_Octets(pg, prefix, defaults);
    return pg.Flag(enable) ? octets : std::array<int, 4>{255, 255, 255, 255};
}

// The offset is not checked here; the caller must leave four bytes from it on.
void Put_Octets(std::span<uint8_t> record, int offset, const std::array<int, 4> &octets)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<uint8_t>(octets[i]);
}

void Put_Octet_Cells(std::span<uint8_t> record, int offset, const std::array<int, 4> &octets)
{
    // The address takes 16 bytes in this form: octet i goes to offset + 4 * i, so the last cell
    // starts at offset + 12.
    for (int i = 0; i < 4; ++i)
        Put_U32(record, offset + 4 * i, static_cast<uint32_t>(octets[i]));
}

int Read_BACnet_Part(const TParGenFile &pg, const TBACnetPartLayout &l, std::span<uint8_t> r, bool &desc32,
                     TAddressRead addresses)
{
    const int bacnetType = pg.Int("BACnet_Type", 0);
    desc32 = pg.Flag("BACnet_Desc_Chars_Limit");

    if (addresses == TAddressRead::Always || bacnetType == 0) {
        Put_Octets(r, l.IP, Read_Octets(pg, "BACnet_IP", l.IP_Default));
        Put_Octets(r, l.SM, Read_Octets(pg, "BACnet_SM", {255, 255, 255, 0}));
        std::array<int, 4> gat = Read_Octets(pg, "BACnet_GAT", l.GAT_Default);
        if (l.Missing_Gateway_Octet_Is_255)
            for (int i = 0; i < 4; ++i)
                if (!pg.Has(QByteArray("BACnet_GAT" + QByteArray::number(i + 1)).constData()))
                    gat[i] = 255;
        if (!pg.Flag("BACnet_EN_GAT"))
            gat = {255, 255, 255, 255};
        Put_Octets(r, l.GAT, gat);
    }

    if (bacnetType == 0) {
        Put_U16(r, l.BACnet_Port, pg.U16("BACnet_PORT", 47808));
        Put_Name_16(r, l.Name_Station, pg.Text("BACnet_NAME_STA", QStringLiteral("devicename1")));
        Put_U32(r, l.BACnet_Dev_ID, pg.U32("BACnet_DEV_IDE", 1));
        if (l.BACnet_Flags >= 0) {
            // The bits are added to what the record already holds, so a cleared element does not
            // reset a bit set earlier. The builders test bit 0 afterwards to decide whether to
            // load the distribution table.
            uint32_t flags = Get_U32(r, l.BACnet_Flags);
            if (pg.Flag("BACnet_EN_BBMD"))
                flags |= 1;
            if (pg.Flag("BACnet_EN_FDR"))
                flags |= 2;
            Put_U32(r, l.BACnet_Flags, flags);
        }
    } else if (bacnetType == 1) {
        const uint32_t baud = MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0));
        const uint32_t parity = MSTP_Parity_Code(pg.U8("BACnet_Ser_Parity", 0));
        // Rate and parity may have one or two places in a record; the same value goes to each
        // place the layout names.
        if (l.Ser_Baudrate >= 0)
            Put_U32(r, l.Ser_Baudrate, baud);
        if (l.MSTP_Baudrate >= 0)
            Put_U32(r, l.MSTP_Baudrate, baud);
        if (l.Ser_Parity >= 0)
            Put_U16(r, l.Ser_Parity, parity);
        if (l.MSTP_Parity >= 0)
            Put_U8(r, l.MSTP_Parity, parity);
        Put_U8(r, l.Ser_MAC, pg.U8("BACnet_Ser_ID", 0));
        if (l.Max_Master >= 0)
            Put_U8(r, l.Max_Master, pg.U8("BACnet_Ser_Max_Master", 1));
        if (l.Max_Info_Frames >= 0)
            Put_U8(r, l.Max_Info_Frames, pg.U8("BACnet_Ser_Max_Info_Frames", 1));
        Put_U32(r, l.Ser_Dev_ID, pg.U32("BACnet_Ser_DEV_IDE", 0));
        if (l.Ser_Network >= 0)
            Put_U16(r, l.Ser_Network, pg.U16("BACnet_Ser_Network", 1));
        Put_Name_16(r, l.Name_Station, pg.Text("BACnet_Ser_NAME_STA", QStringLiteral("devicename1")));
    }
    return bacnetType;
}

} // namespace image
