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

// The text written for a cell on a road whose text other programs read (the
// clipboard's text): a wide cell goes as its characters, which is what a
// reader shows; only characters that would themselves read back as an
// encoding go as the cell's encoding (which reads back as those
// characters), unless that holds one of Breaks. Any other text as
// OwnFormField writes it.
QString ReaderField(const QString &text, bool wide, QStringView breaks, bool *changed = nullptr);

// The single-byte code pages a file road may be written in.
enum class TFieldCodePage
{
    Ansi,
    Oem
};

// A wide cell's field (Field, as OwnFormField made it from the cell's text
// Text) on a road written in a single-byte code page. Only an encoding of
// characters below 0x80 goes there byte for byte: the code page turns the
// others into other characters or "?", and a reader that takes well-formed
// UTF-8 as such could take their bytes for it. Any other goes as its
// characters. False when the code page lacks one of those characters: the
// road cannot carry the cell. Texts of other cells are left alone.
bool FieldInCodePage(QString &field, const QString &text, bool wide, TFieldCodePage page);

// Whether OwnFormField would change a text: a cheap look for the writers
// that read texts in place (only a text starting "|\" can change).
inline bool MayChangeOwnForm(QStringView text, bool wide) { return wide || text.startsWith(u"|\\"); }

} // namespace gridtext
