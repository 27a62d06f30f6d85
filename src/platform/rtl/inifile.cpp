/*
 * Loads a settings file into a list of lines and answers every query by scanning that list again;
 * no index is kept, so edits cannot leave one stale. Reads and edits go through FindSection, which
 * yields a line range, and FindKey, which searches it. Line numbers and ranges hold only until the
 * next insertion or removal. The constructor records encoding, byte-order mark, line break style
 * and final break, and Text and UpdateFile use them to rebuild the file.
 */
#include "platform/rtl/inifile.h"

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strtoint.h"

#include <QFile>

namespace {

QString Blankless(const QString &s)
{
    return s.trimmed();
}

bool SameName(const QString &a, const QString &b)
{
    return Blankless(a).compare(Blankless(b), Qt::CaseInsensitive) == 0;
}

// A lone CR counts as well: at the end of a value it would merge with the following LF and be lost
// on the next read.
bool HasLineBreak(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName)
{
    QFile file(fileName);
    // A missing file is no error: the object starts without lines and with the defaults for a new
    // file.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so without this check a later UpdateFile
    // could replace the file with a truncated copy.
    if (file.error() != QFile::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));

    QString text;
    // Tested before the validity check because the mark is itself valid UTF-8 and would otherwise
    // stay in the text, in front of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        FBom = true;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (IsValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        // An older tool wrote it in the Windows code page; keep it that way.
        FEncoding = TTextEncoding::Ansi;
        text = DecodeAnsi(bytes);
    }

    // The first break in the file decides the style for all lines on writing. In "a\r\nb\n" crlf
    // is 1 and lf is 2, so CR LF stays.
    const qsizetype crlf = text.indexOf(QStringLiteral("\r\n"));
    const qsizetype lf = text.indexOf(u'\n');
    if (lf >= 0 && (crlf < 0 || lf < crlf))
        FLineBreak = QStringLiteral("\n");

    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return;
    FFinalBreak = text.endsWith(u'\n');
    // Split at CR LF or LF; a lone CR stays part of its line.
    FLines = text.split(u'\n');
    // A final LF makes split return an extra empty piece: "a\n" gives "a" and "". FFinalBreak
    // remembers the break and Text adds it again.
    if (FFinalBreak)
        FLines.removeLast();
    for (QString &line : FLines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
}

// Text after the "]" is ignored, so "[Main] x" is a header named "Main". A line without "]" is no
// header, and name is then left untouched.
bool TIniFile::SectionName(const QString &line, QString &name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    name = t.mid(1, close - 1);
    return true;
}

// The key is cut from the untrimmed line at the first "=", so it keeps its blanks for the caller
// to ignore, and a value may itself contain "=".
bool TIniFile::KeyOf(const QString &line, QString &key)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq);
    return true;
}

TIniFile::Range TIniFile::FindSection(const QString &section) const
{
    Range r;
    QString name;
    for (int i = 0; i < FLines.size(); ++i) {
        if (!SectionName(FLines.at(i), name))
            continue;
        // This test comes first so that any header after the match ends the section, even one with
        // the same name. For "[A]", "x=1", "[B]", section A gets header 0, first 1 and end 2.
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (SameName(name, section)) {
            r.header = i;
            r.first = i + 1;
        }
    }
    if (r.header >= 0)
        r.end = static_cast<int>(FLines.size());
    return r;
}

