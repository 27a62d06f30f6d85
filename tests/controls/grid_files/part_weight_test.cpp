// Parts of office packages parsed whole are weighed before they are parsed:
// a workbook of a few hundred kilobytes whose workbook part held 250 MiB of
// empty elements in an extension list took 4.5 GB to list its sheets (a node
// of 64 bytes for every four bytes of part). The weighing counts what the
// parser builds (checked against the parser's own tree, in every encoding
// it reads), and a part is refused above 64 MiB of weight when also above
// 2,000 times its packed bytes, or above 512 MiB whatever its packing; the
// workbook, relationships and content types above a small bound of their
// own, and the styles and a document above a bound in nodes, whatever their
// packing; and a road (listing the sheets, loading, saving) holds every part
// it parses to one budget. Every part the workbook reader and writer parse
// whole is weighed first, and the refusal names the part and the file. The
// bounds are lowered for most tests, so that a part of kilobytes shows them.

#include "grid_files_fixture.h"
#include "packed_parts.h"

#include "controls/grid/files/grid_zip.h"
#include "controls/grid/files/xml_part_weight.h"
#include "platform/rtl/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QStringConverter>

namespace parttweighttest {
namespace {

using gridfilestest::GridFiles;
using gridxml::TPartEncoding;
using gridxml::TPartWeight;
using namespace packedparts;

constexpr qint64 kMiB = qint64(1) << 20;

// ---- the rule ------------------------------------------------------------------------------

// A part of that weight (all of it bytes held once) packed in `packed` bytes.
TPartWeight WeightOf(qint64 weight, qint64 packed)
{
    TPartWeight w;
    w.Bytes = weight;
    w.Packed = packed;
    w.Whole = true;
    return w;
}

TEST(PartWeightRule, RefusedAbove64MiBWhenAlsoAbove2000TimesThePackedBytesOrAbove512MiB)
{
    const qint64 ratioEdge = 2000 * 52429; // above 64 MiB
    const struct {
        const char *What;
        qint64 Weight, Packed;
        bool Refused;
    } cases[] = {
        {"64 MiB, packed in a byte", 64 * kMiB, 1, false},
        {"a byte more", 64 * kMiB + 1, 1, true},
        {"a byte more, packed as large", 64 * kMiB + 1, 64 * kMiB, false},
        {"a byte more, packing not known (a part made in memory)", 64 * kMiB + 1, -1, false},
        {"2,000 times the packed bytes", ratioEdge, 52429, false},
        {"a byte more", ratioEdge + 1, 52429, true},
        {"a packed byte less", ratioEdge, 52428, true},
        {"512 MiB, stored", 512 * kMiB, 512 * kMiB, false},
        {"a byte more, stored", 512 * kMiB + 1, 512 * kMiB, true},
        {"a byte more, packing not known", 512 * kMiB + 1, -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QString why = WeightOf(c.Weight, c.Packed).Refusal();
        EXPECT_EQ(!why.isEmpty(), c.Refused) << why.toStdString();
        if (c.Refused) {
            EXPECT_TRUE(why.startsWith(QStringLiteral("its parse would take %1 bytes, more than ").arg(c.Weight)))
                << why.toStdString();
        }
    }
    // The weight: 64 bytes a node, 40 an attribute, and the part's bytes
    // (or what the parser makes of them as UTF-8, when more) as often as
    // they are held.
    TPartWeight w;
    w.Elements = 3;
    w.Texts = 5;
    w.Comments = 7;
    w.Instructions = 11;
    w.Attributes = 13;
    w.Bytes = 1000;
    w.Utf8Bytes = 1500;
    w.Copies = 6;
    EXPECT_EQ(w.Weight(), 64 * (3 + 5 + 7 + 11) + 40 * 13 + 6 * 1500);
    w.Utf8Bytes = 500;
    EXPECT_EQ(w.Weight(), 64 * (3 + 5 + 7 + 11) + 40 * 13 + 6 * 1000);
}

// The bounds by kind and the road's budget (their defaults): a small part
// (workbook, relationships, content types) by its weight, a large part
// (styles, a document) by its nodes, packed however it is; a large part's
// bytes and any other part by weight and packing as above; the parts a road
// parses whole together by weight and nodes, other parts not counted.
TEST(PartWeightRule, EachKindHasItsBoundAndARoadOneBudget)
{
    using gridxml::TPartKind;
    const qint64 small = gridxml::MaxSmallPartWeight, nodes = gridxml::MaxPartNodes;
    const qint64 road = gridxml::MaxRoadWeight, roadNodes = gridxml::MaxRoadNodes;
    const struct {
        const char *What;
        TPartKind Kind;
        qint64 Nodes, Weight, Packed, RoadWeight, RoadNodes;
        const char *Refusal; // nullptr: read
    } cases[] = {
        {"small, at its bound, stored", TPartKind::Small, 1000, small, small, 0, 0, nullptr},
        {"small, a byte past, stored", TPartKind::Small, 1000, small + 1, small + 1, 0, 0,
         "a workbook, relationships or content types part may take"},
        {"small, a byte past, packed tight", TPartKind::Small, 1000, small + 1, 100, 0, 0,
         "a workbook, relationships or content types part may take"},
        {"large, at its bound in nodes, stored", TPartKind::Large, nodes, 64 * nodes, 64 * nodes, 0, 0, nullptr},
        {"large, a node past, stored", TPartKind::Large, nodes + 1, 64 * (nodes + 1), 64 * (nodes + 1), 0, 0,
         "a part may build"},
        {"large, few nodes, much text packed tight", TPartKind::Large, 10, 100 * kMiB, 1000, 0, 0,
         "times the 1000 bytes it is packed in"},
        {"large, few nodes, much text packed loose", TPartKind::Large, 10, 100 * kMiB, 100 * kMiB, 0, 0, nullptr},
        {"other, past the bound in nodes, packed loose", TPartKind::Other, nodes + 1, 64 * (nodes + 1),
         64 * (nodes + 1), 0, 0, "a part may build"},
        {"other, filling the road's bytes", TPartKind::Other, 1000, small, small, road - small, 0, nullptr},
        {"other, a byte past the road's bytes", TPartKind::Other, 1000, small, small, road - small + 1, 0,
         "one reading or saving of a file may take"},
        {"other, a node past the road's nodes", TPartKind::Other, nodes, 64 * nodes, 64 * nodes, 0,
         roadNodes - nodes + 1, "one reading or saving of a file may build"},
        {"small, filling the road's bytes", TPartKind::Small, 1000, small, small, road - small, 0, nullptr},
        {"small, a byte past the road's bytes", TPartKind::Small, 1000, small, small, road - small + 1, 0,
         "one reading or saving of a file may take"},
        {"large, filling the road's nodes", TPartKind::Large, nodes, 64 * nodes, 64 * nodes, 0, roadNodes - nodes,
         nullptr},
        {"large, a node past the road's nodes", TPartKind::Large, nodes, 64 * nodes, 64 * nodes, 0,
         roadNodes - nodes + 1, "one reading or saving of a file may build"},
        {"any, past 512 MiB, stored", TPartKind::Other, 10, 512 * kMiB + 1, 512 * kMiB + 1, 0, 0,
         "any part may take"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TPartWeight w;
        w.Kind = c.Kind;
        w.Elements = c.Nodes;
        w.Bytes = c.Weight - 64 * c.Nodes;
        w.Packed = c.Packed;
        w.RoadWeight = c.RoadWeight;
        w.RoadNodes = c.RoadNodes;
        w.Whole = true;
        ASSERT_EQ(w.Weight(), c.Weight);
        const QString why = w.Refusal();
        if (c.Refusal)
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.Refusal))) << why.toStdString();
        else
            EXPECT_EQ(why, QString());
    }
}

// ---- the walk ------------------------------------------------------------------------------

// The part in that encoding, with its byte order mark when `mark`.
QByteArray Encoded(const QByteArray &utf8, QStringConverter::Encoding e, bool mark)
{
    QStringEncoder encode(e, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(QString::fromUtf8(utf8));
}

// Weighed a block of `block` bytes at a time (0: whole, as WeighPart does).
TPartWeight Weighed(const QByteArray &part, TPartEncoding encoding, qsizetype block)
{
    if (block == 0)
        return gridxml::WeighPart(part, encoding, 1);
    TPartWeight w;
    w.Bytes = part.size();
    gridxml::TPartWeigher weigh(encoding, w);
    for (qsizetype at = 0; at < part.size(); at += block)
        weigh.Feed(QByteArrayView(part).sliced(at, std::min(block, part.size() - at)));
    weigh.Finish();
    w.Whole = true;
    return w;
}

// Every kind of node the parser builds, in each encoding it reads: the
// weighing counts exactly the tree (blanks alone only where they are an
// element's one child), and the bytes the parser holds as UTF-8, however the
// bytes come in blocks.
TEST(PartWeight, CountsTheTreeTheParserBuildsInEveryEncoding)
{
    const QByteArray parts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<r xmlns=\"urn:x\" a=\"1\" b='x>y' c = \"=\"><c/><d e=\"&lt;/d&gt;\">text &amp; more<!-- c -- x -->"
        "<![CDATA[ <no/> ]]]>tail</d> <e> </e><f>\t\r\n</f><g></g><?pi x=\"1\" y=2?></r>",
        "<a>x<b/>y<!--c-->z<c><d><e>deep</e></d></c><!----><!-- - --><![CDATA[]]></a><!-- after -->",
        "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p>"
        "<w:p><w:r><w:t>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \xE4\xB8\xAD</w:t></w:r></w:p>"
        "<w:sectPr w:a=\"\xE2\x82\xAC\"/></w:body></w:document>",
        "<?xml version='1.0'?><root/>",
        "<r><?a?><?b c=\"d\" e='f'?>1<x a=\"1\" b=\"2\"/>2</r>",
    };
    const struct {
        const char *What;
        std::optional<QStringConverter::Encoding> Encoding; // none: UTF-8 as it is
        bool Mark;
    } encodings[] = {
        {"UTF-8", std::nullopt, false},
        {"UTF-8 with a mark", QStringConverter::Utf8, true},
        {"UTF-16LE with a mark", QStringConverter::Utf16LE, true},
        {"UTF-16LE", QStringConverter::Utf16LE, false},
        {"UTF-16BE with a mark", QStringConverter::Utf16BE, true},
        {"UTF-16BE", QStringConverter::Utf16BE, false},
        {"UTF-32LE with a mark", QStringConverter::Utf32LE, true},
        {"UTF-32BE with a mark", QStringConverter::Utf32BE, true},
        {"UTF-32LE", QStringConverter::Utf32LE, false},
    };
    for (const QByteArray &utf8 : parts) {
        for (const auto &e : encodings) {
            SCOPED_TRACE(std::string(e.What) + ": " + utf8.toStdString());
            const QByteArray part = e.Encoding ? Encoded(utf8, *e.Encoding, e.Mark) : utf8;
            bool parsed = false;
            const TTree tree = ParsedTree(part, TPartEncoding::Detect, &parsed);
            ASSERT_TRUE(parsed);
            ASSERT_GT(tree.Elements, 0);
            for (const qsizetype block : {0, 1, 2, 3, 5, 7, 64}) {
                SCOPED_TRACE(block);
                const TPartWeight w = Weighed(part, TPartEncoding::Detect, block);
                EXPECT_EQ(WeighedTree(w), tree);
                EXPECT_EQ(w.Utf8Bytes, utf8.size()) << "the parser holds the part as UTF-8";
                EXPECT_EQ(w.Walked, part.size());
            }
        }
    }
}

// A part the parser reads as Latin-1 (its declaration says so) is held as
// UTF-8: each character past ASCII takes two bytes there.
TEST(PartWeight, ALatin1PartWeighsAsTheUtf8TheParserMakesOfIt)
{
    const QByteArray body = "<r a=\"\xE9\"><s>caf\xE9 \xFC\xFC</s></r>";
    for (const QByteArray &declaration :
         {QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), QByteArray("<?xml version='1.0' encoding='latin1'?>"),
          QByteArray("<?xml version=\"1.0\"   encoding =  \"iso-8859-1\"  standalone=\"no\"?>")}) {
        SCOPED_TRACE(declaration.toStdString());
        const QByteArray part = declaration + body;
        for (const qsizetype block : {0, 1, 4, 9}) {
            const TPartWeight w = Weighed(part, TPartEncoding::Detect, block);
            EXPECT_EQ(WeighedTree(w), ParsedTree(part, TPartEncoding::Detect));
            EXPECT_EQ(w.Utf8Bytes, part.size() + 4);
        }
        // Taken as UTF-8 whatever it declares (as the workbook reader
        // parses), its bytes are what the parser holds.
        EXPECT_EQ(Weighed(part, TPartEncoding::Utf8, 0).Utf8Bytes, part.size());
    }
    // Declared otherwise, or not at all: bytes as they are.
    for (const QByteArray &declaration : {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                          QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"), QByteArray()})
        EXPECT_EQ(Weighed(declaration + body, TPartEncoding::Detect, 3).Utf8Bytes, declaration.size() + body.size());
}

// Markup made to hide nodes from a walk (markup in quotes, in declarations,
// ends of comments and character data written almost right, damage): the
// weighing never counts fewer nodes than the parser builds, whatever it
// makes of the damage.
TEST(PartWeight, NeverCountsFewerNodesThanTheParserBuilds)
{
    const QByteArray parts[] = {
        "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e \"<x/><x/>\">]><r><a/><b/></r>",
        "<!DOCTYPE r SYSTEM \"x>y\"><r><a/><b/></r>",
        "<!DOCTYPE r [<!-- > --><!ATTLIST r a CDATA \"]>\">]><r><a/><b/><c/></r>",
        "<r a=\"<b/>\" c='\"' d=\"'\"><e/></r>",
        "<r><!--> <a/> --><!-- --><b/><!---><c/>--></r>",
        "<r><![CDATA[]]]]><a/>]]><b/><![CDATA[ ]] > ]]></r>",
        "<?xml version=\"?>\"?><r><a/></r>",
        "<r><a b=\"1\"/ ><c d = 'x' / ><e/></r>",
        "<r><a></a><b>  </b><c> <d/> </c>  <e> </e ></r>",
        "<r><a b=></a><c/></r>",
        "<r>< a/><b/></r>",
        "<r><a b=\"1\" c></a><d/></r>",
        "<r><a/></r><b/>text<c/>",
        "text<r><a/></r>",
        QByteArray("<r><a/>\0<b/><c/></r>", 20),
        "<r><a b=\"1", // cut short
        "<r><a>text cut short",
        "<r><!-- never ends <a/><b/>",
        "\xEF\xBB\xBF<r><a/></r>",
        "<r\t\ra\r=\r\"1\"\n/>",
        "<r><x a=\"1\"b=\"2\"/><y a b c/></r>",
        "<?xml version ?><r/>",
        "<?xml version=\"1.0\" encoding=\"x\" e=f g?><r/>",
    };
    for (const QByteArray &part : parts) {
        for (const TPartEncoding e : {TPartEncoding::Detect, TPartEncoding::Utf8}) {
            SCOPED_TRACE(part.toStdString());
            const TTree tree = ParsedTree(part, e);
            for (const qsizetype block : {0, 1, 3}) {
                const TTree weighed = WeighedTree(Weighed(part, e, block));
                EXPECT_GE(weighed.Elements, tree.Elements);
                EXPECT_GE(weighed.Texts, tree.Texts);
                EXPECT_GE(weighed.Comments, tree.Comments);
                EXPECT_GE(weighed.Instructions, tree.Instructions);
                EXPECT_GE(weighed.Attributes, tree.Attributes);
            }
        }
    }
}

// The walk stops where the part is sure to be refused: a part of ten
// megabytes of empty elements packed in a few kilobytes is walked no
// further than its first four megabytes.
TEST(PartWeight, TheWalkStopsOnceThePartIsSureToBeRefused)
{
    const QByteArray part = "<r>" + QByteArray("<x/>").repeated(2000000) + "</r>";
    const gridxml::TPartWeightWork before = gridxml::PartWeightWork();
    const TPartWeight w = gridxml::WeighPart(part, TPartEncoding::Utf8, 2, 10000);
    const gridxml::TPartWeightWork after = gridxml::PartWeightWork();
    EXPECT_FALSE(w.Refusal().isEmpty());
    EXPECT_FALSE(w.Whole);
    EXPECT_LE(w.Walked, 4 * kMiB + 64 * 1024);
    EXPECT_GE(w.Elements, (64 * kMiB - 2 * part.size()) / 64);
    EXPECT_TRUE(w.Refusal().contains(QStringLiteral("bytes or more"))) << w.Refusal().toStdString();
    EXPECT_EQ(after.Parts - before.Parts, 1);
    EXPECT_EQ(after.Refused - before.Refused, 1);
    EXPECT_EQ(after.Elements - before.Elements, w.Elements);
    EXPECT_EQ(after.Walked - before.Walked, w.Walked);
    // Not refused, it is walked to its end.
    const TPartWeight all = gridxml::WeighPart(part, TPartEncoding::Utf8, 2, part.size());
    EXPECT_TRUE(all.Refusal().isEmpty());
    EXPECT_TRUE(all.Whole);
    EXPECT_EQ(all.Elements, 2000001);
    EXPECT_EQ(all.Walked, part.size());
}

// A part's packed size is its entry's, whether the package was read whole,
// from memory or opened (before its part is inflated and after); a part
// set in memory has none.
TEST(PartWeight, APartsPackedSizeIsItsEntrysHoweverThePackageIsRead)
{
    const QByteArray a = "<r>" + QByteArray("<x/>").repeated(1000) + "</r>", b = "<r>stored</r>";
    const QByteArray zip = ZipOf({{QStringLiteral("a.xml"), a}, {QStringLiteral("b.xml"), b, TPacking::Stored}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
    }
    const qint64 packedA = Deflated(a).size();
    ASSERT_LT(packedA, a.size());
    gridzip::TZipPackage opened = gridzip::TZipPackage::Open(path);
    EXPECT_EQ(opened.PackedSize(QStringLiteral("a.xml")), packedA);
    (void)opened.Part(QStringLiteral("a.xml"));
    EXPECT_EQ(opened.PackedSize(QStringLiteral("A.XML")), packedA);
    for (gridzip::TZipPackage p : {gridzip::TZipPackage::Load(path), gridzip::TZipPackage::FromBytes(zip), opened}) {
        EXPECT_EQ(p.PackedSize(QStringLiteral("a.xml")), packedA);
        EXPECT_EQ(p.PackedSize(QStringLiteral("b.xml")), b.size());
        EXPECT_EQ(p.PackedSize(QStringLiteral("c.xml")), -1);
        p.SetPart(QStringLiteral("a.xml"), a);
        EXPECT_EQ(p.PackedSize(QStringLiteral("a.xml")), -1);
    }
    EXPECT_EQ(gridzip::TZipPackage::Load(path).FileName(), path);
    EXPECT_EQ(opened.FileName(), path);
    EXPECT_EQ(gridzip::TZipPackage::FromBytes(zip).FileName(), QString());
}

// ---- the workbook reader and writer --------------------------------------------------------

// A workbook as a spreadsheet program's library writes it: one sheet "S1"
// with a table over its cells, styles, properties.
const char *const kBaseWorkbook = R"(
import sys, openpyxl
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'S1'
for row in (['h1', 'h2'], ['a', 1], ['b', 2]):
    ws.append(row)
ws.add_table(Table(displayName='T1', ref='A1:B3'))
wb.save(sys.argv[1])
)";

class XlsxPartWeight : public GridFiles
{
protected:
    // The bounds some 64 times lower than their defaults: a part of a few
    // hundred kilobytes shows what one of tens of megabytes would.
    static gridxml::TPartBounds Lowered()
    {
        gridxml::TPartBounds b;
        b.PartWeight = kMiB;
        b.PartWeightAlways = 8 * kMiB;
        b.SmallPartWeight = 256 << 10;
        b.PartNodes = 40000;
        b.RoadWeight = 8 * kMiB;
        b.RoadNodes = 60000;
        return b;
    }

    // The parts of the workbook openpyxl writes.
    std::vector<TEntry> BaseParts()
    {
        static std::vector<TEntry> parts;
        if (parts.empty()) {
            const QString path = Path(QStringLiteral("base.xlsx"));
            EXPECT_EQ(RunPython(QString::fromLatin1(kBaseWorkbook), {path}), 0);
            const gridzip::TZipPackage p = gridzip::TZipPackage::Load(path);
            for (const QString &name : p.Names())
                parts.push_back({name, p.Part(name)});
        }
        return parts;
    }

    // The base workbook with `bulk` before the end tag of `part`'s root.
    QString WithBulk(const QString &file, const QString &part, const QByteArray &bulk,
                     TPacking packing = TPacking::Deflated)
    {
        std::vector<TEntry> parts = BaseParts();
        bool found = false;
        for (TEntry &e : parts)
            if (e.Name == part) {
                e.Bytes.insert(e.Bytes.lastIndexOf("</"), bulk);
                e.Packing = packing;
                found = true;
            }
        if (!found)
            parts.push_back({part, "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                       bulk + "</Relationships>",
                             packing});
        const QString path = Path(file);
        WriteBytes(path, ZipOf(parts));
        return path;
    }

    static QByteArray EmptyElements(qsizetype count)
    {
        return "<extLst><ext uri=\"{lw}\">" + QByteArray("<x/>").repeated(count) + "</ext></extLst>";
    }

    bool Shows(const QString &text)
    {
        for (const QStringList &row : CellsOf(*Grid))
            if (row.contains(text))
                return true;
        return false;
    }

    // Runs a road on the file; empty when it went through, else the refusal.
    QString Road(const QString &road, const QString &path)
    {
        try {
            if (road == QLatin1String("sheets")) {
                EXPECT_EQ(Grid->GetXLSSheets(path), QStringList{QStringLiteral("S1")});
            } else if (road == QLatin1String("load")) {
                Grid->LoadFromXLS(path);
                EXPECT_TRUE(Shows(QStringLiteral("a")));
            } else {
                Fill(*Grid, {{QStringLiteral("h1"), QStringLiteral("h2")}, {QStringLiteral("c"), QStringLiteral("3")}});
                Grid->SaveToXLSSheet(path, QStringLiteral("S1"));
                GridFiles::Fill(*Grid, {{QString()}});
                Grid->LoadFromXLSSheet(path, QStringLiteral("S1"));
                EXPECT_TRUE(Shows(QStringLiteral("c")));
            }
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
};

// Each part the reader or the writer parses whole, on the road that parses
// it first, with 100,000 empty elements in it (packed in a few kilobytes;
// past the bound of each kind of part, lowered): refused, naming the part
// and the file, after a walk of less than the part, and a file to save into
// is left as it was. With 3,000 the road goes through.
TEST_F(XlsxPartWeight, EveryPartParsedWholeIsWeighedFirst)
{
    const gridxml::TPartBoundsForTests lowered(Lowered());
    const struct {
        const char *Part, *Road;
    } cases[] = {
        {"_rels/.rels", "sheets"},
        {"xl/workbook.xml", "sheets"},
        {"xl/_rels/workbook.xml.rels", "sheets"},
        {"xl/styles.xml", "load"},
        {"[Content_Types].xml", "save"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Part) + " on the road " + c.Road);
        const QString part = QString::fromLatin1(c.Part), road = QString::fromLatin1(c.Road);
        const qsizetype hostile = 100000;
        const QString path = WithBulk(QStringLiteral("hostile.xlsx"), part, EmptyElements(hostile));
        const QByteArray file = ReadBytes(path);
        const gridxml::TPartWeightWork before = gridxml::PartWeightWork();
        const qint64 inflated = gridzip::PackageWork().Inflated;
        const QString why = Road(road, path);
        const gridxml::TPartWeightWork after = gridxml::PartWeightWork();
        EXPECT_LT(gridzip::PackageWork().Inflated - inflated, 4 * hostile) << "the part was inflated whole";
        EXPECT_TRUE(why.startsWith(QStringLiteral("The workbook part \"%1\" of \"%2\" is too large to read (its parse "
                                                  "would ")
                                       .arg(part, path)))
            << why.toStdString();
        EXPECT_EQ(after.Refused - before.Refused, 1);
        EXPECT_LT(after.Walked - before.Walked, 4 * hostile) << "walked no further than it had to";
        EXPECT_EQ(ReadBytes(path), file) << "the file changed";

        const QString fine = WithBulk(QStringLiteral("fine.xlsx"), part, EmptyElements(3000));
        const gridxml::TPartWeightWork start = gridxml::PartWeightWork();
        EXPECT_EQ(Road(road, fine), QString());
        const gridxml::TPartWeightWork end = gridxml::PartWeightWork();
        EXPECT_GE(end.Elements - start.Elements, 3000) << "the part was weighed";
        EXPECT_EQ(end.Refused - start.Refused, 0);
    }

    // What a save reads of other parts is streamed, never parsed whole:
    // the sheet a grid is saved into, its relationships and its table (the
    // save looks for the table's names, range and columns), and the
    // relationships of every other part (for the names they take). The same
    // 100,000 elements in them are neither weighed nor refused, and the
    // parts keep them.
    for (const char *streamed : {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels",
                                 "xl/tables/table1.xml", "xl/unnamed/_rels/orphan.xml.rels"}) {
        SCOPED_TRACE(streamed);
        const QString part = QString::fromLatin1(streamed);
        const QString path = WithBulk(QStringLiteral("streamed.xlsx"), part, EmptyElements(100000));
        const gridxml::TPartWeightWork before = gridxml::PartWeightWork();
        EXPECT_EQ(Road(QStringLiteral("save"), path), QString());
        const gridxml::TPartWeightWork after = gridxml::PartWeightWork();
        EXPECT_EQ(after.Refused - before.Refused, 0);
        EXPECT_LT(after.Elements - before.Elements, 10000) << "the part was weighed as if parsed whole";
        EXPECT_EQ(gridzip::TZipPackage::Load(path).Part(part).count("<x/>"), 100000);
    }
}

// A workbook a user's spreadsheet writes, under the bounds in force: 60,000
// defined names (a workbook part of 3.9 MB, which parsed weighs some 18 MB)
// list their sheets, load and save.
TEST_F(XlsxPartWeight, AWorkbookOfManyDefinedNamesIsRead)
{
    QByteArray names = "<definedNames>";
    for (int i = 0; i < 60000; ++i)
        names += "<definedName name=\"RangeOfCells_" + QByteArray::number(i) + "\">S1!$A$" +
                 QByteArray::number(i % 1000 + 1) + ":$B$" + QByteArray::number(i % 1000 + 2) + "</definedName>";
    names += "</definedNames>";
    const QString path = WithBulk(QStringLiteral("names.xlsx"), QStringLiteral("xl/workbook.xml"), names);
    const gridxml::TPartWeightWork before = gridxml::PartWeightWork();
    for (const char *road : {"sheets", "load", "save"}) {
        SCOPED_TRACE(road);
        EXPECT_EQ(Road(QString::fromLatin1(road), path), QString());
    }
    EXPECT_EQ(gridxml::PartWeightWork().Refused - before.Refused, 0);
}

// A small part (the workbook part) of exactly its bound of weight (counted
// from the tree the parser builds and two copies of its bytes) lists its
// sheets, and a byte more is refused, stored or packed tight; a large part
// (the styles) of exactly its bound in nodes loads, and one node more is
// refused, stored or packed tight. The bounds are lowered.
TEST_F(XlsxPartWeight, TheBoundsHoldToTheByteAndTheNode)
{
    gridxml::TPartBounds bounds = Lowered();
    // Neither the road's budget nor the bound by weight and packing is what
    // this shows.
    bounds.RoadNodes = bounds.RoadWeight = bounds.PartWeight = qint64(1) << 40;
    const gridxml::TPartBoundsForTests lowered(bounds);
    const auto base = [&](const QString &name) {
        for (const TEntry &e : BaseParts())
            if (e.Name == name)
                return e.Bytes;
        return QByteArray();
    };
    const auto with = [&](const QString &name, const QByteArray &bytes, TPacking packing) {
        std::vector<TEntry> parts = BaseParts();
        for (TEntry &e : parts)
            if (e.Name == name) {
                e.Bytes = bytes;
                e.Packing = packing;
            }
        const QString path = Path(QStringLiteral("bound.xlsx"));
        WriteBytes(path, ZipOf(parts));
        return path;
    };
    const auto bulk = [&](const QString &name, qsizetype count) {
        QByteArray bytes = base(name);
        bytes.insert(bytes.lastIndexOf("</"), EmptyElements(count));
        return bytes;
    };
    for (const TPacking packing : {TPacking::Deflated, TPacking::Stored}) {
        SCOPED_TRACE(packing == TPacking::Stored ? "stored" : "deflated");
        // The workbook part: blanks between elements make no node, and
        // weigh their two copies.
        const QString workbook = QStringLiteral("xl/workbook.xml");
        QByteArray part = bulk(workbook, 2000);
        const TTree tree = ParsedTree(part, TPartEncoding::Utf8);
        const qint64 weight = 64 * (tree.Elements + tree.Texts + tree.Comments + tree.Instructions) +
                              40 * tree.Attributes + 2 * part.size();
        ASSERT_GT(bounds.SmallPartWeight, weight);
        ASSERT_EQ((bounds.SmallPartWeight - weight) % 2, 0);
        part.insert(part.lastIndexOf("</"), QByteArray((bounds.SmallPartWeight - weight) / 2, ' '));
        EXPECT_EQ(Road(QStringLiteral("sheets"), with(workbook, part, packing)), QString());
        QString why = Road(QStringLiteral("sheets"), with(workbook, part.insert(part.lastIndexOf("</"), ' '), packing));
        EXPECT_TRUE(why.contains(QStringLiteral("its parse would take %1 bytes").arg(bounds.SmallPartWeight + 2)) &&
                    why.contains(QStringLiteral("more than the %1 a workbook, relationships or content types part "
                                                "may take")
                                     .arg(bounds.SmallPartWeight)))
            << why.toStdString();

        // The styles part.
        const QString styles = QStringLiteral("xl/styles.xml");
        const TTree none = ParsedTree(bulk(styles, 0), TPartEncoding::Utf8);
        const qint64 nodes0 = none.Elements + none.Texts + none.Comments + none.Instructions + none.Attributes;
        const qsizetype atBound = qsizetype(bounds.PartNodes - nodes0);
        EXPECT_EQ(Road(QStringLiteral("load"), with(styles, bulk(styles, atBound), packing)), QString());
        why = Road(QStringLiteral("load"), with(styles, bulk(styles, atBound + 1), packing));
        EXPECT_TRUE(why.contains(QStringLiteral("its parse would build %1 nodes").arg(bounds.PartNodes + 1)) &&
                    why.contains(QStringLiteral("more than the %1 a part may build").arg(bounds.PartNodes)))
            << why.toStdString();
    }
}

// Every part a road parses whole counts against one budget, in nodes and in
// bytes (lowered here): a workbook part and a styles part of 3,000 nodes
// each load one by one, and together are refused on the load; the workbook
// part, its relationships and the content types of 1,500 each list the
// sheets but are refused on a save, which parses them again, the file kept.
TEST_F(XlsxPartWeight, TheReadersAndWritersPartsShareOneBudget)
{
    gridxml::TPartBounds bounds = Lowered();
    bounds.RoadNodes = 5000;
    const gridxml::TPartBoundsForTests lowered(bounds);
    const auto package = [&](const std::vector<QString> &bulked, qsizetype count = 3000) {
        std::vector<TEntry> parts = BaseParts();
        for (TEntry &e : parts)
            for (const QString &name : bulked)
                if (e.Name == name)
                    e.Bytes.insert(e.Bytes.lastIndexOf("</"), EmptyElements(count));
        const QString path = Path(QStringLiteral("road.xlsx"));
        WriteBytes(path, ZipOf(parts));
        return path;
    };
    const QString workbook = QStringLiteral("xl/workbook.xml"), styles = QStringLiteral("xl/styles.xml"),
                  rels = QStringLiteral("xl/_rels/workbook.xml.rels"), types = QStringLiteral("[Content_Types].xml");
    EXPECT_EQ(Road(QStringLiteral("load"), package({workbook})), QString());
    EXPECT_EQ(Road(QStringLiteral("load"), package({styles})), QString());
    QString why = Road(QStringLiteral("load"), package({workbook, styles}));
    EXPECT_TRUE(why.contains(QStringLiteral("\"%1\"").arg(styles)) &&
                why.contains(QStringLiteral("more than the 5000 one reading or saving of a file may build")))
        << why.toStdString();
    const QString three = package({workbook, rels, types}, 1500);
    const QByteArray file = ReadBytes(three);
    EXPECT_EQ(Road(QStringLiteral("sheets"), three), QString());
    why = Road(QStringLiteral("save"), three);
    EXPECT_TRUE(why.contains(QStringLiteral("more than the 5000 one reading or saving of a file may build")))
        << why.toStdString();
    EXPECT_EQ(ReadBytes(three), file) << "the file changed";
    // In bytes: the same two parts against a budget of fewer bytes than
    // they weigh together.
    bounds.RoadNodes = 60000;
    const gridzip::TZipPackage p = gridzip::TZipPackage::Open(package({workbook, styles}));
    bounds.RoadWeight = gridxml::WeighPart(p, workbook, TPartEncoding::Utf8, 2).Weight() +
                        gridxml::WeighPart(p, styles, TPartEncoding::Utf8, 2).Weight() - 1;
    {
        const gridxml::TPartBoundsForTests tighter(bounds);
        why = Road(QStringLiteral("load"), package({workbook, styles}));
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\"").arg(styles)) &&
                    why.contains(QStringLiteral("one reading or saving of a file may take")))
            << why.toStdString();
    }
}

