// Communication parameters of the BACnet/Modbus editions into the general
// record and the K64/ESP32 block.

#include "app/project/project_values.h"
#include "image/build/image_build.h"
#include "image_test_util.h"

#include <functional>

using namespace image;
using image_test::TProject;

namespace {

// Checks that each ParGen reader turns the XML elements into the right bytes of two records: the
// general record, read through the R methods, and the board block, read through the B methods.
// Read sets up a project, resets both records, runs the reader for the converter type and hands
// the build back in a TRead. The tests then compare fields at the rec:: and blk:: offsets, or
// catch the EProjectValueError that refuses the file. Both records are little-endian, so the
// 16-bit accessors put the byte at the lower offset into the low half. The unique_ptr lets the
// build outlive Read and move with the result.
struct TRead
{
    std::unique_ptr<TImageBuild> Build;
    uint32_t R32(int off) const { return Build->Par_Gen_Rec.U32(off); }
    uint32_t R16(int off) const { return Build->Par_Gen_Rec.Bytes[off] | Build->Par_Gen_Rec.Bytes[off + 1] << 8; }
    uint8_t R8(int off) const { return Build->Par_Gen_Rec.Bytes[off]; }
    uint32_t B32(int off) const { return Build->Par_Block_2048.U32(off); }
    uint32_t B16(int off) const
    {
        return Build->Par_Block_2048.Bytes[off] | Build->Par_Block_2048.Bytes[off + 1] << 8;
    }
    uint8_t B8(int off) const { return Build->Par_Block_2048.Bytes[off]; }
    QByteArray R(int off, int n) const
    {
        return QByteArray(reinterpret_cast<const char *>(Build->Par_Gen_Rec.Bytes.data()) + off, n);
    }
    QByteArray B(int off, int n) const
    {
        return QByteArray(reinterpret_cast<const char *>(Build->Par_Block_2048.Bytes.data()) + off, n);
    }
};

// Runs the reader of the converter type over the given ParGen.xml body
// (nullptr: no ParGen.xml at all).
TRead Read(int type, const char *body)
{
    // The project has to exist, with its file written, before the build takes its sources from the
    // shared state below. It ends with this function, so the tests look at the filled records
    // afterwards and not at the folder.
    TProject project(type);
    // An empty body is not the same as nullptr: it still writes a file, with a root element and
    // nothing in it. The two cases are refused in different tests.
    if (body)
        project.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen>%1</Par_Gen>").arg(QLatin1String(body)));
    TRead r{std::make_unique<TImageBuild>(TImageSources::From_Shared_State())};
    // Both records are reset before the reader runs, so a field that a reader leaves alone shows
    // its reset value. MstpBranchStoresOddParityAsTwo relies on this when it expects 0 in the
    // BACnet/IP fields.
    r.Build->Par_Gen_Rec.Default_Par_Gen(type);
    r.Build->Par_Block_2048.Default_Par_Block();
    // There is no default branch: any other type runs no reader and returns the two records as
    // they were reset.
    switch (type) {
    case 0: r.Build->Read_ParGen_ModbusM(); break;
    case 2: r.Build->Read_ParGen_ModbusS(); break;
    case 3: r.Build->Read_ParGen_ModbusTCPM(); break;
    case 4: r.Build->Read_ParGen_ModbusTCPS(); break;
    }
    return r;
}

} // namespace

TEST(ParGenReaders, WithoutParGenNothingIsRead)
{
    // The four converter types that have a reader here. SCOPED_TRACE adds the type to a failure
    // message, since the assertion line is the same for all four.
    for (int type : {0, 2, 3, 4}) {
        SCOPED_TRACE(type);
        EXPECT_THROW(Read(type, nullptr), EProjectValueError);
    }
}

