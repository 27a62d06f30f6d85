#pragma once

// Process-wide state of the table control, set up once before any grid is
// made: the event filter that keeps the focus frame on its cell, the names of
// the grid classes, the custom event types the grids post, the clipboard
// format of grid cells and whether date and time pickers are offered.

#include <QString>

class QObject;
class TLoomStringGrid;

namespace gridmodule {

inline const QString ClipboardFormat = QStringLiteral("application/x-loomwright-grid-cells"); // "TLoomStringGrid Cells"

// Each counts its calls and acts on the first only; Finalize undoes it.
void InitializeStringGridModule();
void FinalizeStringGridModule();
void InitializeColumnGridModule();

int InitCount();
// Event types registered for "GridEditDone" and "DTPShiftFocus".
int GridEditDoneEvent();
int DTPShiftFocusEvent();
// True when a class of that name was registered.
bool IsClassRegistered(const QString &name);
// The date and time pickers are always there on this platform.
bool DateTimePickersAvailable();
// The grid whose focus frame follows window moves (none at start).
TLoomStringGrid *FocusFrameGrid();
void SetFocusFrameGrid(TLoomStringGrid *grid);
bool HookInstalled();
// Drag and drop between programs is set up for the thread by the first
// initialisation and released by the last finalisation.
bool OleInitialized();

} // namespace gridmodule
