#pragma once

// A component that follows the cell changes of a table control: register it
// with the grid (RegisterNotifier) and derive from it; the grid calls
// CellsChanged with the touched rectangle after every structural or
// clearing operation. A notifier that is destroyed leaves the grid's list
// by itself (free notification).

#include "platform/grid/grid_types.h"
#include "platform/rtl/component.h"

class TGridChangeNotifier : public TComponent
{
public:
    explicit TGridChangeNotifier(TComponent *AOwner) : TComponent(AOwner) {}
    virtual void CellsChanged(const TGridRect &R) { (void)R; }
};
