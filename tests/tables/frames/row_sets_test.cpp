// Random row sets in every frame table dialog: whatever OK accepts builds
// the device image (and the EDS file of the CANopen edition), and the values
// each dialog must refuse never pass OK.

#include "frames_fixture.h"

#include "../table_row_sets.h"

#include "app/project/pargen_values.h"
#include "export/eds_file.h"
#include "image/build/bin_configuration.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_frame_forms.h"
#include "tables/frames/dnet_form.h"
#include "tables/frames/j1939_forms.h"
#include "tables/frames/nmea_forms.h"
#include "tables/frames/pdo_access_form.h"
#include "tables/frames/sdo_forms.h"

#include <QDir>
#include <set>

namespace {

using row_sets::TMust_Refuse;
using row_sets::TRow_Set_Case;

// Each test opens a project of one converter edition and then hands Run a dialog, the file it
// writes, the values it must refuse and good rows to start from. Run adds Build_All, so that rows
// accepted by OK are also put through the image builder.
class FrameRowSets : public FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // Name first, then folder: TearDown takes them back by index.
        FSaved = {Project_Name, Project_Folder};
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Folder.FilePath(QStringLiteral("PROJECTS/Plant"));
        // mkpath also creates the missing parents, so the project folder that receives export.eds
        // exists as well.
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
    }
    void TearDown() override
    {
        Project_Name = FSaved[0];
        Project_Folder = FSaved[1];
        Set_Files();
        FramesTest::TearDown();
    }
    void Open_Project(int type)
    {
        Converter_Type = type;
        Set_Files();
        // Comes last, because ParGen_File has to name this project's file before the default
        // parameters are written to it.
        TParGen_Values().Save_ParGen(ParGen_File, type);
    }
    void Build_All()
    {
        Create_Bin_Configuration();
        Save_Bin_Files();
        if (Converter_Type == converter::CANopen)
            Write_EDS_File(Project_Folder + QStringLiteral("/export.eds"));
    }
    // The case is taken by value, so Build and Good_Rows can be filled in here and the tests leave
    // them out. Good rows are given one for each table of the dialog, in the order of its pages.
    void Run(TRow_Set_Case c, std::vector<QStringList> good)
    {
        c.Build = [this] { Build_All(); };
        c.Good_Rows = std::move(good);
        row_sets::TRow_Set_Runner(c).Run(Boxes);
    }

private:
    std::vector<QString> FSaved;
};

// Returns a function that creates the dialog when it is first asked for. It holds a reference to
// the instance, which must outlive it, as the global dialog holders passed here do.
template <class Form>
std::function<TTable_Editor_Form *()> Dialog(TFormOnDemand<Form> &instance)
{
    return [&instance]() -> TTable_Editor_Form * {
        if (!instance.Existing())
            instance.Create();
        return instance;
    };
}

// Texts that a column of whole numbers from 0 upwards must refuse; -1 and 1.5 are numbers, but not
// ones such a column can take.
const QStringList Not_A_Number = {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("1.5")};

TEST_F(FrameRowSets, CANFrames)
{
    Open_Project(converter::CAN);
    // A refusal entry gives the table, counted from 0, the column, counted from 1, and the bad
    // texts: here column 3, Dimension, refuses 9 and 0, the neighbours of 1 to 8. The file is
    // given as a function, so the path is read when it is needed.
    Run({"CAN receive frames", Dialog(FCAN_Rec_Frames), [] { return CAN_Rec_Frames_File; }, nullptr,
         {{0, 1, {QStringLiteral("abc"), QStringLiteral("-1")}}, {0, 3, {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("abc")}}}},
        {{"0x123", "2.0A (11 bits)", "3", "1000", "temp"}});
    Run({"CAN send frames", Dialog(FCAN_Send_Frame), [] { return CAN_Send_Frames_File; }, nullptr,
         {{0, 1, {QStringLiteral("abc"), QStringLiteral("-1")}}, {0, 3, {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("abc")}}}},
        {{"2047", "2.0A (11 bits)", "2", "On Data Change", "300", ""}});
}

