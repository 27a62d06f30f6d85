// Legacy workbooks (.xls) read by the grid, and a grid saved into them: the
// compound file, the workbook's global records and every sheet.
// Invariants:
//  - reading raises nothing but the base error class;
//  - every cell read lies inside the used range reported for its sheet, and
//    its text inside the sheet's texts;
//  - a sheet never brings more characters than a grid loads;
//  - a grid saved into the workbook, into its first worksheet (which holds
//    cells outside the target) or into a new sheet, either is refused, and
//    the file stays as it was, or the workbook reads again with the grid's
//    cells, every cell of that sheet outside the target as it was, and
//    every other sheet's cells as they were (but that a formula's stored
//    result may go: a cell may then read as empty, never as another value);
//  - the written workbook is at most a few times the input's size (a
//    shared formula's cells outside the target stay shared);
//  - the same grid saved into that workbook again leaves it byte for byte
//    as it was (the strings of the cells it overwrites are not kept);
//  - every storage and stream of the compound file keeps its index in the
//    directory (readers rely on where an entry lies).

#include "controls/grid/files/containers/compound_file.h"
#include "controls/grid/files/formats/xls/grid_xls.h"
#include "fuzz_target.h"
#include "platform/rtl/floatconv.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>

namespace grid_xls_fuzz {

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A sheet's cells as "row:col=text" lines, with its used range.
QString Dump(const gridxlsx::TSheetCells &s)
{
    QString out = s.Empty ? QStringLiteral("empty")
                          : QStringLiteral("%1:%2-%3:%4")
                                .arg(s.Used.FirstRow)
                                .arg(s.Used.FirstCol)
                                .arg(s.Used.LastRow)
                                .arg(s.Used.LastCol);
    for (const gridxlsx::TSheetCell &c : s.Cells) {
        out += QStringLiteral("\n%1:%2=").arg(c.Row).arg(c.Col);
        out += s.Text(c);
    }
    return out;
}

bool ReadsAs(const gridxls::TXlsWorkbook &book, int i, QString &dump)
{
    try {
        dump = Dump(book.ReadSheet(i));
        return true;
    } catch (const Exception &) {
        return false;
    }
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The storages and streams of the written file lie at the indices they had
// in the input's directory (when the input's tree holds together).
void KeepsEveryEntrysIndex(const QByteArray &input, const QByteArray &written)
{
    gridcfb::TCompoundFile::TTree before;
    try {
        before = gridcfb::TCompoundFile(input).Tree(QStringLiteral("Workbook"));
    } catch (const Exception &) {
        return;
    }
    gridcfb::TCompoundFile::TTree after;
    try {
        after = gridcfb::TCompoundFile(written).Tree(QStringLiteral("Workbook"));
    } catch (const Exception &) {
        Fail("the written compound file does not hold together");
    }
    if (after.Entries.size() != before.Entries.size() || after.Replaced != before.Replaced)
        Fail("the directory's entries moved");
    for (size_t i = 0; i < after.Entries.size(); ++i)
        if (after.Entries[i].Type != before.Entries[i].Type || after.Entries[i].Path != before.Entries[i].Path)
            Fail("a directory entry moved");
}

std::map<std::pair<int, int>, QString> CellMap(const gridxlsx::TSheetCells &s)
{
    std::map<std::pair<int, int>, QString> cells;
    for (const gridxlsx::TSheetCell &c : s.Cells)
        cells[{c.Row, c.Col}] = s.Text(c).toString();
    return cells;
}

// Every cell reads as it did, or as empty (a formula whose stored result
// went); none reads anew.
bool KeptOrDropped(const std::map<std::pair<int, int>, QString> &old, const std::map<std::pair<int, int>, QString> &now)
{
    for (const auto &[at, text] : now) {
        const auto was = old.find(at);
        if (was == old.end() || was->second != text)
            return false;
    }
    return true;
}

void WriteInto(const QByteArray &bytes, const gridxls::TXlsWorkbook &book)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return;
    }
    // The grid goes into the first worksheet's name (the last sheet of that
    // name), or into a new sheet behind the others (an empty name would ask
    // for a new workbook).
    const bool into = !bytes.isEmpty() && (uchar(bytes.back()) & 1) && !book.SheetNames().isEmpty() &&
                      !book.SheetNames().front().isEmpty();
    const QString name = into ? book.SheetNames().front() : QStringLiteral("Fuzz new");
    const int target = into ? book.FindSheet(name) : -1;
    // A target of 2 x 2 cells: a text, a number, nothing, a text.
    const std::vector<QStringList> rows{{QStringLiteral("a"), QStringLiteral("12.5")}, {QString(), QStringLiteral("b")}};
    try {
        gridxls::WriteSheet(path, name, rows);
    } catch (const Exception &) {
        if (FileBytes(path) != bytes)
            Fail("a refused write changed the file");
        return;
    }
    const QByteArray written = FileBytes(path);
    // Cells of a shared formula that cannot stay in a group take its tokens
    // each, up to the workbook's own size.
    if (written.size() > (into ? bytes.size() * 4 : bytes.size()) + 64 * 1024)
        Fail("the written workbook grew past the input and the grid");
    KeepsEveryEntrysIndex(bytes, written);
    try {
        const gridxls::TXlsWorkbook again(written);
        QStringList names = book.SheetNames();
        if (!into)
            names << name;
        if (again.SheetNames() != names)
            Fail("the sheet list changed");
        const int at = again.FindSheet(name);
        if (into) {
            // Outside the target as before; inside it the grid's cells (the
            // number shown by the cell's own format, so only there).
            // (A sheet larger than a grid loads is left to the other checks.)
            gridxlsx::TSheetCells before, after;
            try {
                before = book.ReadSheet(target);
            } catch (const Exception &) {
                return;
            }
            try {
                after = again.ReadSheet(at);
            } catch (const Exception &) {
                Fail("the sheet written into does not read back");
            }
            std::map<std::pair<int, int>, QString> old, now;
            for (const gridxlsx::TSheetCell &c : before.Cells)
                old[{c.Row, c.Col}] = before.Text(c).toString();
            for (const gridxlsx::TSheetCell &c : after.Cells)
                now[{c.Row, c.Col}] = after.Text(c).toString();
            for (auto it = old.begin(); it != old.end();)
                it = it->first.first <= 2 && it->first.second <= 2 ? old.erase(it) : std::next(it);
            std::map<std::pair<int, int>, QString> inside;
            for (auto it = now.begin(); it != now.end();) {
                if (it->first.first <= 2 && it->first.second <= 2) {
                    inside.insert(*it);
                    it = now.erase(it);
                } else {
                    ++it;
                }
            }
            if (!KeptOrDropped(old, now))
                Fail("a cell outside the target changed");
            if (inside.size() != 3 || inside[{1, 1}] != QStringLiteral("a") || inside[{2, 2}] != QStringLiteral("b") ||
                inside[{1, 2}].isEmpty())
                Fail("the target does not read back");
        } else {
            QString dump;
            if (!ReadsAs(again, at, dump) || dump != QStringLiteral("1:1-2:2\n1:1=a\n1:2=12.5\n2:2=b")
                                                        .replace(QStringLiteral("12.5"), FloatToStr(12.5)))
                Fail("the new sheet does not read back");
        }
        for (int i = 0; i < book.SheetNames().size(); ++i) {
            if (i == target)
                continue;
            gridxlsx::TSheetCells before, after;
            bool readBefore = true, readAfter = true;
            try {
                before = book.ReadSheet(i);
            } catch (const Exception &) {
                readBefore = false;
            }
            try {
                after = again.ReadSheet(i);
            } catch (const Exception &) {
                readAfter = false;
            }
            if (readBefore != readAfter || (readBefore && !KeptOrDropped(CellMap(before), CellMap(after))))
                Fail("another sheet changed");
        }
    } catch (const Exception &) {
        Fail("the written workbook does not read");
    }
    try {
        gridxls::WriteSheet(path, name, rows);
    } catch (const Exception &) {
        Fail("the written workbook takes the sheet no second time");
    }
    if (FileBytes(path) != written)
        Fail("the sheet written again changed the workbook");
}

} // namespace

