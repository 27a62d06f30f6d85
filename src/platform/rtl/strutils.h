#pragma once

#include <QString>

// Small string routines with 1-based positions where 0 means "not found":
// the text algorithms of the grid and the parsers count that way, so their
// arithmetic reads as it is written.

// Remove every character up to and including the blank (control characters
// count as blanks) at both ends, at the start or at the end.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

// Case mapping of 'a'..'z' / 'A'..'Z' only; every other character stays, so the
// result has the same length and positions as the input.
QString AsciiUpperCase(const QString &s);
QString AsciiLowerCase(const QString &s);

// Case-insensitive equality (full Unicode case folding).
bool SameText(const QString &a, const QString &b);

// 1-based position of the first `sub` in `s` at or after `offset`; 0 when absent,
// when `sub` is empty or when `offset` lies outside the text.
int Pos(const QString &sub, const QString &s);
int PosEx(const QString &sub, const QString &s, int offset);

// `count` characters from the 1-based position `index`; out-of-range parts are
// clipped, never an error.
QString Copy(const QString &s, int index, int count);
