#pragma once

// Pictures shown by mini-HTML text (IMG SRC and BODY BACKGROUND):
// - THTMLPicture keeps the raw bytes of a picture file and decodes them on
//   demand as the format their signature names (BMP, PNG, JPEG, GIF, ICO),
//   no larger than a screen; for GIF files it also knows the frames and their
//   positions, and steps through them without decoding from the first again.
// - THTMLPictureCache: the pictures the renderer loads itself from
//   "FILE://path" or "RES://name" sources, found again by their source.
// - TPictureContainer: named pictures set up by the application, found by
//   name without regard to case.
// Any other source (an "http://" one too) is never fetched: the picture
// stays empty and rendering causes no traffic.

#include "platform/gfx/bitmap.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TStream;

class THTMLPicture : public TGraphic
{
public:
    THTMLPicture();
    ~THTMLPicture() override;

    QString ClassName() const override { return QStringLiteral("THTMLPicture"); }
    std::unique_ptr<TGraphic> Clone() const override;

    // Size of the decoded picture (its current frame) in pixels at 96 dpi; 0 when not decoded.
    int Width() const override;
    int Height() const override;
    // The GIF's logical screen size when it has one, else Width / Height.
    int GetMaxWidth() const;
    int GetMaxHeight() const;
    // The size comes from the data.
    void SetWidth(int) {}
    void SetHeight(int) {}

    // True until data is loaded, and again after a file failed to load.
    bool GetEmpty() const { return FIsEmpty; }

    // Copies the bytes, decodes them (Exception on bytes that are no picture)
    // and fires OnChange.
    void LoadFromData(const QByteArray &data) override;
    QByteArray SaveToData() const override { return FDatastream; }
    void LoadFromStream(TStream *stream); // nothing for no stream
    void SaveToStream(TStream *stream) const;
    // Like LoadFromStream without OnChange (the persisted form).
    void ReadData(TStream *stream);
    void WriteData(TStream *stream) const { SaveToStream(stream); }
    // Any failure leaves the picture empty; nothing is raised. A path that does
    // not exist as written is looked up without regard to case.
    void LoadFromFile(const QString &fileName);
    // A picture from the program's resources (":/name", found without regard to case).
    void LoadFromResourceName(const QString &name);
    // "RES://name" and "FILE://path" (prefix in any case) load at once and make
    // the url the picture's ID. Other urls are never fetched: without Asynch the
    // url becomes the URL and ID, with Asynch only the URL (once: ThreadBusy
    // is set and later asynchronous loads are ignored), and the picture stays empty.
    void LoadFromURL(const QString &url);

    // Resets the picture; copies the data of another THTMLPicture (other kinds are ignored).
    void Assign(const TGraphic *source);

    QImage ToImage() const override { return FImage; }
    // Stretched: the picture fills r; otherwise it is drawn at its natural size
    // from r's top-left corner.
    void DrawOn(TCanvas &canvas, const TRect &r) const override;

    bool Stretch() const { return FStretched; }
    void SetStretch(bool value) { FStretched = value; }
    bool Asynch() const { return FAsynch; }
    void SetAsynch(bool value) { FAsynch = value; }
    QString URL() const { return FURL; }
    QString ID() const { return FID; }
    void SetID(const QString &id) { FID = id; }
    bool ThreadBusy() const { return FThreadBusy; }

    // The download notices; nothing is downloaded, so they never fire.
    std::function<void(qint64 Received, qint64 Total)> OnDownLoadProgress;
    std::function<void()> OnDownLoadComplete;
    std::function<void(const QString &Error)> OnDownLoadError;
    std::function<void()> OnDownLoadCancel;

    // GIF frames, one-based.
    int Frame() const { return FFrame; }
    void SetFrame(int n); // decodes the frame and fires OnFrameChange when there is data
    void FrameNext();
    void FramePrev();
    int CountGIFFrames(); // -1 when the data is not a GIF
    bool HasGIFSignature() const;
    int GetFrameTime(int n) const; // hundredths of a second; -1 when not found
    int FrameXPos() const { return FFrameXPos; }
    int FrameYPos() const { return FFrameYPos; }
    // One animation tick (meant for every 100 ms); true when the frame changed.
    bool Step();

    std::function<void()> OnFrameChange;

