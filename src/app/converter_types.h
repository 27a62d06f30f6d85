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

} // namespace converter
