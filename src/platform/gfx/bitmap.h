#pragma once

#include "canvas.h"
#include "color.h"
#include "picture_decode.h"
#include "types.h"

#include "../rtl/component.h"
#include "../rtl/exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Pictures: TGraphic and its kinds (TBitmap, TIcon, TPngImage, TJPEGImage),
// TPicture holding any of them, and TImageList.

// A graphic that cannot be loaded, or an unknown picture format.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};

// An operation the graphic cannot do (a scan line outside the bitmap...).
class EInvalidGraphicOperation : public Exception
{
public:
    using Exception::Exception;
};

class TGraphic
{
public:
    virtual ~TGraphic() = default;

    virtual QString ClassName() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Files: a missing or unreadable file, or one that is not a picture of this
    // kind, raises EFileError naming the file. Writing goes through a temporary
    // file renamed over the target.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const; // EFileError when it cannot be written
    virtual void LoadFromData(const QByteArray &data) = 0;   // EInvalidGraphic when not readable
    virtual QByteArray SaveToData() const = 0;

    // The largest picture the loads above decode: where the graphic is shown
    // sets it (a flag, a cell...). A larger one is scaled down while decoding
    // where its format allows, else refused with EInvalidGraphic.
    TPictureLimits DecodeLimits() const { return FDecodeLimits; }
    void SetDecodeLimits(TPictureLimits limits) { FDecodeLimits = limits; }

    // The picture as it would be drawn: ARGB32, transparent pixels with alpha 0.
    virtual QImage ToImage() const = 0;

    // Paints the graphic into r on the canvas (stretched to r). TCanvas::Draw and
    // StretchDraw call this.
    virtual void DrawOn(TCanvas &canvas, const TRect &r) const;

    std::function<void()> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    bool FTransparent = false;
    TPictureLimits FDecodeLimits = ScreenPictureLimits;
};

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
using enum TPixelFormat;

enum class TTransparentMode { tmAuto, tmFixed };
using enum TTransparentMode;

// A bitmap in memory. pf24bit rows are B, G, R bytes; pf32bit and pfDevice rows
// are B, G, R, A bytes (one 32-bit $AARRGGBB word per pixel). The other formats
// are kept as a setting and stored like pfDevice. New pixels are white; a resize
// keeps the overlapping part. Drawing a bitmap copies it opaquely (the alpha
// byte is ignored) unless Transparent is set, which leaves out every pixel of
// the transparent colour (by default the colour of the bottom-left pixel).
class TBitmap : public TGraphic
{
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;
    TBitmap(const TBitmap &) = delete;
    TBitmap &operator=(const TBitmap &) = delete;

    void Assign(const TBitmap &source); // pixels, format and transparency settings
    void Assign(const TGraphic &source); // any graphic, drawn onto a 32-bit bitmap

    QString ClassName() const override { return QStringLiteral("TBitmap"); }
    std::unique_ptr<TGraphic> Clone() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat format);

    // Row `row` of the pixels; EInvalidGraphicOperation outside 0..Height-1.
    uchar *ScanLine(int row);
    const uchar *ScanLine(int row) const;

    TCanvas *Canvas();

    TColor TransparentColor() const; // tmAuto: bottom-left pixel (clNone when empty)
    void SetTransparentColor(TColor color); // switches to tmFixed
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode mode);

    void LoadFromData(const QByteArray &data) override; // BMP only
    QByteArray SaveToData() const override;             // BMP
    QImage ToImage() const override;

    // Takes a copy of a Qt image (e.g. an embedded resource) as the pixels.
    void LoadFromImage(const QImage &image);
    // The pixels themselves. Copy with QImage::copy() when keeping them.
    const QImage &Image() const { return FImage; }

private:
    void EndCanvas();
    void BeginCanvas();
    void SetImage(QImage image);
    static QImage::Format QtFormat(TPixelFormat format);

    QImage FImage;
    TPixelFormat FPixelFormat = pfDevice;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvas> FCanvas;
};

// An icon (.ico): an image with its own alpha.
class TIcon : public TGraphic
{
public:
    TIcon();
    QString ClassName() const override { return QStringLiteral("TIcon"); }
    std::unique_ptr<TGraphic> Clone() const override;
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void Assign(const TIcon &source);
    void LoadFromData(const QByteArray &data) override;
    QByteArray SaveToData() const override;
    QImage ToImage() const override { return FImage; }
    void LoadFromImage(const QImage &image);

private:
    QImage FImage;
};

// A compressed raster picture (PNG, JPEG); drawn with its alpha.
class TRasterGraphic : public TGraphic
{
public:
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void LoadFromData(const QByteArray &data) override;
    QByteArray SaveToData() const override;
    QImage ToImage() const override { return FImage; }
    void LoadFromImage(const QImage &image);

protected:
    explicit TRasterGraphic(const char *format) : FFormat(format) {}

private:
    const char *FFormat;
    QImage FImage;
};

