#pragma once

// The converter models by name. Converter_Type holds one of these; code that
// branches on the model names it through these constants, never by number.

namespace converter {

inline constexpr int ModbusM = 0;         // BACnet / Modbus RTU master
inline constexpr int MBus = 1;            // M-Bus / BACnet
inline constexpr int ModbusS = 2;         // BACnet / Modbus RTU slave
inline constexpr int ModbusTCPM = 3;      // BACnet / Modbus TCP master
inline constexpr int ModbusTCPS = 4;      // BACnet / Modbus TCP slave
inline constexpr int PROFIBUS = 6;        // BACnet / PROFIBUS DP slave
inline constexpr int CAN = 7;             // BACnet / CAN
inline constexpr int CANopen = 8;         // BACnet / CANopen
inline constexpr int PROFINET = 9;        // BACnet / PROFINET
inline constexpr int DNetM = 10;          // BACnet / DeviceNet master
inline constexpr int DNetS = 11;          // BACnet / DeviceNet slave
inline constexpr int EtherNetIP = 12;     // BACnet / EtherNet/IP
inline constexpr int NMEA2000 = 13;       // BACnet / NMEA 2000
inline constexpr int Ethernet = 14;       // BACnet / Ethernet
inline constexpr int J1939 = 15;          // BACnet / J1939
inline constexpr int KNX = 16;            // BACnet / KNX
inline constexpr int SNMP_Agent = 17;     // BACnet / SNMP agent
inline constexpr int DMX = 18;            // BACnet / DMX
inline constexpr int SNMP_Manager = 19;   // BACnet / SNMP manager
inline constexpr int MBus_KRV = 20;       // M-Bus / BACnet, PXKRV001
inline constexpr int wMBus = 21;          // wireless M-Bus / BACnet
inline constexpr int MBus_BACnet_RV = 1001;   // BACnet IP slave / M-Bus master (templates)
inline constexpr int MBus_PROFINET_RV = 1002; // PROFINET / M-Bus master (templates)
inline constexpr int MBus_ModbusTCPS_RV = 1003; // Modbus TCP slave / M-Bus master (templates)
inline constexpr int KNX_OEM = 2016;      // OEM KNX edition

} // namespace converter
