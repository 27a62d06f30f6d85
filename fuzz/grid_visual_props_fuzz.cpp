// The table's visual settings file (LoadVisualProps: key=value lines, ANSI).
// The input is the file. Invariants:
//  - loading raises nothing but the conversion error of a bad number;
//  - a file the grid saved after a load loads into a second grid and saves
//    to the same bytes;
//  - the grid paints with whatever the file set.

#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace grid_visual_props_fuzz {

using namespace gridfuzz;

namespace {

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        Fail("cannot read back", name);
    return f.readAll();
}

void Paint(TLoomStringGrid &g)
{
    g.SetBounds(0, 0, 240, 120);
    QImage img(240, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    g.Handle()->render(&img);
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_visual_props)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_visual_props)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size > 1 << 16)
        return 0;
    static QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("visual.txt"));
    const QString out = dir.filePath(QStringLiteral("saved.txt"));
    const QString again = dir.filePath(QStringLiteral("again.txt"));
    WriteInput(in, QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    bool whole = true;
    try {
        g->LoadVisualProps(in);
    } catch (const EConvertError &) {
        whole = false;
    } catch (...) {
        Fail("visual settings raised a foreign exception");
    }
    Paint(*g);
    if (!whole)
        return 0;
    g->SaveVisualProps(out);
    std::unique_ptr<TLoomStringGrid> second(NewGrid());
    try {
        second->LoadVisualProps(out);
    } catch (const Exception &e) {
        Fail("saved visual settings do not load", e.Message());
    }
    second->SaveVisualProps(again);
    if (ReadAll(out) != ReadAll(again))
        Fail("saved visual settings load differently");
    return 0;
}

} // namespace grid_visual_props_fuzz
