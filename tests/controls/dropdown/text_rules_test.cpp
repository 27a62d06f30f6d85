// The drop-down edits' text rules: number classification, formatting by
// type and precision, typed characters, caret limits and pastes.

#include "controls/editors/dropdown/dropdown_text.h"
#include "controls/proper_case.h"

#include "platform/rtl/formatsettings.h"

#include <gtest/gtest.h>

namespace {

// The number texts in this file are written for these separators: a dot for decimals and a comma
// for thousands, as in "1,234.5".
TFormatSettings Dot()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    return s;
}

// The raw text with "|" at the caret (or "[...]" around the selection).
QString Show(const TDropDownTextRules &r)
{
    QString s = r.Raw();
    if (r.SelLength() > 0) {
        // The closing bracket goes in first. Inserting "[" before it would shift the end position
        // by one. For "abc" with start 1 and length 2 this gives "abc]" and then "a[bc]".
        s.insert(r.SelStart() + r.SelLength(), u']');
        s.insert(r.SelStart(), u'[');
    } else {
        s.insert(r.SelStart(), u'|');
    }
    return s;
}

// Sets "ab|c" or "a[bc]" style states.
void Put(TDropDownTextRules &r, const QString &marked)
{
    // The text must hold either one "|" or a "[" with a later "]". The marks are removed as they
    // are found, so the positions count in the raw text: "a[bc]" gives start 1, then "abc]" has
    // its bracket at 3, and the length is 2.
    QString raw = marked;
    int start = int(raw.indexOf(u'|'));
    int length = 0;
    if (start >= 0) {
        raw.remove(start, 1);
    } else {
        start = int(raw.indexOf(u'['));
        raw.remove(start, 1);
        const int end = int(raw.indexOf(u']'));
        raw.remove(end, 1);
        length = end - start;
    }
    r.SetState(raw, start, length);
}

