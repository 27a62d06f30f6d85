/*
 * Shows file open and save dialogs through Qt behind a replaceable service. Callers reach the
 * current implementation through FileDialogs; the real one sends both kinds of request through one
 * routine that sets up a QFileDialog, runs it modally and translates the outcome.
 * ConvertFileFilter keeps the filter pairs in order, which lets the 1-based FilterIndex be mapped
 * to Qt's filter list and back.
 */
#include "platform/services/file_dialog_service.h"

#include "platform/services/service_slot.h"

#include <QApplication>
#include <QFileDialog>

namespace {

class TRealFileDialogs final : public IFileDialogService
{
public:
    TFileDialogResult Open(const TFileDialogOptions &options) override { return Run(options, false); }
    TFileDialogResult Save(const TFileDialogOptions &options) override { return Run(options, true); }

private:
    static TFileDialogResult Run(const TFileDialogOptions &options, bool save)
    {
        QFileDialog dialog(QApplication::activeWindow(), options.Title, options.InitialDir);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Qt asks before replacing a file unless told not to; the classic dialog
        // only asks when the caller wants it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && options.OverwritePrompt));
        if (!options.DefaultExt.isEmpty())
            dialog.setDefaultSuffix(options.DefaultExt);
        const QStringList filters = ConvertFileFilter(options.Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // An index outside 1..size falls back to the first filter, which keeps the at() below
            // in range.
            const int index = options.FilterIndex >= 1 && options.FilterIndex <= filters.size() ? options.FilterIndex : 1;
            dialog.selectNameFilter(filters.at(index - 1));
        }
        if (!options.FileName.isEmpty())
            dialog.selectFile(options.FileName);

        TFileDialogResult result;
        // Set before the dialog runs, so a cancelled dialog hands back the caller's own index.
        result.FilterIndex = options.FilterIndex;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return result;
        result.Accepted = true;
        result.FileName = dialog.selectedFiles().constFirst();
        // The lookup is by text, so of two identical filters the first is reported; with no match
        // the requested index stays.
        const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        if (chosen >= 0)
            result.FilterIndex = int(chosen) + 1;
        return result;
    }
};

TServiceSlot<IFileDialogService> &FileDialogSlot()
{
    // Constructed before the slot that refers to it, and therefore destroyed after it.
    static TRealFileDialogs real;
    static TServiceSlot<IFileDialogService> slot(real);
    return slot;
}

} // namespace

IFileDialogService &FileDialogs()
{
    return FileDialogSlot().Get();
}

IFileDialogService *SetFileDialogs(IFileDialogService *service)
{
    return FileDialogSlot().Set(service);
}

QStringList ConvertFileFilter(const QString &classicFilter)
{
    QStringList result;
    const QStringList parts = classicFilter.split(u'|');
    // Steps over description/pattern pairs. Empty text splits into one empty part, so the loop
    // never runs.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(u';')) {
            if (!pattern.trimmed().isEmpty())
                patterns << pattern.trimmed();
        }
        // A pair with no usable pattern still yields an entry, so later filters keep their
        // positions: "Any|" becomes "Any (*)".
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // Qt reads the patterns from the last parenthesised group. A
        // description that already ends with them ("CSV (*.csv)") is shown as
        // it stands instead of with the patterns twice.
        const QString shown = QStringLiteral("(%1)").arg(patterns.join(u' '));
        if (description.endsWith(shown))
            result << description;
        else
            result << QStringLiteral("%1 %2").arg(description.isEmpty() ? patterns.join(u' ') : description, shown);
    }
    return result;
}
