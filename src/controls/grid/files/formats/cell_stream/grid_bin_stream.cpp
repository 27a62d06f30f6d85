/*
 * Translates a grid's cells to and from a sequence of binary records. The sequence starts with one
 * header record; each cell then has a cell record, followed by a properties record if HasProp is
 * set, a graphic record if HasGraphic is set, and a payload record if the graphic's type has a
 * class in PayloadClass. The Encode and Append functions each make one kind of record, and the
 * caller must join them in that order. ForEachCell walks the sequence and hands out entries, which
 * DecodeCellStream collects. The Apply functions move a decoded record into a live object;
 * ApplyCellGraphic has to run before ApplyGraphicPayload, which depends on the cell type and
 * alignment already set.
 */
#include "controls/grid/files/formats/cell_stream/grid_bin_stream.h"

#include "controls/grid/core/base_grid.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/int_list.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/stringlist.h"

#include <array>
#include <cstring>
#include <span>

namespace gridbin {

namespace {

const QString ErrFormat = QStringLiteral("Invalid stream format");

// A name and its colour number, with red in the lowest byte: clRed is 0x0000FF and clBlue
// 0xFF0000. The value is unsigned so that entries such as 0xFF00000F can be written plainly; they
// are cast to TColor when compared or returned.
struct TColorName
{
    const char *Name;
    std::uint32_t Value;
};

// Search order matters: the first name of a value is the one written.
constexpr std::array<TColorName, 52> ColorNames{{
    {"clBlack", 0x000000},         {"clMaroon", 0x000080},        {"clGreen", 0x008000},
    {"clOlive", 0x008080},         {"clNavy", 0x800000},          {"clPurple", 0x800080},
    {"clTeal", 0x808000},          {"clGray", 0x808080},          {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},           {"clLime", 0x00FF00},          {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},          {"clFuchsia", 0xFF00FF},       {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},         {"clMoneyGreen", 0xC0DCC0},    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},         {"clMedGray", 0xA4A0A0},       {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002}, {"clAppWorkSpace", 0xFF00000C}, {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},     {"clBtnHighlight", 0xFF000014}, {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},     {"clCaptionText", 0xFF000009}, {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B}, {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},    {"clHighlight", 0xFF00000D},   {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},    {"clInactiveBorder", 0xFF00000B}, {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018}, {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},        {"clMenuBar", 0xFF00001E},     {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},    {"clNone", 0x1FFFFFFF},        {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},  {"cl3DLight", 0xFF000016},     {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
}};

// In these tables the position of a name is the numeric value of its enumeration constant, since
// NameOf and ValueOf convert by index: "taCenter" stands for 2. A name inserted out of order would
// shift the meaning of those behind it, on writing and on reading.
const char *const AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char *const BrushStyleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                       "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
const char *const FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char *const EditorNames[] = {
    "edNormal", "edSpinEdit", "edComboEdit", "edComboList", "edEditBtn", "edCheckBox", "edDateEdit",
    "edDateEditUpDown", "edTimeEdit", "edButton", "edDataCheckBox", "edNumeric", "edPositiveNumeric",
    "edFloat", "edCapital", "edMixedCase", "edPassword", "edUnitEditBtn", "edLowerCase", "edUpperCase",
    "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn", "edFloatEditBtn", "edCustom",
    "edRichEdit", "edNone", "edDateTimeEdit", "edValidChars", "edTrackbarDropDown", "edMemoDropDown",
    "edCalculatorDropDown", "edTimePickerDropDown", "edDetailDropDown", "edGridDropDown",
    "edColorPickerDropDown", "edImagePickerDropDown", "edLoomGridDropDown", "edPositiveFloat",
    "edNumericUnitEditBtn", "edFloatUnitEditBtn", "edMaskEditBtn"};
const char *const GradientNames[] = {"GradientVertical", "GradientHorizontal"};
const char *const VAlignmentNames[] = {"vtaTop", "vtaCenter", "vtaBottom"};
// In the order of TCellType.
const char *const CellTypeNames[] = {
    "ctBitmap", "ctIcon", "ctNone", "ctImageList", "ctCheckBox", "ctDataCheckBox", "ctRotated", "ctDataImage",
    "ctNode", "ctRadio", "ctEmpty", "ctImages", "ctPicture", "ctFilePicture", "ctValue", "ctProgress",
    "ctComment", "ctButton", "ctBitButton", "ctVirtCheckBox", "ctRowCheckBox", "ctProgressPie",
    "ctRangeIndicator", "ctXPProgress", "ctInterface", "ctShape", "ctBalloon", "ctRating", "ctRadioButton",
    "ctTriStateCheckBox", "ctExpand", "ctScrollbar", "ctMarker"};
const char *const CellVAlignNames[] = {"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"};
const char *const CellHAlignNames[] = {"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"};
const char *const CheckStateNames[] = {"cbUnchecked", "cbChecked", "cbGrayed"};

// A value outside the table gives an empty string. The cast to an unsigned index covers negative
// values as well: -1 becomes a huge number and fails the one comparison.
template <class E, std::size_t N>
QString NameOf(const char *const (&names)[N], E value)
{
    const auto i = static_cast<std::size_t>(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

// The enumeration value of an identifier; false for an unknown name.
template <class E, std::size_t N>
bool ValueOf(const char *const (&names)[N], const TBinProperty *p, E &out)
{
    // A missing property, or one that is not an identifier, returns false and leaves `out` alone,
    // so the caller keeps its present setting. An identifier that is not in the table does not
    // return at all: it throws at the end.
    if (!p || p->Value.Type != vaIdent)
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (p->Value.Text == QLatin1String(names[i])) {
            out = static_cast<E>(i);
            return true;
        }
    throw EReadError(QStringLiteral("Invalid property value"));
}

// A colour in the table travels by name and any other as a number: 0xFF00000F is written as the
// identifier clBtnFace, 0x123456 as the integer 1193046. ReadColour accepts both forms.
void Colour(TBinRecordWriter &w, const QString &name, TColor c)
{
    QString ident;
    if (ColorToIdent(c, ident))
        w.Ident(name, ident);
    else
        w.Integer(name, c);
}

bool ReadColour(const TBinProperty *p, TColor &out)
{
    if (!p)
        return false;
    if (p->Value.IsInteger()) {
        out = p->Value.Int;
        return true;
    }
    // IdentToColor stores into `out` only on a match, so an unknown name reaches the throw with
    // `out` unchanged.
    if (p->Value.Type == vaIdent && IdentToColor(p->Value.Text, out))
        return true;
    throw EReadError(QStringLiteral("Invalid property value"));
}

// The contract shared with ReadBool and ReadText: a null property means it is absent, returns
// false and leaves `out` at its old value, while a property of the wrong type throws. Callers rely
// on this to pass the result of Find directly and to keep defaults for what a record leaves out.
bool ReadInt(const TBinProperty *p, int &out)
{
    if (!p)
        return false;
    if (!p->Value.IsInteger())
        throw EReadError(QStringLiteral("Invalid property value"));
    out = p->Value.Int;
    return true;
}

bool ReadBool(const TBinProperty *p, bool &out)
{
    if (!p)
        return false;
    // A boolean has no payload; the type byte itself is the value.
    if (p->Value.Type != vaTrue && p->Value.Type != vaFalse)
        throw EReadError(QStringLiteral("Invalid property value"));
    out = p->Value.Type == vaTrue;
    return true;
}

bool ReadText(const TBinProperty *p, QString &out)
{
    if (!p)
        return false;
    if (!p->Value.IsText())
        throw EReadError(QStringLiteral("Invalid property value"));
    out = p->Value.Text;
    return true;
}

// Names the record that follows a graphic record, or gives an empty string when none follows.
// EncodeGraphicPayload and ForEachCell both ask here, which keeps writer and reader in step: a
// type added on one side only would make the reader take a payload for the next cell, or the
// reverse.
QString PayloadClass(TCellType t)
{
    switch (t) {
    case ctBitmap:
    case ctBitButton:
        return QStringLiteral("TGridBMPIO");
    case ctIcon:
        return QStringLiteral("TGridIconIO");
    case ctRadio:
    case ctImages:
        return QStringLiteral("TGridSLIO");
    case ctPicture:
        return QStringLiteral("TGridPicIO");
    case ctFilePicture:
        return QStringLiteral("TGridFilePicIO");
    default:
        return QString();
    }
}

// Puts the size in front as four bytes, low byte first: 300 bytes of data start with 2C 01 00 00.
QByteArray WithCount(const QByteArray &bytes)
{
    QByteArray out;
    const auto n = std::uint32_t(bytes.size());
    out.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
    return out + bytes;
}

// A 32-bit count, then that many bytes, which must be all the data.
QByteArray WithoutCount(const QByteArray &data)
{
    // The four count bytes must exist before they are read. A count larger than what follows
    // throws; the result holds exactly the counted bytes.
    if (data.size() < 4)
        throw EReadError(QStringLiteral("Stream read error"));
    const auto *p = reinterpret_cast<const std::uint8_t *>(data.constData());
    const std::uint32_t n = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    if (qint64(n) > data.size() - 4)
        throw EReadError(QStringLiteral("Stream read error"));
    return data.mid(4, n);
}

// Reads the next record and insists on its class. The sequence has no other marker of what comes
// next, so a record that is absent or out of place is detected by this comparison.
TBinRecord Expect(const QByteArray &bytes, qsizetype &pos, const QString &className)
{
    TBinRecord rec = ReadRecord(bytes, pos);
    if (rec.ClassName != className)
        throw EReadError(ErrFormat);
    return rec;
}

// A TGridCellIO record read without building a generic record: its
// properties are matched on their raw names.
// The plain values of a cell record (integers, one-byte texts, booleans)
// read straight from the bytes; false, with nothing consumed, for anything
// else, which the general reader then takes (with its errors).
bool ReadPlainInt(const QByteArray &bytes, qsizetype &pos, int &out)
{
    // Each test below checks the remaining length before it looks at the type byte or the payload.
    // A truncated value therefore matches none of them, returns false with `pos` unmoved, and gets
    // its error from the general reader.
    const qsizetype left = bytes.size() - pos;
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData() + pos);
    if (left >= 2 && p[0] == vaInt8) {
        out = std::int8_t(p[1]);
        pos += 2;
        return true;
    }
    if (left >= 3 && p[0] == vaInt16) {
        out = std::int16_t(std::uint16_t(p[1] | p[2] << 8));
        pos += 3;
        return true;
    }
    if (left >= 5 && p[0] == vaInt32) {
        out = std::int32_t(std::uint32_t(p[1]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]) << 16 |
                           std::uint32_t(p[4]) << 24);
        pos += 5;
        return true;
    }
    return false;
}

// Handles the two text types that store one byte per character. For those an offset and a length
// into `bytes` describe the text completely, which is what makes the in-place form possible; wide
// and UTF-8 texts go through ReadValue and are decoded.
bool ReadPlainText(const QByteArray &bytes, qsizetype &pos, TCellEntry &e, bool inPlace)
{
    const qsizetype left = bytes.size() - pos;
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData() + pos);
    // `head` counts the type byte and the length field: 1 + 1 for vaString, 1 + 4 for vaLString.
    // The characters start that far behind `pos`.
    qsizetype n = 0, head = 0;
    if (left >= 2 && p[0] == vaString) {
        n = p[1];
        head = 2;
    } else if (left >= 5 && p[0] == vaLString) {
        n = qsizetype(p[1] | p[2] << 8 | p[3] << 16 | std::uint32_t(p[4]) << 24);
        head = 5;
    } else {
        return false;
    }
    if (n > left - head)
        return false;
    // In place, only the offset and size are stored, so whoever uses the entry needs the same byte
    // array for as long as it reads the text. Otherwise the text is decoded, and TextAt = -1 marks
    // that e.Text holds it.
    if (inPlace) {
        e.Text.clear();
        e.TextAt = pos + head;
        e.TextSize = int(n);
    } else {
        e.Text = QString::fromLatin1(bytes.constData() + pos + head, n);
        e.TextAt = -1;
    }
    pos += head + n;
    return true;
}

void ReadCell(const QByteArray &bytes, qsizetype &pos, TCellEntry &e, bool inPlace)
{
    // The beginning of a cell record is constant, so signature, class name and empty object name
    // are compared as one block of 4 + 1 + 11 + 1 = 17 bytes. \x0B is the length of the class
    // name.
    static const QByteArray head = QByteArrayLiteral("TPF0\x0BTGridCellIO\x00");
    if (bytes.size() - pos < head.size() || std::memcmp(bytes.constData() + pos, head.constData(), head.size()) != 0)
        throw EReadError(ErrFormat);
    pos += head.size();
    const auto name = [&](const char *want, qsizetype len, qsizetype at) {
        return len == qsizetype(std::strlen(want)) && std::memcmp(bytes.constData() + at, want, len) == 0;
    };
    for (;;) {
        if (pos >= bytes.size())
            throw EReadError(QStringLiteral("Stream read error"));
        const qsizetype len = std::uint8_t(bytes[pos++]);
        if (len == 0)
            break;
        if (bytes.size() - pos < len)
            throw EReadError(QStringLiteral("Stream read error"));
        // Remembers where the name starts, because `pos` moves on to the value while the name is
        // still needed for the comparisons and for the error text.
        const qsizetype at = pos;
        pos += len;
        // The fast readers either consume the whole value or leave `pos` on its type byte. When
        // one declines, control falls through to ReadValue below, which starts at that same byte.
        // A property that occurs twice takes its later value.
        if (name("Col", len, at) && ReadPlainInt(bytes, pos, e.Col))
            continue;
        if (name("Row", len, at) && ReadPlainInt(bytes, pos, e.Row))
            continue;
        if (name("Cell", len, at) && ReadPlainText(bytes, pos, e, inPlace))
            continue;
        // The bounds test has to come before bytes[pos], since a record may be cut off right
        // behind the name.
        if (name("HasProp", len, at) && pos < bytes.size() && (bytes[pos] == vaTrue || bytes[pos] == vaFalse)) {
            e.HasProp = bytes[pos++] == vaTrue;
            continue;
        }
        // The general path: texts in other encodings, values of the wrong type and truncated ones.
        // ReadValue moves `pos` past the value or throws. The property's own name stays empty, as
        // the raw name at `at` is what gets compared. A text read here is held in e.Text even when
        // in-place texts were asked for.
        const TBinProperty p{QString(), ReadValue(bytes, pos)};
        if (name("Col", len, at))
            ReadInt(&p, e.Col);
        else if (name("Row", len, at))
            ReadInt(&p, e.Row);
        else if (name("Cell", len, at)) {
            ReadText(&p, e.Text);
            e.TextAt = -1;
        }
        else if (name("HasProp", len, at))
            ReadBool(&p, e.HasProp);
        else
            throw EReadError(QStringLiteral("Unknown property ") + QString::fromUtf8(bytes.constData() + at, len));
    }
    // After the empty name that ended the loop comes the byte of the child list, which must be
    // there and be 0.
    if (pos >= bytes.size() || bytes[pos++] != 0)
        throw EReadError(ErrFormat);
}

} // namespace

