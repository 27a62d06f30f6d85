// Cell decorations: the typed graphics members, comments, balloons, error
// markers, cell buttons, radio groups, rotated text and text measuring, with
// pixel probes and a golden picture of the new cell looks.

#include "paint_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/grid/core/int_list.h"
#include "controls/style/loom_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/stringlist.h"
#include "support/hostile_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LW_CELL_DECOR_ASAN 1
#else
#define LW_CELL_DECOR_ASAN 0
#endif

using namespace painttest;

namespace {

// Each add member sets its type and replaces what the cell held before.
TEST_F(PaintTest, TypedAddMembersStoreTheirTypeAndReplaceTheFormerGraphic)
{
    TBitmap bmp(8, 8);
    TIcon icon;
    TPicture pic;
    TFilePicture file;
    struct TRow
    {
        const char *Name;
        std::function<void()> Add;
        TCellType Type;
    };
    const TRow rows[] = {
        {"bitmap", [&] { Grid->AddBitmap(2, 6, &bmp, true, haLeft, vaTop); }, ctBitmap},
        {"icon", [&] { Grid->AddIcon(2, 6, &icon, haLeft, vaTop); }, ctIcon},
        {"picture", [&] { Grid->AddPicture(2, 6, &pic, false, noStretch, 2, haLeft, vaTop); }, ctPicture},
        {"file picture", [&] { Grid->AddFilePicture(2, 6, &file, false, Stretch, 0, haLeft, vaTop); }, ctFilePicture},
        {"progress", [&] { Grid->AddProgress(2, 6, clRed, clWhite); }, ctProgress},
        {"loom progress", [&] { Grid->AddLoomProgress(2, 6, 10, 20); }, ctXPProgress},
        {"pie", [&] { Grid->AddProgressPie(2, 6, clBlue, 40); }, ctProgressPie},
        {"range", [&] { Grid->AddRangeIndicator(2, 6, 100, clRed, clGreen, true); }, ctRangeIndicator},
        {"shape", [&] { Grid->AddShape(2, 6, TCellShape::csCircle, clRed, clBlack, haCenter, vaCenter); }, ctShape},
        {"rating", [&] { Grid->AddRating(2, 6, 5, clYellow, clWhite); }, ctRating},
        {"scroll bar", [&] { Grid->AddScrollBar(2, 6, false); }, ctScrollBar},
        {"comment", [&] { Grid->AddComment(2, 6, QStringLiteral("note")); }, ctComment},
        {"button", [&] { Grid->AddButton(2, 6, 40, 16, QStringLiteral("Go"), haLeft, vaTop); }, ctButton},
        {"rotated", [&] { Grid->AddRotated(2, 6, 90, QStringLiteral("up")); }, ctRotated},
    };
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.Name);
        Grid->AddCheckBox(2, 6, TCheckBoxState::cbGrayed);
        r.Add();
        EXPECT_EQ(Grid->GetCellType(2, 6), r.Type);
    }
    // The remove members leave other kinds alone.
    Grid->AddBitmap(2, 6, &bmp, true, haLeft, vaTop);
    Grid->RemovePicture(2, 6);
    EXPECT_EQ(Grid->GetBitmap(2, 6), &bmp);
    Grid->RemoveBitmap(2, 6);
    EXPECT_EQ(Grid->GetBitmap(2, 6), nullptr);
    EXPECT_EQ(bmp.Width(), 8); // the caller's bitmap stays valid
}

TEST_F(PaintTest, CreatedObjectsBelongToTheGridAndLentOnesToTheCaller)
{
    // Created objects are freed with their graphic (the sanitizer sees a leak
    // otherwise); lent ones outlive it.
    TBitmap *made = Grid->CreateBitmap(2, 6, false, haLeft, vaTop);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Grid->GetBitmap(2, 6), made);
    Grid->RemoveBitmap(2, 6);
    Grid->CreatePicture(2, 6, false, noStretch, 0, haLeft, vaTop);
    Grid->CreateIcon(2, 7, haLeft, vaTop);
    Grid->CreateFilePicture(1, 7, false, noStretch, 0, haLeft, vaTop);
    TBitmap *glyph = Grid->CreateBitButton(2, 5, 30, 18, QStringLiteral("ok"), haLeft, vaTop);
    glyph->SetSize(4, 4);

    TStringList lent;
    lent.Add(QStringLiteral("a"));
    lent.Add(QStringLiteral("b"));
    Grid->AddRadio(2, 4, true, 1, &lent);
    EXPECT_EQ(Grid->GetCellGraphic(2, 4)->CellAngle(), 2);
    Grid->RemoveRadio(2, 4);
    EXPECT_EQ(lent.Count(), 2);
    TStrings *own = Grid->CreateRadio(2, 4, false, -1);
    own->Add(QStringLiteral("x"));
    EXPECT_EQ(Grid->GetRadioStrings(2, 4), own);
    // Replacing a graphic frees the owned objects of the old one.
    Grid->AddComment(2, 4, QStringLiteral("gone"));
    Grid->AddComment(2, 5, QStringLiteral("gone"));
}

