// The grid's print settings in a section of a key file.

#include "grid_files_fixture.h"

#include "controls/grid/core/grid_settings.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/inifile.h"

#include <QImage>
#include <QPainter>
#include <climits>

using namespace gridfilestest;

namespace {

using PrintStore = GridFiles;

// These tests check how the grid's print settings go to and from one section of a key file. Each
// takes a reference to the settings object the grid holds, runs a load or a save and load through
// the grid, and reads the same reference afterwards, so a load has to change that object in place.
// Input that a save would not produce is written straight to the file, through TIniFile or as raw
// bytes.
TEST_F(PrintStore, EmptySectionGivesTheDefaults)
{
    TPrintSettings &p = *Grid->PrintSettings();
    // These values are moved off their defaults first, so the checks below prove that a load with
    // no keys resets them rather than leaving them alone.
    p.SetCentered(false);
    p.SetRepeatFixedRows(true);
    p.Font()->SetName(QStringLiteral("Courier"));
    Grid->LoadPrintSettings(Path("none.ini"), QStringLiteral("Print"));
    EXPECT_EQ(p.ColumnSpacing(), 20);
    EXPECT_EQ(p.RowSpacing(), 20);
    EXPECT_EQ(p.TitleSpacing(), 20);
    EXPECT_EQ(p.LeftSize(), 100);
    EXPECT_EQ(p.FooterSize(), 100);
    EXPECT_EQ(p.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(p.Font()->Size(), 10);
    EXPECT_EQ(p.HeaderFont()->Color(), 0);
    EXPECT_TRUE(p.Centered());
    EXPECT_FALSE(p.RepeatFixedRows());
    EXPECT_EQ(p.Borders(), pbNoborder);
}

TEST_F(PrintStore, RoundTripAndRanges)
{
    TPrintSettings &p = *Grid->PrintSettings();
    p.SetColumnSpacing(7);
    p.SetCentered(false);
    p.SetBorders(pbAround);
    p.SetDate(ppBottomRight);
    p.SetOrientation(poLandscape);
    p.HeaderFont()->SetStyle(TFontStyles{fsItalic});
    p.TitleLines()->Add(QStringLiteral("first"));
    p.TitleLines()->Add(QStringLiteral("second"));
    Grid->SavePrintSettings(Path("p.ini"), QStringLiteral("Print"));
    TIniFile ini(Path("p.ini"));
    // The two lines share one value, joined by a backslash and the letter n as two characters,
    // because a real line break would end the value in the file.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Print"), QStringLiteral("TitleLines"), QString()),
              QStringLiteral("first\\nsecond"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Print"), QStringLiteral("Centered"), QString()), QStringLiteral("N"));
    // Italic alone is stored as 2; the fallback of -1 would show that the key is missing.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Print"), QStringLiteral("HeaderFontStyle"), -1), 2);

    TLoomStringGrid *t = NewGrid();
    TPrintSettings &q = *t->PrintSettings();
    // Bold is set before the load and is not in the file, so it tells adding styles from replacing
    // them.
    q.HeaderFont()->SetStyle(TFontStyles{fsBold});
    t->LoadPrintSettings(Path("p.ini"), QStringLiteral("Print"));
    EXPECT_EQ(q.ColumnSpacing(), 7);
    EXPECT_FALSE(q.Centered());
    EXPECT_EQ(q.Borders(), pbAround);
    EXPECT_EQ(q.Date(), ppBottomRight);
    EXPECT_EQ(q.Orientation(), poLandscape);
    EXPECT_EQ(q.HeaderFont()->Style(), (TFontStyles{fsBold, fsItalic})); // styles are only added
    ASSERT_EQ(q.TitleLines()->Count(), 2);
    EXPECT_EQ(q.TitleLines()->Strings(1), QStringLiteral("second"));

    // Neither number gives a new setting: Borders stays at pbAround, held since the load above,
    // while Date drops to ppNone. The lower-case y does not count as yes, nor does it bring back
    // the default of true.
    ini.WriteInteger(QStringLiteral("Print"), QStringLiteral("Borders"), 9);
    ini.WriteInteger(QStringLiteral("Print"), QStringLiteral("Date"), 7);
    ini.WriteString(QStringLiteral("Print"), QStringLiteral("Centered"), QStringLiteral("y"));
    ini.UpdateFile();
    t->LoadPrintSettings(Path("p.ini"), QStringLiteral("Print"));
    EXPECT_EQ(q.Borders(), pbAround);
    EXPECT_EQ(q.Date(), ppNone);
    EXPECT_FALSE(q.Centered());
}

TEST_F(PrintStore, DamagedSizesKeepTheDefaultsAndThePreviewDraws)
{
    {
        TIniFile ini(Path("bad.ini"));
        const QString s = QStringLiteral("Print");
        for (const char *key : {"FontSize", "HeaderFontSize"})
            ini.WriteInteger(s, QString::fromLatin1(key), INT32_MIN);
        ini.WriteInteger(s, QStringLiteral("FooterFontSize"), 99999);
        ini.WriteInteger(s, QStringLiteral("FooterSize"), INT32_MAX);
        ini.WriteInteger(s, QStringLiteral("ColumnSpacing"), -500);
        // 10001 is one past the largest length accepted and ends as 0, while LeftSize at exactly
        // 10000 is kept.
        ini.WriteInteger(s, QStringLiteral("FixedHeight"), 10001);
        ini.WriteInteger(s, QStringLiteral("LeftSize"), 10000);
        ini.WriteString(s, QStringLiteral("UseFixedHeight"), QStringLiteral("Y"));
        ini.UpdateFile();
    }
    Grid->LoadPrintSettings(Path("bad.ini"), QStringLiteral("Print"));
    TPrintSettings &p = *Grid->PrintSettings();
    EXPECT_EQ(p.Font()->Size(), 10);
    EXPECT_EQ(p.HeaderFont()->Size(), 10);
    EXPECT_EQ(p.FooterFont()->Size(), 10);
    EXPECT_EQ(p.FooterSize(), 100);
    EXPECT_EQ(p.ColumnSpacing(), 20);
    EXPECT_EQ(p.FixedHeight(), 0);
    EXPECT_EQ(p.LeftSize(), 10000) << "a metre is still a length";
    QImage img(200, 280, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image so that it is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter painter(&img);
    TCanvas canvas(&painter);
    // Nothing is compared here: the preview only has to finish drawing with the settings left by
    // the damaged file.
    Grid->PrintPreview(&canvas, TRect{0, 0, 200, 280});
}

TEST_F(PrintStore, SettingsReadFromAFileWithStrayCarriageReturnsSaveAgain)
{
    WriteBytes(Path("cr.ini"), "[Print]\r\nDateFormat=dd/mm\ryyyy\r\nTitleText=a\rb\r\nFontName=Ari\ral\r\n");
    Grid->LoadPrintSettings(Path("cr.ini"), QStringLiteral("Print"));
    TPrintSettings &p = *Grid->PrintSettings();
    // A lone carriage return inside a value is dropped and does not end the line, so the text
    // after it is kept.
    EXPECT_EQ(p.DateFormat(), QStringLiteral("dd/mmyyyy"));
    EXPECT_EQ(p.TitleText(), QStringLiteral("ab"));
    EXPECT_EQ(p.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_NO_THROW(Grid->SavePrintSettings(Path("cr.ini"), QStringLiteral("Print")));
}

TEST_F(PrintStore, EmptyTitleLinesSurviveSaveAndLoad)
{
    TPrintSettings &p = *Grid->PrintSettings();
    // Empty lines at the start and doubled at the end are the ones a split that skips or trims
    // empties would lose, giving fewer than 4.
    for (const char *line : {"", "middle", "", ""})
        p.TitleLines()->Add(QString::fromLatin1(line));
    // Repeated because a line lost or gained by each save would add up from round to round.
    for (int round = 0; round < 3; ++round) {
        Grid->SavePrintSettings(Path("t.ini"), QStringLiteral("Print"));
        // Cleared so that the lines counted can only come from the file.
        p.TitleLines()->Clear();
        Grid->LoadPrintSettings(Path("t.ini"), QStringLiteral("Print"));
        ASSERT_EQ(p.TitleLines()->Count(), 4) << "round " << round;
        EXPECT_EQ(p.TitleLines()->Strings(1), QStringLiteral("middle"));
        EXPECT_EQ(p.TitleLines()->Strings(3), QString());
    }
}

} // namespace
