#pragma once

// What a GIF frame's LZW codes make before any of them is decoded. Qt's GIF
// decoder expands every code of a frame's data, writing only the pixels that
// fall inside the frame and passing the rest: a 64 x 64 frame of 7 MB of
// codes, each naming a long table entry, made 20 billion pixels and took a
// minute. An encoder's codes make the frame's pixels (a few more at most:
// a row's last code may run on, and some writers pad).

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>

// A frame whose codes make more than twice its pixels and this many more
// reaches no decoder.
inline constexpr qint64 GifCodesSlackPixels = 4096;

// Why the GIF's bytes must not reach a decoder: the first frame, in the
// order of the file up to the trailer (or the first byte that is no block,
// where the decoder stops too), whose codes make more than twice its pixels
// (its box, width x height) plus GifCodesSlackPixels; empty when none does.
// The codes are walked as Qt's decoder walks them, keeping only the length
// of each table entry: clear codes, the code size growing to 12 bits, a full
// table kept until the next clear (a deferred clear), the end code (what
// follows it in the frame's data is not decoded), codes running across the
// data's sub-blocks. Linear in the bytes.
QString Gif_Codes_Fault(const QByteArray &data);

// The codes Gif_Codes_Fault walked since the program started (tests take
// differences).
std::uint64_t GifCodesWalked();