// A radio group the grid made (CreateRadio) is the grid's: removing the
// group frees its list (the address sanitizer's map of freed memory says
// so). A list lent to it (AddRadio) stays the caller's, alive and usable.
TEST_F(PaintTest, RemovingARadioGroupFreesTheListTheGridMadeAndOnlyThat)
{
    TStrings *own = Grid->CreateRadio(2, 4, false, -1);
    ASSERT_NE(own, nullptr);
    own->Add(QStringLiteral("x"));
    Grid->RemoveRadio(2, 4);
    EXPECT_EQ(Grid->GetRadioStrings(2, 4), nullptr);
#if LW_CELL_DECOR_ASAN
    EXPECT_TRUE(__asan_address_is_poisoned(own)) << "the list the grid made is freed with its group";
#endif

    TStringList lent;
    lent.Add(QStringLiteral("a"));
    Grid->AddRadio(2, 4, true, 0, &lent);
    Grid->RemoveRadio(2, 4);
#if LW_CELL_DECOR_ASAN
    EXPECT_FALSE(__asan_address_is_poisoned(&lent));
#endif
    lent.Add(QStringLiteral("b"));
    EXPECT_EQ(lent.Count(), 2);
}

TEST_F(PaintTest, QueriesOnCellsWithoutTheirKindGiveTheEmptyAnswers)
{
    EXPECT_EQ(Grid->GetShapeColor(2, 6), clNone);
    const auto prop = Grid->GetScrollProp(2, 6);
    EXPECT_EQ(prop.PageSize, -1);
    EXPECT_EQ(prop.Range, -1);
    EXPECT_EQ(Grid->GetScrollPosition(2, 6), -1);
    int i = 7;
    EXPECT_FALSE(Grid->GetRadioIdx(2, 6, i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(Grid->SetRadioIdx(2, 6, 0));
    EXPECT_EQ(Grid->GetComment(2, 6), QString());
    int pos = -1, len = -1;
    Grid->GetMarker(2, 6, pos, len);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(len, 0);

    Grid->AddShape(2, 6, TCellShape::csStar, clRed, clBlack, haLeft, vaTop);
    Grid->SetShapeColor(2, 6, clLime);
    EXPECT_EQ(Grid->GetShapeColor(2, 6), clLime);
    Grid->AddScrollBar(2, 6, false);
    Grid->SetScrollProp(2, 6, {10, 300});
    Grid->SetScrollPosition(2, 6, 42);
    EXPECT_EQ(Grid->GetScrollProp(2, 6).Range, 300);
    EXPECT_EQ(Grid->GetScrollPosition(2, 6), 42);
    EXPECT_TRUE(Grid->HasScrollBar(2, 6));
    EXPECT_FALSE(Grid->HasAutoRangeScrollBar(2, 6));
}

TEST_F(PaintTest, AutoRangeScrollBarTakesTheRowHeightAndTheTextHeight)
{
    Grid->SetCells(2, 6, QStringLiteral("one\ntwo\nthree"));
    Grid->AddScrollBar(2, 6, true);
    const auto prop = Grid->GetScrollProp(2, 6);
    EXPECT_EQ(prop.PageSize, Grid->RowHeights(6));
    EXPECT_GE(prop.Range, 3 * QFontMetrics(Grid->Font()->ToQFont()).height());
    EXPECT_TRUE(Grid->HasAutoRangeScrollBar(2, 6));
    // A new text sets the range again.
    Grid->SetCells(2, 6, QStringLiteral("1\n2\n3\n4\n5\n6"));
    EXPECT_GE(Grid->GetScrollProp(2, 6).Range, 6 * QFontMetrics(Grid->Font()->ToQFont()).height());
    Grid->SetCells(2, 6, QString());
    EXPECT_EQ(Grid->GetScrollProp(2, 6).Range, 0);
}

TEST_F(PaintTest, CommentsBalloonsAndMarkersFollowTheirRules)
{
    // A comment does not replace a picture.
    TPicture pic;
    Grid->AddPicture(2, 6, &pic, false, noStretch, 0, haLeft, vaTop);
    Grid->SetComment(2, 6, QStringLiteral("x"));
    EXPECT_EQ(Grid->GetCellType(2, 6), ctPicture);
    // A balloon neither.
    Grid->AddBalloon(2, 6, QStringLiteral("T"), QStringLiteral("t"), biInfo);
    EXPECT_EQ(Grid->GetCellType(2, 6), ctPicture);

    Grid->SetComment(2, 7, QStringLiteral("first"));
    Grid->SetComment(2, 7, QStringLiteral("second"));
    EXPECT_EQ(Grid->GetComment(2, 7), QStringLiteral("second"));
    Grid->RemoveAllComments();
    EXPECT_EQ(Grid->GetCellType(2, 7), ctEmpty);

    // A balloon rides on a check box and leaves it when removed.
    Grid->AddCheckBox(2, 5, true, false);
    Grid->AddBalloon(2, 5, QStringLiteral("Title"), QStringLiteral("Text"), biWarning);
    QString title, text;
    TBalloonIcon icon = biNone;
    EXPECT_TRUE(Grid->IsBalloon(2, 5, title, text, icon));
    EXPECT_EQ(title, QStringLiteral("Title"));
    EXPECT_EQ(text, QStringLiteral("Text"));
    EXPECT_EQ(icon, biWarning);
    EXPECT_FALSE(Grid->HasBalloon(2, 5));
    Grid->AddBalloon(2, 5, QStringLiteral("Again"), QStringLiteral("T2"), biError); // frees the first list
    Grid->RemoveBalloon(2, 5);
    EXPECT_EQ(Grid->GetCellType(2, 5), ctCheckBox);
    EXPECT_FALSE(Grid->IsBalloon(2, 5, title, text, icon));
    // A standalone balloon.
    Grid->AddBalloon(2, 4, QStringLiteral("A"), QStringLiteral("B"), biInfo);
    EXPECT_TRUE(Grid->HasBalloon(2, 4));
    Grid->RemoveBalloon(2, 4);
    EXPECT_EQ(Grid->GetCellType(2, 4), ctEmpty);

    // Markers: on a progress bar they share its range fields; alone they
    // make a graphic that goes when they go.
    Grid->AddProgress(2, 3, clRed, clWhite);
    Grid->AddMarker(2, 3, 2, 5);
    EXPECT_EQ(Grid->GetCellGraphic(2, 3)->CellErrFrom(), 2);
    EXPECT_EQ(Grid->GetCellGraphic(2, 3)->CellErrLen(), 5);
    Grid->AddMarker(1, 6, 1, 2);
    ASSERT_NE(Grid->GetCellGraphic(1, 6), nullptr);
    Grid->RemoveAllMarkers();
    EXPECT_EQ(Grid->GetCellGraphic(1, 6), nullptr);
    EXPECT_EQ(Grid->GetCellType(2, 3), ctProgress);
    int pos = -1, len = -1;
    Grid->GetMarker(2, 3, pos, len);
    EXPECT_EQ(len, 0);
}

TEST_F(PaintTest, ButtonsPackTheirSizeAndTakeDisplayColumns)
{
    Grid->AddButton(2, 6, 80, 20, QStringLiteral("Go"), haLeft, vaTop);
    EXPECT_EQ(Grid->GetCellGraphic(2, 6)->CellIndex(), 20 * 65536 + 80);
    EXPECT_TRUE(Grid->HasButton(2, 6));
    // With column 1 hidden, display column 1 is real column 2.
    Grid->HideColumn(1);
    Grid->PushButton(1, 6, true);
    Grid->SetButtonText(1, 6, QStringLiteral("Stop"));
    EXPECT_EQ(Grid->GetButtonText(1, 6), QStringLiteral("Stop"));
    EXPECT_TRUE(Grid->GetCellGraphic(2, 6)->CellBoolean());
    Grid->UnHideColumnsAll();
    Grid->RemoveAllButtons();
    EXPECT_FALSE(Grid->HasButton(2, 6));
}

TEST_F(PaintTest, TriStateColumnsAndRadioIndexes)
{
    Grid->AddTriStateCheckBoxColumn(2, TCheckBoxState::cbGrayed);
    TCheckBoxState s = TCheckBoxState::cbChecked;
    EXPECT_TRUE(Grid->GetCheckBoxState(2, 6, s));
    EXPECT_EQ(s, TCheckBoxState::cbGrayed);
    EXPECT_EQ(Grid->GetCellType(2, 0), ctEmpty); // the header keeps its text

    TStrings *items = Grid->CreateRadio(1, 6, false, 0);
    items->Add(QStringLiteral("a"));
    items->Add(QStringLiteral("b"));
    int idx = -5;
    EXPECT_TRUE(Grid->SetRadioIdx(1, 6, 1));
    EXPECT_TRUE(Grid->GetRadioIdx(1, 6, idx));
    EXPECT_EQ(idx, 1);
    // An index past the options chooses none.
    EXPECT_TRUE(Grid->SetRadioIdx(1, 6, 9));
    Grid->GetRadioIdx(1, 6, idx);
    EXPECT_EQ(idx, -1);
    EXPECT_TRUE(Grid->IsRadio(1, 6));
}

// A progress bar shows a number: with AutoNumAlign its cell is set to the
// right, whichever of the three bar members made it; without, the cell keeps
// the alignment it had.
TEST_F(PaintTest, ProgressBarsSetTheirCellRightUnderAutoNumAlign)
{
    const std::pair<const char *, std::function<void()>> adds[] = {
        {"plain", [&] { Grid->AddProgress(3, 6, clRed, clWhite); }},
        {"text colours", [&] { Grid->AddProgressEx(3, 6, clRed, clBlack, clWhite, clBlack); }},
        {"formatted", [&] { Grid->AddProgressFormatted(3, 6, clRed, clBlack, clWhite, clBlack, QStringLiteral("%d%%"), 0, 50); }},
    };
    Grid->SetDefaultAlignment(taCenter);
    for (bool autoNum : {true, false}) {
        for (const auto &[name, add] : adds) {
            SCOPED_TRACE(testing::Message() << name << (autoNum ? " with" : " without") << " AutoNumAlign");
            Grid->SetAutoNumAlign(autoNum);
            Grid->RemoveProgress(3, 6);
            Grid->SetCells(3, 6, QStringLiteral("abc"));
            TAlignment before, after;
            TVAlignment v;
            Grid->GetCellAlignment(3, 6, before, v);
            ASSERT_NE(before, taRightJustify);
            add();
            EXPECT_EQ(Grid->GetCellType(3, 6), ctProgress);
            Grid->GetCellAlignment(3, 6, after, v);
            EXPECT_EQ(after, autoNum ? taRightJustify : before);
            Grid->SetAlignments(3, 6, before);
        }
    }
}

// A radio group shows the option its cell text names: an index of none
// empties the text, so no option shows chosen; a valid index keeps the text.
TEST_F(PaintTest, ARadioIndexOfNoneEmptiesTheCellText)
{
    struct TCase
    {
        int Index;
        int Read;
        const char *Text;
    } const cases[] = {{1, 1, "b"}, {-1, -1, ""}, {9, -1, ""}, {0, 0, "b"}};
    TStrings *items = Grid->CreateRadio(1, 6, false, 1);
    items->Add(QStringLiteral("a"));
    items->Add(QStringLiteral("b"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Index);
        Grid->SetCells(1, 6, QStringLiteral("b"));
        EXPECT_TRUE(Grid->SetRadioIdx(1, 6, c.Index));
        int idx = -5;
        EXPECT_TRUE(Grid->GetRadioIdx(1, 6, idx));
        EXPECT_EQ(idx, c.Read);
        EXPECT_EQ(Grid->Cells(1, 6), QString::fromLatin1(c.Text));
    }
}

// ---- bad input --------------------------------------------------------------------------------

TEST_F(PaintTest, HugeNotesAndWildAnglesAreTamed)
{
    const QString mega(1 << 20, QLatin1Char('x'));
    Grid->AddComment(2, 6, mega);
    EXPECT_EQ(Grid->GetComment(2, 6).size(), mega.size()); // stored whole
    EXPECT_LE(Grid->CellNoteHint(2, 6).size(), 2001);       // shown cut
    Grid->AddBalloon(2, 5, mega, mega, biInfo);
    EXPECT_LE(Grid->CellNoteHint(2, 5).size(), 4003);
    (void)Cells();

    const struct
    {
        int In, Out;
    } angles[] = {{-1, 359}, {-360, 0}, {720, 360}, {361, 1}, {360, 360}, {INT_MIN, 232}, {INT_MAX, 127}};
    for (const auto &a : angles) {
        Grid->AddRotated(2, 4, a.In, QStringLiteral("t"));
        int got = -1;
        ASSERT_TRUE(Grid->IsRotated(2, 4, got));
        EXPECT_EQ(got, a.Out) << a.In;
        EXPECT_GE(got, 0);
        EXPECT_LE(got, 360);
    }
    (void)Cells();
}

TEST_F(PaintTest, MissingOrFolderFilePicturesPaintNothingAndDoNotThrow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &path : {dir.path() + QStringLiteral("/none.png"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        TFilePicture *p = Grid->CreateFilePicture(2, 6, false, Stretch, 0, haLeft, vaTop);
        EXPECT_ANY_THROW(p->SetFilename(path)); // a clear refusal when named
        TBitmap bmp(20, 20);
        EXPECT_NO_THROW(p->DrawPicture(*bmp.Canvas(), TRect(0, 0, 20, 20)));
        EXPECT_NO_THROW((void)Cells());
    }
}

// A cell's file picture is loaded at every paint: a file declaring more
// pixels than a screen holds (a cell lies on one) is refused at every paint
// without a pixel decoded, and so is a GIF named as a bitmap (a cell's file
// picture holds no GIF).
TEST_F(PaintTest, FilePicturesLargerThanAScreenAreNeverDecoded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {{"wide.bmp", Wide_Bitmap_70()}, {"anim.bmp", Animated_Gif(40, 40, 3)}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        TFilePicture *p = Grid->CreateFilePicture(2, 6, false, Stretch, 0, haLeft, vaTop);
        const TDecodeCount count;
        EXPECT_ANY_THROW(p->SetFilename(path));
        EXPECT_EQ(p->Filename(), path);
        for (int paint = 0; paint < 3; ++paint)
            (void)Cells();
        EXPECT_EQ(count.Frames(), 0u);
    }
    // A picture a cell can show still paints, one decode per paint.
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    TBitmap red(8, 8);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 8, 8));
    red.SaveToFile(good);
    TFilePicture *p = Grid->CreateFilePicture(2, 6, false, Stretch, 0, haLeft, vaTop);
    p->SetFilename(good);
    EXPECT_EQ(p->Width(), 8);
    const TDecodeCount count;
    const QImage cells = Cells();
    EXPECT_GE(count.Frames(), 1u);
    const TRect r = Grid->CellRect(2, 6);
    EXPECT_EQ(Px(cells, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), clRed);
}

// ---- measuring --------------------------------------------------------------------------------

TEST_F(PaintTest, MeasuredTextTurnsWithItsCellAndLeavesRoomForAButton)
{
    Grid->SetCells(2, 6, QStringLiteral("Hello"));
    const TSize flat = Grid->GetCellTextSize(2, 6, false, false);
    const QFontMetrics fm(Grid->Font()->ToQFont());
    EXPECT_NEAR(flat.cx, fm.horizontalAdvance(QStringLiteral("Hello")), 1);
    EXPECT_EQ(flat.cy, fm.height());
    Grid->AddRotated(2, 6, 90, QStringLiteral("Hello"));
    const TSize turned = Grid->GetCellTextSize(2, 6, false, false);
    EXPECT_EQ(turned.cx, flat.cy + 12);
    EXPECT_EQ(turned.cy, flat.cx + 12);
    Grid->RemoveRotated(2, 6);
    const TSize wrapped = Grid->GetCellTextSize(2, 6, false, true);
    const TSize narrower = Grid->GetCellTextSize(2, 6, true, true);
    EXPECT_EQ(wrapped.cx - narrower.cx, 17);
}

TEST_F(PaintTest, WrappedMeasureAgreesWithTheFontsOwnLayout)
{
    Grid->SetColWidths(2, 150);
    const QString texts[] = {
        QStringLiteral("short"),
        QStringLiteral("The quick brown fox jumps over the lazy dog and keeps running along the river bank"),
        QStringLiteral("two\nlines of text that wrap a little further"),
        QStringLiteral("ein \u00fcberm\u00e4\u00dfig langer Satz \u00fcber \u0416\u0443\u043a and more words here"),
    };
    const QFontMetrics fm(Grid->Font()->ToQFont());
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        Grid->SetCells(2, 6, t);
        const TSize s = Grid->GetCellTextSize(2, 6, false, true);
        const QRect own = fm.boundingRect(QRect(0, 0, s.cx, 65535), Qt::TextWordWrap, t);
        // Within one line of the font's own layout (a break may move by a
        // word at the edge).
        EXPECT_LE(std::abs(s.cy - own.height()), fm.height());
        EXPECT_GE(s.cy, fm.height());
    }
    // A word longer than the line is broken over the lines it fills, as an
    // edit control breaks it, not left sticking out on one line.
    const QString word(60, QLatin1Char('m'));
    Grid->SetCells(2, 6, word);
    const TSize s = Grid->GetCellTextSize(2, 6, false, true);
    const int lines = (fm.horizontalAdvance(word) + s.cx - 1) / s.cx;
    EXPECT_NEAR(s.cy / fm.height(), lines, 1);
    EXPECT_GE(s.cy, 2 * fm.height());
}

