/*
 * Range check that every project value passes on its way into an unsigned image field, with an
 * error text that locates the value.
 */
#include "image/build/field_range.h"

#include "app/project/build_error.h"

#include <QFileInfo>

namespace image {

uint32_t Fit_Field(int64_t value, int bytes, const TFieldPlace &place, const QString &field)
{
    // A width other than 1 or 2 counts as 4 bytes. The 64-bit comparison catches 4294967296 before
    // the cast could turn it into 0.
    const int64_t high = bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFFFF;
    if (value >= 0 && value <= high)
        return static_cast<uint32_t>(value);

    QString where = QFileInfo(place.File).fileName();
    if (place.Row > 0) {
        where += QStringLiteral(", row %1").arg(place.Row);
        if (!place.List.isEmpty())
            where += QStringLiteral(" of %1").arg(place.List);
    }
    throw EImageBuildError(QStringLiteral("%1: %2 = %3 does not fit its field in the configuration image (0 to %4).")
                               .arg(where, field)
                               .arg(value)
                               .arg(high));
}

} // namespace image
