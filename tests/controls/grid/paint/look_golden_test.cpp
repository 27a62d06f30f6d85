// One picture per look of the painting demo grid (merged area, check-box
// column, progress column, tagged text), compared with its golden PNG.
//
// The goldens were made with LOOMWRIGHT_UPDATE_GOLDENS=1 and checked by eye;
// the tagged text's cell shows "a" and a bold "bold" (its last word wraps
// below the cell). Text pixels come from the installed fonts; a golden
// mismatch on another machine first needs its fonts checked.

#include "paint_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace painttest;

namespace {

struct TLookName
{
    TGridLook Look;
    const char *Name;
};

const TLookName Looks[] = {{glStandard, "glStandard"}, {glSoft, "glSoft"},     {glClassic, "glClassic"},
                           {glLoom, "glLoom"},         {glXP, "glXP"},         {glListView, "glListView"},
                           {glVista, "glVista"},       {glWin7, "glWin7"},     {glOffice2007, "glOffice2007"}};

TEST_F(PaintTest, EveryLookMatchesItsGolden)
{
    const bool update = qEnvironmentVariableIsSet("LOOMWRIGHT_UPDATE_GOLDENS");
    for (const TLookName &l : Looks) {
        SCOPED_TRACE(l.Name);
        Make(l.Look);
        Grid->ControlLook()->SetControlStyle(TGridControlStyle::csWinXP);
        const QImage img = Cells().convertToFormat(QImage::Format_RGB32);
        // The tagged text is drawn: dark pixels in its cell, bold ones among them.
        const TRect t = Grid->CellRect(GridPaintDemoTaggedCol, 1);
        int dark = 0;
        for (int y = t.Top; y < t.Bottom; ++y)
            for (int x = t.Left; x < t.Right; ++x)
                dark += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(dark, 20);
        const QString path = GoldenPath(QStringLiteral("look_%1.png").arg(QLatin1String(l.Name)));
        if (update) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(img.save(path, "PNG"));
            continue;
        }
        QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString();
        golden = golden.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), img.size());
        int diffs = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (golden.pixel(x, y) != img.pixel(x, y)) {
                    if (diffs++ == 0)
                        first = QPoint(x, y);
                }
        EXPECT_EQ(diffs, 0) << "first difference at " << first.x() << "," << first.y();
    }
}

} // namespace
