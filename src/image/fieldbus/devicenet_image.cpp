// The DeviceNet slave edition's image: the BACnet objects, 32768 zero bytes
// and the KNX/DMX/DeviceNet parameter block with the DeviceNet node, bit rate
// and byte counts.

#include "image/fieldbus/fieldbus_images.h"

#include "image/build/image_build.h"
#include "image/fieldbus/fieldbus_pargen.h"
#include "image/fieldbus/knx_par_block.h"

namespace image {

namespace {

uint32_t DNetS_Bitrate(int value)
{
    // Any value other than 0 and 1 gives 500000, including the default of 2.
    return value == 0 ? 125000 : value == 1 ? 250000 : 500000;
}

void Read_ParGen_DNetS(TImageBuild &b, TKNXParRec &k)
{
    // Set before the file check, so the code is present even when there is no settings file.
    k.Set_U8(knx::Interface_Code, 0xA4);

    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return;
    Read_BACnet_Part(pg, DNetS_BACnet, k.Bytes, b.Desc_32_Chars);
    k.Set_U32(knx::DNetS_ID_Dev, pg.U32("DNETS_ID_DEV", 10));
    k.Set_U32(knx::Bus_Baudrate, DNetS_Bitrate(pg.Int("DNETS_BAUDRATE", 2)));
    k.Set_U32(knx::NB_In, pg.U32("DNETS_NB_IN", 455));
    k.Set_U32(knx::NB_Out, pg.U32("DNETS_NB_OUT", 455));
}

} // namespace

void Create_Bin_DNetS(TImageBuild &b)
{
    // This edition does not reset the whole general record, so the counts are zeroed one by one.
    // They matter although that record is not written to this image: Copy_Object_Counts takes the
    // counts from its bytes.
    for (int t = 0; t < 9; ++t) {
        b.Par_Gen_Rec.Set_U32(rec::First_Counts + 4 * t, 0);
        b.Par_Gen_Rec.Set_U32(rec::Second_Counts + 4 * t, 0);
    }
    b.Par_Gen_Rec.Set_U32(rec::Num_OS, 0);
    TKNXParRec k;
    k.Default_KNX_Par();
    b.BACnet_Obj_Table.Clear();

    Read_ParGen_DNetS(b, k);
    b.Load_BACnet_Objects(Bank1_Base);
    k.Set_U32(knx::Obj_Section_Base, Bank1_Base);
    // Must follow the loading of the objects and precede the writing of the block.
    k.Copy_Object_Counts(b.Par_Gen_Rec.Bytes, true);

    std::size_t pos = b.BACnet_Obj_Table.Write_Section(b.Bank1_Buf, 0, b.Desc_32_Chars, b.BACnet_Obj_Table.Text());
    // The zeros fill the place between the object section and the parameter block; without them
    // the block would start too early.
    pos = b.Bank1_Buf.Write_Zeros(pos, Fieldbus_Table_Size);
    k.Write_KNX_Par_Block(b.Bank1_Buf, pos);
}

} // namespace image
