// The byte maps of the CAN frames: receive side with its duplicate check,
// send side without.

#include "frames_fixture.h"

#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "support/golden.h"
#include "tables/frames/can_byte_map_forms.h"

namespace {

// Two frames, 8 and 4 bytes long.
const char *const Rec_Frames =
    "<PROFINET_to_Receive_CAN><Receive_Frames>"
    "<row Cob_Id=\"0x100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"0x200\" Type=\"2.0A (11 bits)\" Dimension=\"4\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "</Receive_Frames></PROFINET_to_Receive_CAN>";
const char *const Send_Frames =
    "<PROFINET_to_Send_CAN><Send_Frames>"
    "<row Cob_Id=\"0x100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"\" Timer_Send=\"0\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"0x200\" Type=\"2.0A (11 bits)\" Dimension=\"4\" Send_Type=\"\" Timer_Send=\"0\" Mnemonic=\"\"/>"
    "</Send_Frames></PROFINET_to_Send_CAN>";

class ByteMapsTest : public FramesTest
{
protected:
    template <class Form>
    Form *Show(TFormOnDemand<Form> &instance)
    {
        Converter_Type = converter::CAN;
        if (!instance.Existing())
            instance.Create();
        Boxes.Calls.clear();
        instance->SetModalResult(mrNone);
        instance->FormShow(nullptr);
        return instance;
    }
    static void Select(TCAN_Byte_Map_Form *form, int frame)
    {
        form->ListBox1->SetItemIndex(frame);
        form->ListBox1Click(nullptr);
    }
    // Types into field k (0..7); the receive side takes it when the field is left.
    static void Type(TCAN_Byte_Map_Form *form, int k, const char *text)
    {
        form->Edit[k]->SetText(QLatin1String(text));
        if (form->Direction() == can_byte_maps::TDirection::Receive)
            form->Edit[k]->OnExit(form->Edit[k]);
    }
};

TEST_F(ByteMapsTest, ReceiveSideRefusesAPositionUsedTwiceWithTheFivePartMessage)
{
    Write(CAN_Rec_Frames_File, Rec_Frames);
    TF_Rec_Info *form = Show(F_Rec_Info);
    ASSERT_EQ(form->ListBox1->Count(), 2);
    EXPECT_EQ(form->ListBox1->Items()->Strings(1), QStringLiteral("0x200"));
    EXPECT_EQ(form->ListBox1->ItemIndex(), 0);
    Type(form, 0, "10");
    Type(form, 7, "5999");
    Select(form, 1);
    // Bytes 5 to 8 of the 4-byte frame are not in use.
    EXPECT_FALSE(form->Panel[4]->Enabled());
    EXPECT_TRUE(form->Not_In_Use[7]->Visible());
    EXPECT_TRUE(form->Panel[3]->Enabled());
    EXPECT_FALSE(form->Not_In_Use[3]->Visible());
    Type(form, 0, "10");
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral(
                            "Error!! The Byte 10 is used in COB ID 0x200 in Byte 1 and in COB ID 0x100 in Byte 1")});
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Info_File));

    // Two bytes of one frame on one position name the same COB ID twice.
    Type(form, 0, "0");
    Type(form, 1, "0");
    Boxes.Calls.clear();
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral(
                            "Error!! The Byte 0 is used in COB ID 0x200 in Byte 2 and in COB ID 0x200 in Byte 1")});

    // A hexadecimal position is stored as its number and written in decimal.
    Type(form, 0, "0x10");
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("CAN_Rec_Info.xml"), Read(CAN_Rec_Info_File)));

    // The next showing shows the stored numbers.
    form = Show(F_Rec_Info);
    Select(form, 1);
    EXPECT_EQ(form->Edit[0]->Text(), QStringLiteral("16"));
    EXPECT_EQ(form->Edit[4]->Text(), QStringLiteral("none"));
}

// Two frames under one COB ID: the message says which rows of the frame
// table the two bytes belong to.
TEST_F(ByteMapsTest, APositionUsedByTwoFramesOfOneCobIdNamesBothRows)
{
    Write(CAN_Rec_Frames_File,
          "<PROFINET_to_Receive_CAN><Receive_Frames>"
          "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
          "<row Cob_Id=\"0x200\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
          "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"4\" TimeOut=\"0\" Mnemonic=\"\"/>"
          "</Receive_Frames></PROFINET_to_Receive_CAN>");
    TF_Rec_Info *form = Show(F_Rec_Info);
    ASSERT_EQ(form->ListBox1->Count(), 3);
    Type(form, 2, "10");
    Select(form, 2);
    Type(form, 3, "10");
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error!! The Byte 10 is used in COB ID 100 (row 3) in Byte 4 and "
                                                   "in COB ID 100 (row 1) in Byte 3")});
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Info_File));
}

