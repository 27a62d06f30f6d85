// Rich cell texts: the RTF reader the grid's rich edit loads a cell with, and
// the writer it saves with. The input is the cell's bytes. Invariants:
//  - every call returns: no exception, no read outside the bytes;
//  - refused RTF shows as its own bytes (Windows-1252), cut to the plain
//    limit, so a hostile cell still paints as text;
//  - what was read writes out as 7-bit ASCII RTF that reads back accepted,
//    with the same text;
//  - the cell form carries the written bytes unchanged;
//  - read under the limits of a paint, the bytes either show as plain text
//    (as refused RTF does) or as the document read without them shows
//    (pictures aside, which a paint keeps at their shown size, only as far
//    as the cell shows them), and draws into a cell;
//  - read as a paint reads, cut at its limits, the document holds no more
//    characters than the limit and its text is the start of the full
//    read's (table and paragraph marks aside).

#include "controls/grid/files/rtf_codec.h"
#include "platform/rtl/codepage.h"

#include "offscreen_app.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace rich_cell_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "rich cell invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}



// The text as the document keeps it, paragraph ends as line feeds.
QString Raw(const QTextDocument &doc) { return doc.toRawText().replace(QChar(0x2029), u'\n'); }

} // namespace

extern "C" int LW_FUZZ_INIT(rich_cell)(int *argc, char ***argv)
{
    TOffscreenApp<QGuiApplication>::Start(argc, argv);
    TOffscreenApp<QGuiApplication>::EndAtExit();
    return 0;
}

extern "C" int LW_FUZZ_TEST(rich_cell)(const uint8_t *data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument plain;
    plain.setPlainText(DecodeAnsi(bytes.left(rtf::MaxPlainChars)));
    QTextDocument doc;
    const bool read = rtf::ReadRtf(bytes, doc);
    if (!read && Raw(doc) != Raw(plain))
        Fail("refused RTF does not show as its text", Raw(doc));
    rtf::TReadLimits limits;
    limits.Bytes = 4096;
    limits.Pieces = 16;
    limits.ShownSizePictures = true;
    // Pictures kept only as far as a small cell shows them.
    limits.ShownArea = QSize(24, 16);
    QTextDocument painted;
    if (rtf::ReadRtf(bytes, painted, limits)) {
        const auto text = [](const QTextDocument &d) { return Raw(d).remove(QChar::ObjectReplacementCharacter); };
        if (!read || text(painted) != text(doc))
            Fail("a read under limits shows what the full read does not", Raw(painted));
        // Drawn as a cell draws it, its pictures as kept.
        rtf::DrawPicturesAsKept(painted);
        painted.setTextWidth(24);
        QImage cell(24, 16, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::white);
        QPainter p(&cell);
        painted.drawContents(&p, QRectF(0, 0, 24, 16));
    } else if (Raw(painted) != Raw(plain)) {
        Fail("refused under limits, RTF does not show as its text", Raw(painted));
    }
    // Cut at the limits of a paint: the document's start.
    rtf::TReadLimits cut;
    cut.Pieces = 16;
    cut.Characters = 64;
    cut.CutAtLimits = true;
    QTextDocument start;
    rtf::TReadReport report;
    if (rtf::ReadRtf(bytes, start, cut, &report)) {
        if (report.Characters > cut.Characters)
            Fail("a cut read took characters past its limit");
        if (!report.TextCut && !read)
            Fail("a read under limits accepts what the full read refuses", Raw(start));
        // Only the characters of text, in order.
        const auto letters = [](const QTextDocument &d) {
            QString s = d.toRawText();
            s.removeIf([](QChar c) {
                return c.unicode() < 0x20 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator
                       || c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
            });
            return s;
        };
        if (read && !letters(doc).startsWith(letters(start)))
            Fail("a document cut at its limits is not its start", Raw(start));
    }
    if (!read)
        return 0;
    const QByteArray out = rtf::WriteRtf(doc);
    for (char ch : out)
        if (uchar(ch) >= 0x80)
            Fail("written RTF is not ASCII", QString::fromLatin1(out));
    if (rtf::CellBytes(rtf::BytesToCell(out)) != out)
        Fail("the cell form changed the written bytes");
    QTextDocument back;
    if (!rtf::ReadRtf(out, back))
        Fail("written RTF is refused", QString::fromLatin1(out));
    // Control characters other than tab are not written: compare without them.
    auto printable = [](QString s) {
        s.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; });
        return s;
    };
    if (printable(Raw(back)) != printable(Raw(doc)))
        Fail("the text changed through writing", Raw(doc) + QStringLiteral(" | ") + Raw(back));
    return 0;
}

} // namespace rich_cell_fuzz
