// Data record walk, value information and the wired response frame.
#include "mbus/scan/record_decoder.h"
#include "mbus/scan/scan_report.h"
#include "mbus/scan/value_decoder.h"
#include "mbus/scan/wired_frame.h"
#include "platform/rtl/formatsettings.h"
#include "scan_notices.h"
#include "scan_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one walk leaves behind. Result starts at -1, a value the walks below don't return, so a 0
// or 1 is known to come from the decoder.
struct TDecoded
{
    TVariableList List;
    int Result = -1;
    int Errors = 0;
};

// Runs a fresh decoder over a bare record area, without frame or header, so Errors counts this
// walk alone. The list outlives the decoder, which is gone when the caller reads the variables.
TDecoded Walk(const std::vector<uint8_t> &area, bool wireless = false)
{
    TRecordDecoder d;
    d.Wireless = wireless;
    TDecoded r;
    // The decoder takes the index of the last byte, not the length, hence size - 1.
    r.Result = d.Decode_Records(r.List, int(area.size()) - 1, area.data());
    r.Errors = d.Errors;
    return r;
}

// The worked frame: meter 5, ID 12345678, ABB, version 1, water, three records.
const char *kWorkedFrame =
    "68 1F 1F 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29 5E 16";

TEST(MBusWiredFrame, WorkedFrameDecodesHeaderAndThreeVariables)
{
    FormatSettingsGuard guard(Dot_Settings());
    const auto f = Hex(kWorkedFrame);
    ASSERT_EQ(Classify_Answer(f.data(), int(f.size())), TAnswerKind::LongFrame);
    TSlaveMBusList list;
    TRecordDecoder decoder;
    // Index -1 asks for a new slave; the result gives its place in the list, 0 for the first.
    const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, f.data(), int(f.size()));
    ASSERT_EQ(r.Index, 0);
    // Complete is 1 because no 1F record at the end announces more frames.
    EXPECT_EQ(r.Complete, 1);
    const TSlave_MBus &s = *list[0];
    EXPECT_EQ(s.Primary_Addresss, 5);
    EXPECT_EQ(s.Secondary_Addresss, "12345678");
    // 42 04 is 0x0442 = 1090, which packs three letters in five bits each: 1090 = 1 * 1024 + 2 *
    // 32 + 2, so A, B, B.
    EXPECT_EQ(s.Manufacture, 1090);
    EXPECT_EQ(s.descManufacture, "ABB");
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.Medium, 7);
    EXPECT_EQ(s.descmedium, "Water");
    ASSERT_EQ(s.List_Var.size(), 3u);

    // A is the raw number before scaling, Tot the data bytes in the order received, and Value the
    // scaled text.
    struct TRow { const char *DataField, *Desc, *Value; int Type; int32_t A; const char *Tot, *Dif; };
    // 39 30 00 00 is 0x3039 = 12345, and VIF 13 scales by 10^-3 to 12.345. 01 01 is 257, and VIF
    // 5A scales by 10^-1 to 25.7. In the date, 1E is minute 30 and 0E hour 14; AF 29 holds day 15
    // (AF & 1F), month 9 (29 & 0F) and year 21, whose low three bits are the top of AF (5) and
    // whose high bits are the top of 29 (2 * 8).
    const TRow rows[] = {
        {"32 Bit Integer", "Volume m3", "12.345", 2, 12345, "39300000", "$04"},
        {"16 Bit Integer", "Flow Temperature \u00B0C", "25.7", 12, 257, "0101", "$02"},
        {"32 Bit Integer", "Time Point Date and Time (Type F)", "15/09/21 14:30", 20, 0x29AF0E1E, "1E0EAF29", "$04"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TVariable_MBus &v = *s.List_Var[size_t(i)];
        EXPECT_EQ(v.DataFieldStr, rows[i].DataField);
        EXPECT_EQ(v.Desc_Type_Data, QString::fromUtf8(rows[i].Desc));
        EXPECT_EQ(v.ValueStr(), rows[i].Value);
        EXPECT_EQ(v.type_data, rows[i].Type);
        EXPECT_EQ(v.dato_A, rows[i].A);
        EXPECT_EQ(v.totdati(), rows[i].Tot);
        EXPECT_EQ(v.DIF, rows[i].Dif);
        EXPECT_EQ(v.FunctionFieldStr, "Istantaneous value");
        EXPECT_EQ(v.storage_number, 0);
        EXPECT_EQ(v.tarif, 0);
        EXPECT_EQ(v.device, 0);
        EXPECT_EQ(v.DIFE, "");
        EXPECT_EQ(v.VIFE, "");
        EXPECT_EQ(v.Type_Data_Vife, 0);
        // The flag is true for wired records too. It is false for the placeholders that stand for
        // radio idle fillers.
        EXPECT_TRUE(v.Real_Wireless_Var);
        EXPECT_TRUE(v.Enable);
    }
}

TEST(MBusWiredFrame, DecimalSeparatorComesFromTheLocale)
{
    TFormatSettings s = Dot_Settings();
    s.DecimalSeparator = u',';
    FormatSettingsGuard guard(s);
    // The record is the volume of the worked frame, so the separator is the one thing that differs
    // from 12.345.
    const auto r = Walk(Hex("04 13 39 30 00 00"));
    ASSERT_EQ(r.List.size(), 1u);
    EXPECT_EQ(r.List[0]->ValueStr(), "12,345");
}

