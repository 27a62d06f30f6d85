// The meter request delay of the M-Bus editions: the Set Communication dialog
// takes up to 864000 ms, the trailers of the wired M-Bus tables hold it in a
// 16-bit field (cut to its low 16 bits) and the second-generation trailer once
// more in a 32-bit field (whole). A project with such a delay builds, and its
// bank files differ from those of a short delay only in those fields.

#include "app/converter_types.h"
#include "image/build/bin_configuration.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"

#include <QFileInfo>
#include <map>
#include <vector>

using image_test::Same_Bytes;
using image_test::TGolden;
using image_test::TProject;

namespace {

constexpr uint32_t Long_Delay = 864000; // the dialog's upper limit, 0x000D2F00

QString ParGen_With(int bacnetType, const QString &delay)
{
    return QStringLiteral("<Par_Gen><BACnet_Type>%1</BACnet_Type><Meter_Baud>5</Meter_Baud><Meter_Par>1</Meter_Par>"
                          "<Meter_Req_Delay>%2</Meter_Req_Delay></Par_Gen>")
        .arg(bacnetType)
        .arg(delay);
}

using TBankSet = std::map<QString, QByteArray>;

TBankSet Build(int type, int bacnetType, const QString &delay)
{
    TProject p(type);
    p.Write(QStringLiteral("ParGen.xml"), ParGen_With(bacnetType, delay));
    Create_Bin_Configuration();
    Save_Bin_Files();
    TBankSet banks;
    for (const QString &name : p.Bin_Entries())
        banks[name] = p.Read_Bin(name);
    return banks;
}

// A field of the trailers: the file, its offset and the bytes it must hold.
struct TDelayField
{
    const char *File;
    int Offset;
    std::vector<int> Bytes;
};

// Without a network every table is empty, so the trailers sit right after
// their headers: the first-generation Ethernet trailer at bank-1 offset 2057,
// the MS/TP trailer after 12 bytes of header and the 0x8800-byte text area,
// and the wired area of the second generation (13-byte header) at 0x19000 of
// the main image and at 0x10800 of the ESP32 table bank.
const std::vector<int> Cut16 = {0x00, 0x2F};             // 864000 & 0xFFFF, little-endian
const std::vector<int> Whole32 = {0x00, 0x2F, 0x0D, 0x00}; // 864000, little-endian

struct TCase
{
    const char *Name;
    int Type;
    int BACnet_Type;
    std::vector<TDelayField> Fields;
};

std::vector<TCase> Cases()
{
    const int gen1 = 2057 + 2, mstp = 12 + 0x8800 + 6, main = 0x19000 + 13, esp32 = 0x10800 + 13;
    return {
        {"type 1, BACnet/IP", converter::MBus, 0,
         {{"bank1.bin", gen1, Cut16},
          {"bank3.bin", main + 2, Cut16},
          {"bank3.bin", main + 6, Whole32},
          {"bank2_ESP32.bin", esp32 + 2, Cut16},
          {"bank2_ESP32.bin", esp32 + 6, Whole32}}},
        {"type 1, MS/TP", converter::MBus, 1,
         {{"bank1.bin", mstp, Cut16},
          {"bank3.bin", main + 2, Cut16},
          {"bank3.bin", main + 6, Whole32},
          {"bank2_ESP32.bin", esp32 + 2, Cut16},
          {"bank2_ESP32.bin", esp32 + 6, Whole32}}},
        // Type 20's bank 3 is bank 1 and bank 2 joined in the Ethernet layout.
        {"type 20, BACnet/IP", converter::MBus_RV, 0, {{"bank1.bin", gen1, Cut16}, {"bank3.bin", gen1, Cut16}}},
        {"type 20, MS/TP", converter::MBus_RV, 2,
         {{"bank1.bin", mstp, Cut16}, {"bank3.bin", main + 2, Cut16}, {"bank3.bin", main + 6, Whole32}}},
        {"type 21", converter::Wireless_MBus, 0, {{"bank1.bin", main + 2, Cut16}, {"bank1.bin", main + 6, Whole32}}},
    };
}

TEST(MBusMeterDelay, TheDialogsLongestDelayBuildsAndOnlyTheDelayFieldsChange)
{
    for (const TCase &c : Cases()) {
        SCOPED_TRACE(c.Name);
        TBankSet shortDelay, longDelay;
        ASSERT_NO_THROW(shortDelay = Build(c.Type, c.BACnet_Type, QStringLiteral("300")));
        try {
            longDelay = Build(c.Type, c.BACnet_Type, QString::number(Long_Delay));
        } catch (const Exception &e) {
            FAIL() << e.Message().toStdString();
        }
        ASSERT_EQ(longDelay.size(), shortDelay.size());

        // The short build with the documented delay fields written over it
        // must give the long build byte for byte.
        TBankSet expected = shortDelay;
        for (const TDelayField &f : c.Fields) {
            QByteArray &bytes = expected[QLatin1String(f.File)];
            ASSERT_GE(bytes.size(), f.Offset + int(f.Bytes.size())) << f.File;
            // The short build holds 300 there: the field is where the Parts put it.
            EXPECT_EQ(uint8_t(bytes[f.Offset]), 0x2C) << f.File << " at " << f.Offset;
            EXPECT_EQ(uint8_t(bytes[f.Offset + 1]), 0x01) << f.File << " at " << f.Offset;
            for (std::size_t i = 0; i < f.Bytes.size(); ++i)
                bytes[f.Offset + int(i)] = char(f.Bytes[i]);
        }
        for (const auto &[name, bytes] : expected) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(longDelay.count(name));
            EXPECT_TRUE(Same_Bytes(longDelay.at(name), bytes));
        }
    }
}

