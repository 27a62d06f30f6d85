// Bytes from a serial line as the scan receives them: cut into arbitrary
// chunks with quiet gaps between some of them, gathered into answers, and each
// answer taken as the scan takes a datagram (classification, then the
// response-frame decoder for a long frame).
//
// Input: byte 0 chooses the largest packet and the chunking; the rest is the
// stream. No byte may be lost, reordered or duplicated, and no answer may
// exceed the largest packet.
#include "mbus/scan/record_decoder.h"
#include "mbus/scan/rx_packetizer.h"
#include "mbus/scan/wired_frame.h"
#include "fuzz_target.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace serial_answer_fuzz {

extern "C" int LW_FUZZ_TEST(serial_answer)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16384)
        return 0;
    const uint8_t seed = data[0];
    const char *stream = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    TRxPacketizer packets((seed & 0x80) ? 2048 : 1 + (seed & 0x3F));

    std::vector<QByteArray> answers;
    uint32_t state = 0x9E3779B9u ^ seed;
    qsizetype at = 0;
    while (at < length) {
        state = state * 1664525u + 1013904223u;
        const qsizetype chunk = std::min<qsizetype>(length - at, 1 + qsizetype((state >> 8) % 97));
        for (QByteArray &p : packets.Feed(stream + at, chunk))
            answers.push_back(std::move(p));
        at += chunk;
        if ((state >> 24) % 3 == 0) {
            const QByteArray p = packets.Flush();
            if (!p.isEmpty())
                answers.push_back(p);
        }
    }
    const QByteArray last = packets.Flush();
    if (!last.isEmpty())
        answers.push_back(last);
    if (!packets.Empty())
        std::abort();

    QByteArray joined;
    for (const QByteArray &a : answers) {
        if (a.isEmpty() || a.size() > packets.Max_Packet())
            std::abort();
        joined.append(a);
        const auto *d = reinterpret_cast<const uint8_t *>(a.constData());
        const int n = int(a.size());
        if (Classify_Answer(d, n) == TAnswerKind::LongFrame) {
            TSlaveMBusList list;
            TRecordDecoder decoder;
            const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, d, n);
            if (r.Index != 0 || list.size() != 1)
                std::abort();
        }
    }
    if (joined != QByteArray(stream, length))
        std::abort();
    return 0;
}

} // namespace serial_answer_fuzz
