#pragma once

#include "platform/ui/wincontrol.h"

#include <QString>

// Creates a control owned by `owner`, names it and puts it on `parent`. The
// name comes first: a control that shows its name as caption until it gets a
// real one must see the name before the caller sets that caption.
template <class T>
T *Make_Control(TComponent *owner, TWinControl *parent, const QString &name)
{
    auto *control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

// The same, placed at (left, top) with the given size.
template <class T>
T *Make_Control(TComponent *owner, TWinControl *parent, const QString &name, int left, int top, int width, int height)
{
    T *control = Make_Control<T>(owner, parent, name);
    control->SetBounds(left, top, width, height);
    return control;
}
