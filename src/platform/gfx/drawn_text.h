#pragma once

// What the text routine (TCanvas::DrawText) really drew, for code that must
// know whether a text shows whole: the lines it laid the text out in, which
// of them it drew and where, and the part of the surface that shows. A line
// that only partly fits its rectangle is left out by some layouts and cut by
// the clip in others; measuring the text with font metrics sees neither.
//
// A TDrawnTextLog keeps every DrawText call of its thread that draws (not
// DT_CALCRECT) while it lives; logs nest, the innermost one keeps them.

#include "types.h"

#include <QRect>
#include <QString>

#include <vector>

struct TDrawnLine
{
    QString Text;  // as laid out (with "..." where an ellipsis shortened it)
    int Width = 0; // its advance
    bool Drawn = false;
    QRect Box;     // where it was drawn: its advance by the line height
};

struct TDrawnText
{
    QString Text;          // the text asked for
    TRect Rect;            // the rectangle asked for
    unsigned Flags = 0;
    int LineHeight = 0;
    std::vector<TDrawnLine> Lines;
    QRect Shown;           // where drawing shows: the rectangle (unless DT_NOCLIP), the clip and the surface

    // Every line drawn, each inside the part that shows, and no ellipsis:
    // the whole text can be read.
    bool Whole() const;
    // The lines drawn, joined with a blank.
    QString DrawnText() const;
};

class TDrawnTextLog
{
public:
    TDrawnTextLog();
    ~TDrawnTextLog();
    TDrawnTextLog(const TDrawnTextLog &) = delete;
    TDrawnTextLog &operator=(const TDrawnTextLog &) = delete;

    const std::vector<TDrawnText> &Texts() const { return FTexts; }
    void Clear() { FTexts.clear(); }

    // The log of this thread that keeps DrawText calls now, or null.
    static TDrawnTextLog *Current();
    TDrawnText &Add() { return FTexts.emplace_back(); }

private:
    TDrawnTextLog *FOuter;
    std::vector<TDrawnText> FTexts;
};
