/*
 * Keeps four lists for other subsystems behind global pointers, which are null until the matching
 * Create function has run.
 */
#include "app/shell/shell_lists.h"

#include "platform/rtl/list.h"
#include "platform/rtl/stringlist.h"

#include <memory>

TList *List_Slave_MBus = nullptr;
TList *List_Slave_wMBus = nullptr;
TStringList *MIB_Read_Names = nullptr;
TStringList *MIB_Write_Names = nullptr;

namespace {

// Owners; the lists go when the process ends.
std::unique_ptr<TList> gSlaveMBus;
std::unique_ptr<TList> gSlaveWMBus;
std::unique_ptr<TStringList> gMibRead;
std::unique_ptr<TStringList> gMibWrite;

// A repeated call keeps the existing list and its contents. The shared pointer only borrows the
// object, so its users must not delete it.
template <class T>
void Make(std::unique_ptr<T> &owner, T *&shared)
{
    if (!owner)
        owner = std::make_unique<T>();
    shared = owner.get();
}

} // namespace

void Create_Scan_Lists()
{
    Make(gSlaveMBus, List_Slave_MBus);
    Make(gSlaveWMBus, List_Slave_wMBus);
}

void Create_MIB_Lists()
{
    Make(gMibRead, MIB_Read_Names);
    Make(gMibWrite, MIB_Write_Names);
}
