/*
 * Compares text or bytes and turns the first mismatch into a gtest failure message. Text is split
 * into lines with their ends kept apart, so a wrong line end is told from wrong content; bytes are
 * scanned to the first differing offset and shown as two hex windows. The golden file variants
 * load the expected side from disk, hand it to the in-memory comparison and add the path when that
 * fails.
 */
#include "support/golden.h"

#include <QFile>
#include <vector>

namespace {

struct TLine
{
    QString Text;
    QString End;   // "\r\n", "\n", "\r" or "" for the last line without an end
};

// Cuts the text at each line end and keeps that end beside the line, so no character is lost.
// "a\r\nb" gives "a" with CR LF and "b" with no end. Empty text gives no lines, and a text that
// stops with a line end gets no extra empty line after it.
std::vector<TLine> SplitLines(const QString &text)
{
    std::vector<TLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        TLine line{text.mid(start, i - start), QString(c)};
        // CR followed by LF is one line end; without the extra step past the LF it would count as
        // a second, empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            line.End = QStringLiteral("\r\n");
            ++i;
        }
        lines.push_back(line);
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back({text.mid(start), QString()});
    return lines;
}

// Shows control characters so that tabs and stray blanks are visible.
std::string Visible(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // Tab is tested first because it is also below 0x20 and would otherwise come out as \x09.
        if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return ('"' + out + '"').toStdString();
}

std::string EndName(const QString &end)
{
    if (end == QLatin1String("\r\n"))
        return "CR LF";
    if (end == QLatin1String("\n"))
        return "LF";
    if (end == QLatin1String("\r"))
        return "CR";
    return "none (end of text)";
}

// Prints the bytes from `from` up to but excluding `to`, with the one at `mark` in brackets. Both
// formats are four characters wide, so the expected and actual windows line up in columns. A
// window reaching past the data ends in "<end>", which shows where the shorter side stops.
std::string HexWindow(const QByteArray &data, qsizetype from, qsizetype to, qsizetype mark)
{
    std::string out;
    char buf[8];
    for (qsizetype i = from; i < to && i < data.size(); ++i) {
        // The cast keeps bytes from 0x80 up at two digits; a negative char would be widened to
        // eight.
        snprintf(buf, sizeof buf, i == mark ? "[%02X]" : " %02X ", static_cast<unsigned char>(data.at(i)));
        out += buf;
    }
    if (to > data.size())
        out += " <end>";
    return out;
}

bool ReadFile(const QString &path, QByteArray &data)
{
    QFile file(path);
    // Opened without the Text flag, so CR LF reaches the comparison untranslated. An empty file
    // still counts as read; only a failed open returns false.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

} // namespace

::testing::AssertionResult TextEquals(const QString &expected, const QString &actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const std::vector<TLine> want = SplitLines(expected);
    const std::vector<TLine> got = SplitLines(actual);
    // Runs to the longer side's length, so the two checks for an exhausted side must come before
    // both vectors are indexed. Content is compared before line ends, so a line differing in both
    // is reported by its content.
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string where = "first difference at line " + std::to_string(i + 1) + "\n";
        if (i >= got.size())
            return ::testing::AssertionFailure() << where << "  expected: " << Visible(want[i].Text)
                                                 << "\n  actual:   <end of text>";
        if (i >= want.size())
            return ::testing::AssertionFailure() << where << "  expected: <end of text>\n  actual:   "
                                                 << Visible(got[i].Text);
        if (want[i].Text != got[i].Text)
            return ::testing::AssertionFailure() << where << "  expected: " << Visible(want[i].Text)
                                                 << "\n  actual:   " << Visible(got[i].Text);
        if (want[i].End != got[i].End)
            return ::testing::AssertionFailure() << where << "  line end: expected " << EndName(want[i].End)
                                                 << ", actual " << EndName(got[i].End);
    }
    return ::testing::AssertionFailure() << "texts differ";   // not reached: equal lines mean equal texts
}

::testing::AssertionResult BytesEqual(const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    // If one array is a prefix of the other, this stops at the shorter size: 4 bytes against the
    // same 4 plus 2 more gives offset 4.
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    // Eight bytes of context before the difference, cut off at the start of the data: offset 20
    // shows 12 to 27, offset 3 shows 0 to 10.
    const qsizetype from = at >= 8 ? at - 8 : 0;
    const qsizetype to = at + 8;
    char offset[48]; // room for the widest long long and its hexadecimal form
    snprintf(offset, sizeof offset, "%lld (0x%llX)", static_cast<long long>(at), static_cast<unsigned long long>(at));
    return ::testing::AssertionFailure() << "first difference at offset " << offset << " (sizes: expected "
                                         << expected.size() << ", actual " << actual.size() << ")\n"
                                         << "  expected: " << HexWindow(expected, from, to, at) << "\n"
                                         << "  actual:   " << HexWindow(actual, from, to, at);
}

::testing::AssertionResult TextMatchesGoldenFile(const QString &goldenPath, const QString &actual)
{
    QByteArray data;
    if (!ReadFile(goldenPath, data))
        return ::testing::AssertionFailure() << "cannot read golden file " << goldenPath.toStdString();
    ::testing::AssertionResult result = TextEquals(QString::fromUtf8(data), actual);
    // Streaming into the result appends to the message already there, so the path follows the
    // difference.
    if (!result)
        result << "\n  golden file: " << goldenPath.toStdString();
    return result;
}

::testing::AssertionResult BytesMatchGoldenFile(const QString &goldenPath, const QByteArray &actual)
{
    QByteArray data;
    if (!ReadFile(goldenPath, data))
        return ::testing::AssertionFailure() << "cannot read golden file " << goldenPath.toStdString();
    ::testing::AssertionResult result = BytesEqual(data, actual);
    if (!result)
        result << "\n  golden file: " << goldenPath.toStdString();
    return result;
}
