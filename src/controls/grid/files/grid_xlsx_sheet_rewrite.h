#pragma once

// A grid's texts written into the cells of a worksheet that exists: the old
// sheet part is read as a stream of tokens and copied byte for byte, except
// the cells of the target range (column A of row 1 to the last written
// column of the last written row), which take the grid's texts and keep
// their styles, and the few things those cells change around them: the used
// range grows to cover them, a row's spans too, and a cell outside the range
// that shared the formula of a cell inside it takes the group's formula
// (the first such cell becomes the group's first). A formula outside the
// target that may read the cells written loses its stored result. Nothing is
// built per element, and the part is packed as it is written, a block at a
// time: the memory is what the part packs to.

#include "controls/grid/files/grid_zip.h"
#include "controls/grid/files/packed_part.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace gridxlsx {

struct TRangeWrite {
    QString SheetName;                          // for the messages
    const std::vector<QStringList> *Rows = nullptr; // (*Rows)[r][c]: row r + 1, column c + 1
    int Width = 0;                              // the target's columns, from A
    std::vector<bool> TextStyles;               // per cell style: its number format is Text ("@")
    std::set<std::pair<int, int>> HeaderCells;  // (row, column) of table header cells in the target
    // Raises the stream's own failure (a damaged entry, a limit passed), if
    // any, before bad XML is blamed.
    std::function<void()> CheckRead;
    // Whether a formula outside the target (its text, as the sheet holds
    // it) may read cells whose values the save changes: only such a
    // formula's stored result goes. Unset, every formula's may.
    std::function<bool(QStringView)> StaleFormula;
    // The most bytes the written part may take (what the reader reads).
    qint64 MaxBytes = gridzip::MaxEntrySize;
};

struct TRangeWritten {
    gridzip::TPackedPart Part;
    bool FormulasReplaced = false; // a cell of the target held a formula
};

// The sheet read from `OldSheet` (UTF-8) with the target written. Refuses
// (EXlsxError naming the sheet) a part that is not well-formed or no
// worksheet, a cell outside a worksheet, an array formula the target cuts
// in part (naming its range), and a part that would grow past MaxBytes.
// With no rows it writes nothing and only drops the stored results.
TRangeWritten WriteSheetRange(QIODevice &OldSheet, const TRangeWrite &Job);

// The target's columns the writes so far walked, a row of the target at a
// time (tests take differences): a row repeated in the old sheet costs none.
std::uint64_t TargetColumnsVisited();
// The most bytes of a written part the writes held unpacked at once, since
// ResetRangeWriteMostHeld (tests: a long run of blanks is held a block at a
// time).
qint64 RangeWriteMostHeld();
void ResetRangeWriteMostHeld();

// The most bytes a cell outside the target (or a formula of one inside it)
// may take: such a cell is held whole while it is read. A save into a sheet
// holding a larger one is refused.
inline constexpr qint64 MaxHeldCellBytes = qint64(16) << 20;
// For tests only: that bound (0 puts MaxHeldCellBytes back).
void SetHeldCellBoundForTests(qint64 Bytes);
// The bound in force. A cell's value and a formula read as text are held to
// half as many characters.
qint64 HeldCellBound();

// A range "A1:C3" or a cell "B2" (with or without "$") as its corners, the
// first above and left of the second.
bool ReadRangeRef(const QString &Ref, int &Top, int &Left, int &Bottom, int &Right);

// A plain decimal number a spreadsheet would also read as one, in the
// notation of the worksheet ("." as separator); empty otherwise.
QByteArray NumberText(const QString &text);

// A formula as a cell `Rows` rows down and `Cols` columns right of the one
// it was written for reads it: its relative references moved, a reference
// moved off the sheet "#REF!".
QString ShiftFormula(const QString &Formula, int Rows, int Cols);

} // namespace gridxlsx
