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
    // A place on the formula's own sheet: a reference without a sheet's
    // name, or a table's columns without the table's.
    bool Own = false;
    // A defined name, a reference computed from a text or an offset, or a
    // range of sheets: what is read cannot be told from the formula.
    bool Any = false;
    // The workbook's sheets, case-folded: a name of no sheet of the
    // workbook is not kept (a formula naming 600,000 sheets that do not
    // exist holds none of them). All are kept without it.
    const std::set<QString> *KnownSheets = nullptr;
};

// How many UTF-16 units the character at At takes when it may stand in a
// name written without quotes (a sheet's, a table's, a defined name, a
// function's): letters, digits and marks of any plane, "_", ".", "\\",
// "$", and "?" where WithQuestion; 0 for any other. Other programs write
// a name that begins with a character of two units (a CJK one beyond the
// first plane, a mathematical letter) without quotes: read a unit at a
// time, such a name would be cut in two and taken for something else.
qsizetype NameCharUnits(QStringView Formula, qsizetype At, bool WithQuestion = true);
// Where a name that may begin at From ends (From itself when none does).
qsizetype NameEnd(QStringView Formula, qsizetype From, bool WithQuestion = true);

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
