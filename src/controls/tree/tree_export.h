#pragma once

// Content export of a string tree: HTML, RTF, plain or separated text, the
// clipboard blocks built from them and the custom export's event sequence.
// The engine is TTreeExporter (tree_export.cpp); the string tree's
// ContentTo* members call it.

#include "controls/tree/tree_types.h"

#include <QString>
#include <cstdint>
#include <functional>

class TBaseNodeTree;
class TCustomNodeStringTree;

struct TTreeExportFont
{
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;         // points; a negative value is a height in pixels
    uint32_t Color = 0;   // 0xRRGGBB
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    friend bool operator==(const TTreeExportFont &, const TTreeExportFont &) = default;
};

// What the exports need from the window: fonts, colours and sizes.
struct TTreeExportStyle
{
    TTreeExportFont Font;
    TTreeExportFont HeaderFont;
    uint32_t Color = 0xFFFFFF;       // the tree's background
    bool Border = true;              // BorderStyle is not bsNone
    int BorderWidth = 0;
    int ClientWidth = 200;           // pixels, the RTF cell without columns
    int PixelsPerInch = 96;
    bool RightToLeft = false;
    int Alignment = 0;               // 0 left, 1 right, 2 centre
    bool MetricPaper = true;         // A4 (metric) or letter paper in RTF
    QString ListSeparator = QStringLiteral(","); // the "CSV" clipboard format
};

using TTreeExportEvent = std::function<void(TBaseNodeTree *Sender, TTreeExportType ExportType)>;
using TTreeColumnExportEvent =
    std::function<void(TBaseNodeTree *Sender, TTreeExportType ExportType, TColumnIndex Column)>;
using TTreeNodeExportEvent = std::function<bool(TBaseNodeTree *Sender, TTreeExportType ExportType, PTreeNode Node)>;

namespace tree_export {
// The platform's HTML clipboard layout around a UTF-8 fragment.
QByteArray WrapHtmlFragment(const QByteArray &fragment);
} // namespace tree_export