// Other parts parsed whole (a save's calculation chain; weighed here as
// the save weighs it, the part a table's) keep the bound by weight and
// packing: between the bound and the cap (lowered here) the packing
// decides: the same part refused packed tight passes stored; and at the
// edge, where its weight passes 2,000 times its packed bytes (the packing
// loosened by a filler of letters in an attribute), it passes on the one
// side and is refused on the other. A workbook or styles part no packing
// lets through.
TEST_F(XlsxPartWeight, AboveTheBoundThePackingDecidesForOtherParts)
{
    const gridxml::TPartBoundsForTests lowered(Lowered());
    const QString part = QStringLiteral("xl/tables/table1.xml");
    const qsizetype count = 30000;
    const QByteArray bulk = EmptyElements(count);
    const auto refusal = [&](const QString &path) {
        return gridxml::WeighPart(gridzip::TZipPackage::Open(path), part, TPartEncoding::Utf8, 2, gridxml::TPartKind::Other)
            .Refusal();
    };
    EXPECT_NE(refusal(WithBulk(QStringLiteral("tight.xlsx"), part, bulk)), QString());
    EXPECT_EQ(refusal(WithBulk(QStringLiteral("stored.xlsx"), part, bulk, TPacking::Stored)), QString());
    const struct {
        const char *Part, *Road;
    } unpacked[] = {
        {"xl/workbook.xml", "sheets"},
        {"xl/_rels/workbook.xml.rels", "sheets"},
        {"xl/styles.xml", "load"},
        {"xl/styles.xml", "save"},
        {"[Content_Types].xml", "save"},
    };
    for (const auto &c : unpacked) {
        SCOPED_TRACE(std::string(c.Part) + " on the road " + c.Road);
        const QString path = WithBulk(QStringLiteral("stored.xlsx"), QString::fromLatin1(c.Part),
                                      EmptyElements(100000), TPacking::Stored);
        const QByteArray file = ReadBytes(path);
        const QString why = Road(QString::fromLatin1(c.Road), path);
        EXPECT_TRUE(why.contains(QStringLiteral("is too large to read"))) << why.toStdString();
        EXPECT_EQ(ReadBytes(path), file) << "the file changed";
    }

    // The weight and packed size with `letters` letters of filler, from the
    // tree and the package.
    QByteArray filler;
    quint32 seed = 12345;
    for (int i = 0; i < 40000; ++i) {
        seed = seed * 1103515245u + 12345u;
        filler += char('A' + (seed >> 16) % 26);
    }
    const auto bulkOf = [&](qsizetype letters) {
        return "<extLst><ext uri=\"" + filler.left(letters) + "\">" + QByteArray("<x/>").repeated(count) +
               "</ext></extLst>";
    };
    const auto package = [&](qsizetype letters) { return WithBulk(QStringLiteral("edge.xlsx"), part, bulkOf(letters)); };
    // Letters in the attribute's value add no node: each weighs its two
    // copies. The tree is counted once.
    const QByteArray part0 = gridzip::TZipPackage::Open(package(0)).Part(part);
    const TTree tree = ParsedTree(part0, TPartEncoding::Utf8);
    const qint64 weight0 = 64 * (tree.Elements + tree.Texts + tree.Comments + tree.Instructions) +
                           40 * tree.Attributes + 2 * part0.size();
    const auto excess = [&](qsizetype letters, qint64 *weightOut = nullptr) {
        const gridzip::TZipPackage p = gridzip::TZipPackage::Open(package(letters));
        const qint64 weight = weight0 + 2 * letters;
        EXPECT_EQ(p.Part(part).size(), part0.size() + letters);
        if (weightOut)
            *weightOut = weight;
        return weight - 2000 * p.PackedSize(part);
    };
    // The edge found by packing the part alone (as the package packs it).
    const auto packedExcess = [&](qsizetype letters) {
        QByteArray bytes = part0;
        bytes.replace(bytes.indexOf("<extLst>"), bulkOf(0).size(), bulkOf(letters));
        return weight0 + 2 * letters - 2000 * Deflated(bytes).size();
    };
    qsizetype refused = 0, read = qsizetype(filler.size());
    ASSERT_GT(packedExcess(refused), 0);
    ASSERT_LE(packedExcess(read), 0);
    while (read - refused > 1) {
        const qsizetype mid = (read + refused) / 2;
        (packedExcess(mid) > 0 ? refused : read) = mid;
    }
    qint64 weight = 0;
    EXPECT_GT(excess(refused, &weight), 0);
    EXPECT_GT(weight, Lowered().PartWeight);
    EXPECT_TRUE(refusal(package(refused)).contains(QStringLiteral("more than 2000 times the")));
    EXPECT_LE(excess(read, &weight), 0);
    EXPECT_GT(weight, Lowered().PartWeight);
    EXPECT_EQ(refusal(package(read)), QString());
}

