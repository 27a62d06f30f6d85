#pragma once

// The code pages of RTF text bytes (\'hh): a document names its own
// (\ansicpgN), each font its character set (\fcharsetN) or code page
// (\cpgN). Single-byte code pages give one character a byte; the East Asian
// ones (932, 936, 949, 950) two bytes for most characters, a lead byte and
// a trail byte. Symbol fonts have no code page: their bytes are places of
// the font's own glyphs, shown as the Unicode characters they draw.

#include <QByteArray>
#include <QString>

namespace rtf {

inline constexpr int AnsiCodePage = 1252;
inline constexpr int Utf8CodePage = 65001;
// The Symbol font (and other fonts of the symbol character set), and the
// Wingdings fonts, whose glyphs differ.
inline constexpr int SymbolCodePage = 42;
inline constexpr int WingdingsCodePage = -42;

// The code page of a font character set; 0 for the default set (the
// document's code page then holds) and for sets unknown here.
int CodePageOfCharset(int Charset);
// Whether a code page writes characters as lead and trail byte pairs, and
// whether a byte begins such a pair there.
bool IsDoubleByteCodePage(int CodePage);
bool IsLeadByte(int CodePage, unsigned char Byte);
// Bytes of one code page as text. A lead byte without its trail at the end
// becomes U+FFFD; a code page this system cannot decode is read as
// Windows-1252.
QString DecodeCodePage(const QByteArray &Bytes, int CodePage);
// The character a symbol font (SymbolCodePage, WingdingsCodePage) shows
// for a byte; the private-use character U+F000 + byte where it draws no
// character Unicode has.
QChar SymbolFontChar(int CodePage, unsigned char Byte);

} // namespace rtf
