#pragma once

// The converter models by name. Converter_Type holds one of these values; code
// that branches on the model compares with these names, never with the bare
// numbers (there is no model 5).

namespace converter {

constexpr int Modbus_RTU_Master = 0;
constexpr int MBus = 1;
constexpr int Modbus_RTU_Slave = 2;
constexpr int Modbus_TCP_Master = 3;
constexpr int Modbus_TCP_Slave = 4;
constexpr int PROFIBUS_Slave = 6;
constexpr int CAN = 7;
constexpr int CANopen = 8;
constexpr int PROFINET = 9;
constexpr int DeviceNet_Master = 10;
constexpr int DeviceNet_Slave = 11;
constexpr int EtherNetIP = 12;
constexpr int NMEA2000 = 13;
constexpr int Ethernet = 14;
constexpr int J1939 = 15;
constexpr int KNX = 16;
constexpr int SNMP_Agent = 17;
constexpr int DMX = 18;
constexpr int SNMP_Manager = 19;
constexpr int MBus_RV = 20;
constexpr int Wireless_MBus = 21;
constexpr int MBus_BACnet_IP = 1001;
constexpr int MBus_PROFINET = 1002;
constexpr int MBus_Modbus_TCP = 1003;
constexpr int KNX_OEM = 2016;

// The OEM editions are numbered above this value (the maker's own model number
// plus 2000); they carry no option pages of the maker's own.
constexpr int OEM_Base = 2000;

} // namespace converter

// Groups of models that several parts of the program test.

// The three M-Bus device template editions (TEMPLATE folder, M_Bus_Custom_RV.xml).
constexpr bool Is_Template_Edition(int t)
{
    return t == converter::MBus_BACnet_IP || t == converter::MBus_PROFINET || t == converter::MBus_Modbus_TCP;
}

// KNX and its OEM edition.
constexpr bool Is_KNX_Edition(int t)
{
    return t == converter::KNX || t == converter::KNX_OEM;
}

// An OEM edition (numbered above OEM_Base).
constexpr bool Is_OEM_Edition(int t)
{
    return t > converter::OEM_Base;
}

// The wired M-Bus gateways: the M-Bus master and its RV board.
constexpr bool Is_Wired_MBus_Edition(int t)
{
    return t == converter::MBus || t == converter::MBus_RV;
}

// Every edition that keeps an M_Bus.xml: the wired gateways and wireless M-Bus.
constexpr bool Is_MBus_Network_Edition(int t)
{
    return Is_Wired_MBus_Edition(t) || t == converter::Wireless_MBus;
}

// The four Modbus editions whose image the type-0 builder writes.
constexpr bool Is_Modbus_Edition(int t)
{
    return t == converter::Modbus_RTU_Master || t == converter::Modbus_RTU_Slave
           || t == converter::Modbus_TCP_Master || t == converter::Modbus_TCP_Slave;
}

// The Modbus masters (serial and TCP), which keep a SetAccess file.
constexpr bool Is_Modbus_Master_Edition(int t)
{
    return t == converter::Modbus_RTU_Master || t == converter::Modbus_TCP_Master;
}