// Compares the whole number, not just the red, green and blue bytes, so 0xFF000005 is clWindow
// while 0x000005 has no name. `ident` is left alone when nothing matches.
bool ColorToIdent(TColor color, QString &ident)
{
    for (const TColorName &c : ColorNames)
        if (static_cast<TColor>(c.Value) == color) {
            ident = QString::fromLatin1(c.Name);
            return true;
        }
    return false;
}

// Letter case is ignored here, unlike for the enumeration names, which must match exactly.
bool IdentToColor(const QString &ident, TColor &color)
{
    for (const TColorName &c : ColorNames)
        if (ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            color = static_cast<TColor>(c.Value);
            return true;
        }
    return false;
}

QString CellTypeName(TCellType t) { return NameOf(CellTypeNames, t); }

// Reports an unknown name by returning false with `t` unchanged; the decoding functions here turn
// that into an EReadError.
bool CellTypeFromName(const QString &name, TCellType &t)
{
    for (std::size_t i = 0; i < std::size(CellTypeNames); ++i)
        if (name == QLatin1String(CellTypeNames[i])) {
            t = static_cast<TCellType>(i);
            return true;
        }
    return false;
}

// Must be the first record of a stream, as ForEachCell expects this class there. The two size
// texts are left out when empty, and the reader then keeps its defaults for them.
QByteArray EncodeHeader(const TGridHeader &h)
{
    TBinRecordWriter w(QStringLiteral("TGridPropIO"));
    w.Integer(QStringLiteral("ColCount"), h.ColCount);
    w.Integer(QStringLiteral("RowCount"), h.RowCount);
    w.Text(QStringLiteral("ColWidths"), h.ColWidths);
    w.Text(QStringLiteral("RowHeights"), h.RowHeights);
    w.Boolean(QStringLiteral("FullGrid"), h.FullGrid);
    w.Integer(QStringLiteral("ID"), h.ID);
    return w.Finish();
}