class TPngImage : public TRasterGraphic
{
public:
    TPngImage() : TRasterGraphic("PNG") {}
    QString ClassName() const override { return QStringLiteral("TPngImage"); }
    std::unique_ptr<TGraphic> Clone() const override;
};

class TJPEGImage : public TRasterGraphic
{
public:
    TJPEGImage() : TRasterGraphic("JPEG") {}
    QString ClassName() const override { return QStringLiteral("TJPEGImage"); }
    std::unique_ptr<TGraphic> Clone() const override;
};

// Holds one graphic of any kind, chosen by what the file's bytes are when
// loading (a bitmap, an icon, a PNG or a JPEG, whatever the file's name) and
// decoded as that format only. A missing file, bytes of no such kind, or a
// picture that cannot be decoded (or is larger than limits allow) raise
// EFileError; the held graphic is unchanged on failure.
class TPicture
{
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture &) = delete;
    TPicture &operator=(const TPicture &) = delete;

    void LoadFromFile(const QString &fileName, TPictureLimits limits = ScreenPictureLimits);
    void SaveToFile(const QString &fileName) const; // EInvalidGraphic when empty
    void Assign(const TPicture &source);

    TGraphic *Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    void SetGraphic(const TGraphic &graphic); // copy of any kind
    // The held bitmap; when the picture holds something else (or nothing) it is
    // replaced by a new empty bitmap first.
    TBitmap *Bitmap();
    TIcon *Icon(); // same rule for icons

    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    void Clear();

    std::function<void()> OnChange;

private:
    void Changed();
    std::unique_ptr<TGraphic> FGraphic;
};

// Images of one size, drawn by index.
//
// A component: whoever keeps a pointer to a list asks it for FreeNotification
// (and takes that back with RemoveFreeNotification when it lets go of the list)
// and hears Notification(list, opRemove) while the list is still whole, before
// it is freed, so that it can clear the pointer.
class TImageList : public TComponent
{
public:
    // The number of overlay masks; overlays are numbered from 0.
    static constexpr int OverlayCount = 15;

    TImageList(int width = 16, int height = 16, TComponent *owner = nullptr);
    ~TImageList() override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int width);   // clears the list when the size changes
    void SetHeight(int height); // clears the list when the size changes
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds every image of the strip (Width wide each, left to right; a strip
    // narrower than Width gives one image); returns the index of the first, or -1
    // for an empty bitmap. Mask: white = transparent, black = shown; no mask =
    // all shown.
    int Add(const TBitmap &image, const TBitmap *mask = nullptr);
    // Same, with the pixels of maskColor left out.
    int AddMasked(const TBitmap &image, TColor maskColor);
    void Delete(int index); // EListError when out of range
    void Clear();

    // Makes image imageIndex the overlay mask `overlay` (0 .. OverlayCount - 1),
    // drawn over an image when Draw is asked for that overlay. False (nothing
    // changed) for an overlay or an image out of range. Deleting the image
    // drops the mask; deleting an image before it keeps the mask on it.
    bool Overlay(int imageIndex, int overlay);
    // The image of overlay mask `overlay`, -1 when none is set.
    int OverlayImage(int overlay) const;

    // Draws image index with its top-left at (x, y); disabled images are drawn
    // greyed (embossed in the 3D colours). An index out of range draws nothing.
    // With an overlay 0 .. OverlayCount - 1 whose mask is set, the mask's image
    // is drawn over it in the same way; any other overlay draws none.
    void Draw(TCanvas &canvas, int x, int y, int index, bool enabled = true, int overlay = -1) const;
    // Copies image index into bitmap (32-bit, transparent pixels white).
    // EListError when out of range.
    void GetBitmap(int index, TBitmap &bitmap) const;

    std::function<void()> OnChange;

private:
    void DrawOne(TCanvas &canvas, int x, int y, int index, bool enabled) const;

    int FWidth;
    int FHeight;
    std::vector<QImage> FImages; // ARGB32, alpha 0 where transparent
    int FOverlays[OverlayCount];  // image of each overlay mask, -1 = none
};

// A holder's pointer to an image list that lets go of the list by itself: it
// registers with the list it is given (and unregisters from the one it held),
// and when the list is freed it becomes nil and then calls OnFreed, so that
// the holder can repaint without it. Used where a control keeps a list it
// does not own in place of a raw pointer.
class TImageListLink : private TComponent
{
public:
    TImageListLink() : TComponent(nullptr) {}
    ~TImageListLink() override { Set(nullptr); }

    TImageList *Get() const { return FList; }
    void Set(TImageList *list);
    TImageListLink &operator=(TImageList *list)
    {
        Set(list);
        return *this;
    }
    // Follows the other link's list (its OnFreed stays its own).
    TImageListLink &operator=(const TImageListLink &other)
    {
        Set(other.FList);
        return *this;
    }
    operator TImageList *() const { return FList; }
    TImageList *operator->() const { return FList; }

    // Called after the link became nil because its list was freed.
    std::function<void()> OnFreed;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    TImageList *FList = nullptr;
};
