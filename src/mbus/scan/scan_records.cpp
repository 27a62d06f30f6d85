/*
 * Implements the non-trivial members of the scan records: it turns a variable's stored numbers
 * into text on request, recycles variable memory and empties the result lists. A freed variable's
 * block joins a list belonging to the freeing thread, and the next allocation on that thread takes
 * it from there before asking the heap. Lists are emptied from the back, so variables return to
 * that list in reverse order.
 */
#include "mbus/scan/scan_records.h"

#include "mbus/scan/value_decoder.h"
#include "platform/rtl/datetime.h"

#include <new>

namespace {

// Freed variables kept for reuse by one thread. The list itself is plain data
// so that it stays usable while the thread ends; its guard frees what it
// holds then and sends later frees straight to the heap. Under the address
// sanitizer every variable comes from the heap, so that a use after free is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LW_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(LW_ADDRESS_SANITIZER)
// With zero, the count test in operator delete fails every time, so the list stays empty and
// operator new always reaches the heap.
constexpr int kKeptVariables = 0;
#else
constexpr int kKeptVariables = 256;
#endif

struct TFreeVariable
{
    TFreeVariable *Next;
};

struct TFreeVariables
{
    TFreeVariable *Head;
    int Count;
    bool Closed;
};

thread_local TFreeVariables FreeVariables = {nullptr, 0, false};

struct TFreeVariablesGuard
{
    bool Armed = false;
    ~TFreeVariablesGuard()
    {
        TFreeVariables &f = FreeVariables;
        // Closed is set before the list is emptied: a variable freed later in the thread's end
        // then goes to the heap, as nothing would empty the list again.
        f.Closed = true;
        while (f.Head != nullptr) {
            TFreeVariable *n = f.Head;
            f.Head = n->Next;
            ::operator delete(n);
        }
        f.Count = 0;
    }
};

thread_local TFreeVariablesGuard FreeVariablesGuard;

} // namespace

QString TVariable_MBus::totdati() const
{
    // Only up to eight bytes fit in dato_A and Data_High; longer or absent data has its text in
    // Long_Data.
    if (nbyte <= 0 || nbyte > 8)
        return Long_Data;
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString text(2 * nbyte, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    // The cast through uint32_t keeps a negative dato_A from filling the upper half with ones.
    // With dato_A = 0x1234 and nbyte = 2 the text is "3412", lowest byte first.
    const uint64_t bytes = uint64_t(uint32_t(dato_A)) | (uint64_t(Data_High) << 32);
    for (int k = 0; k < nbyte; ++k) {
        const unsigned b = unsigned(bytes >> (8 * k)) & 0xFF;
        d[2 * k] = char16_t(kHex[b >> 4]);
        d[2 * k + 1] = char16_t(kHex[b & 15]);
    }
    return text;
}

QString TVariable_MBus::datagiorno() const
{
    return DateToStr(Stamp);
}

QString TVariable_MBus::tempo() const
{
    return TimeToStr(Stamp);
}

QString TVariable_MBus::ValueStr() const
{
    switch (Value_Kind) {
    case TValueKind::Text: return Value_Text;
    case TValueKind::Scaled: return Format_Scaled(Value_Mantissa, Value_Exponent, QChar(Value_Separator));
    case TValueKind::Float: return Format_General(Value_Float, QChar(Value_Separator));
    case TValueKind::None: break;
    }
    return QString();
}

void *TVariable_MBus::operator new(size_t size)
{
    TFreeVariables &f = FreeVariables;
    // A block from the list has exactly this size, so any other size must come from the heap.
    if (size == sizeof(TVariable_MBus) && f.Head != nullptr) {
        TFreeVariable *n = f.Head;
        f.Head = n->Next;
        --f.Count;
        return n;
    }
    return ::operator new(size);
}

void TVariable_MBus::operator delete(void *p, size_t size) noexcept
{
    if (p == nullptr)
        return;
    TFreeVariables &f = FreeVariables;
    if (size == sizeof(TVariable_MBus) && f.Count < kKeptVariables && !f.Closed) {
        // Writing to the guard sets it up to empty the list when the thread ends.
        FreeVariablesGuard.Armed = true;
        auto *n = static_cast<TFreeVariable *>(p);
        n->Next = f.Head;
        f.Head = n;
        ++f.Count;
        return;
    }
    ::operator delete(p);
}

namespace {
void Free_Last_First(TVariableList &list)
{
    // The first variable is freed last, so while the thread's list has room its block is the next
    // one reused.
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
