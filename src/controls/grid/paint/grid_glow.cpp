/*
 * Builds soft glow masks and combines them with pictures into 32-bit bitmaps whose colours are
 * premultiplied by alpha. MakeGlowMask draws a white rounded shape on black and passes it to
 * BlurBitmap, which smooths rows first and columns second with one shared kernel. MergeMask can
 * then read such a mask as alpha. Pixel formats matter throughout, because the loops step through
 * raw scan lines by 3 or 4 bytes.
 */
#include "controls/grid/paint/grid_glow.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

TGridAlphaMask::TGridAlphaMask() { SetPixelFormat(pf32bit); }

void TGridAlphaMask::AssignMask(const TBitmap &Source)
{
    if (const auto *mask = dynamic_cast<const TGridAlphaMask *>(&Source)) {
        FOpacity = mask->FOpacity;
        SetPixelFormat(pf32bit);
        // This branch keeps the target's own size and copies just the top left area that both
        // masks share.
        const int w = std::min(Width(), mask->Width());
        const int h = std::min(Height(), mask->Height());
        for (int y = 0; y < h; ++y)
            std::copy_n(mask->ScanLine(y), 4 * w, ScanLine(y));
    } else {
        Assign(Source);
    }
    // Assign may bring in the source's format, so 32 bits are set again afterwards.
    SetPixelFormat(pf32bit);
}

void TGridAlphaMask::MergeMask(const TBitmap &Mask, const TBitmap &Bitmap, TColor)
{
    if (Bitmap.PixelFormat() != pf24bit)
        return;
    SetPixelFormat(pf32bit);
    SetSize(Bitmap.Width(), Bitmap.Height());
    const bool mask24 = Mask.PixelFormat() == pf24bit;
    // A mask that is not 24-bit is read as 4 bytes per pixel.
    const int step = mask24 ? 3 : 4;
    const int w = std::min(Bitmap.Width(), Mask.Width());
    const int h = std::min(Bitmap.Height(), Mask.Height());
    for (int y = 0; y < h; ++y) {
        const uchar *m = Mask.ScanLine(y);
        const uchar *b = Bitmap.ScanLine(y);
        uchar *d = ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Byte 2 of the mask pixel serves as alpha; in a black and white mask the three colour
            // bytes are equal. Colours are scaled by it: 200 with alpha 128 becomes 100.
            const int a = m[x * step + 2];
            for (int c = 0; c < 3; ++c)
                d[4 * x + c] = uchar(std::lround(b[3 * x + c] * a / 255.0));
            d[4 * x + 3] = uchar(a);
        }
    }
}

void MakeGlowMask(TBitmap &Bitmap, int W, int H, int PenWidth, int Corner, int Radius)
{
    // BlurBitmap throws for other formats, so 24 bits must be set before the blur.
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(std::max(W, 0), std::max(H, 0));
    if (W <= 0 || H <= 0)
        return;
    TCanvas &c = *Bitmap.Canvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBlack);
    c.FillRect(TRect(0, 0, W, H));
    const int p = PenWidth / 2;
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetColor(clWhite);
    // A pen of 1 or more gives a white outline with a black inside; 0 gives a filled white shape.
    if (PenWidth >= 1) {
        c.Pen()->SetWidth(PenWidth);
        c.Brush()->SetColor(clBlack);
    } else {
        c.Pen()->SetWidth(1);
        c.Brush()->SetColor(clWhite);
    }
    // The inset of half the pen plus 2 keeps the stroke off the edge. For 40 by 20 with pen 4, p
    // is 2 and the corners are (4, 4) and (36, 16).
    c.RoundRect(p + 2, p + 2, W - p - 2, H - p - 2, Corner, Corner);
    if (Radius > 0)
        BlurBitmap(Bitmap, Radius);
}