TEST_F(ByteMapsTest, ValueRuleOfAField)
{
    Write(CAN_Rec_Frames_File, Rec_Frames);
    TF_Rec_Info *form = Show(F_Rec_Info);
    const std::pair<const char *, int> cases[] = {
        {"0", 0},        {"5999", 5999},     {" 12", 12},      {"$ff", 255},   {"none", 65535},
        {"NONE", 65535}, {" None ", 65535}, {"", 65535},      {"6000", -1},   {"-1", -1},
        {"12 ", 12},     {"abc", -1},        {"0x", -1},       {"65535", -1},  {"0x1FFFFFFFF", -1},
    };
    for (const auto &[text, value] : cases) {
        Type(form, 2, "7");
        Boxes.Calls.clear();
        Type(form, 2, text);
        const uint16_t stored = form->Data_arr.Data[0].Pos[2];
        if (value < 0) {
            EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error Byte 3!! Value have to be between 0 to 5999 or none")})
                << text;
            EXPECT_EQ(stored, 7) << text;
            EXPECT_EQ(form->Edit[2]->Text(), QLatin1String(text));
        } else {
            EXPECT_TRUE(Errors().isEmpty()) << text;
            EXPECT_EQ(stored, value) << text;
        }
    }
    // A refused text still in its field stops OK: the older value is never saved behind it.
    // The press on OK that left the field has shown the box; OK itself does not repeat it.
    Type(form, 2, "6000");
    Boxes.Calls.clear();
    form->bitbtn1Click(nullptr);
    EXPECT_TRUE(Errors().isEmpty());
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error Byte 3!! Value have to be between 0 to 5999 or none")});
    EXPECT_FALSE(QFileInfo::exists(CAN_Rec_Info_File));
}

TEST_F(ByteMapsTest, SendSideTakesEveryChangeAndSavesSharedPositions)
{
    Write(CAN_Send_Frames_File, Send_Frames);
    TF_Sen_Info *form = Show(F_Sen_Info);
    EXPECT_EQ(form->Caption(), QStringLiteral("Send CAN Frames Info"));
    EXPECT_EQ(form->Byte_Label[0]->Caption(), QStringLiteral("Byte 1 of frame CAN is the byte"));
    // Typing "none" over "12" passes through "n", "no" ... without a box and keeps 12 until "none".
    Type(form, 0, "12");
    EXPECT_EQ(form->Data_arr.Data[0].Pos[0], 12);
    for (const char *step : {"n", "no", "non"}) {
        Type(form, 0, step);
        EXPECT_EQ(form->Data_arr.Data[0].Pos[0], 12);
    }
    Type(form, 0, "none");
    EXPECT_EQ(form->Data_arr.Data[0].Pos[0], 65535);
    EXPECT_TRUE(Errors().isEmpty());
    Type(form, 0, "10");
    Select(form, 1);
    Type(form, 0, "10");
    // Leaving the field with a refused text shows the box, and so does OK.
    Type(form, 1, "6000");
    form->Edit[1]->OnExit(form->Edit[1]);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error Byte 2!! Value have to be between 0 to 5999 or none")});
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors().size(), 1);
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(CAN_Send_Info_File));
    Type(form, 1, "");
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("CAN_Send_Info.xml"), Read(CAN_Send_Info_File)));
}

