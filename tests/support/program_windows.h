#pragma once

// Every window of the program, made as the program makes it. The real-display
// suite shows each of them on the X server; the sweep over the editions lays
// each of them out and measures its texts. A new window of the program joins
// both with one line in program_windows.cpp.

#include <span>

class TCustomForm;

namespace program_windows {

enum class TWindowKind
{
    Dialog,      // a modal dialog that Escape closes
    Kept_Dialog, // a modal dialog that keeps its typed work until Cancel (Escape leaves it open)
    Main         // a window shown without a modal loop (the main window)
};

struct TProgramWindow
{
    const char *Name;
    TWindowKind Kind;
    TCustomForm *(*Make)();
};

// In the order the program's steps reach them.
std::span<const TProgramWindow> All();

} // namespace program_windows
