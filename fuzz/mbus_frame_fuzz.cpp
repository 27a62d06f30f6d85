// Wired M-Bus answers as the scan receives them: classification, then the
// response-frame decoder for whatever passes as a long frame.
#include "mbus/scan/record_decoder.h"
#include "mbus/scan/wired_frame.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdlib>

namespace mbus_frame_fuzz {

extern "C" int LW_FUZZ_TEST(mbus_frame)(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0; // the link drops longer datagrams
    const int len = int(size);
    const TAnswerKind kind = Classify_Answer(data, len);
    if (kind != TAnswerKind::LongFrame) {
        if (Is_Valid_Long_Frame(data, len))
            std::abort(); // the two checks must agree
        return 0;
    }
    // A long frame's length field describes the datagram exactly.
    if (size < 22 || size_t(data[1]) + 6 != size)
        std::abort();
    TSlaveMBusList list;
    TRecordDecoder decoder;
    const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, data, len);
    if (r.Index != 0 || list.size() != 1 || (r.Complete != 0 && r.Complete != 1))
        std::abort();
    const size_t area = size - 21;
    if (list[0]->List_Var.size() > area)
        std::abort();
    // Only variable data records are walked; any other answer gets a note
    // and no variables, never values read from bytes of another structure.
    if (Answer_Structure(data[6]) != TAnswerStructure::Variable) {
        if (!list[0]->List_Var.empty() || list[0]->Answer_Note.isEmpty() || r.Complete != 1)
            std::abort();
    } else if (!list[0]->Answer_Note.isEmpty()) {
        std::abort();
    }
    for (const auto &v : list[0]->List_Var) {
        if (v->totdati().size() != 2 * qsizetype(v->nbyte) || v->function_fild > 3 || v->ValueStr().isNull())
            std::abort();
        // Value texts never carry control characters from the telegram.
        for (QChar c : v->ValueStr())
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                std::abort();
    }
    return 0;
}

} // namespace mbus_frame_fuzz
