#pragma once

// Language files: LANGUAGE/<name>.lng, one text per line written as
//   STR<index> = <text>
// Lines that do not follow this form are ignored; "/#/" starts a comment and a
// text between two "¶" keeps its leading and trailing blanks.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text of a language file: a byte-order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE; without one the bytes are Windows-1252.
QString Decode_Language_File(const QByteArray &bytes);

// One line of a language file. True with the entry's index and its new text
// when the line sets an entry of the table (0 <= index < Lang_Count).
bool Parse_Language_Line(const QString &line, int &index, QString &value);

// Reads the whole file, then replaces the entries it names; a later line for
// the same index wins. Raises EFileError when the file cannot be opened or
// read; the table is then unchanged.
void Load_Language_File(const QString &fileName);

// English defaults, then the file of Language_Name. When that file is missing
// (or the name is not a plain file name) Language_Name becomes "English" and
// English.lng is applied when present. Raises EFileError when the chosen file
// exists but cannot be read; the table then holds the English defaults.
void Load_Language();

// File names (with extension) of the language files in Language_Folder:
// regular files whose extension is ".lng" in any letter case, sorted without
// regard to case.
QStringList List_Language_Files();
