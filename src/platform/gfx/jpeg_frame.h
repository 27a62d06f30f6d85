#pragma once

// What decoding a JPEG costs before its first row comes out. A JPEG whose
// scans come one after another (a progressive one, or one whose colours come
// in separate scans) is decoded by libjpeg into every coefficient of the
// whole picture first, two bytes a coefficient in every colour plane, and
// only then scaled to the size asked for: a few hundred bytes can declare
// gigabytes of them. A JPEG of one scan holding every colour is decoded row
// by row and costs only its rows.

#include "picture_decode.h"

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

// What libjpeg itself reads from the header (the header is read by libjpeg,
// not by a reader of our own, so that the frame measured is the frame the
// decoder will see).
struct TJpegFrame
{
    QSize Size;
    int Components = 0;
    // The decoder keeps the whole picture's coefficients until the last scan.
    bool WholeImageHeld = false;
    // Decoded at an eighth of its size when asked (DCT-coded; a lossless JPEG
    // has no coefficients to drop).
    bool ScalesWhileDecoding = false;
    // The bytes of what is kept whole: every component's blocks, 64
    // coefficients of two bytes each, as libjpeg lays them out (rounded up to
    // whole sampling units). 0 when nothing is kept whole.
    qint64 HeldBytes = 0;

    bool Valid() const { return Components > 0; }
};

// The frame of the bytes; an invalid frame when libjpeg cannot read their
// header. Reading the header allocates only the header's tables.
TJpegFrame Read_Jpeg_Frame(const QByteArray &data);

// What a decoder may hold of a picture besides the picture it gives: four
// full colour planes (CMYK) of the largest picture decoded whole, at two
// bytes a coefficient. A progressive photo of a screen's size stays well
// below it in three colours at any sampling.
inline constexpr qint64 MaxHeldDecodingBytes = MaxDecodedPixels * 4 * 2;
