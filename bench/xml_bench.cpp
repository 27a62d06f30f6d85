// Load and save of a table file of 10,000 rows with 10 attributes each, the
// size of the largest point tables a project holds.

#include "platform/xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_source.h"

namespace xml_bench {

// Times three uses of TXmlDocument on one generated table: parsing it, writing it back, and
// walking rows already in memory. The benchmarks get the file through Table(), which builds it on
// first use and hands out the same one afterwards, so they can run alone or in any order. The save
// goes to a second file, so the input stays as generated.
LW_BENCH_SOURCE(xml_bench)

namespace {

constexpr int kRows = 10000;

struct TTableFile
{
    QTemporaryDir Dir;
    QString Path;

    TTableFile()
    {
        Path = Dir.filePath(QStringLiteral("Points.xml"));
        TXmlDocument doc;
        TXmlNode root = doc.AddRoot(QStringLiteral("Points"));
        for (int i = 0; i < kRows; ++i) {
            TXmlNode row = root.AddChild(QStringLiteral("row"));
            row.SetAttribute(QStringLiteral("Index"), QString::number(i));
            row.SetAttribute(QStringLiteral("Name"), QStringLiteral("Point_%1").arg(i));
            // The ampersand has to be escaped in the file and decoded again on load, so this
            // column brings escaping into both timings. The remainder gives 97 different texts,
            // zone 0 to zone 96.
            row.SetAttribute(QStringLiteral("Description"), QStringLiteral("Temperature zone %1 & return").arg(i % 97));
            row.SetAttribute(QStringLiteral("Object_Type"), QString::number(i % 8));
            row.SetAttribute(QStringLiteral("Instance"), QString::number(1000 + i));
            row.SetAttribute(QStringLiteral("Slave_ID"), QString::number(1 + i % 247));
            row.SetAttribute(QStringLiteral("Address"), QString::number(40001 + i));
            row.SetAttribute(QStringLiteral("Data_Type"), QStringLiteral("Float"));
            row.SetAttribute(QStringLiteral("Unit"), QString::number(62));
            row.SetAttribute(QStringLiteral("Poll_Time"), QString::number(1000));
        }
        doc.AddComment(QStringLiteral("SW_VERSION = 1.805"));
        doc.SaveToFile(Path);
    }
};

TTableFile &Table()
{
    // Constructed at the first call and destroyed at program exit, when QTemporaryDir removes the
    // folder.
    static TTableFile table;
    return table;
}

void BM_XmlLoadTable(benchmark::State &state)
{
    const QString path = Table().Path;
    state.counters["bytes"] = double(QFile(path).size());
    for (auto _ : state) {
        // Declared inside the loop, so building and freeing the tree counts in each iteration.
        TXmlDocument doc;
        doc.LoadFromFile(path);
        benchmark::DoNotOptimize(doc.Root());
    }
}
BENCHMARK(BM_XmlLoadTable)->Unit(benchmark::kMillisecond);

void BM_XmlSaveTable(benchmark::State &state)
{
    TXmlDocument doc;
    doc.LoadFromFile(Table().Path);
    const QString out = Table().Dir.filePath(QStringLiteral("Points_out.xml"));
    for (auto _ : state)
        doc.SaveToFile(out);
}
BENCHMARK(BM_XmlSaveTable)->Unit(benchmark::kMillisecond);

// Reading every attribute of every row by index, the way table readers do.
void BM_XmlReadRows(benchmark::State &state)
{
    TXmlDocument doc;
    doc.LoadFromFile(Table().Path);
    for (auto _ : state) {
        const TXmlNode root = doc.Root();
        qsizetype total = 0;
        for (int i = 0; i < root.ChildCount(); ++i) {
            const TXmlNode row = root.Child(i);
            // Each value takes two calls, index to name and then name to value; one iteration
            // makes 100,000 such pairs, 10,000 rows of 10 attributes.
            for (int a = 0; a < row.AttributeCount(); ++a)
                total += row.Attribute(row.AttributeName(a)).size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_XmlReadRows)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace xml_bench
