#pragma once

// The program-wide visual style. The plain look is the style named
// "Windows"; another style (chosen by the program or a test) gives the
// colours its controls take instead of their own. Changing the style tells
// every control of every form (CM_STYLECHANGED), so that they take the new
// colours at once.

#include "platform/gfx/color.h"

#include <QString>

// The colours a style gives the element of a table control; clNone where
// the style does not say.
struct TStyleGridColors
{
    TColor Fill = clNone;       // the cell area
    TColor Line = clNone;       // grid lines
    TColor FixedLine = clNone;  // grid lines of the fixed cells
    TColor Text = clNone;       // cell, fixed-cell and selected-cell text
};

namespace stylemanager {

inline const QString PlainStyleName = QStringLiteral("Windows");

// Whether styles are in use at all (they always are on this platform).
bool Enabled();
// The name of the active style; "Windows" until another is set.
QString ActiveStyleName();
// True when a style other than the plain look is active.
bool CustomStyleActive();
TStyleGridColors GridColors();
// Makes a style active and tells every control of every form.
void SetActiveStyle(const QString &name, const TStyleGridColors &colors);

} // namespace stylemanager
