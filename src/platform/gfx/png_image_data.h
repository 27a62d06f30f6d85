#pragma once

// How far a PNG's image data is inflated. libpng inflates the picture's zlib
// stream (the data of its IDAT chunks, one after another) for its rows and
// then on to the stream's end, whatever it holds past them: 7 GiB of zeros
// after the rows of a 64 x 64 picture, a 7 MB file, took ten seconds. So the
// stream is inflated here first, no further than the rows need plus
// PngImageDataSlack; a stream that ends within that goes to the decoder as
// it is, one that runs on is handed as a new stream of the rows alone.

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <utility>
#include <vector>

// What an image data stream may make past its rows (some writers add a
// little) before it is cut.
inline constexpr qint64 PngImageDataSlack = 64 * 1024;

// The bytes of filtered rows the header declares (each row its filter byte
// and its pixels, the seven passes of an interlaced picture each its own
// rows); -1 for a header libpng refuses (a width or height of 0 or past
// 2^31 - 1, a bit depth the colour type does not take, an unknown colour
// type, filter, compression or interlace method). `ihdr` is the header
// chunk's 13 bytes of data.
qint64 Png_Row_Bytes(const QByteArray &ihdr);

// The rows the image data of a PNG (the bytes of its consecutive IDAT
// chunks, each [first, past) of `png`) inflates to, when its stream runs on
// more than PngImageDataSlack bytes past `rows` bytes: then `idat` gets one
// or more IDAT chunks holding a zlib stream of the first `rows` bytes alone
// and the answer is true. False, `idat` left as it is, when the stream ends
// (or breaks) before that: the decoder meets what it would have met, no
// more. Inflates at most rows + PngImageDataSlack + 1 bytes, and `rows`
// once more when cutting.
bool Png_Image_Data_Cut(const QByteArray &png, const std::vector<std::pair<qsizetype, qsizetype>> &data, qint64 rows,
                        QByteArray &idat);

// The bytes Png_Image_Data_Cut inflated since the program started (tests
// take differences).
std::uint64_t PngImageDataInflated();