namespace {

// The kernel's weights over taps -r..r, normalised.
std::vector<double> BlurKernel(double Radius)
{
    // Radius is the Gaussian's standard deviation, not its reach: the table ends at 10 taps either
    // side, however large Radius is.
    constexpr int Size = 21;
    std::array<double, Size> k{};
    double sum = 0;
    for (int i = 0; i < Size; ++i) {
        const double t = (i - 10) / Radius;
        k[i] = std::exp(-t * t / 2);
        sum += k[i];
    }
    for (double &v : k)
        v /= sum;
    // Drop outer taps while together they weigh less than half a level.
    int r = 10;
    double dropped = 0;
    // Works inward from both ends. With Radius 1 the pairs from 10 down to 4 together weigh about
    // 0.0003, below the limit of 1/510, and pair 3 exceeds it, so r is 3 and 7 taps remain.
    for (int i = 0; i < 10; ++i) {
        dropped += k[i] + k[Size - 1 - i];
        if (dropped >= 1.0 / (2 * 255))
            break;
        r = 10 - i - 1;
    }
    r = std::max(r, 1);
    std::vector<double> out(k.begin() + (10 - r), k.begin() + (10 + r + 1));
    // The dropped taps took some weight with them; scaling back to a sum of 1 keeps flat areas at
    // their brightness.
    double s = 0;
    for (double v : out)
        s += v;
    for (double &v : out)
        v /= s;
    return out;
}

// One line of n pixels of 3 bytes, `stride` bytes apart.
void BlurLine(const uchar *src, uchar *dst, int n, int stride, const std::vector<double> &k)
{
    const int r = int(k.size()) / 2;
    for (int i = 0; i < n; ++i) {
        double sum[3] = {0, 0, 0};
        for (int t = -r; t <= r; ++t) {
            // Beyond either end the edge pixel is repeated, so borders do not darken.
            const int j = std::clamp(i - t, 0, n - 1);
            const uchar *p = src + j * stride;
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c] * k[t + r];
        }
        for (int c = 0; c < 3; ++c)
            dst[i * stride + c] = uchar(std::clamp(std::lround(sum[c]), 0L, 255L));
    }
}

} // namespace

void BlurBitmap(TBitmap &Bitmap, double Radius)
{
    if (Bitmap.PixelFormat() != pf24bit)
        throw EInvalidGraphicOperation(QStringLiteral("Blur only works for 24-bit bitmaps"));
    const int w = Bitmap.Width(), h = Bitmap.Height();
    if (w <= 0 || h <= 0 || !(Radius > 0))
        return;
    const std::vector<double> k = BlurKernel(Radius);
    // Sized for the longer side, since it holds the source in the row pass and the result in the
    // column pass.
    std::vector<uchar> line(std::max(w, h) * 3);
    // Rows.
    for (int y = 0; y < h; ++y) {
        uchar *row = Bitmap.ScanLine(y);
        // Middle rows are copied from row 15, which is already blurred by then. This relies on the
        // picture not changing from row to row there, as with the straight sides of a rounded box.
        // Up to a height of 41 each row is computed; at 42 row 21 is the first copy.
        if (y <= 20 || y >= h - 20) {
            // BlurLine reads neighbours on both sides, so it needs an untouched copy while it
            // overwrites the row.
            std::copy_n(row, 3 * w, line.data());
            BlurLine(line.data(), row, w, 3, k);
        } else {
            std::copy_n(Bitmap.ScanLine(15), 3 * w, row);
        }
    }
    // Columns.
    std::vector<uchar> col(3 * h);
    for (int x = 0; x < w; ++x) {
        if (x <= 20 || x >= w - 20) {
            for (int y = 0; y < h; ++y)
                std::copy_n(Bitmap.ScanLine(y) + 3 * x, 3, col.data() + 3 * y);
            BlurLine(col.data(), line.data(), h, 3, k);
            for (int y = 0; y < h; ++y)
                std::copy_n(line.data() + 3 * y, 3, Bitmap.ScanLine(y) + 3 * x);
        } else {
            // Column 15 has had both passes by now, because x runs upward, so its pixels can be
            // repeated as they are.
            for (int y = 0; y < h; ++y)
                std::copy_n(Bitmap.ScanLine(y) + 3 * 15, 3, Bitmap.ScanLine(y) + 3 * x);
        }
    }
}
