#pragma once

// Names of folders and files that the user or a file hands us (project,
// template and language names) and their case-insensitive lookup in a folder.

#include <QString>

// True when the name can stand for exactly one entry inside a folder: not
// empty, not "." or "..", and free of path separators ("/" and "\") and
// control characters and unpaired UTF-16 surrogates. Every name typed by the user or read from a file is
// checked with this before anything is created or opened with it.
bool Is_Safe_Entry_Name(const QString &name);

// A name a new project may take, as typed: a safe entry name without ";" (the
// project name is a field of the semicolon-separated exports) that does not
// end with a blank (a name that differs from another one only by trailing
// blanks reads as that one in every list). A leading blank is kept.
bool Is_Valid_Project_Name(const QString &name);

enum class TEntryKind { Folder, File };

// The name under which `name` exists in `folder`, matched without regard to
// case, as project and language names always were: the exact spelling when it exists,
// otherwise the first matching entry in case-insensitive order. Empty when
// there is none (or the name is not safe).
QString Find_Entry_Name(const QString &folder, const QString &name, TEntryKind kind);
