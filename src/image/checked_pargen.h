#pragma once

// ParGen.xml as the SNMP and CANopen readers take it: every element with its
// own default (a missing element or a text that is no integer gives the
// default), and every number checked against the field it is stored in. A
// number that does not fit stops the build with a message naming the file
// and the element.

#include "image/field_range.h"
#include "image/project_files.h"

#include <array>
#include <cstdint>
#include <span>

namespace image {

using TOctets = std::array<uint8_t, 4>;

class TCheckedParGen
{
public:
    TCheckedParGen(const TParGenFile &pg, const QString &fileName) : FPg(pg), FPlace{fileName, QString(), 0} {}

    bool Exists() const { return FPg.Exists(); }
    bool Has(const char *element) const { return FPg.Has(element); }
    bool Text_Is(const char *element, const char *text) const { return FPg.Text_Is(element, text); }
    int Int(const char *element, int defaultValue) const { return FPg.Int(element, defaultValue); }
    bool Flag(const char *element) const { return FPg.Flag(element); }
    QString Text(const char *element, const QString &defaultValue) const { return FPg.Text(element, defaultValue); }

    uint8_t U8(const char *element, int defaultValue) const;
    uint16_t U16(const char *element, int defaultValue) const;
    uint32_t U32(const char *element, int defaultValue) const;
    // An element the image cannot do without: a missing element raises
    // EProjectValueError and a text that is no integer EConvertError, both
    // naming the file and the element; the value must fit `bytes` bytes.
    uint32_t Required(const char *element, int bytes) const;

    // <prefix>1 .. <prefix>4, one byte each.
    TOctets Octets(const char *prefix, TOctets defaults) const;
    // A gateway (defaults 192.168.0.1): all 255 unless the enable element is "1".
    TOctets Gateway(const char *prefix, const char *enable) const;

    // The BACnet MS/TP rate by the settings dialog's list index (default 0):
    // 9600, 19200, 38400, 57600, 76800, 115200; any other index 9600.
    uint32_t MSTP_Baudrate(const char *element) const;
    // The MS/TP parity code (default 0). The dialog's "odd" (1) is stored as
    // 2, like "even": the value the devices in the field have always received.
    uint16_t MSTP_Parity(const char *element) const;

    const TFieldPlace &Place() const { return FPlace; }

private:
    const TParGenFile &FPg;
    TFieldPlace FPlace;
};

// Stores a text one byte per character (the low byte of each UTF-16 unit) at
// most `limit` characters, and zero-fills the field up to `width` bytes.
void Put_Text(std::span<uint8_t> area, std::size_t offset, int width, int limit, const QString &text);

} // namespace image
