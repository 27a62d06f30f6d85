#pragma once

// TLoomDetailDropDown: a drop-down edit listing detail items (an image, a
// caption and notes below it) in an item selector. Typing completes the text
// from the captions; while the list is open the keys move through it and
// typed letters search it incrementally until the search pauses for 500 ms.

#include "controls/editors/lists/selector_list_dropdown.h"

class TDetailItem : public TCaptionImageItem
{
public:
    QString Notes() const { return FNotes; }
    void SetNotes(const QString &Value) { FNotes = Value; }
    TObject *ItemObject() const { return FItemObject; }
    void SetItemObject(TObject *Value) { FItemObject = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    void Assign(const TPersistent *Source) override;

private:
    QString FNotes;
    TObject *FItemObject = nullptr;
    int FTag = 0;
};

class TDetailItems : public TCollection
{
public:
    explicit TDetailItems(TPersistent *AOwner);
    TDetailItem *Add() { return static_cast<TDetailItem *>(TCollection::Add()); }
    TDetailItem *Insert(int Index) { return static_cast<TDetailItem *>(TCollection::Insert(Index)); }
    TDetailItem *Items(int Index) const { return static_cast<TDetailItem *>(TCollection::Items(Index)); }
    // The first item whose caption equals AValue exactly; -1 none.
    int IndexOf(const QString &AValue) const;
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override;
};

class TLoomDetailDropDown : public TSelectorListDropDown
{
public:
    using TOnDrawSelectedItem = std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &R)>;

    explicit TLoomDetailDropDown(TComponent *AOwner);
    ~TLoomDetailDropDown() override;

    TDetailItems *Items() const { return FItems.get(); }
    void SetItems(const TDetailItems &Value) { FItems->Assign(&Value); }
    void SetItemIndex(int Value) override;
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value) { FItemHeight = Value; }
    void SetItemAppearance(const TItemAppearance &Value) { FItemAppearance->Assign(&Value); }
    TFont *CaptionFont() { return &FCaptionFont; }
    TFont *NotesFont() { return &FNotesFont; }
    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool Value) { FMatchCase = Value; }
    bool MatchStart() const { return FMatchStart; }
    void SetMatchStart(bool Value) { FMatchStart = Value; }
    // The text of the running incremental search.
    QString CurrentSearch() const { return FCurSearch; }

    TOnDrawSelectedItem OnDrawSelectedImage;

    // The auto-completion; runs on every change of the text.
    void Change() override;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDown() override;
    void DoDropDown() override;
    void DoHideDropDown(bool CancelChanges) override;
    void DropDownResized() override;
    void WheelDown() override;
    void WheelUp() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void Dispatch(TMessage &Message) override;

    void UpdateSelector();
    int ListCount() const override { return FItems->Count(); }
    void RefreshList() override { UpdateSelector(); }

private:
    void SelectorSelect();
    void DrawListItem(TCanvas *Canvas, TRect R, int Index);
    void ListItemSize(TSize &Size);
    void SelectByKey(int Index);
    // True when the raw key was consumed.
    bool RawKeyDown(WORD Key, TShiftState Shift);
    void Wheel(int Step);
    void StopKeyTimer();

    std::unique_ptr<TDetailItems> FItems;
    TFont FCaptionFont, FNotesFont;
    int FItemHeight = 22;
    bool FMatchCase = false, FMatchStart = false;
    int FKeyTimer = 0;
    QString FCurSearch;
    bool FWorkMode = true;
    bool FItemChange = false;
    int FItemIdx = 0, FItemSel = 0;
    bool FInChange = false;
};