// Values and data bytes are kept as numbers and written out when read. The
// text must be the one decoding would have made: with the decimal separator
// of the moment of decoding, every data length, and the same for every
// reader (the variable, the report file).
TEST(MBusWiredFrame, TextsWrittenOnReadMatchTheDecodedRecord)
{
    // Decoding runs under a comma and reading under a dot. If a text were formatted with the
    // separator in force when it is read, the values below would show a dot.
    TFormatSettings comma = Dot_Settings();
    comma.DecimalSeparator = u',';
    TSlaveMBusList list;
    // Decode_Records fills a bare variable list, but the report writer takes slaves, so a slave is
    // made by hand to own the variables.
    list.push_back(std::make_unique<TSlave_MBus>());
    {
        // The guard and the decoder both end with this block, before any text is read.
        FormatSettingsGuard guard(comma);
        TRecordDecoder d;
        // Nine records, in the order of the rows below: 32-bit integer, 32-bit real, 12-digit BCD,
        // 64-bit integer, variable-length binary, date and time, ASCII text, a record with no
        // data, and a 4-digit BCD number with a sign.
        const auto area = Hex("04 13 39 30 00 00  05 13 00 00 C8 42  0E 13 56 34 12 90 78 56 "
                              "07 13 01 02 03 04 05 06 07 08  0D 13 E9 01 02 03 04 05 06 07 08 09 "
                              "04 6D 1E 0E AF 29  0D 78 03 41 42 43  00 13  1A 13 71 F3");
        ASSERT_EQ(d.Decode_Records(list[0]->List_Var, int(area.size()) - 1, area.data()), 1);
    }
    FormatSettingsGuard dot(Dot_Settings());
    struct TRow { const char *Value, *Tot; };
    // 00 00 C8 42 is the real 100, scaled by 10^-3 to 0,1. The 64-bit integer is
    // 578437695752307201; scaled, it keeps 15 digits and loses the final 201. In 71 F3 the high
    // nibble F is a minus sign and 371 the number.
    const TRow rows[] = {
        {"12,345", "39300000"},
        {"0,1", "0000C842"},
        {"567890123,456", "563412907856"},
        {"578437695752307", "0102030405060708"},
        {"0", "010203040506070809"},
        {"15/09/21 14:30", "1E0EAF29"},
        {"CBA", "414243"},
        {"0", ""},
        {"-0,371", "71F3"},
    };
    const TVariableList &vars = list[0]->List_Var;
    // Must hold before the loop, which uses one index for both the rows and the variables.
    ASSERT_EQ(vars.size(), std::size(rows));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.xml"));
    Save_XML_File_DLL(file, list);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const TVariable_MBus &v = *vars[i];
        EXPECT_EQ(v.ValueStr(), rows[i].Value);
        EXPECT_EQ(v.totdati(), rows[i].Tot);
        // Qt compares a null string equal to an empty one, so the row without data bytes needs
        // this check of its own: its text is empty but not null.
        EXPECT_FALSE(v.totdati().isNull());
        // A copy of the variable reads the same.
        const TVariable_MBus copy = v;
        EXPECT_EQ(copy.ValueStr(), rows[i].Value);
        EXPECT_EQ(copy.totdati(), rows[i].Tot);
        // This looks for the text anywhere in the report. It shows that the value was written, not
        // which record it belongs to.
        EXPECT_TRUE(report.contains(QStringLiteral("<Value>%1</Value>").arg(QLatin1String(rows[i].Value))));
        EXPECT_TRUE(report.contains(QStringLiteral("<DATA>$%1</DATA>").arg(QLatin1String(rows[i].Tot))));
    }
    // A radio idle filler carries neither a value nor data bytes.
    const auto filler = Walk(Hex("2F"), true);
    ASSERT_EQ(filler.List.size(), 1u);
    // Null, not merely empty: that is how a placeholder differs from the record without data
    // above.
    EXPECT_TRUE(filler.List[0]->ValueStr().isNull());
    EXPECT_TRUE(filler.List[0]->totdati().isNull());
}

TEST(MBusWiredFrame, FollowUpFrameAddsToTheSameSlave)
{
    FormatSettingsGuard guard(Dot_Settings());
    // The area ends in 1F, which announces more records in a following frame.
    const auto f1 = Hex("68 16 16 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 1F AA 16");
    const auto f2 = Hex("68 13 13 68 08 05 72 78 56 34 12 42 04 01 07 2B 00 00 00 02 5A 01 01 6A 16");
    // Frames are checked before decoding, so a slip in a hand-written checksum shows up here and
    // not as a wrong variable.
    ASSERT_TRUE(Is_Valid_Long_Frame(f1.data(), int(f1.size())));
    ASSERT_TRUE(Is_Valid_Long_Frame(f2.data(), int(f2.size())));
    TSlaveMBusList list;
    TRecordDecoder decoder;
    const TWiredDecode a = Decode_Wired_Frame(list, decoder, -1, f1.data(), int(f1.size()));
    EXPECT_EQ(a.Complete, 0);
    // Passing the index of the first result instead of -1 continues that slave, so no second one
    // is added.
    const TWiredDecode b = Decode_Wired_Frame(list, decoder, a.Index, f2.data(), int(f2.size()));
    EXPECT_EQ(b.Index, a.Index);
    EXPECT_EQ(b.Complete, 1);
    ASSERT_EQ(list.size(), 1u);
    // One variable from each frame, in the order the frames came.
    ASSERT_EQ(list[0]->List_Var.size(), 2u);
    EXPECT_EQ(list[0]->List_Var[0]->Desc_Type_Data, "Volume m3");
    EXPECT_EQ(list[0]->List_Var[1]->ValueStr(), "25.7");
}

// The decoded texts share storage blocks with the texts of other records and
// other frames. Each must behave as a string of its own: it outlives the
// decoder, a change to one leaves the others alone, and the texts of many
// frames (many blocks) all keep their values.
TEST(MBusWiredFrame, DecodedTextsStayIndependentStrings)
{
    FormatSettingsGuard guard(Dot_Settings());
    const auto f = Hex(kWorkedFrame);
    TSlaveMBusList list;
    {
        TRecordDecoder decoder;
        // With index -1 every decode adds a slave, even though the meter's address is the same
        // each time, so the index equals i.
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(Decode_Wired_Frame(list, decoder, -1, f.data(), int(f.size())).Index, i);
    }
    ASSERT_EQ(list.size(), 300u);
    // A copy taken before the change keeps the old text; the changed string
    // does not write into its neighbours' characters.
    TVariable_MBus &first = *list[0]->List_Var[0];
    // A reference, not a copy: the write below changes the variable in the list itself.
    TVariable_MBus &stamped = *list[0]->List_Var[2];
    const QString before = stamped.Value_Text;
    // Qt strings share their characters until one of them is written to. This write must give
    // stamped its own characters, while before and the same variable of slave 1 keep the old text.
    stamped.Value_Text[0] = u'2';
    QString data = first.totdati();
    // Appending needs room behind the last character. If data grew in place, it would run into
    // whatever text lies next to it, hence the checks on the neighbouring values that follow.
    data.append(u"FFFF");
    EXPECT_EQ(before, "15/09/21 14:30");
    EXPECT_EQ(stamped.ValueStr(), "25/09/21 14:30");
    EXPECT_EQ(list[1]->List_Var[2]->ValueStr(), "15/09/21 14:30");
    EXPECT_EQ(data, "39300000FFFF");
    EXPECT_EQ(first.totdati(), "39300000");
    EXPECT_EQ(first.ValueStr(), "12.345");
    EXPECT_EQ(list[0]->List_Var[1]->totdati(), "0101");
    EXPECT_EQ(list[0]->List_Var[1]->ValueStr(), "25.7");
    // The date text has no fixed expected value, so it is compared between two slaves.
    EXPECT_EQ(list[0]->List_Var[1]->datagiorno(), list[1]->List_Var[0]->datagiorno());
    // Frees the strings in another order than they were made.
    for (size_t i = 0; i < list.size(); i += 2)
        list[i]->Destry();
    // Slave 1 is one of the survivors, which is why it can serve as the reference for datagiorno
    // in this loop.
    for (size_t i = 1; i < list.size(); i += 2) {
        SCOPED_TRACE(i);
        const TSlave_MBus &s = *list[i];
        EXPECT_EQ(s.Secondary_Addresss, "12345678");
        EXPECT_EQ(s.descManufacture, "ABB");
        ASSERT_EQ(s.List_Var.size(), 3u);
        EXPECT_EQ(s.List_Var[0]->totdati(), "39300000");
        EXPECT_EQ(s.List_Var[0]->ValueStr(), "12.345");
        EXPECT_EQ(s.List_Var[1]->totdati(), "0101");
        EXPECT_EQ(s.List_Var[1]->ValueStr(), "25.7");
        EXPECT_EQ(s.List_Var[2]->ValueStr(), "15/09/21 14:30");
        EXPECT_EQ(s.List_Var[2]->datagiorno(), list[1]->List_Var[0]->datagiorno());
        EXPECT_FALSE(s.List_Var[2]->datagiorno().isEmpty());
        EXPECT_FALSE(s.List_Var[2]->tempo().isEmpty());
    }
    Clear_Slave_List(list);

    // Hundreds of fillers in one radio telegram: each placeholder carries the
    // date and time, far more strings than characters in the block.
    std::vector<uint8_t> fillers(700, 0x2F);
    // Not const, because the list is cut down below.
    auto r = Walk(fillers, true);
    ASSERT_EQ(r.List.size(), 700u);
    // A copy taken from the last placeholder, which the resize then destroys. The text must
    // outlive the record it came from.
    const QString date = r.List[699]->datagiorno();
    // Drops the second half of the variables; the first half must still read the same date.
    r.List.resize(350);
    for (const auto &v : r.List) {
        EXPECT_EQ(v->datagiorno(), date);
        EXPECT_FALSE(v->Real_Wireless_Var);
    }
}

