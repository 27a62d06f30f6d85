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
//    read's (table and paragraph marks aside); where a table merges cells,
//    place by place (see Places);
//  - a cell text (the bytes as UTF-8, so that wide characters come in) read
//    in place reads as its bytes made whole do, whole and cut;
//  - no byte of a picture's compressed text or colour profile chunks
//    reaches a decoder, reading, painting or writing.

#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "platform/gfx/picture_decode.h"
#include "platform/rtl/codepage.h"

#include "offscreen_app.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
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

// Only the characters of text, in order.
QString Letters(QString s)
{
    s.removeIf([](QChar c) {
        return c.unicode() < 0x20 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator
               || c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
    });
    return s;
}

// The text of a document place by place: each run of paragraphs between
// tables, and each table cell (its rows and columns, spans and the places
// inside it), named by where it stands.
struct TPlace {
    QString Name;
    QString Letters;
    QString Spans; // of the cells it is in, outermost first, where one spans more than one
};

template <typename TIt>
void Places(TIt it, const QString &name, std::vector<TPlace> &out)
{
    QString text;
    int runs = 0, tables = 0;
    for (; !it.atEnd(); ++it) {
        if (const QTextBlock block = it.currentBlock(); block.isValid()) {
            text += block.text();
            continue;
        }
        out.push_back({name + QStringLiteral("/p%1").arg(runs++), Letters(text), QString()});
        text.clear();
        const auto *table = qobject_cast<const QTextTable *>(it.currentFrame());
        const QString tableName = name + QStringLiteral("/t%1").arg(tables++);
        if (!table) {
            Places(it.currentFrame()->begin(), tableName, out);
            continue;
        }
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QString cellName = tableName + QStringLiteral("/%1,%2").arg(r).arg(c);
                const size_t first = out.size();
                Places(cell.begin(), cellName, out);
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    for (size_t k = first; k < out.size(); ++k)
                        out[k].Spans.prepend(QStringLiteral("%1x%2 ").arg(cell.rowSpan()).arg(cell.columnSpan()));
            }
    }
    out.push_back({name + QStringLiteral("/p%1").arg(runs), Letters(text), QString()});
}

std::vector<TPlace> Places(const QTextDocument &doc)
{
    std::vector<TPlace> out;
    Places(doc.rootFrame()->begin(), QString(), out);
    return out;
}

// A picture's compressed text and colour profile chunks reach no decoder
// (libpng inflates each to megabytes before any pixel), checked when the
// input's reads and writes are done.
struct TNoMetadataHanded
{
    std::uint64_t Handed = PictureMetadataBytesHanded();
    ~TNoMetadataHanded()
    {
        if (PictureMetadataBytesHanded() != Handed)
            Fail("compressed text or a colour profile reached a decoder");
    }
};

} // namespace

extern "C" int LW_FUZZ_INIT(rich_cell)(int *argc, char ***argv)
{
    TOffscreenApp<QGuiApplication>::Start(argc, argv);
    TOffscreenApp<QGuiApplication>::EndAtExit();
    return 0;
}

extern "C" int LW_FUZZ_TEST(rich_cell)(const uint8_t *data, size_t size)
{
    const TNoMetadataHanded metadata;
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
        // Merged cells take in the text of the cells they cover, a merge down
        // before the rest of the row above: a row merged into the one above
        // and cut puts its cut cell's text before that row's later cells,
        // where the whole read has the cell's full text. So with merges the
        // text is compared place by place, each place of the cut read the
        // start of the same place of the full read. A place that the two
        // merge differently is left out: the row was cut before its
        // definition's end (a nested row is defined after its cells, a row
        // may be defined again before its end, a merge reaches cells not
        // read yet), and which cells it takes in is not known at the cut.
        const std::vector<TPlace> full = read ? Places(doc) : std::vector<TPlace>();
        const std::vector<TPlace> cutPlaces = read ? Places(start) : std::vector<TPlace>();
        const auto merged = [](const std::vector<TPlace> &places) {
            return std::any_of(places.begin(), places.end(), [](const TPlace &p) { return !p.Spans.isEmpty(); });
        };
        if (read && !merged(full) && !merged(cutPlaces)) {
            if (!Letters(doc.toRawText()).startsWith(Letters(start.toRawText())))
                Fail("a document cut at its limits is not its start", Raw(start));
        } else if (read) {
            for (const TPlace &place : cutPlaces) {
                const auto same = std::find_if(full.begin(), full.end(),
                                               [&](const TPlace &p) { return p.Name == place.Name; });
                // Missing in the full read: a cell that read merges away.
                if (same == full.end() ? place.Letters.isEmpty() || merged(full) || !place.Spans.isEmpty()
                                       : same->Spans != place.Spans)
                    continue;
                if (same == full.end() || !same->Letters.startsWith(place.Letters))
                    Fail("a document cut at its limits is not its start in its place", place.Name + u' ' + place.Letters);
            }
        }
    }
    const QString cell = QString::fromUtf8(bytes);
    for (const rtf::TReadLimits &limits : {rtf::TReadLimits(), cut}) {
        QTextDocument inPlace, whole;
        rtf::TReadReport a, b;
        if (rtf::ReadCellRtf(cell, inPlace, limits, &a) != rtf::ReadRtf(rtf::CellBytes(cell), whole, limits, &b)
            || Raw(inPlace) != Raw(whole) || a.TextCut != b.TextCut || a.Characters != b.Characters
            || a.Pieces != b.Pieces)
            Fail("a cell read in place does not read as its bytes", Raw(inPlace) + QStringLiteral(" | ") + Raw(whole));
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
