#pragma once

// Rich text of cells in RTF: a reader into a QTextDocument and a writer back,
// for the subset a cell needs (plain text, paragraphs with their alignment
// and indents, line breaks, tabs, bold, italic, underline, strike-out, font
// size and family, text colour, raised and lowered text, \uN escapes and \'hh
// bytes in the code page of their font or document), tables as rows of cells (\trowd \cellx \intbl
// \cell \row, and tables nested in cells as Word writes them: \itapN,
// \nestcell, {\*\nesttableprops ... \nestrow}) with their cells' merges,
// shading and borders and their rows' heights, and pictures (\pict, hex or \bin data): PNG and JPEG shown,
// other kinds kept as they came; all written back with the bytes they were
// read with.
// Cell texts carry RTF one byte per character, so the writer emits 7-bit
// ASCII only: every other character becomes a \uN escape. Only a picture
// group kept as read (KeepPictureGroups) goes out with the bytes it came
// with, \bin data and all.
//
// Cell texts come from files and the clipboard: the reader is bounded. Text
// that is not RTF (or a group of it is left open) or is longer than MaxBytes
// is shown as it stands, as plain text; what follows the document's closing
// brace is no part of it. Groups nest as deep as the bytes go, read without
// recursion, at a cost that grows with the bytes alone. The byte bound leaves room
// for a document with pictures of a screen's size (a pasted screenshot, in
// hex and often again as a metafile); what its pictures may cost once
// decoded is bounded apart (MaxPicturePixels).

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>

class QTextDocument;

