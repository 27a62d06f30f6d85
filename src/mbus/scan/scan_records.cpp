#include "mbus/scan/scan_records.h"

namespace {
void Free_Last_First(TVariableList &list)
{
    while (!list.empty())
        list.pop_back();
}
} // namespace

void TSlave_MBus::Destry()
{
    Free_Last_First(List_Var);
}

void TSlave_wMBus::Cancel_Var()
{
    Free_Last_First(List_Var);
}

int Find_Wireless_Slave(const TSlaveWMBusList &list, uint16_t manufacturer, uint32_t address,
                        uint8_t version, uint8_t deviceType)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const TSlave_wMBus &s = *list[i];
        if (s.ALA_Manufacturer == manufacturer && uint32_t(s.ALA_Address) == address
            && s.ALA_Version == version && s.ALA_DeviceType == deviceType)
            return int(i);
    }
    return -1;
}

void Clear_Slave_List(TSlaveMBusList &list)
{
    while (!list.empty()) {
        list.back()->Destry();
        list.pop_back();
    }
}

void Clear_Slave_List(TSlaveWMBusList &list)
{
    while (!list.empty()) {
        list.back()->Destry();
        list.pop_back();
    }
}