// A long frame with CI, the rest of its body and the checksum worked out.
std::vector<uint8_t> Long_Frame(uint8_t address, const char *body)
{
    // The two zeros hold the place of the length bytes, which are known once the body is in.
    std::vector<uint8_t> f = {0x68, 0, 0, 0x68, 0x08, address};
    const auto b = Hex(body);
    f.insert(f.end(), b.begin(), b.end());
    // The length counts from the control field on, without the four start bytes: a frame of 35
    // bytes at this point gives 31 = 1F.
    f[1] = f[2] = uint8_t(f.size() - 4);
    uint8_t cs = 0;
    // The checksum is the sum modulo 256 from the control field to the end of the body. It must be
    // taken before the checksum and stop bytes are added.
    for (size_t i = 4; i < f.size(); ++i)
        cs = uint8_t(cs + f[i]);
    f.push_back(cs);
    f.push_back(0x16);
    return f;
}

// Only variable data records are walked. A fixed data structure gives the
// meter with its identification number and status and a note; another CI
// gives the meter by its primary address and a note; neither gives variables.
TEST(MBusWiredFrame, AnswersWithoutVariableRecordsGiveNoVariables)
{
    FormatSettingsGuard guard(Dot_Settings());
    // ID 31415926, access 11, status 04, medium and units C9 08, counter 1
    // 00004321 (BCD), counter 2 0.
    const struct { const char *Body; const char *Secondary; int Status; const char *Note; } rows[] = {
        {"73 26 59 41 31 11 04 C9 08 21 43 00 00 00 00 00 00", "31415926", 4,
         "Fixed data structure: data not decoded"},
        {"77 31 41 59 26 11 04 C9 08 00 00 43 21 00 00 00 00", "31415926", 4,
         "Fixed data structure: data not decoded"},
        {"70 00 04 13 39 30 00 00 04 13 39 30 00 00 04 13 39 30", "", 0,
         "Data structure of CI field $70: data not decoded"},
        {"78 04 13 39 30 00 00 04 13 39 30 00 00 04 13 39 30 00", "", 0,
         "Data structure of CI field $78: data not decoded"},
        {"B8 04 13 39 30 00 00 04 13 39 30 00 00 04 13 39 30 00", "", 0,
         "Data structure of CI field $B8: data not decoded"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Body);
        const auto f = Long_Frame(7, row.Body);
        // The classification looks at the frame and not at the CI field, so these still count as
        // long frames. The choice by CI is made in the decoding.
        ASSERT_EQ(Classify_Answer(f.data(), int(f.size())), TAnswerKind::LongFrame);
        TSlaveMBusList list;
        TRecordDecoder decoder;
        const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, f.data(), int(f.size()));
        ASSERT_EQ(r.Index, 0);
        // The read counts as complete, so nobody waits for a further frame.
        EXPECT_EQ(r.Complete, 1);
        ASSERT_EQ(list.size(), 1u);
        const TSlave_MBus &s = *list[0];
        EXPECT_EQ(s.Primary_Addresss, 7);
        EXPECT_EQ(s.Secondary_Addresss, row.Secondary);
        EXPECT_EQ(s.Status, row.Status);
        // In the variable structure the manufacturer follows the number. Here those bytes are
        // access number and status, and they must not be turned into a manufacturer.
        EXPECT_EQ(s.Manufacture, 0);
        EXPECT_EQ(s.descManufacture, "");
        EXPECT_EQ(s.descmedium, "");
        EXPECT_TRUE(s.List_Var.empty());
        EXPECT_EQ(s.Answer_Note, row.Note);
        // Data that is left undecoded gives a note, not an error.
        EXPECT_EQ(decoder.Errors, 0);
    }

    // The variable structures are walked as before, with no note.
    for (const char *ci : {"72", "76", "7A"}) {
        SCOPED_TRACE(ci);
        const QByteArray body = QByteArray(ci) + " 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01";
        const auto f = Long_Frame(5, body.constData());
        TSlaveMBusList list;
        TRecordDecoder decoder;
        const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, f.data(), int(f.size()));
        ASSERT_EQ(r.Index, 0);
        EXPECT_EQ(list[0]->Secondary_Addresss, "12345678");
        EXPECT_EQ(list[0]->descManufacture, "ABB");
        ASSERT_EQ(list[0]->List_Var.size(), 2u);
        EXPECT_EQ(list[0]->List_Var[1]->ValueStr(), "25.7");
        EXPECT_TRUE(list[0]->Answer_Note.isEmpty());
    }

    // A fixed-structure follow-up frame adds nothing to the read under way
    // and says so on its meter.
    TSlaveMBusList list;
    TRecordDecoder decoder;
    // Ends in 1F, so the read stays open and the next frame continues this slave.
    const auto first = Long_Frame(5, "72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 1F");
    const TWiredDecode a = Decode_Wired_Frame(list, decoder, -1, first.data(), int(first.size()));
    ASSERT_EQ(a.Complete, 0);
    // The follow-up carries another identification number on purpose: the slave must keep the one
    // from its first frame.
    const auto second = Long_Frame(5, "73 26 59 41 31 11 04 C9 08 21 43 00 00 00 00 00 00");
    const TWiredDecode b = Decode_Wired_Frame(list, decoder, a.Index, second.data(), int(second.size()));
    EXPECT_EQ(b.Index, a.Index);
    // Without variable records there is no 1F to ask for more, so the read ends here.
    EXPECT_EQ(b.Complete, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Secondary_Addresss, "12345678");
    EXPECT_EQ(list[0]->List_Var.size(), 1u);
    EXPECT_EQ(list[0]->Answer_Note, "Fixed data structure: data not decoded");
}

TEST(MBusWiredFrame, SecondaryAddressKeepsNoLeadingZeros)
{
    EXPECT_EQ(Secondary_Address_Text(0x00001234), "1234");
    EXPECT_EQ(Secondary_Address_Text(0x44332211), "44332211");
    // Zero still gives two digits, not an empty text.
    EXPECT_EQ(Secondary_Address_Text(0), "00");
}

