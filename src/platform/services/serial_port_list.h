#pragma once

#include <QStringList>

// The serial ports present on this machine, as the system names them (for
// example "ttyS0", "ttyUSB1"), in the order the system reports them. A port
// in use by another program is listed too. Tests install a fake list.
class ISerialPortList
{
public:
    virtual ~ISerialPortList() = default;
    virtual QStringList PortNames() = 0;
};

ISerialPortList &SerialPortList();
ISerialPortList *SetSerialPortList(ISerialPortList *service);
