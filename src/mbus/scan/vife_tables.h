#pragma once

#include <QString>
#include <cstdint>

// The three value-information extension tables: the FD and FB tables (keyed by
// the first VIFE after the VIF FDh or FBh) and the combinable table (applied to
// every further VIFE). Keys are the VIFE's low seven bits.

constexpr int kNoVifeCode = -1;
constexpr int kNoFactor = 0x7fff;

struct TVifeEntry
{
    QString Text;              // replaces (FD/FB) or is appended to (combinable) the description
    int Code = kNoVifeCode;    // value-information code, kNoVifeCode when none
    int Factor = kNoFactor;    // decimal exponent of the factor, kNoFactor when none
    bool Date = false;         // data field 2/4 become a Type G date / Type F date-time
};

const TVifeEntry &FD_Vife(uint8_t vife);
const TVifeEntry &FB_Vife(uint8_t vife);
const TVifeEntry &Combinable_Vife(uint8_t vife);
// Text of the VIFE that follows the combinable key 7Ch; empty for keys without one.
const QString &Second_Extension_Text(uint8_t vife);
