// The CAN edition's image: the BACnet objects, the table of the CAN frames
// the converter receives and sends with the exchange-memory position of each
// data byte, the general parameter block and the broadcast distribution table.

#include "image/fieldbus/fieldbus_images.h"

#include "app/project/build_error.h"
#include "image/build/image_build.h"
#include "image/fieldbus/fieldbus_pargen.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>

#include <array>
#include <vector>

namespace image {

namespace {

constexpr int CAN_Frame_Entries = 1024;
constexpr int CAN_Entry_Size = 32;
constexpr uint32_t Extended_Ident_Flag = 0x80000000u;
constexpr uint16_t Unmapped = 0xFFFF;

struct TCAN_Frame_Entry
{
    uint32_t Cob_Ident = 0;
    uint32_t Timer_Send = 0;
    uint32_t Time_Out = 0;
    uint8_t Send_Flag = 0;
    uint8_t Data_Len = 0;
    std::array<uint16_t, 8> Byte_Pos{Unmapped, Unmapped, Unmapped, Unmapped, Unmapped, Unmapped, Unmapped, Unmapped};
};

// The identifier field keeps bit 31 for the 29-bit format, so the number
// itself may use bits 0 to 30.
constexpr TFieldRange Cob_Id_Field{0, 0x7FFFFFFF};

class TCANFrameTable
{
public:
    // Reads the frames of one section; returns how many were read.
    int Load_Frames(const TXmlDocument *doc, const QString &fileName, const char *section, bool send)
    {
        if (!doc)
            return 0;
        const TXmlNode rows = Section(doc, fileName, section);
        const QString name = File_Name(fileName);
        int n = 0;
        for (int i = 0; i < rows.ChildCount(); ++i) {
            // Rows are taken by position whatever their element names.
            const TXmlNode node = rows.Child(i);
            if (int(FEntries.size()) >= CAN_Frame_Entries)
                throw EImageBuildError(
                    QStringLiteral("The CAN frame tables hold more frames than the configuration image can carry (%1).")
                        .arg(CAN_Frame_Entries));
            const TTableRow row(name, i + 1, node);
            TCAN_Frame_Entry e;
            e.Cob_Ident = static_cast<uint32_t>(row.Int("Cob_Id", Cob_Id_Field));
            if (row.Has("Type") && row.Text("Type") == QLatin1String("2.0B (29 bits)"))
                e.Cob_Ident += Extended_Ident_Flag;
            // The length is kept as its low byte, as the device reads it.
            e.Data_Len = static_cast<uint8_t>(row.Int("Dimension", {INT32_MIN, INT32_MAX}));
            if (send) {
                e.Timer_Send = static_cast<uint32_t>(row.Int("Timer_Send", U32_Field));
                if (AsciiUpperCase(row.Text("Send_Type")) == QLatin1String("ON DATA CHANGE"))
                    e.Timer_Send = 0;
                e.Send_Flag = 1;
            } else {
                e.Time_Out = static_cast<uint32_t>(row.Int("TimeOut", U32_Field));
            }
            FEntries.push_back(e);
            ++n;
        }
        return n;
    }

    // Ties the rows of an info file, in order, to the frames from `first` on.
    void Load_Byte_Maps(const TXmlDocument *doc, const QString &fileName, int first, int frames)
    {
        if (!doc)
            return;
        const TXmlNode root = doc->Root();
        if (root.IsNull())
            return;
        const int count = std::min(frames, root.ChildCount());
        const QString name = File_Name(fileName);
        static const char *const byteNames[8] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
        for (int i = 0; i < count; ++i) {
            const TTableRow row(name, i + 1, root.Child(i));
            TCAN_Frame_Entry &e = FEntries[first + i];
            for (int b = 0; b < 8; ++b)
                e.Byte_Pos[b] = e.Data_Len > b ? static_cast<uint16_t>(row.Int(byteNames[b], U16_Field)) : Unmapped;
        }
    }

    int Count() const { return static_cast<int>(FEntries.size()); }