namespace {

// All units are combined with OR and compared once at the end: any unit of 0x80 or more leaves a
// high bit set, as in 0x41 | 0xE9 = 0xE9. An empty text counts as ASCII.
bool IsAsciiText(QStringView text)
{
    char16_t any = 0;
    for (QChar ch : text)
        any |= ch.unicode();
    return any < 0x80;
}

// Bytes a cell record with a one-byte text of this length takes at most.
constexpr qsizetype CellRoom(qsizetype textSize) { return 80 + textSize; }

// The record of a cell with an ASCII text, written at p; returns its end.
char *PutAsciiCell(char *p, int col, int row, QStringView text, bool hasProp)
{
    // Nothing here checks for space, so the caller must have provided CellRoom(text.size()) bytes
    // at p. Apart from the text, a record takes at most 21 + 5 + 4 + 5 + 5 + 5 + 11 = 56 bytes,
    // which the 80 of CellRoom covers. A longer fixed part has to be checked against that number.
    const auto put = [&p](const char *bytes, std::size_t n) {
        std::memcpy(p, bytes, n);
        p += n;
    };
    // Follows the size rule of AppendIntegerValue for numbers from 0 to 65535. Values above 32767
    // need the 32-bit form because the 16-bit one is read as signed: 40000 is 0x9C40 and becomes
    // 40 9C 00 00 behind the type byte.
    const auto integer = [&p](std::uint16_t v) {
        if (v <= 127) {
            *p++ = char(vaInt8);
            *p++ = char(v);
        } else if (v <= 32767) {
            *p++ = char(vaInt16);
            *p++ = char(v & 0xFF);
            *p++ = char(v >> 8);
        } else {
            *p++ = char(vaInt32);
            *p++ = char(v & 0xFF);
            *p++ = char(v >> 8);
            *p++ = 0;
            *p++ = 0;
        }
    };
    // The 21 bytes are the 17 of the fixed beginning plus the name "Col" with its length byte. The
    // literal is split before "Col" because C is a hexadecimal digit and would otherwise be taken
    // into the escape \x03.
    put("TPF0\x0BTGridCellIO\x00\x03" "Col", 21);
    // Column and row are stored as 16-bit numbers; a value outside 0 to 65535 keeps just its low
    // 16 bits.
    integer(std::uint16_t(col));
    put("\x03" "Row", 4);
    integer(std::uint16_t(row));
    // An empty text has no Cell property at all.
    if (!text.isEmpty()) {
        put("\x04" "Cell", 5);
        const auto n = std::uint32_t(text.size());
        if (n >= 256) {
            *p++ = char(vaLString);
            for (int k = 0; k < 4; ++k)
                *p++ = char((n >> (8 * k)) & 0xFF);
        } else {
            *p++ = char(vaString);
            *p++ = char(n);
        }
        for (QChar ch : text)
            *p++ = char(ch.unicode());
    }
    // Both forms have the same 11 bytes in length: the name with its length byte (8), the type
    // byte 9 for true or 8 for false, and the two 0 bytes that end the properties and the child
    // list.
    put(hasProp ? "\x07HasProp\x09\x00\x00" : "\x07HasProp\x08\x00\x00", 11);
    return p;
}

// Room for `more` bytes behind the end, growing by doubling.
void MakeRoom(QByteArray &out, qsizetype more)
{
    // With a capacity of 1000, a size of 990 and 85 bytes wanted, 2000 are reserved. Reserving
    // just what is needed could reallocate and copy the stream for every cell. The second operand
    // of max counts when doubling is not enough, as for an empty buffer.
    if (out.capacity() - out.size() < more)
        out.reserve(std::max<qsizetype>(out.capacity() * 2, out.size() + more));
}

} // namespace

