/*
 * Reads attributes of a table row as text or as range-checked integers, and words the errors so
 * that they name the file, row and attribute. The strict readers raise on a missing attribute, the
 * others fall back to a default or to false. Both integer readers end in the same range check.
 */
#include "image/fieldbus/fieldbus_fields.h"

#include "app/project/build_error.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"

#include <QFileInfo>

namespace image {

void Refuse_Field_Value(const QString &where, int64_t value, TFieldRange range)
{
    throw EImageBuildError(QStringLiteral("%1: %2 does not fit its field (%3 to %4).")
                               .arg(where)
                               .arg(qlonglong(value))
                               .arg(qlonglong(range.Min))
                               .arg(qlonglong(range.Max)));
}

int64_t Fit_Range(int64_t value, TFieldRange range, const QString &where)
{
    // Both limits are allowed: for 0 to 65535, 65535 passes and 65536 raises.
    if (value < range.Min || value > range.Max)
        Refuse_Field_Value(where, value, range);
    return value;
}

QString File_Name(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString TTableRow::Where(const char *attribute) const
{
    return QStringLiteral("%1, row %2, %3").arg(FFile).arg(FNumber).arg(QLatin1String(attribute));
}

bool TTableRow::Has(const char *attribute) const
{
    return FNode.HasAttribute(QLatin1String(attribute));
}

QString TTableRow::Text(const char *attribute) const
{
    // Only absence raises; an attribute that is present but empty is returned as it is.
    if (!Has(attribute))
        throw EXmlError(QStringLiteral("%1 is missing.").arg(Where(attribute)));
    return FNode.Attribute(QLatin1String(attribute));
}

QString TTableRow::Text_Def(const char *attribute, const QString &defaultValue) const
{
    return Has(attribute) ? FNode.Attribute(QLatin1String(attribute)) : defaultValue;
}

bool TTableRow::Is(const char *attribute, const char *upperKeyword) const
{
    // Only the attribute is folded to upper case, so the keyword must be passed in upper case to
    // match.
    return Has(attribute) && AsciiUpperCase(FNode.Attribute(QLatin1String(attribute))) == QLatin1String(upperKeyword);
}

int64_t TTableRow::Int(const char *attribute, TFieldRange range) const
{
    const QString text = Text(attribute);
    int value = 0;
    // The text is parsed as an int, so a range reaching higher still ends at 2147483647.
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(text, Where(attribute)));
    return Fit_Range(value, range, Where(attribute));
}

int64_t TTableRow::Int_Def(const char *attribute, int64_t defaultValue, TFieldRange range) const
{
    int value = 0;
    // Missing or unreadable text gives the default, which is not range-checked; a readable number
    // outside the range still raises.
    if (!Has(attribute) || !TryStrToInt(FNode.Attribute(QLatin1String(attribute)), value))
        return defaultValue;
    return Fit_Range(value, range, Where(attribute));
}

} // namespace image
