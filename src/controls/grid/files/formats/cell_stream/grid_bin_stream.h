#pragma once

// The grid's binary cell stream: a header record, then per cell a text record,
// optionally its properties, its graphic and the graphic's content. Encoding
// of each record and decoding of a whole stream; the grid walks its cells and
// places what comes back (TLoomStringGrid::SaveRectToBinStream and
// LoadAtPointFromBinStream). The clipboard and drag code carry the same bytes.

#include "controls/grid/files/formats/cell_stream/grid_bin_codec.h"
#include "controls/grid/core/grid_defs.h"

#include "platform/gfx/color.h"

#include <functional>
#include <memory>
#include <optional>

class TCellProperties;
class TCellGraphic;
class TGraphic;

namespace gridbin {

struct TGridHeader
{
    int ColCount = 0;
    int RowCount = 0;
    QString ColWidths;  // decimal widths joined by ","
    QString RowHeights; // decimal heights joined by ","
    bool FullGrid = false;
    int ID = 0;
};

// The records that follow a cell's text record when it has properties.
struct TCellRecords
{
    TBinRecord Properties;             // TGridCellPropIO
    TBinRecord Graphic;                // TGridGraphicIO, when HasGraphic
    std::optional<TBinRecord> Payload; // the content record of the graphic's type
};

// One cell as read from a stream: its text record and the records that belong
// to it, already checked for the right class order. Kept small: a stream of
// a large grid holds millions of them.
struct TCellEntry
{
    int Col = 0; // the 16-bit index written
    int Row = 0;
    QString Text;
    bool HasProp = false;
    bool HasGraphic = false;
    // Decoded with texts in place: a one-byte (Latin-1) text stays in the
    // stream's bytes, TextSize bytes at TextAt, and Text is empty; TextAt is
    // -1 when Text holds the text.
    int TextSize = 0;
    qsizetype TextAt = -1;
    std::unique_ptr<TCellRecords> Records; // when HasProp
};

struct TCellStream
{
    TGridHeader Header;
    std::vector<TCellEntry> Cells;
};

QByteArray EncodeHeader(const TGridHeader &header);
// Col and Row are cut to 16 bits.
QByteArray EncodeCell(int col, int row, const QString &text, bool hasProp);
void AppendCell(QByteArray &out, int col, int row, QStringView text, bool hasProp);
// AppendCell for cells col1..col2 of one row, none with properties, their
// texts given by text(col): the same bytes, made in one go.
void AppendPlainRow(QByteArray &out, int row, int col1, int col2, const std::function<QStringView(int col)> &text);
QByteArray EncodeCellProperties(const TCellProperties &props, bool hasGraphic);
QByteArray EncodeCellGraphic(const TCellGraphic &graphic);
// The content record of a graphic of the given type, or empty when the type
// carries none.
QByteArray EncodeGraphicPayload(const TCellGraphic &graphic);

// Whether a graphic record follows the properties of a cell with this graphic.
bool GraphicTravels(const TCellGraphic *graphic);

// Decodes a whole stream. Reading stops when fewer than two bytes remain.
// Raises EReadError on any malformed, truncated or misplaced record; nothing
// is returned half-way.
// With TextsInPlace, one-byte texts are not copied out (see TCellEntry).
TCellStream DecodeCellStream(const QByteArray &bytes, bool TextsInPlace = false);
// The same walk without keeping the cells: visit gets each cell in stream
// order (the entry lives for the call). Raises as DecodeCellStream does, so
// a reader that wants nothing changed by a bad stream walks it twice: once
// to check, once to place.
TGridHeader ForEachCell(const QByteArray &bytes, bool TextsInPlace, const std::function<void(TCellEntry &)> &visit);

// The properties record applied to a record of cell properties; properties
// missing from the record keep their value. CellObject and Control are not
// taken: they name objects of the writing program.
void ApplyCellProperties(const TBinRecord &rec, TCellProperties &props);
// The graphic record applied to a graphic (its CellText emptied first).
void ApplyCellGraphic(const TBinRecord &rec, TCellGraphic &graphic);
// The content of a payload record given to the graphic, which then owns it.
// ctImages lists are made by the caller (they are tied to their cell).
void ApplyGraphicPayload(const TBinRecord &rec, TCellGraphic &graphic);

// Colour identifiers in search order; false when the value has none.
bool ColorToIdent(TColor color, QString &ident);
bool IdentToColor(const QString &ident, TColor &color);

// Enumeration names as they are written.
QString CellTypeName(TCellType t);
bool CellTypeFromName(const QString &name, TCellType &t);

// Picture.Data: the class name as a short string, then the graphic's data.
QByteArray EncodePictureData(const TGraphic &graphic);
std::unique_ptr<TGraphic> DecodePictureData(const QByteArray &data);

} // namespace gridbin
