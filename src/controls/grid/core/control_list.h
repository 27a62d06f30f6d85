#pragma once

// Which control is embedded in which cell, and the picture a cell shows
// straight from an image file.

#include "platform/rtl/persistent.h"

#include <QString>
#include <memory>
#include <vector>

class TControl;
class TCanvas;
struct TRect;

struct TControlItem
{
    int FX = 0;           // column
    int FY = 0;           // row
    TControl *FObject = nullptr; // not owned
};

class TControlList : public TObject
{
public:
    void AddControl(int X, int Y, TControl *AObject);
    // First item for the cell; -1 when none.
    int ControlIndex(int X, int Y) const;
    // Frees item i (the control stays).
    void RemoveControl(int i);
    // Item i; raises EListError for a bad index.
    TControlItem *Control(int i) const;
    int Count() const { return int(FItems.size()); }
    // True when some item's control is a windowed control with that handle.
    bool HasHandle(const void *Handle) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TControlItem>> FItems;
};

// A picture known by its file name only: the file is read to measure it and
// again at every paint.
class TFilePicture : public TPersistent
{
public:
    QString Filename() const { return FFilename; }
    // Stores the name, then loads the file for its size; a file that cannot be
    // loaded raises the loader's error and keeps the former size.
    void SetFilename(const QString &name);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Nothing for an empty name; else loads the file and stretches it into r.
    void DrawPicture(TCanvas &Canvas, const TRect &r) const;
    void Assign(const TPersistent *Source) override;

private:
    QString FFilename;
    int FWidth = 0;
    int FHeight = 0;
};
