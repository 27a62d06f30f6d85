#pragma once

#include <QStringList>

// Serial ports present on this machine, by the system's device name (for
// example "ttyS0", "ttyUSB1"), in ascending order: names are compared without
// regard to case and with their numbers read as numbers, so "ttyUSB2" comes
// before "ttyUSB10". A port in use by another program is still listed.
QStringList List_COM_Ports();

// The ordering List_COM_Ports applies to the names the system reports:
// ascending as above, each name once, empty names dropped.
QStringList Order_COM_Port_Names(QStringList names);
