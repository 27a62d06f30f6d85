// The J1939 edition's image: the BACnet objects, the tables of the parameter
// groups the converter receives and transmits, the general parameter block
// and the broadcast distribution table.

#include "image/fieldbus/fieldbus_images.h"

#include "app/project/build_error.h"
#include "image/build/image_build.h"
#include "image/fieldbus/fieldbus_pargen.h"

#include <QFileInfo>
#include <vector>

namespace image {

namespace {

// Each table has a fixed size: 512 entries of 32 bytes make 16384 (0x4000) bytes, which is the
// distance from the receive address to the transmit address below. Changing either number moves
// the sections behind the table, so the addresses must change with it.
constexpr int J1939_Table_Entries = 512;
constexpr int J1939_Entry_Size = 32;
constexpr uint32_t J1939_Rx_Device_Address = 0x60000;
constexpr uint32_t J1939_Tx_Device_Address = 0x64000;
// Fills the identifier and time fields of entries that no row has set; 0 would look like a value a
// row can really have.
constexpr uint32_t Never = 0xFFFFFFFFu;

// Parts of the 29-bit identifier: source address in bits 0..7, the PGN from
// bit 8 on, the data page bits at 24 and 25, the priority at 26..28. The
// transmit dialog allows PGNs with their data page bit (up to 0x1FFFF).
constexpr TFieldRange SA_Field{0, 0xFF};
// A receive PGN is limited to 16 bits, so its page bits can come only from the DP attribute.
constexpr TFieldRange Rx_PGN_Field{0, 0xFFFF};
constexpr TFieldRange Tx_PGN_Field{0, 0x1FFFF};
constexpr TFieldRange DP_Field{0, 3};
constexpr TFieldRange Priority_Field{0, 7};

struct TJ1939_PGN_Entry
{
    uint32_t PGN_Ident = Never;
    uint32_t Send_Timer = Never;
    uint32_t Data_TimeOut = Never;
    uint16_t Data_Pos = 0;
    uint16_t TP_Start = 0;
    uint16_t Num_Bytes = 0;
    uint32_t Request_Time = Never;
    uint16_t TP_Flag = 0;
    uint8_t Mode_Flags = 0;
};

class TJ1939Table
{
public:
    void Add(const TJ1939_PGN_Entry &e, const QString &fileName)
    {
        // Write_Section emits exactly 512 entries and would drop further rows silently, so the
        // 513th row stops the build here.
        if (int(FEntries.size()) >= J1939_Table_Entries)
            throw EImageBuildError(QStringLiteral("%1 holds more rows than the configuration image can carry (%2).")
                                       .arg(QFileInfo(fileName).fileName())
                                       .arg(J1939_Table_Entries));
        FEntries.push_back(e);
    }
    int Count() const { return static_cast<int>(FEntries.size()); }

    std::size_t Write_Section(TBankBuffer &bank, std::size_t position) const
    {
        std::vector<uint8_t> section(std::size_t(J1939_Table_Entries) * J1939_Entry_Size, 0);
        for (int i = 0; i < J1939_Table_Entries; ++i) {
            // Entries past the last row are written from a default entry, not as zeros: their
            // identifier and time fields hold 0xFFFFFFFF.
            const TJ1939_PGN_Entry e = i < Count() ? FEntries[i] : TJ1939_PGN_Entry{};
            const std::size_t o = std::size_t(i) * J1939_Entry_Size;
            Put_U32(section, o + 0, e.PGN_Ident);
            Put_U32(section, o + 4, e.Send_Timer);
            Put_U32(section, o + 8, e.Data_TimeOut);
            Put_U16(section, o + 12, e.Data_Pos);
            Put_U16(section, o + 14, e.TP_Start);
            Put_U16(section, o + 16, e.Num_Bytes);
            // The entry has no member for offsets 18, 24 and 31; they are written as 0 to keep the
            // 32-byte layout complete.
            Put_U16(section, o + 18, 0);
            Put_U32(section, o + 20, e.Request_Time);
            Put_U32(section, o + 24, 0);
            Put_U16(section, o + 28, e.TP_Flag);
            Put_U8(section, o + 30, e.Mode_Flags);
            Put_U8(section, o + 31, 0);
        }
        return bank.Write(position, section);
    }

private:
    std::vector<TJ1939_PGN_Entry> FEntries;
};

// The running data position of a table: each entry's first byte, 16 bits wide.
class TDataPosition
{
public:
    // Returns the position before this row and then moves on by its length: rows of 8, 20 and 8
    // bytes get 0, 8 and 28 and leave a total of 36. Only the start of a row has to fit 16 bits; a
    // start above 65535 stops the build, naming the row's TP_NByte.
    uint16_t Take(const TTableRow &row, uint16_t bytes)
    {
        const auto pos = static_cast<uint16_t>(Fit_Range(FTotal, U16_Field, row.Where("TP_NByte")));
        FTotal += bytes;
        return pos;
    }
    uint32_t Total() const { return static_cast<uint32_t>(FTotal); }

private:
    int64_t FTotal = 0;
};

// Every attribute is read under its own guard: a missing one, or a text that
// is no number, takes its default; a number outside its field stops the build.
struct TJ1939Tables
{
    TJ1939Table Rx;
    TJ1939Table Tx;
    uint32_t NB_In = 0;
    uint32_t NB_Out = 0;

