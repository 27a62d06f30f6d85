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

// Each setter asks every link first, while the old value still tells which
// controls follow it, then stores the new one. (A link may be removed while
// it is told: the list is walked over a copy.)
void TAction::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    for (TActionLink *l : std::vector<TActionLink *>(FLinks))
        if (l->IsCaptionLinked())
            l->SetCaption(Value);
    FCaption = Value;
}

void TAction::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    for (TActionLink *l : std::vector<TActionLink *>(FLinks))
        if (l->IsCheckedLinked())
            l->SetChecked(Value);
    FChecked = Value;
}

void TAction::SetGroupIndex(int Value)
{
    if (Value == FGroupIndex)
        return;
    for (TActionLink *l : std::vector<TActionLink *>(FLinks))
        if (l->IsGroupIndexLinked())
            l->SetGroupIndex(Value);
    FGroupIndex = Value;
}
