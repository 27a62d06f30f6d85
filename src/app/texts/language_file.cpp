/*
 * Loads translated texts over the built-in English ones. Load_Language resets the table, finds the
 * file by name and hands it to Load_Language_File, which decodes the bytes, splits them into
 * lines, collects what Parse_Language_Line accepts and only then writes to Lang_Strings. The
 * parser checks indices against Lang_Count and the loader replaces existing entries only, so the
 * defaults have to be in place first.
 */
#include "app/texts/language_file.h"

#include "app/shared_state.h"
#include "app/store/entry_names.h"
#include "app/texts/lang_table.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace {

const QChar Pilcrow(0x00B6);
const QString English = QStringLiteral("English");
const QString Extension = QStringLiteral(".lng");

// CR, LF and CR LF each end a line, and a final break adds no empty line: "a", CR LF, "b", LF
// gives just "a" and "b".
QStringList Split_Lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// The language file of `name` in Language_Folder, matched without regard to
// case; empty when there is none.
QString Find_Language_File(const QString &name)
{
    const QString found = Find_Entry_Name(Language_Folder, name + Extension, TEntryKind::File);
    return found.isEmpty() ? QString() : Language_Folder + QLatin1Char('/') + found;
}

} // namespace

QString Decode_Language_File(const QByteArray &bytes)
{
    return DecodeText(bytes, TTextEncoding::Ansi);
}

bool Parse_Language_Line(const QString &line, int &index, QString &value)
{
    const QString text = Trim(line);
    if (!text.startsWith(QLatin1String("STR")))
        return false;

    // "STR" + index + " =" + text: the character just before the first "="
    // never belongs to the index.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    // In "STR12 = Open" the first "=" is at 6, so 6 - 4 leaves two characters from position 3,
    // "12". The blank is needed: "STR12=Open" would yield index 1.
    const qsizetype indexLength = eq - 4;
    if (indexLength <= 0)
        return false;
    const QString indexText = Trim(text.mid(3, indexLength));
    int number = 0;
    if (indexText.isEmpty() || !TryStrToInt(indexText, number))
        return false;
    if (number < 0 || number >= Lang_Count)
        return false;

    QString v = Trim(text.mid(eq + 1));
    if (v.isEmpty())
        return false;
    // The comment is cut before the pilcrows are handled, so "/#/" ends the text even between two
    // of them.
    const qsizetype comment = v.indexOf(QLatin1String("/#/"));
    if (comment >= 0) {
        v = Trim(v.left(comment));
        if (v.isEmpty())
            return false;
    }
    // Trimming is over by now, so blanks inside the marks survive: "¶ Open ¶" becomes " Open ". A
    // line sets an empty text with "¶¶", since a bare empty value was refused above.
    if (v.startsWith(Pilcrow))
        v.remove(0, 1);
    const qsizetype end = v.indexOf(Pilcrow);
    if (end >= 0)
        v.truncate(end);

    index = number;
    value = v;
    return true;
}

void Load_Language_File(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();

    // The entries keep the order of the file, so that of two lines with one index the later is put
    // last and stays.
    std::vector<std::pair<int, QString>> entries;
    for (const QString &line : Split_Lines(Decode_Language_File(bytes))) {
        int index = 0;
        QString value;
        if (Parse_Language_Line(line, index, value))
            entries.emplace_back(index, value);
    }
    if (entries.empty() || !Lang_Strings)
        return;
    Lang_Strings->BeginUpdate();
    for (const auto &[index, value] : entries)
        if (index < Lang_Strings->Count())
            Lang_Strings->Put(index, value);
    Lang_Strings->EndUpdate();
}

void Load_Language()
{
    // This also clears the texts of a language loaded before, which a file naming fewer entries
    // would leave behind.
    Set_Default_Texts();
    const QString chosen = Find_Language_File(Language_Name);
    if (!chosen.isEmpty()) {
        Load_Language_File(chosen);
        return;
    }
    // Reached only when no chosen file was found; an unreadable one throws above and leaves
    // Language_Name as it was.
    Language_Name = English;
    const QString english = Find_Language_File(English);
    if (!english.isEmpty())
        Load_Language_File(english);
}

QStringList List_Language_Files()
{
    QStringList names;
    // Qt takes an empty path as the current directory, whose files would otherwise be listed.
    if (Language_Folder.isEmpty())
        return names;
    // Symbolic links are left out (a language file is a plain file in the
    // folder); read-only files are listed (an installed program's files are).
    const QFileInfoList entries =
        QDir(Language_Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || !fi.isFile())
            continue;
        if (fi.fileName().endsWith(Extension, Qt::CaseInsensitive))
            names.append(fi.fileName());
    }
    return names;
}