    std::size_t Write_Section(TBankBuffer &bank, std::size_t position) const
    {
        std::vector<uint8_t> section(std::size_t(CAN_Frame_Entries) * CAN_Entry_Size, 0);
        for (int i = 0; i < CAN_Frame_Entries; ++i) {
            const TCAN_Frame_Entry e = i < Count() ? FEntries[i] : TCAN_Frame_Entry{};
            const std::size_t o = std::size_t(i) * CAN_Entry_Size;
            Put_U32(section, o + 0, e.Cob_Ident);
            Put_U32(section, o + 4, e.Timer_Send);
            Put_U32(section, o + 8, e.Time_Out);
            Put_U8(section, o + 12, 0);
            Put_U8(section, o + 13, e.Send_Flag);
            Put_U8(section, o + 14, e.Data_Len);
            Put_U8(section, o + 15, 0);
            for (int b = 0; b < 8; ++b)
                Put_U16(section, o + 16 + 2 * b, e.Byte_Pos[b]);
        }
        return bank.Write(position, section);
    }

private:
    // The frames' section under the document's first node; a file without it
    // cannot be read.
    static TXmlNode Section(const TXmlDocument *doc, const QString &fileName, const char *name)
    {
        const TXmlNode root = doc->Root();
        const TXmlNode section = root.IsNull() ? TXmlNode() : root.FindChild(QLatin1String(name));
        if (section.IsNull())
            throw EXmlError(QStringLiteral("%1 has no section %2.").arg(QFileInfo(fileName).fileName(), QLatin1String(name)));
        return section;
    }

    std::vector<TCAN_Frame_Entry> FEntries;
};

uint32_t CAN_Bitrate(int index)
{
    static const uint32_t rates[] = {10000, 20000, 50000, 62500, 100000, 125000, 250000, 500000, 800000, 1000000, 90909};
    return index >= 0 && index < 11 ? rates[index] : 1000000;
}

void Read_ParGen_CAN(TImageBuild &b)
{
    TParGenRec &r = b.Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x24);
    r.Set_U8(rec::CAN_Protocol, 1);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U32(rec::CAN_Table_Address, Fieldbus_Table_Address);

    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return;
    Read_BACnet_Part(pg, General_Record_BACnet, r.Bytes, b.Desc_32_Chars);
    r.Set_U32(rec::CAN_Baudrate, CAN_Bitrate(pg.Int("CAN_BAUDRATE", 9)));
}

} // namespace

void Create_Bin_CAN(TImageBuild &b)
{
    const TImageSources &src = b.Sources();
    b.Par_Gen_Rec.Default_Par_Gen(src.Converter_Type);
    b.BACnet_Obj_Table.Clear();
    TCANFrameTable frames;
    b.BDT_Table.Clear();

    Read_ParGen_CAN(b);
    b.Load_BACnet_Objects();

    // Receive frames first, then the send frames, with no gap between them;
    // an info file is read only beside its frame file.
    const TXmlDocument *recFrames = b.Files().Open(src.CAN_Rec_Frames_File);
    const int received = frames.Load_Frames(recFrames, src.CAN_Rec_Frames_File, "Receive_Frames", false);
    if (recFrames)
        frames.Load_Byte_Maps(b.Files().Open(src.CAN_Rec_Info_File), src.CAN_Rec_Info_File, 0, received);
    const TXmlDocument *sendFrames = b.Files().Open(src.CAN_Send_Frames_File);
    const int sent = frames.Load_Frames(sendFrames, src.CAN_Send_Frames_File, "Send_Frames", true);
    if (sendFrames)
        frames.Load_Byte_Maps(b.Files().Open(src.CAN_Send_Info_File), src.CAN_Send_Info_File, received, sent);
    b.Par_Gen_Rec.Set_U32(rec::Num_CAN_Frames, static_cast<uint32_t>(frames.Count()));

    if (b.Par_Gen_Rec.U32(rec::BACnet_Flags) & 1)
        b.Load_BDT();
    b.Par_Gen_Rec.Set_U32(rec::BDT_Address, BDT_Device_Address);

    std::size_t pos = b.BACnet_Obj_Table.Write_Section(b.Bank1_Buf, 0, b.Desc_32_Chars, b.BACnet_Obj_Table.Text());
    pos = frames.Write_Section(b.Bank1_Buf, pos);
    pos = b.Par_Gen_Rec.Write_Par_Gen_Block(b.Bank1_Buf, pos);
    b.BDT_Table.Write_Section(b.Bank1_Buf, pos);
}

} // namespace image