TEST_F(ByteMapsTest, MapsArePairedWithFramesByPosition)
{
    Write(CAN_Rec_Frames_File, Rec_Frames);
    // The second frame was 8 bytes long when its map was saved; a third row has no frame.
    Write(CAN_Rec_Info_File, "<Receive_Frames_Info>"
                             "<row B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" B5=\"5\" B6=\"6\" B7=\"7\" B8=\"8\"/>"
                             "<row B1=\"11\" B2=\"12\" B3=\"13\" B4=\"14\" B5=\"15\" B6=\"16\" B7=\"17\" B8=\"18\"/>"
                             "<row B1=\"21\" B2=\"22\" B3=\"23\" B4=\"24\" B5=\"25\" B6=\"26\" B7=\"27\" B8=\"28\"/>"
                             "</Receive_Frames_Info><!--SW_VERSION = 1.201-->");
    TF_Rec_Info *form = Show(F_Rec_Info);
    EXPECT_TRUE(Errors().isEmpty());
    Select(form, 1);
    EXPECT_EQ(form->Edit[3]->Text(), QStringLiteral("14"));
    EXPECT_EQ(form->Edit[4]->Text(), QStringLiteral("none"));
    form->bitbtn1Click(nullptr);
    const QByteArray written = Read(CAN_Rec_Info_File);
    EXPECT_TRUE(written.contains("<row B1=\"11\" B2=\"12\" B3=\"13\" B4=\"14\" B5=\"65535\" B6=\"65535\" B7=\"65535\" "
                                 "B8=\"65535\" />"));
    EXPECT_FALSE(written.contains("B1=\"21\""));

    // An info file with fewer rows than frames: the frames without one show none.
    Write(CAN_Rec_Info_File, "<Receive_Frames_Info><row B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" B5=\"5\" B6=\"6\" B7=\"7\" "
                             "B8=\"8\"/></Receive_Frames_Info>");
    form = Show(F_Rec_Info);
    Select(form, 1);
    EXPECT_EQ(form->Edit[0]->Text(), QStringLiteral("none"));
}

TEST_F(ByteMapsTest, WithoutFramesThePanelsAreDisabledAndOkWritesAnEmptyMap)
{
    TF_Rec_Info *form = Show(F_Rec_Info);
    EXPECT_EQ(form->ListBox1->Count(), 0);
    for (int k = 0; k < 8; ++k)
        EXPECT_FALSE(form->Panel[k]->Enabled());
    // A field left while no frame is selected writes into no frame.
    Type(form, 0, "abc");
    EXPECT_TRUE(Errors().isEmpty());
    form->bitbtn1Click(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(Read(CAN_Rec_Info_File), QByteArray("<Receive_Frames_Info />\n<!--SW_VERSION = 1.201-->\n"));
}

TEST_F(ByteMapsTest, DamagedMapsAreReportedWithTheirNameAndKept)
{
    Write(CAN_Rec_Frames_File, Rec_Frames);
    const std::pair<QByteArray, QString> files[] = {
        // A hand-edited position beyond the memory is not cut to 16 bits.
        {"<Receive_Frames_Info><row B1=\"70000\" B2=\"1\" B3=\"1\" B4=\"1\" B5=\"1\" B6=\"1\" B7=\"1\" B8=\"1\"/>"
         "</Receive_Frames_Info>",
         "CAN_Rec_Info.xml: row 1: B1 = \"70000\""},
        {"<Receive_Frames_Info><row B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" B5=\"5\" B6=\"6\" B7=\"7\" B8=\"8\"/>"
         "<row B1=\"9\" B2=\"x\" B3=\"1\" B4=\"1\"/></Receive_Frames_Info>",
         "CAN_Rec_Info.xml: row 2: B2 = \"x\""},
        {"<Receive_Frames_Info><row B1=\"1\"/></Receive_Frames_Info>",
         "CAN_Rec_Info.xml: row 1: the attribute \"B2\" is missing"},
        {"<Other/>", "CAN_Rec_Info.xml: not a byte map file"},
        {"<Receive_Frames_Info><row", "CAN_Rec_Info.xml"},
    };
    for (const auto &[bytes, message] : files) {
        Write(CAN_Rec_Info_File, bytes);
        TF_Rec_Info *form = Show(F_Rec_Info);
        ASSERT_EQ(Errors().size(), 1) << bytes.constData();
        EXPECT_TRUE(Errors()[0].contains(message)) << Errors()[0].toStdString();
        EXPECT_EQ(form->ListBox1->Count(), 2);
        Boxes.Answers = {mrNo};
        form->bitbtn1Click(nullptr);
        EXPECT_EQ(Read(CAN_Rec_Info_File), bytes);
        EXPECT_EQ(form->ModalResult(), mrNone);
    }
    // The rows read before the damage stay.
    Write(CAN_Rec_Info_File, files[1].first);
    TF_Rec_Info *form = Show(F_Rec_Info);
    EXPECT_EQ(form->Edit[7]->Text(), QStringLiteral("8"));
}

} // namespace
