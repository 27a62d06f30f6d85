// Radio telegrams: link layer, plain rule, modes 5 and 7, malformed telegrams.
#include "mbus/scan/aes_crypto.h"
#include "mbus/scan/wireless_decoder.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/library_sonames.h"
#include "scan_test_util.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

const char *kWirelessVector1 = "14 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00 04 13 39 30 00 00 00 50";
const char *kWirelessVector2 = "21 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA C6 C9 70 8C EF FA 00 50";
const char *kWirelessVector2Rc = "22 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA C6 C9 70 8C EF FA A0";
const char *kWirelessVector3 =
    "33 44 42 04 78 56 34 12 01 07 8C 20 11 90 0F 00 2C 25 01 02 03 04 AA AA AA AA AA AA AA AA 7A 2A 00 10 07 00 "
    "94 BB 77 4F 1C AB 28 80 5C BC FA 01 1A BA 64 34 00 50";

std::array<uint8_t, 16> Key_K()
{
    std::array<uint8_t, 16> k;
    for (int i = 0; i < 16; ++i)
        k[size_t(i)] = uint8_t(i);
    return k;
}

class WirelessDecode : public ::testing::Test
{
protected:
    WirelessDecode() : FGuard(Settings()) { Decoder.Wireless = true; }

    static TFormatSettings Settings()
    {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = u'.';
        return s;
    }

    TWirelessDecode Feed(const char *hex, TRadioModule module = TRadioModule::rmTelit)
    {
        const auto d = Hex(hex);
        return Decode_Wireless_Frame(module, d.data(), int(d.size()), List, Decoder);
    }

    void Expect_Vector2_Variables(const TSlave_wMBus &s)
    {
        ASSERT_EQ(s.List_Var.size(), 8u);
        for (size_t i : {0u, 1u, 4u, 5u, 6u, 7u})
            EXPECT_FALSE(s.List_Var[i]->Real_Wireless_Var) << i;
        EXPECT_EQ(s.List_Var[2]->Desc_Type_Data, "Volume m3");
        EXPECT_EQ(s.List_Var[2]->ValueStr(), "12.345");
        EXPECT_EQ(s.List_Var[3]->ValueStr(), "25.7");
        EXPECT_FALSE(s.Cripted);
    }

    FormatSettingsGuard FGuard;
    TRecordDecoder Decoder;
    TSlaveWMBusList List;
};

TEST_F(WirelessDecode, PlainShortHeaderGivesOneVariableAndItsRssi)
{
    const TWirelessDecode r = Feed(kWirelessVector1);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    ASSERT_EQ(r.Index, 0);
    const TSlave_wMBus &s = *List[0];
    EXPECT_EQ(s.Message_Type, 0x44);
    EXPECT_EQ(s.ALA_Manu_str, "ABB");
    EXPECT_EQ(s.ALA_Manufacturer, 0x0442);
    EXPECT_EQ(uint32_t(s.ALA_Address), 0x12345678u);
    EXPECT_EQ(s.ALA_Version, 1);
    EXPECT_EQ(s.ALA_DeviceType, 7);
    EXPECT_EQ(s.LLA_Manu_str, "ABB");
    EXPECT_EQ(s.RSSI, -82);
    EXPECT_FALSE(s.Cripted);
    EXPECT_EQ(s.RadioCrafts_Ind_Tab_Decript, -1);
    ASSERT_EQ(s.List_Var.size(), 1u);
    EXPECT_EQ(s.List_Var[0]->Desc_Type_Data, "Volume m3");
    EXPECT_EQ(s.List_Var[0]->ValueStr(), "12.345");
}

TEST_F(WirelessDecode, Mode5IsDecryptedOnceTheKeyIsEntered)
{
    TWirelessDecode r = Feed(kWirelessVector2);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Encrypted);
    ASSERT_EQ(r.Index, 0);
    EXPECT_TRUE(List[0]->Cripted);
    EXPECT_TRUE(List[0]->List_Var.empty());

    List[0]->Key = Key_K();
    List[0]->Enable_Key = true;
    r = Feed(kWirelessVector2);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    Expect_Vector2_Variables(*List[0]);

    // The same telegram from the RadioCrafts module: its own RSSI rule.
    r = Feed(kWirelessVector2Rc, TRadioModule::rmRadioCrafts);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    EXPECT_EQ(List[0]->RSSI, -47);
    Expect_Vector2_Variables(*List[0]);
    EXPECT_EQ(List.size(), 1u);
}

