#pragma once

// Decoding picture files with a bound. Picture files come from folders the
// user fills (language flags, an image picker's folder, pictures a cell or a
// mini-HTML text names) and a few dozen bytes can declare a picture of
// gigabytes; so a picture is decoded as the one format its caller names (the
// format its signature names, see Picture_Format_Of), its declared size and
// what decoding it holds are read before any pixel is, and a picture larger
// than the place that shows it is scaled down while decoding or refused.

#include <QByteArray>
#include <QImage>
#include <QRgba64>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QBuffer;
class QImageReader;

// The largest picture a place shows, in pixels per side.
struct TPictureLimits
{
    int MaxWidth;
    int MaxHeight;
};

// No window of the program shows a picture larger than a screen (a grid cell,
// a mini-HTML text, a picture box, a drop-down's items all lie inside one), and
// 4096 pixels cover a 4K screen. This is also the floor under every decode,
// whatever a caller asks for: 16 million pixels, 64 MB in 32-bit pixels.
inline constexpr int ScreenPictureSide = 4096;
inline constexpr TPictureLimits ScreenPictureLimits{ScreenPictureSide, ScreenPictureSide};
inline constexpr qint64 MaxDecodedPixels = qint64(ScreenPictureSide) * ScreenPictureSide;

// Work done by every decoder of this module since the program started: the
// frames read and the pixels of the images they gave. Tests take differences.
std::uint64_t PictureFramesDecoded();
std::uint64_t PicturePixelsDecoded();

// Makes Qt's own image readers refuse, before allocating, any image of more
// bytes than MaxDecodedPixels in 32-bit pixels, and libjpeg refuse to hold
// much more than MaxHeldDecodingBytes of a JPEG's coefficients (jpeg_frame.h):
// a floor for readers that do not come through here (and for a reader whose
// declared size lies). Done once when the first decoder is made; the
// application calls it at start, before any other thread runs.
void Set_Picture_Allocation_Floor();

// Why the bytes, opened as the named format, must not reach Qt's decoder;
// empty when they may. libpng allocates what a chunk's length field says
// before reading the chunk (a text chunk in a file of 57 bytes may declare
// a gigabyte), so a PNG, or an icon's picture stored as one, whose chunks,
// walked as the file lays them out, hold one that runs past the bytes there
// are (or past 2^31-1, the most a PNG allows) is refused here; so is an
// icon whose pictures overlap (entries naming the same bytes aside), a JPEG
// of more application and comment segments than MaxJpegMetadataSegments
// (jpeg_frame.h) and a GIF with a frame whose codes make far more than its
// pixels (gif_codes.h). Each walk is linear in the bytes, whatever the
// lengths, entries and codes say.
QString Picture_Structure_Fault(const QByteArray &data, const char *format);

// Qt's reader of a picture's bytes (`buffer` holds them) as the one named
// format, never guessing another from the content, once the bytes pass
// Picture_Structure_Fault; nullptr, with the reason in `fault`, otherwise.
// Every decoding of bytes from a file goes through here. A PNG's (or an
// icon's PNGs') compressed text and colour profile chunks, which libpng
// inflates to megabytes each and which give no pixel, are not handed over,
// and image data whose stream runs on past the picture's rows is handed
// cut where they end (png_image_data.h): the reader then reads a copy of
// the bytes so made (the icon's directory moved to match), which `buffer`
// owns.
std::unique_ptr<QImageReader> Open_Picture_Reader(QBuffer &buffer, const char *format, QString &fault);

// Readers Open_Picture_Reader gave since the program started (tests take
// differences: a refused picture never reached a decoder).
std::uint64_t PictureReadersOpened();

// The bytes of compressed text and colour profile chunks (zTXt, iTXt, iCCP)
// that Open_Picture_Reader handed to a decoder since the program started,
// counted in what the reader reads: libpng inflates each such chunk to up
// to megabytes before any pixel.
std::uint64_t PictureMetadataBytesHanded();

// The size a PNG's header chunk declares, read from the bytes alone (the
// first 24 of the file are enough); invalid for bytes that are no PNG.
QSize Png_Header_Size(const QByteArray &head);

// One picture file's bytes opened as one named format ("BMP", "PNG", "JPEG",
// "ICO", "GIF"): the reader never guesses another format from the content.
// The constructor reads the declared size and raises EInvalidGraphic when the
// bytes are no picture of that format, when the size cannot be read, when a
// JPEG would hold more than MaxHeldDecodingBytes while decoding or has more
// scans than their bounds (jpeg_frame.h), or when the picture exceeds the
// limits and the format cannot be scaled down while decoding (a DCT-coded
// JPEG can; the others are refused). The frames are then read one after
// another, the reader staying where it is between two reads; a frame larger
// than the limits (whatever was declared) is not given. An icon's picture
// without alpha comes with the pixels its mask hides made transparent.
class TPictureDecoder
{
public:
    // kind names the picture in messages ("Bitmap", "PNG"...).
    TPictureDecoder(const QByteArray &data, const char *format, const QString &kind, TPictureLimits limits);
    ~TPictureDecoder();
    TPictureDecoder(const TPictureDecoder &) = delete;
    TPictureDecoder &operator=(const TPictureDecoder &) = delete;

    // The size the file declares (for a GIF, its logical screen, grown to
    // cover every frame's box) and the size a read gives.
    QSize DeclaredSize() const { return FDeclared; }
    QSize DecodedSize() const { return FDecoded; }

    // The next frame; a null image after the last one, for broken data, or
    // when the decoder gave more than the limits allowed.
    QImage ReadNext();
    int FramesRead() const { return FFramesRead; }

private:
    QByteArray FData;
    std::unique_ptr<QBuffer> FBuffer;
    std::unique_ptr<QImageReader> FReader;
    QSize FDeclared;
    QSize FDecoded;
    TPictureLimits FLimits = ScreenPictureLimits;
    int FFramesRead = 0;
    // A 16-bit PNG's transparent colour, applied here rather than by Qt.
    bool FPng16Keyed = false;
    QRgba64 FPng16Key;
};

// The first picture of the bytes, decoded as above; EInvalidGraphic
// ("<kind> image is not valid", or a message naming the size) otherwise.
QImage Decode_Picture(const QByteArray &data, const char *format, const QString &kind, TPictureLimits limits);

// The format whose signature the bytes start with ("BMP", "PNG", "JPEG",
// "GIF", "ICO"), or nullptr: pictures are decoded as what their bytes are,
// never as what a file name says.
const char *Picture_Format_Of(const QByteArray &data);

// The canvas a GIF decoder composes its frames on: the logical screen, grown
// to cover every image descriptor's box. Invalid for bytes that are no GIF.
QSize Gif_Canvas_Size(const QByteArray &data);