// Above the cap (512 MiB, lowered here) a part is refused however it is
// packed: stored, its weight is still that of its tree. At the cap to the
// byte it is not.
TEST_F(XlsxPartWeight, AboveTheCapAPartIsRefusedHoweverItIsPacked)
{
    gridxml::TPartBounds bounds = Lowered();
    bounds.PartWeightAlways = 4 * kMiB;
    bounds.SmallPartWeight = bounds.RoadWeight = 16 * kMiB; // the cap, not these, is what this shows
    const gridxml::TPartBoundsForTests lowered(bounds);
    const QString part = QStringLiteral("xl/workbook.xml");
    const qsizetype elements = 50000;
    QByteArray bulk = EmptyElements(elements);
    // The weight of the base part's own nodes (its declaration among them),
    // and the bulk's.
    QByteArray base;
    for (const TEntry &e : BaseParts())
        if (e.Name == part)
            base = e.Bytes;
    const TTree tree = ParsedTree(base, TPartEncoding::Utf8);
    const qint64 nodes = tree.Elements + tree.Texts + tree.Comments + tree.Instructions + elements + 2;
    const qint64 attributes = tree.Attributes + 1; // the bulk's uri
    const qint64 weight = 64 * nodes + 40 * attributes + 2 * (base.size() + bulk.size());
    ASSERT_LT(weight, bounds.PartWeightAlways);
    ASSERT_EQ((bounds.PartWeightAlways - weight) % 2, 0);
    bulk.insert(bulk.indexOf("</ext>"), QByteArray((bounds.PartWeightAlways - weight) / 2, ' '));
    {
        const gridzip::TZipPackage p =
            gridzip::TZipPackage::Open(WithBulk(QStringLiteral("cap.xlsx"), part, bulk, TPacking::Stored));
        const TPartWeight w = gridxml::WeighPart(p, part, TPartEncoding::Utf8, 2, gridxml::TPartKind::Small);
        EXPECT_EQ(w.Weight(), bounds.PartWeightAlways);
        EXPECT_EQ(w.Refusal(), QString());
    }
    EXPECT_EQ(Road(QStringLiteral("sheets"), WithBulk(QStringLiteral("cap.xlsx"), part, bulk, TPacking::Stored)),
              QString());
    bulk.insert(bulk.indexOf("</ext>"), ' ');
    const QString path = WithBulk(QStringLiteral("cap.xlsx"), part, bulk, TPacking::Stored);
    const QString why = Road(QStringLiteral("sheets"), path);
    EXPECT_TRUE(why.contains(QStringLiteral("its parse would take %1 bytes").arg(bounds.PartWeightAlways + 2)) &&
                why.contains(QStringLiteral("more than the %1 any part may take").arg(bounds.PartWeightAlways)))
        << why.toStdString();
}

