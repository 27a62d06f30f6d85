#pragma once

// TNoActiveForm: a popup window that never becomes active and never takes
// the focus or the mouse from the window below it. The table control shows
// the picture of dragged cells in one (SelectionToForm).

#include "platform/ui/form.h"

class TNoActiveForm : public TForm
{
public:
    explicit TNoActiveForm(TComponent *AOwner);

protected:
    // Mouse activation is refused (MA_NOACTIVATE); an activation message
    // runs the platform handling and answers 1.
    void Dispatch(TMessage &Message) override;
    // A borderless popup that stays on top, shows without activation,
    // accepts no focus and lets every mouse event through (it is disabled).
    void CreateParams();
};

inline constexpr LRESULT MA_NOACTIVATE = 3;
