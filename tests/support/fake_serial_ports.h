#pragma once

// A fake serial port list: answers with Names and counts the calls.
//     TScopedSerialPortList ports;
//     ports.Names = {"ttyS0", "ttyUSB0"};

#include "platform/services/serial_port_list.h"
#include "support/fake_services.h"

class TFakeSerialPortList : public ISerialPortList
{
public:
    QStringList PortNames() override
    {
        ++Calls;
        return Names;
    }
    QStringList Names;
    int Calls = 0;
};
using TScopedSerialPortList = TInstalledFake<ISerialPortList, TFakeSerialPortList, &SetSerialPortList>;
