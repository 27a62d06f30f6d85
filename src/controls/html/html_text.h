#pragma once

// Text routines of the mini-HTML tag language that need no canvas: the entity
// table with its encoder and decoder, colour names and "#RRGGBB" colours, the
// reading and rewriting of in-text CONTROL tags, tag stripping, the mapping
// between visible characters and positions in the tagged text, and wrapping
// search matches in a tag (and removing it again).
//
// Positions are one-based character positions in UTF-16 strings; 0 means "not
// found". "Without regard to case" means ASCII-only upper-casing (a-z), so
// positions never shift.

#include "platform/gfx/color.h"

#include <QString>

// ---------------------------------------------------------------- search and replace

// Position of sub in text without regard to case; 0 when absent (or sub empty).
int PosNoCase(const QString &sub, const QString &text);
// Replaces the first occurrence of find (without regard to case); true when one was replaced.
bool ReplaceFirstNoCase(const QString &find, const QString &replacement, QString &text);
// Searches search in text after its first offset characters; the case-insensitive
// comparison is locale-aware. Stores and returns the position in the whole text,
// 0 when not found.
int FindTextFrom(const QString &search, const QString &text, int offset, int &position, bool caseSensitive);
// The leading integer of the text: leading blanks skipped, stops at the first
// non-digit; 0 when there is none. Saturates at INT_MAX instead of overflowing.
int HTMLStrToInt(const QString &text);
// True when the text, blanks around it aside, is digits only (and not empty).
bool IsWholeNumber(const QString &text);

// ---------------------------------------------------------------- entities and line breaks

// "&lt;", "&gt;", "&amp;", "&quot;" (and, when named, the entity table's names)
// become their characters. Each entity is decoded once: "&amp;quot;" gives
// "&quot;", and names are matched in their exact case ("&Eacute;" gives "É").
QString HTMLDecodeEntities(const QString &text, bool named);
// "&" -> "&amp;", '"' -> "&quot;", "<" -> "&lt;", ">" -> "&gt;"; when named,
// every character of the entity table becomes its name.
QString HTMLEncodeEntities(const QString &text, bool named);
// Every blank becomes "&nbsp;".
QString HTMLSpacesToNbsp(const QString &text);
// Drops every LF; drops every CR, or writes "<BR>" in its place when convert is true.
QString HTMLLineBreaksToBR(const QString &text, bool convert);
// "<#" name ">" becomes "#" name: the "<" of every "<#" and the first ">" after it go.
QString HTMLUnwrapHashTags(const QString &text);

// Number of entries of the entity table, and entry i (character, name with "&" and ";").
int HTMLEntityCount();
QChar HTMLEntityChar(int index);
QString HTMLEntityName(int index);

// ---------------------------------------------------------------- colours

// The colour for a lower-case "cl..." name; any other name gives 0 (black).
TColor HTMLColorByName(const QString &lowerCaseName);
// Value of two upper-case hexadecimal digits; 0 when the text is shorter than 2.
// Lower-case digits are not supported (count as 0).
int HexPairToByte(const QString &twoChars);
// "#RRGGBB" -> RR + GG * 256 + BB * 65536 (red in the low byte).
TColor HTMLColorFromHex(const QString &hash);

// ---------------------------------------------------------------- in-text CONTROL tags

struct THTMLControlTag
{
    QString Type;   // upper-cased
    QString ID;
    QString Value;  // entity-decoded
    QString Width;
    QString Height;
    QString Prop;   // entity-decoded
    QString MaxLen;
};

// Reads the attributes NAME="value" of a CONTROL tag's attribute text.
THTMLControlTag ParseHTMLControlTag(const QString &attributes);
// True when the text holds "<CONTROL" (any case).
bool HasHTMLControl(const QString &text);
// The ID of the first editable control (TYPE not BUTTON, CHECK or RADIO) after
// the control with the given ID, or the first editable one when id is empty;
// empty when there is none.
QString NextHTMLControlID(const QString &text, const QString &id);
// True and the control's decoded VALUE when a control has that ID (exact);
// false otherwise, value untouched.
bool GetHTMLControlValue(const QString &text, const QString &id, QString &value);
// The control's decoded PROP; empty when there is none.
QString GetHTMLControlProp(const QString &text, const QString &id);
// The control's MAXLEN; 0 when absent or no control has that ID.
int GetHTMLControlMaxLen(const QString &text, const QString &id);
// Rewrites the tag of the control with that ID with the new VALUE; true on
// success. On false the text is unchanged.
bool SetHTMLControlValue(QString &text, const QString &id, const QString &value);
// The text with the VALUE of every RADIO control set to "FALSE".
QString ClearHTMLRadioControls(const QString &text);
// One "*" per character.
QString HTMLPasswordText(const QString &text);

// ---------------------------------------------------------------- stripping and positions

// Plain text for display and sorting: "<BR>" and "<HR>" (any case) become
// CR LF, complete tags are removed, a "<" without ">" and the rest stay.
QString HTMLStripTags(const QString &text);
// Removes complete tags without any line-break handling.
QString HTMLStripTagsOnly(const QString &text);
// Position in the tagged text at which the n-th visible character's tags begin;
// 1 for n = 1, length + 1 for one past the last visible character, 0 beyond.
int HTMLVisibleToIndex(const QString &text, int n);
// Wraps every occurrence of search in the visible text in "<tag>" and "</tag>".
QString HTMLTagMatches(const QString &text, const QString &search, const QString &tag, bool caseSensitive);
// Removes every "<tag>" and "</tag>" (any case) and turns "&lt;" / "&gt;" back into "<" / ">".
QString HTMLRemoveTag(const QString &text, const QString &tag);