TEST_F(WirelessDecode, Mode5WithAWrongKeyShowsTheMeterEncrypted)
{
    Feed(kWirelessVector2);
    List[0]->Key.fill(0xFF);
    List[0]->Enable_Key = true;
    const TWirelessDecode r = Feed(kWirelessVector2);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
    EXPECT_TRUE(List[0]->Cripted);
    EXPECT_TRUE(List[0]->List_Var.empty());
}

TEST_F(WirelessDecode, Mode7DerivesTheMessageKey)
{
    TWirelessDecode r = Feed(kWirelessVector3);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Encrypted);
    EXPECT_TRUE(List[0]->Cripted);

    List[0]->Key = Key_K();
    List[0]->Enable_Key = true;
    r = Feed(kWirelessVector3);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    Expect_Vector2_Variables(*List[0]);

    // A wrong key drops the telegram: variables, time and RSSI stay.
    const double before = List[0]->DateTime;
    List[0]->RSSI = 5;
    List[0]->Key.fill(0xFF);
    r = Feed(kWirelessVector3);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
    EXPECT_EQ(r.Index, 0);
    EXPECT_EQ(List[0]->RSSI, 5);
    EXPECT_EQ(List[0]->DateTime, before);
    Expect_Vector2_Variables(*List[0]);
}

// A mode-7 telegram whose configuration word has bit 13 set carries one byte
// and a four-byte field in plain after the CFE; the encrypted blocks follow
// them. The telegram is made here: the message key from the meter's key, the
// message counter and the identification number (AES-CMAC), then AES-CBC with
// a zero IV over the common plain block.
std::vector<uint8_t> Mode7_Prefixed_Telegram(const std::array<uint8_t, 16> &key, bool encrypt)
{
    const auto plain = Hex("2F 2F 04 13 39 30 00 00 02 5A 01 01 2F 2F 2F 2F");
    std::vector<uint8_t> blocks = plain;
    if (encrypt) {
        const auto kdf = Hex("00 01 02 03 04 78 56 34 12 07 07 07 07 07 07 07");
        uint8_t kmsg[16];
        EXPECT_TRUE(Aes128_Cmac(key.data(), kdf.data(), kdf.size(), kmsg));
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        const uint8_t iv[16] = {};
        int out = 0, tail = 0;
        EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kmsg, iv), 1);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EXPECT_EQ(EVP_EncryptUpdate(ctx, blocks.data(), &out, plain.data(), int(plain.size())), 1);
        EXPECT_EQ(EVP_EncryptFinal_ex(ctx, blocks.data() + out, &tail), 1);
        EVP_CIPHER_CTX_free(ctx);
        EXPECT_EQ(out + tail, 16);
    }
    // Link layer, ELL, AFL (FCL: MCL, MCR, MAC; AT 5, MCR 01 02 03 04, 8-byte
    // MAC), inner CI 7A, ACC, ST, CW 10 27 (mode 7, one block, bit 13), CFE,
    // then the five plain bytes.
    std::vector<uint8_t> t = Hex("00 44 42 04 78 56 34 12 01 07 8C 20 11 90 0F 00 2C 25 01 02 03 04 "
                                 "AA AA AA AA AA AA AA AA 7A 2A 00 10 27 00 5A 01 02 03 04");
    t.insert(t.end(), blocks.begin(), blocks.end());
    t.push_back(0x00);
    t.push_back(0x50); // RSSI -82
    t[0] = uint8_t(t.size() - 3);
    return t;
}

