// The data-record walk on an arbitrary record area. The first byte chooses a
// wired (even) or a wireless (odd) walk.
#include "mbus/scan/record_decoder.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mbus_record_fuzz {

extern "C" int LW_FUZZ_TEST(mbus_record)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const bool wireless = data[0] & 1;
    // An exact-size copy, so a read past the area is caught by the sanitizer.
    const std::vector<uint8_t> area(data + 1, data + size);
    TRecordDecoder decoder;
    decoder.Wireless = wireless;
    TVariableList list;
    const int result = decoder.Decode_Records(list, int(area.size()) - 1, area.data());
    if (result != 0 && result != 1)
        std::abort();
    // Every record takes at least one byte of the area.
    if (list.size() > area.size())
        std::abort();
    for (const auto &v : list) {
        if (!v->Real_Wireless_Var) {
            if (!wireless || v->DIF != QLatin1String("$2F"))
                std::abort(); // placeholders come only from wireless idle fillers
            continue;
        }
        if (v->totdati().size() != 2 * qsizetype(v->nbyte) || v->function_fild > 3 || v->numdife > 10)
            std::abort();
        if (v->Type_Data_Vife < 0 || v->Type_Data_Vife > 151)
            std::abort();
        if (v->ValueStr().isNull() && !v->errata)
            std::abort();
        for (QChar c : v->ValueStr())
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                std::abort(); // control characters of ASCII data are shown as "?"
        // An ASCII field's value is its text: one character per byte.
        if (v->dimension == 13 && v->nbyte == int(v->totdati().size() / 2) && v->descdim.startsWith(QLatin1String("Variable length: ASCII"))
            && v->ValueStr().size() != v->nbyte)
            std::abort();
    }
    // The walk is a function of its input.
    TRecordDecoder again;
    again.Wireless = wireless;
    TVariableList second;
    if (again.Decode_Records(second, int(area.size()) - 1, area.data()) != result || second.size() != list.size())
        std::abort();
    for (size_t i = 0; i < list.size(); ++i)
        if (second[i]->ValueStr() != list[i]->ValueStr() || second[i]->Desc_Type_Data != list[i]->Desc_Type_Data)
            std::abort();
    return 0;
}

} // namespace mbus_record_fuzz
