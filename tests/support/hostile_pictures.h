#pragma once

// Picture files that declare far more than they hold, as users' folders and
// fuzzers hand them to the program, and a counter of the decoding they cause.

#include "platform/gfx/picture_decode.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>

// 70 bytes of a bitmap declaring 16,384,002 x 2 pixels of 32 bits (a unit the
// picture fuzz target met, which took a window half a minute and a gigabyte).
inline QByteArray Wide_Bitmap_70()
{
    return QByteArray::fromBase64(
        "Qk1GAAAAAAAAADYAAAAoAAAAAgD6AAIAAAABACAAAAAAABAAAAATCwAAEwsAAAAAAAAAAIAA/wAAPAAAgP8AWoD/PFqA/w==");
}

// A GIF89a with a logical screen of the given size, a two-colour table (black,
// white), a looping extension and `frames` frames, each a graphic control
// extension (delay 10) and an image of frameWidth x frameHeight at x = i % 3
// whose data holds one white pixel (the decoder leaves the rest of the box).
inline QByteArray Animated_Gif(int screenWidth, int screenHeight, int frames, int frameWidth = 1,
                               int frameHeight = 1)
{
    const auto word = [](QByteArray &out, int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    QByteArray out("GIF89a");
    word(out, screenWidth);
    word(out, screenHeight);
    out.append("\x80\x00\x00", 3);
    out.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        out.append("\x21\xF9\x04\x00", 4);
        word(out, 10);
        out.append("\x00\x00", 2);
        out.append('\x2C');
        word(out, i % 3);
        word(out, 0);
        word(out, frameWidth);
        word(out, frameHeight);
        out.append('\x00');
        out.append("\x02\x02\x4C\x01\x00", 5); // codes: clear, 1, end of data
    }
    out.append(';');
    return out;
}

// The decoding done between its making and a read: frames and their pixels.
class TDecodeCount
{
public:
    TDecodeCount() : FFrames(PictureFramesDecoded()), FPixels(PicturePixelsDecoded()) {}
    std::uint64_t Frames() const { return PictureFramesDecoded() - FFrames; }
    std::uint64_t Pixels() const { return PicturePixelsDecoded() - FPixels; }

private:
    std::uint64_t FFrames;
    std::uint64_t FPixels;
};
