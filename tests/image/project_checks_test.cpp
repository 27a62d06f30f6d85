// Update Device reads the project's files as the dialogs that write them do:
// the image holds what the Set Communication dialog shows, a value the dialog
// refuses or a table value that does not fit its field stops the build with a
// message naming file, row and field, and a stopped build writes nothing.

#include "app/project/build_error.h"
#include "app/project/pargen_check.h"
#include "app/project/pargen_values.h"
#include "app/project/project_values.h"
#include "app/texts/lang_table.h"
#include "image/build/bin_configuration.h"
#include "image/build/image_build.h"
#include "image_test_util.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace image;
using image_test::TProject;

namespace {

// Compares what the Set Communication values, loaded from the same ParGen.xml, show with what the
// image build stores, and checks that unfit values stop the build. Each test writes its files into
// a fresh TProject and mostly runs Update_Device, which builds, saves and returns the refusal
// message or an empty string. Some tests also look at the general record or at bytes of the saved
// bank 1. The bin folder has to be empty before a run that is to be refused, because Update_Device
// takes any entry in it as output of the stopped build. SetUp loads the default texts first, since
// messages are compared with literals and with Lang_Text.
class ProjectChecks : public ::testing::Test
{
protected:
    void SetUp() override { Set_Default_Texts(); }
};

uint32_t U16(const TParGenRec &r, int off)
{
    // The low byte comes first. The shift binds tighter than the OR, so only the second byte is
    // moved up.
    return r.Bytes[off] | r.Bytes[off + 1] << 8;
}

// Runs Update Device's two steps. Returns the message of the error that
// stopped the build, or "" when the bank files were written.
QString Update_Device(const TProject &p)
{
    // Only EProjectValueError is turned into a message. Any other exception type leaves this
    // function and fails the test that called it.
    try {
        Create_Bin_Configuration();
        Save_Bin_Files();
    } catch (const EProjectValueError &e) {
        // The check on the bin folder runs before the message is returned, so every refused case
        // also proves that nothing was written. A test that puts an older bank file there must
        // call the two steps itself.
        EXPECT_TRUE(p.Bin_Entries().isEmpty()) << "a stopped build wrote " << p.Bin_Entries().join(",").toStdString();
        return e.Message();
    }
    EXPECT_FALSE(p.Bin_Entries().isEmpty());
    return QString();
}

QString Par_Gen(const QString &body)
{
    return QStringLiteral("<Par_Gen>") + body + QStringLiteral("</Par_Gen>");
}

} // namespace

// ---- 1. ParGen.xml: the image takes what the dialog shows ----------------------

