#pragma once

// Content export of a string tree: HTML, RTF, plain or separated text, the
// clipboard blocks built from them and the custom export's event sequence.
// The engine is TTreeExporter (tree_export.cpp); the string tree's
// ContentTo* members call it.

#include "controls/tree/tree_types.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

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

// A visible header column as the exports write it.
struct TTreeExportColumn
{
    TColumnIndex Index = NoColumn;
    QString Text;
    int Width = 0;
    int Alignment = 0;        // 0 left, 1 right, 2 centre
    int CaptionAlignment = 0; // of the header caption
    bool RightToLeft = false;
    bool ParentColor = true;  // coParentColor: the tree's background
    uint32_t Color = 0xFFFFFF;
};

// What the exports need from the window: fonts, colours and sizes. The
// window refreshes it before every export (TNodeTreeWindow::TreeExportStyle).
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
    // The header: its visible columns in position order (empty without
    // columns), the main column and whether the header shows.
    std::vector<TTreeExportColumn> Columns;
    // Every header column, shown or not, in index order (the CSV file's).
    std::vector<TTreeExportColumn> AllColumns;
    TColumnIndex MainColumn = NoColumn;
    bool HeaderVisible = false;
    int HeaderHeight = 19;
    uint32_t ButtonFace = 0xF0F0F0; // the header cells' background
};

using TTreeExportEvent = std::function<void(TBaseNodeTree *Sender, TTreeExportType ExportType)>;
using TTreeColumnExportEvent =
    std::function<void(TBaseNodeTree *Sender, TTreeExportType ExportType, TColumnIndex Column)>;
using TTreeNodeExportEvent = std::function<bool(TBaseNodeTree *Sender, TTreeExportType ExportType, PTreeNode Node)>;

namespace tree_export {
// The platform's HTML clipboard layout around a UTF-8 fragment.
QByteArray WrapHtmlFragment(const QByteArray &fragment);
} // namespace tree_export
