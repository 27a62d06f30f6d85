#pragma once

// Proper case for the mixed-case editors (the grid's in-place edit and the
// drop-down text): one rule, so that a name typed into either reads the same.

#include <QString>

// Every word starts upper case and goes on lower case. Words are broken only
// by a blank, an apostrophe, a comma, "-" and "." (so "a/b (c)" stays one
// word and "O'NEIL-SMITH" becomes "O'Neil-Smith"). A name starting with "Mc"
// keeps the letter after it upper case ("McDonald"), at the text's start and
// at the first " Mc" inside it; a roman numeral "II", "III", "IV"... at the
// end of the text stays upper case ("Henry III").
QString ProperCase(const QString &Text);