TEST_F(FrameRowSets, CANopenSDOAndPDOTables)
{
    Open_Project(converter::CANopen);
    // The second row's Index 8193 is 0x2001, so both spellings of a number are used. Its size of 4
    // needs all four addresses, while the first row needs two.
    Run({"SDO server", Dialog(FSet_SDO_Server_Access), [] { return SDO_Server_CANopen_File; }, nullptr,
         {{0, 1, Not_A_Number}, {1, 1, Not_A_Number}}},
        {{"0x2000", "1", "2", "10", "11", "", "", "T"}, {"8193", "2", "4", "20", "21", "22", "23", ""}});
    // Device IDs run from 1 to 127, so 0 and 128 are the nearest bad values. The write row has one
    // cell more than the read row, the "Y" of On Change before the addresses.
    Run({"SDO client", Dialog(FSet_SDO_Client_Access), [] { return SDO_Client_CANopen_File; }, nullptr,
         {{0, 1, {QStringLiteral("0"), QStringLiteral("128"), QStringLiteral("abc")}},
          {1, 1, {QStringLiteral("0"), QStringLiteral("128"), QStringLiteral("abc")}}}},
        {{"3", "0x6000", "1", "1", "100", "30", "", "", "", ""}, {"3", "0x6200", "1", "1", "50", "Y", "40", "", "", "", ""}});
    Run({"PDO", Dialog(FSet_PDO_Access), [] { return PDO_CANopen_File; }, nullptr, {{0, 1, Not_A_Number}, {1, 1, Not_A_Number}}},
        {{"0x181", "3", "10", "11", "12", "", "", "", "", "9999", "0", "temp in"},
         {"385", "2", "5998", "5999", "", "", "", "", "", "", "100000000", "Y", "out"}});
}

TEST_F(FrameRowSets, DeviceNetNetwork)
{
    Open_Project(converter::DeviceNet_Master);
    // An empty text must be refused in columns 2 and 3 but is not listed for column 1, where an
    // empty ID ends the table instead of being an error.
    Run({"DeviceNet network", Dialog(FDNet), [] { return DNETM_Net_File; }, nullptr,
         {{0, 1, {QStringLiteral("64"), QStringLiteral("-1"), QStringLiteral("abc")}},
          {0, 2, {QStringLiteral("65536"), QStringLiteral("abc"), QString()}},
          {0, 3, {QStringLiteral("65536"), QStringLiteral("abc"), QString()}}}},
        {{"1", "10", "20"}});
}

TEST_F(FrameRowSets, J1939PGNTables)
{
    Open_Project(converter::J1939);
    // 512 would become 0 if it were cut to eight bits before the check, so it catches a range test
    // made too late.
    Run({"J1939 receive", Dialog(FReceiveJ1939), [] { return J1939_Rec_Frames_File; }, nullptr,
         {{0, 1, {QStringLiteral("2"), QStringLiteral("512"), QStringLiteral("zz")}}}},
        {{"1", "65226", "239", "Y", "2", "20", "N", "N", "1000", ""}});
    Run({"J1939 transmit", Dialog(FTransmitJ1939), [] { return J1939_Send_Frames_File; }, nullptr,
         {{0, 1, {QStringLiteral("8"), QStringLiteral("-1"), QStringLiteral("abc")}},
          {0, 2, {QStringLiteral("2"), QStringLiteral("247"), QStringLiteral("zz")}}}},
        {{"6", "0", "65226", "3", "8", "N", "N", "Y", "100", ""}});
}

TEST_F(FrameRowSets, NMEA2000PGNTables)
{
    Open_Project(converter::NMEA2000);
    // No value is listed as one to refuse, so this run covers only the rule that accepted rows
    // must build.
    Run({"NMEA receive", Dialog(FReceiveNMEA), [] { return NMEA_Rec_Frames_File; }, nullptr, {}},
        {{"127250", "239", "N", "N", "", "", "Y", ""}});
    Run({"NMEA transmit", Dialog(FTransmitNMEA), [] { return NMEA_Send_Frames_File; }, nullptr,
         {{0, 1, {QStringLiteral("8"), QStringLiteral("-1"), QStringLiteral("abc")}},
          {0, 3, {QStringLiteral("240"), QStringLiteral("abc")}}}},
        {{"2", "127488", "0", "N", "Y", "10", "On Timer", "250", "engine"}});
}

} // namespace

