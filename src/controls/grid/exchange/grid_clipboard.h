#pragma once

// Texts and payloads the grid exchanges through the clipboard and drag and
// drop, without any widget: the tab/CR LF text block both ways, the formatted
// cells payload (the binary cell stream under a MIME type of our own) and
// the checks that keep lying payloads out.

#include "controls/grid/files/formats/cell_stream/grid_bin_stream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gridclip {

// The MIME type of the formatted cells: the binary cell stream of the copied
// rectangle, nothing else.
inline constexpr char CellsMimeType[] = "application/x-loomwright-grid-cells";
inline constexpr char RtfMimeType[] = "text/rtf";

// Limits for sizes other programs claim: a header may ask the grid to grow,
// but never beyond these.
inline constexpr int MaxPasteCols = 100000;
inline constexpr int MaxPasteRows = 10000000;

struct TCopyOptions
{
    bool CopyHTMLTags = true;         // keep the tags of HTML texts
    bool ExcelMultiLine = false;      // ExcelClipboardFormat with multi-line cells
    std::function<QString(const QString &)> StripHTML; // the text of a cell without tags
};

// One field of the copied text block: carriage returns become line feeds and
// the field is quoted; HTML texts lose their tags unless asked otherwise.
QString CopyField(const QString &text, const TCopyOptions &options);

// Builds the block: fields joined by tabs, each taken row followed by CR LF
// when there is more than one row. field(c, r) gives the saved text (a view
// that must stay valid while the block is built).
QString BuildTextBlock(int left, int top, int right, int bottom, const std::function<bool(int)> &rowTaken,
                       const std::function<bool(int)> &colTaken, const std::function<QStringView(int, int)> &field,
                       const TCopyOptions &options);

// The same cells as an HTML table (texts escaped, line breaks as <br>).
QString BuildHtmlTable(int left, int top, int right, int bottom, const std::function<bool(int)> &rowTaken,
                       const std::function<bool(int)> &colTaken, const std::function<QStringView(int, int)> &field);

// Reads a text block field by field without copying it: lines end at CR (a
// LF after it is skipped) or at a lone LF; fields at tabs. A field with a line
// feed loses a leading double quote and a closing one, and its character 11
// becomes CR LF. The empty end after a final line break is an empty last line.
// Fields are views into the text (or into the reader for a rewritten quoted
// field), valid until the next call.
class TTextBlockReader
{
public:
    explicit TTextBlockReader(QStringView text) : FText(text) {}
    // The next field; false after the last one. LineEnd tells that the field
    // ends its line.
    bool Next(QStringView &field, bool &lineEnd);
    // The field last read was the block's last one.
    bool AtEnd() const { return FDone; }
    // The field last read lives in the reader (a rewritten quoted field): a
    // caller keeping it past the next call must copy it.
    bool InReader() const { return FRewrittenLast; }

private:
    QStringView FText;
    qsizetype FPos = 0;
    bool FDone = false;
    QString FRewritten;
    bool FRewrittenLast = false;
    // A quoted field that was not taken as one field ended its search for the
    // closing quote here; a later quote before this point meets the same end,
    // so a block of unclosed quotes is read in one pass, not once per quote.
    qsizetype FQuoteScanEnd = -1;
};

// The same block as lists of fields.
std::vector<QStringList> ParseTextBlock(const QString &text);

// The shape of a text block: its lines (the empty end after a final line
// break counted), the fields of its widest line and of its last line, and
// whether it ends with that empty end.
struct TBlockShape
{
    int Lines = 0, WidestLine = 0, LastLine = 0;
    bool EmptyEnd = false;
};
TBlockShape MeasureBlock(QStringView text);

// Columns (fields of the widest line) and lines of a text block.
void MeasureTabText(const QString &text, int &cols, int &rows);

// Characters the text block readers of this process have looked at: a block
// read in one pass looks at each about once, however its quotes fall (the
// tests judge the reading's work by it).
std::uint64_t TextBlockCharsRead();

// Reads the formatted cells payload; nullopt for a malformed stream or one
// whose header claims a size past the limits above.
std::optional<gridbin::TCellStream> ReadCellsPayload(const QByteArray &bytes);

// The RTF text of a payload: up to the first 0 byte, Latin-1; empty unless
// it starts like an RTF document.
QString ReadRtfPayload(const QByteArray &bytes);

} // namespace gridclip