TEST_F(ProjectChecks, TheImageHoldsWhatTheDialogShows)
{
    // The check gets both sides, the record that the build filled and the values the dialog
    // loaded, so a case can demand that they agree.
    struct Case
    {
        const char *Body;
        std::function<void(const TParGenRec &, const TParGen_Values &)> Check;
    };
    // The bodies that use this check select BACnet/IP, once through the index 0 and once through
    // -1, which the dialog also shows as its first item. The port, device ID and name are absent
    // from them and must come out as defaults.
    const auto bacnetIp = [](const TParGenRec &r, const TParGen_Values &v) {
        EXPECT_EQ(v.CB_BACnet_Type, 0);
        EXPECT_EQ(U16(r, rec::BACnet_Port), 47808u);
        EXPECT_EQ(r.U32(rec::BACnet_Dev_ID), 1u);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.Bytes.data()) + rec::Name_Station, 11), "devicename1");
    };
    // Shared by three spellings of zero: 0, 00 and -0 all select the first serial item, and the
    // general record then holds the code 0x11.
    const auto rs232 = [](const TParGenRec &r, const TParGen_Values &v) {
        EXPECT_EQ(v.CB_Serial_Modbus_Master, 0);
        EXPECT_EQ(r.Bytes[rec::Serial_Code], 0x11);
    };
    const Case cases[] = {
        {"<BACnet_Type>-1</BACnet_Type>", bacnetIp},
        {"<BACnet_Type>0</BACnet_Type>", bacnetIp},
        {"<ModbusM_SERIAL>0</ModbusM_SERIAL>", rs232},
        {"<ModbusM_SERIAL>00</ModbusM_SERIAL>", rs232},
        {"<ModbusM_SERIAL>-0</ModbusM_SERIAL>", rs232},
        {"<BACnet_Type>1</BACnet_Type>",
         [](const TParGenRec &r, const TParGen_Values &v) {
             // The dialog value is text and the image value a 32-bit number. Both must show the
             // default device ID of 1 when the file only chooses MS/TP.
             EXPECT_EQ(v.E_BACnet_Ser_Dev_Ide, QStringLiteral("1"));
             EXPECT_EQ(r.U32(rec::BACnet_Ser_Dev_ID), 1u);
         }},
        {"<ModbusM_Slaves_Present>1</ModbusM_Slaves_Present>",
         [](const TParGenRec &r, const TParGen_Values &v) {
             // The option is on but no position is given, so the default of 200 must appear on
             // both sides. With the option off the field would hold -1.
             EXPECT_EQ(v.E_Modbus_Master_Array_Pos, QStringLiteral("200"));
             EXPECT_EQ(r.U32(rec::Slaves_Present_Pos), 200u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body);
        TProject p(0);
        p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QLatin1String(c.Body)));
        // The dialog values and the build read the same file independently. Neither result is fed
        // to the other, so their agreement says something about both readers.
        TParGen_Values shown;
        shown.Load_ParGen(p.Path(QStringLiteral("ParGen.xml")), 0);
        TImageBuild build(TImageSources::From_Shared_State());
        // Calling the edition's build step directly leaves the general record open to inspection.
        // Update_Device runs the complete path afterwards and must accept the same file.
        build.Create_Bin_ModbusM();
        c.Check(build.Par_Gen_Rec, shown);
        EXPECT_EQ(Update_Device(p), QString());
    }

    // What the dialog could only show as another item, or a file of none of
    // its values, is refused with the words the dialog shows.
    const struct
    {
        const char *Body;
        const char *Message;
    } refused[] = {
        {"<BACnet_Type>2</BACnet_Type>",
         "ParGen.xml, BACnet_Type: \"2\" is no item of the list (2 items); it is shown as \"BACnet/IP\""},
        {"<BACnet_Type>65535</BACnet_Type>",
         "ParGen.xml, BACnet_Type: \"65535\" is no item of the list (2 items); it is shown as \"BACnet/IP\""},
        {"<ModbusM_PARITY>8</ModbusM_PARITY>",
         "ParGen.xml, ModbusM_PARITY: \"8\" is no item of the list (3 items); it is shown as \"NONE\""},
        {"<ModbusM_BAUDRATE>99</ModbusM_BAUDRATE>",
         "ParGen.xml, ModbusM_BAUDRATE: \"99\" is no item of the list (8 items); it is shown as \"115200\""},
        {"", "ParGen.xml: the file holds none of the communication parameters (root element \"Par_Gen\")"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Body);
        TProject p(0);
        p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QLatin1String(c.Body)));
        EXPECT_EQ(Update_Device(p), QString::fromUtf8(c.Message));
    }
}

TEST_F(ProjectChecks, WithoutParGenNothingIsBuilt)
{
    for (int type : {0, 2, 3, 4}) {
        SCOPED_TRACE(type);
        TProject p(type);
        // An earlier bank file is put in place, so the test can show that a failed build leaves it
        // as it was. This is also why the two steps are called here directly and not through
        // Update_Device.
        p.Write_Bin(QStringLiteral("bank1.bin"), QByteArray("old"));
        try {
            Create_Bin_Configuration();
            ADD_FAILURE() << "built without ParGen.xml";
        } catch (const EProjectValueError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("ParGen.xml"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String("missing"))) << e.Message().toStdString();
        }
        // After a failed create step, saving must throw as well. Otherwise a caller that went on
        // after the first error could overwrite the old bank with an incomplete image.
        EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")), QByteArray("old"));
        EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
    }
}