    // Animation bounds: a GIF shows at most MaxAnimationFrames frames, and no
    // more than one cycle of MaxAnimationPixels pixels (frames x screen).
    // Frames once decoded are kept while they take at most FrameCacheBytes,
    // so a cycle of a small animation decodes each frame once.
    static constexpr int MaxAnimationFrames = 512;
    static constexpr qint64 MaxAnimationPixels = 8 * MaxDecodedPixels;
    static constexpr qint64 FrameCacheBytes = 16 * 1024 * 1024;
    // Frames the picture steps through: the GIF's frames within the bounds.
    int ShownFrameCount();

private:
    void Reset();
    void ForgetDecoded();
    void LoadPictureData();
    QImage FrameImage(int n);

    QByteArray FDatastream;
    bool FIsEmpty = true;
    bool FStretched = false;
    QImage FImage; // the decoded picture; null when none
    int FLogPixX = 96;
    int FLogPixY = 96;
    QString FURL;
    QString FID;
    bool FAsynch = true;
    bool FThreadBusy = false;
    int FFrame = 1;
    int FFrameCount = -1;
    std::uint16_t FFrameXPos = 0;
    std::uint16_t FFrameYPos = 0;
    std::uint16_t FAnimMaxX = 0;
    std::uint16_t FAnimMaxY = 0;
    int FNextCount = -1;
    int FTimerCount = -1;
    // Byte offsets of the frames' control extensions, found with FFrameCount.
    std::vector<qsizetype> FFrameStarts;
    QSize FAnimCanvas; // what every frame is composed on; invalid until needed
    // The decoder stays after the last frame it read; frames it composed
    // are kept (index n - 1 for frame n) within FrameCacheBytes.
    std::unique_ptr<TPictureDecoder> FDecoder;
    std::vector<QImage> FFrames;
    qint64 FFrameBytes = 0;
};

// The pictures a grid's renderer loaded by URL; owns them.
class THTMLPictureCache
{
public:
    THTMLPictureCache() = default;
    THTMLPictureCache(const THTMLPictureCache &) = delete;
    THTMLPictureCache &operator=(const THTMLPictureCache &) = delete;
    ~THTMLPictureCache();

    THTMLPicture *AddPicture();
    // The first picture whose ID equals id exactly; none when absent.
    THTMLPicture *FindPicture(const QString &id) const;
    int Count() const { return int(FItems.size()); }
    THTMLPicture *GetPicture(int index) const; // EListError outside the list
    void SetPicture(int index, std::unique_ptr<THTMLPicture> picture);
    void ClearPictures();
    // Steps every picture; true when any frame changed.
    bool Animate();

private:
    std::vector<std::unique_ptr<THTMLPicture>> FItems;
};

class TPictureCollection;

class TPictureItem : public TCollectionItem
{
public:
    TPictureItem();
    ~TPictureItem() override;

    THTMLPicture *Picture() const { return FPicture.get(); }
    void SetPicture(const THTMLPicture *picture) { FPicture->Assign(picture); }
    QString Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // Name, tag and picture of another item; any other source raises EConvertError.
    void Assign(const TPersistent *source) override;

private:
    std::unique_ptr<THTMLPicture> FPicture;
    int FTag = 0;
    QString FName;
};

class TPictureContainer;

class TPictureCollection : public TCollection
{
public:
    explicit TPictureCollection(TPictureContainer *owner);

    TPictureItem *Add() { return static_cast<TPictureItem *>(TCollection::Add()); }
    TPictureItem *Insert(int index) { return static_cast<TPictureItem *>(TCollection::Insert(index)); }
    TPictureItem *GetItem(int index) const { return static_cast<TPictureItem *>(Items(index)); }
    void SetItem(int index, const TPictureItem *value) { GetItem(index)->Assign(value); }
    bool Animate();

private:
    TPictureContainer *FOwner;
};

class TPictureContainer : public TComponent
{
public:
    explicit TPictureContainer(TComponent *owner = nullptr);
    ~TPictureContainer() override;

    TPictureCollection *Items() const { return FItems.get(); }
    // The picture of the first item whose name equals name without regard to case.
    virtual THTMLPicture *FindPicture(const QString &name) const;

private:
    std::unique_ptr<TPictureCollection> FItems;
};

// The renderer's argument records name the cache by this shorter name.
using TPictureCache = THTMLPictureCache;
