#pragma once

// TLoomImagePickerDropDown: a drop-down edit for choosing an image. The edit
// shows the chosen image; the pop-up lists the items (pictures or images of
// the image list, with captions) in an item selector of Columns columns.

#include "controls/editors/lists/selector_list_dropdown.h"

class TImageItem : public TCaptionImageItem
{
public:
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    void Assign(const TPersistent *Source) override;

private:
    QString FHint;
};

class TImageItems : public TCollection
{
public:
    explicit TImageItems(TPersistent *AOwner) : TCollection(ItemClass<TImageItem>(), AOwner) {}
    TImageItem *Add() { return static_cast<TImageItem *>(TCollection::Add()); }
    TImageItem *GetItem(int Index) const { return static_cast<TImageItem *>(TCollection::Items(Index)); }
    TImageItem *Items(int Index) const { return GetItem(Index); }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override
    {
        TCollection::Update(Item);
        if (OnChange)
            OnChange(nullptr);
    }
};

class TLoomImagePickerDropDown : public TSelectorListDropDown
{
public:
    using TOnDrawSelectedItem = std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &R)>;

    explicit TLoomImagePickerDropDown(TComponent *AOwner);
    ~TLoomImagePickerDropDown() override;

    TImageItems *Items() const { return FItems.get(); }
    void SetItems(const TImageItems &Value) { FItems->Assign(&Value); }
    void SetItemIndex(int Value) override;
    int ImageIndex() const;
    void SetImageIndex(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value) { FColumns = Value; }

    // AFolder is a folder with a file mask ("/pictures/*.png"). Entries are
    // taken in name order (case-insensitive); a file that is no readable
    // picture still gives an item, without picture and caption.
    void AddImagesFromFolder(const QString &AFolder, bool SetImageCaption);
    void AddImagesFromImageList();

    TOnDrawSelectedItem OnDrawSelectedImage;
    TLoomCustomItemSelector::TDrawItemEvent OnDrawItem;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDown() override;
    void DoHideDropDown(bool CancelChanges) override;
    void WheelDown() override;
    void WheelUp() override;
    void PaintEditContent(TCanvas &Canvas) override;
    void Dispatch(TMessage &Message) override;
    int ListCount() const override { return FItems->Count(); }
    void RefreshList() override { UpdateList(); }

private:
    void UpdateList();
    void Wheel(bool Down);

    std::unique_ptr<TImageItems> FItems;
    int FColumns = 1;
};