// The cell record is by far the most frequent: it is written straight into
// the stream's bytes, its fixed parts copied and its values encoded in place.
void AppendCell(QByteArray &out, int col, int row, QStringView text, bool hasProp)
{
    // This branch must produce the same layout as PutAsciiCell, including the 16-bit reduction of
    // column and row, because ReadCell parses both. The Cell property needs no test for emptiness:
    // a text that is not ASCII has at least one character.
    if (!IsAsciiText(text)) { // rare: the general value writer
        out += QByteArrayLiteral("TPF0\x0BTGridCellIO\x00\x03" "Col");
        AppendIntegerValue(out, std::int32_t(std::uint16_t(col)));
        out += QByteArrayLiteral("\x03" "Row");
        AppendIntegerValue(out, std::int32_t(std::uint16_t(row)));
        out += QByteArrayLiteral("\x04" "Cell");
        AppendTextValue(out, text.toString());
        out += hasProp ? QByteArrayLiteral("\x07HasProp\x09\x00\x00") : QByteArrayLiteral("\x07HasProp\x08\x00\x00");
        return;
    }
    // The end is kept as an offset and not as a pointer, since growing may move the buffer. The
    // array is enlarged to the upper bound, the record is written, and truncate then cuts the
    // array back to the bytes really used.
    const qsizetype at = out.size();
    MakeRoom(out, CellRoom(text.size()));
    out.resize(at + CellRoom(text.size()));
    char *end = PutAsciiCell(out.data() + at, col, row, text, hasProp);
    out.truncate(end - out.constData());
}

