#pragma once

// ParGen.xml as the M-Bus, SNMP and CANopen readers take it: every element
// with its own default (a missing element or a text that is no integer gives
// the default), each number stored in its field. A number that does not fit
// its field stops the build (with a message naming the file and the element)
// only when the Set Communication dialog refuses the file as well: what the
// dialog accepts - a delay longer than its 16-bit field, a value the dialog
// does not show for the current choices - is built, cut to the field's width
// as the device has always taken it.

#include "image/build/field_range.h"
#include "image/build/project_files.h"

#include <array>
#include <cstdint>
#include <span>

namespace image {

using TOctets = std::array<uint8_t, 4>;

class TCheckedParGen
{
public:
    TCheckedParGen(const TParGenFile &pg, const QString &fileName, int converterType)
        : FPg(pg), FPlace{fileName, QString(), 0}, FType(converterType)
    {
    }

    bool Exists() const { return FPg.Exists(); }
    bool Has(const char *element) const { return FPg.Has(element); }
    bool Text_Is(const char *element, const char *text) const { return FPg.Text_Is(element, text); }
    int Int(const char *element, int defaultValue) const { return FPg.Int(element, defaultValue); }
    bool Flag(const char *element) const { return FPg.Flag(element); }
    QString Text(const char *element, const QString &defaultValue) const { return FPg.Text(element, defaultValue); }

    // The value in a field of 1, 2 or 4 bytes (see above).
    uint8_t U8(const char *element, int defaultValue) const;
    uint16_t U16(const char *element, int defaultValue) const;
    uint32_t U32(const char *element, int defaultValue) const;
    // An element the image cannot do without: a missing element raises
    // EProjectValueError and a text that is no integer EConvertError, both
    // naming the file and the element; the value goes into `bytes` bytes as
    // above.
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
    uint32_t Field(int64_t value, int bytes, const char *element) const;

    const TParGenFile &FPg;
    TFieldPlace FPlace;
    int FType;
};

// True when the Set Communication dialog's check refuses the ParGen.xml at
// `path` for the converter type, as it would on OK. A file that cannot be
// read counts as refused.
bool Dialog_Refuses_ParGen(const QString &path, int converterType);

// A number of ParGen.xml in a field of `bytes` bytes: the value when it fits;
// otherwise EImageBuildError naming the file and the element when the dialog
// refuses the file too, else the value's low bits.
uint32_t ParGen_Field_Value(int64_t value, int bytes, const TFieldPlace &place, const QString &element,
                            int converterType);

// Stores a text one byte per character (the low byte of each UTF-16 unit) at
// most `limit` characters, and zero-fills the field up to `width` bytes.
void Put_Text(std::span<uint8_t> area, std::size_t offset, int width, int limit, const QString &text);

} // namespace image
