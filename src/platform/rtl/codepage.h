#pragma once

#include <QByteArray>
#include <QString>

// Single-byte code pages of the files the program exchanges with older tools:
// Windows-1252 for "ANSI" texts and CP850 for "OEM" (console) texts. Bytes
// below 0x80 are ASCII in both. Our own tables, so the result does not depend
// on which converters the system's libraries happen to provide.
//
// Encoding maps a character the code page lacks to '?' (one per character, also
// for characters outside the Basic Multilingual Plane). The five bytes that
// Windows-1252 leaves undefined decode to the control characters of the same
// number, so any byte sequence survives a decode/encode round trip.
QString DecodeAnsi(const QByteArray &bytes);
QByteArray EncodeAnsi(const QString &text);
QString DecodeOem(const QByteArray &bytes);
QByteArray EncodeOem(const QString &text);

// How a text file is stored. Reading honours a byte-order mark (UTF-8, UTF-16
// LE/BE) whatever encoding is asked for; without one the given encoding is used.
enum class TTextEncoding
{
    Utf8,  // no byte-order mark written
    Ansi,  // Windows-1252
    Oem,   // CP850
    Utf16  // little endian with byte-order mark
};

QString DecodeText(const QByteArray &bytes, TTextEncoding encoding = TTextEncoding::Utf8);
QByteArray EncodeText(const QString &text, TTextEncoding encoding = TTextEncoding::Utf8);
// True when the bytes are well-formed UTF-8 (an empty array is).
bool IsValidUtf8(const QByteArray &bytes);
// The text of UTF-8 bytes, as QString::fromUtf8 gives it (an initial
// byte-order mark is dropped, each malformed sequence becomes U+FFFD); with
// `valid`, also whether the bytes were well-formed. A large text is made in
// large pages (see AdviseLargePages).
QString DecodeUtf8(QByteArrayView bytes, bool *valid = nullptr);
