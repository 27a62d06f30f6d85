/*
 * Holds pictures as their original bytes and decodes them into an image ready for drawing.
 * Loading, assigning and changing frames all end in LoadPictureData, which counts the frames of a
 * GIF, picks the wanted one and gets it from FrameImage, where decoded frames are kept up to a
 * byte budget. New bytes must pass through ForgetDecoded first, since counts, offsets and frames
 * belong to the old ones. A cache finds such pictures by ID and a container by name; their Animate
 * calls step the animations from a timer tick.
 */
#include "controls/html/html_picture.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/picture_decode.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

// Reading outside the data gives 0, so the parsing code can look ahead in a truncated file without
// checking bounds itself.
std::uint8_t ByteAt(const QByteArray &d, qsizetype i)
{
    return i >= 0 && i < d.size() ? static_cast<std::uint8_t>(d.at(i)) : 0;
}

std::uint16_t WordAt(const QByteArray &d, qsizetype i)
{
    // Low byte first, as GIF stores its words: the bytes 2C 01 give 300.
    return static_cast<std::uint16_t>(ByteAt(d, i) | (ByteAt(d, i + 1) << 8));
}

// A graphic control extension directly followed by an image descriptor: one frame.
bool IsFrameStart(const QByteArray &d, qsizetype j)
{
    // The extension takes 8 bytes, so the descriptor's mark is at j + 8. From the same start the
    // delay is at j + 4 and the frame's box at j + 9, which GetFrameTime and LoadPictureData rely
    // on.
    return j + 9 < d.size() && ByteAt(d, j) == 0x21 && ByteAt(d, j + 1) == 0xF9 && ByteAt(d, j + 2) == 0x04
           && ByteAt(d, j + 8) == 0x2C;
}

// A mini-HTML text is drawn inside a grid cell or a control, which lie on
// one screen: no picture of it is decoded larger.
constexpr TPictureLimits HTMLPictureLimits = ScreenPictureLimits;

// The file as written, or else the file whose path matches it without regard
// to case, one folder at a time (sources in tags arrive upper-cased).
QString ResolvePathNoCase(const QString &written)
{
    QString path = written;
    path.replace(u'\\', u'/');
    // The path as written wins when it exists; the folders are searched only after that fails.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString &part : parts) {
        const QDir dir(current);
        QString found;
        // An exact name is preferred at each level. Otherwise the sorted listing makes the choice
        // repeatable when several names differ only in case. "IMG/LOGO.PNG" can so become
        // "./img/logo.png".
        if (QFileInfo::exists(dir.filePath(part))) {
            found = part;
        } else {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                      QDir::Name);
            for (const QString &e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        // With no match at some level the written path is returned, and opening it then fails in
        // the caller.
        if (found.isEmpty())
            return path;
        current = dir.filePath(found);
    }
    return current;
}

} // namespace

// ---------------------------------------------------------------- THTMLPicture

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

// Assign copies the bytes and decodes them anew but leaves out the stretch setting, which is
// therefore copied here. The copy starts at frame 1 and does not take over the ID or URL.
std::unique_ptr<TGraphic> THTMLPicture::Clone() const
{
    auto copy = std::make_unique<THTMLPicture>();
    copy->Assign(this);
    copy->FStretched = FStretched;
    return copy;
}

// Pixels are converted to 96 dpi units, with the fraction cut: 300 pixels at 144 dpi give 200. The
// stored resolution must not be 0.
int THTMLPicture::Width() const { return FImage.isNull() ? 0 : FImage.width() * 96 / FLogPixX; }
int THTMLPicture::Height() const { return FImage.isNull() ? 0 : FImage.height() * 96 / FLogPixY; }

int THTMLPicture::GetMaxWidth() const
{
    if (FImage.isNull())
        return 0;
    // For a GIF with counted frames this is the width of the logical screen; 0 stands for no
    // animation size, and the picture's own width is used.
    return FAnimMaxX != 0 ? FAnimMaxX : Width();
}

int THTMLPicture::GetMaxHeight() const
{
    if (FImage.isNull())
        return 0;
    return FAnimMaxY != 0 ? FAnimMaxY : Height();
}