namespace {

// The byte maps of the CAN frames: random positions typed into the byte
// fields of random frames; whatever OK accepts builds the image, and an
// accepted receive map never holds a position twice.
TEST_F(FrameRowSets, CANByteMaps)
{
    Open_Project(converter::CAN);
    // The frames are written straight to the file, as the map dialog only lists them. Frames 1 and
    // 3 share COB-ID 100, so their maps can be told apart only by their place in the list, and
    // frame 2 uses just three of the eight byte fields.
    Write(CAN_Rec_Frames_File,
          "<PROFINET_to_Receive_CAN><Receive_Frames>"
          "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
          "<row Cob_Id=\"0x200\" Type=\"2.0B (29 bits)\" Dimension=\"3\" TimeOut=\"0\" Mnemonic=\"\"/>"
          "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
          "</Receive_Frames></PROFINET_to_Receive_CAN>");
    Write(CAN_Send_Frames_File,
          "<PROFINET_to_Send_CAN><Send_Frames>"
          "<row Cob_Id=\"0x300\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"On Timer\" Timer_Send=\"100\" Mnemonic=\"\"/>"
          "<row Cob_Id=\"0x301\" Type=\"2.0A (11 bits)\" Dimension=\"2\" Send_Type=\"On Timer\" Timer_Send=\"100\" Mnemonic=\"\"/>"
          "</Send_Frames></PROFINET_to_Send_CAN>");
    // Mixes usable positions with empty, negative and non-numeric texts, hex in both spellings and
    // a leading blank. 65535 is also the number that stands for a byte without a position in the
    // check below.
    const QStringList values = {"0", "1", "2", "7", "10", "100", "5999", "6000", "none", "", "-1", "abc", "0x10",
                                "$ff", " 12", "65535"};
    // An unset variable reads as 0, so the seed is 7 and every plain run repeats the same
    // sequence. ROW_SETS_SEED gives another one.
    std::mt19937 rng(7 + unsigned(qEnvironmentVariableIntValue("ROW_SETS_SEED")));
    // Unset or 0 still means 150 rounds for each direction; a scale of 4 makes 600.
    const int iterations = 150 * std::max(1, qEnvironmentVariableIntValue("ROW_SETS_SCALE"));
    for (bool receive : {true, false}) {
        TCAN_Byte_Map_Form *form = nullptr;
        if (receive) {
            if (!F_Rec_Info)
                F_Rec_Info.Create();
            form = F_Rec_Info;
        } else {
            if (!F_Sen_Info)
                F_Sen_Info.Create();
            form = F_Sen_Info;
        }
        const QString file = receive ? CAN_Rec_Info_File : CAN_Send_Info_File;
        int accepted = 0, refused = 0;
        for (int it = 0; it < iterations; ++it) {
            // Without a saved map each round starts afresh instead of from the map accepted before
            // it.
            QFile::remove(file);
            form->SetModalResult(mrNone);
            form->FormShow(nullptr);
            Boxes.Calls.clear();
            // From 0 to 5 edits, so an untouched map is put through OK as well.
            const int typed = int(rng() % 6);
            for (int k = 0; k < typed; ++k) {
                form->ListBox1->SetItemIndex(int(rng() % unsigned(form->ListBox1->Count())));
                // The handler is called by hand after the selection is set, so that the text typed
                // next goes to the newly chosen frame.
                form->ListBox1Click(nullptr);
                TEdit *edit = form->Edit[rng() % 8];
                edit->SetText(values[int(rng() % unsigned(values.size()))]);
                // No focus moves in the test, so the handler that follows typing is called
                // directly, if there is one.
                if (edit->OnExit)
                    edit->OnExit(edit);
            }
            form->bitbtn1Click(nullptr);
            if (form->ModalResult() != mrOk) {
                ++refused;
                continue;
            }
            ++accepted;
            if (receive) {
                // One set serves all frames, because a position may be taken only once in the
                // whole map. Bytes at 65535 are passed over, as any number of them may be
                // unassigned.
                std::set<int> used;
                for (const auto &frame : form->Data_arr.Data)
                    for (int b = 0; b < frame.Dim && b < 8; ++b)
                        if (frame.Pos[size_t(b)] != 65535) {
                            EXPECT_TRUE(used.insert(frame.Pos[size_t(b)]).second)
                                << "position " << frame.Pos[size_t(b)] << " taken twice (iteration " << it << ")";
                        }
            }
            try {
                Create_Bin_Configuration();
                Save_Bin_Files();
            } catch (const std::exception &e) {
                ADD_FAILURE() << (receive ? "receive" : "send") << " map: the build refuses what OK took: " << e.what()
                              << " (iteration " << it << ")";
                return;
            }
            // A repeated position does not stop the test by itself; this ends it at the first bad
            // round, before further rounds bury the message.
            if (HasFailure())
                return;
        }
        // Guards against a run that proves nothing because nearly everything was refused: of 150
        // rounds more than 15 must be accepted.
        EXPECT_GT(accepted, iterations / 10) << (receive ? "receive" : "send");
        if (receive) {
            // Asked of the receive map only, so a send map that accepts every round passes.
            EXPECT_GT(refused, 0);
        }
    }
}

} // namespace