TEST_F(WirelessDecode, Mode7WithBit13DecryptsTheBlocksAfterThePlainPrefix)
{
    auto feed = [this](const std::vector<uint8_t> &t) {
        return Decode_Wireless_Frame(TRadioModule::rmTelit, t.data(), int(t.size()), List, Decoder);
    };
    const auto telegram = Mode7_Prefixed_Telegram(Key_K(), true);
    // The datagram is not changed by the decoding.
    const auto copy = telegram;

    TWirelessDecode r = feed(telegram);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Encrypted);
    ASSERT_EQ(r.Index, 0);
    EXPECT_TRUE(List[0]->Cripted);
    EXPECT_TRUE(List[0]->List_Var.empty());

    List[0]->Key = Key_K();
    List[0]->Enable_Key = true;
    r = feed(telegram);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    Expect_Vector2_Variables(*List[0]);
    EXPECT_EQ(List[0]->RSSI, -82);
    EXPECT_EQ(telegram, copy);

    // A wrong key drops the telegram; the variables of the last one stay.
    List[0]->Key.fill(0xFF);
    r = feed(telegram);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
    Expect_Vector2_Variables(*List[0]);

    // Blocks that arrive in plain after the prefix are read as they are, with
    // or without a key: the filler test looks where the blocks begin.
    const auto plain = Mode7_Prefixed_Telegram(Key_K(), false);
    r = feed(plain);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    Expect_Vector2_Variables(*List[0]);
    List[0]->Enable_Key = false;
    List[0]->Cancel_Var();
    r = feed(plain);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    Expect_Vector2_Variables(*List[0]);

    // Without bit 13 the same bytes are read from right after the CFE: the
    // prefix is taken for ciphertext and the telegram does not decrypt.
    auto noBit = telegram;
    noBit[34] = 0x07;
    List[0]->Key = Key_K();
    List[0]->Enable_Key = true;
    r = feed(noBit);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
}

// Radio telegrams carry the same records as wired answers: ASCII data give
// their text, a plain-text unit keeps the data field's number.
TEST_F(WirelessDecode, AsciiDataAndPlainTextUnitsInARadioTelegram)
{
    const TWirelessDecode r =
        Feed("1E 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00 0D 78 04 34 33 32 31 0C 7C 02 68 6B 71 35 00 00 00 50");
    EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
    const TSlave_wMBus &s = *List[0];
    ASSERT_EQ(s.List_Var.size(), 2u);
    EXPECT_EQ(s.List_Var[0]->Desc_Type_Data, "Fabrication No");
    EXPECT_EQ(s.List_Var[0]->ValueStr(), "1234");
    EXPECT_EQ(s.List_Var[0]->totdati(), "34333231");
    EXPECT_EQ(s.List_Var[1]->VIF_ASCII, "kh");
    EXPECT_EQ(s.List_Var[1]->ValueStr(), "3571");
}

// AES-CMAC written out from its definition over single AES-128 block
// encryptions (OpenSSL's ECB mode), so that the message keys of the vectors
// below do not come from the code under test.
void Aes_Block(const uint8_t key[16], const uint8_t in[16], uint8_t out[16])
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr), 1);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(EVP_EncryptUpdate(ctx, out, &n, in, 16), 1);
    EXPECT_EQ(n, 16);
    EVP_CIPHER_CTX_free(ctx);
}

std::array<uint8_t, 16> Cmac_One_Block(const uint8_t key[16], const uint8_t message[16])
{
    auto doubled = [](const std::array<uint8_t, 16> &v) {
        std::array<uint8_t, 16> d;
        for (int i = 0; i < 16; ++i)
            d[size_t(i)] = uint8_t(v[size_t(i)] << 1 | (i < 15 ? v[size_t(i) + 1] >> 7 : 0));
        if (v[0] & 0x80)
            d[15] ^= 0x87;
        return d;
    };
    std::array<uint8_t, 16> l{}, zero{};
    Aes_Block(key, zero.data(), l.data());
    const std::array<uint8_t, 16> k1 = doubled(l);
    std::array<uint8_t, 16> last, mac;
    for (int i = 0; i < 16; ++i)
        last[size_t(i)] = message[i] ^ k1[size_t(i)];
    Aes_Block(key, last.data(), mac.data());
    return mac;
}

