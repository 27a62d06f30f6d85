#include "app/store/entry_names.h"

#include <QDir>
#include <QFileInfo>

bool Is_Safe_Entry_Name(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A lone surrogate has no file-system spelling: the entry made would have
    // another name on disk and never be found again.
    if (!name.isValidUtf16())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
        if (c.unicode() < 0x20 || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool Is_Valid_Project_Name(const QString &name)
{
    if (!Is_Safe_Entry_Name(name) || name.contains(QLatin1Char(';')))
        return false;
    // A leading blank is part of the name as typed and is kept in the
    // folder's name; a trailing one is refused (a name of blanks, and "P1 "
    // beside "P1", would read as the same project in every list).
    return !name.back().isSpace();
}

QString Find_Entry_Name(const QString &folder, const QString &name, TEntryKind kind)
{
    if (!Is_Safe_Entry_Name(name) || folder.isEmpty())
        return QString();
    auto isKind = [kind](const QFileInfo &fi) { return kind == TEntryKind::Folder ? fi.isDir() : fi.isFile(); };
    if (isKind(QFileInfo(folder + QLatin1Char('/') + name)))
        return name;
    const QDir::Filters filter = (kind == TEntryKind::Folder ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden
                                 | QDir::System;
    const QStringList entries = QDir(folder).entryList(filter, QDir::Name | QDir::IgnoreCase);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}
