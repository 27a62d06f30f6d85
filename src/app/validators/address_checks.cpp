/*
 * Validates typed IPv4, KNX and SNMP identifiers by splitting them at their separators and
 * range-checking each part. A part that is not an integer becomes a value outside the permitted
 * range, so one comparison refuses both faults. The functions keep no state, but their results
 * differ in sense: IP_To_Bytes returns true for a fault, while the KNX and OID checks return 0 for
 * valid text.
 */
#include "app/validators/address_checks.h"

#include "platform/rtl/strutils.h"
#include "platform/rtl/strtoint.h"

#include <QStringList>

namespace {

// A part that is not a number reads as -1, which every range below refuses.
int Part_Value(const QString &part)
{
    return StrToIntDef(Trim(part), -1);
}

bool In_Range(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The three notations cover one 16-bit address: 31/7/255 is 31 * 2048 + 7 * 256 + 255 = 65535, and
// so is 31/2047.
int Check_Group_Address(const QString &text)
{
    if (text.contains(u'.'))
        return 1;
    const QStringList parts = text.split(u'/');
    switch (parts.size()) {
    case 1: {
        const int value = StrToIntDef(text, -1);
        return In_Range(value, 1, 65535) ? 0 : 1;
    }
    case 2: {
        const int main = Part_Value(parts[0]);
        const int sub = Part_Value(parts[1]);
        if (!In_Range(main, 0, 31) || !In_Range(sub, 0, 2047))
            return 1;
        // Only zero in both parts is refused; "0/1" passes.
        return main == 0 && sub == 0 ? 1 : 0;
    }
    case 3: {
        const int main = Part_Value(parts[0]);
        const int middle = Part_Value(parts[1]);
        const int sub = Part_Value(parts[2]);
        if (!In_Range(main, 0, 31) || !In_Range(middle, 0, 7) || !In_Range(sub, 0, 255))
            return 1;
        return main == 0 && middle == 0 && sub == 0 ? 1 : 0;
    }
    default:
        return 1;
    }
}

int Check_Physical_Address(const QString &text, bool allowZero)
{
    if (text.contains(u'/'))
        return 1;
    const QStringList parts = text.split(u'.');
    // A plain number or the three-part form a.b.c; a text with one point is
    // neither, and no reader of the address could take it.
    switch (parts.size()) {
    case 1: {
        const int value = StrToIntDef(text, -1);
        return In_Range(value, 1, 65535) ? 0 : 1;
    }
    case 3: {
        const int area = Part_Value(parts[0]);
        const int line = Part_Value(parts[1]);
        const int device = Part_Value(parts[2]);
        if (!In_Range(area, 0, 15) || !In_Range(line, 0, 15) || !In_Range(device, 0, 255))
            return 1;
        // allowZero admits "0.0.0" alone; a plain "0" fails its range of 1 to 65535 either way.
        return area == 0 && line == 0 && device == 0 && !allowZero ? 1 : 0;
    }
    default:
        return 1;
    }
}

} // namespace

bool IP_To_Bytes(const QString &text, uint8_t &b1, uint8_t &b2, uint8_t &b3, uint8_t &b4)
{
    if (text.isEmpty())
        return true;

    uint8_t *const bytes[4] = {&b1, &b2, &b3, &b4};
    bool invalid = false;
    QString rest = text;
    // When a point is missing, the remainder is kept for the last part, so "1.2.3" stores 1, 2, 0,
    // 3 and returns true. With a point too many, as in "1.2.3.4.5", the last part is "4.5" and
    // fails.
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        // The first three parts end at a point; without one the part is empty
        // (so "1.2.3" fails on its third part). The last part is all that is left.
        const QString part = i < 3 ? (dot >= 0 ? rest.left(dot) : QString()) : rest;
        const int value = StrToIntDef(part, -1);
        if (In_Range(value, 0, 255)) {
            *bytes[i] = static_cast<uint8_t>(value);
        } else {
            *bytes[i] = 0;
            invalid = true;
        }
        if (dot >= 0)
            rest = rest.mid(dot + 1);
    }
    return invalid;
}

// allowZero has no effect on group addresses.
int Check_KNX_Address(const QString &text, bool isGroup, bool allowZero)
{
    return isGroup ? Check_Group_Address(text) : Check_Physical_Address(text, allowZero);
}

// Looks at the notation and validates nothing: "12" and even an empty text count as group
// addresses.
bool Is_Group_Address(const QString &text)
{
    return !text.contains(u'.');
}

int Check_OID(const QString &text)
{
    if (text.size() > 128)
        return 1;
    for (const QChar c : text) {
        if (c != u'.' && !(c >= u'0' && c <= u'9'))
            return 2;
    }
    if (text.startsWith(u'.'))
        return 3;
    if (text.endsWith(u'.'))
        return 4;
    if (text.contains(QStringLiteral("..")))
        return 5;

    // The default lies above 4294967295, so the range test below also catches an arc that is no
    // number or is too long for 64 bits.
    constexpr int64_t notANumber = 10000000000LL;
    const QStringList arcs = text.split(u'.');
    for (const QString &arc : arcs) {
        const int64_t value = StrToInt64Def(Trim(arc), notANumber);
        if (value < 0 || value > 4294967295LL)
            return 6;
    }
    return 0;
}
