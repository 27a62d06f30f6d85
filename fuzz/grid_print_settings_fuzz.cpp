// The table's print settings kept in a key file (LoadPrintSettings). The
// input is the file; the settings are read from its section "Print".
// Invariants:
//  - loading raises nothing: a bad value falls back to its default;
//  - what was read saves into a section that loads into a second grid and
//    saves to the same text;
//  - the print preview of a small table draws with whatever was read.

#include "grid_files_common.h"
#include "platform/gfx/canvas.h"
#include "fuzz_target.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <algorithm>
#include <memory>

namespace grid_print_settings_fuzz {

using namespace gridfuzz;

namespace {

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        Fail("cannot read back", name);
    return f.readAll();
}

void Preview(TLoomStringGrid &g)
{
    QImage img(300, 420, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter painter(&img);
    TCanvas canvas(&painter);
    g.PrintPreview(&canvas, TRect{10, 10, 290, 410});
    painter.end();
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_print_settings)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_print_settings)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size > 1 << 15)
        return 0;
    static QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("print.ini"));
    const QString out = dir.filePath(QStringLiteral("saved.ini"));
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    WriteInput(in, QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    QFile::remove(out);
    QFile::remove(again);
    const QString section = QStringLiteral("Print");
    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    try {
        g->LoadPrintSettings(in, section);
    } catch (...) {
        Fail("print settings raised");
    }
    Preview(*g);
    g->SavePrintSettings(out, section);
    std::unique_ptr<TLoomStringGrid> second(NewGrid());
    try {
        second->LoadPrintSettings(out, section);
    } catch (...) {
        Fail("saved print settings do not load");
    }
    second->SavePrintSettings(again, section);
    const QList<QByteArray> first = ReadAll(out).split('\n'), second2 = ReadAll(again).split('\n');
    for (qsizetype i = 0; i < std::max(first.size(), second2.size()); ++i)
        if (first.value(i) != second2.value(i))
            Fail("saved print settings load differently",
                 QString::fromLatin1(first.value(i) + " / " + second2.value(i)));
    return 0;
}

} // namespace grid_print_settings_fuzz