    // Fills the receive table and sets NB_In to the sum of the row lengths. Without a document or
    // a root element the table stays empty and NB_In stays 0.
    void Load_Rx(const TXmlDocument *doc, const QString &fileName, uint32_t dataTimeOut)
    {
        const TXmlNode root = doc ? doc->Root() : TXmlNode();
        if (root.IsNull())
            return;
        TDataPosition p;
        const QString name = File_Name(fileName);
        for (int i = 0; i < root.ChildCount(); ++i) {
            const TTableRow row(name, i + 1, root.Child(i));
            TJ1939_PGN_Entry e;
            const int64_t dp = row.Int_Def("DP", 0, DP_Field);
            const int64_t pgn = row.Int_Def("PGN", 0, Rx_PGN_Field);
            const int64_t sa = row.Int_Def("SA", 0, SA_Field);
            // The multiplications act as shifts: DP 0, PGN 61444 (0xF004) and SA 0 give
            // 0x00F00400. The priority bits stay 0 in a receive entry.
            e.PGN_Ident = static_cast<uint32_t>((dp * 65536 + pgn) * 256 + sa);
            e.Send_Timer = 0;
            // Delete and TP are compared as written, so they need a capital Y, while OnRequest
            // goes through Is and accepts a small y too.
            e.Data_TimeOut = row.Text_Def("Delete", QString()) == QLatin1String("Y") ? dataTimeOut : 0;
            e.TP_Flag = row.Text_Def("TP", QString()) == QLatin1String("Y") ? 1 : 0;
            e.TP_Start = static_cast<uint16_t>(row.Int_Def("TP_Start", 0, U16_Field));
            e.Num_Bytes = static_cast<uint16_t>(row.Int_Def("TP_NByte", 8, U16_Field));
            // The length must be read before this call, since the position of the next row depends
            // on it.
            e.Data_Pos = p.Take(row, e.Num_Bytes);
            e.Mode_Flags = row.Is("OnRequest", "Y") ? 0x80 : 0;
            e.Request_Time = static_cast<uint32_t>(row.Int_Def("OnReq_Time", 0, U32_Field));
            Rx.Add(e, fileName);
        }
        NB_In = p.Total();
    }

    // Transmit rows set neither Data_TimeOut nor Request_Time, so both go into the image as
    // 0xFFFFFFFF.
    void Load_Tx(const TXmlDocument *doc, const QString &fileName)
    {
        const TXmlNode root = doc ? doc->Root() : TXmlNode();
        if (root.IsNull())
            return;
        TDataPosition p;
        const QString name = File_Name(fileName);
        for (int i = 0; i < root.ChildCount(); ++i) {
            const TTableRow row(name, i + 1, root.Child(i));
            TJ1939_PGN_Entry e;
            const int64_t priority = row.Int_Def("Priority", 0, Priority_Field);
            const int64_t dp = row.Int_Def("DP", 0, DP_Field);
            const int64_t pgn = row.Int_Def("PGN", 0, Tx_PGN_Field);
            const int64_t sa = row.Int_Def("SA", 0, SA_Field);
            // Priority 6, DP 0, PGN 61444 (0xF004) and SA 0x21 give 0x18F00421: 6 * 4 + 0 is 0x18,
            // the top byte.
            e.PGN_Ident = static_cast<uint32_t>(((priority * 4 + dp) * 65536 + pgn) * 256 + sa);
            e.Send_Timer = 0;
            // Bit 0 is set in each transmit row and the triggers are added to it, so they can be
            // combined: On_Request with On_Timer gives 0x51.
            e.Mode_Flags = 0x01;
            if (row.Is("On_Request", "Y"))
                e.Mode_Flags |= 0x40;
            if (row.Is("On_Data_Change", "Y"))
                e.Mode_Flags |= 0x20;
            // SendTimer is read and checked only for rows with On_Timer; for the others the timer
            // stays 0.
            if (row.Is("On_Timer", "Y")) {
                e.Mode_Flags |= 0x10;
                e.Send_Timer = static_cast<uint32_t>(row.Int_Def("SendTimer", 0, U32_Field));
            }
            e.Num_Bytes = static_cast<uint16_t>(row.Int_Def("TP_NByte", 8, U16_Field));
            // A CAN frame carries at most 8 data bytes, so the flag follows from the length: 8
            // gives 0, 9 gives 1. The receive side takes it from the TP attribute instead.
            e.TP_Flag = e.Num_Bytes >= 9 ? 1 : 0;
            e.Data_Pos = p.Take(row, e.Num_Bytes);
            e.TP_Start = 0;
            Tx.Add(e, fileName);
        }
        NB_Out = p.Total();
    }
};

// An index outside 0 to 8 gives 250000, whereas the caller's default index 6 gives 500000.
uint32_t J1939_Bitrate(int index)
{
    static const uint32_t rates[] = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000};
    return index >= 0 && index < 9 ? rates[index] : 250000;
}

// Returns the data time-out in ms (0 unless ParGen.xml sets it).
uint32_t Read_ParGen_J1939(TImageBuild &b)
{
    TParGenRec &r = b.Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x26);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U16(rec::IP_Port_3, 34963);

