// Radio telegrams as the converter forwards them. The first byte chooses the
// radio module (bit 0) and whether the known meter has a key (bit 1).
#include "mbus/scan/wireless_decoder.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wmbus_telegram_fuzz {

extern "C" int LW_FUZZ_TEST(wmbus_telegram)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const TRadioModule module = (data[0] & 1) ? TRadioModule::rmRadioCrafts : TRadioModule::rmTelit;
    // The datagram starts after the option byte, so a one-byte input gives the decoder an empty
    // frame of length 0.
    const std::vector<uint8_t> datagram(data + 1, data + size);
    const std::vector<uint8_t> original = datagram;

    TSlaveWMBusList list;
    auto known = std::make_unique<TSlave_wMBus>();
    known->ALA_Manufacturer = 0x0442;
    known->ALA_Address = 0x12345678;
    known->ALA_Version = 1;
    known->ALA_DeviceType = 7;
    // The key bytes run from 0 to 15 and are stored even when bit 1 leaves Enable_Key off, so the
    // flag alone differs between the two setups.
    for (int i = 0; i < 16; ++i)
        known->Key[size_t(i)] = uint8_t(i);
    known->Enable_Key = data[0] & 2;
    list.push_back(std::move(known));

    TRecordDecoder decoder;
    decoder.Wireless = true;
    const TWirelessDecode r =
        Decode_Wireless_Frame(module, datagram.data(), int(datagram.size()), list, decoder);

    // Skipped and a negative index must come together, since the checks below use the index to
    // reach the meter.
    if ((r.Index < 0) != (r.Outcome == TTelegramOutcome::Skipped))
        std::abort();
    if (r.Outcome == TTelegramOutcome::Skipped && list.size() != 1)
        std::abort(); // a refused telegram creates no meter
    if (!Is_Complete_Telegram(module, datagram.data(), int(datagram.size())) && r.Index >= 0)
        std::abort();
    // The list began with one meter and one telegram may add at most one; a non-negative index
    // must lie inside the grown list.
    if (list.size() > 2 || r.Index >= int(list.size()))
        std::abort();
    if (datagram != original)
        std::abort(); // decryption works on a copy
    if (r.Index >= 0) {
        const TSlave_wMBus &s = *list[size_t(r.Index)];
        if (r.Outcome == TTelegramOutcome::Decoded && s.Cripted)
            std::abort();
        if (r.Outcome == TTelegramOutcome::Encrypted && (!s.Cripted || !s.List_Var.empty()))
            std::abort();
        // At most one variable per datagram byte: 20 bytes may yield 20 variables, not 21.
        if (s.List_Var.size() > datagram.size())
            std::abort();
    }
    return 0;
}

} // namespace wmbus_telegram_fuzz
