#pragma once

// Popup menus and their items.

#include "platform/ui/control.h"

#include <QPointer>
#include <memory>
#include <vector>

#include <QMenu>

// One menu entry; a caption of "-" makes a separator line. An item owns its
// sub-items: destroying it destroys them.
class TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TComponent *owner);
    ~TMenuItem() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &caption) { FCaption = caption; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { FChecked = value; }
    QString Hint() const { return FHint; }
    void SetHint(const QString &hint) { FHint = hint; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }
    bool IsLine() const { return FCaption == QLatin1String("-"); }

    int Count() const { return int(FItems.size()); }
    TMenuItem *Items(int index) const;
    int IndexOf(const TMenuItem *item) const;
    TMenuItem *Parent() const { return FParent; }
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    // Takes the item out without destroying it.
    void Remove(TMenuItem *item);
    // Destroys the item at index.
    void Delete(int index);
    void Clear();

    // Runs OnClick (when enabled).
    virtual void Click();
    TNotifyEvent OnClick;

private:
    QString FCaption;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    QString FHint;
    int FImageIndex = -1;
    TMenuItem *FParent = nullptr;
    std::vector<TMenuItem *> FItems;
};

class TPopupMenu : public TComponent
{
public:
    explicit TPopupMenu(TComponent *owner);
    ~TPopupMenu() override;

    TMenuItem *Items() const { return FItems.get(); }
    // Shows the menu at a screen point (OnPopup first, so it can adjust the items).
    virtual void Popup(int x, int y);
    TComponent *PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent *component) { FPopupComponent = component; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }

    // The Qt menu of the last Popup (null before the first).
    QMenu *Menu() const { return FMenu.data(); }
    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    void Fill(QMenu *menu, TMenuItem *item);
    std::unique_ptr<TMenuItem> FItems;
    QPointer<QMenu> FMenu;
    TComponent *FPopupComponent = nullptr;
    bool FAutoPopup = true;
};