// The seeds of the report, a tenth of their size, under the default bounds:
// a workbook part of 25 MiB of empty elements in an extension list (the
// sheet list and a save into the workbook refused at once), and 40 MiB as
// one text node (refused: two copies of it weigh more than a workbook part
// may).
TEST_F(XlsxPartWeight, TheReportsWorkbooksAreRefused)
{
    const QString part = QStringLiteral("xl/workbook.xml");
    qsizetype size = 25 * kMiB;
    const QString elements = WithBulk(QStringLiteral("elements.xlsx"), part, EmptyElements(size / 4));
    for (const char *road : {"sheets", "save"}) {
        const gridxml::TPartWeightWork before = gridxml::PartWeightWork();
        EXPECT_TRUE(Road(QString::fromLatin1(road), elements).contains(QStringLiteral("is too large to read")));
        EXPECT_LT(gridxml::PartWeightWork().Walked - before.Walked, size / 2);
    }
    size = 40 * kMiB;
    const QString text = WithBulk(QStringLiteral("text.xlsx"), part,
                                  "<extLst><ext uri=\"{lw}\">" + QByteArray(size, 'A') + "</ext></extLst>");
    EXPECT_TRUE(Road(QStringLiteral("sheets"), text)
                    .contains(QStringLiteral("a workbook, relationships or content types part may take")));
}

