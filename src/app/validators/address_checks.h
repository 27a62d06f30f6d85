#pragma once

#include <QString>
#include <cstdint>

// Checks of the addresses and identifiers typed into the point tables and the
// communication settings. None of them shows anything: each returns a result
// that the caller turns into its own message.

// Splits a dotted IPv4 text into four bytes. Returns true when the text is NOT
// a valid address. An empty text leaves the bytes as they are. Each faulty
// part sets its byte to 0 and the scan goes on, so the caller always gets four
// bytes it can store.
bool IP_To_Bytes(const QString &text, uint8_t &b1, uint8_t &b2, uint8_t &b3, uint8_t &b4);

// KNX address check: 0 valid, 1 invalid.
//   Group (isGroup true): "n" (1..65535), "a/b" (0..31 / 0..2047) or
//   "a/b/c" (0..31 / 0..7 / 0..255); the zero address is never valid.
//   Physical (isGroup false): "n" (1..65535), "a.b.c" (0..15 / 0..15 / 0..255)
//   or "a.b" (0..255 / 0..255, the high and low byte of the 16-bit address);
//   the zero address is valid only with allowZero.
int Check_KNX_Address(const QString &text, bool isGroup, bool allowZero);

// True when the text contains no "." (the tables then treat it as a group address).
bool Is_Group_Address(const QString &text);

// SNMP object identifier in dotted decimal form. The first fault found wins:
//   0 valid, 1 longer than 128 characters, 2 a character other than a digit or
//   ".", 3 starts with ".", 4 ends with ".", 5 two "." in a row, 6 an arc that
//   is not an integer 0..4294967295.
// An empty text is an identifier with one empty arc, which is not a number: 6.
int Check_OID(const QString &text);
