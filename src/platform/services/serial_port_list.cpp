/*
 * Lists the serial ports Qt finds, through a slot that SetSerialPortList() can point at another
 * implementation.
 */
#include "platform/services/serial_port_list.h"

#include "platform/services/service_slot.h"

#include <QSerialPortInfo>

namespace {

class TRealSerialPortList : public ISerialPortList
{
public:
    QStringList PortNames() override
    {
        // The ports are queried anew on each call, so a port plugged in later shows up next time;
        // with none the list is empty.
        QStringList names;
        for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
            names.append(port.portName());
        return names;
    }
};

TServiceSlot<ISerialPortList> &SerialPortListSlot()
{
    static TRealSerialPortList real;
    static TServiceSlot<ISerialPortList> slot(real);
    return slot;
}

} // namespace

ISerialPortList &SerialPortList()
{
    return SerialPortListSlot().Get();
}

ISerialPortList *SetSerialPortList(ISerialPortList *service)
{
    return SerialPortListSlot().Set(service);
}
