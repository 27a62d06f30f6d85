/*
 * Keeps one constant table with a row per converter model and looks rows up by the model number.
 * The three shared texts are filled by finding the row of the current Converter_Type and copying
 * its strings out, so that step has to follow a change of Converter_Type. The two scan values do
 * not come from the table: they are small mappings of the number alone.
 */
#include "app/editions.h"

#include "app/shared_state.h"

#include <array>

namespace {

// clang-format off
const std::array<TEdition, 25> Editions = {{
    //  type  SW code          description                                         caption                                                               hardware   version  checked   anchor      manual        link
    {    0, u"PX52214",      u"BACnet / Modbus Master - Converter",              u"Brenlo - Loomwright PX52214 - BACnet / Modbus m ",                  u"GT52214", u"1.805", u"1.805", u"GT52214", u"LQ52214",   true },
    {    1, u"PX52210",      u"M-Bus / BACnet - Converter",                      u"Brenlo - Loomwright PX52210 - M-Bus / BACnet ",                     u"GT52210", u"1.608", u"1.608", u"GT52210", u"LQ52210",   true },
    {    2, u"PX52215",      u"BACnet / Modbus Slave - Converter",               u"Brenlo - Loomwright PX52215 - BACnet / Modbus s ",                  u"GT52215", u"1.301", u"1.301", u"GT52215", u"LQ52215",   true },
    {    3, u"PX52216",      u"BACnet / Modbus TCP Master - Converter",          u"Brenlo - Loomwright PX52216 - BACnet / Modbus TCP m ",              u"GT52216", u"1.701", u"1.701", u"GT52216", u"LQ52216",   true },
    {    4, u"PX52217",      u"BACnet / Modbus TCP Slave - Converter",           u"Brenlo - Loomwright PX52217 - BACnet / Modbus TCP s ",              u"GT52217", u"1.104", u"1.104", u"GT52217", u"LQ52217",   true },
    {    6, u"PX52218",      u"BACnet / PROFIBUS Slave - Converter",             u"Brenlo - Loomwright PX52218 - BACnet / PROFIBUS s ",                u"GT52218", u"1.203", u"1.203", u"GT52218", u"LQ52218",   true },
    {    7, u"PX52219",      u"BACnet / CAN - Converter",                        u"Brenlo - Loomwright PX52219 - BACnet / CAN ",                       u"GT52219", u"1.201", u"1.201", u"GT52219", u"LQ52219",   true },
    {    8, u"PX52220",      u"BACnet / CANopen - Converter",                    u"Brenlo - Loomwright PX52220 - BACnet / CANopen ",                   u"GT52220", u"1.002", u"1.002", u"GT52220", u"LQ52220",   true },
    {    9, u"PX52221",      u"BACnet / PROFINET - Converter",                   u"Brenlo - Loomwright PX52221 - BACnet / PROFINET ",                  u"GT52221", u"1.304", u"1.304", u"GT52221", u"LQ52221",   true },
    {   10, u"PX52222",      u"BACnet / DeviceNet Master - Converter",           u"Brenlo - Loomwright PX52222 - BACnet / DeviceNet m ",               u"GT52222", u"1.000", u"1.000", u"GT52222", u"LQ52222",   true },
    {   11, u"PX52223",      u"BACnet / DeviceNet Slave - Converter",            u"Brenlo - Loomwright PX52223 - BACnet / DeviceNet s ",               u"GT52223", u"1.001", u"1.001", u"GT52223", u"LQ52223",   true },
    {   12, u"PX52224",      u"BACnet / EtherNet/IP - Converter",                u"Brenlo - Loomwright PX52224 - BACnet / EtherNet/IP ",               u"GT52224", u"1.004", u"1.004", u"GT52224", u"LQ52224",   true },
    {   13, u"PX52225",      u"BACnet / NMEA 2000 - Converter",                  u"Brenlo - Loomwright PX52225 - BACnet / NMEA 2000 ",                 u"GT52225", u"1.000", u"1.000", u"GT52225", u"LQ52225",   true },
    {   14, u"PX52226",      u"BACnet / Ethernet - Converter",                   u"Brenlo - Loomwright PX52226 - BACnet / Ethernet ",                  u"GT52226", u"1.000", u"1.000", u"GT52226", u"LQ52226",   true },
    {   15, u"PX52227",      u"BACnet / J1939 - Converter",                      u"Brenlo - Loomwright PX52227 - BACnet / J1939 ",                     u"GT52227", u"1.000", u"1.000", u"GT52227", u"LQ52227",   true },
    {   16, u"PX52232",      u"BACnet / KNX - Converter",                        u"Brenlo - Loomwright PX52232 - BACnet / KNX ",                       u"GT52232", u"1.012", u"1.012", u"GT52232", u"LQ52232",   true },
    { 2016, u"NR-OL-TQ4-XC", u"Gateway BACnet IP/MS TP server - KNX TP",         u"Tolvek - Loomwright NR-OL-TQ4-XC - BACnet / KNX ",                  u"",        u"1.012", u"",      u"GT52214", u"LQNROLTQ4", false },
    {   17, u"PX52228",      u"BACnet / SNMP - Converter",                       u"Brenlo - Loomwright PX52228 - BACnet / SNMP ",                      u"GT52228", u"1.303", u"1.303", u"GT52228", u"LQ52228",   true },
    {   18, u"PX52213",      u"BACnet / DMX - Converter",                        u"Brenlo - Loomwright PX52213 - BACnet / DMX ",                       u"GT52213", u"1.004", u"1.004", u"GT52213", u"LQ52213",   true },
    {   19, u"PX52212",      u"BACnet / SNMP Manager - Converter",               u"Brenlo - Loomwright PX52212 - BACnet / SNMP Manager ",              u"GT52212", u"1.207", u"1.207", u"GT52212", u"LQ52212",   true },
    {   20, u"PXKRV001",     u"M-Bus / BACnet - Converter",                      u"Brenlo - Loomwright PXKRV001 - M-Bus / BACnet ",                    u"",        u"2.001", u"1.102", u"GT52214", u"LQKRV001",  true },
    {   21, u"PX52211",      u"M-Bus Wireless / BACnet slave - Converter",       u"Brenlo - Loomwright PX52211 - M-Bus Wireless / BACnet slave ",      u"GT52211", u"1.005", u"1.005", u"GT52211", u"LQ52211",   true },
    { 1001, u"PX52229",      u"BACnet IP Slave / M-Bus Master - Converter",      u"Brenlo - Loomwright GT52229 BACnet IP Slave / M-Bus Master ",       u"GT52229", u"1.102", u"1.102", u"GT52229", u"LQ52229",   true },
    { 1002, u"PX52231",      u"PROFINET / M-Bus Master - Converter",             u"Brenlo - Loomwright GT52231 PROFINET / M-Bus Master ",              u"GT52231", u"1.001", u"1.001", u"GT52231", u"LQ52231",   true },
    { 1003, u"PX52230",      u"Modbus TCP Slave / M-Bus Master - Converter",     u"Brenlo - Loomwright GT52230 Modbus TCP Slave / M-Bus Master ",      u"GT52230", u"1.001", u"1.001", u"GT52230", u"LQ52230",   true },
}};
// clang-format on

} // namespace