    const TParGenFile pg = b.Open_ParGen();
    // The three values above are set before this return, so they also hold for a project without
    // ParGen.xml.
    if (!pg.Exists())
        return 0;
    Read_BACnet_Part(pg, General_Record_BACnet, r.Bytes, b.Desc_32_Chars);
    r.Set_U32(rec::CAN_Baudrate, J1939_Bitrate(pg.Int("J1939_BAUDRATE", 6)));
    // Set in seconds, stored in milliseconds.
    const auto dataTimeOut = pg.U32("J1939_TIMEOUT", 0) * 1000u;
    r.Set_U32(rec::J1939_Flags, pg.Flag("J1939_PEER_TO_PEER") ? 1 : 0);
    r.Set_U32(rec::J1939_Device_ID, pg.U32("J1939_Device_ID", 0));
    return dataTimeOut;
}

} // namespace

// ParGen.xml is read before the tables because the receive rows need its time-out. The row counts
// and byte totals must be in the record before it is written to the bank.
void Create_Bin_J1939(TImageBuild &b)
{
    const TImageSources &src = b.Sources();
    b.Par_Gen_Rec.Default_Par_Gen(src.Converter_Type);
    b.BACnet_Obj_Table.Clear();
    TJ1939Tables tables;
    b.BDT_Table.Clear();

    const uint32_t dataTimeOut = Read_ParGen_J1939(b);
    b.Par_Gen_Rec.Set_U32(rec::J1939_Rx_Address, J1939_Rx_Device_Address);
    b.Par_Gen_Rec.Set_U32(rec::J1939_Tx_Address, J1939_Tx_Device_Address);

    b.Load_BACnet_Objects();
    tables.Load_Rx(b.Files().Open(src.J1939_Rec_Frames_File), src.J1939_Rec_Frames_File, dataTimeOut);
    tables.Load_Tx(b.Files().Open(src.J1939_Send_Frames_File), src.J1939_Send_Frames_File);
    b.Par_Gen_Rec.Set_U32(rec::NB_In, tables.NB_In);
    b.Par_Gen_Rec.Set_U32(rec::Num_J1939_Rx, static_cast<uint32_t>(tables.Rx.Count()));
    b.Par_Gen_Rec.Set_U32(rec::NB_Out, tables.NB_Out);
    b.Par_Gen_Rec.Set_U32(rec::Num_J1939_Tx, static_cast<uint32_t>(tables.Tx.Count()));

    // Only the loading depends on the flag; the section is written in any case, from the cleared
    // table when the bit is not set.
    if (b.Par_Gen_Rec.U32(rec::BACnet_Flags) & 1)
        b.Load_BDT();
    b.Par_Gen_Rec.Set_U32(rec::BDT_Address, BDT_Device_Address);

    // Each section starts where the one before it ended, while the record already holds fixed
    // device addresses for the tables. The order of these calls therefore has to match those
    // addresses.
    std::size_t pos = b.BACnet_Obj_Table.Write_Section(b.Bank1_Buf, 0, b.Desc_32_Chars, b.BACnet_Obj_Table.Text());
    pos = tables.Rx.Write_Section(b.Bank1_Buf, pos);
    pos = tables.Tx.Write_Section(b.Bank1_Buf, pos);
    pos = b.Par_Gen_Rec.Write_Par_Gen_Block(b.Bank1_Buf, pos);
    b.BDT_Table.Write_Section(b.Bank1_Buf, pos);
}

} // namespace image
