// Large project files read the way the program reads them: an M-Bus network of
// 10,000 / 100,000 / 1,000,000 elements (nodes of ten variables) through the
// editor's reader and Update Device's, and a point table of as many rows
// through the table dialogs' reader. Each is a load of the file and a walk of
// every child by index. Targets: 100,000-element network < 1 s, 1,000,000-row
// table < 3 s, time growing linearly with the file. The peer in the same run:
// Qt's streaming reader taking every attribute of the same file, which is what
// reading the bytes costs at the least.

#include "app/converter_types.h"
#include "image/mbus/mbus_network.h"
#include "mbus/editor/mbus_network.h"
#include "platform/xml/xml_document.h"
#include "tables/points/table_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <climits>
#include <map>
#include "bench_scale.h"
#include "bench_source.h"

namespace xml_scale_bench {

// Generates M-Bus network and point table files of a requested size and times the program's
// readers over them, next to a plain QXmlStreamReader pass. Network_File and Table_File write a
// file the first time a size is asked for and return its path from then on, so a reader and its
// peer parse the same bytes. The path is fetched before the timed loop, which keeps generation out
// of the results. The nested walk uses no file: it builds its tree in memory.
LW_BENCH_SOURCE(xml_scale_bench)

namespace {

// One folder holds the generated files and is removed with them at program exit. The file names
// carry the element or row count, so sizes don't overwrite one another.
QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// The network file of `elements` elements: one node per eleven.
QString Network_File(int elements)
{
    static std::map<int, QString> files;
    // Indexing the map adds an empty string for a new size, and empty means not written yet. The
    // reference stays valid in a std::map, so the assignment below fills the cache entry itself.
    QString &path = files[elements];
    if (!path.isEmpty())
        return path;
    path = Dir().filePath(QStringLiteral("M_Bus_%1.xml").arg(elements));
    TXmlFileWriter w(path);
    w.StartElement(QStringLiteral("M-Bus_Network"));
    // The division rounds down: 100,000 asks for 9,090 nodes, each with its ten variables, which
    // makes 99,990 elements besides the root.
    for (int n = 0; n < elements / 11; ++n) {
        w.StartElement(QStringLiteral("Nodo"));
        w.Attribute(QStringLiteral("Enable_Node"), 1);
        w.Attribute(QStringLiteral("MBus_Type"), 1);
        w.Attribute(QStringLiteral("Node_ID_Type"), 1);
        w.Attribute(QStringLiteral("ID_Secondary"), 12345000LL + n);
        w.Attribute(QStringLiteral("Descrizione"), QStringLiteral("Meter %1").arg(n));
        for (int v = 0; v < 10; ++v) {
            w.StartElement(QStringLiteral("Variabile"));
            w.Attribute(QStringLiteral("Enable"), 1);
            w.Attribute(QStringLiteral("Desc"), QStringLiteral("N%1_Energy%2").arg(n).arg(v));
            w.Attribute(QStringLiteral("Type"), 0);
            w.Attribute(QStringLiteral("Fun_Field"), 0);
            w.Attribute(QStringLiteral("Dim"), 2);
            w.Attribute(QStringLiteral("StoNumber"), v);
            w.Attribute(QStringLiteral("BACnet_EngUnits"), 19);
            w.EndElement();
        }
        w.EndElement();
    }
    w.EndElement();
    w.Commit();
    return path;
}

const std::vector<TTable_Shape> &Table_Shapes()
{
    // Built once and returned by reference, so the timed reads don't pay for it on each pass. The
    // section and attribute names must match what Table_File writes.
    static const std::vector<TTable_Shape> shapes = [] {
        TTable_Shape shape;
        shape.Section = QStringLiteral("Points");
        for (const char *name : {"Name", "Object_Type", "Instance", "Address", "Data_Type"}) {
            TColumn_Shape col;
            col.Attribute = QLatin1String(name);
            shape.Columns.push_back(col);
        }
        return std::vector<TTable_Shape>{shape};
    }();
    return shapes;
}

// Puts the section named in Table_Shapes one level below the root element Table, the name
// BM_Table_File_Read passes to the reader. The caching works as in Network_File.
QString Table_File(int rows)
{
    static std::map<int, QString> files;
    QString &path = files[rows];
    if (!path.isEmpty())
        return path;
    path = Dir().filePath(QStringLiteral("Table_%1.xml").arg(rows));
    TXmlFileWriter w(path);
    w.StartElement(QStringLiteral("Table"));
    w.StartElement(QStringLiteral("Points"));
    for (int i = 0; i < rows; ++i) {
        w.StartElement(QStringLiteral("row"));
        w.Attribute(QStringLiteral("Name"), QStringLiteral("Point_%1").arg(i));
        w.Attribute(QStringLiteral("Object_Type"), i % 8);
        w.Attribute(QStringLiteral("Instance"), 1000 + i);
        w.Attribute(QStringLiteral("Address"), 40001 + i);
        w.Attribute(QStringLiteral("Data_Type"), QStringLiteral("Float"));
        w.EndElement();
    }
    w.EndElement();
    w.EndElement();
    w.Commit();
    return path;
}

void BM_MBus_Network_Editor_Read(benchmark::State &state)
{
    const QString path = Network_File(int(state.range(0)));
    for (auto _ : state) {
        const TMBus_Load_Result result = Read_MBus_Network(path, converter::MBus);
        // Uses the same rounded-down division as Network_File, so 10,000 elements must give 909
        // nodes. A short result is reported as an error instead of passing for a fast read.
        if (!result.Error.isEmpty() || result.Nodes.size() != size_t(state.range(0) / 11))
            state.SkipWithError("network not read whole");
        benchmark::DoNotOptimize(result.Nodes.data());
    }
    state.counters["elements"] = double(state.range(0));
}
BENCHMARK(BM_MBus_Network_Editor_Read)->Arg(BenchCount(10000))->Arg(BenchCount(100000))->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond);

void BM_MBus_Network_Image_Read(benchmark::State &state)
{
    const QString path = Network_File(int(state.range(0)));
    for (auto _ : state) {
        // This reader takes a parsed document, so the parse belongs inside the loop; the editor's
        // reader above starts from the path. Both timings then run from file to nodes.
        TXmlDocument doc;
        doc.LoadFromFile(path);
        const image::TMBusNetwork net = image::Read_MBus_Network(&doc, path, image::TMBusRules::Gen2);
        if (net.MBus_Nodes.size() != size_t(state.range(0) / 11))
            state.SkipWithError("network not read whole");
        benchmark::DoNotOptimize(net.MBus_Nodes.data());
    }
    state.counters["elements"] = double(state.range(0));
}
BENCHMARK(BM_MBus_Network_Image_Read)->Arg(BenchCount(10000))->Arg(BenchCount(100000))->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond);