// ---- pixels -----------------------------------------------------------------------------------

TEST_F(PaintTest, CellButtonStatesDrawDifferentFaces)
{
    Grid->AddButton(2, 6, 40, 16, QStringLiteral(""), haLeft, vaTop);
    const TRect r = Grid->CellRect(2, 6);
    const QImage up = Cells();
    Grid->PushButton(2, 6, true);
    const QImage down = Cells();
    // Raised: light top-left edge; pushed: the edge is no longer the highlight.
    EXPECT_EQ(Px(up, r.Left + 2, r.Top + 8), ColorToRGB(clBtnHighlight));
    EXPECT_NE(Px(down, r.Left + 2, r.Top + 8), ColorToRGB(clBtnHighlight));
}

TEST_F(PaintTest, AHoveredButtonTakesTheHoverToneAndLosesItWhenLeft)
{
    TColorTones tones = Grid->ColorTones();
    tones.Background.BrushColor = clWhite;
    tones.Hover.BrushColor = clYellow;
    Grid->SetColorTones(tones);
    Grid->SetFlat(true);
    Grid->AddButton(2, 6, 40, 16, QString(), haLeft, vaTop);
    const TRect r = Grid->CellRect(2, 6);
    (void)Cells(); // places the button
    const int packed = int(Grid->GetCellGraphic(2, 6)->CellValue());
    const TPoint mid(r.Left + (packed & 0xFFFF) + 20, r.Top + (packed >> 16) + 8);
    ASSERT_TRUE(Grid->InCellButton(2, 6, mid.X, mid.Y));
    EXPECT_FALSE(Grid->InCellButton(2, 6, r.Right - 2, mid.Y)); // beside the button
    EXPECT_EQ(Px(Cells(), mid.X, mid.Y), clWhite);
    Grid->UpdateHoverButton(2, 6, mid.X, mid.Y);
    EXPECT_EQ(Grid->HoverButton(), TPoint(2, 6));
    EXPECT_EQ(Px(Cells(), mid.X, mid.Y), clYellow);
    Grid->UpdateHoverButton(2, 6, r.Right - 2, mid.Y);
    EXPECT_EQ(Grid->HoverButton(), TPoint(-1, -1));
    EXPECT_EQ(Px(Cells(), mid.X, mid.Y), clWhite);
}

