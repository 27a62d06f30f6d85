// Every save of the grid on a write that fails (a full disk; see
// support/write_fault.h) or on a flush the file system refuses: the old file
// stays byte for byte, the error names the system's reason, and no temporary
// file is left beside it.

#include "grid_files_fixture.h"

#include "platform/rtl/exceptions.h"
#include "support/write_fault.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <stdexcept>
#include <unistd.h>

// The flush to the disk, as this program calls it: the system's own unless a
// test has made it answer with an error, as a network or copy-on-write file
// system answers when the data it took cannot be stored after all. (Defined
// in the program, it stands before the C library's for the code linked in.)
namespace {
int gGridFlushAnswer = 0;
int gGridFlushes = 0;
} // namespace

extern "C" int fdatasync(int fd)
{
    ++gGridFlushes;
    if (gGridFlushAnswer != 0) {
        errno = gGridFlushAnswer;
        return -1;
    }
    using TFlush = int (*)(int);
    static const auto system = reinterpret_cast<TFlush>(::dlsym(RTLD_NEXT, "fdatasync"));
    return system ? system(fd) : 0;
}

using namespace gridfilestest;

namespace {

using GridFailingWrite = GridFiles;

struct TGridSave {
    const char *Name;
    const char *File;
    std::function<void(TLoomStringGrid &, const QString &)> Save;
};

// Every road by which the grid saves a file. The old file each road meets is
// one the same road wrote, as a user's would be.
const std::vector<TGridSave> &GridSaves()
{
    static const std::vector<TGridSave> saves = {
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
        {"SaveToXLSSheet, into a workbook's sheet", "s.xls",
         [](TLoomStringGrid &g, const QString &f) { g.SaveToXLSSheet(f, QStringLiteral("Grid")); }},
        {"SaveToXLSSheet, into a package", "s.xlsx",
         [](TLoomStringGrid &g, const QString &f) { g.SaveToXLSSheet(f, QStringLiteral("Grid")); }},
        {"SaveToDOC", "t.docx", [](TLoomStringGrid &g, const QString &f) { g.SaveToDOC(f); }},
        {"AppendToDoc", "a.docx",
         [](TLoomStringGrid &g, const QString &f) {
             if (QFile::exists(f))
                 g.AppendToDoc(f, QString());
             else
                 g.SaveToDOC(f);
         }},
    };
    return saves;
}

// Three hundred rows of three columns: more than one write's worth.
QList<QStringList> SavedRows()
{
    QList<QStringList> rows;
    for (int r = 0; r < 300; ++r)
        rows << QStringList{QString::number(r), QStringLiteral("text of row %1").arg(r), QStringLiteral("2.5")};
    return rows;
}

TEST_F(GridFailingWrite, AFailingWriteKeepsTheOldFileOfEverySave)
{
    Fill(*Grid, SavedRows());
    for (const auto &save : GridSaves()) {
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

// Every byte written, the file system refuses the data at the flush (an I/O
// error reported by fdatasync): the save fails, naming the reason, and the
// old file stays. The package saves (workbooks, documents) were renamed over
// the old file without a flush, and said "saved".
TEST_F(GridFailingWrite, AFlushTheFileSystemRefusesKeepsTheOldFileOfEverySave)
{
    struct TFlushFault {
        TFlushFault() { gGridFlushAnswer = EIO; }
        ~TFlushFault() { gGridFlushAnswer = 0; }
    };
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    Fill(*Grid, SavedRows());
    for (const auto &save : GridSaves()) {
        SCOPED_TRACE(save.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QLatin1String(save.File));
        save.Save(*Grid, path);
        const QByteArray old = ReadBytes(path);
        ASSERT_FALSE(old.isEmpty());
        Grid->SetCells(1, 0, QStringLiteral("changed"));
        QString message;
        const int flushesBefore = gGridFlushes;
        {
            const TFlushFault fault;
            try {
                save.Save(*Grid, path);
            } catch (const Exception &e) {
                message = e.Message();
            }
        }
        EXPECT_GT(gGridFlushes, flushesBefore) << "the save flushes its data";
        EXPECT_TRUE(message.contains(reason)) << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QLatin1String(save.File)});
        // Once the file system takes the data again, the same road saves.
        EXPECT_NO_THROW(save.Save(*Grid, path));
        Grid->SetCells(1, 0, QStringLiteral("text of row 0"));
    }
}

} // namespace