// Writes the cells of one row, from col1 to col2, each with HasProp false, so no properties record
// may follow any of them. `text` is called twice for a column and must return the same text both
// times: the first pass measures, and the second writes into that space unchecked. With col1
// greater than col2 nothing is added.
void AppendPlainRow(QByteArray &out, int row, int col1, int col2, const std::function<QStringView(int col)> &text)
{
    qsizetype room = 0;
    for (int c = col1; c <= col2; ++c) {
        const QStringView t = text(c);
        if (!IsAsciiText(t)) {
            // One text outside ASCII sends the entire row through AppendCell. Nothing has been
            // written up to here, so starting again at col1 duplicates no cell.
            for (int k = col1; k <= col2; ++k)
                AppendCell(out, k, row, text(k), false);
            return;
        }
        room += CellRoom(t.size());
    }
    const qsizetype at = out.size();
    MakeRoom(out, room);
    out.resize(at + room);
    char *p = out.data() + at;
    for (int c = col1; c <= col2; ++c)
        p = PutAsciiCell(p, c, row, text(c), false);
    out.truncate(p - out.constData());
}

QByteArray EncodeCell(int col, int row, const QString &text, bool hasProp)
{
    QByteArray out;
    AppendCell(out, col, row, text, hasProp);
    return out;
}

// The HasGraphic flag written at the end is a promise to the reader: when it is true, ForEachCell
// takes the next record for the graphic, so the caller has to append EncodeCellGraphic's result,
// and the payload if there is one. The cell record in front must have been written with HasProp
// true.
QByteArray EncodeCellProperties(const TCellProperties &p, bool hasGraphic)
{
    const QString n = QStringLiteral("CellProperties.");
    TBinRecordWriter w(QStringLiteral("TGridCellPropIO"));
    w.Boolean(n + "IsBaseCell", p.IsBaseCell());
    w.Integer(n + "CellSpanX", p.CellSpanX());
    w.Integer(n + "CellSpanY", p.CellSpanY());
    w.Ident(n + "Alignment", NameOf(AlignmentNames, p.Alignment()));
    Colour(w, n + "BorderColor", p.BorderColor());
    w.Integer(n + "BorderWidth", p.BorderWidth());
    Colour(w, n + "BrushColor", p.BrushColor());
    Colour(w, n + "BrushColorTo", p.BrushColorTo());
    w.Ident(n + "BrushStyle", NameOf(BrushStyleNames, p.BrushStyle()));
    // The user object is a pointer of the writing program: meaningless to any
    // reader, so the slot always travels empty.
    w.Integer(n + "CellObject", 0);
    Colour(w, n + "FontColor", p.FontColor());
    w.Text(n + "FontName", p.FontName());
    w.Integer(n + "FontSize", p.FontSize());
    QStringList styles;
    // Runs over the four entries of FontStyleNames, whose index is the style's value. With no
    // style set, the property is still written, as an empty set.
    for (int i = 0; i < 4; ++i)
        if (p.FontStyle().Contains(TFontStyle(i)))
            styles << QString::fromLatin1(FontStyleNames[i]);
    w.Set(n + "FontStyle", styles);
    w.Ident(n + "Editor", NameOf(EditorNames, p.Editor()));
    w.Ident(n + "GradientDirection", NameOf(GradientNames, p.GradientDirection()));
    w.Boolean(n + "ReadOnly", p.ReadOnly());
    w.Ident(n + "VAlignment", NameOf(VAlignmentNames, p.VAlignment()));
    w.Boolean(n + "WordWrap", p.WordWrap());
    w.Integer(n + "NodeLevel", p.NodeLevel());
    // A control is represented by its name alone. ApplyCellProperties does not look this property
    // up.
    if (p.Control() && !p.Control()->Name().isEmpty())
        w.Ident(n + "Control", p.Control()->Name());
    w.Boolean(QStringLiteral("HasGraphic"), hasGraphic);
    return w.Finish();
}

QByteArray EncodeCellGraphic(const TCellGraphic &g)
{
    const QString n = QStringLiteral("CellGraphic.");
    TBinRecordWriter w(QStringLiteral("TGridGraphicIO"));
    // The name written here decides how the stream goes on: the reader looks its type up in
    // PayloadClass to know whether a payload record comes next.
    w.Ident(n + "CellType", CellTypeName(g.CellType()));
    w.Ident(n + "CellVAlign", NameOf(CellVAlignNames, g.CellVAlign()));
    w.Ident(n + "CellHAlign", NameOf(CellHAlignNames, g.CellHAlign()));
    w.Integer(n + "CellIndex", g.CellIndex());
    w.Boolean(n + "CellTransparent", g.CellTransparent());
    w.Boolean(n + "CellCreated", g.CellCreated());
    w.Boolean(n + "CellBoolean", g.CellBoolean());
    w.Ident(n + "CellCheckBoxState", NameOf(CheckStateNames, g.CellCheckBoxState()));
    w.Integer(n + "CellAngle", g.CellAngle());
    if (g.CellValue() != 0)
        w.Extended(n + "CellValue", g.CellValue());
    w.Integer(n + "CellErrFrom", g.CellErrFrom());
    w.Integer(n + "CellErrLen", g.CellErrLen());
    w.Text(n + "CellText", g.CellText());
    return w.Finish();
}

// Writes the class name with a length byte in front, then the data as the graphic saves it. Only a
// TBitmap gets a 32-bit count before its data: \x07, "TBitmap", the count, the bitmap.
// DecodePictureData relies on that name to pick the class to create.
QByteArray EncodePictureData(const TGraphic &graphic)
{
    QByteArray out;
    const QByteArray name = graphic.ClassName().toLatin1();
    out.append(char(name.size())).append(name);
    const QByteArray data = graphic.SaveToData();
    return out + (graphic.ClassName() == QLatin1String("TBitmap") ? WithCount(data) : data);
}

