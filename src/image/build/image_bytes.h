#pragma once

// Little-endian field writers and the bank buffer of the configuration image.
// Every multi-byte value of the image is written byte by byte here, so the
// layout never depends on the host's struct packing or pointer width.

#include "app/project/build_error.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace image {

inline void Put_U8(std::span<uint8_t> area, std::size_t offset, uint32_t value)
{
    area[offset] = static_cast<uint8_t>(value);
}

inline void Put_U16(std::span<uint8_t> area, std::size_t offset, uint32_t value)
{
    area[offset] = static_cast<uint8_t>(value);
    area[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void Put_U32(std::span<uint8_t> area, std::size_t offset, uint32_t value)
{
    area[offset] = static_cast<uint8_t>(value);
    area[offset + 1] = static_cast<uint8_t>(value >> 8);
    area[offset + 2] = static_cast<uint8_t>(value >> 16);
    area[offset + 3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t Get_U32(std::span<const uint8_t> area, std::size_t offset)
{
    return uint32_t(area[offset]) | uint32_t(area[offset + 1]) << 8 | uint32_t(area[offset + 2]) << 16
           | uint32_t(area[offset + 3]) << 24;
}

// Sum of the bytes taken as unsigned values, wrapping at 32 bits: the check
// sum that closes every parameter block.
inline uint32_t Byte_Sum(std::span<const uint8_t> bytes)
{
    uint32_t sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return sum;
}

// IPv4 address a.b.c.d as the 32-bit value the table records carry
// (a in the most significant byte). Octets above 255 wrap as the device
// firmware always did: the value is computed modulo 2^32.
inline uint32_t IPv4_Value(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) + (b << 16) + (c << 8) + d;
}

// Stores a text one byte per character (the low byte of each UTF-16 unit) at
// most `limit` characters, and zero-fills the field up to `width` bytes.
inline void Put_Text(std::span<uint8_t> area, std::size_t offset, int width, int limit, const QString &text)
{
    const int n = std::min<int>(std::min(width, limit), static_cast<int>(text.size()));
    for (int i = 0; i < width; ++i)
        area[offset + i] = i < n ? static_cast<uint8_t>(text.at(i).unicode() & 0xFF) : 0;
}

// One bank of the image: the bytes written so far (their count is what goes
// into the bank file) and the capacity the bank may never exceed.
class TBankBuffer
{
public:
    TBankBuffer(const char *name, std::size_t capacity) : FName(name), FCapacity(capacity) {}

    const char *Name() const { return FName; }
    std::size_t Capacity() const { return FCapacity; }
    int Len() const { return static_cast<int>(FBytes.size()); }
    const std::vector<uint8_t> &Bytes() const { return FBytes; }

    // Places the bytes at the position, growing the bank with zeros up to it.
    // Returns the position after the bytes. A section that would end past the
    // bank's capacity stops the build instead of spilling over.
    std::size_t Write(std::size_t position, std::span<const uint8_t> bytes);
    std::size_t Write_Zeros(std::size_t position, std::size_t count);

    QByteArray To_Byte_Array() const
    {
        return QByteArray(reinterpret_cast<const char *>(FBytes.data()), static_cast<qsizetype>(FBytes.size()));
    }

private:
    void Ensure(std::size_t end);

    const char *FName;
    std::size_t FCapacity;
    std::vector<uint8_t> FBytes;
};

} // namespace image