TEST(MBusWiredFrame, RequestFramesMatchTheLinkLayer)
{
    // Digits of the identification number, highest first, with -1 for a digit that may be anything
    // and is sent as F. Here 3, 0 and six wildcards give the number 30FFFFFF.
    const int mask[8] = {3, 0, -1, -1, -1, -1, -1, -1};
    const int full[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The number goes out low byte first, so 30FFFFFF becomes FF FF FF 30 and 12345678 becomes 78
    // 56 34 12. The four FF after it leave manufacturer, version and medium open. Checksums are
    // sums modulo 256: 7B + 05 = 80, and 40 + FF = 13F, sent as 3F.
    const struct { QByteArray Got; const char *Want; } rows[] = {
        {Frame_SND_NKE(0xFF), "10 40 FF 3F 16"},
        {Frame_SND_NKE(0xFD), "10 40 FD 3D 16"},
        {Frame_SND_NKE(0x05), "10 40 05 45 16"},
        {Frame_REQ_UD2(0x7B, 0x05), "10 7B 05 80 16"},
        {Frame_REQ_UD2(0x5B, 0x05), "10 5B 05 60 16"},
        {Frame_REQ_UD2(0x7B, 0xFD), "10 7B FD 78 16"},
        {Frame_App_Reset(0x73, 0x05), "68 03 03 68 73 05 50 C8 16"},
        {Frame_App_Reset(0x53, 0x05), "68 03 03 68 53 05 50 A8 16"},
        {Frame_App_Reset(0x73, 0xFF), "68 03 03 68 73 FF 50 C2 16"},
        {Frame_Select(0x73, mask), "68 0B 0B 68 73 FD 52 FF FF FF 30 FF FF FF FF EB 16"},
        {Frame_Select(0x73, full), "68 0B 0B 68 73 FD 52 78 56 34 12 FF FF FF FF D2 16"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(r.Got.toHex(' ').toUpper(), QByteArray(r.Want)) << r.Want;
}

TEST(MBusWiredFrame, AnswerClassification)
{
    // The short answers must match in full: a second E5, or a missing 0D at the end of the
    // no-slave answer, makes them Other.
    const struct { const char *Bytes; TAnswerKind Kind; } rows[] = {
        {"E5", TAnswerKind::Ack},
        {"E5 E5", TAnswerKind::Other},
        {"4E 4F 5F 53 4C 41 56 45 0A 0D", TAnswerKind::NoSlave},
        {"4E 4F 5F 53 4C 41 56 45 0A", TAnswerKind::Other},
        {kWorkedFrame, TAnswerKind::LongFrame},
        // wrong checksum
        {"68 1F 1F 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29 5F 16", TAnswerKind::Other},
        // length field disagrees with the datagram (one byte dropped, checksum fixed)
        {"68 1F 1F 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 5E 16", TAnswerKind::Other},
        // the two length bytes differ
        {"68 1F 1E 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29 5E 16", TAnswerKind::Other},
        // no stop byte
        {"68 1F 1F 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29 5E 17", TAnswerKind::Other},
        // too short to hold the fixed header (21 bytes)
        {"68 0F 0F 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 67 16", TAnswerKind::Other},
    };
    for (const auto &r : rows) {
        const auto b = Hex(r.Bytes);
        // The row's bytes are printed on failure, since the rows have no names.
        EXPECT_EQ(Classify_Answer(b.data(), int(b.size())), r.Kind) << r.Bytes;
    }
}

// One block per rule of the walk, each with its own small record area and a trace text that names
// the block in a failure.
TEST(MBusRecordWalk, StructuralCases)
{
    FormatSettingsGuard guard(Dot_Settings());
    {
        SCOPED_TRACE("plain 32-bit record");
        const auto r = Walk(Hex("04 13 10 27 00 00"));
        ASSERT_EQ(r.List.size(), 1u);
        // 10 27 00 00, low byte first, is 0x2710 = 10000.
        EXPECT_EQ(r.List[0]->dato_A, 10000);
        EXPECT_EQ(r.List[0]->totdati(), "10270000");
        EXPECT_EQ(r.List[0]->vifvalue, 0x13);
        // casovif is 0 for an ordinary VIF and 101 for a plain-text unit, as a later block shows.
        EXPECT_EQ(r.List[0]->casovif, 0);
    }
    {
        SCOPED_TRACE("DIFEs: storage, tariff, subunit");
        // The storage number is put together from three bytes: bit 6 of C4 gives 1, the low nibble
        // of 8A gives 10 * 2 = 20, and that of 11 gives 1 * 32, in all 53. The tariff has two bits
        // per DIFE: 0 from 8A and 1 * 4 from 11, so 4.
        const auto r = Walk(Hex("C4 8A 11 13 10 27 00 00"));
        ASSERT_EQ(r.List.size(), 1u);
        const TVariable_MBus &v = *r.List[0];
        EXPECT_EQ(v.storage_number, 53);
        EXPECT_EQ(v.tarif, 4);
        EXPECT_EQ(v.device, 0);
        EXPECT_EQ(v.numdife, 2);
        // Each byte is written with a $ before it and a space after it, also after the last.
        EXPECT_EQ(v.DIFE, "$8A $11 ");
    }
    {
        SCOPED_TRACE("subunit bit of the second DIFE");
        // Bit 6 of a DIFE is one bit of the subunit. It is clear in the first and set in the
        // second, which gives it the weight 2.
        const auto r = Walk(Hex("84 80 40 13 01 00 00 00"));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->device, 2);
    }
    {
        SCOPED_TRACE("1F announces more records");
        const auto r = Walk(Hex("04 13 10 27 00 00 1F"));
        // Result 0 means that more records follow in another frame; 1F itself adds no variable.
        EXPECT_EQ(r.Result, 0);
        EXPECT_EQ(r.List.size(), 1u);
    }
    {
        SCOPED_TRACE("0F manufacturer data ends the walk");
        // The bytes after 0F include a well-formed volume record. It must not show up, because all
        // that follows 0F belongs to the manufacturer.
        const auto r = Walk(Hex("0F 01 02 03 04 13 10 27 00 00"));
        EXPECT_EQ(r.Result, 1);
        EXPECT_TRUE(r.List.empty());
    }
    {
        SCOPED_TRACE("idle fillers: wireless placeholders");
        const auto r = Walk(Hex("2F 2F 04 13 39 30 00 00"), true);
        ASSERT_EQ(r.List.size(), 3u);
        EXPECT_FALSE(r.List[0]->Real_Wireless_Var);
        // A placeholder is not an error: it keeps a place in the list, so the real record stands
        // at index 2.
        EXPECT_FALSE(r.List[0]->errata);
        EXPECT_FALSE(r.List[1]->Real_Wireless_Var);
        EXPECT_TRUE(r.List[2]->Real_Wireless_Var);
    }
    {
        SCOPED_TRACE("idle fillers: nothing in a wired frame");
        // The same bytes as in the block before, but without the wireless flag the fillers leave
        // no trace in the list.
        const auto r = Walk(Hex("2F 2F 04 13 39 30 00 00"), false);
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->ValueStr(), "12.345");
    }
    {
        SCOPED_TRACE("plain-text unit arrives reversed");
        // After VIF 7C come the length 04 and the characters h / 3 m, sent last character first.
        // The final 05 is the data byte.
        const auto r = Walk(Hex("01 7C 04 68 2F 33 6D 05"));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->VIF_ASCII, "m3/h");
        EXPECT_EQ(r.List[0]->casovif, 101);
        EXPECT_EQ(r.List[0]->type_data, 21);
        EXPECT_EQ(r.List[0]->Desc_Type_Data, "Vif in following String: m3/h");
        EXPECT_EQ(r.List[0]->ValueStr(), "5");
    }
    {
        SCOPED_TRACE("LVAR 03: three ASCII characters");
        // The length byte LVAR comes after the value information and before the data: 03 means
        // three characters.
        const auto r = Walk(Hex("0D FD 0C 03 41 42 43 04 13 01 00 00 00"));
        ASSERT_EQ(r.List.size(), 2u);
        EXPECT_EQ(r.List[0]->DataFieldStr, "Variable Length - ASCII String with 3characters");
        EXPECT_EQ(r.List[0]->descdim, "Variable length: ASCII string with 3 characters");
        EXPECT_EQ(r.List[0]->nbyte, 3);
        EXPECT_EQ(r.List[0]->totdati(), "414243");
        EXPECT_EQ(r.List[0]->ValueStr(), "CBA");
        EXPECT_EQ(r.List[0]->Desc_Type_Data, "Model Version");
        // The second record reads correctly only if the walk moved on by LVAR and exactly three
        // characters.
        EXPECT_EQ(r.List[1]->ValueStr(), "0.001");
    }
    {
        SCOPED_TRACE("LVAR C2: two BCD bytes, four digits");
        // In C2 the low nibble counts bytes, and each byte holds two digits. DataFieldStr
        // therefore speaks of 4 digits while descdim writes 2 *2. 45 23 is 2345, scaled to 2.345.
        const auto r = Walk(Hex("0D 13 C2 45 23"));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->DataFieldStr, "Variable Length - Positive BCD Number with 4 digits");
        EXPECT_EQ(r.List[0]->descdim, "Variable length: Positive BCD number with 2 *2 digits");
        EXPECT_EQ(r.List[0]->ValueStr(), "2.345");
    }
    {
        SCOPED_TRACE("LVAR D2: two BCD bytes of a negative number");
        // The sign comes from the LVAR range D0 and up, not from the digits, which are the same as
        // under C2.
        const auto r = Walk(Hex("0D 13 D2 45 23"));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_FALSE(r.List[0]->errata);
        EXPECT_EQ(r.List[0]->ValueStr(), "-2.345");
    }
    {
        SCOPED_TRACE("reserved LVAR is kept with its error");
        // A reserved LVAR gives no data length. It is taken as zero bytes, so the next record
        // starts right after FB and is still read.
        const auto r = Walk(Hex("0D 13 FB 04 13 01 00 00 00"));
        ASSERT_EQ(r.List.size(), 2u);
        EXPECT_TRUE(r.List[0]->errata);
        EXPECT_EQ(r.List[0]->sterror, "Non analizabile");
        EXPECT_EQ(r.List[0]->DataFieldStr, "Variable Length - Reserved");
    }
    {
        SCOPED_TRACE("selection for readout ends the walk");
        // DIF 08 carries no data to read. The valid record behind it is not reached, so the list
        // keeps just the first one.
        const auto r = Walk(Hex("04 13 01 00 00 00 08 13 04 13 01 00 00 00"));
        EXPECT_EQ(r.List.size(), 1u);
    }
    {
        SCOPED_TRACE("VIF 7E ends the walk");
        // Unlike the reserved LVAR, this VIF leaves no entry with an error: the walk ends and the
        // list stays empty.
        const auto r = Walk(Hex("01 7E 05 04 13 01 00 00 00"));
        EXPECT_TRUE(r.List.empty());
    }
    {
        SCOPED_TRACE("DIF 8F with a DIFE is skipped");
        // 8F, its DIFE 00 and the VIF 13 are passed over and the walk goes on, whereas 0F ends it.
        const auto r = Walk(Hex("8F 00 13 04 13 01 00 00 00"));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->ValueStr(), "0.001");
    }
    {
        SCOPED_TRACE("function field and BCD flag");
        // 2C holds the function in bits 4 and 5 (2, minimum) and the data type in the low nibble
        // (C, 8-digit BCD). 00 25 00 00 is 2500, and VIF 06 scales by 10^3.
        const auto r = Walk(Hex("2C 06 00 25 00 00"));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->FunctionFieldStr, "Minimum value");
        EXPECT_TRUE(r.List[0]->Is_BCD);
        EXPECT_EQ(r.List[0]->Desc_Type_Data, "Energy Wh");
        EXPECT_EQ(r.List[0]->ValueStr(), "2500000");
    }
    {
        SCOPED_TRACE("dato_B folds bytes beyond the eighth");
        const auto r = Walk(Hex("07 13 01 02 03 04 05 06 07 08"));
        ASSERT_EQ(r.List.size(), 1u);
        // The eight data bytes are split low half first. The casts compare bit patterns, so the
        // sign of the stored numbers plays no part.
        EXPECT_EQ(uint32_t(r.List[0]->dato_A), 0x04030201u);
        EXPECT_EQ(uint32_t(r.List[0]->dato_B), 0x08070605u);
    }
}