// The whole image of the wireless edition with the longest delay, derived
// field by field from the layouts: device objects, empty wireless area and
// meter table, the parameter block read from ParGen.xml and the wired area
// with its trailer.
QByteArray Wireless_Image_With_Long_Delay()
{
    TGolden g(165760);
    const char *names[] = {"Dev1_ApReS", "Dev1_Addr", "Dev1_ExCom", "Dev1_ResCo"};
    int text = 1;
    for (int i = 0; i < 4; ++i) {
        g.U16(16 * i + 4, 95);
        g.U8(16 * i + 6, 4);
        g.U8(16 * i + 7, 1);
        g.U32(16 * i + 8, 0x4F800 + 0x8000 + text);
        g.Text(0x8000 + text, names[i]);
        text += int(strlen(names[i])) + 1;
    }
    const int b = 0x18800;
    g.U32(b + 0, 125000);
    g.U32(b + 4, 125000);
    g.U32(b + 8, 9600);
    g.Bytes(b + 40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255}); // missing elements, gateway off
    g.U16(b + 52, 10000);
    g.U16(b + 54, 10001);
    g.U16(b + 56, 10001);
    g.U8(b + 58, 10);
    g.U8(b + 59, 32);
    g.U32(b + 60, 9600);
    g.U16(b + 76, 47808);
    g.Text(b + 344, "devicename1");
    g.U32(b + 504, 19200);
    g.U32(b + 508, 9600); // Meter_Baud 5
    g.U8(b + 523, 1);     // Meter_Par as stored
    g.U8(b + 528, 1);
    for (int i = 532; i <= 539; ++i)
        g.U8(b + i, 8);
    for (int i = 559; i <= 562; ++i)
        g.U8(b + i, 1);
    g.U8(b + 568, 1); // wMBus_Mode missing
    g.U8(b + 570, 191);
    g.U8(b + 584, 3);
    g.U8(b + 585, 5);
    g.U8(b + 586, 5);
    g.U8(b + 590, 1);
    g.U32(b + 596, 0x67C00);
    g.U32(b + 636, 1);
    g.U32(b + 684, 4); // the four device objects
    g.U32(b + 728, 0x5B);
    g.Close_Block(b);
    const int w = 0x19000;
    g.U8(w, 0x20);
    g.U32(w + 1, 0x8800 + 13);
    g.U32(w + 5, 0x8800 + 13);
    g.Bytes(w + 13, {5, 1});
    g.U16(w + 15, Long_Delay & 0xFFFF);
    g.U8(w + 17, 0xFF); // Meter_NS_Error_Code missing
    g.U8(w + 18, 0);    // no wired node
    g.U32(w + 19, Long_Delay);
    return g.B;
}

TEST(MBusMeterDelay, WirelessImageWithTheLongestDelay)
{
    TProject p(converter::Wireless_MBus);
    p.Write(QStringLiteral("ParGen.xml"), ParGen_With(0, QString::number(Long_Delay)));
    Create_Bin_Configuration();
    Save_Bin_Files();
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), Wireless_Image_With_Long_Delay()));
}

// What stops the build is a delay that is missing or no whole number, and one
// its 32-bit field cannot hold (a negative one, even in the wireless edition
// whose dialog has no M-Bus check: it would reach the device as another
// number); nothing is written then. The field's own limit builds whole.
TEST(MBusMeterDelay, MissingMalformedOrUnfitDelayStopsTheBuild)
{
    {
        TProject p(converter::Wireless_MBus);
        p.Write(QStringLiteral("ParGen.xml"), ParGen_With(0, QStringLiteral("4294967295")));
        Create_Bin_Configuration();
        Save_Bin_Files();
        const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin"));
        EXPECT_EQ(b.mid(0x19000 + 13 + 2, 2), QByteArray(2, '\xFF'));
        EXPECT_EQ(b.mid(0x19000 + 13 + 6, 4), QByteArray(4, '\xFF'));
    }
    for (int type : {converter::MBus, converter::MBus_RV, converter::Wireless_MBus}) {
        for (const char *delay : {"", "12.5", "x", "-1", "4294967296"}) {
            SCOPED_TRACE(std::to_string(type) + " '" + delay + "'");
            TProject p(type);
            const QString body = *delay ? ParGen_With(0, QLatin1String(delay))
                                        : QStringLiteral("<Par_Gen><Meter_Baud>5</Meter_Baud><Meter_Par>1</Meter_Par></Par_Gen>");
            p.Write(QStringLiteral("ParGen.xml"), body);
            EXPECT_THROW(Create_Bin_Configuration(), Exception);
            EXPECT_TRUE(p.Bin_Entries().isEmpty());
        }
    }
}

} // namespace
