#pragma once

// A component the grid calls to correct cell texts and mark errors in them.
// This base changes nothing; a checker derives from it.

#include "controls/grid/core/grid_props.h"

#include "platform/rtl/component.h"

class TLoomStringGridCheck : public TComponent
{
public:
    explicit TLoomStringGridCheck(TComponent *AOwner) : TComponent(AOwner) {}

    virtual QString MarkError(int ACol, int ARow, const QString &s) { return s; }
    virtual QString Correct(int ACol, int ARow, const QString &s) { return s; }
    virtual void StartCheck() {}
    virtual void StopCheck() {}

    GRID_PROP(bool, GotoCell, false)
    GRID_PROP(bool, AutoCorrect, false)
    GRID_PROP(bool, AutoMarkError, false)
    GRID_PROP(bool, UseCorrect, false)
    GRID_PROP(bool, UseMarkError, false)
};
