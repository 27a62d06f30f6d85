// What the CAN and CANopen table dialogs save is what the image builder reads:
// tables saved through the dialogs, then the configuration image built from
// the files, its entries checked field by field from the documented layout.

#include "frames_fixture.h"

#include "image/build/image_build.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_frame_forms.h"
#include "tables/frames/sdo_forms.h"

#include <cstdint>

namespace {

// Reads four bytes, lowest first. Each goes through uint8_t because a plain char may be signed,
// and a byte such as 0x80 would then spread ones over the higher bits. The bytes 23 01 00 80 give
// 0x80000123.
uint32_t U32(const QByteArray &b, int o)
{
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16
           | uint32_t(uint8_t(b[o + 3])) << 24;
}
uint32_t U16(const QByteArray &b, int o)
{
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8;
}

class ImageFromDialogsTest : public FramesTest
{
protected:
    // Creates the form on first use and calls its show handler directly, with no modal loop. The
    // modal result is cleared first, so that an mrOk left by an earlier showing cannot satisfy the
    // check in Ok.
    template <class Form>
    Form *Show(TFormOnDemand<Form> &instance)
    {
        if (!instance.Existing())
            instance.Create();
        instance->SetModalResult(mrNone);
        instance->FormShow(nullptr);
        return instance;
    }
    // Presses OK and expects the dialog to accept; on a refusal the failure message carries the
    // texts of the error boxes.
    template <class Form>
    void Ok(Form *form)
    {
        form->Btn_OKClick(nullptr);
        ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join('|').toStdString();
    }
    static void Map(TCAN_Byte_Map_Form *form, int frame, std::initializer_list<const char *> texts)
    {
        // The frame, counted from 0, has to be chosen and its click handler run before any text is
        // typed, because the same edits serve every frame.
        form->ListBox1->SetItemIndex(frame);
        form->ListBox1Click(nullptr);
        int k = 0;
        for (const char *t : texts) {
            form->Edit[k]->SetText(QLatin1String(t));
            // The exit handler is called by hand, as nothing here moves the focus out of the edit.
            form->Edit[k]->OnExit(form->Edit[k]);
            ++k;
        }
    }
    // Builds the image from the files the globals name at this moment, so Converter_Type must be
    // set and the dialogs saved before the call. Gives the bytes of the first image file, or an
    // empty array when the build yields none; callers check for that before indexing.
    QByteArray Bank1()
    {
        image::TImageSources s;
        s.Converter_Type = Converter_Type;
        s.CAN_Rec_Frames_File = CAN_Rec_Frames_File;
        s.CAN_Send_Frames_File = CAN_Send_Frames_File;
        s.CAN_Rec_Info_File = CAN_Rec_Info_File;
        s.CAN_Send_Info_File = CAN_Send_Info_File;
        s.SDO_Server_CANopen_File = SDO_Server_CANopen_File;
        s.SDO_Client_CANopen_File = SDO_Client_CANopen_File;
        const image::TBinImage image = image::Build_Bin_Image(s);
        return image.Files.empty() ? QByteArray() : image.Files.front().Bytes;
    }
};

TEST_F(ImageFromDialogsTest, CANFramesAndTheirByteMaps)
{
    Converter_Type = converter::CAN;
    TFCAN_Rec_Frames *rec = Show(FCAN_Rec_Frames);
    Type_Row(rec->sga(), 1, {"0x123", "2.0A (11 bits)", "3", "1000", ""});
    // The identifier is typed with a $ prefix here and with 0x in row 1; both are expected to read
    // as hexadecimal 123.
    Type_Row(rec->sga(), 2, {"$123", "2.0B (29 bits)", "8", "0", "ext"});
    Ok(rec);
    TFCAN_Send_Frame *send = Show(FCAN_Send_Frame);
    Type_Row(send->sga(), 1, {"2047", "2.0A (11 bits)", "2", "On Data Change", "300", ""});
    Type_Row(send->sga(), 2, {"0x1FFFFFFF", "2.0B (29 bits)", "1", "On Timer", "500", ""});
    Ok(send);
    TF_Rec_Info *recInfo = Show(F_Rec_Info);
    // Three of the eight edits are filled: "none" is expected as 0xFFFF and "0xC" as 12, and the
    // five untouched ones also come out as 0xFFFF.
    Map(recInfo, 0, {"10", "none", "0xC"});
    Map(recInfo, 1, {"20", "21", "22", "23", "24", "25", "26", "5999"});
    Ok(recInfo);
    TF_Sen_Info *sendInfo = Show(F_Sen_Info);
    Map(sendInfo, 0, {"100", "101"});
    Map(sendInfo, 1, {"10"});   // the send side may read a position a received byte writes
    Ok(sendInfo);

    const QByteArray bank = Bank1();
    ASSERT_FALSE(bank.isEmpty());
    const int table = 67584;   // after the BACnet objects
    struct TEntry
    {
        uint32_t Ident, Timer, TimeOut;
        int Send, Len;
        std::vector<uint32_t> Pos;
    };
    // Stands in a position slot that no byte is mapped to.
    const uint32_t X = 0xFFFF;
    // Received frames come first and sent ones follow directly, in grid order. The second and
    // fourth rows are 29-bit frames, so 0x1FFFFFFF becomes 0x9FFFFFFF once bit 31 is set.
    const TEntry expected[] = {
        {0x123, 0, 1000, 0, 3, {10, X, 12, X, X, X, X, X}},
        {0x80000123, 0, 0, 0, 8, {20, 21, 22, 23, 24, 25, 26, 5999}},
        {0x7FF, 0, 0, 1, 2, {100, 101, X, X, X, X, X, X}},   // on data change: no timer
        {0x9FFFFFFF, 500, 0, 1, 1, {10, X, X, X, X, X, X, X}},   // 29-bit flag in bit 31
    };
    for (int i = 0; i < 4; ++i) {
        // Entries are 32 bytes apart, so the first sent frame, i = 2, starts at 67584 + 64 =
        // 67648.
        const int o = table + 32 * i;
        const TEntry &e = expected[i];
        EXPECT_EQ(U32(bank, o), e.Ident) << i;
        EXPECT_EQ(U32(bank, o + 4), e.Timer) << i;
        EXPECT_EQ(U32(bank, o + 8), e.TimeOut) << i;
        EXPECT_EQ(uint8_t(bank[o + 13]), e.Send) << i;
        EXPECT_EQ(uint8_t(bank[o + 14]), e.Len) << i;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(U16(bank, o + 16 + 2 * k), e.Pos[size_t(k)]) << i << " byte " << k + 1;
    }
    // The identifier of a fifth entry reads zero, so nothing was written after the four frames.
    EXPECT_EQ(U32(bank, table + 32 * 4), 0u);
}

TEST_F(ImageFromDialogsTest, SDOServerAndClientTables)
{
    Converter_Type = converter::CANopen;
    TFSet_SDO_Server_Access *server = Show(FSet_SDO_Server_Access);
    Type_Row(server->sga(), 1, {"0x2000", "1", "2", "10", "11", "", "", "T"});
    Type_Row(server->sgb(), 1, {"8193", "2", "4", "20", "21", "22", "23", ""});
    Ok(server);
    TFSet_SDO_Client_Access *client = Show(FSet_SDO_Client_Access);
    Type_Row(client->sga(), 1, {"3", "0x6000", "1", "1", "100", "30", "", "", "", ""});
    Type_Row(client->sgb(), 1, {"3", "0x6200", "1", "1", "50", "Y", "40", "", "", "", ""});
    Type_Row(client->sgb(), 2, {"4", "0x6201", "0", "2", "60", "", "41", "42", "", "", ""});
    Ok(client);

    const QByteArray bank = Bank1();
    ASSERT_FALSE(bank.isEmpty());
    struct TRow
    {
        int Offset;
        uint32_t Index, Sub, Dev, Time;
        std::vector<uint32_t> Slots;   // P5..P8
        int Size, Mode;
    };
    // Each of the four tables has its own start offset, and a second row follows 32 bytes after
    // the first. Server rows have no device or time, so both are expected as 0.
    const TRow expected[] = {
        {0x10800, 0x2000, 1, 0, 0, {10, 11, 0, 0}, 2, 0},        // server read
        {0x14800, 8193, 2, 0, 0, {20, 21, 22, 23}, 4, 1},        // server write
        {0x19000, 0x6000, 1, 3, 100, {30, 0, 0, 0}, 1, 0},       // client read
        {0x1B000, 0x6200, 1, 3, 50, {40, 0, 0, 0}, 1, 3},        // client write, on change
        {0x1B000 + 32, 0x6201, 0, 4, 60, {41, 42, 0, 0}, 2, 1},  // client write, polled
    };
    for (const TRow &r : expected) {
        EXPECT_EQ(U16(bank, r.Offset + 4), r.Index) << r.Offset;
        EXPECT_EQ(uint8_t(bank[r.Offset + 6]), r.Sub) << r.Offset;
        EXPECT_EQ(uint8_t(bank[r.Offset + 7]), r.Dev) << r.Offset;
        EXPECT_EQ(U32(bank, r.Offset + 8), r.Time) << r.Offset;
        // The slots are 16 bits wide from offset 20. Unused ones hold 0 here, unlike the 0xFFFF of
        // the CAN byte maps.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(U16(bank, r.Offset + 20 + 2 * k), r.Slots[size_t(k)]) << r.Offset << " P" << k + 5;
        EXPECT_EQ(uint8_t(bank[r.Offset + 28]), r.Size) << r.Offset;
        // Reads give 0 and writes 1; the client write row with "Y" in its sixth column gives 3.
        EXPECT_EQ(uint8_t(bank[r.Offset + 29]), r.Mode) << r.Offset;
    }
}

} // namespace
