/*
 * Turns the converter type of a build into the named bank files of its M-Bus image. The type picks
 * one of three paths: wireless, wired, or the template editions as the remaining case. Each path
 * runs its image builders to the end and only then copies their banks into the result, since the
 * banks are filled by the Create or Build call. On the wired path two builders work on the same
 * build state one after the other.
 */
#include "image/mbus/mbus_images.h"

#include "app/converter_types.h"
#include "image/build/image_build.h"
#include "image/mbus/mbus_gen1_image.h"
#include "image/mbus/mbus_gen2_image.h"
#include "image/mbus/mbus_rv_image.h"

namespace image {

namespace {

QByteArray Bytes_Of(const TBankBuffer &bank)
{
    return bank.To_Byte_Array();
}

} // namespace

bool Is_MBus_Edition(int t)
{
    return Is_MBus_Network_Edition(t) || Is_Template_Edition(t);
}

TBinImage Build_MBus_Image(TImageBuild &build)
{
    const int type = build.Sources().Converter_Type;
    TBinImage img;
    img.Converter_Type = type;
    auto add = [&img](const char *name, QByteArray bytes) { img.Files.push_back({QLatin1String(name), std::move(bytes)}); };

    if (type == converter::Wireless_MBus) {
        TMBusGen2Image gen2(build);
        gen2.Create_Bin_wMBus();
        add("bank1.bin", Bytes_Of(gen2.Main));
        // The length is given because the literal holds zero bytes; without it the array would end
        // after the first byte.
        add("bank_T.bin", QByteArray("\x01\x00\x00\x00", 4));
        return img;
    }
    if (Is_Wired_MBus_Edition(type)) {
        // The second generation first, then the first generation on a fresh
        // 32-character option, as each reads it from ParGen.xml itself.
        TMBusGen2Image gen2(build);
        gen2.Create_Bin_MBus_Gen2();
        build.Desc_32_Chars = false;
        TMBusGen1Image gen1(build);
        gen1.Create_Bin_MBus_Gen1();
        add("bank1.bin", Bytes_Of(gen1.Bank1));
        if (!gen1.MSTP_Layout)
            add("bank2.bin", Bytes_Of(gen1.Bank2));
        if (type == converter::MBus) {
            add("bank3.bin", Bytes_Of(gen2.Main));
            add("bank1_ESP32.bin", Bytes_Of(gen2.Bank1_ESP32));
            add("bank2_ESP32.bin", Bytes_Of(gen2.Bank2_ESP32));
        } else {
            add("bank3.bin", Bytes_Of(gen1.MSTP_Layout ? gen2.Main : gen1.Bank3));
        }
        return img;
    }
    TRVImage rv(build);
    rv.Build_Banks_RV();
    add("bank3.bin", Bytes_Of(rv.Bank3_RV_Buf));
    if (type == converter::MBus_BACnet_IP)
        add("bank4.bin", Bytes_Of(rv.Bank4_RV_Buf));
    return img;
}

} // namespace image