void BM_Table_File_Read(benchmark::State &state)
{
    const QString path = Table_File(int(state.range(0)));
    for (auto _ : state) {
        const TTable_Load load = Read_Table_File(path, QStringLiteral("Table"), Table_Shapes(), INT_MAX);
        // The order of the tests matters: Tables[0] is looked at only when Error is empty.
        if (!load.Error.isEmpty() || load.Tables[0].size() != size_t(state.range(0)))
            state.SkipWithError("table not read whole");
        benchmark::DoNotOptimize(load.Tables.data());
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_Table_File_Read)->Arg(BenchCount(10000))->Arg(BenchCount(100000))->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond);

// Every attribute of every element into a string, straight from the bytes.
qsizetype Stream_Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader reader(&file);
    // Sums the lengths of the attribute values in UTF-16 units, so a Data_Type of "Float" adds 5.
    // Text between the tags is not counted.
    qsizetype total = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute &a : reader.attributes())
                total += a.value().toString().size();
        }
    }
    // atEnd() also turns true after a parse error, so leaving the loop doesn't prove that the file
    // was read through; -1 stands for that case and for a file that didn't open.
    return reader.hasError() ? -1 : total;
}

void BM_Peer_QXmlStreamReader_Network(benchmark::State &state)
{
    const QString path = Network_File(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Stream_Read(path));
    state.counters["elements"] = double(state.range(0));
}
BENCHMARK(BM_Peer_QXmlStreamReader_Network)->Arg(BenchCount(10000))->Arg(BenchCount(100000))->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond);

void BM_Peer_QXmlStreamReader_Table(benchmark::State &state)
{
    const QString path = Table_File(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Stream_Read(path));
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_Peer_QXmlStreamReader_Table)->Arg(BenchCount(10000))->Arg(BenchCount(100000))->Arg(BenchCount(1000000))->Unit(benchmark::kMillisecond);

// Three nested loops over 1,000 x 100 x 10 children, as a reader of sections
// of rows of fields walks them.
void BM_Nested_Walk(benchmark::State &state)
{
    // Built once outside the timed loop: 1,000 sections, 100,000 rows and 1,000,000 fields under
    // the root.
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("t"));
    for (int a = 0; a < 1000; ++a) {
        TXmlNode section = root.AddChild(QStringLiteral("s"));
        for (int b = 0; b < 100; ++b) {
            TXmlNode row = section.AddChild(QStringLiteral("r"));
            for (int c = 0; c < 10; ++c)
                row.AddChild(QStringLiteral("f"));
        }
    }
    for (auto _ : state) {
        qsizetype visited = 0;
        // ChildCount() is asked again on every pass and children are fetched by index, so a lookup
        // that rescanned the siblings would make the time grow with the square of the child count.
        for (int a = 0; a < root.ChildCount(); ++a) {
            const TXmlNode section = root.Child(a);
            for (int b = 0; b < section.ChildCount(); ++b) {
                const TXmlNode row = section.Child(b);
                for (int c = 0; c < row.ChildCount(); ++c)
                    visited += !row.Child(c).IsNull();
            }
        }
        benchmark::DoNotOptimize(visited);
    }
    // Counts the innermost fields only; the 101,000 sections and rows passed on the way are left
    // out.
    state.counters["elements"] = 1000.0 * 100 * 10;
}
BENCHMARK(BM_Nested_Walk)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace xml_scale_bench