std::vector<uint8_t> Cbc_Encrypt_Zero_Iv(const std::array<uint8_t, 16> &key, const std::vector<uint8_t> &plain)
{
    std::vector<uint8_t> out(plain.size());
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    int n = 0, tail = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv), 1);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), int(plain.size())), 1);
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx, out.data() + n, &tail), 1);
    EXPECT_EQ(size_t(n + tail), plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Two mode-7 telegrams of a meter of their own, made here from the layout
// rules: the message key is the CMAC of 00, the message counter, the
// identification number and seven 07h under the meter's key; the blocks are
// AES-CBC with a zero IV. The plain records use the text, plain-text-unit and
// invalid-time paths; every expected value below is worked out by hand.
struct TMode7Vector
{
    std::vector<uint8_t> Telegram;
    std::array<uint8_t, 16> MessageKey;
};

TMode7Vector Mode7_Vector(const std::array<uint8_t, 16> &key, const char *head, const char *mcr, const char *tail,
                          const char *plain, bool telit)
{
    TMode7Vector v;
    const auto h = Hex(head);
    const auto counter = Hex(mcr);
    std::array<uint8_t, 16> kdf{};
    std::copy(counter.begin(), counter.end(), kdf.begin() + 1);
    std::copy(h.begin() + 4, h.begin() + 8, kdf.begin() + 5);
    std::fill(kdf.begin() + 9, kdf.end(), uint8_t(0x07));
    v.MessageKey = Cmac_One_Block(key.data(), kdf.data());
    v.Telegram = h;
    for (const auto &part : {counter, Hex(tail), Cbc_Encrypt_Zero_Iv(v.MessageKey, Hex(plain))})
        v.Telegram.insert(v.Telegram.end(), part.begin(), part.end());
    if (telit)
        v.Telegram.push_back(0x00);
    v.Telegram.push_back(0x50);
    v.Telegram[0] = uint8_t(v.Telegram.size() - (telit ? 3 : 1));
    return v;
}

TEST(WirelessMode7Vectors, TestCmacAgreesWithTheRfcExample)
{
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto msg = Hex("6bc1bee22e409f96e93d7e117393172a");
    const auto mac = Cmac_One_Block(key.data(), msg.data());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(mac.data()), 16).toHex(), "070a16b46b4d4144f79bdd9dd04a287c");
}

