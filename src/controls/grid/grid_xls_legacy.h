#pragma once

// Legacy binary workbooks (.xls, BIFF), read only, through libfreexl: the
// sheet names and one sheet's cells in the form the .xlsx reader gives them.

#include "controls/grid/grid_xlsx.h"

namespace gridxlslegacy {

// True when the file starts like a compound document (where .xls lives).
bool IsLegacyWorkbook(const QString &FileName);

QStringList SheetNames(const QString &FileName);

// The cells of the sheet of that name (the last of that name), or of the
// first sheet for an empty name; Found is false when no sheet has the name.
// A file the library cannot read raises gridxlsx::EXlsxError.
gridxlsx::TSheetCells ReadSheet(const QString &FileName, const QString &SheetName, bool &Found);

} // namespace gridxlslegacy