extern "C" int LW_FUZZ_TEST(grid_xls)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const gridxls::TXlsWorkbook book(bytes);
        (void)book.FindSheet(QStringLiteral("Sheet1"));
        if (book.ActiveSheet() < 0 || (book.ActiveSheet() > 0 && book.ActiveSheet() >= book.SheetNames().size()))
            Fail("active sheet out of range");
        for (int i = 0; i < book.SheetNames().size(); ++i) {
            try {
                const gridxlsx::TSheetCells s = book.ReadSheet(i);
                qint64 chars = 0;
                for (const gridxlsx::TSheetCell &c : s.Cells) {
                    chars += c.Size;
                    if (s.Empty || c.Row < s.Used.FirstRow || c.Row > s.Used.LastRow || c.Col < s.Used.FirstCol ||
                        c.Col > s.Used.LastCol || c.Size <= 0 || c.At < 0 || c.At + c.Size > s.Texts.size())
                        Fail("cell outside the used range");
                    if (c.Col > gridxls::MaxSheetCols)
                        Fail("cell beyond the worksheet's columns");
                }
                if (chars > gridxls::MaxLoadChars)
                    Fail("sheet larger than a grid loads");
            } catch (const Exception &) {
            }
        }
        WriteInto(bytes, book);
    } catch (const Exception &) {
    }
    return 0;
}

} // namespace grid_xls_fuzz