TEST_F(WirelessDecode, Mode7VectorsDecryptAndDecode)
{
    std::array<uint8_t, 16> key;
    for (int i = 0; i < 16; ++i)
        key[size_t(i)] = uint8_t(0xA0 + 3 * i);

    // Vector A: manufacturer "ELS" (1593h), ID 44332211, version 2, type 7;
    // AFL with MCL (AT 5), KI, MCR 10 00 00 00 and an 8-byte MAC (AFLL 11h);
    // CW 20 07: two blocks, mode 7.
    const TMode7Vector a = Mode7_Vector(
        key, "00 44 93 15 11 22 33 44 02 07 8C 20 11 90 11 00 2E 25 01 00", "10 00 00 00",
        "BB BB BB BB BB BB BB BB 7A 3C 00 20 07 00",
        "2F 2F 0D 78 04 34 33 32 31 04 6D 9E 0E AF 29 0C 7C 02 68 6B 71 35 00 00 2F 2F 2F 2F 2F 2F 2F 2F", true);
    // Vector B: the same meter, FCL with MCL and MCR only (AFLL 07h), MCR
    // 11 00 00 00; CW 10 27: one block, mode 7, bit 13, so five plain bytes
    // follow the CFE before the block. RadioCrafts module.
    const TMode7Vector b = Mode7_Vector(
        key, "00 44 93 15 11 22 33 44 02 07 8C 20 12 90 07 00 28 05", "11 00 00 00",
        "7A 3D 00 10 27 00 5A 01 02 03 04",
        "2F 2F 0D FD 0C 03 37 32 52 01 FD 17 05 2F 2F 2F", false);

    // The message keys differ: the counter is part of the derivation.
    EXPECT_NE(a.MessageKey, b.MessageKey);
    // The blocks on the air are not the plain records.
    EXPECT_NE(a.Telegram[38], 0x2F);

    auto feed = [this](const TMode7Vector &v, TRadioModule module) {
        return Decode_Wireless_Frame(module, v.Telegram.data(), int(v.Telegram.size()), List, Decoder);
    };
    // Without a key the meter is listed, encrypted.
    EXPECT_EQ(feed(a, TRadioModule::rmTelit).Outcome, TTelegramOutcome::Encrypted);
    ASSERT_EQ(List.size(), 1u);
    EXPECT_EQ(List[0]->ALA_Manu_str, "ELS");
    EXPECT_EQ(uint32_t(List[0]->ALA_Address), 0x44332211u);
    EXPECT_TRUE(List[0]->List_Var.empty());

    List[0]->Key = key;
    List[0]->Enable_Key = true;
    ASSERT_EQ(feed(a, TRadioModule::rmTelit).Outcome, TTelegramOutcome::Decoded);
    {
        const TVariableList &vars = List[0]->List_Var;
        ASSERT_EQ(vars.size(), 13u); // 2 + 3 records + 8 fillers
        EXPECT_FALSE(vars[0]->Real_Wireless_Var);
        EXPECT_EQ(vars[2]->Desc_Type_Data, "Fabrication No");
        EXPECT_EQ(vars[2]->ValueStr(), "1234");
        EXPECT_EQ(vars[3]->Desc_Type_Data, "Time Point Date and Time (Type F)");
        EXPECT_EQ(vars[3]->ValueStr(), "Invalid time");
        EXPECT_EQ(vars[3]->totdati(), "9E0EAF29");
        EXPECT_EQ(vars[4]->VIF_ASCII, "kh");
        EXPECT_EQ(vars[4]->ValueStr(), "3571");
        for (size_t i = 5; i < 13; ++i)
            EXPECT_FALSE(vars[i]->Real_Wireless_Var) << i;
    }

    ASSERT_EQ(feed(b, TRadioModule::rmRadioCrafts).Outcome, TTelegramOutcome::Decoded);
    {
        ASSERT_EQ(List.size(), 1u);
        const TVariableList &vars = List[0]->List_Var;
        ASSERT_EQ(vars.size(), 7u); // 2 + 2 records + 3 fillers
        EXPECT_EQ(vars[2]->Desc_Type_Data, "Model Version");
        EXPECT_EQ(vars[2]->ValueStr(), "R27");
        EXPECT_EQ(vars[3]->Desc_Type_Data, "Error Flag (Binary)");
        EXPECT_EQ(vars[3]->ValueStr(), "5");
        EXPECT_EQ(List[0]->RSSI, 41); // 50h as signed, halved, plus one
    }

    // Another key: both telegrams are dropped and the last records stay.
    List[0]->Key[0] ^= 1;
    EXPECT_EQ(feed(a, TRadioModule::rmTelit).Outcome, TTelegramOutcome::DecryptionFailed);
    EXPECT_EQ(feed(b, TRadioModule::rmRadioCrafts).Outcome, TTelegramOutcome::DecryptionFailed);
    EXPECT_EQ(List[0]->List_Var.size(), 7u);
}

TEST_F(WirelessDecode, RepeatersWithOtherLinkAddressesUpdateOneMeter)
{
    // CI 72: the meter's own address follows the CI; the link layer carries the repeater's.
    const char *viaA = "1E 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 00 2F 2F 04 13 39 30 00 00 00 50";
    const char *viaB = "1E 44 42 04 22 22 22 22 01 07 72 78 56 34 12 42 04 01 07 2B 00 00 00 2F 2F 04 13 39 30 00 00 00 40";
    EXPECT_EQ(Feed(viaA).Outcome, TTelegramOutcome::Decoded);
    EXPECT_EQ(Feed(viaB).Outcome, TTelegramOutcome::Decoded);
    ASSERT_EQ(List.size(), 1u);
    EXPECT_EQ(uint32_t(List[0]->LLA_Address), 0x11111111u);
    EXPECT_EQ(uint32_t(List[0]->ALA_Address), 0x12345678u);
    EXPECT_EQ(List[0]->RSSI, -66);
    EXPECT_EQ(List[0]->List_Var.size(), 3u);

    // Another version byte is another meter.
    const char *other = "1E 44 42 04 22 22 22 22 01 07 72 78 56 34 12 42 04 02 07 2B 00 00 00 2F 2F 04 13 39 30 00 00 00 40";
    Feed(other);
    EXPECT_EQ(List.size(), 2u);
}

