#pragma once

#include "platform/rtl/codepage.h"
#include "platform/rtl/object.h"

#include <QString>
#include <QStringList>

class TStrings;

// A "[Section]" / "Key=Value" settings file kept in memory as its lines.
//
// Texts are exact: a value reads back exactly as written (nothing is trimmed
// off a value or unquoted), and lines the class does not touch — comments,
// blank lines, unknown lines, the spelling of section and key names — are
// written back unchanged and in their order. Section and key names are looked
// up case-insensitively and with the blanks around them ignored; the first
// occurrence counts.
//
// Changes reach the disk only through UpdateFile, which writes the whole file
// to a temporary file beside it and renames it over the old one. The file keeps
// its encoding (UTF-8, with a byte-order mark when it had one; Windows-1252
// when it was not valid UTF-8) and its line break style (CR LF for new files).
class TIniFile : public TObject
{
public:
    // Reads the file when it exists; a file that exists but cannot be read
    // raises EFileError naming it.
    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The integer rule of StrToIntDef.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer other than 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // A section, key or value that would break the line structure (a line
    // break anywhere, "]" in a section name, "=" in a key, an empty key) raises
    // Exception and changes nothing.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value); // "1" / "0"

    // Key names of a section / section names, in file order (replacing the
    // list's contents).
    void ReadSection(const QString &section, TStrings &keys) const;
    void ReadSections(TStrings &sections) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    // Raises EFileError naming the file when it cannot be written.
    void UpdateFile();

    // The file as it would be written.
    QString Text() const;

private:
    // [first, end) line range of a section's body; first < 0 when absent.
    struct Range
    {
        int header = -1;
        int first = -1;
        int end = -1;
    };
    Range FindSection(const QString &section) const;
    int FindKey(const Range &range, const QString &key) const;
    static bool SectionName(const QString &line, QString &name);
    static bool KeyOf(const QString &line, QString &key);

    QString FFileName;
    QStringList FLines;
    QString FLineBreak = QStringLiteral("\r\n");
    TTextEncoding FEncoding = TTextEncoding::Utf8;
    bool FBom = false;
    bool FFinalBreak = true;
};