std::unique_ptr<TGraphic> DecodePictureData(const QByteArray &data)
{
    // The emptiness test comes first because data[0] is read right after it. The name's length
    // byte plus the name must fit into the data.
    if (data.isEmpty() || data.size() < 1 + std::uint8_t(data[0]))
        throw EReadError(QStringLiteral("Stream read error"));
    const int n = std::uint8_t(data[0]);
    const QString cls = QString::fromLatin1(data.constData() + 1, n);
    QByteArray body = data.mid(1 + n);
    std::unique_ptr<TGraphic> g;
    if (cls == QLatin1String("TBitmap")) {
        g = std::make_unique<TBitmap>();
        // Mirrors EncodePictureData: this is the one class whose data carries a count to be taken
        // off.
        body = WithoutCount(body);
    } else if (cls == QLatin1String("TIcon")) {
        g = std::make_unique<TIcon>();
    } else if (cls == QLatin1String("TPngImage")) {
        g = std::make_unique<TPngImage>();
    } else if (cls == QLatin1String("TJPEGImage")) {
        g = std::make_unique<TJPEGImage>();
    } else {
        throw EReadError(QStringLiteral("Unknown picture class ") + cls);
    }
    // Failures of the picture loaders are rethrown as EReadError, so damaged picture data is
    // reported like any other malformed record.
    try {
        g->LoadFromData(body);
    } catch (const Exception &e) {
        throw EReadError(e.Message());
    }
    return g;
}

QByteArray EncodeGraphicPayload(const TCellGraphic &g)
{
    // A type without a payload class gives an empty array, which adds nothing to the stream, and
    // ForEachCell accordingly expects no record there.
    const QString cls = PayloadClass(g.CellType());
    if (cls.isEmpty())
        return {};
    TBinRecordWriter w(cls);
    switch (g.CellType()) {
    case ctBitmap:
    case ctBitButton:
        // When there is no content, the property is left out but the record is still written. The
        // reader expects a record for this type in any case, and without it the following cell
        // would be taken for the payload.
        if (const TBitmap *b = g.Bitmap(); b && !b->Empty())
            w.Binary(QStringLiteral("Bitmap.Data"), WithCount(b->SaveToData()));
        break;
    case ctIcon:
        if (const TIcon *i = g.CellIcon(); i && !i->Empty())
            w.Binary(QStringLiteral("Icon.Data"), i->SaveToData());
        break;
    case ctRadio:
        // For a radio group the pointer returned by CellBitmap refers to a list of strings; the
        // cell type is what makes this cast valid.
        if (auto *items = static_cast<const TStrings *>(g.CellBitmap()); items && items->Count() > 0) {
            QStringList list;
            for (int i = 0; i < items->Count(); ++i)
                list << items->Strings(i);
            w.TextList(QStringLiteral("Strings.Strings"), list);
        }
        break;
    case ctImages:
        if (const TIntList *l = g.Images(); l && l->Count() > 0) {
            QStringList list;
            // A list holds texts only, so the indexes travel in decimal form: 12 becomes "12".
            for (int i = 0; i < l->Count(); ++i)
                list << QString::number(l->Items(i));
            w.TextList(QStringLiteral("Strings.Strings"), list);
        }
        break;
    case ctPicture:
        if (const TPicture *p = g.Picture(); p && !p->Empty())
            w.Binary(QStringLiteral("Picture.Data"), EncodePictureData(*p->Graphic()));
        break;
    case ctFilePicture:
        // The file's name is stored, not its contents.
        if (const TFilePicture *p = g.FilePicture())
            w.Text(QStringLiteral("Picture.Filename"), p->Filename());
        break;
    default:
        break;
    }
    return w.Finish();
}

// Tells whether a cell's graphic belongs in the stream; a null pointer and an empty graphic do
// not.
bool GraphicTravels(const TCellGraphic *g)
{
    if (!g)
        return false;
    switch (g->CellType()) {
    case ctEmpty:
        return false;
    // These are the types that have a payload class, which means they refer to an object outside
    // the graphic's plain values. A new type in PayloadClass has to be considered here as well.
    case ctBitmap:
    case ctIcon:
    case ctRadio:
    case ctImages:
    case ctPicture:
    case ctFilePicture:
    case ctBitButton:
        // A graphic shown but not owned by the cell stays behind.
        return g->CellCreated();
    default:
        return true;
    }
}

// Reads the header and then calls `visit` once per cell in stream order. An error throws at the
// point where it is found, when earlier cells have already been visited, so a visitor that changes
// a grid directly may have done part of its work. With TextsInPlace the entries can hold offsets
// into `bytes`, which must then stay alive and unchanged.
TGridHeader ForEachCell(const QByteArray &bytes, bool TextsInPlace, const std::function<void(TCellEntry &)> &visit)
{
    TGridHeader h;
    qsizetype pos = 0;
    const TBinRecord head = Expect(bytes, pos, QStringLiteral("TGridPropIO"));
    ReadInt(head.Find(QStringLiteral("ColCount")), h.ColCount);
    ReadInt(head.Find(QStringLiteral("RowCount")), h.RowCount);
    ReadText(head.Find(QStringLiteral("ColWidths")), h.ColWidths);
    ReadText(head.Find(QStringLiteral("RowHeights")), h.RowHeights);
    ReadBool(head.Find(QStringLiteral("FullGrid")), h.FullGrid);
    ReadInt(head.Find(QStringLiteral("ID")), h.ID);
    // Reading ends when no more than one byte is left; a single byte behind the last record is not
    // taken for another cell.
    while (pos < bytes.size() - 1) {
        // A fresh entry for each cell, so nothing carries over from the one before, and the
        // visitor is free to move its contents out.
        TCellEntry e;
        ReadCell(bytes, pos, e, TextsInPlace);
        if (e.HasProp) {
            // Allocated only for a cell that has further records; a plain cell goes without.
            e.Records = std::make_unique<TCellRecords>();
            e.Records->Properties = Expect(bytes, pos, QStringLiteral("TGridCellPropIO"));
            ReadBool(e.Records->Properties.Find(QStringLiteral("HasGraphic")), e.HasGraphic);
        }
        if (e.HasGraphic) {
            e.Records->Graphic = Expect(bytes, pos, QStringLiteral("TGridGraphicIO"));
            // The type stays ctNone if the graphic record does not name one. That type has no
            // payload class, so the next record is then read as a cell.
            TCellType t = ctNone;
            if (const TBinProperty *p = e.Records->Graphic.Find(QStringLiteral("CellGraphic.CellType"))) {
                // An unknown type cannot be skipped: without knowing the type there is no telling
                // whether a payload record follows.
                if (p->Value.Type != vaIdent || !CellTypeFromName(p->Value.Text, t))
                    throw EReadError(QStringLiteral("Invalid property value"));
            }
            const QString cls = PayloadClass(t);
            if (!cls.isEmpty())
                e.Records->Payload = Expect(bytes, pos, cls);
        }
        visit(e);
    }
    return h;
}

