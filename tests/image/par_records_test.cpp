// The general parameter block and the K64/ESP32 parameter block.

#include "image/sections/par_records.h"
#include "image_test_util.h"

using namespace image;
using image_test::Le32;
using image_test::Sum_Bytes;

namespace {

// Takes the record by const reference and returns the bytes written from offset 0. The expectation
// is non-fatal because gtest's ASSERT macros can't be used in a function that returns a value, so
// callers that need the length check it themselves.
QByteArray General_Block(const TParGenRec &r)
{
    // The bank has room for twice the block, so the 2048-byte size asserted later shows that
    // To_Byte_Array stops at what was written, not at the capacity.
    TBankBuffer bank("test", 4096);
    EXPECT_EQ(r.Write_Par_Gen_Block(bank, 0), 2048u);
    return bank.To_Byte_Array();
}

} // namespace

TEST(ParameterBlocks, DefaultGeneralBlockCarriesTheDefaultsAndTheirSum)
{
    // Non-zero defaults: 250000, 9600, 8, slave id, 10000, 8, 1, 1, 1 and -1.
    struct Case { int type; uint32_t slaveId; uint32_t sum; };
    // The sum adds single bytes, not whole values: 250000 is 90 d0 03 (355), 9600 gives 165, 10000
    // gives 55, the two eights 16, the three ones 3 and -1 four times 255 (1020), together 1614. A
    // slave id of 1 makes it 1615.
    for (const Case c : {Case{0, 0, 1614}, Case{1, 0, 1614}, Case{20, 0, 1614}, Case{2, 1, 1615}, Case{4, 1, 1615}}) {
        SCOPED_TRACE(c.type);
        TParGenRec r;
        r.Default_Par_Gen(c.type);
        const QByteArray b = General_Block(r);
        ASSERT_EQ(b.size(), 2048);
        EXPECT_EQ(b.mid(0, 4), QByteArray::fromHex("90d00300"));
        EXPECT_EQ(Le32(b, 12), 9600u);
        EXPECT_EQ(b.mid(16, 2), QByteArray::fromHex("0800"));
        EXPECT_EQ(Le32(b, 24), c.slaveId);
        EXPECT_EQ(b.mid(52, 2), QByteArray::fromHex("1027"));
        EXPECT_EQ(b.mid(64, 2), QByteArray::fromHex("0800"));
        // Max_Master 1, Max_Info_Frames 1, a spare byte, then the MS/TP network 1.
        EXPECT_EQ(b.mid(333, 5), QByteArray::fromHex("0101000100"));
        // Slaves_Present_Pos sits at record 652, block 616.
        EXPECT_EQ(b.mid(616, 4), QByteArray::fromHex("ffffffff"));
        EXPECT_EQ(Le32(b, 2044), c.sum);
        // The sum field covers the 2044 bytes before it and leaves itself out.
        EXPECT_EQ(Le32(b, 2044), Sum_Bytes(b, 0, 2044));
    }
}

TEST(ParameterBlocks, GeneralBlockSqueezesTheSecondInterfaceAndShiftsTheTail)
{
    TParGenRec r;
    r.Default_Par_Gen(3);
    const uint32_t cells[12] = {300, 168, 0, 6, 255, 255, 255, 0, 192, 168, 0, 1};
    // Each octet takes a 4-byte cell in the record but one byte in the block. Twelve cells thus
    // shrink by 36 bytes, which is why record offset 652 is found at block offset 616.
    for (int i = 0; i < 12; ++i)
        r.Set_U32(rec::IP2 + 4 * i, cells[i]);
    r.Set_U32(rec::BACnet_Flags, 3);
    r.Set_U32(rec::BDT_Address, 0x68800);
    r.Set_U32(rec::Num_BSV, 7);
    const QByteArray b = General_Block(r);
    // An octet above 255 keeps its low byte only (300 -> 0x2C).
    EXPECT_EQ(b.mid(372, 12), QByteArray::fromHex("2ca80006ffffff00c0a80001"));
    EXPECT_EQ(Le32(b, 604), 3u);
    EXPECT_EQ(Le32(b, 608), 0x68800u);
    EXPECT_EQ(Le32(b, 640), 7u);
    EXPECT_EQ(b.mid(644, 1400), QByteArray(1400, '\0'));
    EXPECT_EQ(Le32(b, 2044), Sum_Bytes(b, 0, 2044));
}

TEST(ParameterBlocks, StationNameFillsSixteenBytesAtMost)
{
    struct Case { const char *name; QByteArray field; };
    const Case cases[] = {
        {"devicename1", QByteArray("devicename1") + QByteArray(5, '\0')},
        {"ABCDEFGHIJKLMNO", QByteArray("ABCDEFGHIJKLMNO") + QByteArray(1, '\0')},
        {"ABCDEFGHIJKLMNOP", QByteArray("ABCDEFGHIJKLMNOP")},
        // A hand-edited overlong name is cut at the field's end and leaves the
        // next field (Interface_Code) alone.
        {"ABCDEFGHIJKLMNOPQRS", QByteArray("ABCDEFGHIJKLMNOP")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TParGenRec r;
        r.Default_Par_Gen(0);
        // Set before the name is written, so a name running past its 16 bytes (80 to 95) would
        // overwrite this marker at 96.
        r.Set_U8(rec::Interface_Code, 0x24);
        Put_Name_16(r.Bytes, rec::Name_Station, QString::fromLatin1(c.name));
        const QByteArray b = General_Block(r);
        EXPECT_EQ(b.mid(80, 16), c.field);
        EXPECT_EQ(uint8_t(b[96]), 0x24);
    }
    // Characters above 255 are stored as their low byte.
    TParGenRec r;
    // U+0142 keeps 0x42, the same byte as the letter B, hence 41 42 42.
    Put_Name_16(r.Bytes, rec::Name_Station, QString::fromUtf16(u"A\u0142B"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.Bytes.data()) + 80, 3), QByteArray::fromHex("414242"));
}

TEST(ParameterBlocks, DefaultBoardBlockHasItsConstantsAndSum)
{
    TParBlock2048 p;
    p.Default_Par_Block();
    TBankBuffer bank("test", 2048);
    p.Write_Par_Block_2048(bank, 0);
    const QByteArray b = bank.To_Byte_Array();
    ASSERT_EQ(b.size(), 2048);
    image_test::TGolden g(2048);
    g.U32(0, 125000);
    g.U32(4, 125000);
    g.U32(12, 9600);
    g.U16(16, 8);
    g.Bytes(40, {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(52, 10000);
    g.U16(54, 10001);
    g.U16(56, 10001);
    g.Bytes(436, {8, 8, 8, 8, 8, 8, 8, 8});
    // Byte sum again: the two 125000 fields give 610, 9600 gives 165, the address bytes 2352, the
    // ports 55 + 56 + 56, and the nine eights 72.
    g.U32(2044, 3366);
    EXPECT_TRUE(image_test::Same_Bytes(b, g.B));
}

TEST(ParameterBlocks, BankRefusesToGrowPastItsCapacity)
{
    TBankBuffer bank("bank 1", 100);
    const std::vector<uint8_t> bytes(60, 1);
    EXPECT_EQ(bank.Write(0, bytes), 60u);
    // This write would end at 150 - 40 = 110, past 100. It is refused whole: the length stays 60
    // although the first 50 bytes would fit.
    EXPECT_THROW(bank.Write(50, bytes), EImageBuildError);
    EXPECT_EQ(bank.Len(), 60);
}