namespace rtf {

// Of the groups nested in one another, this many keep the state they began
// with while inner groups change theirs; deeper than that, a format an inner
// group sets lasts past its end (up to the end of the deepest group kept).
// What it costs: a copy of a group's state each.
inline constexpr qsizetype MaxFormattedDepth = qsizetype(1) << 18;
inline constexpr qsizetype MaxBytes = qsizetype(64) << 20;
// The bytes a cell's RTF may take: MaxBytes, or the lower bound a test set
// (SetCellBytesBoundForTests), so that a test of the bound reads an input
// just past a small bound instead of tens of megabytes under the sanitizers.
qsizetype CellMaxBytes();
// For tests only: lowers CellMaxBytes to `bytes` (at most MaxBytes; 0 sets
// MaxBytes again).
void SetCellBytesBoundForTests(qsizetype bytes);
// The plain text shown for refused RTF is cut here: no cell shows more.
inline constexpr qsizetype MaxPlainChars = 1 << 12;

// The character format property that keeps a raised (positive) or lowered
// (negative) text's offset in twips.
inline constexpr int OffsetProperty = 0x100000 + 0x52; // QTextFormat::UserProperty + 'R'
// The block format property that keeps an indented paragraph's left, right
// and first-line indents in twips as read, so that writing gives them back
// exactly (the margins themselves are in pixels).
inline constexpr int IndentProperty = 0x100000 + 0x49; // QTextFormat::UserProperty + 'I'
// The table format property that keeps the cells' right edges (\cellx, in
// twips) of a table's first row as read.
inline constexpr int CellxProperty = 0x100000 + 0x58; // QTextFormat::UserProperty + 'X'
// The table format property that keeps its rows' heights (\trrh, in twips,
// negative for an exact height, 0 for none) as read: Qt's tables have none.
inline constexpr int RowHeightsProperty = 0x100000 + 0x48; // + 'H'
// The image format properties that keep a picture's bytes and their kind
// ("png" or "jpeg") as read, so that it is written back as it came.
inline constexpr int PictureDataProperty = 0x100000 + 0x50; // + 'P'
inline constexpr int PictureKindProperty = 0x100000 + 0x4B; // + 'K'
// A picture of a kind not shown here (a metafile, a device independent
// bitmap...) keeps the control words it was read with (PictureKindProperty
// "other"), to be written back with its bytes as it came: the first
// MaxPictureWordBytes of them, and past that the words that name its kind
// and sizes as they stood at its end.
inline constexpr int PictureWordsProperty = 0x100000 + 0x57; // + 'W'
inline constexpr qsizetype MaxPictureWordBytes = 1024;
// Set on a picture kept only in part (see TReadLimits::ShownArea).
inline constexpr int PictureCutProperty = 0x100000 + 0x43; // + 'C'
// Read with KeepPictureGroups, a picture keeps its whole group as read
// ({\pict ...}, its words, hex digits, line ends and \bin bytes), and the
// writer gives it back byte for byte: a picture an edit did not touch comes
// back as it was, \bin as \bin (as hex it would take twice the bytes).
inline constexpr int PictureGroupProperty = 0x100000 + 0x47; // + 'G'
// A picture such a read leaves out (past MaxPictures, its bytes or the
// pixels; broken; of no kind known) keeps its place in the text as an
// object of this type holding its group (PictureGroupProperty): it takes no
// room and shows nothing, as in the cell, and is written back as it came.
// Each is numbered (KeptGroupNumberProperty), so that a document's format
// table tells thousands of them apart without comparing their bytes.
inline constexpr int KeptGroupObject = 0x1000 + 0x47; // QTextFormat::UserObject + 'G'
inline constexpr int KeptGroupNumberProperty = 0x100000 + 0x4E; // + 'N'
// Limits of what a document may hold: larger tables go on as paragraphs
// whose cells are apart by tabs; larger or more pictures are left out.
inline constexpr int MaxTableColumns = 63;
inline constexpr int MaxTableCells = 4096;
// Tables nested deeper than this go on as text in the deepest cell kept,
// their cells apart by tabs.
inline constexpr int MaxTableDepth = 8;
inline constexpr int MaxPictures = 64;
inline constexpr int MaxPictureSide = 4096;        // pixels, either side
inline constexpr qint64 MaxPicturePixels = 1 << 24; // all pictures of a document together
// A picture's own bytes: a screen of 3840 x 2160 pixels as a bitmap of
// 32 bits a pixel fits.
inline constexpr qsizetype MaxPictureBytes = qsizetype(32) << 20;
// Twips per pixel of the document's margins (1440 twips an inch, 96 pixels).
inline constexpr int TwipsPerPixel = 15;
// Indents beyond this (about 3.5 m) are cut to it.
inline constexpr int MaxIndentTwips = 1 << 17;

// What one read may cost. The cost of laying a document out grows with its
// pieces (runs of text in one format, paragraphs, table cells, pictures), in
// a long paragraph faster than with their number, and with its characters,
// in a long word with their square; so a reader that must stay cheap (a
// cell's paint) sets fewer than the document form allows. A read that would
// pass a limit stops there: it gives plain text, as for bytes that are no
// RTF, or with CutAtLimits keeps the document read so far.
struct TReadLimits
{
    qsizetype Bytes = CellMaxBytes();
    int Pieces = 1 << 30;
    // The characters of text (pictures aside) the document may show.
    qsizetype Characters = CellMaxBytes();
    // A document only drawn in a room shows its start: cut at Pieces or
    // Characters it shows the same there, at a cost that the room bounds.
    // The document keeps what was read before the limit, its tables closed.
    bool CutAtLimits = false;
    // With CutAtLimits: the bytes read, pictures' data aside, after which
    // the read stops as at Pieces and Characters. A document's text may lie
    // past megabytes of groups, control words and hidden text (groups nested
    // millions deep, each setting a format): a read that must stay cheap
    // keeps what came before. The data of the pictures the document keeps
    // is not counted: a picture is what such a document shows, and its own
    // limits bound it. That of a picture left out is (bytes of no picture
    // kind, past MaxPictures or the pixels), and with ShownSizePictures that
    // of a picture of a kind not shown. Raw bytes (\bin) that are no kept
    // picture's data and would take the read past the bound end it before them.
    qsizetype ReadBytes = CellMaxBytes();
    // The pixels of all pictures decoded, together (at most MaxPicturePixels);
    // a picture past it is left out.
    qint64 PicturePixels = MaxPicturePixels;
    // Pictures kept at the size they are shown at, where that is smaller
    // than their own (a document that is only drawn); their bytes are kept
    // as read all the same.
    bool ShownSizePictures = false;
    // With ShownSizePictures, the room the document is drawn in (a cell):
    // of a picture only the part that can show there is kept, its top left
    // corner at most ShownArea big, at its shown size and marked
    // PictureCutProperty. A document read so is drawn with
    // DrawPicturesAsKept. Invalid: pictures whole.
    QSize ShownArea;
    // Every picture keeps its group as read, a picture left out too (see
    // PictureGroupProperty, KeptGroupObject): what an edit writes back holds
    // each picture it did not delete, at its place and as it came. A read
    // for an edit; a paint has no use for the copies.
    bool KeepPictureGroups = false;
};

// The pieces and characters a document read whole (to be edited, or for
// its plain text) may have: reading costs about a piece's layout each, and
// the editor lays every character out; a document of more is not a cell's
// text (a table of MaxTableCells is 4,096 pieces).
inline constexpr int MaxEditPieces = 1 << 16;
inline constexpr qsizetype MaxEditCharacters = qsizetype(1) << 18;
// The bounds in force: MaxEditPieces and MaxEditCharacters, or the lower
// ones a test set (SetEditBoundsForTests), so that a test of a bound opens
// an editor just past a small one instead of laying out a quarter of a
// million characters under the sanitizers.
int EditPieces();
qsizetype EditCharacters();
// For tests only: lowers EditPieces and EditCharacters (each at most its
// default; 0 sets the default again).
void SetEditBoundsForTests(int pieces, qsizetype characters);

// The scans of the JPEGs one document decodes whole walk together at most
// what the scans of one picture may (MaxJpegScanBlocks blocks and
// MaxJpegScanPositions positions); a picture that would pass them is left
// out, as one past the document's pixels is. The positions in force, or the
// lower bound a test set (0 sets the default again).
qint64 DocumentJpegScanPositions();
void SetDocumentJpegScanPositionsForTests(qint64 positions);

// What one read did beyond its document.
struct TReadReport
{
    int PicturesDecoded = 0; // pictures whose data was decoded into pixels
    bool PicturesCut = false; // some picture was kept only in part (ShownArea)
    bool TextCut = false; // the read stopped at a limit (CutAtLimits)
    int Pieces = 0; // the pieces and characters the document got
    qsizetype Characters = 0;
    // ReadCellRtf: the cell's characters the read reached (read in place
    // while they are Latin-1, made bytes from the first wider one on).
    qsizetype CellCharactersMade = 0;
    // The most bytes the data of one picture took while it was read: its
    // hex digits are held as the bytes they make, two to a byte.
    qsizetype PictureBytesHeld = 0;
};

// True when Bytes was read as RTF into Doc. Otherwise Doc holds Bytes as
// plain text (Windows-1252, at most MaxPlainChars characters) and the result
// is false.
bool ReadRtf(const QByteArray &Bytes, QTextDocument &Doc, const TReadLimits &Limits = TReadLimits(),
             TReadReport *Report = nullptr);
// As ReadRtf(CellBytes(CellText), ...), but the cell's characters are read
// (in place while they are Latin-1) only as far as the read goes: a read
// that stops at its limits (a paint's) costs what it read, not the cell's
// length, and a cell of megabytes is not copied to be read. The text is over
// Limits.Bytes (and read as plain text) when its characters are, or when
// the read reaches a byte past it.
bool ReadCellRtf(const QString &CellText, QTextDocument &Doc, const TReadLimits &Limits = TReadLimits(),
                 TReadReport *Report = nullptr);
// The plain text of a rich cell, read whole as for an edit (up to the same
// bounds), its paragraphs ended by line feeds, into Plain. False (Plain
// untouched) when the cell's text is not RTF or is over those bounds.
bool CellPlainText(const QString &CellText, QString &Plain);
// The steps all reads so far took: bytes looked at, group states kept and
// given back, characters put into documents, table cells given their looks.
// A read's steps grow with its bytes alone, whatever its shape (groups
// nested deep, paragraphs by the million, one long paragraph); a test
// compares them across sizes, which no busy machine can stretch.
std::uint64_t ReadSteps();
// Makes Doc draw its pictures as a read with ShownArea kept them: each kept
// part at its own size from the picture's top left corner, the rest of the
// picture's place left empty (Qt's own drawing would stretch the part over
// the whole place). The layout is the same as with whole pictures.
void DrawPicturesAsKept(QTextDocument &Doc);
// Doc as an RTF document of 7-bit ASCII.
QByteArray WriteRtf(const QTextDocument &Doc);

// A cell text as the bytes of its RTF: each character's low byte, as the
// cell store keeps RTF; a character above 0xFF (which a byte cannot hold)
// becomes a \uN escape instead of a wrong byte.
QByteArray CellBytes(const QString &CellText);
// The bytes of an RTF document as a cell text, one character per byte.
QString BytesToCell(const QByteArray &Bytes);

} // namespace rtf
