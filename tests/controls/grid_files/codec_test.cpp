// The text encodings of the grid's file formats and the binary record codec
// of its cell stream, byte for byte.

#include "controls/grid/files/formats/cell_stream/grid_bin_codec.h"
#include "controls/grid/files/formats/cell_stream/grid_bin_stream.h"
#include "controls/grid/files/formats/csv/grid_text_codes.h"

#include <gtest/gtest.h>

using namespace gridbin;
using namespace gridtext;

namespace {

// QByteArray::fromHex skips characters that are no hex digits, so the spaces in the tests' hex
// strings only group the bytes for the reader.
QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

TEST(GridTextCodes, QuotingRoundTrips)
{
    const QString aqb = QStringLiteral("a\"b");
    EXPECT_EQ(DoubleQuotes(aqb), QStringLiteral("a\"\"b"));
    EXPECT_EQ(UndoubleChar(QLatin1Char('"'), DoubleQuotes(aqb)), aqb);
    EXPECT_EQ(UndoubleChar(QLatin1Char('"'), QStringLiteral("a\"\"\"\"b")), QStringLiteral("a\"\"b"));
    // Pairs are taken from the left: of three quotes the first two become one and the odd third
    // stays as it is, which leaves two, the same result as for four.
    EXPECT_EQ(UndoubleChar(QLatin1Char('"'), QStringLiteral("a\"\"\"b")), QStringLiteral("a\"\"b"));

    QString ml = QStringLiteral("line1\r\nline2");
    CSVQuoteMultiLine(ml);
    EXPECT_EQ(ml, QStringLiteral("\"line1") + QChar(11) + QStringLiteral("line2\""));
    // CSVQuoteMultiLine changes its argument in place and adds the outer quotes. They are taken
    // off here because VTabToCRLF is only asked to turn character 11 back into CR LF.
    QString inner = ml.mid(1, ml.size() - 2);
    VTabToCRLF(inner);
    EXPECT_EQ(inner, QStringLiteral("line1\r\nline2"));
}

TEST(GridTextCodes, SingleCharPositions)
{
    struct Case
    {
        const char *Text;
        int Pos;
        int Count;
    };
    // Positions count from 1, and 0 means none. Delimiters side by side cancel in pairs: "a,,b"
    // has no single one, while in "a,,,b" the first two pair off and the third, at position 4,
    // counts. With several single ones the first is reported, as in "a,b,c".
    const Case cases[] = {
        {"a,b", 2, 1},     {"a,,b", 0, 0},      {"a,,,b", 4, 1}, {"a,b,c", 2, 2},
        {"abc", 0, 0},     {"ab,", 3, 1},       {",", 1, 1},     {"", 0, 0},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromLatin1(c.Text);
        EXPECT_EQ(SingleCharPos(QLatin1Char(','), t), c.Pos) << c.Text;
        EXPECT_EQ(CountSingleChars(QLatin1Char(','), t), c.Count) << c.Text;
    }
}

TEST(GridTextCodes, LineBreakEncodings)
{
    const QString two = QStringLiteral("a\r\nb");
    // The literal is split before the b because a hex escape takes every hex digit that follows:
    // \x08b would be one character.
    EXPECT_EQ(EncodeLineBreaks(two), QStringLiteral("a\x09\x08" "b"));
    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks(two), true), two);
    // With false, only the text before the first encoded line break comes back.
    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks(two), false), QStringLiteral("a"));
    // Only a text with CR is encoded; only one with character 8 decoded.
    EXPECT_EQ(EncodeLineBreaks(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    EXPECT_EQ(DecodeLineBreaks(QStringLiteral("a\tb"), true), QStringLiteral("a\tb"));
    // The CR makes this a text to encode, and then character 0 is written as character 1 as well.
    EXPECT_EQ(EncodeLineBreaks(QStringLiteral("a\r\n") + QChar(0)), QStringLiteral("a\x09\x08\x01"));

    EXPECT_EQ(TildeToLines(QStringLiteral("^")), QString());
    EXPECT_EQ(TildeToLines(QStringLiteral("a~b")), two);
    EXPECT_EQ(LinesToTilde(two), QStringLiteral("a~b"));
    EXPECT_EQ(LinesToBR(two), QStringLiteral("a<br>\nb"));
    EXPECT_EQ(CRLFToLF(two), QStringLiteral("a\nb"));
    // A TColor holds red in its lowest byte and HTML writes red first, so the bytes swap ends:
    // 0x563412 has red 12, green 34 and blue 56.
    EXPECT_EQ(ColorToHTMLHex(0x00563412), QStringLiteral("123456"));
    EXPECT_EQ(OemToString(StringToOem(QStringLiteral("Größe"))), QStringLiteral("Größe"));
}

TEST(GridBinCodec, CellRecordIsTheFortyEightByteGolden)
{
    // The signature is followed by the class name behind its length byte (0x0B is 11) and an empty
    // object name. Each property is a length, a name, a type byte and the value. The last two
    // zeros end the property list and the child list. QByteArrayLiteral takes its size from the
    // literal, so the zeros inside do not cut it short.
    const QByteArray expected = QByteArrayLiteral("TPF0\x0BTGridCellIO\x00\x03"
                                                  "Col\x02\x00\x03Row\x02\x00\x04"
                                                  "Cell\x06\x01"
                                                  "A\x07HasProp\x08\x00\x00");
    ASSERT_EQ(expected.size(), 48);
    EXPECT_EQ(EncodeCell(0, 0, QStringLiteral("A"), false), expected);
}

TEST(GridBinCodec, ValueTypes)
{
    struct Case
    {
        QString Text;
        TValueType Type;
    };
    // One length byte reaches 255 characters, so 300 need the long form. For the other texts the
    // smaller encoding is expected: "aé" takes 3 bytes in UTF-8 against 4 in UTF-16, "日本" 6
    // against 4. "é" takes 2 in both, and the tie goes to the wide string.
    const Case texts[] = {
        {QStringLiteral("abc"), vaString},
        {QStringLiteral("é"), vaWString},
        {QStringLiteral("aé"), vaUTF8String},
        {QString(300, QLatin1Char('x')), vaLString},
        {QString(255, QLatin1Char('x')), vaString},
        {QStringLiteral("日本"), vaWString},
    };
    for (const Case &c : texts)
        EXPECT_EQ(TextValueType(c.Text), c.Type) << c.Text.toStdString();

    TBinRecordWriter w(QStringLiteral("T"));
    // Integers take the smallest signed size that holds them, low byte first: 127 fits one byte,
    // -129 needs two (7f ff), and 40000 is past 32767 and so needs four (40 9c 00 00).
    w.Integer(QStringLiteral("a"), 127);
    w.Integer(QStringLiteral("b"), -129);
    w.Integer(QStringLiteral("c"), 40000);
    // 1.5 as an 80-bit number: the mantissa's top byte is c0, since the leading 1 is stored, and
    // the exponent is the bare bias 3fff.
    w.Extended(QStringLiteral("d"), 1.5);
    w.Set(QStringLiteral("e"), {QStringLiteral("fsBold")});
    // An empty text writes no property at all: the expected bytes have no "f", and five properties
    // are read back from six calls.
    w.Text(QStringLiteral("f"), QString());
    const QByteArray rec = w.Finish();
    const QByteArray expected = QByteArrayLiteral("TPF0\x01T\x00") + Hex("0161027f") + Hex("016203 7fff") +
                                Hex("016304 409c0000") + Hex("016405 00000000000000 c0ff3f") +
                                Hex("01650b 06") + "fsBold" + Hex("00") + Hex("0000");
    EXPECT_EQ(rec.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    qsizetype pos = 0;
    const TBinRecord back = ReadRecord(rec, pos);
    EXPECT_EQ(pos, rec.size());
    ASSERT_EQ(back.Properties.size(), 5u);
    EXPECT_EQ(back.Find(QStringLiteral("b"))->Value.Int, -129);
    EXPECT_EQ(back.Find(QStringLiteral("c"))->Value.Int, 40000);
    EXPECT_EQ(back.Find(QStringLiteral("d"))->Value.Float, 1.5);
    EXPECT_EQ(back.Find(QStringLiteral("e"))->Value.List, QStringList{QStringLiteral("fsBold")});
}

// Names (properties, identifiers, set members) hold at most 255 UTF-8 bytes:
// a longer one keeps the whole characters that fit, never half of one.
TEST(GridBinCodec, LongNamesAreCutBetweenCharacters)
{
    struct Case
    {
        QString Name;
        QString Back;
    };
    const QString e = QStringLiteral("\u00E9"), euro = QStringLiteral("\u20AC"), face = QStringLiteral("\U0001F600");
    const Case cases[] = {
        {QString(255, u'x'), QString(255, u'x')},
        {QString(256, u'x'), QString(255, u'x')},
        {e.repeated(127) + QStringLiteral("x"), e.repeated(127) + QStringLiteral("x")}, // 255 bytes
        {e.repeated(128), e.repeated(127)},               // 256: the last would be cut in two
        {QStringLiteral("x") + e.repeated(127), QStringLiteral("x") + e.repeated(127)},
        {euro.repeated(86), euro.repeated(85)},           // 258 bytes, 3 a character
        {face.repeated(64), face.repeated(63)},           // 256 bytes, 4 a character
        {QStringLiteral("ab") + face.repeated(64), QStringLiteral("ab") + face.repeated(63)},
    };
    // The same name goes in as class name, property name, identifier and set member, so all four
    // ways of writing a name must cut it at the same place.
    for (const Case &c : cases) {
        TBinRecordWriter w(c.Name);
        w.Integer(c.Name, 1);
        w.Ident(QStringLiteral("i"), c.Name);
        w.Set(QStringLiteral("s"), {c.Name});
        const QByteArray rec = w.Finish();
        qsizetype pos = 0;
        const TBinRecord back = ReadRecord(rec, pos);
        EXPECT_EQ(back.ClassName, c.Back) << c.Name.size();
        ASSERT_NE(back.Find(c.Back), nullptr) << c.Name.size();
        EXPECT_EQ(back.Find(QStringLiteral("i"))->Value.Text, c.Back) << c.Name.size();
        EXPECT_EQ(back.Find(QStringLiteral("s"))->Value.List, QStringList{c.Back}) << c.Name.size();
    }
}

TEST(GridBinCodec, ExtendedNumbersRoundTrip)
{
    // The 64-bit mantissa and wider exponent of the extended format hold every double exactly,
    // even 4.9e-324, the smallest above zero. The comparison therefore needs no tolerance.
    for (double v : {0.0, 1.5, -2.25, 1e300, -1e-300, 4.9e-324, 123456.789})
        EXPECT_EQ(DecodeExtended(EncodeExtended(v).constData()), v) << v;
}

TEST(GridBinCodec, TextsSurviveEveryValueType)
{
    // The 70000 characters are more than a two-byte length could count, and the closing character
    // 0 must come back as part of the text, not end it.
    for (const QString &t : {QStringLiteral("plain"), QStringLiteral("é"), QStringLiteral("aé€"),
                             QString(70000, QLatin1Char('y')), QStringLiteral("a\r\nb") + QChar(0)}) {
        const QByteArray rec = EncodeCell(3, 4, t, true);
        qsizetype pos = 0;
        const TBinRecord back = ReadRecord(rec, pos);
        EXPECT_EQ(back.Find(QStringLiteral("Cell"))->Value.Text, t);
    }
}

// Every cut of a record, and lengths that promise more than there is, raise
// the stream error and never read past the data.
TEST(GridBinCodec, TruncatedOrLyingRecordsRaise)
{
    const QByteArray rec = EncodeCell(1, 2, QStringLiteral("héllo wörld"), true);
    // The loop stops one short of the whole record, which is valid. Losing just the last closing
    // zero must already raise.
    for (qsizetype n = 0; n < rec.size(); ++n) {
        qsizetype pos = 0;
        const QByteArray cut = rec.left(n);
        EXPECT_THROW(ReadRecord(cut, pos), EReadError) << n;
    }
    // The length reads 0x7FFFFFFF, low byte first, with only three bytes left behind it.
    const QByteArray lying = QByteArrayLiteral("TPF0\x01T\x00\x01" "a") + Hex("0a ffffff7f 01") + Hex("0000");
    qsizetype pos = 0;
    EXPECT_THROW(ReadRecord(lying, pos), EReadError);
    // This length, 0x80000000, counts characters of two bytes. It is negative as a signed 32-bit
    // number and doubles to 0 in 32 bits, so a check made after such arithmetic would let it pass.
    const QByteArray wideLie = QByteArrayLiteral("TPF0\x01T\x00\x01" "a") + Hex("12 00000080") + Hex("0000");
    // ReadRecord starts at pos, so it is set back before each record, wherever the failed read
    // left it.
    pos = 0;
    EXPECT_THROW(ReadRecord(wideLie, pos), EReadError);
    const QByteArray badType = QByteArrayLiteral("TPF0\x01T\x00\x01" "a") + Hex("63") + Hex("0000");
    pos = 0;
    EXPECT_THROW(ReadRecord(badType, pos), EReadError);
    // After the empty object name and the empty property list, a 1 stands where the zero that ends
    // the child list belongs.
    const QByteArray child = QByteArrayLiteral("TPF0\x01T\x00\x00\x01");
    pos = 0;
    EXPECT_THROW(ReadRecord(child, pos), EReadError);
}

TEST(GridBinCodec, ColoursAreWrittenByNameWhenTheyHaveOne)
{
    QString ident;
    ASSERT_TRUE(ColorToIdent(clBtnFace, ident));
    EXPECT_EQ(ident, QStringLiteral("clBtnFace"));
    // Red is the low byte of a TColor, so 0x0000FF is red and not blue.
    ASSERT_TRUE(ColorToIdent(0x0000FF, ident));
    EXPECT_EQ(ident, QStringLiteral("clRed"));
    // clScrollBar and clBlack differ; 0 is clBlack, found first.
    ASSERT_TRUE(ColorToIdent(0, ident));
    EXPECT_EQ(ident, QStringLiteral("clBlack"));
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    TColor c = 0;
    ASSERT_TRUE(IdentToColor(QStringLiteral("clNone"), c));
    EXPECT_EQ(c, clNone);
}

} // namespace
