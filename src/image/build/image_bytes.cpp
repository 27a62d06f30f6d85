/*
 * Grows a bank on demand and refuses to pass its capacity. The check precedes the resize, so a
 * refused write leaves the bank unchanged.
 */
#include "image/build/image_bytes.h"

#include <algorithm>

namespace image {

void TBankBuffer::Ensure(std::size_t end)
{
    if (end > FCapacity)
        throw EImageBuildError(QStringLiteral("The configuration image does not fit into %1 (%2 bytes needed, %3 available).")
                                   .arg(QLatin1String(FName))
                                   .arg(qulonglong(end))
                                   .arg(qulonglong(FCapacity)));
    if (end > FBytes.size())
        FBytes.resize(end, 0);
}

// Writing 4 bytes at position 10 of an empty bank gives 14 bytes, the first 10 zero. The span must
// not view this bank's own bytes, since growing may move them.
std::size_t TBankBuffer::Write(std::size_t position, std::span<const uint8_t> bytes)
{
    Ensure(position + bytes.size());
    std::copy(bytes.begin(), bytes.end(), FBytes.begin() + static_cast<std::ptrdiff_t>(position));
    return position + bytes.size();
}

std::size_t TBankBuffer::Write_Zeros(std::size_t position, std::size_t count)
{
    Ensure(position + count);
    std::fill_n(FBytes.begin() + static_cast<std::ptrdiff_t>(position), count, uint8_t(0));
    return position + count;
}

} // namespace image