TEST(DropDownText, ClassifyNumberText)
{
    FormatSettingsGuard guard(Dot());
    // As the cases show, 0 is a whole number with an optional minus, 1 a number with decimal or
    // well-placed thousand separators, 5 a text of hex digits, and 2 the rest, including the empty
    // text. Plain digits count as 0 before hex is considered, and "1e400" is 5 because "e" is a
    // hex digit.
    const struct { const char *text; int kind; } cases[] = {
        {"12", 0}, {"-12", 0}, {"1.5", 1}, {"1,234.5", 1}, {"1A", 5}, {"ff", 5}, {"--1", 2}, {"", 2},
        {"1.2.3", 2}, {",123", 2}, {"1,2,3", 2}, {"1,234,567", 1}, {"abc", 5}, {"12a", 5}, {"1.5x", 2},
        {"nan", 2}, {"inf", 2}, {"1e400", 5}, {"1 000", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassifyNumberText(QString::fromLatin1(c.text)), c.kind) << c.text;
    // The decimal separator is the locale's.
    TFormatSettings comma = Dot();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    // Nested inside the first guard and destroyed before it, since locals go in reverse order.
    // With the separators swapped, "1,2,3" now fails for its two decimal separators.
    FormatSettingsGuard g2(comma);
    EXPECT_EQ(ClassifyNumberText(QStringLiteral("1,2,3")), 2);
    EXPECT_EQ(ClassifyNumberText(QStringLiteral("1.2.3")), 2) << "thousand separators too close";
    EXPECT_EQ(ClassifyNumberText(QStringLiteral("1.234,5")), 1);
}

TEST(DropDownText, HexAndCaseHelpers)
{
    EXPECT_EQ(HexToInt(QStringLiteral("ff")), 255);
    // 1 * 16 + 0 = 16: an invalid character still takes up a digit's place.
    EXPECT_EQ(HexToInt(QStringLiteral("1G")), 16) << "other characters count as 0";
    // Past 64 bits the high digits fall off instead of overflowing.
    EXPECT_EQ(HexToInt(QStringLiteral("1FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(CaseFold(QStringLiteral("abc"), true), QStringLiteral("abc"));
    EXPECT_EQ(CaseFold(QStringLiteral("abc"), false), QStringLiteral("ABC"));
    EXPECT_EQ(ProperCase(QStringLiteral("hELLO wORLD")), QStringLiteral("Hello World"));
}

// Setting a text or a value goes through the formatting of the edit type. Each block uses a fresh
// object, so type, precision and text do not leak from one to the next.
TEST(DropDownText, SetTextAndValuesByType)
{
    FormatSettingsGuard guard(Dot());
    TDropDownTextRules money;
    money.SetEditType(etMoney);
    money.SetPrecision(2);
    money.SetFloatValue(1234567.5);
    EXPECT_EQ(money.Raw(), QStringLiteral("1,234,567.50"));
    EXPECT_DOUBLE_EQ(money.GetFloatValue(), 1234567.5);
    EXPECT_TRUE(money.Modified);
    // An integer gets the same precision as a float, hence the ".00", and the minus stays in front
    // of the grouped digits.
    money.SetIntValue(-9876543);
    EXPECT_EQ(money.Raw(), QStringLiteral("-9,876,543.00"));

    TDropDownTextRules numeric;
    numeric.SetEditType(etNumeric);
    numeric.SetText(QString());
    EXPECT_EQ(numeric.Raw(), QStringLiteral("0"));
    numeric.SetPrecision(3);
    EXPECT_EQ(numeric.Precision(), 0) << "precision belongs to string, float and money edits";

    TDropDownTextRules fl;
    fl.SetEditType(etFloat);
    fl.SetPrecision(2);
    // "Error" is shown as it stands in a float edit, whereas "inf" further down is replaced by the
    // formatted zero.
    fl.SetText(QStringLiteral("Error"));
    EXPECT_EQ(fl.Raw(), QStringLiteral("Error"));
    fl.SetText(QStringLiteral("3.14159"));
    EXPECT_EQ(fl.Raw(), QStringLiteral("3.14"));
    // The old text is the formatted one, not the "3.14159" that was passed in.
    EXPECT_EQ(fl.OldText(), QStringLiteral("3.14"));
    // NaN and infinity are refused; the text stays.
    fl.SetFloatValue(std::numeric_limits<double>::quiet_NaN());
    fl.SetFloatValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(fl.Raw(), QStringLiteral("3.14"));
    fl.SetText(QStringLiteral("inf"));
    EXPECT_EQ(fl.Raw(), QStringLiteral("0.00")) << "a text that is no number reads as 0";

    TDropDownTextRules hex;
    hex.SetEditType(etHex);
    hex.SetText(QStringLiteral("ff"));
    EXPECT_EQ(hex.Raw(), QStringLiteral("FF"));
    EXPECT_DOUBLE_EQ(hex.GetFloatValue(), 255);
    // The largest signed 64-bit value is used in place of one that does not fit; converting 1e300
    // directly to an integer would be undefined in C++.
    hex.SetFloatValue(1e300);
    EXPECT_EQ(hex.Raw(), QStringLiteral("7FFFFFFFFFFFFFFF")) << "past 64 bits the value stops at the end";

    // Prefix and suffix stay around the value.
    TDropDownTextRules pre;
    pre.Prefix = QStringLiteral("$ ");
    pre.Suffix = QStringLiteral(" kg");
    // Raw() includes prefix and suffix, GetText() does not. Caret and selection positions refer to
    // the raw text.
    pre.SetEditType(etNumeric);
    pre.SetText(QStringLiteral("12"));
    EXPECT_EQ(pre.Raw(), QStringLiteral("$ 12 kg"));
    EXPECT_EQ(pre.GetText(), QStringLiteral("12"));

    // Switching the type repairs a text the type cannot hold.
    TDropDownTextRules sw;
    // The text has to be set before the type here, while the object still holds plain strings, so
    // that the switch meets a text it must replace.
    sw.SetText(QStringLiteral("hello"));
    sw.SetEditType(etNumeric);
    EXPECT_EQ(sw.Raw(), QStringLiteral("0"));
}

// Each case puts a marked text in place, types one character and compares text and caret together.
// A refused character shows as an unchanged state.
TEST(DropDownText, TypedCharactersByType)
{
    FormatSettingsGuard guard(Dot());
    struct Case {
        TDropDownEditType type;
        int precision;
        bool isSigned;
        const char *before;
        char16_t typed;
        const char *after;
    };
    // A full fraction is overtyped, not extended: with two decimals "1.|25" plus 7 gives "1.7|5",
    // and at the end of "1.25" the 3 is refused. A decimal separator typed in front of the
    // existing one just moves the caret past it. In an empty float edit it gets a leading 0. Hex
    // digits keep the case they were typed in, unlike a text set through SetText.
    const Case cases[] = {
        // Sign toggles in a signed numeric edit; over a selected text it stands alone.
        {etNumeric, 0, true, "12|", u'-', "-12|"},
        {etNumeric, 0, true, "-12|", u'-', "12|"},
        {etNumeric, 0, true, "[12]", u'-', "-|"},
        {etNumeric, 0, false, "12|", u'-', "12|"},
        {etNumeric, 0, false, "12|", u'a', "12|"},
        {etNumeric, 0, false, "1|2", u'5', "15|2"},
        // Float with two decimals.
        {etFloat, 2, false, "|", u'.', "0.|"},
        {etFloat, 2, false, "1.25|", u'3', "1.25|"},
        {etFloat, 2, false, "1.|25", u'7', "1.7|5"},
        {etFloat, 2, false, "1|.2", u'.', "1.|2"},
        {etFloat, 0, false, "1|", u'.', "1|"},
        {etFloat, 2, false, "1,2|34", u',', "1,2|34"},
        {etFloat, 2, false, "1,234|", u',', "1,234,|"},
        {etFloat, 2, false, "12|", u'x', "12|"},
        // Money: thousand separators follow the typing.
        {etMoney, 2, false, "1234|", u'5', "12,345|"},
        {etMoney, 2, false, "1,234.|00", u'.', "1,234.|00"},
        {etMoney, 2, false, "12|", u',', "12|"},
        // Other types.
        {etUppercase, 0, false, "a|", u'b', "aB|"},
        {etLowerCase, 0, false, "A|", u'B', "Ab|"},
        {etMixedCase, 0, false, "hello|", u' ', "Hello |"},
        {etHex, 0, false, "F|", u'g', "F|"},
        {etHex, 0, false, "F|", u'a', "Fa|"},
        {etAlphaNumeric, 0, false, "a|", u'-', "a|"},
        {etRange, 0, false, "1-|", u',', "1-|"},
        {etRange, 0, false, "1|", u';', "1;|"},
    };
    for (const Case &c : cases) {
        TDropDownTextRules r;
        r.SetEditType(c.type);
        r.SetPrecision(c.precision);
        r.Signed = c.isSigned;
        // Put comes last because changing the type can rewrite a text that the type cannot hold.
        Put(r, QString::fromLatin1(c.before));
        r.TypeChar(QChar(c.typed));
        EXPECT_EQ(Show(r), QString::fromLatin1(c.after))
            << "type " << int(c.type) << " " << c.before << " + " << char(c.typed);
    }
}

// The raw text is "<ab>", so the value lies between positions 1 and 3. Those two positions are
// where the caret has to stop.
TEST(DropDownText, PrefixAndSuffixHoldTheCaret)
{
    TDropDownTextRules r;
    r.Prefix = QStringLiteral("<");
    r.Suffix = QStringLiteral(">");
    r.SetText(QStringLiteral("ab"));
    r.SetSelection(1, 0);
    EXPECT_FALSE(r.TypeChar(QChar(8))) << "Backspace does not eat the prefix";
    // Drop means the key is swallowed, Handled that the rules have moved the caret themselves, and
    // Pass that the caller carries out the key, as the Delete check below does with DeleteForward.
    EXPECT_EQ(r.KeyDown(0x25, false), TDropDownTextRules::TKeyResult::Drop) << "Left stops at the prefix";
    r.SetSelection(3, 0);
    EXPECT_EQ(r.KeyDown(0x27, false), TDropDownTextRules::TKeyResult::Drop) << "Right stops at the suffix";
    EXPECT_EQ(r.KeyDown(0x2E, false), TDropDownTextRules::TKeyResult::Drop) << "Delete keeps the suffix";
    r.SetSelection(0, 0);
    EXPECT_EQ(r.KeyDown(0x23, false), TDropDownTextRules::TKeyResult::Handled);
    EXPECT_EQ(r.SelStart(), 3) << "End goes to the end of the value";
    EXPECT_EQ(r.KeyDown(0x24, true), TDropDownTextRules::TKeyResult::Handled);
    EXPECT_EQ(r.SelStart(), 1);
    EXPECT_EQ(r.SelLength(), 2) << "Shift+Home selects the value";
    // Neither Delete in the prefix nor typing over a selection that reaches
    // into prefix and suffix eats them.
    r.SetSelection(0, 0);
    // The caret stands before the prefix, yet it is the "a" that goes: the deletion is moved to
    // the first character of the value.
    if (r.KeyDown(0x2E, false) == TDropDownTextRules::TKeyResult::Pass)
        r.DeleteForward();
    EXPECT_EQ(r.Raw(), QStringLiteral("<b>"));
    // The raw text is "<b>" by now, so a length of 4 also reaches past its end. The selection is
    // cut down to the value and "z" replaces just the "b".
    r.SetSelection(0, 4);
    r.TypeChar(u'z');
    EXPECT_EQ(r.Raw(), QStringLiteral("<z>"));
    r.SetSelection(0, 3);
    r.TypeChar(QChar(8));
    EXPECT_EQ(r.Raw(), QStringLiteral("<>"));
}

// The limit of 3 applies to the digits before the separator. "123.40" is six characters long and
// still allowed, while a fourth digit before the point is not.
TEST(DropDownText, LengthLimitCountsDigitsBeforeTheSeparator)
{
    FormatSettingsGuard guard(Dot());
    TDropDownTextRules r;
    r.SetEditType(etFloat);
    r.SetPrecision(2);
    r.LengthLimit = 3;
    Put(r, QStringLiteral("123|.00"));
    EXPECT_FALSE(r.TypeChar(u'4'));
    Put(r, QStringLiteral("123.|00"));
    // The 4 overtypes the first decimal, so ".00" becomes ".40" and the fraction keeps its two
    // digits.
    EXPECT_TRUE(r.TypeChar(u'4')) << "the fraction is not limited";
    EXPECT_EQ(r.Raw(), QStringLiteral("123.40"));
}

TEST(DropDownText, PastesByType)
{
    FormatSettingsGuard guard(Dot());
    const struct {
        TDropDownEditType type;
        bool isSigned;
        const char *clip;
        bool accepted;
        const char *after;
    } cases[] = {
        {etNumeric, false, "12a", false, "7"},
        {etNumeric, false, "-5", false, "7"},
        {etNumeric, true, "-5", true, "-57"},
        {etNumeric, false, "12", true, "127"},
        {etFloat, false, "2.5", false, "7"},
        {etFloat, false, "25", true, "257"},
        {etFloat, false, "nan", false, "7"},
        {etHex, false, "A", false, "7"},
        {etUppercase, false, "ab", true, "AB7"},
        {etAlphaNumeric, false, "a-b", false, "7"},
    };
    for (const auto &c : cases) {
        TDropDownTextRules r;
        r.SetEditType(c.type);
        r.Signed = c.isSigned;
        // The paste goes in before the 7, which is why "12" gives "127". A refused paste must
        // leave exactly "7", with no part of the clipboard inserted.
        r.SetPlainText(QStringLiteral("7"));
        EXPECT_EQ(r.Paste(QString::fromLatin1(c.clip)), c.accepted) << c.clip;
        EXPECT_EQ(r.Raw(), QString::fromLatin1(c.after)) << c.clip;
    }
    // A number past the double range is refused rather than read as 0.
    TDropDownTextRules big;
    big.SetEditType(etFloat);
    big.SetPrecision(2);
    big.SetText(QStringLiteral("1"));
    // 400 nines are far beyond the largest double, about 1.8e308.
    EXPECT_FALSE(big.Paste(QString(400, u'9')));
    EXPECT_EQ(big.Raw(), QStringLiteral("1.00"));
    // A megabyte of text: pasted into a string edit, refused by a numeric one,
    // refused by a string edit with a maximum length.
    const QString mega(1 << 20, u'x');
    TDropDownTextRules s;
    EXPECT_TRUE(s.Paste(mega));
    EXPECT_EQ(s.Raw().size(), mega.size());
    TDropDownTextRules n;
    n.SetEditType(etNumeric);
    EXPECT_FALSE(n.Paste(mega));
    TDropDownTextRules limited;
    limited.MaxLength = 10;
    // A text that is too long is refused whole, not cut to the first ten characters, so the edit
    // stays empty.
    EXPECT_FALSE(limited.Paste(mega));
    EXPECT_TRUE(limited.Raw().isEmpty());
}

TEST(DropDownText, MoneyKeepsEveryTypedDigit)
{
    FormatSettingsGuard guard(Dot());
    TDropDownTextRules r;
    r.SetEditType(etMoney);
    r.SetPrecision(2);
    r.SetText(QString());
    // Selects the first character so that the first typed digit replaces it instead of standing
    // beside it.
    r.SetSelection(0, 1);
    for (QChar c : QStringLiteral("12345678901234567890"))
        r.TypeChar(c);
    // 20 digits and 6 separators make the 26 characters compared. The number is too long for a
    // double to keep each digit and too large for a signed 64-bit integer, so regrouping must work
    // on the text and not on a converted value.
    EXPECT_EQ(r.GetText().left(26), QStringLiteral("12,345,678,901,234,567,890"));
}

} // namespace
