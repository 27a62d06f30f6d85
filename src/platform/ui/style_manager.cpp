/*
 * Keeps one program-wide record of the active style's name and grid colours and announces every
 * replacement. Name and colours are both stored before the forms are walked, so a control that
 * asks for the colours while handling CM_STYLECHANGED gets the new ones.
 */
#include "platform/ui/style_manager.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include "platform/ui/wincontrol.h"

namespace stylemanager {

namespace {

struct TStyleState
{
    QString Name = PlainStyleName;
    TStyleGridColors Grid;
};

TStyleState &State()
{
    static TStyleState state;
    return state;
}

// Works down from the form, so a parent hears of the change before its children.
void Tell(TControl *control)
{
    control->Perform(CM_STYLECHANGED);
    if (auto *win = dynamic_cast<TWinControl *>(control))
        for (int i = 0; i < win->ControlCount(); ++i)
            Tell(win->Controls(i));
}

} // namespace

bool Enabled() { return true; }
QString ActiveStyleName() { return State().Name; }
bool CustomStyleActive() { return Enabled() && State().Name != PlainStyleName; }
TStyleGridColors GridColors() { return State().Grid; }

void SetActiveStyle(const QString &name, const TStyleGridColors &colors)
{
    State().Name = name;
    State().Grid = colors;
    for (int i = 0; i < Screen->FormCount(); ++i)
        Tell(Screen->Forms(i));
}

} // namespace stylemanager