// Every element the file does not hold takes its default (the file holds one
// element, at its default, since a file of none is refused).
TEST(ParGenReaders, MissingElementsGiveTheirDefaults)
{
    const TRead r = Read(0, "<BACnet_PORT>47808</BACnet_PORT>");
    EXPECT_EQ(r.R(rec::BACnet_IP, 12), QByteArray::fromHex("c0a80005ffffff00ffffffff"));
    EXPECT_EQ(r.B(blk::BACnet_IP, 12), QByteArray::fromHex("c0a80005ffffff00ffffffff"));
    EXPECT_EQ(r.R16(rec::BACnet_Port), 47808u);
    EXPECT_EQ(r.B16(blk::BACnet_Port), 47808u);
    // The name has 11 characters, so five zero bytes fill the 16-byte field. Comparing all 16 also
    // catches bytes left over behind the text.
    EXPECT_EQ(r.R(rec::Name_Station, 16), QByteArray("devicename1") + QByteArray(5, '\0'));
    EXPECT_EQ(r.B(blk::Name_Station, 16), QByteArray("devicename1") + QByteArray(5, '\0'));
    EXPECT_EQ(r.R32(rec::BACnet_Dev_ID), 1u);
    EXPECT_EQ(r.B32(blk::BACnet_Dev_ID), 1u);
    EXPECT_EQ(r.R32(rec::BACnet_Flags), 0u);
    // With BACnet/IP the Modbus line's rate goes into both the Field and the Ser fields, and
    // likewise into both Modbus lines of the board block. With MS/TP the two fields differ, as
    // BaudIndexTables shows.
    EXPECT_EQ(r.R32(rec::Field_Baudrate), 115200u);
    EXPECT_EQ(r.R32(rec::Ser_Baudrate), 115200u);
    EXPECT_EQ(r.B32(blk::Modbus_Baudrate_1), 115200u);
    EXPECT_EQ(r.B32(blk::Modbus_Baudrate_2), 115200u);
    EXPECT_EQ(r.R32(rec::Req_TimeOut), 1000u);
    EXPECT_EQ(r.R32(rec::Req_Cyclic), 100u);
    EXPECT_EQ(r.B32(blk::Req_TimeOut), 1000u);
    EXPECT_EQ(r.B32(blk::Req_Cyclic), 100u);
    // The dialog's first serial line is RS232.
    EXPECT_EQ(r.R8(rec::Serial_Code), 0x11);
    EXPECT_EQ(r.B32(blk::RS232), 1u);
    // The position is -1 when the slaves-present option is off, which reads as 0xFFFFFFFF through
    // the unsigned accessor.
    EXPECT_EQ(r.R32(rec::Slaves_Present_Pos), 0xFFFFFFFFu);
    EXPECT_EQ(r.B32(blk::Slaves_Present_Pos), 0xFFFFFFFFu);
}

TEST(ParGenReaders, ModbusMasterSerialLine)
{
    // Serial, baud rate, parity and stop bits hold list indexes, so baud rate 4 means 19200. The
    // timeout is a plain number, and the array position shows that a leading $ marks a hexadecimal
    // one: $10 is stored as 16.
    const TRead r = Read(0, "<BACnet_Type>0</BACnet_Type><ModbusM_SERIAL>0</ModbusM_SERIAL>"
                            "<ModbusM_BAUDRATE>4</ModbusM_BAUDRATE><ModbusM_PARITY>2</ModbusM_PARITY>"
                            "<ModbusM_STOPBITS>0</ModbusM_STOPBITS><ModbusM_TIMEOUT>250</ModbusM_TIMEOUT>"
                            "<ModbusM_Slaves_Present>1</ModbusM_Slaves_Present>"
                            "<ModbusM_Slaves_Present_Array_Position>$10</ModbusM_Slaves_Present_Array_Position>");
    EXPECT_EQ(r.R32(rec::Field_Baudrate), 19200u);
    EXPECT_EQ(r.R32(rec::Ser_Baudrate), 19200u);
    // Parity index 2 is stored unchanged, as 16 bits in the general record and as one byte per
    // line in the board block.
    EXPECT_EQ(r.R16(rec::Field_Parity), 2u);
    EXPECT_EQ(r.R16(rec::Ser_Parity), 2u);
    EXPECT_EQ(r.B8(blk::Modbus_Parity_1), 2);
    EXPECT_EQ(r.B8(blk::Modbus_Parity_2), 2);
    EXPECT_EQ(r.R32(rec::Req_TimeOut), 250u);
    // RS232: 0x11 in the general record, a flag at 1520 on the boards, whose
    // serial code stays 0x10.
    EXPECT_EQ(r.R8(rec::Serial_Code), 0x11);
    EXPECT_EQ(r.B32(blk::RS232), 1u);
    EXPECT_EQ(r.B8(blk::Serial_Code), 0x10);
    EXPECT_EQ(r.R32(rec::Slaves_Present_Pos), 16u);
    EXPECT_EQ(r.B32(blk::Slaves_Present_Pos), 16u);

    // Two stop bits (without parity, as the dialog demands) are stored as 2.
    const TRead two = Read(0, "<ModbusM_STOPBITS>1</ModbusM_STOPBITS><ModbusM_SERIAL>1</ModbusM_SERIAL>");
    EXPECT_EQ(two.R32(rec::Field_Stop_Bits), 2u);
    EXPECT_EQ(two.R32(rec::Ser_Stop_Bits), 2u);
    EXPECT_EQ(two.B8(blk::Modbus_Stop_Bits_1), 2);
    EXPECT_EQ(two.B8(blk::Modbus_Stop_Bits_2), 2);
    // The second serial item clears the low bit of the code, 0x11 becoming 0x10, and the board's
    // RS232 flag goes to 0 with it.
    EXPECT_EQ(two.R8(rec::Serial_Code), 0x10);
    EXPECT_EQ(two.B32(blk::RS232), 0u);

    // Slaves-present off: -1 even with a position stored.
    const TRead off = Read(0, "<ModbusM_Slaves_Present>0</ModbusM_Slaves_Present>"
                              "<ModbusM_Slaves_Present_Array_Position>200</ModbusM_Slaves_Present_Array_Position>");
    EXPECT_EQ(off.R32(rec::Slaves_Present_Pos), 0xFFFFFFFFu);
}

