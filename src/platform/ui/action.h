#pragma once

// Actions: a caption, a checked state, a group index and an image that
// controls follow through a link of their own kind. A change of the action
// reaches every linked control whose value is linked at that moment, and
// then every link as a whole (Change). An action may belong to an action
// list, whose image list holds the pictures its image index names.

#include "platform/rtl/component.h"
#include "platform/gfx/bitmap.h"

#include <QString>

#include <vector>

class TAction;
class TActionList;
class TImageList;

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
    // Some value of the action changed (after the linked values were set).
    virtual void Change() {}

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
    // The action's picture in its list's image list; -1 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TActionList *ActionList() const { return FActionList; }
    void SetActionList(TActionList *Value);

private:
    friend class TActionLink;
    friend class TActionList;
    void Changed();
    std::vector<TActionLink *> FLinks;
    QString FCaption;
    bool FChecked = false;
    int FGroupIndex = 0;
    int FImageIndex = -1;
    TActionList *FActionList = nullptr;
};

// A list of actions sharing one image list. The image list is not owned.
class TActionList : public TComponent
{
public:
    explicit TActionList(TComponent *AOwner) : TComponent(AOwner) {}
    ~TActionList() override;
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    int ActionCount() const { return int(FActions.size()); }
    TAction *Actions(int Index) const { return FActions.at(size_t(Index)); }

private:
    friend class TAction;
    std::vector<TAction *> FActions;
    TImageListLink FImages; // not owned: nil once the list is freed
};
