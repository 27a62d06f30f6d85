#pragma once

// The small bitmaps the controls draw (check boxes, radio buttons, tree
// glyphs, the filter glyph, the flat "metro" check and radio glyphs), made
// by code on first use and kept for the life of the program. Every bitmap
// has the key colour clFuchsia where it is see-through, in its top-left and
// bottom-left pixels, so both transparency rules find it.
//
// Names and sizes:
//   LSGCHK01..04  20 x 20  check boxes, rounded look: checked, unchecked,
//                          checked disabled, unchecked disabled
//   LSGCHK05..08  16 x 16  check boxes, XP look, same order
//   LSGRAD01..04  16 x 16  radio buttons, rounded look, same order
//   LSGRAD05..08  16 x 16  radio buttons, XP look, same order
//   LSGLEAFCLOSE, LSGLEAFOPEN  16 x 16   tree leaf glyphs
//   XPNODEC, XPNODEO           9 x 9     contracted (plus) / expanded (minus) node boxes
//   LSGFILT                    16 x 16   filter drop-down glyph
//   metrocheckon, metrocheckoff, metroradioon, metroradiooff  16 x 16

#include <QString>

class TBitmap;

// The bitmap of that name (exact spelling), or null for an unknown name.
const TBitmap *ResourceBitmap(const QString &name);
