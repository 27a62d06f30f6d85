#include "platform/ui/action.h"

#include <algorithm>

TActionLink::~TActionLink() { SetAction(nullptr); }

void TActionLink::SetAction(TAction *Value)
{
    if (Value == FAction)
        return;
    if (FAction)
        std::erase(FAction->FLinks, this);
    FAction = Value;
    if (FAction)
        FAction->FLinks.push_back(this);
}

TAction::~TAction()
{
    while (!FLinks.empty())
        FLinks.back()->SetAction(nullptr);
}

namespace {

// Every link is asked first, while the old value still tells which
// controls follow it; then the new value is stored. (A link may be removed
// while it is told: the list is walked over a copy.)
template <class T, class Arg>
void Change(const std::vector<TActionLink *> &links, T &field, const T &value,
            bool (TActionLink::*linked)() const, void (TActionLink::*set)(Arg))
{
    if (value == field)
        return;
    for (TActionLink *l : std::vector<TActionLink *>(links))
        if ((l->*linked)())
            (l->*set)(value);
    field = value;
}

} // namespace

void TAction::SetCaption(const QString &Value)
{
    Change(FLinks, FCaption, Value, &TActionLink::IsCaptionLinked, &TActionLink::SetCaption);
}

void TAction::SetChecked(bool Value)
{
    Change(FLinks, FChecked, Value, &TActionLink::IsCheckedLinked, &TActionLink::SetChecked);
}

void TAction::SetGroupIndex(int Value)
{
    Change(FLinks, FGroupIndex, Value, &TActionLink::IsGroupIndexLinked, &TActionLink::SetGroupIndex);
}
