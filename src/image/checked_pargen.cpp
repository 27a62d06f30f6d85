/*
 * Reads ParGen.xml elements as numbers that are checked against their image field before
 * narrowing, and packs texts into fixed-width fields. The octet, gateway and parity readers build
 * on U8 and U16, so they share the same refusal.
 */
#include "image/checked_pargen.h"

#include "image/par_records.h"

#include "app/project/project_values.h"

#include <algorithm>

namespace image {

// The default passes through the same check as a value read from the file.
uint8_t TCheckedParGen::U8(const char *element, int defaultValue) const
{
    return Fit_U8(FPg.Int(element, defaultValue), FPlace, QLatin1String(element));
}

uint16_t TCheckedParGen::U16(const char *element, int defaultValue) const
{
    return Fit_U16(FPg.Int(element, defaultValue), FPlace, QLatin1String(element));
}

uint32_t TCheckedParGen::U32(const char *element, int defaultValue) const
{
    return Fit_U32(FPg.Int(element, defaultValue), FPlace, QLatin1String(element));
}

uint32_t TCheckedParGen::Required(const char *element, int bytes) const
{
    const QString name = QLatin1String(element);
    // Checked first because the reads with a default cannot tell a missing element from a present
    // one.
    if (!FPg.Has(element))
        throw EProjectValueError(Project_Value_Message(FPlace.File, name, name, QStringLiteral("the element is missing")));
    const int64_t high = bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFFFFll;
    return static_cast<uint32_t>(Checked_Field(FPlace.File, name, name, FPg.Text(element, QString()), 0, high));
}

TOctets TCheckedParGen::Octets(const char *prefix, TOctets defaults) const
{
    TOctets octets;
    for (int i = 0; i < 4; ++i) {
        // Element names count from 1 and the array from 0, so defaults[0] belongs to the element
        // ending in 1.
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        octets[i] = U8(name.constData(), defaults[i]);
    }
    return octets;
}

TOctets TCheckedParGen::Gateway(const char *prefix, const char *enable) const
{
    // With the gateway disabled its octet elements are not read, so a bad number there does not
    // stop the build.
    if (!FPg.Flag(enable))
        return {255, 255, 255, 255};
    return Octets(prefix, {192, 168, 0, 1});
}

uint32_t TCheckedParGen::MSTP_Baudrate(const char *element) const
{
    // The qualifier is needed because the plain name would find this member function.
    return image::MSTP_Baudrate(FPg.Int(element, 0));
}

uint16_t TCheckedParGen::MSTP_Parity(const char *element) const
{
    return static_cast<uint16_t>(MSTP_Parity_Code(U16(element, 0)));
}

void Put_Text(std::span<uint8_t> area, std::size_t offset, int width, int limit, const QString &text)
{
    // With width 8 and limit 5, a text of 7 characters gives 5 bytes and 3 zeros. A text filling
    // the whole width gets no closing zero.
    const int n = std::min<int>(std::min(width, limit), static_cast<int>(text.size()));
    for (int i = 0; i < width; ++i)
        area[offset + i] = i < n ? static_cast<uint8_t>(text.at(i).unicode() & 0xFF) : 0;
}

} // namespace image