// Records that claim more bytes than the area holds end the walk with an
// error; the records before them stay and nothing past the area is read
// (the sanitizer build checks the reads: each area is an exact-size vector).
TEST(MBusRecordWalk, RecordsRunningPastTheAreaAreRefused)
{
    FormatSettingsGuard guard(Dot_Settings());
    // Kept counts the variables that survive. The first eight rows start with a good record, so
    // the cut falls in the second one; the last two have a single record with too long a chain of
    // extensions.
    const struct { const char *Area; size_t Kept; } rows[] = {
        {"04 13 39 30 00 00 04 13 39", 1},        // data cut short
        {"04 13 39 30 00 00 84", 1},              // DIFE missing
        {"04 13 39 30 00 00 84 80", 1},           // DIFE chain runs out
        {"04 13 39 30 00 00 04", 1},              // VIF missing
        {"04 13 39 30 00 00 04 93", 1},           // VIFE missing
        {"04 13 39 30 00 00 04 7C 05 61 62", 1},  // plain-text unit cut short
        {"04 13 39 30 00 00 0D 13", 1},           // LVAR missing
        {"04 13 39 30 00 00 0D 13 BF 01", 1},     // ASCII string cut short
        {"84 80 80 80 80 80 80 80 80 80 80 80 13 00 00 00 00", 0}, // eleven DIFEs
        {"04 93 80 80 80 80 80 80 80 80 80 80 00 00 00 00 00", 0}, // eleven VIFEs
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Area);
        const auto r = Walk(Hex(row.Area));
        EXPECT_EQ(r.List.size(), row.Kept);
        // Exactly one error: the walk stops at the first bad record and does not try to read on
        // from the middle of it.
        EXPECT_EQ(r.Errors, 1);
    }
}