TEST_F(WirelessDecode, LongHeaderVersionAndDeviceTypeAreTheMetersOwn)
{
    // Link layer: version 01, device type 07 (a repeater); the CI 72 header:
    // version 05, device type 03 (the meter).
    const char *t = "1E 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 05 03 2A 00 00 00 2F 2F 04 13 39 30 00 00 00 50";
    EXPECT_EQ(Feed(t).Outcome, TTelegramOutcome::Decoded);
    ASSERT_EQ(List.size(), 1u);
    const TSlave_wMBus &s = *List[0];
    EXPECT_EQ(s.ALA_Version, 5);
    EXPECT_EQ(s.ALA_DeviceType, 3);
    EXPECT_EQ(s.LLA_Version, 1);
    EXPECT_EQ(s.LLA_DeviceType, 7);
}

TEST_F(WirelessDecode, PlainRuleByCi)
{
    const struct { const char *Telegram; TTelegramOutcome Outcome; } rows[] = {
        // CI 72, mode 0, no fillers: not readable
        {"1C 44 42 04 78 56 34 12 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 00 50", TTelegramOutcome::Encrypted},
        // CI 7A mode 5 with fillers in plain
        {"16 44 42 04 78 56 34 12 01 07 7A 2A 00 10 05 2F 2F 04 13 39 30 00 00 00 50", TTelegramOutcome::Decoded},
        // CI 8C + 78: always readable
        {"13 44 42 04 78 56 34 12 01 07 8C 20 11 78 04 13 39 30 00 00 00 50", TTelegramOutcome::Decoded},
        // an unknown CI decodes nothing
        {"14 44 42 04 78 56 34 12 01 07 51 2A 00 00 00 04 13 39 30 00 00 00 50", TTelegramOutcome::Encrypted},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Telegram);
        List.clear();
        EXPECT_EQ(Feed(row.Telegram).Outcome, row.Outcome);
    }
}

TEST_F(WirelessDecode, MalformedDatagramsAreSkipped)
{
    const struct { const char *Telegram; TTelegramOutcome Outcome; } rows[] = {
        {"14 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00 04 13 39 30 00 00 00", TTelegramOutcome::Skipped}, // L does not match
        {"08 44 42 04 78 56 34 12 01 07 50", TTelegramOutcome::Skipped},                                  // no CI
        {"0C 44 42 04 78 56 34 12 01 07 72 78 56 00 50", TTelegramOutcome::Skipped},                     // CI 72 without the long header
        {"0D 44 42 04 78 56 34 12 01 07 7A 2A 00 10 00 50", TTelegramOutcome::Skipped},                  // CW cut off
        {"0C 44 42 04 78 56 34 12 01 07 8C 20 11 00 50", TTelegramOutcome::Skipped},                     // no inner CI
        {"0E 44 42 04 78 56 34 12 01 07 8C 20 11 90 0F 00 50", TTelegramOutcome::Skipped},               // AFL cut off
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Telegram);
        const TWirelessDecode r = Feed(row.Telegram);
        EXPECT_EQ(r.Outcome, row.Outcome);
        EXPECT_EQ(r.Index, -1);
    }
    EXPECT_TRUE(List.empty());

    std::vector<uint8_t> huge(kMaxDatagram + 1, 0);
    huge[0] = uint8_t((kMaxDatagram + 1 - 3) & 0xFF);
    EXPECT_FALSE(Is_Complete_Telegram(TRadioModule::rmTelit, huge.data(), int(huge.size())));
}

