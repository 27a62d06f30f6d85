// Every save of the grid on a write that fails (a full disk; see
// support/write_fault.h): the old file stays byte for byte, the error names
// the system's reason, and no temporary file is left beside it.

#include "grid_files_fixture.h"

#include "platform/rtl/exceptions.h"
#include "support/write_fault.h"

#include <QDir>
#include <functional>
#include <stdexcept>

using namespace gridfilestest;

namespace {

using GridFailingWrite = GridFiles;

TEST_F(GridFailingWrite, AFailingWriteKeepsTheOldFileOfEverySave)
{
    const struct
    {
        const char *Name;
        const char *File;
        std::function<void(TLoomStringGrid &, const QString &)> Save;
    } saves[] = {
        {"SaveToCSV (written in pieces)", "t.csv", [](TLoomStringGrid &g, const QString &f) { g.SaveToCSV(f, false); }},
        {"SaveToFile", "t.txt", [](TLoomStringGrid &g, const QString &f) { g.SaveToFile(f); }},
        {"SaveToBinFile", "t.bin", [](TLoomStringGrid &g, const QString &f) { g.SaveToBinFile(f); }},
        {"SaveToHTML", "t.htm", [](TLoomStringGrid &g, const QString &f) { g.SaveToHTML(f); }},
        {"SaveToXLS, a workbook", "t.xls", [](TLoomStringGrid &g, const QString &f) { g.SaveToXLS(f); }},
        {"SaveToXLS, a package", "t.xlsx", [](TLoomStringGrid &g, const QString &f) { g.SaveToXLS(f); }},
        {"SaveVisualProps", "t.ini", [](TLoomStringGrid &g, const QString &f) { g.SaveVisualProps(f); }},
        {"SaveToXML", "t.xml",
         [](TLoomStringGrid &g, const QString &f) { g.SaveToXML(f, QStringLiteral("list"), QStringLiteral("row"), nullptr); }},
        {"SaveToASCII", "t.asc", [](TLoomStringGrid &g, const QString &f) { g.SaveToASCII(f, false); }},
    };
    QList<QStringList> rows;
    for (int r = 0; r < 300; ++r)
        rows << QStringList{QString::number(r), QStringLiteral("text of row %1").arg(r), QStringLiteral("2.5")};
    Fill(*Grid, rows);
    for (const auto &save : saves) {
        SCOPED_TRACE(save.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QLatin1String(save.File));
        // The old file is one the same road wrote, as a user's would be.
        save.Save(*Grid, path);
        const QByteArray old = ReadBytes(path);
        ASSERT_FALSE(old.isEmpty());
        Grid->SetCells(1, 0, QStringLiteral("changed"));
        QString message, reason;
        {
            TWriteFault fault(dir.path());
            reason = fault.Reason();
            try {
                save.Save(*Grid, path);
            } catch (const Exception &e) {
                message = e.Message();
            }
        }
        Grid->SetCells(1, 0, QStringLiteral("text of row 0"));
        EXPECT_TRUE(message.contains(reason)) << message.toStdString() << " / " << reason.toStdString();
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QLatin1String(save.File)});
    }
}

} // namespace
