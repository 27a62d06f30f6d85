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
// The symbol character set (\fcharset2) and the Symbol font's glyphs; the
// Wingdings font's glyphs; and the glyphs of any other font of the set (Zapf
// Dingbats, Webdings, Wingdings 2...), which are its own: read through
// another font's table a dingbat would show as a Greek letter.
inline constexpr int SymbolCodePage = 42;
inline constexpr int WingdingsCodePage = -42;
inline constexpr int OwnGlyphsCodePage = -2;
bool IsSymbolCodePage(int CodePage);
// The code page of a font of the symbol character set, by its name.
int SymbolFontCodePage(const QString &FontName);

// The code page of a font character set; 0 for the default set (the
// document's code page then holds) and for sets unknown here.
int CodePageOfCharset(int Charset);
// Whether a code page writes characters as lead and trail byte pairs, and
// whether a byte begins such a pair there.
bool IsDoubleByteCodePage(int CodePage);
bool IsLeadByte(int CodePage, unsigned char Byte);
// Bytes of one code page as text. A byte the code page maps to no
// character, and a lead byte without its trail (at the end, or before a
// byte that cannot be a trail), become U+FFFD; a code page this system
// cannot decode is read as Windows-1252.
QString DecodeCodePage(const QByteArray &Bytes, int CodePage);
// The character a symbol font (SymbolCodePage, WingdingsCodePage,
// OwnGlyphsCodePage) shows for a byte; the private-use character U+F000 +
// byte where it draws no character Unicode has, or its glyphs are unknown.
QChar SymbolFontChar(int CodePage, unsigned char Byte);

} // namespace rtf