// Back to an empty picture at frame 1 with the animation clock at its start. The ID, URL and
// stretch setting stay, so a cached picture whose file failed to load can still be found.
void THTMLPicture::Reset()
{
    FDatastream.clear();
    FIsEmpty = true;
    FImage = QImage();
    FNextCount = -1;
    FTimerCount = -1;
    FFrame = 1;
    FFrameXPos = FFrameYPos = FAnimMaxX = FAnimMaxY = 0;
    ForgetDecoded();
}

// New bytes: nothing decoded or counted from the old ones stays.
void THTMLPicture::ForgetDecoded()
{
    // -1 means not counted yet, unlike 0, which means counted and none found.
    FFrameCount = -1;
    FFrameStarts.clear();
    FAnimCanvas = QSize();
    FDecoder.reset();
    FFrames.clear();
    // This total has to be cleared together with the frames it measures, or the budget in
    // FrameImage would shrink with each load.
    FFrameBytes = 0;
}

void THTMLPicture::LoadFromData(const QByteArray &data)
{
    FDatastream = data;
    FIsEmpty = false;
    // Has to come before the decoding, which would otherwise use frame offsets of the old bytes.
    // Empty or undecodable bytes raise from the next call; Changed is then not reached, and the
    // picture keeps the new bytes with no image.
    ForgetDecoded();
    LoadPictureData();
    Changed();
}

void THTMLPicture::LoadFromStream(TStream *stream)
{
    if (!stream)
        return;
    QByteArray bytes(static_cast<qsizetype>(stream->Size()), '\0');
    // Reads the whole stream, wherever its position was; ReadData in contrast takes what is left
    // from the current position on. A short read cuts the buffer to the bytes received.
    stream->Seek(0, TSeekOrigin::soBeginning);
    const int64_t got = stream->Read(bytes.data(), bytes.size());
    bytes.truncate(static_cast<qsizetype>(std::max<int64_t>(0, got)));
    LoadFromData(bytes);
}

void THTMLPicture::SaveToStream(TStream *stream) const
{
    // Writes the bytes as they were loaded, so nothing is encoded again and an animation keeps all
    // its frames.
    if (stream && !FDatastream.isEmpty())
        stream->WriteBuffer(FDatastream);
}

void THTMLPicture::ReadData(TStream *stream)
{
    if (!stream)
        return;
    QByteArray bytes(static_cast<qsizetype>(stream->Size() - stream->Position()), '\0');
    const int64_t got = stream->Read(bytes.data(), bytes.size());
    bytes.truncate(static_cast<qsizetype>(std::max<int64_t>(0, got)));
    FDatastream = bytes;
    FIsEmpty = false;
    ForgetDecoded();
    LoadPictureData();
}

