#pragma once

// libjpeg itself, as the tests' other side for JPEGs: it writes JPEGs of any
// layout (its own encoder, not Qt's writer), and it tells what decoding a
// JPEG really holds, by starting a decode under a memory limit.

#include <QByteArray>
#include <QSize>
#include <vector>

// How a JPEG is laid out: its components' sampling (h << 4 | v each; one
// component is grey, three are YCbCr, four CMYK), and its scans.
struct TJpegLayout
{
    QSize Size;
    std::vector<int> Sampling{0x22, 0x11, 0x11};
    bool Progressive = false;
    // Sequential only: each component in a scan of its own (libjpeg then
    // keeps the whole picture as a progressive decode does).
    bool ScanPerComponent = false;
};

// A JPEG of the layout written by libjpeg's encoder: a diagonal gradient.
QByteArray Libjpeg_Write(const TJpegLayout &layout);

enum class TLibjpegStart
{
    Started,    // the decoder started, all it holds allocated
    OverMemory, // refused: it would hold more than the limit
    Failed,     // any other fault of the bytes
};

// libjpeg starting to decode the bytes at an eighth of their size with at
// most maxMemory bytes allocated at once (its own limit: a decoder over it
// refuses before allocating what it would hold).
TLibjpegStart Libjpeg_Start(const QByteArray &data, long maxMemory);

// The scans libjpeg itself reads from the bytes, every one decoded (as a
// buffered-image decode absorbs them all up to the end of the image); -1
// when it cannot. For small pictures: it holds the whole picture.
int Libjpeg_Scans(const QByteArray &data);
