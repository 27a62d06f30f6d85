/*
 * Turns elements of ParGen.xml into numbers of a fixed width for the image. The U8, U16, U32,
 * Required and Octets readers all pass their number through Field to ParGen_Field_Value, which
 * holds the single rule for numbers that do not fit. That rule asks the dialog's own check, run
 * afresh on the file, whether to stop or to cut the number. Gateways and MS/TP parity build on
 * these readers, while the MS/TP rate is a plain list lookup.
 */
#include "image/build/checked_pargen.h"

#include "image/sections/par_records.h"

#include "app/project/pargen_check.h"
#include "app/project/project_values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include <algorithm>
#include <cstdint>

namespace image {

// Loads the file from its path into a fresh set of values, independent of any document already
// open. An exception on the way counts as a refusal.
bool Dialog_Refuses_ParGen(const QString &path, int converterType)
{
    try {
        TParGen_Values values;
        values.Load_ParGen(path, converterType);
        return Validate_ParGen(values, converterType).has_value();
    } catch (const Exception &) {
        return true;
    }
}

uint32_t ParGen_Field_Value(int64_t value, int bytes, const TFieldPlace &place, const QString &element,
                            int converterType)
{
    const int64_t high = bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFFFFll;
    // The range test comes first, so the file is loaded again only for a number that does not fit.
    if ((value < 0 || value > high) && Dialog_Refuses_ParGen(place.File, converterType))
        return Fit_Field(value, bytes, place, element);
    // Keeps the low bytes: 70000 in two bytes becomes 4464, and -1 in one byte becomes 255. A
    // number that fits is unchanged.
    return static_cast<uint32_t>(value) & static_cast<uint32_t>(high);
}

uint32_t TCheckedParGen::Field(int64_t value, int bytes, const char *element) const
{
    return ParGen_Field_Value(value, bytes, FPlace, QLatin1String(element), FType);
}

uint8_t TCheckedParGen::U8(const char *element, int defaultValue) const
{
    return static_cast<uint8_t>(Field(FPg.Int(element, defaultValue), 1, element));
}

uint16_t TCheckedParGen::U16(const char *element, int defaultValue) const
{
    return static_cast<uint16_t>(Field(FPg.Int(element, defaultValue), 2, element));
}

uint32_t TCheckedParGen::U32(const char *element, int defaultValue) const
{
    return Field(FPg.Int(element, defaultValue), 4, element);
}

uint32_t TCheckedParGen::Required(const char *element, int bytes) const
{
    const QString name = QLatin1String(element);
    if (!FPg.Has(element))
        throw EProjectValueError(Project_Value_Message(FPlace.File, name, name, QStringLiteral("the element is missing")));
    // Parsed as 64 bits, so a number beyond the 32-bit range still reaches the field rule instead
    // of being reported as no integer.
    int64_t value = 0;
    if (!TryStrToInt64(FPg.Text(element, QString()), value))
        throw EConvertError(Project_Value_Message(
            FPlace.File, name, name, QStringLiteral("'%1' is not a valid integer value").arg(FPg.Text(element, QString()))));
    return Field(value, bytes, element);
}

TOctets TCheckedParGen::Octets(const char *prefix, TOctets defaults) const
{
    TOctets octets;
    for (int i = 0; i < 4; ++i) {
        // The element names count from 1 and the array from 0: prefix E_IP gives E_IP1 to E_IP4.
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        octets[i] = U8(name.constData(), defaults[i]);
    }
    return octets;
}

TOctets TCheckedParGen::Gateway(const char *prefix, const char *enable) const
{
    // With the switch off the octets are not read, so they cannot stop the build.
    if (!FPg.Flag(enable))
        return {255, 255, 255, 255};
    return Octets(prefix, {192, 168, 0, 1});
}

uint32_t TCheckedParGen::MSTP_Baudrate(const char *element) const
{
    return image::MSTP_Baudrate(FPg.Int(element, 0));
}

uint16_t TCheckedParGen::MSTP_Parity(const char *element) const
{
    return static_cast<uint16_t>(MSTP_Parity_Code(U16(element, 0)));
}

void Put_Text(std::span<uint8_t> area, std::size_t offset, int width, int limit, const QString &text)
{
    // The shortest of width, limit and text wins: "ABC" with width 8 and limit 5 stores three
    // characters and five zeros. A text that fills the whole width gets no closing zero. The area
    // must hold offset + width bytes.
    const int n = std::min<int>(std::min(width, limit), static_cast<int>(text.size()));
    for (int i = 0; i < width; ++i)
        area[offset + i] = i < n ? static_cast<uint8_t>(text.at(i).unicode() & 0xFF) : 0;
}

} // namespace image
