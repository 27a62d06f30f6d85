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
    // The scans in the file up to its end (counted up to one past
    // MaxJpegScans, where the count stops), and the blocks of coefficients
    // they walk together: libjpeg walks every block of a scan's components
    // however few bytes the scan holds, so a scan of ten bytes over a large
    // picture costs as much time as a real one.
    int Scans = 0;
    qint64 ScanBlocks = 0;
    // And the coefficient positions they walk: each scan visits, in every
    // block it walks, the band of positions it names (Ss to Se), one
    // position for the DC scans, up to 63 for a band of AC ones; an empty
    // scan of a whole band costs that walk as a full one does.
    qint64 ScanPositions = 0;

    bool Valid() const { return Components > 0; }
};

// The frame of the bytes; an invalid frame when libjpeg cannot read their
// header. Reading the header allocates only the header's tables; the scans
// are then counted from the markers, none decoded.
TJpegFrame Read_Jpeg_Frame(const QByteArray &data);

// What a decoder may hold of a picture besides the picture it gives: four
// full colour planes (CMYK) of the largest picture decoded whole, at two
// bytes a coefficient. A progressive photo of a screen's size stays well
// below it in three colours at any sampling.
inline constexpr qint64 MaxHeldDecodingBytes = MaxDecodedPixels * 4 * 2;

// A JPEG's scans are read one after another, each walking every block of the
// components it names: a few kilobytes of empty scans over a large progressive picture keep a
// decoder busy for minutes while holding no more than the bound above. An
// encoder writes about ten scans (libjpeg's progressive script: ten in
// colour, six in grey), and libjpeg-turbo's own guard against this abuse of
// the format stops at 500; so more than 500 scans make no picture.
inline constexpr int MaxJpegScans = 500;
// And the scans of a picture decoded whole walk together at most 100 times
// the blocks of the largest picture held (an encoder's ten scans walk each
// block at most ten times): 500 scans are fine on a small picture, a hundred
// on the largest grey one; a scan costs the same few milliseconds there
// however little it holds.
inline constexpr qint64 MaxJpegScanBlocks = 100 * (MaxHeldDecodingBytes / 128);
// Weighed by the positions each walks, the scans of a picture decoded whole
// walk together at most 16 full bands (16 x 64 positions) over every block
// of the largest picture held: libjpeg's own progressive script walks about
// three in a block (191 positions in grey, 128 in chroma), a thorough
// encoder's at most 14; hundreds of empty scans of whole AC bands, cheap as
// they are to write, walk far past it.
inline constexpr qint64 MaxJpegScanPositions = 16 * 64 * (MaxHeldDecodingBytes / 128);

// Whether decoding the frame stays within the bounds of what it holds and
// of the scans it walks. A JPEG of one scan holding every colour is decoded
// row by row: its first scan is all that is walked (libjpeg takes no other).
inline bool Jpeg_Decoding_Bounded(const TJpegFrame &frame)
{
    return frame.Valid() && frame.HeldBytes <= MaxHeldDecodingBytes && frame.Scans <= MaxJpegScans
           && (!frame.WholeImageHeld
               || (frame.ScanBlocks <= MaxJpegScanBlocks && frame.ScanPositions <= MaxJpegScanPositions));
}

// A JPEG's application (APP0-APP15) and comment segments: libjpeg keeps those
// Qt asks it to keep (APP1: Exif, XMP; APP2: colour profile pieces; comments)
// in a list it walks to its end for each new one, wherever in the file the
// segment stands (before the frame, between frame and scan, after a scan's
// data), so 100,000 empty ones, 400 KB, took half a minute. An encoder writes
// a handful; a colour profile takes up to 255 pieces. A file holding more
// than this many in all reaches no decoder; one at or below it goes to the
// decoder unchanged.
inline constexpr int MaxJpegMetadataSegments = 1024;

// The application and comment segments of the JPEG, counted over the whole
// file as libjpeg's marker reader meets them (through the scans' coded data
// up to the end of the image), up to one past MaxJpegMetadataSegments, where
// the count stops; 0 for bytes that are no JPEG.
int Jpeg_Metadata_Segments(const QByteArray &data);

// The segments Jpeg_Metadata_Segments counted since the program started
// (tests take differences).
std::uint64_t JpegMetadataSegmentsWalked();
