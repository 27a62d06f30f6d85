#pragma once

// KNX address codes of the KNX image.

#include <QString>
#include <cstdint>
#include <optional>

namespace image {

// The 16-bit code of an address text: individual a.b.c (a.c read as a.0.c),
// or group a/b/c or a/b; the parts are masked to their bits, a part that is
// no number counts as 0, and a text without separator is the number itself.
uint16_t KNX_Address_From_Text(const QString &text, bool group);

// The converter's own KNX address from ParGen.xml's KNX_ID_DEV (nullopt:
// the element is missing): a.b.c as a*4096 + b*256 + c, low 16 bits.
uint16_t KNX_Device_Address_From_Text(const std::optional<QString> &text);

} // namespace image
