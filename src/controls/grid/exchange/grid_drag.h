#pragma once

// Drag and drop data of the grid: the formats a drag offers, what a drop
// target accepts and where, the copy/move rule, readers of the dropped
// payloads that refuse or cut what lies, and the two routines that run a drag.

#include "controls/grid/exchange/grid_clipboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QMimeData;
class QPixmap;
class QWidget;

namespace griddrag {

// MIME types of our own: one column index (32 bits, little-endian), and grid
// cells as a 32-bit byte count, 4 zero bytes and that many bytes of binary
// cell stream.
inline constexpr char ColumnMimeType[] = "application/x-loomwright-grid-column";
inline constexpr char DropCellsMimeType[] = "application/x-loomwright-grid-cells-drop";
using gridclip::RtfMimeType;

// File names taken from one drop at most; the rest is cut off.
inline constexpr int MaxDropFiles = 10000;

enum TDropFormat : std::uint8_t { dfText = 1, dfFile = 2, dfCol = 4, dfRTF = 8, dfURL = 16, dfGridCells = 32 };
using TDropFormats = std::uint8_t;

// The formats a dragged object offers.
TDropFormats OfferedFormats(const QMimeData &data);

struct TAcceptFlags
{
    bool Text = true, Files = true, Cols = false, URLs = true;
    bool RTFSwitch = false; // rich text travels only while this is on
};

// Whether a target with these flags takes anything of the offered formats
// (grid cells are always taken).
bool Accepts(TDropFormats offered, const TAcceptFlags &flags);

// Copy with Ctrl down, else move when the source allows it, else copy.
enum class TDropEffect { None, Copy, Move };
TDropEffect EffectFor(bool ctrlDown, bool moveAllowed);

// Rich text in drags, one switch for every grid: off at start, set by the
// drag settings of any grid.
void SetRTFDragDrop(bool on);
bool RTFDragDrop();

// Where a drag over a grid would drop, and whether it may.
struct TDragOverInput
{
    int Col = -1, Row = -1;    // the cell under the point, -1 outside the cells
    bool BelowLastRow = false; // the point lies at or below the last row's bottom
    TDropFormats Formats = 0;
    int ColCount = 0, RowCount = 0, FixedCols = 0, FixedRows = 0;
    bool FixedRowAlways = false, EntireRows = false, AppendRows = false;
};
struct TDragOverTarget
{
    int Col = -1, Row = -1;
    bool Allow = false;
    bool Append = false; // a drop below the rows appends to them
};
// The rules before the application is asked: a row drag below the rows
// appends; a cell drag is refused on the fixed rows (a single row with
// FixedRowAlways excepted); a column drag takes the header only, right of
// the last column meaning after it, and never the fixed corner; files and
// grid cells may drop anywhere.
TDragOverTarget DragOverRule(const TDragOverInput &in);
// After the application's answer: only a real cell, or files, may take it.
bool DragOverFinal(const TDragOverTarget &target, TDropFormats formats, bool allow);

// Payload builders and readers.
QByteArray EncodeColumn(int col);
int DecodeColumn(const QByteArray &bytes); // -1 when too short
QByteArray EncodeDropCells(const QByteArray &stream);
// The stream of a grid-cells drop; nullopt when the count is larger than the
// payload, the reserved word is not zero, or the stream does not decode.
std::optional<QByteArray> DecodeDropCells(const QByteArray &bytes);
// Local file names of a drop, at most MaxDropFiles.
QStringList DroppedFiles(const QMimeData &data);

// The data a drag from the grid carries: the cells' text (and RTF while the
// switch is on), the binary stream when given, or a column index (col >= 0).
QMimeData *MakeDragData(const QString &text, const QString &rtf, const QByteArray &stream, int col,
                        bool rtfSwitch);

// The two routines that run a drag from a grid's window (the drag loop runs
// inside them until the drop or Escape) with copy and move allowed, move
// preferred: text with the RTF (while the switch is on) and the cell stream
// when given; or one column. The result is the effect the target took, None
// when nobody took the data. A picture, when given, follows the pointer.
TDropEffect DoTextDragDrop(QWidget *source, const QString &stxt, const QString &srtf, const QByteArray &ms,
                           const QPixmap &picture);
TDropEffect DoColumnDragDrop(QWidget *source, int column, const QPixmap &picture);

// The balloon text of a cell's plain text: tabs become blanks, leading tabs,
// CR and LF are dropped, and a text over 2048 characters keeps 2045 and ends
// in "..."; the title is at least one blank, and one over 100 characters
// keeps 97 and ends in "...".
QString BalloonText(const QString &plain);
QString BalloonTitle(const QString &title);

} // namespace griddrag
