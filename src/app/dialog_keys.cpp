/*
 * Gives a container's windowed children a tab order computed from their positions at the time of
 * the call, so a later move needs another call, and puts a filter in front of a form's message
 * handler that swallows a plain Escape.
 */
#include "app/dialog_keys.h"

#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/wincontrol.h"

#include <algorithm>
#include <vector>

void Order_Tabs_As_Shown(TWinControl *parent, bool deep)
{
    if (!parent)
        return;
    std::vector<TWinControl *> children;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto *child = dynamic_cast<TWinControl *>(parent->Controls(i)))
            children.push_back(child);
    // Stable: controls on the same spot keep the order they had.
    std::stable_sort(children.begin(), children.end(),
                     [](const TWinControl *a, const TWinControl *b) { return a->Top() < b->Top(); });
    std::vector<TWinControl *> ordered;
    ordered.reserve(children.size());
    for (size_t first = 0; first < children.size();) {
        const TWinControl *anchor = children[first];
        // The row is measured from its topmost control alone, so small steps cannot chain: with
        // Top 10 and Height 20 the limit is 20, and a control at 19 joins while one at 20 starts
        // the next row.
        const int rowEnd = anchor->Top() + std::max(anchor->Height(), 1) / 2;
        size_t last = first + 1;
        while (last < children.size() && children[last]->Top() < rowEnd)
            ++last;
        std::stable_sort(children.begin() + std::ptrdiff_t(first), children.begin() + std::ptrdiff_t(last),
                         [](const TWinControl *a, const TWinControl *b) { return a->Left() < b->Left(); });
        ordered.insert(ordered.end(), children.begin() + std::ptrdiff_t(first), children.begin() + std::ptrdiff_t(last));
        first = last;
    }
    for (size_t i = 0; i < ordered.size(); ++i)
        ordered[i]->SetTabOrder(int(i));
    if (deep)
        for (TWinControl *child : ordered)
            Order_Tabs_As_Shown(child, true);
}

void Keep_Open_On_Escape(TForm *form)
{
    if (!form)
        return;
    TWndMethod inherited = form->WindowProc;
    form->WindowProc = [inherited](TMessage &m) {
        // Result 1 marks the key as handled without calling the earlier handler; Escape with
        // Shift, Ctrl or Alt held still goes through to it.
        if (m.Msg == CM_DIALOGKEY && m.WParam == VK_ESCAPE && KeyDataToShiftState(m.LParam).Empty()) {
            m.Result = 1;
            return;
        }
        inherited(m);
    };
}