// A mode-5 telegram whose block count runs past its end is not decrypted and
// not decoded; every shorter cut of the three vectors stays inside its bytes.
TEST_F(WirelessDecode, CutTelegramsStayInsideTheirBytes)
{
    for (const char *v : {kWirelessVector1, kWirelessVector2, kWirelessVector3}) {
        const auto full = Hex(v);
        for (size_t n = 1; n <= full.size(); ++n) {
            std::vector<uint8_t> d(full.begin(), full.begin() + long(n));
            d[0] = uint8_t(n >= 3 ? n - 3 : 0);
            TSlaveWMBusList list;
            auto s = std::make_unique<TSlave_wMBus>();
            s->ALA_Manufacturer = 0x0442;
            s->ALA_Address = 0x12345678;
            s->ALA_Version = 1;
            s->ALA_DeviceType = 7;
            s->Key = Key_K();
            s->Enable_Key = true;
            list.push_back(std::move(s));
            const TWirelessDecode r = Decode_Wireless_Frame(TRadioModule::rmTelit, d.data(), int(d.size()), list, Decoder);
            EXPECT_EQ(r.Index < 0, r.Outcome == TTelegramOutcome::Skipped) << n;
            EXPECT_LE(list.size(), 1u);
        }
    }
    auto big = Hex(kWirelessVector2);
    big[16] = 0xF0; // fifteen blocks announced, one present
    List.clear();
    Feed(kWirelessVector2);
    List[0]->Key = Key_K();
    List[0]->Enable_Key = true;
    const TWirelessDecode r = Decode_Wireless_Frame(TRadioModule::rmTelit, big.data(), int(big.size()), List, Decoder);
    EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
    EXPECT_TRUE(List[0]->Cripted);
}

// Without the cipher library a telegram with the right key is shown as
// without a key, and the outcome says why (naming the library); a wrong key
// says nothing of the library.
TEST_F(WirelessDecode, WithoutTheCipherLibraryAKeyedTelegramStaysEncryptedAndSaysWhy)
{
    const char *missing = "libloomwright-absent-crypto.so.3";
    struct TRestore
    {
        ~TRestore() { Use_Aes_Library(LibCrypto_SoName); }
    } restore;
    for (const char *telegram : {kWirelessVector2, kWirelessVector3}) {
        SCOPED_TRACE(telegram);
        List.clear();
        Use_Aes_Library(LibCrypto_SoName);
        Feed(telegram);
        List[0]->Key = Key_K();
        List[0]->Enable_Key = true;
        Use_Aes_Library(missing);
        EXPECT_TRUE(Aes_Library_Error().startsWith(QStringLiteral("Cannot load the library %1: ").arg(missing)))
            << Aes_Library_Error().toStdString();
        TWirelessDecode r = Feed(telegram);
        EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
        EXPECT_EQ(r.Missing_Library, Aes_Library_Error());
        EXPECT_TRUE(List[0]->Cripted);
        EXPECT_TRUE(List[0]->List_Var.empty());

        Use_Aes_Library(LibCrypto_SoName);
        EXPECT_TRUE(Aes_Library_Error().isEmpty());
        r = Feed(telegram);
        EXPECT_EQ(r.Outcome, TTelegramOutcome::Decoded);
        EXPECT_TRUE(r.Missing_Library.isEmpty());
        Expect_Vector2_Variables(*List[0]);
        List[0]->Key.fill(0xFF);
        r = Feed(telegram);
        EXPECT_EQ(r.Outcome, TTelegramOutcome::DecryptionFailed);
        EXPECT_TRUE(r.Missing_Library.isEmpty()) << "a wrong key is no missing library";
    }
}

TEST(AesCrypto, CmacMatchesRfc4493)
{
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto msg = Hex("6bc1bee22e409f96e93d7e117393172a");
    uint8_t mac[16];
    ASSERT_TRUE(Aes128_Cmac(key.data(), msg.data(), msg.size(), mac));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(mac), 16).toHex(), "070a16b46b4d4144f79bdd9dd04a287c");

    const auto k = Key_K();
    const auto kdf = Hex("00 01 02 03 04 78 56 34 12 07 07 07 07 07 07 07");
    ASSERT_TRUE(Aes128_Cmac(k.data(), kdf.data(), kdf.size(), mac));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(mac), 16).toHex(' ').toUpper(),
              "26 DC 79 58 E7 BF 39 D7 9B 29 73 BE 43 A2 03 FB");

    uint8_t odd[15] = {};
    EXPECT_FALSE(Aes128_Cbc_Decrypt(k.data(), k.data(), odd, sizeof odd));
}

} // namespace