TEST(ParGenReaders, BaudIndexTables)
{
    // One row feeds two lists at once: the index and expected rate of the Modbus line, and those
    // of the MS/TP line. The MS/TP list has six items against eight, so the rows for Modbus
    // indexes 6 and 7 repeat MS/TP index 3.
    struct Case { int modbusIndex; int mstpIndex; uint32_t modbus; uint32_t mstp; };
    // "-1", the dialog's own "no selection", reads as the list's default
    // (115200 for Modbus, 57600 for MS/TP), as the dialog shows it.
    const Case cases[] = {{0, 0, 1200, 9600},     {1, 1, 2400, 19200},  {2, 2, 4800, 38400}, {3, 3, 9600, 57600},
                          {4, 4, 19200, 76800},   {5, 5, 38400, 115200}, {6, 3, 57600, 57600}, {7, 3, 115200, 57600},
                          {-1, -1, 115200, 57600}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modbusIndex);
        // BACnet_Type 1 is needed here, because it gives the Ser field to the MS/TP line while the
        // Field one keeps the Modbus rate. Row 5, for example, must give 38400 in one and 115200
        // in the other. The byte array is a named variable so that the pointer passed to Read
        // stays valid.
        const QByteArray body = QStringLiteral("<BACnet_Type>1</BACnet_Type><ModbusM_BAUDRATE>%1</ModbusM_BAUDRATE>"
                                               "<BACnet_Ser_Baudrate>%2</BACnet_Ser_Baudrate>")
                                    .arg(c.modbusIndex)
                                    .arg(c.mstpIndex)
                                    .toLatin1();
        const TRead r = Read(0, body.constData());
        EXPECT_EQ(r.R32(rec::Field_Baudrate), c.modbus);
        EXPECT_EQ(r.R32(rec::Ser_Baudrate), c.mstp);
        EXPECT_EQ(r.B32(blk::MSTP_Baudrate), c.mstp);
    }
}