// Accepts the range of an absent section and answers -1, so callers can pass FindSection's result
// straight in.
int TIniFile::FindKey(const Range &range, const QString &key) const
{
    if (range.header < 0)
        return -1;
    QString k;
    for (int i = range.first; i < range.end; ++i) {
        if (KeyOf(FLines.at(i), k) && SameName(k, key))
            return i;
    }
    return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int line = FindKey(FindSection(section), key);
    if (line < 0)
        return defaultValue;
    const QString &text = FLines.at(line);
    // FindKey matches only lines with "=", so indexOf succeeds here. A key with nothing after the
    // "=" gives an empty text, not the default.
    return text.mid(text.indexOf(u'=') + 1);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    return text.isEmpty() ? defaultValue : StrToIntDef(text, defaultValue);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default travels as 1 or 0, so a missing or empty value comes back as the caller's
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // All checks run before the first edit. A key starting with ";" or "#" would read back as a
    // comment, and one starting with "[" could be taken for a section header.
    if (HasLineBreak(section) || section.contains(u']') || HasLineBreak(key) || key.contains(u'=')
        || key.trimmed().isEmpty() || key.trimmed().startsWith(u'[') || key.trimmed().startsWith(u';')
        || key.trimmed().startsWith(u'#') || HasLineBreak(value))
        throw Exception(QStringLiteral("Invalid section, key or value for \"%1\"").arg(FFileName));

    Range range = FindSection(section);
    if (range.header < 0) {
        FLines.append(u'[' + section + u']');
        FLines.append(key + u'=' + value);
        return;
    }
    const int line = FindKey(range, key);
    if (line >= 0) {
        // Keep the key exactly as it was spelled in the file.
        const QString &old = FLines.at(line);
        // Everything after the "=" belongs to the value, blanks included: writing 12 over "Size =
        // 10" gives "Size =12".
        FLines[line] = old.left(old.indexOf(u'=') + 1) + value;
        return;
    }
    // After the last non-blank line of the section, so that a blank line
    // separating it from the next section stays where it is.
    int at = range.end;
    // With "[A]", "x=1", "", "[B]" the range is 1 to 3, so at moves from 3 to 2 and the key lands
    // above the blank line. Stopping at range.first keeps it below the header.
    while (at > range.first && FLines.at(at - 1).trimmed().isEmpty())
        --at;
    FLines.insert(at, key + u'=' + value);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::ReadSection(const QString &section, TStrings &keys) const
{
    keys.BeginUpdate();
    // EndUpdate must match BeginUpdate on the failing path too, hence the catch that rethrows. A
    // missing section leaves the list empty.
    try {
        keys.Clear();
        const Range range = FindSection(section);
        QString k;
        if (range.header >= 0) {
            for (int i = range.first; i < range.end; ++i) {
                if (KeyOf(FLines.at(i), k))
                    keys.Add(Blankless(k));
            }
        }
    } catch (...) {
        keys.EndUpdate();
        throw;
    }
    keys.EndUpdate();
}

void TIniFile::ReadSections(TStrings &sections) const
{
    sections.BeginUpdate();
    try {
        sections.Clear();
        QString name;
        for (const QString &line : FLines) {
            if (SectionName(line, name))
                sections.Add(Blankless(name));
        }
    } catch (...) {
        sections.EndUpdate();
        throw;
    }
    sections.EndUpdate();
}

void TIniFile::EraseSection(const QString &section)
{
    // Repeats because FindSection returns only the first match, so sections with a repeated name
    // all go. Each pass removes at least the header, which ends the loop. The range runs up to the
    // next header, so comments and blank lines just above that header are removed as well.
    for (;;) {
        const Range range = FindSection(section);
        if (range.header < 0)
            return;
        FLines.remove(range.header, range.end - range.header);
    }
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int line = FindKey(FindSection(section), key);
    // Removes the first match only; a later line with the same key in that section would be found
    // from then on.
    if (line >= 0)
        FLines.removeAt(line);
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(section).header >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

QString TIniFile::Text() const
{
    QString text = FLines.join(FLineBreak);
    // Without lines the text stays empty, so an emptied file does not become a single line break.
    if (!FLines.isEmpty() && FFinalBreak)
        text += FLineBreak;
    return text;
}

void TIniFile::UpdateFile()
{
    const QString text = Text();
    QByteArray bytes;
    // FEncoding itself is not changed by the switch to UTF-8 below, so each call decides again
    // from the current text.
    if (FEncoding == TTextEncoding::Ansi) {
        bytes = EncodeAnsi(text);
        // A value the code page cannot hold must not turn into '?': switch the
        // file to UTF-8 instead.
        if (DecodeAnsi(bytes) != text)
            bytes = text.toUtf8();
    } else {
        bytes = text.toUtf8();
    }
    // FBom is set only for files read as UTF-8, so a file that began in the Windows code page gets
    // no mark even when written as UTF-8.
    if (FBom)
        bytes.prepend("\xEF\xBB\xBF");
    QString reason;
    if (!WriteFileAtomically(FFileName, bytes, &reason))
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, reason));
}
