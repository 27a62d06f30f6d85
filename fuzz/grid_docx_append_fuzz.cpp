// A table appended into an existing word-processing document (AppendToDoc).
// Byte 0: bits 0-1 pick the bookmark ("", "mark", "Table", "x"); bit 7 set:
// the rest is the package as it lies on disk; bit 7 clear: the rest is the
// document part, put into a package with the usual relationships (so that
// the fuzzer reaches the XML without having to forge the zip's checksums).
// Invariants:
//  - appending raises nothing but the program's own errors, and a refused
//    document is left on disk byte for byte;
//  - an appended document keeps every other part unchanged, and its document
//    part gains exactly one table at body level and starts with the caption;
//  - the document part's own bytes stay, in their order: new bytes go in at
//    two places (the caption and the table), and what lies between those
//    is found whole in the new part.

#include "controls/grid/files/containers/grid_zip.h"
#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QByteArrayView>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

namespace grid_docx_append_fuzz {

using namespace gridfuzz;

namespace {

const QString kCaption = QStringLiteral("Caption <&> \"x\"");

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        Fail("cannot read back", name);
    return f.readAll();
}

QByteArray Wrapped(const QByteArray &documentPart)
{
    gridzip::TZipPackage p;
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
              "ContentType=\"application/xml\"/></Types>");
    p.SetPart(QStringLiteral("_rels/.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"word/document.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("docProps/app.xml"), "<Properties/>");
    p.SetPart(QStringLiteral("word/document.xml"), documentPart);
    static QTemporaryDir wrapDir;
    const QString name = wrapDir.filePath(QStringLiteral("wrap.docx"));
    p.Save(name);
    return ReadAll(name);
}

// The body's direct children named "w:tbl", or -1 without a body.
int BodyTables(const QByteArray &part, pugi::xml_node *firstChild = nullptr, pugi::xml_document *keep = nullptr)
{
    pugi::xml_document local;
    pugi::xml_document &doc = keep ? *keep : local;
    if (!doc.load_buffer(part.constData(), size_t(part.size())))
        return -1;
    const pugi::xml_node body = doc.document_element().child("w:body");
    if (!body)
        return -1;
    int n = 0;
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling())
        if (std::strcmp(c.name(), "w:tbl") == 0)
            ++n;
    if (firstChild)
        *firstChild = body.first_child();
    return n;
}

QString ParagraphText(const pugi::xml_node &p)
{
    QString t;
    for (pugi::xml_node r = p.child("w:r"); r; r = r.next_sibling("w:r"))
        for (pugi::xml_node x = r.child("w:t"); x; x = x.next_sibling("w:t"))
            t += QString::fromUtf8(x.text().get());
    return t;
}

// Whether `after` is `before` with bytes put in at two places at most: past
// their common start and before their common end, the rest of `before` lies
// whole in what is left of `after`.
bool KeepsItsBytes(const QByteArray &before, const QByteArray &after)
{
    const qsizetype n = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < n && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < n - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QByteArray middle = before.mid(head, before.size() - head - tail);
    return QByteArrayView(after).sliced(head, after.size() - head - tail).indexOf(middle) >= 0;
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_docx_append)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_docx_append)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size < 1 || size > 1 << 20)
        return 0;
    static const char *const kMarks[] = {"", "mark", "Table", "x"};
    const QString bookmark = QString::fromLatin1(kMarks[data[0] & 3]);
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 0x80) ? rest : Wrapped(rest);

    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("doc.docx"));
    WriteInput(name, file);
    std::unique_ptr<TLoomStringGrid> g(new TLoomStringGrid(nullptr));
    g->SetColCount(3);
    g->SetRowCount(2);
    g->SetCells(1, 1, QStringLiteral("a<b>&c"));
    g->SetCells(2, 1, QStringLiteral("line\r\nnext\tTab"));
    g->SetText(kCaption);
    try {
        g->AppendToDoc(name, bookmark);
    } catch (const Exception &) {
        if (ReadAll(name) != file)
            Fail("a refused document was changed on disk");
        return 0;
    } catch (...) {
        Fail("appending raised a foreign exception");
    }

    // Both packages opened part by part, as the program opens them: a part
    // that cannot be read (a damaged entry nobody looks at) is kept as it
    // came, and must not read after the append either.
    const QString beforeName = dir.filePath(QStringLiteral("before.docx"));
    WriteInput(beforeName, file);
    const gridzip::TZipPackage before = gridzip::TZipPackage::Open(beforeName);
    gridzip::TZipPackage after = gridzip::TZipPackage::Open(name);
    if (after.Names() != before.Names())
        Fail("appending changed the package's parts");
    const auto read = [](const gridzip::TZipPackage &p, const QString &part, bool &damaged) {
        try {
            return p.Part(part);
        } catch (const Exception &) {
            damaged = true;
            return QByteArray();
        }
    };
    QString changed;
    for (const QString &part : after.Names()) {
        bool damagedBefore = false, damagedAfter = false;
        const QByteArray was = read(before, part, damagedBefore), is = read(after, part, damagedAfter);
        if (damagedBefore != damagedAfter)
            Fail(damagedAfter ? "a part that read before does not read after the append"
                              : "a damaged part reads after the append",
                 part);
        if (is != was) {
            if (!changed.isEmpty())
                Fail("appending changed two parts", changed + QLatin1Char(' ') + part);
            changed = part;
        }
    }
    if (changed.isEmpty())
        Fail("appending changed no part");
    const int old = BodyTables(before.Part(changed));
    pugi::xml_document doc;
    pugi::xml_node first;
    const int now = BodyTables(after.Part(changed), &first, &doc);
    if (old < 0 || now != old + 1)
        Fail("the document did not gain exactly one table", QStringLiteral("%1 -> %2").arg(old).arg(now));
    if (std::strcmp(first.name(), "w:p") != 0 || ParagraphText(first) != kCaption)
        Fail("the document does not start with the caption");
    if (!KeepsItsBytes(before.Part(changed), after.Part(changed)))
        Fail("the document part's own bytes were not kept");
    return 0;
}

} // namespace grid_docx_append_fuzz
