#pragma once

#include "mbus/scan/record_decoder.h"
#include "mbus/scan/scan_records.h"

#include <QString>

#include <cstdint>

// Decoding of the radio telegrams the converter forwards while a wireless scan
// listens: the meter's record, software decryption (security modes 5 and 7)
// and the data records.

enum class TRadioModule { rmTelit, rmRadioCrafts };

// The largest datagram the link accepts; anything longer is dropped whole.
constexpr int kMaxDatagram = 2048;

enum class TTelegramOutcome
{
    Decoded,          // readable; the records were decoded
    Encrypted,        // not readable in plain: the meter is shown "CRIPTED!!"
    DecryptionFailed, // a key was set but did not give plain data
    Skipped           // incomplete or too short for the fields its CI implies
};

struct TWirelessDecode
{
    int Index = -1;   // the meter's index in the list; -1 when skipped
    TTelegramOutcome Outcome = TTelegramOutcome::Skipped;
    // A key was set but the cipher library cannot be used: why (the text
    // names the library). The telegram is then shown as without a key.
    QString Missing_Library;
};

// True when the datagram is one whole telegram: L + 3 bytes from the Telit
// module, L + 1 from the RadioCrafts module, at most kMaxDatagram.
bool Is_Complete_Telegram(TRadioModule module, const uint8_t *datagram, int len);

// Signal strength of the datagram's last byte.
int8_t Telegram_RSSI(TRadioModule module, uint8_t last);

// Decodes one datagram into `list`; `decoder` must be in wireless mode. The
// datagram is not changed (decryption works on a copy). Every position the
// telegram's CI implies is checked against its length first.
TWirelessDecode Decode_Wireless_Frame(TRadioModule module, const uint8_t *datagram, int len,
                                      TSlaveWMBusList &list, TRecordDecoder &decoder);