// Collects the whole stream in memory by moving each visited entry into a vector. The estimate of
// 40 bytes is the size of the shortest record AppendCell makes, with two one-byte numbers and no
// text: 21 + 2 + 4 + 2 + 11. With in-place texts the result still depends on `bytes`.
TCellStream DecodeCellStream(const QByteArray &bytes, bool TextsInPlace)
{
    TCellStream s;
    // No cell record is shorter than 40 bytes: room for as many as can fit.
    s.Cells.reserve(std::size_t(bytes.size() / 40));
    s.Header = ForEachCell(bytes, TextsInPlace, [&s](TCellEntry &e) { s.Cells.push_back(std::move(e)); });
    return s;
}

// Only properties found in the record are set; for the rest `p` keeps what it had. Values are
// applied one at a time as they are checked, so an error in the middle leaves the earlier ones in
// place.
void ApplyCellProperties(const TBinRecord &rec, TCellProperties &p)
{
    const QString n = QStringLiteral("CellProperties.");
    bool b = false;
    int i = 0;
    TColor c = 0;
    QString t;
    if (ReadBool(rec.Find(n + "IsBaseCell"), b))
        p.SetIsBaseCell(b);
    if (ReadInt(rec.Find(n + "CellSpanX"), i))
        p.SetCellSpanX(i);
    if (ReadInt(rec.Find(n + "CellSpanY"), i))
        p.SetCellSpanY(i);
    // The variable lives just for this test and its setter. ValueOf fills it only when it returns
    // true, so the initial {} is never applied.
    if (TAlignment a{}; ValueOf(AlignmentNames, rec.Find(n + "Alignment"), a))
        p.SetAlignment(a);
    if (ReadColour(rec.Find(n + "BorderColor"), c))
        p.SetBorderColor(c);
    if (ReadInt(rec.Find(n + "BorderWidth"), i))
        p.SetBorderWidth(i);
    if (ReadColour(rec.Find(n + "BrushColor"), c))
        p.SetBrushColor(c);
    if (ReadColour(rec.Find(n + "BrushColorTo"), c))
        p.SetBrushColorTo(c);
    if (TBrushStyle s{}; ValueOf(BrushStyleNames, rec.Find(n + "BrushStyle"), s))
        p.SetBrushStyle(s);
    if (ReadColour(rec.Find(n + "FontColor"), c))
        p.SetFontColor(c);
    if (ReadText(rec.Find(n + "FontName"), t))
        p.SetFontName(t);
    if (ReadInt(rec.Find(n + "FontSize"), i))
        p.SetFontSize(i);
    // The styles are gathered first and set in one call, so the set replaces the old styles and an
    // empty one clears them. An unknown name throws before the font style has been touched.
    if (const TBinProperty *fs = rec.Find(n + "FontStyle")) {
        if (fs->Value.Type != vaSet)
            throw EReadError(QStringLiteral("Invalid property value"));
        TFontStyles styles;
        for (const QString &name : fs->Value.List) {
            bool known = false;
            for (int k = 0; k < 4; ++k)
                if (name == QLatin1String(FontStyleNames[k])) {
                    styles << TFontStyle(k);
                    known = true;
                }
            if (!known)
                throw EReadError(QStringLiteral("Invalid property value"));
        }
        p.SetFontStyle(styles);
    }
    if (TEditorType e{}; ValueOf(EditorNames, rec.Find(n + "Editor"), e))
        p.SetEditor(e);
    if (TCellGradientDirection d{}; ValueOf(GradientNames, rec.Find(n + "GradientDirection"), d))
        p.SetGradientDirection(d);
    if (ReadBool(rec.Find(n + "ReadOnly"), b))
        p.SetReadOnly(b);
    if (TVAlignment v{}; ValueOf(VAlignmentNames, rec.Find(n + "VAlignment"), v))
        p.SetVAlignment(v);
    if (ReadBool(rec.Find(n + "WordWrap"), b))
        p.SetWordWrap(b);
    if (ReadInt(rec.Find(n + "NodeLevel"), i))
        p.SetNodeLevel(i);
}

