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
    // Leaving the list tells nobody: the action is going.
    if (FActionList)
        std::erase(FActionList->FActions, this);
    while (!FLinks.empty())
        FLinks.back()->SetAction(nullptr);
}

void TAction::Changed()
{
    for (TActionLink *l : std::vector<TActionLink *>(FLinks))
        if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end())
            l->Change();
}

void TAction::SetImageIndex(int Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    Changed();
}

void TAction::SetActionList(TActionList *Value)
{
    if (Value == FActionList)
        return;
    if (FActionList)
        std::erase(FActionList->FActions, this);
    FActionList = Value;
    if (FActionList)
        FActionList->FActions.push_back(this);
    Changed();
}

TActionList::~TActionList()
{
    while (!FActions.empty())
        FActions.back()->SetActionList(nullptr);
}

void TActionList::SetImages(TImageList *Value)
{
    if (Value == FImages)
        return;
    FImages = Value;
    for (TAction *a : std::vector<TAction *>(FActions))
        a->Changed();
}

namespace {

// Every link is asked first, while the old value still tells which
// controls follow it; then the new value is stored. (A link may be removed
// while it is told: the list is walked over a copy.)
template <class T, class Arg>
bool Change(const std::vector<TActionLink *> &links, T &field, const T &value,
            bool (TActionLink::*linked)() const, void (TActionLink::*set)(Arg))
{
    if (value == field)
        return false;
    for (TActionLink *l : std::vector<TActionLink *>(links))
        if ((l->*linked)())
            (l->*set)(value);
    field = value;
    return true;
}

} // namespace

void TAction::SetCaption(const QString &Value)
{
    if (Change(FLinks, FCaption, Value, &TActionLink::IsCaptionLinked, &TActionLink::SetCaption))
        Changed();
}

void TAction::SetChecked(bool Value)
{
    if (Change(FLinks, FChecked, Value, &TActionLink::IsCheckedLinked, &TActionLink::SetChecked))
        Changed();
}

void TAction::SetGroupIndex(int Value)
{
    if (Change(FLinks, FGroupIndex, Value, &TActionLink::IsGroupIndexLinked, &TActionLink::SetGroupIndex))
        Changed();
}