TEST_F(PaintTest, CommentCornerTakesTheCommentsColour)
{
    const TRect r = Grid->CellRect(2, 6);
    const QImage before = Cells();
    Grid->AddColorComment(2, 6, QStringLiteral("note"), clRed);
    const QImage img = Cells();
    // The little triangle in the top-right corner.
    EXPECT_EQ(Px(img, r.Right - 3, r.Top + 1), clRed);
    EXPECT_NE(Px(before, r.Right - 3, r.Top + 1), clRed);
    // A plain comment takes the look's comment colour.
    Grid->AddComment(2, 6, QStringLiteral("note"));
    EXPECT_EQ(Px(Cells(), r.Right - 3, r.Top + 1), ColorToRGB(Grid->ControlLook()->CommentColor()));
}

TEST_F(PaintTest, RotatedTextRunsUpTheCell)
{
    Grid->SetRowHeights(6, 60);
    Form->SetHeight(Form->Height() + 40);
    Grid->AddRotated(2, 6, 90, QStringLiteral("WWWWW"));
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    ASSERT_LE(r.Bottom, img.height());
    int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
    for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
        for (int x = r.Left + 3; x < r.Right - 3; ++x)
            if (Luma(Px(img, x, y)) < 300) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text drawn";
    // Taller than wide: the text stands on its end.
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
}

