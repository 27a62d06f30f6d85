#pragma once

// This folder builds the images of the M-Bus editions: the wired gateways'
// first and second generation, the wireless edition and the three template
// editions, from ParGen.xml, BACnet_BDT.xml, M_Bus.xml and (for the template
// editions) M_Bus_Custom_RV.xml with its device templates.

// The images of the M-Bus editions, as bank files:
//   1     bank1.bin and bank2.bin (first generation; bank2.bin only with
//         BACnet/IP), bank3.bin (second generation), bank1_ESP32.bin, bank2_ESP32.bin
//   20    bank1.bin, bank2.bin (BACnet/IP only), bank3.bin
//   21    bank1.bin (second generation), bank_T.bin
//   1001  bank3.bin, bank4.bin;  1002, 1003  bank3.bin

namespace image {

class TImageBuild;
struct TBinImage;

bool Is_MBus_Edition(int converterType);
TBinImage Build_MBus_Image(TImageBuild &build);

} // namespace image