void THTMLPicture::LoadFromFile(const QString &fileName)
{
    try {
        QFile f(ResolvePathNoCase(fileName));
        if (!f.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
        LoadFromData(f.readAll());
    } catch (const Exception &) {
        // Any failure, whether opening or decoding, ends as an empty picture instead of an
        // exception. LoadFromResourceName lets decoding errors through.
        Reset();
    }
}

void THTMLPicture::LoadFromResourceName(const QString &name)
{
    QString path = QStringLiteral(":/") + name;
    if (!QFile::exists(path)) {
        path.clear();
        // The search without regard to case covers the files directly in the resource root. If
        // none matches, the picture keeps what it had.
        const QStringList entries = QDir(QStringLiteral(":/")).entryList(QDir::Files);
        for (const QString &e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                path = QStringLiteral(":/") + e;
        if (path.isEmpty())
            return;
    }
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        LoadFromData(f.readAll()); // bytes that are no picture raise to the caller
}

void THTMLPicture::LoadFromURL(const QString &url)
{
    const QString upper = AsciiUpperCase(url);
    if (upper.startsWith(QLatin1StringView("RES://"))) {
        FID = url;
        const QString rest = url.mid(6);
        if (!rest.isEmpty())
            LoadFromResourceName(rest);
    } else if (upper.startsWith(QLatin1StringView("FILE://"))) {
        FID = url;
        const QString rest = url.mid(7);
        if (!rest.isEmpty())
            LoadFromFile(rest);
    } else if (!FAsynch) {
        FURL = url;
        FID = url;
    } else if (!FThreadBusy) {
        // An asynchronous load is only noted: no picture is fetched from
        // anywhere but a file or the program's resources.
        FURL = url;
        FThreadBusy = true;
    }
}

void THTMLPicture::Assign(const TGraphic *source)
{
    // The old picture is dropped first, so a null source, another kind of graphic or an empty
    // picture leaves this one empty. Undecodable bytes raise, as when loading.
    Reset();
    if (!source)
        return;
    const auto *pic = dynamic_cast<const THTMLPicture *>(source);
    if (!pic || pic->FIsEmpty)
        return;
    FDatastream = pic->FDatastream;
    FIsEmpty = false;
    ForgetDecoded();
    LoadPictureData();
    Changed();
}

void THTMLPicture::DrawOn(TCanvas &canvas, const TRect &r) const
{
    if (FIsEmpty || FImage.isNull())
        return;
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    if (FStretched) {
        p->drawImage(r.ToQRect(), FImage);
    } else {
        // Without stretching, only the top left corner of the rectangle counts; the image takes
        // its size at 96 dpi.
        const int w = FImage.width() * 96 / FLogPixX;
        const int h = FImage.height() * 96 / FLogPixY;
        p->drawImage(QRect(r.Left, r.Top, w, h), FImage);
    }
}

void THTMLPicture::SetFrame(int n)
{
    FFrame = n;
    if (!FDatastream.isEmpty()) {
        // The number is stored unchecked; decoding clamps it to the frames that can be shown. The
        // handler is called after the new image is in place.
        LoadPictureData();
        if (OnFrameChange)
            OnFrameChange();
    }
}

void THTMLPicture::FrameNext()
{
    const int count = ShownFrameCount();
    // Wraps from the last shown frame to the first. A picture that is no GIF has a count of -1 and
    // so stays at 1.
    SetFrame(FFrame >= count ? 1 : FFrame + 1);
}

void THTMLPicture::FramePrev()
{
    const int count = ShownFrameCount();
    SetFrame(FFrame <= 1 ? std::max(1, count) : FFrame - 1);
}

int THTMLPicture::ShownFrameCount()
{
    const int count = CountGIFFrames();
    if (count <= 1)
        return count;
    // Every frame is composed on the whole canvas, whatever its own box.
    if (!FAnimCanvas.isValid())
        FAnimCanvas = Gif_Canvas_Size(FDatastream).expandedTo(QSize(1, 1));
    // The pixel budget is shared out over whole canvases: 1000 x 500 costs 500000 per frame,
    // whatever the frame's own box. The product is formed in 64 bits, and at least one frame is
    // allowed.
    const qint64 byPixels = std::max<qint64>(1, MaxAnimationPixels / (qint64(FAnimCanvas.width()) * FAnimCanvas.height()));
    return int(std::min<qint64>({count, MaxAnimationFrames, byPixels}));
}

bool THTMLPicture::HasGIFSignature() const
{
    return FDatastream.size() >= 5 && FDatastream.startsWith("GIF8");
}

int THTMLPicture::CountGIFFrames()
{
    if (FFrameCount != -1)
        return FFrameCount;
    // This answer is not stored, so FFrameCount stays at -1 for other formats, and Step leaves
    // them alone.
    if (!HasGIFSignature())
        return -1;
    FFrameStarts.clear();
    for (qsizetype j = 0; j < FDatastream.size(); ++j)
        if (IsFrameStart(FDatastream, j))
            FFrameStarts.push_back(j);
    FFrameCount = int(FFrameStarts.size());
    return FFrameCount;
}

int THTMLPicture::GetFrameTime(int n) const
{
    if (!HasGIFSignature())
        return -1;
    // Frames are numbered from 1, and a number outside the counted ones gives -1. The value is the
    // GIF delay, in hundredths of a second.
    if (FFrameCount != -1) // the frames are counted: no scan at every tick
        return n >= 1 && n <= FFrameCount ? WordAt(FDatastream, FFrameStarts[size_t(n - 1)] + 4) : -1;
    int count = 0;
    for (qsizetype j = 0; j < FDatastream.size(); ++j)
        if (IsFrameStart(FDatastream, j) && ++count == n)
            return WordAt(FDatastream, j + 4);
    return -1;
}

bool THTMLPicture::Step()
{
    // An uncounted picture has -1 here and is skipped as well as one with a single frame.
    if (FFrameCount < 2 || FIsEmpty)
        return false;
    bool changed = false;
    if (FNextCount == -1)
        (void)GetFrameTime(FFrame);
    // One call counts as 10 units of delay. Both counters start at -1: the first call waits, the
    // second moves to frame 2. If that has a delay of 20, the next change is due at 19, so it
    // comes two calls later, when the count reaches 20.
    if (FTimerCount * 10 >= FNextCount) {
        FrameNext();
        // A delay of -1 is taken as 0, so the due time never moves back.
        FNextCount += std::max(0, GetFrameTime(FFrame));
        changed = true;
    }
    ++FTimerCount;
    return changed;
}

void THTMLPicture::LoadPictureData()
{
    // The old image and offsets are cleared first, so a failure below does not leave the former
    // picture on show.
    FFrameXPos = FFrameYPos = FAnimMaxX = FAnimMaxY = 0;
    FImage = QImage();
    if (FDatastream.isEmpty())
        throw Exception(QStringLiteral("Empty image stream created"));

    QImage image;
    if (HasGIFSignature() && CountGIFFrames() > 0) {
        FAnimMaxX = WordAt(FDatastream, 6);
        FAnimMaxY = WordAt(FDatastream, 8);
        // Frames past the animation's bounds are never decoded: the last
        // frame within them stands for them.
        const int wanted = std::clamp(FFrame, 1, ShownFrameCount());
        // The frame's box inside the logical screen (the four words after the
        // image descriptor's introducer; a truncated file gives zeros).
        int frameW = 0, frameH = 0;
        // A frame number past the file's count leaves the offsets and box at zero, so the composed
        // image is kept whole. For others the box is that of the frame really decoded.
        if (FFrame <= FFrameCount) {
            const qsizetype j = FFrameStarts[size_t(wanted - 1)];
            FFrameXPos = WordAt(FDatastream, j + 9);
            FFrameYPos = WordAt(FDatastream, j + 11);
            frameW = WordAt(FDatastream, j + 13);
            frameH = WordAt(FDatastream, j + 15);
        }
        // The decoder composes frames onto the logical screen; keep the
        // wanted one's own box, which is drawn at its offset.
        image = FrameImage(wanted);
        // The image is cut only when it is a full logical screen and the box is a smaller part
        // lying inside it. On a 100 x 80 screen, a 20 x 10 box at 30, 40 ends at 50, 50 and is cut
        // out.
        if (!image.isNull() && image.width() == FAnimMaxX && image.height() == FAnimMaxY && frameW > 0 && frameH > 0
            && FFrameXPos + frameW <= image.width() && FFrameYPos + frameH <= image.height()
            && (frameW != image.width() || frameH != image.height()))
            image = image.copy(FFrameXPos, FFrameYPos, frameW, frameH);
    } else {
        // Also taken by a GIF in which no frame start was found.
        image = FrameImage(1);
        FDecoder.reset(); // one picture: nothing more to read
    }
    if (image.isNull())
        throw Exception(QStringLiteral("Could not load image. Invalid format"));
    // Premultiplied pixels are the form QPainter blends quickly, so the conversion is paid once
    // and not at each drawing.
    FImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Frame n as the decoder composed it: kept from an earlier read, else read on
// from where the decoder stands, from the start only when it has passed n.
// Broken data gives the last frame that could be read (or a null image).
QImage THTMLPicture::FrameImage(int n)
{
    if (n >= 1 && size_t(n) <= FFrames.size() && !FFrames[size_t(n - 1)].isNull())
        return FFrames[size_t(n - 1)];
    // The decoder reads forward only. Going back to a frame that was not kept means starting over
    // and decoding the ones before it again.
    if (!FDecoder || FDecoder->FramesRead() >= n) {
        FDecoder.reset();
        // The bytes are decoded as the format their signature names, never
        // as whatever a reader finds in them.
        const char *format = Picture_Format_Of(FDatastream);
        if (!format)
            return {};
        try {
            FDecoder = std::make_unique<TPictureDecoder>(FDatastream, format, QStringLiteral("Picture"),
                                                         HTMLPictureLimits);
        } catch (const EInvalidGraphic &) {
            return {};
        }
    }
    QImage image;
    while (FDecoder->FramesRead() < n) {
        QImage next = FDecoder->ReadNext();
        if (next.isNull())
            break;
        const int read = FDecoder->FramesRead();
        // A frame that would go past the budget is still returned, just not kept.
        if (FFrameBytes + next.sizeInBytes() <= FrameCacheBytes) {
            if (FFrames.size() < size_t(read))
                FFrames.resize(size_t(read));
            // After a restart, frames already kept are read again; the check stops them from being
            // counted twice.
            if (FFrames[size_t(read - 1)].isNull()) {
                FFrames[size_t(read - 1)] = next;
                FFrameBytes += next.sizeInBytes();
            }
        }
        image = std::move(next);
    }
    // Reached when the very first read failed. Asked for frame 5 with the decoder standing at 4,
    // it goes back through the kept frames from 4 to the nearest one present.
    if (image.isNull() && n > 1 && size_t(n - 1) <= FFrames.size())
        for (int k = n - 1; k >= 1 && image.isNull(); --k)
            image = FFrames[size_t(k - 1)];
    return image;
}

// ---------------------------------------------------------------- THTMLPictureCache

THTMLPictureCache::~THTMLPictureCache() { ClearPictures(); }

THTMLPicture *THTMLPictureCache::AddPicture()
{
    // The cache owns the picture. The pointer stays valid while others are added, and ends with
    // ClearPictures or when SetPicture replaces it. The caller has to give the picture an ID
    // before FindPicture can find it.
    FItems.push_back(std::make_unique<THTMLPicture>());
    return FItems.back().get();
}

THTMLPicture *THTMLPictureCache::FindPicture(const QString &id) const
{
    for (const auto &p : FItems)
        if (p->ID() == id)
            return p.get();
    return nullptr;
}

THTMLPicture *THTMLPictureCache::GetPicture(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    return FItems[static_cast<size_t>(index)].get();
}

void THTMLPictureCache::SetPicture(int index, std::unique_ptr<THTMLPicture> picture)
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    FItems[static_cast<size_t>(index)] = std::move(picture);
}

void THTMLPictureCache::ClearPictures() { FItems.clear(); }

bool THTMLPictureCache::Animate()
{
    bool changed = false;
    // The loop does not stop at the first change, because each picture's clock has to advance on
    // every tick.
    for (const auto &p : FItems)
        if (p && p->Step())
            changed = true;
    return changed;
}

// ---------------------------------------------------------------- container

TPictureItem::TPictureItem() : FPicture(std::make_unique<THTMLPicture>()) {}
TPictureItem::~TPictureItem() = default;

void TPictureItem::Assign(const TPersistent *source)
{
    const auto *item = dynamic_cast<const TPictureItem *>(source);
    if (!item) {
        TCollectionItem::Assign(source); // raises the conversion error
        return;
    }
    FName = item->FName;
    FTag = item->FTag;
    // The bytes go into the picture this item already owns, so pointers handed out by Picture stay
    // valid.
    FPicture->Assign(item->FPicture.get());
}

TPictureCollection::TPictureCollection(TPictureContainer *owner)
    : TCollection(TCollection::ItemClass<TPictureItem>(), owner), FOwner(owner)
{
}

bool TPictureCollection::Animate()
{
    bool changed = false;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Picture()->Step())
            changed = true;
    return changed;
}

TPictureContainer::TPictureContainer(TComponent *owner)
    : TComponent(owner), FItems(std::make_unique<TPictureCollection>(this))
{
}

TPictureContainer::~TPictureContainer() = default;

THTMLPicture *TPictureContainer::FindPicture(const QString &name) const
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TPictureItem *item = FItems->GetItem(i);
        // Names are compared without regard to case because image tags arrive upper-cased. With
        // equal names the first item in the collection is taken.
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item->Picture();
    }
    return nullptr;
}