// Sets the plain values of a graphic. The object for a bitmap, icon, list or picture comes later,
// through ApplyGraphicPayload.
void ApplyCellGraphic(const TBinRecord &rec, TCellGraphic &g)
{
    const QString n = QStringLiteral("CellGraphic.");
    bool b = false;
    int i = 0;
    QString t;
    // The writer leaves out an empty text, so its absence has to mean empty. Without this line a
    // reused graphic would keep its former text.
    g.SetCellText(QString());
    if (const TBinProperty *p = rec.Find(n + "CellType")) {
        TCellType type = ctNone;
        if (p->Value.Type != vaIdent || !CellTypeFromName(p->Value.Text, type))
            throw EReadError(QStringLiteral("Invalid property value"));
        g.SetCellType(type);
    }
    if (TCellVAlign v{}; ValueOf(CellVAlignNames, rec.Find(n + "CellVAlign"), v))
        g.SetCellVAlign(v);
    if (TCellHAlign h{}; ValueOf(CellHAlignNames, rec.Find(n + "CellHAlign"), h))
        g.SetCellHAlign(h);
    if (ReadInt(rec.Find(n + "CellIndex"), i))
        g.SetCellIndex(i);
    if (ReadBool(rec.Find(n + "CellTransparent"), b))
        g.SetCellTransparent(b);
    if (ReadBool(rec.Find(n + "CellCreated"), b))
        g.SetCellCreated(b);
    if (ReadBool(rec.Find(n + "CellBoolean"), b))
        g.SetCellBoolean(b);
    if (TCheckBoxState s{}; ValueOf(CheckStateNames, rec.Find(n + "CellCheckBoxState"), s))
        g.SetCellCheckBoxState(s);
    if (ReadInt(rec.Find(n + "CellAngle"), i))
        g.SetCellAngle(i);
    // Accepts the extended form that EncodeCellGraphic writes and integers too, which are
    // converted to floating point.
    if (const TBinProperty *v = rec.Find(n + "CellValue")) {
        if (v->Value.Type == vaExtended)
            g.SetCellValue(v->Value.Float);
        else if (v->Value.IsInteger())
            g.SetCellValue(v->Value.Int);
        else
            throw EReadError(QStringLiteral("Invalid property value"));
    }
    if (ReadInt(rec.Find(n + "CellErrFrom"), i))
        g.SetCellErrFrom(i);
    if (ReadInt(rec.Find(n + "CellErrLen"), i))
        g.SetCellErrLen(i);
    if (ReadText(rec.Find(n + "CellText"), t))
        g.SetCellText(t);
}

void ApplyGraphicPayload(const TBinRecord &rec, TCellGraphic &g)
{
    // Taken before any setter below runs, because these calls receive transparency and alignment
    // as arguments and the record's values should be the ones passed.
    const bool transparent = g.CellTransparent();
    const TCellHAlign hal = g.CellHAlign();
    const TCellVAlign val = g.CellVAlign();
    const auto binary = [&](const char *name) -> QByteArray {
        const TBinProperty *p = rec.Find(QString::fromLatin1(name));
        // A missing property gives empty data, and the cases below then install an object without
        // content. A property that exists but is not binary is an error.
        if (!p)
            return {};
        if (p->Value.Type != vaBinary)
            throw EReadError(QStringLiteral("Invalid property value"));
        return p->Value.Bytes;
    };
    const auto load = [](TGraphic &graphic, const QByteArray &data) {
        try {
            graphic.LoadFromData(data);
        } catch (const Exception &e) {
            throw EReadError(e.Message());
        }
    };
    switch (g.CellType()) {
    case ctBitmap:
    case ctBitButton: {
        // The unique_ptr holds the new object while it is loaded, so an exception frees it and `g`
        // keeps its previous graphic. Ownership is released only in the setter call; the other
        // cases follow the same pattern.
        auto bmp = std::make_unique<TBitmap>();
        if (const QByteArray d = binary("Bitmap.Data"); !d.isEmpty())
            load(*bmp, WithoutCount(d));
        // One case serves two types, and SetBitmap is not told which of them is meant. The type is
        // therefore saved and put back after the call.
        const TCellType type = g.CellType();
        g.SetBitmap(bmp.release(), transparent, hal, val);
        g.SetCellType(type);
        g.SetCellCreated(true);
        break;
    }
    case ctIcon: {
        auto icon = std::make_unique<TIcon>();
        if (const QByteArray d = binary("Icon.Data"); !d.isEmpty())
            load(*icon, d);
        g.SetIcon(icon.release(), hal, val);
        g.SetCellCreated(true);
        break;
    }
    case ctRadio: {
        auto items = std::make_unique<TStringList>();
        if (const TBinProperty *p = rec.Find(QStringLiteral("Strings.Strings"))) {
            if (p->Value.Type != vaList)
                throw EReadError(QStringLiteral("Invalid property value"));
            items->AddStrings(p->Value.List);
        }
        // CellBoolean carries the direction of a radio group and CellIndex its index. Both were
        // set by ApplyCellGraphic and are read before SetRadioGroup gets them back as arguments.
        const bool horizontal = g.CellBoolean();
        const int index = g.CellIndex();
        g.SetRadioGroup(items.release(), horizontal, index);
        break;
    }
    case ctPicture: {
        auto pic = std::make_unique<TPicture>();
        if (const QByteArray d = binary("Picture.Data"); !d.isEmpty())
            pic->SetGraphic(DecodePictureData(d));
        // SetPicture takes the index but has no parameter for the angle, so the angle is saved
        // here and set again afterwards.
        const int angle = g.CellAngle();
        const int index = g.CellIndex();
        g.SetPicture(pic.release(), transparent, TStretchMode::noStretch, index, hal, val);
        g.SetCellAngle(angle);
        g.SetCellCreated(true);
        break;
    }
    case ctFilePicture: {
        auto pic = std::make_unique<TFilePicture>();
        QString name;
        if (ReadText(rec.Find(QStringLiteral("Picture.Filename")), name)) {
            // The named file may not exist here; the name travels anyway.
            try {
                pic->SetFilename(name);
            } catch (const Exception &) {
            }
        }
        // Index and angle are handled as for ctPicture: one is passed along, the other is restored
        // after the call.
        const int angle = g.CellAngle();
        const int index = g.CellIndex();
        g.SetFilePicture(pic.release(), transparent, TStretchMode::noStretch, index, hal, val);
        g.SetCellAngle(angle);
        g.SetCellCreated(true);
        break;
    }
    default:
        break;
    }
}

} // namespace gridbin