// The texts and lengths of the LVAR ranges, at their edges; the value of a
// binary or floating-point variable-length field stays 0.
TEST(MBusRecordWalk, VariableLengthTextsByLvar)
{
    FormatSettingsGuard guard(Dot_Settings());
    // The ranges of LVAR with their lowest values and some beyond: 00 text, C0 positive BCD, D1
    // negative BCD, E2 binary, F0 and FA real, FF reserved. An empty text has the value "", while
    // an empty number has the value "0".
    const struct { const char *Record; const char *Text; const char *Desc; int N; const char *Value; } rows[] = {
        {"0D 13 00", "Variable Length - ASCII String with 0characters",
         "Variable length: ASCII string with 0 characters", 0, ""},
        {"0D 13 C0", "Variable Length - Positive BCD Number with 0 digits",
         "Variable length: Positive BCD number with 0 *2 digits", 0, "0"},
        {"0D 13 C1 07", "Variable Length - Positive BCD Number with 2 digits",
         "Variable length: Positive BCD number with 1 *2 digits", 1, "0.007"},
        {"0D 13 D1 07", "Variable Length - Negative BCD Number with 2 digits",
         "Variable length: Negative BCD number with 1 *2 digits", 1, "-0.007"},
        {"0D 13 E2 01 02", "Variable Length - Binary Number with 2 Bytes",
         "Variable length: Binary number with 2 bytes", 2, "0"},
        {"0D 13 F0", "Variable Length - Floating Point Number with 0 Bytes",
         "Variable length: Floating Point number with 0 bytes", 0, "0"},
        {"0D 13 FA 01 02 03 04 05 06 07 08 09 0A", "Variable Length - Floating Point Number with 10 Bytes",
         "Variable length: Floating Point number with 10 bytes", 10, "0"},
        {"0D 13 FF", "Variable Length - Reserved", "Variable length: Reserved", 0, "0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Record);
        const auto r = Walk(Hex(row.Record));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->DataFieldStr, row.Text);
        EXPECT_EQ(r.List[0]->descdim, row.Desc);
        EXPECT_EQ(r.List[0]->nbyte, row.N);
        EXPECT_EQ(r.List[0]->ValueStr(), row.Value);
    }
    // ASCII at the longest length: 191 characters.
    std::vector<uint8_t> area = {0x0D, 0x78, 0xBF};
    for (int i = 0; i < 0xBF; ++i)
        area.push_back(uint8_t('A' + i % 26));
    const auto r = Walk(area);
    ASSERT_EQ(r.List.size(), 1u);
    EXPECT_EQ(r.List[0]->DataFieldStr, "Variable Length - ASCII String with 191characters");
    ASSERT_EQ(r.List[0]->ValueStr().size(), 191);
    // Text is sent last character first, so the byte at i = 190 leads: 190 % 26 = 8, the letter I.
    // The first byte sent, an A, ends up last.
    EXPECT_EQ(r.List[0]->ValueStr().front(), QChar(u'A' + 190 % 26));
    EXPECT_EQ(r.List[0]->ValueStr().back(), QChar(u'A'));
}

TEST(MBusRecordWalk, TenVifesAreAccepted)
{
    FormatSettingsGuard guard(Dot_Settings());
    // 93 announces a VIFE, nine times 80 each announce another, and 00 closes the chain: ten in
    // all. The area with eleven in the test for refused records is over the limit.
    const auto r = Walk(Hex("04 93 80 80 80 80 80 80 80 80 80 00 01 00 00 00"));
    ASSERT_EQ(r.List.size(), 1u);
    EXPECT_EQ(r.Errors, 0);
    EXPECT_EQ(r.List[0]->VIFE, "$80 $80 $80 $80 $80 $80 $80 $80 $80 $00 ");
}

