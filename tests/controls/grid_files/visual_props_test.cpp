// The grid's visual settings written to and read from a key=value file.

#include "grid_files_fixture.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"

#include <QImage>
#include <QRegularExpression>
#include <QWidget>

using namespace gridfilestest;

namespace {

using VisualProps = GridFiles;

// Saves a grid with changed settings, checks chosen lines of the file, then loads it into a new
// grid and saves that again. Properties not checked one by one are covered by the final byte
// comparison.
TEST_F(VisualProps, WrittenLinesAndRoundTrip)
{
    // A colour without a name is written as $ and eight hex digits, here $00123456, while
    // clHighlight below is written by name.
    Grid->SetColor(0x123456);
    Grid->SetSelectionColor(clHighlight);
    Grid->SetURLShow(true);
    Grid->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
    Grid->Font()->SetSize(11);
    Grid->Bands()->SetActive(true);
    Grid->ControlLook()->SetControlStyle(TGridControlStyle::csFlat);
    Grid->SetLook(glXP);
    Grid->BackGround()->SetDisplay(bdGradientVert);
    Grid->SaveVisualProps(Path("v.txt"));
    const QString text = QString::fromLatin1(ReadBytes(Path("v.txt")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("Color=$00123456"));
    EXPECT_EQ(lines[1], QStringLiteral("HintColor=clInfoBk"));
    EXPECT_EQ(lines[2], QStringLiteral("SelectionColor=clHighlight"));
    EXPECT_TRUE(lines.contains(QStringLiteral("URLShow=true")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Font.Style=fsBold,fsUnderline")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Font.Size=11")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ControlLook.ControlStyle=csFlat")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Look=glXP")));
    // The text ends with CR LF, so the split leaves an empty last piece and the last real line is
    // at size - 2.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("BackGround.ColorTo=clBtnFace"));

    TLoomStringGrid *t = NewGrid();
    t->LoadVisualProps(Path("v.txt"));
    EXPECT_EQ(t->Color(), 0x123456);
    EXPECT_EQ(t->SelectionColor(), clHighlight);
    EXPECT_TRUE(t->URLShow());
    EXPECT_EQ(t->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(t->Font()->Size(), 11);
    EXPECT_TRUE(t->Bands()->Active());
    EXPECT_EQ(t->ControlLook()->ControlStyle(), TGridControlStyle::csFlat);
    EXPECT_EQ(t->BackGround()->Display(), bdGradientVert);
    t->SaveVisualProps(Path("w.txt"));
    EXPECT_EQ(ReadBytes(Path("w.txt")), ReadBytes(Path("v.txt")));
}

TEST_F(VisualProps, MissingAndBadValues)
{
    Grid->SaveVisualProps(Path("v.txt"));
    QString text = QString::fromLatin1(ReadBytes(Path("v.txt")));
    // Without the multiline option ^ matches only at the start of the text, so just the first line
    // goes and keys such as Font.Color stay.
    text.remove(QRegularExpression(QStringLiteral("^Color=[^\\r]*\\r\\n")));
    // The line feed in the pattern ties the match to a key that is exactly Look. The key stays,
    // with an empty value.
    text.replace(QRegularExpression(QStringLiteral("\\nLook=[^\\r]*")), QStringLiteral("\nLook="));
    WriteBytes(Path("nocolor.txt"), text.toLatin1());
    Grid->SetLook(glVista);
    Grid->LoadVisualProps(Path("nocolor.txt"));
    // The two cases differ: a missing Color key loads as clNone, while an empty Look value keeps
    // the glVista set just before the load.
    EXPECT_EQ(Grid->Color(), clNone);
    EXPECT_EQ(Grid->Look(), glVista);

    WriteBytes(Path("bad.txt"), "Color=clRed\r\nFont.Size=big\r\n");
    EXPECT_THROW(Grid->LoadVisualProps(Path("bad.txt")), EConvertError);
    // Loading is not undone on an error. clRed is 0x0000FF because red is the low byte.
    EXPECT_EQ(Grid->Color(), 0x0000FF); // read before the bad value
    try {
        Grid->LoadVisualProps(Path("missing.txt"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file ") + Path("missing.txt"));
    }
    EXPECT_THROW(Grid->SaveVisualProps(Dir.filePath(QStringLiteral("no/such/folder/v.txt"))), Exception);
}

TEST_F(VisualProps, AFontSizeNoScreenDrawsIsLeftOut)
{
    Grid->Font()->SetSize(12);
    Grid->SaveVisualProps(Path("v.txt"));
    QString text = QString::fromLatin1(ReadBytes(Path("v.txt")));
    // The lowest 32-bit integer parses as a number, so unlike "big" above it raises no conversion
    // error; the load skips it and the size stays 12.
    text.replace(QStringLiteral("Font.Size=12"), QStringLiteral("Font.Size=-2147483648"));
    WriteBytes(Path("huge.txt"), text.toLatin1());
    Grid->LoadVisualProps(Path("huge.txt"));
    EXPECT_EQ(Grid->Font()->Size(), 12);
    Grid->SetBounds(0, 0, 200, 100);
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    // Painting has no expectation of its own; it must simply finish with the font the load left.
    Grid->Handle()->render(&img);
}

} // namespace