TEST_F(ProjectChecks, AValueTheDialogRefusesStopsTheBuildWithTheDialogsMessage)
{
    // The element and the label form the start of the message, and Text is the number of the
    // dialog's own refusal text, looked up through Lang_Text.
    struct Case
    {
        int Type;
        const char *Body;
        const char *Element;
        const char *Field;   // as the dialog's label names it
        int Text;
    };
    // The cases cover an octet above 255, a port above 65535, a timeout that is no number, and a
    // slave ID one above the highest Modbus address, 247. The last one shows that 10000 is refused
    // for this port although 16 bits could hold it.
    const Case cases[] = {
        {0, "<BACnet_IP3>300</BACnet_IP3>", "BACnet_IP3", "IP ADDRESS 3", 208},
        {0, "<BACnet_PORT>70000</BACnet_PORT>", "BACnet_PORT", "Port", 218},
        {0, "<ModbusM_TIMEOUT>abc</ModbusM_TIMEOUT>", "ModbusM_TIMEOUT", "TimeOut (ms)", 239},
        {2, "<MODBUS_SLAVE_IDDEVICE>248</MODBUS_SLAVE_IDDEVICE>", "MODBUS_SLAVE_IDDEVICE", "ID Device", 243},
        {4, "<ModbusTCPS_PORT>10000</ModbusTCPS_PORT>", "ModbusTCPS_PORT", "Port", 247},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body);
        TProject p(c.Type);
        p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QLatin1String(c.Body)));
        const QString message = Update_Device(p);
        // The prefix names file, element and label in this order. The refusal text is searched for
        // separately, because more words may stand around it.
        EXPECT_TRUE(message.startsWith(QStringLiteral("ParGen.xml, %1, %2: ").arg(QLatin1String(c.Element),
                                                                                 QLatin1String(c.Field))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(Lang_Text(c.Text))) << message.toStdString();
    }
}

// Values the dialog does not show for the current choices are not range
// checked, so the image carries them, each whole in its field (the general
// parameter block lies at 0x18800 of bank 1); a value its field cannot hold
// is refused by the dialog and by Update Device alike, never cut to its low
// bits.
TEST_F(ProjectChecks, ParGenValuesTheDialogDoesNotShowGoWholeIntoTheirFieldsOrAreRefused)
{
    // Value is the limit that must still be accepted, and Width is the number of bytes it takes at
    // Offset. Control is the dialog field that Validate_ParGen has to name for the value just past
    // it.
    struct Case
    {
        int Type;
        const char *Body;
        int Offset;   // in the block
        int Width;
        int64_t Value;
        const char *Element;
        const char *Control;
        const char *Field;   // as the dialog's label names it
    };
    // BACnet_Type 1 hides the BACnet/IP fields, so their octets are not checked against the
    // dialog's ranges. The address starts at 40 and the gateway at 48, so the third address octet
    // lies at 42. The gateway case tests the lower limit, 0, and the other two the upper one.
    const Case cases[] = {
        {0, "<BACnet_Type>1</BACnet_Type><BACnet_IP3>%1</BACnet_IP3>", 42, 1, 255, "BACnet_IP3", "E_IP3",
         "IP ADDRESS 3"},
        {0, "<BACnet_Type>1</BACnet_Type><BACnet_EN_GAT>1</BACnet_EN_GAT><BACnet_GAT1>%1</BACnet_GAT1>", 48, 1, 0,
         "BACnet_GAT1", "E_GAT1", "GATEWAY 1"},
        {3, "<ModbusTCPM_PORT>%1</ModbusTCPM_PORT>", 54, 2, 65535, "ModbusTCPM_PORT", "E_Port_Modbus_TCP_Master",
         "Port"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body);
        TProject p(c.Type);
        p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QString::fromLatin1(c.Body).arg(c.Value)));
        // ASSERT is used because the bytes below mean nothing unless the build went through. The
        // size check after it guards the indexing in the same way.
        ASSERT_EQ(Update_Device(p), QString());
        const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
        ASSERT_GE(bank.size(), 0x18800 + 2048);
        // The value is put together from the highest byte down, as the field is little-endian. For
        // the two-byte port, 0xFF at offset 55 is read first, then shifted up to join the 0xFF at
        // 54, giving 65535.
        int64_t v = 0;
        for (int i = c.Width - 1; i >= 0; --i)
            v = v << 8 | uint8_t(bank[0x18800 + c.Offset + i]);
        EXPECT_EQ(v, c.Value);

        // One past the field's limit.
        const int64_t past = c.Value == 0 ? -1 : c.Value + 1;
        // The bank file written by the accepted build has to go, or Update_Device would report it
        // as written by the refused one.
        QDir(p.Path(QStringLiteral("bin"))).removeRecursively();
        QDir().mkpath(p.Path(QStringLiteral("bin")));
        // The values tried now are 256 for the address octet, -1 for the gateway octet and 65536
        // for the port. Cut to their field widths they would become 0, 255 and 0, all of which
        // look plausible.
        p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QString::fromLatin1(c.Body).arg(past)));
        TParGen_Values values;
        values.Load_ParGen(p.Path(QStringLiteral("ParGen.xml")), c.Type);
        // The dialog's check is called on its own first, because it must refuse the same value
        // with the same words. Update Device only puts the file, element and label in front of
        // them.
        const std::optional<TParGen_Refusal> refusal = Validate_ParGen(values, c.Type);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Control, QLatin1String(c.Control));
        const QString unfit = QStringLiteral("%1 = %2 does not fit its field in the configuration image (0 to %3).")
                                  .arg(QLatin1String(c.Element))
                                  .arg(past)
                                  .arg(c.Width == 1 ? 255 : 65535);
        EXPECT_EQ(refusal->Message, unfit);
        EXPECT_EQ(Update_Device(p), QStringLiteral("ParGen.xml, %1, %2: ").arg(QLatin1String(c.Element), QLatin1String(c.Field)) + unfit);
    }
}

