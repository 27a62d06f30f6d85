/*
 * Turns spaced hex text into bytes for the scan tests; fromHex skips non-hex characters, so a typo
 * changes the bytes without an error.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// "68 1F 1F 68" -> bytes.
inline std::vector<uint8_t> Hex(const char *text)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return std::vector<uint8_t>(b.begin(), b.end());
}

inline QByteArray HexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
