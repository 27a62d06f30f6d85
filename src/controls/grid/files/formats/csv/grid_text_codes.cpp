/*
 * Converts texts between their in-memory form and the forms used in files by substituting
 * characters, and finds quote characters that stand unpaired. Most conversions come in opposite
 * pairs, one applied on the way out and the other on the way back. Several first test for the
 * character that matters and return the input itself when it is absent, which under Qt's implicit
 * sharing copies no characters.
 */
#include "controls/grid/files/formats/csv/grid_text_codes.h"

#include "platform/rtl/codepage.h"

namespace gridtext {

QString DoubleQuotes(const QString &text)
{
    if (!text.contains(QLatin1Char('"')))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        out += c;
        if (c == QLatin1Char('"'))
            out += c;
    }
    return out;
}

QString UndoubleChar(QChar q, const QString &text)
{
    if (!text.contains(q))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skipping the partner keeps it from starting a pair of its own, so four q give two and
        // three give two.
        if (text[i] == q && i + 1 < text.size() && text[i + 1] == q)
            ++i;
    }
    return out;
}

// Quotes inside the text are not doubled here. DoubleQuotes has to run before this, as afterwards
// it would double the enclosing pair too.
void CSVQuoteMultiLine(QString &text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar(11)));
    text = QLatin1Char('"') + text + QLatin1Char('"');
}

void VTabToCRLF(QString &text)
{
    if (text.contains(QChar(11)))
        text.replace(QChar(11), QStringLiteral("\r\n"));
}

int SingleCharPos(QChar q, const QString &text)
{
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == q) {
            ++run;
            // A q in last place is reported whatever the length of its run: a"" gives 3.
            if (i == text.size() - 1)
                return int(i + 1);
        } else {
            // An even run is made of doubled characters and is passed over: in a""b"c the pair is
            // skipped and the result is 5.
            if (run % 2 == 1)
                return int(i); // 1-based position of the run's last character
            run = 0;
        }
    }
    return 0;
}

int CountSingleChars(QChar q, const QString &text)
{
    int count = 0;
    QString rest = text;
    for (;;) {
        const int p = SingleCharPos(q, rest);
        if (p == 0)
            return count;
        ++count;
        // p is at least 1, so the rest shrinks each time and the loop ends.
        rest = rest.mid(p);
    }
}

int CountChar(QChar c, const QString &text) { return int(text.count(c)); }

QString EncodeLineBreaks(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    // Each substitution is one character for one, so length and positions stay the same.
    for (QChar &c : out) {
        if (c == QLatin1Char('\r'))
            c = QChar(9);
        else if (c == QLatin1Char('\n'))
            c = QChar(8);
        else if (c == QChar(0))
            c = QChar(1);
    }
    return out;
}

QString DecodeLineBreaks(const QString &text, bool allLines)
{
    if (!text.contains(QChar(8)))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (c == QChar(9))
            c = QLatin1Char('\r');
        else if (c == QChar(8))
            c = QLatin1Char('\n');
        else if (c == QChar(1))
            c = QChar(0);
    }
    if (allLines)
        return out;
    // The cut falls before the first CR, so it must follow the decoding above.
    const qsizetype cr = out.indexOf(QLatin1Char('\r'));
    return cr < 0 ? out : out.left(cr);
}

QString LinesToTilde(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // CR alone yields the tilde, so a CR LF pair gives one, not two.
        if (c == QLatin1Char('\r'))
            out += QLatin1Char('~');
        else if (c != QLatin1Char('\n'))
            out += c;
    }
    return out;
}

QString TildeToLines(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('~'), QStringLiteral("\r\n"));
    // Only an input of "^" alone can match, since the replacement adds nothing but CR LF.
    return out == QStringLiteral("^") ? QString() : out;
}

QString LinesToBR(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    // The LF of a pair stays behind the tag.
    out.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return out;
}

QString CRLFToLF(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString ColorToHTMLHex(TColor color)
{
    // Red is the lowest byte: 0x00112233 gives "332211". The top byte is ignored.
    const auto v = static_cast<std::uint32_t>(color);
    return QStringLiteral("%1%2%3")
        .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The OEM form is kept in a text of one character per OEM byte, as the
// delimited-file code works on texts throughout.
QString StringToOem(const QString &text) { return QString::fromLatin1(EncodeOem(text)); }
// Expects characters up to 255, one per OEM byte.
QString OemToString(const QString &text) { return DecodeOem(text.toLatin1()); }

} // namespace gridtext