// Each row: DIF, VIF, VIFEs and data of one record -> description, code, group, value.
TEST(MBusValueInformation, ExtensionAndCombinableTables)
{
    FormatSettingsGuard guard(Dot_Settings());
    // Group comes from the first VIF; the extension tables opened by FD and FB all share group 19.
    // Code names the entry in the extension or VIFE table and is 0 where there is none. Correction
    // factors scale the value: 5 under VIF 93 is 0.005, which VIFE 74 (10^-2) turns into 0.00005
    // and 7D (10^3) into 5. Under VIFE 42 two data bytes are a date: 71 23 is day 17, month 3,
    // year 19.
    const struct { const char *Record; const char *Desc; int Code; int Group; const char *Value; } rows[] = {
        {"04 93 3B 39 30 00 00",
         "Volume m3 - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 95, 2, "12.345"},
        {"01 FD 17 05", "Error Flag (Binary)", 18, 19, "5"},
        {"01 FD 97 3B 05",
         "Error Flag (Binary) - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 18, 19, "5"},
        {"02 FB 7A 39 30", "Cum. Max. of Active Power W", 69, 19, "1234.5"},
        {"02 AB FC 01 39 30", "Power W - At Phase L1", 0, 6, "12345"},
        {"02 83 0A 39 30", "Energy Wh - Reserved", 0, 0, "12345"},
        {"02 83 42 71 23", "Energy Wh - Date(/Time) of Begin of First Lower Limit Exceed", 99, 0, "17/03/19"},
        // further rows from the same tables
        {"04 FD 4C 01 00 00 00", "Electric Units Volts", 38, 19, "1000"},
        {"01 FB 1A 05", "Relative Humidity %", 141, 19, "0.5"},
        {"01 FD 10 05", "Customer LOcation", 11, 19, "5"},
        {"01 FD 1D 05", "Responce Delay Time [Bit-Times]", 23, 19, "5"},
        {"01 FB 21 05", "Volume 0,1 Feet 3", 55, 19, "5"},
        {"01 FD 23 05", "Reserved", 0, 19, "5"},
        {"01 93 74 05", "Volume m3 - Moltiplicative Correction Factor: 10^(-2)", 103, 2, "0.00005"},
        {"01 93 7D 05", "Volume m3 - Multiplicative Cerrection Factor: 10^(3)", 105, 2, "5"},
        {"01 93 79 05", "Volume m3 - Additive Correction Constant: 10^(-2) * Unit of VIF", 104, 2, "0.00005"},
        {"01 93 55 05", "Volume m3 - Duration 01 of Last Lower Limit Exceed", 100, 2, "0.005"},
        {"01 93 66 05", "Volume m3 - Duration 02 of Last", 101, 2, "0.005"},
        {"01 93 A2 3B 05",
         "Volume m3 - Per Hour - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 72, 2, "0.005"},
        {"01 FB 58 05", "Flow Temperature \u00B0F", 63, 19, "0.005"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Record);
        const auto r = Walk(Hex(row.Record));
        ASSERT_EQ(r.List.size(), 1u);
        const TVariable_MBus &v = *r.List[0];
        EXPECT_EQ(v.Desc_Type_Data, QString::fromUtf8(row.Desc));
        EXPECT_EQ(v.Type_Data_Vife, row.Code);
        EXPECT_EQ(v.type_data, row.Group);
        EXPECT_EQ(v.ValueStr(), row.Value);
    }
}

TEST(MBusValueInformation, TimePointsAndSpecialVifs)
{
    FormatSettingsGuard guard(Dot_Settings());
    // The length of the data picks the time format: two bytes for a date, three for a time, four
    // for date and time, six for the extended form. There the hour byte 23 holds hour 3 in its low
    // five bits and weekday 1, Monday, in the top three. One byte fits no format and stays the
    // number 7. The largest 64-bit integer times 10^3 is cut to 15 digits and written with an
    // exponent.
    const struct { const char *Record; const char *Desc; int Group; const char *Value; } rows[] = {
        {"04 6D 1E 0E AF 29", "Time Point Date and Time (Type F)", 20, "15/09/21 14:30"},
        {"04 6C 1E 0E AF 29", "Time Point Date and Time (Type F)", 20, "15/09/21 14:30"},
        {"02 6C AF 29", "Time Point Date (Type G)", 20, "15/09/21"},
        {"03 6C 05 04 03", "Time Point Extended Time Point (Type J)", 20, "03:04:05"},
        {"06 6D 05 04 23 AF 29 00", "Time Point Extended Date and Time Point (Type I)", 20, "Monday 15/09/21 03:04:05"},
        {"01 6D 07", "", 20, "7"},
        {"02 7F 39 30", "Manufacturer Specific", 65535, "12345"},
        {"01 6F 07", "", 65535, "7"},
        {"01 22 07", "On Time Hours", 4, "7"},
        {"01 76 07", "Actuality Duration Hours", 18, "7"},
        {"05 13 00 00 C0 3F", "Volume m3", 2, "0.0015"},
        {"05 2B 00 00 C0 7F", "Power W", 6, "NAN"},
        {"05 2B 00 00 80 7F", "Power W", 6, "INF"},
        {"01 13 FF", "Volume m3", 2, "-0.001"},
        {"07 06 FF FF FF FF FF FF FF 7F", "Energy Wh", 0, "9.22337203685478E21"},
        {"01 10 01", "Volume m3", 2, "1E-6"},
        {"0A 13 45 F3", "Volume m3", 2, "-0.345"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Record);
        const auto r = Walk(Hex(row.Record));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->Desc_Type_Data, row.Desc);
        EXPECT_EQ(r.List[0]->type_data, row.Group);
        EXPECT_EQ(r.List[0]->ValueStr(), row.Value);
    }
}

// A plain-text unit only names the unit, which follows the description; the
// data field carries the value, read as under any other VIF, and further
// VIFEs still scale it.
TEST(MBusValueInformation, PlainTextUnitKeepsTheNumberOfTheDataField)
{
    FormatSettingsGuard guard(Dot_Settings());
    // The unit length and its characters stand between the VIF and any VIFE. In the %RH row FC
    // announces a VIFE, 03 48 52 25 is the unit, and 75 comes after it: 1D 02 is 541, times 10^-1
    // is 54.1. With an empty unit the description loses its colon as well.
    const struct { const char *Record; const char *Unit; const char *Desc; const char *Value; int Code; } rows[] = {
        // 8-digit BCD counter 3571, unit "pcs"
        {"0C 7C 03 73 63 70 71 35 00 00", "pcs", "Vif in following String: pcs", "3571", 0},
        // 32-bit integer 541 with VIFE 75h (x 10^-1), unit "%RH"
        {"04 FC 03 48 52 25 75 1D 02 00 00", "%RH",
         "Vif in following String: %RH - Moltiplicative Correction Factor: 10^(-1)", "54.1", 103},
        // 16-bit integer -2
        {"02 7C 01 43 FE FF", "C", "Vif in following String: C", "-2", 0},
        // 32-bit real 1.5
        {"05 7C 01 4C 00 00 C0 3F", "L", "Vif in following String: L", "1.5", 0},
        // 24-bit integer 70000 (11 70 01)
        {"03 7C 02 68 6B 70 11 01", "kh", "Vif in following String: kh", "70000", 0},
        // variable-length ASCII data: the text, last character first
        {"0D 7C 02 61 62 03 43 42 41", "ba", "Vif in following String: ba", "ABC", 0},
        // variable-length BCD data
        {"0D 7C 01 56 C2 34 12", "V", "Vif in following String: V", "1234", 0},
        // an empty unit text
        {"01 7C 00 09", "", "Vif in following String", "9", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Record);
        const auto r = Walk(Hex(row.Record));
        ASSERT_EQ(r.List.size(), 1u);
        const TVariable_MBus &v = *r.List[0];
        EXPECT_EQ(v.VIF_ASCII, row.Unit);
        EXPECT_EQ(v.Desc_Type_Data, row.Desc);
        EXPECT_EQ(v.ValueStr(), row.Value);
        EXPECT_EQ(v.type_data, 21);
        EXPECT_EQ(v.casovif, 101);
        EXPECT_EQ(v.Type_Data_Vife, row.Code);
    }
    // The record after a plain-text unit is read from the right place.
    const auto r = Walk(Hex("0C 7C 03 73 63 70 71 35 00 00 02 5A 01 01"));
    ASSERT_EQ(r.List.size(), 2u);
    EXPECT_EQ(r.List[1]->ValueStr(), "25.7");
}

// Variable-length ASCII data under any VIF: the value is the text, last
// character first as the telegram sends it, control characters as "?". The
// raw bytes stay in totdati as received.
TEST(MBusValueInformation, AsciiDataGivesItsTextAsTheValue)
{
    FormatSettingsGuard guard(Dot_Settings());
    // The order turns round, so 00 41 0A 42 reads as B, ?, A, ?. Bytes above 7F are taken as
    // Latin-1: E9 is a letter, while 85 and 7F are control characters and give ?. Group still
    // follows the VIF, not the kind of data.
    const struct { const char *Record; const char *Desc; const char *Value; const char *Tot; int Group; } rows[] = {
        {"0D 78 0A 38 37 36 35 34 33 32 31 42 41", "Fabrication No", "AB12345678", "38373635343332314241", 23},
        {"0D FD 0C 06 31 30 32 37 51 58", "Model Version", "XQ7201", "313032375158", 19},
        {"0D 79 04 34 33 32 31", "Identification", "1234", "34333231", 24},
        {"0D 13 03 43 42 41", "Volume m3", "ABC", "434241", 2},
        {"0D FD 11 04 00 41 0A 42", "Customer", "B?A?", "00410A42", 19},
        {"0D FD 11 03 E9 85 7F", "Customer", "??\u00E9", "E9857F", 19},
        {"0D 78 00", "Fabrication No", "", "", 23},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Record);
        const auto r = Walk(Hex(row.Record));
        ASSERT_EQ(r.List.size(), 1u);
        const TVariable_MBus &v = *r.List[0];
        EXPECT_EQ(v.Desc_Type_Data, row.Desc);
        EXPECT_EQ(v.ValueStr(), QString::fromUtf8(row.Value));
        // An empty text is still a value. It must differ from the null string that a placeholder
        // returns.
        EXPECT_FALSE(v.ValueStr().isNull());
        EXPECT_EQ(v.totdati(), row.Tot);
        EXPECT_EQ(v.type_data, row.Group);
        // 13 is the data type from the low nibble of DIF 0D, the same for every variable-length
        // field.
        EXPECT_EQ(v.dimension, 13);
    }
    // Bytes of the next record never leak into the text.
    const auto r = Walk(Hex("0D 78 02 32 31 04 13 39 30 00 00"));
    ASSERT_EQ(r.List.size(), 2u);
    EXPECT_EQ(r.List[0]->ValueStr(), "12");
    EXPECT_EQ(r.List[1]->ValueStr(), "12.345");
}

// A date and time whose minute byte has its top bit set is marked invalid by
// the meter: no date is shown. The other bits of the minute byte do not matter.
TEST(MBusValueInformation, InvalidDateTimeIsNotShownAsADate)
{
    FormatSettingsGuard guard(Dot_Settings());
    // 9E is 1E with the top bit set, so the same time counts as invalid; 5E has bit 6 set and
    // still means minute 30. The rows with VIFE 42 show that the rule also holds where a VIFE, not
    // the VIF, turns the data into a date.
    const struct { const char *Record; const char *Desc; const char *Value; } rows[] = {
        {"04 6D 9E 0E AF 29", "Time Point Date and Time (Type F)", "Invalid time"},
        {"04 6C 80 00 00 00", "Time Point Date and Time (Type F)", "Invalid time"},
        {"04 6D 5E 0E AF 29", "Time Point Date and Time (Type F)", "15/09/21 14:30"},
        {"04 83 42 9E 0E AF 29", "Energy Wh - Date(/Time) of Begin of First Lower Limit Exceed", "Invalid time"},
        {"04 83 42 1E 0E AF 29", "Energy Wh - Date(/Time) of Begin of First Lower Limit Exceed", "15/09/21 14:30"},
        // Type G has no such bit: its first byte's top bit is a year bit.
        {"02 6C AF 29", "Time Point Date (Type G)", "15/09/21"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Record);
        const auto r = Walk(Hex(row.Record));
        ASSERT_EQ(r.List.size(), 1u);
        EXPECT_EQ(r.List[0]->Desc_Type_Data, row.Desc);
        EXPECT_EQ(r.List[0]->ValueStr(), row.Value);
    }
}

TEST(MBusValueInformation, SharedConversions)
{
    // Two decimal digits per byte, low byte first. A high nibble F in the last byte is a minus
    // sign: 45 F3 is -345, and F9 alone is -9.
    const uint8_t a[] = {0x11, 0x22, 0x33, 0x44};
    const uint8_t b[] = {0x45, 0xF3};
    const uint8_t c[] = {0xF9};
    EXPECT_EQ(BCD_To_Int(a, 4), 44332211);
    EXPECT_EQ(BCD_To_Int(b, 2), -345);
    EXPECT_EQ(BCD_To_Int(c, 1), -9);
    EXPECT_EQ(Trova_Man(0x0442), "ABB");
    // A letter is its value from 1 to 26. Zero in any of the three places gives a question mark,
    // so the text always has three characters.
    EXPECT_EQ(Trova_Man(0), "???");
    EXPECT_EQ(Trova_Man(1024), "A??");
    // The first letter is taken from all bits above the tenth: 0x8442 >> 10 is 33, which is no
    // letter. With the top bit masked off it would wrongly read as A.
    EXPECT_EQ(Trova_Man(0x8442), "?BB");
    EXPECT_EQ(Desc_Medium(7), "Water");
    EXPECT_EQ(Desc_Medium(8), "Heat Cost Allocator.");
    EXPECT_EQ(Desc_Medium(12), "Heat (inlet) ");
    EXPECT_EQ(Desc_Medium(16), "Other");
    EXPECT_EQ(Desc_Medium(22), "Cold Water");
    // Codes without an entry of their own fall back to Other, far outside the table as well.
    EXPECT_EQ(Desc_Medium(200), "Other");
    EXPECT_EQ(Two_Digits(7), "07");
    EXPECT_EQ(Two_Digits(12), "12");
    // Pads to two digits but never cuts: a larger number is written in full.
    EXPECT_EQ(Two_Digits(123), "123");
    EXPECT_EQ(Power_Ten(3), 1000);
    // Takes an integer and a power of ten. Fixed notation reaches from 0.00001 up to 15 digits
    // before the point; beyond either end the exponent form takes over, so 10^14 is written out
    // and 10^15 is 1E15.
    EXPECT_EQ(Format_Scaled(123456789012345, -20, u'.'), "1.23456789012345E-6");
    EXPECT_EQ(Format_Scaled(1, 15, u'.'), "1E15");
    EXPECT_EQ(Format_Scaled(1, 14, u'.'), "100000000000000");
    EXPECT_EQ(Format_Scaled(1, -5, u'.'), "0.00001");
    // The sum is not exactly 0.3 in binary. Rounding to the digits that are shown hides the
    // difference.
    EXPECT_EQ(Format_General(0.1L + 0.2L, u'.'), "0.3");
}

TEST(MBusScanRecords, ListsAndLookup)
{
    TSlaveWMBusList list;
    // Not found is -1, also for an empty list, so callers must test the result before they use it
    // as an index.
    EXPECT_EQ(Find_Wireless_Slave(list, 0x0442, 0x12345678, 1, 7), -1);
    // The two slaves differ in version alone, so the lookup below must compare it to find the
    // second at index 1 and to reject version 3.
    for (uint8_t version : {uint8_t(1), uint8_t(2)}) {
        auto s = std::make_unique<TSlave_wMBus>();
        s->ALA_Manufacturer = 0x0442;
        s->ALA_Address = 0x12345678;
        s->ALA_Version = version;
        s->ALA_DeviceType = 7;
        s->List_Var.push_back(std::make_unique<TVariable_MBus>());
        // The list takes over ownership; s is empty after the move.
        list.push_back(std::move(s));
    }
    EXPECT_EQ(Find_Wireless_Slave(list, 0x0442, 0x12345678, 2, 7), 1);
    EXPECT_EQ(Find_Wireless_Slave(list, 0x0442, 0x12345678, 3, 7), -1);
    // Empties the variables of one slave and leaves the slave itself in the list. Removing the
    // slaves is the job of Clear_Slave_List.
    list[0]->Cancel_Var();
    EXPECT_TRUE(list[0]->List_Var.empty());
    Clear_Slave_List(list);
    EXPECT_TRUE(list.empty());

    const TVariable_MBus v;
    // -1 stands for no VIF read yet, since 0 is a valid VIF.
    EXPECT_EQ(v.vifvalue, -1);
    EXPECT_TRUE(v.Enable);
    // The flag starts false, and the decoder sets it for real records, as the worked frame shows.
    EXPECT_FALSE(v.Real_Wireless_Var);
}

} // namespace