// The span looks straight into the table, which lives as long as the program, so callers may keep
// it or pointers to its rows and have nothing to free.
std::span<const TEdition> All_Editions()
{
    // The table's size is fixed at 25. Adding a row means raising that number, or the build fails;
    // removing one without lowering it leaves a last row with Type 0 and null text pointers, which
    // a caller walking the span would meet.
    return Editions;
}

// Walks the rows from the top and returns the address of the first match, so a Type has to stay
// unique: a second row with the same number would never be found. The rows are not sorted by
// number (2016 stands between 16 and 17), which rules out a binary search.
const TEdition *Find_Edition(int type)
{
    for (const TEdition &e : Editions)
        if (e.Type == type)
            return &e;
    // Reached for numbers such as 5 or 22; callers have to test for null before reading a field,
    // as Set_Edition_Texts does.
    return nullptr;
}

int Get_XML_Code_Dev(int type)
{
    switch (type) {
    case converter::MBus: return 6;
    case converter::Wireless_MBus: return 12;
    // MBus_RV, number 20, also ends here and gets 0, although Is_Wired_MBus_Edition groups it with
    // MBus; a new model gets 0 as well until it has a case of its own.
    default: return 0;
    }
}

int Get_Scan_Form_Type(int type)
{
    // An undefined number gives 0 just like a wired model, so the result cannot tell the two
    // apart.
    return type == converter::Wireless_MBus ? 1 : 0;
}

// Returns nothing, so a model without a row shows only as three empty texts. With Converter_Type
// 21 SW_Code becomes PX52211; with 5 all three are emptied, and no text of an earlier model stays
// behind.
void Set_Edition_Texts()
{
    const TEdition *e = Find_Edition(Converter_Type);
    // The row holds zero-terminated UTF-16 literals; fromUtf16 without a length reads up to the
    // terminator and makes a QString with its own copy.
    SW_Code = e ? QString::fromUtf16(e->SW_Code) : QString();
    SW_Desc = e ? QString::fromUtf16(e->SW_Desc) : QString();
    Main_Caption = e ? QString::fromUtf16(e->Main_Caption) : QString();
}