// ---- 2. table values that do not fit their fields ------------------------------

namespace {

QString Object_Row(const char *type, const char *unit, const char *position, const char *bit, const char *length)
{
    // The five texts are filled in by one arg call, which replaces all the markers in a single
    // pass. A percent sign inside a value would therefore not be taken for a marker.
    return QStringLiteral("<row Data_Type=\"%1\" Mnemonic=\"m\" Eng_Unit=\"%2\" Position=\"%3\" Bit=\"%4\" Length=\"%5\"/>")
        .arg(QLatin1String(type), QLatin1String(unit), QLatin1String(position), QLatin1String(bit), QLatin1String(length));
}

QString Request_Row(const char *slave, const char *type, const char *address, const char *nPoint, const char *pollTime)
{
    // MaxError, Position and Bit are fixed at values that fit, so a refused row can only be
    // refused for one of the five arguments.
    return QStringLiteral("<row Slave_ID=\"%1\" Type=\"%2\" Address=\"%3\" NPoint=\"%4\" PollTime=\"%5\" MaxError=\"3\" "
                          "Position=\"0\" Bit=\"0\"/>")
        .arg(QLatin1String(slave), QLatin1String(type), QLatin1String(address), QLatin1String(nPoint),
             QLatin1String(pollTime));
}

} // namespace

