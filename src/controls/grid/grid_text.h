#pragma once

// The small text routines the cell store and the typed cell access lean on:
// the mini-HTML helpers (tag stripping, entities, CONTROL tag values), the
// number recognition of display texts, line counting and the "|\" wide-text
// form. Stateless; they read the regional settings at each call.

#include <QString>

namespace gridtext {

// The plain text of a tagged string: "<BR>" and "<HR>" (any case) become
// CR LF, every other complete tag is removed; a "<" without a closing ">"
// and everything after it stays.
QString HTMLStripTags(const QString &text);

// Escape and unescape "&", '"', "<" and ">" (with Named also a few named
// entities such as &nbsp;).
QString HTMLEncodeEntities(const QString &text, bool named = false);
QString HTMLDecodeEntities(const QString &text, bool named = false);

// The entity-decoded VALUE of the CONTROL tag whose ID matches; false when the
// text holds no such control.
bool GetHTMLControlValue(const QString &text, const QString &id, QString &value);
// Rewrites that tag's VALUE (entity-encoded), keeping its other attributes;
// false (text unchanged) when there is no such control.
bool SetHTMLControlValue(QString &text, const QString &id, const QString &value);

// 0 integer, 1 decimal number, 2 not a number, 5 number with exponent.
int ClassifyNumber(const QString &text);
// The number cut out of a display text, with "." as decimal point: leading
// non-numeric characters and thousand separators dropped, "(x)" negative.
QString NumericPart(const QString &text);

// 1 when not multiLine; otherwise 1 + the number of CR characters.
int CountLines(const QString &text, bool multiLine);
// Every literal backslash-n becomes a CR.
QString UnescapeNewLines(const QString &text);

// "|\" followed by two characters per character (high byte, low byte).
QString EncodeWideText(const QString &wide);
// The inverse; any text not starting with "|\" comes back unchanged.
QString DecodeWideText(const QString &text);

// Wraps the link that starts at `prefix` (searched upper-cased) in an anchor
// element; false when the text does not hold the prefix.
bool InsertURLAnchor(const QString &text, const QString &prefix, QString &result);

// The kind of a cell text: 0 plain, 1 HTML (only with html on, for a text
// holding "</", "<B", "<I" or "<C", any case), 2 rich text ("{\\" first),
// 3 formula ("=" first), 5 encoded wide text ("|\\" first).
int GetCellTextKind(const QString &text, bool html);
// The text up to its first line break (CR or LF).
QString CutFirstLine(const QString &text);
// A text holding "://" or "mailto:".
bool IsURL(const QString &text);
// The text without its scheme ("http://", "mailto:" ...).
QString StripURLScheme(const QString &text);

} // namespace gridtext
