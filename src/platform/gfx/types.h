#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>

// Integer geometry of the drawing layer. A TRect holds its four edges; Right
// and Bottom are exclusive, so Width() = Right - Left and a rectangle (0, 0,
// 10, 10) covers the pixels 0..9 in both directions.

struct TPoint
{
    int X = 0;
    int Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    explicit TPoint(const QPoint &p) : X(p.x()), Y(p.y()) {}

    QPoint ToQPoint() const { return QPoint(X, Y); }
    operator QPoint() const { return ToQPoint(); }

    friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
};

struct TSize
{
    int cx = 0;
    int cy = 0;

    constexpr TSize() = default;
    constexpr TSize(int w, int h) : cx(w), cy(h) {}
    explicit TSize(const QSize &s) : cx(s.width()), cy(s.height()) {}

    constexpr int Width() const { return cx; }
    constexpr int Height() const { return cy; }
    operator QSize() const { return QSize(cx, cy); }

    friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int left, int top, int right, int bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
    constexpr TRect(const TPoint &topLeft, const TPoint &bottomRight)
        : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}
    // A QRect names its last pixel; the exclusive edges are one beyond it.
    explicit TRect(const QRect &r) : Left(r.left()), Top(r.top()), Right(r.left() + r.width()), Bottom(r.top() + r.height()) {}

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return TPoint(Left, Top); }
    constexpr TPoint BottomRight() const { return TPoint(Right, Bottom); }
    constexpr TSize Size() const { return TSize(Width(), Height()); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(const TPoint &p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }

    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    operator QRect() const { return ToQRect(); }

    friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

constexpr TPoint Point(int x, int y) { return TPoint(x, y); }
constexpr TRect Rect(int left, int top, int right, int bottom) { return TRect(left, top, right, bottom); }
constexpr TRect Bounds(int left, int top, int width, int height) { return TRect(left, top, left + width, top + height); }

constexpr bool IsRectEmpty(const TRect &r) { return r.IsEmpty(); }
constexpr bool PtInRect(const TRect &r, const TPoint &p) { return r.Contains(p); }
constexpr bool EqualRect(const TRect &a, const TRect &b) { return a == b; }

// Grows (negative: shrinks) the rectangle by dx on the left and right and dy on top and bottom.
constexpr bool InflateRect(TRect &r, int dx, int dy)
{
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
    return true;
}

constexpr bool OffsetRect(TRect &r, int dx, int dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
    return true;
}

// The common part of a and b; an empty result becomes (0, 0, 0, 0) and returns false.
constexpr bool IntersectRect(TRect &dst, const TRect &a, const TRect &b)
{
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
    if (r.IsEmpty()) {
        dst = TRect();
        return false;
    }
    dst = r;
    return true;
}

// The smallest rectangle holding both; empty inputs do not count.
constexpr bool UnionRect(TRect &dst, const TRect &a, const TRect &b)
{
    if (a.IsEmpty()) {
        dst = b.IsEmpty() ? TRect() : b;
    } else if (b.IsEmpty()) {
        dst = a;
    } else {
        dst = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
    }
    return !dst.IsEmpty();
}