// A value the dialog's list does not hold would be shown, and saved back, as
// another item: the build refuses it, naming the file, the element, the value
// and what the dialog shows.
TEST(ParGenReaders, ValuesOutsideTheirListAreRefused)
{
    // The numbers 8 and 6 are the first indexes past lists of eight and six items, and 99 lies
    // well beyond. The text "odd" shows that a word which is no number is refused as well, and is
    // not taken for an item's name. The MS/TP case sets BACnet_Type 1, since its baud rate is not
    // read with BACnet/IP.
    const struct
    {
        const char *Body;
        const char *Message;
    } cases[] = {
        {"<ModbusM_BAUDRATE>99</ModbusM_BAUDRATE>",
         "ParGen.xml, ModbusM_BAUDRATE: \"99\" is no item of the list (8 items); it is shown as \"115200\""},
        {"<ModbusM_BAUDRATE>8</ModbusM_BAUDRATE>",
         "ParGen.xml, ModbusM_BAUDRATE: \"8\" is no item of the list (8 items); it is shown as \"115200\""},
        {"<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>6</BACnet_Ser_Baudrate>",
         "ParGen.xml, BACnet_Ser_Baudrate: \"6\" is no item of the list (6 items); it is shown as \"57600\""},
        {"<BACnet_Type>2</BACnet_Type><BACnet_PORT>1</BACnet_PORT>",
         "ParGen.xml, BACnet_Type: \"2\" is no item of the list (2 items); it is shown as \"BACnet/IP\""},
        {"<ModbusM_PARITY>odd</ModbusM_PARITY>",
         "ParGen.xml, ModbusM_PARITY: \"odd\" is no item of the list (3 items); it is shown as \"NONE\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        try {
            // Reaching the next line means that the value was accepted. ADD_FAILURE records this
            // without leaving the test, so the remaining cases still run.
            Read(0, c.Body);
            ADD_FAILURE() << "read";
        } catch (const EProjectValueError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

// A file of none of the type's elements (another file under the name, or one
// emptied by damage) is refused by name, whatever its root.
TEST(ParGenReaders, FileOfNoneOfItsValuesIsRefused)
{
    // The first body gives a root element with no children, the second a child that the reader
    // does not know. Both must end in the same message.
    for (const char *body : {"", "<Unknown>1</Unknown>"}) {
        SCOPED_TRACE(body);
        try {
            Read(0, body);
            ADD_FAILURE() << "read";
        } catch (const EProjectValueError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ParGen.xml: the file holds none of the communication parameters "
                                                  "(root element \"Par_Gen\")"));
        }
    }
}

TEST(ParGenReaders, MstpBranchStoresOddParityAsTwo)
{
    // The body mixes the elements of three groups, so the checks can show which ones the MS/TP
    // branch takes: the BACnet_Ser ones and the Modbus parity are used, while BACnet_PORT is
    // ignored.
    const TRead r = Read(0, "<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>4</BACnet_Ser_Baudrate>"
                            "<BACnet_Ser_Parity>1</BACnet_Ser_Parity><BACnet_Ser_ID>12</BACnet_Ser_ID>"
                            "<BACnet_Ser_Max_Master>127</BACnet_Ser_Max_Master>"
                            "<BACnet_Ser_Max_Info_Frames>3</BACnet_Ser_Max_Info_Frames>"
                            "<BACnet_Ser_DEV_IDE>4711</BACnet_Ser_DEV_IDE><BACnet_Ser_Network>5</BACnet_Ser_Network>"
                            "<BACnet_Ser_NAME_STA>mstp</BACnet_Ser_NAME_STA><BACnet_PORT>1</BACnet_PORT>"
                            "<ModbusM_PARITY>1</ModbusM_PARITY>");
    EXPECT_EQ(r.R32(rec::Ser_Baudrate), 76800u);
    // List index 1 becomes 2 for the MS/TP line in both records. Index 2 also stays 2, as the loop
    // at the end shows, so the stored value does not tell the two apart.
    EXPECT_EQ(r.R16(rec::Ser_Parity), 2u);
    EXPECT_EQ(r.B8(blk::MSTP_Parity), 2);
    EXPECT_EQ(r.R8(rec::BACnet_Ser_MAC), 12);
    EXPECT_EQ(r.R8(rec::BACnet_Ser_Max_Master), 127);
    EXPECT_EQ(r.R8(rec::BACnet_Ser_Max_Info_Frames), 3);
    EXPECT_EQ(r.R32(rec::BACnet_Ser_Dev_ID), 4711u);
    EXPECT_EQ(r.R16(rec::BACnet_Ser_Network), 5u);
    EXPECT_EQ(r.B8(blk::BACnet_Ser_MAC), 12);
    EXPECT_EQ(r.B8(blk::BACnet_Ser_Max_Master), 127);
    EXPECT_EQ(r.B8(blk::BACnet_Ser_Max_Info_Frames), 3);
    EXPECT_EQ(r.B32(blk::BACnet_Ser_Dev_ID), 4711u);
    EXPECT_EQ(r.B16(blk::BACnet_Ser_Network), 5u);
    // The MS/TP station name uses the same field as the BACnet/IP one. The length 5 takes in the
    // literal's closing zero, so the terminator is compared too.
    EXPECT_EQ(r.R(rec::Name_Station, 5), QByteArray("mstp", 5));
    EXPECT_EQ(r.B(blk::Name_Station, 5), QByteArray("mstp", 5));
    // The BACnet/IP elements are not read with MS/TP.
    EXPECT_EQ(r.R16(rec::BACnet_Port), 0u);
    EXPECT_EQ(r.R32(rec::BACnet_Dev_ID), 0u);
    // The Modbus line's parity is not the MS/TP line's: stored unchanged.
    EXPECT_EQ(r.R16(rec::Field_Parity), 1u);

    for (const char *parity : {"0", "2"}) {
        const QByteArray body = QByteArray("<BACnet_Type>1</BACnet_Type><BACnet_Ser_Parity>") + parity
                                + "</BACnet_Ser_Parity>";
        EXPECT_EQ(Read(0, body.constData()).R16(rec::Ser_Parity), uint32_t(atoi(parity)));
    }
}

TEST(ParGenReaders, WithoutABACnetTypeTheSheetReadsAsBACnetIP)
{
    // The MS/TP baud index 4 would mean 76800. Without BACnet_Type it is ignored, and the Ser
    // field takes the Modbus default of 115200. The device ID is absent and falls back to 1.
    const TRead r = Read(0, "<BACnet_PORT>1</BACnet_PORT>"
                            "<BACnet_Ser_Baudrate>4</BACnet_Ser_Baudrate><BACnet_NAME_STA>x</BACnet_NAME_STA>");
    EXPECT_EQ(r.R16(rec::BACnet_Port), 1u);
    EXPECT_EQ(r.R32(rec::BACnet_Dev_ID), 1u);
    EXPECT_EQ(r.R(rec::Name_Station, 2), QByteArray("x", 2));
    EXPECT_EQ(r.R32(rec::Ser_Baudrate), 115200u);
    EXPECT_EQ(r.R32(rec::Field_Baudrate), 115200u);
}

TEST(ParGenReaders, GatewayAndFlags)
{
    const TRead off = Read(0, "<BACnet_GAT1>10</BACnet_GAT1><BACnet_EN_GAT>0</BACnet_EN_GAT>"
                              "<BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>1</BACnet_EN_FDR>"
                              "<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>");
    // A gateway that is switched off is stored as ffffffff, even though the file gives its first
    // octet as 10.
    EXPECT_EQ(off.R(rec::BACnet_GAT, 4), QByteArray::fromHex("ffffffff"));
    // The flags are bits that add up: BBMD is 1, as the last check of this test shows alone, and
    // FDR adds 2, which makes 3.
    EXPECT_EQ(off.R32(rec::BACnet_Flags), 3u);
    EXPECT_EQ(off.B32(blk::BACnet_Flags), 3u);
    EXPECT_TRUE(off.Build->Desc_32_Chars);

    // Flags count only when exactly "1".
    const TRead on = Read(0, "<BACnet_GAT1>10</BACnet_GAT1><BACnet_EN_GAT>1</BACnet_EN_GAT>"
                             "<BACnet_EN_BBMD>Y</BACnet_EN_BBMD><BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit>");
    // With the gateway on, the one octet given is joined by the defaults of the other three: 10
    // from the file, then 168, 0 and 1.
    EXPECT_EQ(on.R(rec::BACnet_GAT, 4), QByteArray::fromHex("0aa80001"));
    EXPECT_EQ(on.R32(rec::BACnet_Flags), 0u);
    EXPECT_FALSE(on.Build->Desc_32_Chars);

    // The TCP editions never set the BBMD and FDR flags.
    for (int type : {3, 4}) {
        const TRead t = Read(type, "<BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>1</BACnet_EN_FDR>");
        EXPECT_EQ(t.R32(rec::BACnet_Flags), 0u);
    }
    EXPECT_EQ(Read(2, "<BACnet_EN_BBMD>1</BACnet_EN_BBMD>").R32(rec::BACnet_Flags), 1u);
}

TEST(ParGenReaders, ModbusSlave)
{
    const TRead r = Read(2, "<MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL><MODBUS_SLAVE_BAUDRATE>3</MODBUS_SLAVE_BAUDRATE>"
                            "<MODBUS_SLAVE_PARITY>1</MODBUS_SLAVE_PARITY>");
    // The slave edition codes its serial line as 0x41 for the first item and 0x40 for the second,
    // where the master uses 0x11 and 0x10. The low bit follows the serial choice in both.
    EXPECT_EQ(r.R8(rec::Serial_Code), 0x41);
    EXPECT_EQ(r.R32(rec::Field_Baudrate), 9600u);
    EXPECT_EQ(r.R32(rec::Ser_Baudrate), 9600u);
    EXPECT_EQ(r.R16(rec::Field_Parity), 1u);
    EXPECT_EQ(r.R16(rec::Ser_Parity), 1u);
    // The file has no MODBUS_SLAVE_IDDEVICE here, so the ID is the default of 10. The next line
    // shows one that is given.
    EXPECT_EQ(r.R32(rec::Modbus_Slave_ID), 10u);
    EXPECT_EQ(Read(2, "<MODBUS_SLAVE_IDDEVICE>33</MODBUS_SLAVE_IDDEVICE>").R32(rec::Modbus_Slave_ID), 33u);
    EXPECT_EQ(Read(2, "<MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL>").R8(rec::Serial_Code), 0x40);
}

TEST(ParGenReaders, ModbusTcpMasterSecondInterface)
{
    const TRead r = Read(3, "<Modbus_TCP_Master_IP1>10</Modbus_TCP_Master_IP1>"
                            "<Modbus_TCP_Master_EN_GAT>1</Modbus_TCP_Master_EN_GAT>"
                            "<ModbusTCPM_PORT>1502</ModbusTCPM_PORT><ModbusTCPM_CYCLIC>20</ModbusTCPM_CYCLIC>");
    // The general record spends a 32-bit cell on each octet of address, mask and gateway, hence
    // the step of four bytes in the loop. The board block packs the same twelve values into twelve
    // bytes. Only the first octet comes from the file, the others are defaults.
    const uint32_t cells[12] = {10, 168, 0, 6, 255, 255, 255, 0, 192, 168, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r.R32(rec::IP2 + 4 * i), cells[i]) << i;
    EXPECT_EQ(r.B(blk::IP2, 12), QByteArray::fromHex("0aa80006ffffff00c0a80001"));
    // One port element fills both port fields of both records.
    EXPECT_EQ(r.R16(rec::IP_Port_2), 1502u);
    EXPECT_EQ(r.R16(rec::IP_Port_3), 1502u);
    EXPECT_EQ(r.B16(blk::IP_Port_2), 1502u);
    EXPECT_EQ(r.B16(blk::IP_Port_3), 1502u);
    EXPECT_EQ(r.R32(rec::Req_Cyclic), 20u);
    EXPECT_EQ(r.B32(blk::Req_Cyclic), 20u);
    EXPECT_EQ(r.R32(rec::Req_TimeOut), 1000u);
    EXPECT_EQ(r.R8(rec::Serial_Code), 0);
}

TEST(ParGenReaders, ModbusTcpSlaveAddressFollowsTheBACnetType)
{
    const char *address = "<Modbus_TCP_Slave_IP1>10</Modbus_TCP_Slave_IP1><Modbus_TCP_Slave_IP2>0</Modbus_TCP_Slave_IP2>"
                          "<Modbus_TCP_Slave_IP3>0</Modbus_TCP_Slave_IP3><Modbus_TCP_Slave_IP4>9</Modbus_TCP_Slave_IP4>";
    const TRead ip = Read(4, (QByteArray("<BACnet_Type>0</BACnet_Type>") + address).constData());
    EXPECT_EQ(ip.R(rec::BACnet_IP, 4), QByteArray::fromHex("c0a80005"));
    EXPECT_EQ(ip.R32(rec::IP2), 10u);
    EXPECT_EQ(ip.R32(rec::IP2 + 12), 9u);
    EXPECT_EQ(ip.R32(rec::GAT2), 255u);
    EXPECT_EQ(ip.R16(rec::IP_Port_2), 502u);

    const TRead mstp = Read(4, (QByteArray("<BACnet_Type>1</BACnet_Type>") + address).constData());
    EXPECT_EQ(mstp.R(rec::BACnet_IP, 12), QByteArray::fromHex("0a000009ffffff00ffffffff"));
    EXPECT_EQ(mstp.R32(rec::IP2), 0u);
}
