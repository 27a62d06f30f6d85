#include "image/fieldbus/fieldbus_fields.h"

#include "image/build/checked_pargen.h"
#include "image/build/image_errors.h"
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
    return Has(attribute) && AsciiUpperCase(FNode.Attribute(QLatin1String(attribute))) == QLatin1String(upperKeyword);
}

int64_t TTableRow::Int(const char *attribute, TFieldRange range) const
{
    const QString text = Text(attribute);
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(text, Where(attribute)));
    return Fit_Range(value, range, Where(attribute));
}

int64_t TTableRow::Int_Def(const char *attribute, int64_t defaultValue, TFieldRange range) const
{
    int value = 0;
    if (!Has(attribute) || !TryStrToInt(FNode.Attribute(QLatin1String(attribute)), value))
        return defaultValue;
    return Fit_Range(value, range, Where(attribute));
}

TParGenFields::TParGenFields(const TParGenFile &pg, const QString &fileName, int converterType)
    : FPg(pg), FPath(fileName), FFile(QFileInfo(fileName).fileName()), FType(converterType)
{
}

int64_t TParGenFields::Int(const char *element, int defaultValue, TFieldRange range) const
{
    const int value = FPg.Int(element, defaultValue);
    if (value >= range.Min && value <= range.Max)
        return value;
    const QString where = QStringLiteral("%1, %2").arg(FFile, QLatin1String(element));
    // A plain field takes what the dialog lets through, cut to its width.
    const uint32_t bits = static_cast<uint32_t>(value);
    const bool plain = range.Min == 0 && (range.Max == U8_Field.Max || range.Max == U16_Field.Max || range.Max == U32_Field.Max);
    if (!plain || Dialog_Refuses_ParGen(FPath, FType))
        Refuse_Field_Value(where, value, range);
    return range.Max == U8_Field.Max ? bits & 0xFFu : range.Max == U16_Field.Max ? bits & 0xFFFFu : bits;
}

} // namespace image
