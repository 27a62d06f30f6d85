/*
 * Holds one process-wide record and serves it through small accessor functions.
 * InitializeStringGridModule fills it on the first of its counted calls, and the matching last
 * FinalizeStringGridModule removes the event filter and clears the focus grid. The class names and
 * event numbers outlive that teardown, so a later start reuses them. While a focus grid is set,
 * the filter counts the move and resize events that pass through the application object.
 */
#include "controls/grid/core/grid_module.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSet>

namespace gridmodule {

namespace {

// Keeps the focus frame on its cell when any window moves or resizes; the
// frame window itself arrives with the focus helper, so this only watches.
class TMoveWatcher : public QObject
{
protected:
    // Returns the base class result, which is false, so a watched event still reaches its target.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (FocusFrameGrid() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            ++moves;
        return QObject::eventFilter(watched, event);
    }

public:
    int moves = 0;
};

struct TModuleState
{
    int stringGridInits = 0;
    int columnGridInits = 0;
    TMoveWatcher *hook = nullptr;
    bool ole = false;
    TLoomStringGrid *focusGrid = nullptr;
    int gridEditDone = 0;
    int dtpShiftFocus = 0;
    QSet<QString> classes;
};

// The static is built on the first call, so code that runs during static initialisation can
// already use it.
TModuleState &State()
{
    static TModuleState state;
    return state;
}

} // namespace

void InitializeStringGridModule()
{
    TModuleState &s = State();
    if (s.stringGridInits++ > 0)
        return;
    s.ole = true;
    s.focusGrid = nullptr;
    // An application object must exist by the first call, since later calls return at the counter
    // above and do not reach this step.
    if (!s.hook && QCoreApplication::instance()) {
        s.hook = new TMoveWatcher();
        QCoreApplication::instance()->installEventFilter(s.hook);
    }
    for (const char *name : {"TLoomStringGrid", "TDropList", "TArrowWindow", "TGridCombo", "TGridSpin",
                             "TGridTransEdit", "TGridTransCombo", "TGridCheckBox", "TGridEditBtn",
                             "TGridDateTimePicker", "TGridUnitEditBtn", "TGridTrackbarDropDown",
                             "TGridMemoDropDown", "TGridCalculatorDropDown", "TGridTimepickerDropDown",
                             "TGridDetailPickerDropDown", "TGridGridDropDown", "TGridColorDropDown",
                             "TGridImageDropDown", "TGridButton", "TGridDatePicker", "THeaderDragButton",
                             "TControlEdit", "TControlCombo", "TScrollBar", "TLoomRichEdit", "TFooterPanel",
                             "TSearchPanel"})
        s.classes.insert(QString::fromLatin1(name));
    // Every registerEventType call hands out a new number; the test for 0 keeps the first one
    // across a finalise and a new start.
    if (s.gridEditDone == 0)
        s.gridEditDone = QEvent::registerEventType();
    if (s.dtpShiftFocus == 0)
        s.dtpShiftFocus = QEvent::registerEventType();
}

void FinalizeStringGridModule()
{
    TModuleState &s = State();
    // Surplus calls stop here, so the count stays at 0 or above. After two initialisations the
    // first finalise goes from 2 to 1 and returns; the second reaches 0 and tears down.
    if (s.stringGridInits == 0)
        return;
    if (--s.stringGridInits > 0)
        return;
    s.ole = false;
    if (s.hook) {
        // The application may already be gone at shutdown; the filter object is deleted in either
        // case.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(s.hook);
        delete s.hook;
        s.hook = nullptr;
    }
    s.focusGrid = nullptr;
}

void InitializeColumnGridModule()
{
    TModuleState &s = State();
    if (s.columnGridInits++ > 0)
        return;
    for (const char *name : {"TLoomColumnGrid", "TGridColumnItem", "TGridColumnCollection"})
        s.classes.insert(QString::fromLatin1(name));
}

int InitCount() { return State().stringGridInits; }
// Gives 0 until the string grid module has been initialised once.
int GridEditDoneEvent() { return State().gridEditDone; }
int DTPShiftFocusEvent() { return State().dtpShiftFocus; }
bool IsClassRegistered(const QString &name) { return State().classes.contains(name); }
bool DateTimePickersAvailable() { return true; }
TLoomStringGrid *FocusFrameGrid() { return State().focusGrid; }
// A bare pointer that is not owned; null stops the counting of moves.
void SetFocusFrameGrid(TLoomStringGrid *grid) { State().focusGrid = grid; }
bool HookInstalled() { return State().hook != nullptr; }
bool OleInitialized() { return State().ole; }

} // namespace gridmodule