TEST_F(PaintTest, SetRotatedTurnsAnyGraphicIntoRotatedText)
{
    Grid->AddCheckBox(2, 6, true, false);
    Grid->SetRotated(2, 6, -90);
    int angle = 0;
    ASSERT_TRUE(Grid->IsRotated(2, 6, angle));
    EXPECT_EQ(angle, 270);
    Grid->SetRotated(1, 6, 725);
    ASSERT_TRUE(Grid->IsRotated(1, 6, angle));
    EXPECT_EQ(angle, 5);
}

TEST_F(PaintTest, MultiImageCellsShowTheirListedImages)
{
    TImageList images(8, 8);
    for (TColor col : {clRed, clBlue}) {
        TBitmap b(8, 8);
        b.Canvas()->Brush()->SetColor(col);
        b.Canvas()->FillRect(TRect(0, 0, 8, 8));
        images.Add(b);
    }
    // Without an image list nothing changes.
    Grid->AddMultiImage(2, 6, 0, haLeft, vaTop);
    EXPECT_EQ(Grid->CellImages(2, 6), nullptr);
    Grid->SetGridImages(&images);
    Grid->SetCells(2, 6, QString());
    Grid->AddMultiImage(2, 6, 0, haLeft, vaTop);
    ASSERT_NE(Grid->CellImages(2, 6), nullptr);
    Grid->CellImages(2, 6)->Add(1);
    Grid->CellImages(2, 6)->Add(0);
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    int blue = 0, red = 0, firstRed = INT_MAX, lastBlue = -1;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const TColor p = Px(img, x, y);
            if (ColorDistance(p, clBlue) < 40) {
                ++blue;
                lastBlue = std::max(lastBlue, x);
            } else if (ColorDistance(p, clRed) < 40) {
                ++red;
                firstRed = std::min(firstRed, x);
            }
        }
    EXPECT_GT(blue, 30);
    EXPECT_GT(red, 30);
    // Direction 0 lays them side by side in list order.
    EXPECT_LT(lastBlue, firstRed);
    Grid->RemoveImageIdx(2, 6); // another kind's remover leaves it alone
    EXPECT_NE(Grid->CellImages(2, 6), nullptr);
    Grid->RemoveMultiImage(2, 6);
    EXPECT_EQ(Grid->CellImages(2, 6), nullptr);
    Grid->SetGridImages(nullptr);
}

