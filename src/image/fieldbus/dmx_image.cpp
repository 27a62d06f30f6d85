// The DMX edition's image: the BACnet objects of the DMX direction, the
// KNX/DMX/DeviceNet parameter block and one default output value per channel.

#include "image/fieldbus/fieldbus_images.h"

#include "image/build/image_build.h"
#include "image/fieldbus/fieldbus_pargen.h"
#include "image/fieldbus/knx_par_block.h"

#include "platform/rtl/strtoint.h"

#include <algorithm>
#include <array>

namespace image {

namespace {

constexpr int DMX_Channels = 512;
constexpr uint32_t DMX_Table_Device_Address = 0x68800;

// Returns the DMX direction: 0 IN (the converter receives channels), any
// other value OUT.
int Read_ParGen_DMX(TImageBuild &b, TKNXParRec &k)
{
    int direction = 1;
    k.Set_U32(knx::DMX_Table_Address, DMX_Table_Device_Address);
    k.Set_U32(knx::Obj_Section_Base, Upper_Bank_Base);

    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return direction;
    Read_BACnet_Part(pg, DMX_BACnet, k.Bytes, b.Desc_32_Chars);
    direction = pg.Int("DMX_DMX", 1);
    const auto channels = pg.U16("DMX_Num_Channels", 512);
    k.Set_U16(knx::DMX_In_Channels, direction == 0 ? channels : 0);
    k.Set_U16(knx::DMX_Out_Channels, direction != 0 ? channels : 0);
    return direction;
}

// The default value of each channel, in row order; rows beyond the last
// channel are not read. The value is kept to its low 8 bits as the device
// takes it; a missing value or one that is no number gives 0.
void Load_DMX_Defaults(const TXmlDocument *doc, std::array<uint8_t, DMX_Channels> &table)
{
    const TXmlNode root = doc ? doc->Root() : TXmlNode();
    if (root.IsNull())
        return;
    const int rows = std::min(root.ChildCount(), DMX_Channels);
    for (int i = 0; i < rows; ++i) {
        const TXmlNode row = root.Child(i);
        table[i] = static_cast<uint8_t>(StrToIntDef(row.AttributeDef(QStringLiteral("Default_Value"), QString()), 0));
    }
}

} // namespace

void Create_Bin_DMX(TImageBuild &b)
{
    const TImageSources &src = b.Sources();
    for (int t = 0; t < 9; ++t) {
        b.Par_Gen_Rec.Set_U32(rec::First_Counts + 4 * t, 0);
        b.Par_Gen_Rec.Set_U32(rec::Second_Counts + 4 * t, 0);
    }
    TKNXParRec k;
    k.Default_KNX_Par();
    b.BACnet_Obj_Table.Clear();
    std::array<uint8_t, DMX_Channels> defaults{};

    const int direction = Read_ParGen_DMX(b, k);
    b.Load_BACnet_Objects(Upper_Bank_Base, direction != 0 ? TObjectRows::Write_Only : TObjectRows::Read_Only);
    Load_DMX_Defaults(b.Files().Open(src.DMX_Default_Values_File), defaults);
    k.Copy_Object_Counts(b.Par_Gen_Rec.Bytes, false);

    std::size_t pos = b.BACnet_Obj_Table.Write_Section(b.Bank1_Buf, 0, b.Desc_32_Chars, b.BACnet_Obj_Table.Text());
    pos = k.Write_KNX_Par_Block(b.Bank1_Buf, pos);
    b.Bank1_Buf.Write(pos, defaults);
}

} // namespace image
