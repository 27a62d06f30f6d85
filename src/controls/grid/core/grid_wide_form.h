#pragma once

// The wide form on the roads where the grid reads back what it wrote itself:
// its text, CSV and binary files, its clipboard text and cells, its drags.
// There a whole encoding is read as a wide cell's, so the writer keeps every
// plain text lossless: a plain text that would read as an encoding goes as
// the encoding of itself (read back, the same characters, in a wide cell).
// An encoding holding a character the road cannot carry inside a field
// (a field or line break) goes as its characters, which the road quotes as
// it quotes any text: the cell comes back plain, its characters whole.

#include <QString>
#include <QStringView>

namespace gridtext {

// Whether a text read on those roads is a wide cell's: a whole encoding of at
// least one character ("|\" alone would be a cell that reads as empty yet
// holds text).
bool ReadsAsWideForm(QStringView text);

// The text written for a cell on a road that cannot carry any of Breaks
// inside a field: Text itself (Wide: the cell's encoding) when it goes as it
// stands, else the encoding of a plain text or the characters of a wide one.
// Changed tells whether the result differs from Text.
QString OwnFormField(const QString &text, bool wide, QStringView breaks, bool *changed = nullptr);

// Whether OwnFormField would change a text: a cheap look for the writers
// that read texts in place (only a text starting "|\" can change).
inline bool MayChangeOwnForm(QStringView text, bool wide) { return wide || text.startsWith(u"|\\"); }

} // namespace gridtext
