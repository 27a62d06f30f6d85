#pragma once

// Page control with tab sheets.

#include "platform/ui/wincontrol.h"

class QTabWidget;
class TPageControl;

// One page. Its parent is the page control; the page control's tab area
// decides its bounds and whether it is shown.
class TTabSheet : public TWinControl
{
public:
    explicit TTabSheet(TComponent *owner);

    TPageControl *PageControl() const;
    void SetPageControl(TPageControl *pageControl);
    // Place among the page control's pages (-1 without page control).
    int PageIndex() const;
    // A hidden tab keeps its page in the list but shows no tab.
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }

protected:
    void SetTextBuf(const QString &text) override;
    void ApplyBounds() override {}
    void ApplyVisible() override {}

private:
    bool FTabVisible = true;
    int FImageIndex = -1;
};

// The user brought up `page` (a click on its tab, Ctrl+Tab): the keyboard goes
// to the page's first control, where the user now looks. Every kind of page
// control calls it for the pages the user brings up.
void Page_Takes_Keyboard(TWinControl *page);

class TPageControl : public TWinControl
{
public:
    explicit TPageControl(TComponent *owner);
    ~TPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    TTabSheet *Pages(int index) const;
    // Setting the page in code fires no OnChange; the user's tab click does.
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Index among the visible tabs (-1 when none is active).
    int TabIndex() const;

    TNotifyEvent OnChange;
    QTabWidget *Widget() const { return FTabs; }

protected:
    virtual void Change();
    void InsertChildWidget(TControl *child) override;
    void RemoveChildWidget(TControl *child) override;

private:
    friend class TTabSheet;
    void SheetTextChanged(TTabSheet *sheet);
    void SheetTabVisibleChanged(TTabSheet *sheet);
    QTabWidget *FTabs;
    std::vector<TTabSheet *> FPages;
    bool FSyncing = false;
};
