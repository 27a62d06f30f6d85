#pragma once

// Which sheets a worksheet's formulas may read, for a save that changes the
// cells of one sheet: a formula that may read them keeps no result computed
// from their old values.

#include <QIODevice>
#include <QString>
#include <functional>
#include <set>

namespace gridxlsx {

struct TFormulaReads {
    qint64 Formulas = 0;      // formula elements met
    std::set<QString> Sheets; // the sheets they name, case-folded (of KnownSheets only, where given)
    std::set<QString> Tables; // the tables they name, case-folded
    // A defined name, a reference computed from a text or an offset, or a
    // range of sheets: what is read cannot be told from the formula.
    bool Any = false;
    // The workbook's sheets, case-folded: a name of no sheet of the
    // workbook is not kept (a formula naming 600,000 sheets that do not
    // exist holds none of them). All are kept without it.
    const std::set<QString> *KnownSheets = nullptr;
};

// Where a bracketed part of a formula that opens at From ("[1]" naming
// another workbook, a table's "[[#This Row],[Qty]]") ends: just past its
// closing bracket, or at the formula's end.
qsizetype PastBrackets(QStringView Formula, qsizetype From);

// Adds what one formula (as the workbook stores it, without "=") names.
void AddFormulaReads(QStringView Formula, TFormulaReads &Reads);

// What the formulas of a worksheet part read, the part streamed. False
// when it is no well-formed XML (after CheckRead had its say); Reads then
// holds what was read before, with Any set. A formula longer than a cell
// holds (see HeldCellBound) is not held whole: it sets Any.
bool ReadSheetFormulas(QIODevice &Sheet, TFormulaReads &Reads, const std::function<void()> &CheckRead);

} // namespace gridxlsx
