#pragma once

// Actions: a caption, a checked state and a group index that controls
// follow through a link of their own kind. A change of the action reaches
// every linked control whose value is linked at that moment.

#include "platform/rtl/component.h"

#include <QString>

#include <vector>

class TAction;

// The base of a control's link to an action. A derived link says which of
// its control's values follow the action and how they are set.
class TActionLink
{
public:
    TActionLink() = default;
    TActionLink(const TActionLink &) = delete;
    TActionLink &operator=(const TActionLink &) = delete;
    virtual ~TActionLink();
    TAction *Action() const { return FAction; }
    void SetAction(TAction *Value);

    virtual bool IsCaptionLinked() const { return FAction != nullptr; }
    virtual bool IsCheckedLinked() const { return FAction != nullptr; }
    virtual bool IsGroupIndexLinked() const { return FAction != nullptr; }
    virtual void SetCaption(const QString &) {}
    virtual void SetChecked(bool) {}
    virtual void SetGroupIndex(int) {}

private:
    friend class TAction;
    TAction *FAction = nullptr;
};

class TAction : public TComponent
{
public:
    explicit TAction(TComponent *AOwner) : TComponent(AOwner) {}
    ~TAction() override;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);

private:
    friend class TActionLink;
    std::vector<TActionLink *> FLinks;
    QString FCaption;
    bool FChecked = false;
    int FGroupIndex = 0;
};
