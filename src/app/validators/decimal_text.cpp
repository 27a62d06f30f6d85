/*
 * Reads typed decimals by unifying both separators, then parsing with the regional settings.
 */
#include "app/validators/decimal_text.h"

#include "platform/rtl/floatconv.h"
#include "platform/rtl/formatsettings.h"

#include <cfloat>
#include <cmath>

bool Text_To_Float(const QString &text, QChar separator, float &value)
{
    QString normalised = text;
    if (separator == u'.')
        normalised.replace(u',', u'.');
    else
        normalised.replace(u'.', u',');

    // A value such as 1e39 fits a double but not a float, so the range is tested before the cast,
    // which would be undefined.
    double number = 0.0;
    if (TryStrToFloat(normalised, number) && std::isfinite(number) && std::fabs(number) <= FLT_MAX) {
        value = static_cast<float>(number);
        return true;
    }
    value = 1.0f;
    return false;
}

QChar Get_Decimal_Separator()
{
    const QChar regional = FormatSettings().DecimalSeparator;
    return regional == u'.' ? u'.' : u',';
}
