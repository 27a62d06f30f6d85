// The RTF reader of rich cells (cell texts come from files, the clipboard
// and drops). Invariants:
//  - a refused text shows as plain text of at most MaxPlainChars characters;
//  - what was read as RTF writes back as 7-bit RTF that reads as RTF again,
//    with as many paragraphs and each paragraph's alignment kept, the same
//    tables (rows and columns, merged and shaded cells, each at its
//    nesting level) and the same pictures (their bytes, of every kind kept);
//  - no table and no picture goes past the reader's limits, and no table
//    nests deeper than the bound;
//  - no byte of a picture's compressed text or colour profile chunks
//    reaches a decoder, reading or writing;
//  - read for an edit (KeepPictureGroups), the same text with every picture
//    group kept, each written back as it came, in order, the rest of the
//    RTF 7-bit, and read back to the same groups and pictures.

#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "platform/gfx/picture_decode.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace rtf_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "RTF invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// Laying out a text document needs the fonts of an application.
void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

QList<int> Layout(const QTextDocument &doc)
{
    QList<int> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    return out;
}

// The tables as "rows x columns" and the pictures' kept bytes, in document order.
QStringList Objects(const QTextDocument &doc)
{
    QStringList out;
    int pictures = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (auto *t = qobject_cast<QTextTable *>(QTextCursor(b).currentFrame())) {
            if (QTextCursor(b).position() == t->firstPosition()) {
                if (t->columns() > rtf::MaxTableColumns || t->rows() * t->columns() > rtf::MaxTableCells)
                    Fail("table past the limits");
                int level = 0;
                for (QTextFrame *f = t; f && f->parentFrame(); f = f->parentFrame())
                    ++level;
                if (level > rtf::MaxTableDepth)
                    Fail("tables nested past the depth bound");
                out << QStringLiteral("table %1x%2 at %3").arg(t->rows()).arg(t->columns()).arg(level);
                // Its merged and shaded cells.
                for (int r = 0; r < t->rows(); ++r)
                    for (int c = 0; c < t->columns(); ++c) {
                        const QTextTableCell cell = t->cellAt(r, c);
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        const QBrush shade = cell.format().background();
                        if (cell.rowSpan() > 1 || cell.columnSpan() > 1 || shade.style() != Qt::NoBrush)
                            out << QStringLiteral("cell %1,%2 %3x%4 %5")
                                       .arg(r)
                                       .arg(c)
                                       .arg(cell.rowSpan())
                                       .arg(cell.columnSpan())
                                       .arg(shade.style() != Qt::NoBrush ? shade.color().name() : QString());
                    }
            }
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QByteArray data = f.property(rtf::PictureDataProperty).toByteArray();
            if (data.size() > rtf::MaxPictureBytes || f.toImageFormat().width() > rtf::MaxPictureSide
                || f.toImageFormat().height() > rtf::MaxPictureSide)
                Fail("picture past the limits");
            ++pictures;
            out << QString::fromLatin1(data.toHex());
        }
    }
    if (pictures > rtf::MaxPictures)
        Fail("more pictures than the limit");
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

// The picture groups the document keeps (of pictures shown and left out), in order.
QList<QByteArray> Groups(const QTextDocument &doc)
{
    QList<QByteArray> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() && f.objectType() != rtf::KeptGroupObject)
                continue;
            const QByteArray group = f.property(rtf::PictureGroupProperty).toByteArray();
            if (group.isEmpty() && f.objectType() == rtf::KeptGroupObject)
                Fail("a picture left out without its group");
            for (QChar c : it.fragment().text())
                if (c == QChar::ObjectReplacementCharacter)
                    out << group;
        }
    return out;
}

QString WithoutObjects(QString text) { return text.remove(QChar::ObjectReplacementCharacter); }

void CheckKeptGroups(const QByteArray &bytes, const QTextDocument &doc)
{
    rtf::TReadLimits limits;
    limits.KeepPictureGroups = true;
    QTextDocument kept;
    if (!rtf::ReadRtf(bytes, kept, limits))
        Fail("read for an edit refused");
    if (WithoutObjects(kept.toPlainText()) != WithoutObjects(doc.toPlainText()))
        Fail("read for an edit, the text changed");
    const QList<QByteArray> groups = Groups(kept);
    QByteArray out = rtf::WriteRtf(kept);
    QTextDocument back;
    if (!rtf::ReadRtf(out, back, limits))
        Fail("written RTF with its groups not read back", QString::fromLatin1(out.left(200)));
    if (Groups(back) != groups)
        Fail("picture groups changed", QString::fromLatin1(out.left(200)));
    if (Objects(back) != Objects(kept))
        Fail("tables or pictures changed with their groups", QString::fromLatin1(out.left(200)));
    qsizetype at = 0;
    for (const QByteArray &g : groups) {
        if (g.isEmpty())
            continue;
        at = out.indexOf(g, at);
        if (at < 0)
            Fail("a picture group not written back as it came", QString::fromLatin1(g.left(200)));
        out.remove(at, g.size());
    }
    for (char c : out)
        if (uchar(c) >= 0x80)
            Fail("written RTF is not 7-bit outside its picture groups");
}

} // namespace

extern "C" int LW_FUZZ_INIT(rtf)(int *, char ***)
{
    EnsureGuiApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(rtf)(const uint8_t *data, size_t size)
{
    const TNoMetadataHanded metadata;
    EnsureGuiApplication();
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    if (!rtf::ReadRtf(bytes, doc)) {
        if (doc.toPlainText().size() > rtf::MaxPlainChars)
            Fail("refused RTF shown beyond the plain-text cut");
        return 0;
    }
    const QByteArray out = rtf::WriteRtf(doc);
    for (char c : out)
        if (uchar(c) >= 0x80)
            Fail("written RTF is not 7-bit");
    QTextDocument back;
    if (!rtf::ReadRtf(out, back))
        Fail("written RTF not read back", QString::fromLatin1(out.left(200)));
    if (Layout(back) != Layout(doc))
        Fail("paragraphs or their alignment changed", QString::fromLatin1(out.left(200)));
    if (Objects(back) != Objects(doc))
        Fail("tables or pictures changed", QString::fromLatin1(out.left(200)));
    CheckKeptGroups(bytes, doc);
    return 0;
}

} // namespace rtf_fuzz