// What a user makes still reads: a workbook part of 3,000 defined names, and
// a styles part of a cell format for each of 60,000 cells with its own font
// colour and fill (13 MB, as a spreadsheet library writes it), under the
// default bounds (the styles weighed: their weight is above the general
// bound, their nodes under theirs); and a workbook of the same shape a
// hundred times smaller loads and is saved into with every bound a hundred
// times lower.
TEST_F(XlsxPartWeight, WhatAUserMakesStillReads)
{
    const auto styles = [](int cells) {
        QByteArray fonts, fills, xfs;
        quint32 seed = 7;
        const auto colour = [&] {
            seed = seed * 1103515245u + 12345u;
            return QByteArray::number(0xFF000000u | (seed >> 8), 16).toUpper();
        };
        for (int i = 0; i < cells; ++i) {
            fonts += "<font><color rgb=\"" + colour() + "\"/></font>";
            fills += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + colour() +
                     "\"/></patternFill></fill>";
            xfs += "<xf numFmtId=\"0\" fontId=\"" + QByteArray::number(i + 1) + "\" fillId=\"" +
                   QByteArray::number(i + 2) + "\" borderId=\"0\" applyFill=\"1\" applyFont=\"1\" pivotButton=\"0\" "
                   "quotePrefix=\"0\" xfId=\"0\"/>";
        }
        return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"0\"/>"
               "<fonts count=\"" + QByteArray::number(cells + 1) + "\"><font><name val=\"Calibri\"/></font>" + fonts +
               "</fonts><fills count=\"" + QByteArray::number(cells + 2) +
               "\"><fill><patternFill/></fill><fill><patternFill patternType=\"gray125\"/></fill>" + fills +
               "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"" + QByteArray::number(cells + 1) +
               "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" pivotButton=\"0\" quotePrefix=\"0\" "
               "xfId=\"0\"/>" + xfs + "</cellXfs></styleSheet>";
    };
    const auto names = [](int count) {
        QByteArray d = "<definedNames>";
        for (int i = 0; i < count; ++i)
            d += "<definedName name=\"Name_" + QByteArray::number(i) + "\">S1!$A$" + QByteArray::number(i + 1) +
                 ":$B$" + QByteArray::number(i + 2) + "</definedName>";
        return d + "</definedNames>";
    };
    {
        const QByteArray big = styles(60000);
        EXPECT_GT(big.size(), 13 * 1000 * 1000);
        const TPartWeight w =
            gridxml::WeighPart(big, TPartEncoding::Utf8, 2, Deflated(big).size(), gridxml::TPartKind::Large);
        EXPECT_EQ(w.Refusal(), QString());
        EXPECT_GT(w.Weight(), gridxml::MaxPartWeight);
        EXPECT_LT(w.Nodes(), gridxml::MaxPartNodes);
        EXPECT_LT(w.Nodes(), gridxml::MaxRoadNodes);
    }
    const auto workbook = [&](int cells, int definedNames) {
        std::vector<TEntry> parts = BaseParts();
        for (TEntry &e : parts) {
            if (e.Name == QLatin1String("xl/styles.xml"))
                e.Bytes = styles(cells);
            if (e.Name == QLatin1String("xl/workbook.xml"))
                e.Bytes.insert(e.Bytes.indexOf("</sheets>") + 9, names(definedNames));
        }
        const QString path = Path(QStringLiteral("made.xlsx"));
        WriteBytes(path, ZipOf(parts));
        return path;
    };
    for (const char *road : {"load", "save"}) {
        SCOPED_TRACE(road);
        EXPECT_EQ(Road(QString::fromLatin1(road), workbook(50, 3000)), QString());
        gridxml::TPartBounds hundredth;
        const gridxml::TPartBounds &d = gridxml::PartBounds();
        hundredth.PartWeight = d.PartWeight / 100;
        hundredth.PartWeightAlways = d.PartWeightAlways / 100;
        hundredth.SmallPartWeight = d.SmallPartWeight / 100;
        hundredth.PartNodes = d.PartNodes / 100;
        hundredth.RoadWeight = d.RoadWeight / 100;
        hundredth.RoadNodes = d.RoadNodes / 100;
        const gridxml::TPartBoundsForTests lowered(hundredth);
        EXPECT_EQ(Road(QString::fromLatin1(road), workbook(600, 30)), QString());
    }
}

// ---- files other programs wrote ------------------------------------------------------------

// Every XML part of the workbooks and documents other programs wrote weighs
// what its tree does, and reads.
TEST(PartWeight, PartsOtherProgramsWroteWeighAsTheirTrees)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    int parts = 0;
    QDirIterator it(source.absolutePath() + QStringLiteral("/fixtures"),
                    {QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm"), QStringLiteral("*.docx")}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        std::optional<gridzip::TZipPackage> p;
        try {
            p = gridzip::TZipPackage::Open(file);
        } catch (const gridzip::EZipError &) {
            continue; // an encrypted workbook is no package
        }
        const TPartEncoding e = file.endsWith(QLatin1String(".docx")) ? TPartEncoding::Detect : TPartEncoding::Utf8;
        for (const QString &name : p->Names()) {
            if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
                continue;
            SCOPED_TRACE((file + QLatin1Char(' ') + name).toStdString());
            const TPartWeight w = gridxml::WeighPart(*p, name, e, 6);
            EXPECT_EQ(WeighedTree(w), ParsedTree(p->Part(name), e));
            EXPECT_EQ(w.Refusal(), QString());
            ++parts;
        }
    }
    EXPECT_GT(parts, 100);
}

} // namespace
} // namespace parttweighttest
