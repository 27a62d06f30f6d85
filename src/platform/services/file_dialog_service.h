#pragma once

#include <QString>
#include <QStringList>

// What the program asks of a file open/save dialog.
struct TFileDialogOptions
{
    QString Title;
    QString InitialDir;
    QString FileName;         // preset file name (may carry a folder)
    QString DefaultExt;       // without dot; appended when the user types a name without extension
    QString Filter;           // classic syntax: "Text files|*.txt|All files|*.*"; ";" separates patterns
    int FilterIndex = 1;      // 1-based index of the filter pair selected at start
    bool OverwritePrompt = false; // save only: ask before replacing an existing file
};

struct TFileDialogResult
{
    bool Accepted = false;    // false: the user cancelled
    QString FileName;         // chosen path when accepted
    int FilterIndex = 1;      // 1-based filter pair selected when the dialog closed
};

class IFileDialogService
{
public:
    virtual ~IFileDialogService() = default;
    virtual TFileDialogResult Open(const TFileDialogOptions &options) = 0;
    virtual TFileDialogResult Save(const TFileDialogOptions &options) = 0;
};

// Current implementation (real: QFileDialog) and its setter (nullptr = real).
IFileDialogService &FileDialogs();
IFileDialogService *SetFileDialogs(IFileDialogService *service);

// Converts the classic filter text into Qt's name filters, one per pair:
// "Text files|*.txt;*.log|All|*.*" -> {"Text files (*.txt *.log)", "All (*.*)"}.
// A trailing description without a pattern is dropped; empty text gives {}.
QStringList ConvertFileFilter(const QString &classicFilter);
