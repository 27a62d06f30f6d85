#pragma once

// The text table: 2600 numbered texts with built-in English defaults that a
// language file may replace entry by entry. Windows read it by fixed index.

#include <QString>

// Number of entries of the table once the defaults are set.
inline constexpr int Lang_Table_Size = 2600;

// Empties Lang_Strings (creating it when the main window has not yet), puts
// the English texts 0 to 1399 in it and calls Set_Default_Texts_2.
void Set_Default_Texts();
// Appends the English texts 1400 to 2599 and sets Lang_Count to 2600.
void Set_Default_Texts_2();

// The entry `index` of Lang_Strings; empty for an index outside the table.
QString Lang_Text(int index);
