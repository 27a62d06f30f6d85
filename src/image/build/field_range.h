#pragma once

// Values of project files that must fit the field of the image they go to.
// A value outside its field stops the build with a message that names the
// file, the row and the attribute, instead of being cut to its low bits and
// reaching the device as another number.

#include <QString>
#include <cstdint>

namespace image {

// Where a value was read: the project file (full path or name), the list the
// row belongs to (empty for rows directly below the root) and the row's
// number counting from 1 (0 for a value of the file itself, outside any row).
struct TFieldPlace
{
    QString File;
    QString List;
    int Row = 0;
};

// The value as the field of `bytes` bytes (1, 2 or 4) stores it: 0 .. 255,
// 0 .. 65535 or 0 .. 4294967295. Every field of these images is unsigned, so
// a negative number is refused like a too large one rather than stored as
// its two's complement. Anything outside raises EImageBuildError.
uint32_t Fit_Field(int64_t value, int bytes, const TFieldPlace &place, const QString &field);

inline uint8_t Fit_U8(int64_t value, const TFieldPlace &place, const QString &field)
{
    return static_cast<uint8_t>(Fit_Field(value, 1, place, field));
}
inline uint16_t Fit_U16(int64_t value, const TFieldPlace &place, const QString &field)
{
    return static_cast<uint16_t>(Fit_Field(value, 2, place, field));
}
inline uint32_t Fit_U32(int64_t value, const TFieldPlace &place, const QString &field)
{
    return Fit_Field(value, 4, place, field);
}

} // namespace image