namespace {

class TSwatch : public TObject, public IGridCellDrawer
{
public:
    explicit TSwatch(bool beneath) : Beneath(beneath) {}
    bool Beneath;
    int Calls = 0;
    bool LastSelected = true;
    TPoint CellDrawSize(int, int) override { return TPoint(12, 0); }
    bool DrawsBeneathText() override { return Beneath; }
    void DrawCell(TCanvas *Canvas, const TRect &R, TLoomStringGrid *, bool Selected, int, int) override
    {
        ++Calls;
        LastSelected = Selected;
        Canvas->Brush()->SetColor(clLime);
        Canvas->FillRect(TRect(R.Left + 2, R.Top + 2, R.Left + 12, R.Bottom - 2));
    }
};

} // namespace

TEST_F(PaintTest, InterfacedCellsDrawThemselvesAndStayTheCallers)
{
    Grid->SetCells(2, 6, QStringLiteral("WWWWWW"));
    for (bool beneath : {false, true}) {
        TSwatch swatch(beneath);
        Grid->AddInterfacedCell(2, 6, &swatch);
        EXPECT_EQ(Grid->GetInterfacedCell(2, 6), &swatch);
        EXPECT_EQ(Grid->GetInterfacedCell(3, 6), nullptr);
        const QImage img = Cells();
        EXPECT_GE(swatch.Calls, 1) << beneath;
        EXPECT_FALSE(swatch.LastSelected);
        const TRect r = Grid->CellRect(2, 6);
        int lime = 0, dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                lime += ColorDistance(Px(img, x, y), clLime) < 40;
                dark += Luma(Px(img, x, y)) < 200;
            }
        EXPECT_GT(lime, 30) << beneath;
        // The text still shows, beside the object or over it.
        EXPECT_GT(dark, 10) << beneath;
        Grid->RemoveCellGraphicOfType(2, 6, ctBitmap); // not its kind: stays
        EXPECT_EQ(Grid->GetInterfacedCell(2, 6), &swatch);
        Grid->RemoveInterfacedCell(2, 6);
        EXPECT_EQ(Grid->GetInterfacedCell(2, 6), nullptr);
        // Removing it did not free the caller's object (the sanitizer watches).
        EXPECT_TRUE(swatch.Beneath == beneath);
    }
}