TEST_F(ProjectChecks, TableValuesOutsideTheirFieldStopTheBuild)
{
    // Tells the loop below under which of the three table file names the XML is to be written.
    enum class File { Objects, Requests, BDT };
    struct Case
    {
        const char *Name;
        File Table;
        QString Xml;
        const char *Where; // row and field as the message names them
    };
    // A row that fits, placed before a faulty one in some cases. The message must then name row 2,
    // which shows that rows are counted from 1 within their list.
    const QString good = Object_Row("Analog Input", "62", "0", "0", "2");
    const QString goodRequest = Request_Row("1", "Holding Register", "0", "2", "100");
    // The write list may be left out, which gives an empty element. Passing only a second argument
    // of interest is done with a good first one, as in the Bit case.
    auto objects = [](const QString &read, const QString &write = QString()) {
        return QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read><BACnet_in_Write>%2</BACnet_in_Write>"
                              "</BACnet_to_Modbus>")
            .arg(read, write);
    };
    auto requests = [](const QString &read, const QString &write = QString()) {
        return QStringLiteral("<BACnet_to_Modbus><Modbus_Read>%1</Modbus_Read><Modbus_Write>%2</Modbus_Write>"
                              "</BACnet_to_Modbus>")
            .arg(read, write);
    };
    // 65,536 read rows, of which only the first is an object, and one write
    // row: the write object's instance 65,538 would be cut to the first's.
    QString manyRows = good;
    // A filler row has 20 characters, so 24 for each leaves enough room for the first, longer row
    // and spares the string from growing again and again.
    manyRows.reserve(65536 * 24);
    for (int i = 1; i < 65536; ++i)
        manyRows += QStringLiteral("<row Data_Type=\"-\"/>");

    // Each case breaks one limit: 70000 is too large for 16 bits, 260 and 300 for one byte, and -1
    // for an unsigned field. NPoint 200 would fit a byte and is still refused for a holding
    // register, while 127 is accepted at the end of this test.
    const Case cases[] = {
        {"Eng_Unit 70000", File::Objects, objects(good + Object_Row("Analog Input", "70000", "0", "0", "2")),
         "BACnet_in_Read row 2, Eng_Unit: "},
        {"Length 260", File::Objects, objects(Object_Row("Analog Input", "62", "0", "0", "260")),
         "BACnet_in_Read row 1, Length: "},
        {"Bit 300", File::Objects, objects(good, Object_Row("Binary Value", "95", "0", "300", "1")),
         "BACnet_in_Write row 1, Bit: "},
        {"Position -1", File::Objects, objects(Object_Row("Analog Input", "62", "-1", "0", "2")),
         "BACnet_in_Read row 1, Position: "},
        {"instance past 65535", File::Objects, objects(manyRows, Object_Row("Analog Input", "62", "0", "0", "2")),
         "BACnet_in_Write row 1, instance: "},
        {"Slave_ID 300", File::Requests, requests(Request_Row("300", "Holding Register", "0", "2", "100")),
         "Modbus_Read row 1, Slave_ID: "},
        {"Address 70000", File::Requests, requests(goodRequest, Request_Row("1", "Holding Register", "70000", "1", "0")),
         "Modbus_Write row 1, Address: "},
        {"PollTime -1", File::Requests, requests(Request_Row("1", "Coil Status", "0", "2", "-1")),
         "Modbus_Read row 1, PollTime: "},
        {"NPoint 200 on a holding register", File::Requests,
         requests(goodRequest + Request_Row("1", "Holding Register", "0", "200", "100")), "Modbus_Read row 2, NPoint: "},
        {"BDT port 70000", File::BDT,
         QStringLiteral("<BACnet_BDT><row Enable=\"Y\" IP_Address=\"10.0.0.1\" SubNet_Mask=\"255.0.0.0\" Port=\"70000\"/>"
                        "</BACnet_BDT>"),
         "row 1, Port: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TProject p(0);
        // A build without ParGen.xml, or with one that has no known element, is refused. One valid
        // element is therefore written so that the table is what stops the build.
        p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QStringLiteral("<BACnet_EN_BBMD>1</BACnet_EN_BBMD>")));
        // The table constants are reduced to their file name here, both for writing into the
        // project folder and for the start of the expected message.
        const QString file = c.Table == File::Objects    ? BACnet_SetAccess_File
                             : c.Table == File::Requests ? ModbusM_SetAccess_File
                                                         : BACnet_BDT_File;
        p.Write(QFileInfo(file).fileName(), c.Xml);
        const QString message = Update_Device(p);
        EXPECT_TRUE(message.startsWith(QFileInfo(file).fileName() + QStringLiteral(", ") + QLatin1String(c.Where)))
            << message.toStdString();
    }

    // The same rows with values that fit build.
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), Par_Gen(QStringLiteral("<ModbusM_SERIAL>0</ModbusM_SERIAL>")));
    // Every value sits at the top of its field: 65535 for 16 bits, 4294967295 for 32 and 255 for
    // one byte. A limit that was one too strict would show up here.
    p.Write(QFileInfo(BACnet_SetAccess_File).fileName(),
            objects(Object_Row("Analog Input", "65535", "4294967295", "255", "255")));
    p.Write(QFileInfo(ModbusM_SetAccess_File).fileName(),
            requests(Request_Row("255", "Holding Register", "65535", "127", "4294967295")));
    EXPECT_EQ(Update_Device(p), QString());
}
