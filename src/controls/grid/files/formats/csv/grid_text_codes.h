#pragma once

// Quoting and line-break encodings of the grid's text file formats (delimited
// text, the text grid file, the HTML table), and the OEM code page used by
// delimited files for old console tools. Stateless; positions are 1-based and
// 0 means "not found", as in the rest of the grid's text routines.

#include "platform/gfx/color.h"

#include <QString>

namespace gridtext {

// Every double quote doubled.
QString DoubleQuotes(const QString &text);
// When the text holds q: every q directly followed by another q loses the
// second one (qq -> q, qqq -> qq); otherwise the text unchanged.
QString UndoubleChar(QChar q, const QString &text);
// Every CR LF pair becomes character 11, then the text is enclosed in quotes.
void CSVQuoteMultiLine(QString &text);
// Every character 11 becomes CR LF.
void VTabToCRLF(QString &text);
// The position of the last character of the first run of q of odd length that
// is followed by another character, or of a final q; 0 when there is none.
int SingleCharPos(QChar q, const QString &text);
// How many such positions are found when the text is cut after each.
int CountSingleChars(QChar q, const QString &text);
int CountChar(QChar c, const QString &text);

// Only for a text holding CR: CR -> 9, LF -> 8, character 0 -> 1.
QString EncodeLineBreaks(const QString &text);
// Only for a text holding character 8: 9 -> CR, 8 -> LF, 1 -> 0; then, unless
// allLines, only the first line.
QString DecodeLineBreaks(const QString &text, bool allLines);
// CR -> "~", LF dropped.
QString LinesToTilde(const QString &text);
// "~" -> CR LF; a result of exactly "^" is the empty text.
QString TildeToLines(const QString &text);
// Only for a text holding CR: CR -> "<br>".
QString LinesToBR(const QString &text);
// The CR of every CR LF pair deleted.
QString CRLFToLF(const QString &text);
// Six upper-case hexadecimal digits red, green, blue of a $00BBGGRR colour.
QString ColorToHTMLHex(TColor color);

// Through the OEM code page (CP850) and back: characters it lacks become "?".
QString StringToOem(const QString &text);
QString OemToString(const QString &text);

} // namespace gridtext