TEST_F(PaintTest, RadioGroupMarksTheChosenOption)
{
    Grid->SetRowHeights(6, 44);
    Form->SetHeight(Form->Height() + 22);
    TStrings *items = Grid->CreateRadio(2, 6, false, 0);
    items->Add(QStringLiteral("a"));
    items->Add(QStringLiteral("b"));
    const QImage first = Cells();
    Grid->SetRadioIdx(2, 6, 1);
    const QImage second = Cells();
    const TRect r = Grid->CellRect(2, 6);
    int changed = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            changed += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_GT(changed, 10);
}

// A cell's scroll bar stands at its right edge in the bar's look; its
// position scrolls the text up inside the cell, left of the bar: the text
// lies in the cell's box raised by the position (a centred line rises by
// half of it).
TEST_F(PaintTest, CellScrollBarStandsAtTheRightEdgeAndScrollsTheText)
{
    Grid->SetRowHeights(6, 100);
    Form->SetHeight(Form->Height() + 80);
    Grid->SetCells(2, 6, QStringLiteral("WWWW"));
    Grid->SetWordWrap(false);
    Grid->OnGetAlignment = [](TObject *, int, int, TAlignment &, TVAlignment &va) { va = vtaCenter; };
    const TRect r = Grid->CellRect(2, 6);
    auto topOfText = [&](const QImage &img) {
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1; x < r.Right - 20; ++x)
                if (Luma(Px(img, x, y)) < 300)
                    return y;
        return -1;
    };
    auto changedInBarStrip = [&](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom - 1; ++y)
            for (int x = r.Right - 18; x < r.Right - 1; ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const QImage plain = Cells();
    ASSERT_LE(r.Bottom, plain.height());
    Grid->AddScrollBar(2, 6, false);
    Grid->SetScrollProp(2, 6, {20, 100});
    const QImage top = Cells();
    // The bar: most of the strip at the right edge changed.
    EXPECT_GT(changedInBarStrip(plain, top), 16 * r.Height() / 3);
    int outside = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            outside += !(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) && plain.pixel(x, y) != top.pixel(x, y);
    EXPECT_EQ(outside, 0) << "the bar stays inside its cell";
    const int y0 = topOfText(top);
    ASSERT_GT(y0, r.Top + 20);
    EXPECT_EQ(y0, topOfText(plain)) << "at position 0 the text stays where it was";

    Grid->SetScrollPosition(2, 6, 20);
    const QImage scrolled = Cells();
    EXPECT_NEAR(topOfText(scrolled), y0 - 10, 1);
    EXPECT_GT(changedInBarStrip(top, scrolled), 0) << "the thumb moved";

    // Scrolled past its top the text is cut at the cell's edge: nothing
    // leaks into the cell above.
    Grid->SetScrollPosition(2, 6, 80);
    const QImage far = Cells();
    const TRect above = Grid->CellRect(2, 5);
    int differing = 0;
    for (int y = above.Top; y < above.Bottom - 1; ++y)
        for (int x = above.Left; x < above.Right - 1; ++x)
            differing += top.pixel(x, y) != far.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// One picture of the new cell looks: buttons up and pushed, a radio group, a
// comment corner, text at 90 degrees, a tri-state box, a rating and a shape.
TEST_F(PaintTest, DecoratedCellsMatchTheirGolden)
{
    Grid->SetRowHeights(6, 44);
    Grid->SetRowHeights(7, 44);
    Form->SetHeight(Form->Height() + 44);
    Grid->AddButton(1, 4, 40, 16, QStringLiteral("Up"), haLeft, vaTop);
    Grid->AddButton(2, 4, 40, 16, QStringLiteral("Dn"), haLeft, vaTop);
    Grid->PushButton(2, 4, true);
    TStrings *items = Grid->CreateRadio(1, 6, false, 1);
    items->Add(QStringLiteral("a"));
    items->Add(QStringLiteral("b"));
    Grid->AddColorComment(2, 5, QStringLiteral("note"), clRed);
    Grid->AddRotated(2, 6, 90, QStringLiteral("Up"));
    Grid->AddCheckBox(1, 5, TCheckBoxState::cbGrayed);
    Grid->SetCells(1, 7, QStringLiteral("2.5"));
    Grid->AddRating(1, 7, 3, clYellow, clWhite);
    Grid->AddShape(2, 7, TCellShape::csDiamond, clBlue, clBlack, haCenter, vaCenter);
    const QImage img = Cells().convertToFormat(QImage::Format_RGB32);
    ASSERT_LE(Grid->CellRect(2, 7).Bottom, img.height());
    const QString path = GoldenPath(QStringLiteral("decor_cells.png"));
    if (qEnvironmentVariableIsSet("LOOMWRIGHT_UPDATE_GOLDENS")) {
        ASSERT_TRUE(img.save(path, "PNG"));
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString();
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), img.size());
    int diffs = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            diffs += golden.pixel(x, y) != img.pixel(x, y);
    EXPECT_EQ(diffs, 0);
}

} // namespace
