// The colour panels (honeycomb, spectrum, theme palette) and the colour
// picker drop-down with its value texts.

#include "dropdown_test_util.h"

#include "controls/editors/pickers/color_picker.h"

#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/keys.h"

#include <QCursor>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>

using namespace dropdowntest;

namespace {

// Red goes into the lowest byte, so Rgb(0x12, 0x34, 0x56) is 0x563412. That is why the hex texts
// below read backwards compared with the HTML ones.
constexpr TColor Rgb(int r, int g, int b) { return RGB(r, g, b); }

// The form only serves as owner and parent and is never shown. The panels are driven by direct
// calls and by mouse messages sent through Perform.
class ColorPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override { delete Form; }
    TForm *Form = nullptr;
};

// A cell is hit up to and including 6 pixels from its centre: (55, 14) is 6 above cell 1 and
// counts, (55, 13) is 7 above and gives -1. Neighbours in a row are 12 apart.
TEST_F(ColorPanels, CubeHitTestReachesSixPixels)
{
    auto *cube = new TLoomColorCubePanel(Form);
    cube->SetParent(Form);
    EXPECT_EQ(cube->Width(), 182);
    EXPECT_EQ(cube->Height(), 160);
    // Cell 1 is the top-left corner of the honeycomb at (55, 20).
    EXPECT_EQ(cube->Cell(1).Center, TPoint(55, 20));
    // Cells count from 1. Number 64 is the middle of 1 to 127 and sits at (91, 80), halfway
    // between cell 1 at (55, 20) and cell 127 at (127, 140), which is also the middle of the 182 x
    // 160 panel.
    EXPECT_EQ(cube->Cell(64).Center, TPoint(19 + 6 * 12, 80));
    EXPECT_EQ(cube->Cell(127).Center, TPoint(55 + 6 * 12, 140));
    struct Case
    {
        int X, Y, Cell;
    };
    const Case cases[] = {{55, 20, 1},      {55, 14, 1}, {55, 13, -1}, {49, 20, 1},
                          {55 + 6, 20, 1}, // also 6 from cell 2? no: cell 2 is 12 away
                          {55, 27, -1},    {0, 0, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(cube->CellAt(c.X, c.Y), c.Cell) << c.X << "," << c.Y;

    int selects = 0;
    cube->OnSelect = [&selects](TObject *) { ++selects; };
    const TPoint white = cube->Cell(64).Center;
    // The click lands on the very edge of the cell's reach, 6 pixels right of the centre, and
    // still selects it.
    cube->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(white.X + 6, white.Y));
    EXPECT_EQ(cube->SelectedIndex(), 64);
    EXPECT_EQ(cube->SelectedColor(), Rgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(selects, 1);
    cube->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(white.X, white.Y - 7));
    EXPECT_EQ(selects, 1) << "7 px above a centre, between rows, hits nothing";
}

// The second argument of SelectColor is a cell index, and -1 asks for a lookup by colour. A colour
// without a cell is still kept as the selected colour, with index -1. A given index is taken
// without a check that the cell has that colour.
TEST_F(ColorPanels, CubeSelectColourLooksTheCellUp)
{
    // The panel lives on the stack although Form is its owner, so it is destroyed before TearDown
    // deletes the form.
    TLoomColorCubePanel cube(Form);
    cube.SelectColor(Rgb(0xFF, 0, 0), -1);
    EXPECT_EQ(cube.SelectedIndex(), 118);
    cube.SelectColor(Rgb(1, 2, 3), -1);
    EXPECT_EQ(cube.SelectedIndex(), -1);
    EXPECT_EQ(cube.SelectedColor(), Rgb(1, 2, 3));
    cube.SelectColor(Rgb(1, 2, 3), 5);
    EXPECT_EQ(cube.SelectedIndex(), 5) << "a given index wins";
    cube.Perform(WM_MOUSEMOVE, 0, MAKELPARAM(55, 20));
    EXPECT_EQ(cube.HotIndex(), 1);
    // The hint spells out the colour of cell 1. Moving off the cells empties the hint but leaves
    // the hot index alone.
    EXPECT_EQ(cube.Hint(), QStringLiteral("Red: 0,  Green: 51,  Blue: 102"));
    cube.Perform(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(cube.HotIndex(), 1) << "over no cell the hot cell stays";
    EXPECT_EQ(cube.Hint(), QString());
}

TEST_F(ColorPanels, SpectrumLayoutAndPicking)
{
    auto *s = new TLoomColorSpectrumPanel(Form);
    s->SetParent(Form);
    // Layout() is called by hand before anything is measured, as the form is not shown.
    s->Layout();
    EXPECT_EQ(s->Width(), 150);
    EXPECT_EQ(s->Height(), 174);
    // The two sample boxes are 63 wide and 20 high with 4 pixels between them. Margins of 10 on
    // both sides make up the panel's width: 10 + 63 + 4 + 63 + 10 = 150.
    EXPECT_EQ(s->SelectedRect(), TRect(10, 146, 73, 166));
    EXPECT_EQ(s->HotRect(), TRect(77, 146, 140, 166));
    // White at the top, red in the middle of the first column, black below.
    EXPECT_EQ(s->SpectrumColorAt(0, 0), clWhite);
    EXPECT_EQ(s->SpectrumColorAt(0, 64), Rgb(255, 0, 0));
    EXPECT_EQ(s->SpectrumColorAt(0, 127), clBlack);
    // Column 200 is outside the picture. It answers clNone rather than the nearest colour.
    EXPECT_EQ(s->SpectrumColorAt(200, 0), clNone);

    int selects = 0, hides = 0;
    s->OnSelect = [&selects](TObject *) { ++selects; };
    s->OnShouldHide = [&hides](TObject *) { ++hides; };
    TImage *img = s->SpectrumImage();
    // The messages go to the inner picture and use its own coordinates, so (0, 64) is the same
    // point as in SpectrumColorAt(0, 64) above.
    img->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(0, 64));
    EXPECT_EQ(s->HotColor(), Rgb(255, 0, 0));
    img->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 64));
    img->Perform(WM_LBUTTONUP, 0, MAKELPARAM(0, 64));
    EXPECT_EQ(s->SelectedColor(), Rgb(255, 0, 0));
    EXPECT_EQ(selects, 1);
    // One press and release together raise OnSelect once and OnShouldHide once. The test does not
    // fix which of the two messages raises which event.
    EXPECT_EQ(hides, 1);
}

// The spectrum's pointer is the eyedropper: 32 x 32, the hot spot on the
// tip at the bottom left, registered with the screen as number 54 and shown
// by the spectrum picture's window.
TEST_F(ColorPanels, SpectrumShowsTheEyedropperWithItsHotSpotAtTheTip)
{
    auto *s = new TLoomColorSpectrumPanel(Form);
    s->SetParent(Form);
    TImage *img = s->SpectrumImage();
    EXPECT_EQ(img->Cursor(), 54);
    ASSERT_TRUE(Screen->HasCursor(54));
    const QCursor registered = Screen->Cursors(54);
    const QCursor shown = img->Handle()->cursor();
    // Both the cursor registered with the screen and the one set on the window are checked, so a
    // picture lost between the two would show.
    for (const QCursor &c : {registered, shown}) {
        EXPECT_EQ(c.shape(), Qt::BitmapCursor);
        EXPECT_EQ(c.hotSpot(), QPoint(1, 30));
        // Converting to ARGB32 gives the alpha checks a known pixel format, whatever format the
        // pixmap returns.
        const QImage picture = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(32, 32));
        // The tip under the hot spot is drawn (opaque and dark); the corner
        // across from it is clear, as is the far corner on the tip's side.
        const QColor tip = picture.pixelColor(1, 30);
        EXPECT_EQ(tip.alpha(), 255);
        EXPECT_LT(qGray(tip.rgb()), 64);
        EXPECT_EQ(picture.pixelColor(30, 30).alpha(), 0);
        EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 0);
        // The body runs along the diagonal from the tip up to the top right:
        // the drawn pixels reach from the bottom-left to the top-right quarter,
        // and nothing is drawn below or left of the tip.
        int minX = 32, maxX = -1, minY = 32, maxY = -1;
        // In a fully clear picture the bounds would keep their start values of 32 and -1, and the
        // checks after the loop would fail.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (picture.pixelColor(x, y).alpha() > 0) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        EXPECT_EQ(minX, 1);
        EXPECT_EQ(maxY, 30);
        EXPECT_GE(maxX, 28);
        EXPECT_LE(minY, 3);
        // The glass is white between its black outline on the diagonal.
        EXPECT_EQ(picture.pixelColor(11, 20).rgb(), qRgb(255, 255, 255));
    }
    // QImage compares the pixel format as well as the pixels, so the source picture is first
    // converted to the format the cursor's pixmap gives back.
    EXPECT_EQ(registered.pixmap().toImage(), EyedropperPicture().convertToFormat(registered.pixmap().toImage().format()));
}

// The 60 boxes stand in six rows of ten, each box 12 pixels high.
TEST_F(ColorPanels, PaletteLayoutKeysAndColours)
{
    auto *p = new TCustomColorSelector(Form);
    p->SetParent(Form);
    p->SetDefaultColors();
    EXPECT_EQ(p->Items()->Count(), 60);
    EXPECT_EQ(p->Width(), 165);
    // A 4-px gap below the stand-alone first row only.
    EXPECT_EQ(p->Items()->Items(0)->ItemRect(), TRect(4, 4, 16, 16));
    // The second row starts at 4 + 12 + 4 = 20 and the third at 32, so no gap follows the second
    // row. The total height is 84.
    EXPECT_EQ(p->Items()->Items(10)->ItemRect().Top, 4 + 12 + 4);
    EXPECT_EQ(p->Items()->Items(20)->ItemRect().Top, 4 + 12 + 4 + 12);
    EXPECT_EQ(p->Height(), 4 + 12 + 4 + 5 * 12 + 4);

    // #7F7F7F is in the second row and again in the last: the first wins.
    p->SetSelectedColor(Rgb(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(p->ItemIndex(), 11);
    p->SetSelectedColor(Rgb(1, 2, 3));
    EXPECT_EQ(p->ItemIndex(), -1);

    struct Case
    {
        // Key is pressed with the palette open or closed, starting at box From, and must end at
        // box To.
        WORD Key;
        bool Open;
        int From, To;
    };
    // Open, Down and Up move by a row of ten and stop at the edge: 3 goes to 13, but 55 in the
    // last row stays. Closed, Down is just the next box, 3 to 4. Page Down jumps to the last box,
    // 59, and Down without a selection starts at 0.
    const Case cases[] = {{VK_DOWN, true, 3, 13},  {VK_DOWN, true, 55, 55}, {VK_UP, true, 13, 3},
                          {VK_UP, true, 3, 3},     {VK_DOWN, false, 3, 4},  {VK_NEXT, true, 3, 59},
                          {VK_HOME, false, 30, 0}, {VK_DOWN, true, -1, 0},  {VK_RIGHT, false, 3, 4}};
    for (const Case &c : cases) {
        p->SetItemIndex(c.From);
        p->HandleKey(c.Key, false, c.Open);
        EXPECT_EQ(p->ItemIndex(), c.To) << c.Key << " from " << c.From;
    }
    p->SetItemIndex(3);
    // The second argument says the editor is being typed in, the third that the palette is open.
    // With typing and a closed palette, the key has to be left for the caret.
    p->HandleKey(VK_LEFT, true, false);
    EXPECT_EQ(p->ItemIndex(), 3) << "Left belongs to the editor while it is typed in and closed";
}

TEST(ColorValueTexts, EachKindOfText)
{
    // Three different components make a swapped byte order show up in every text. This colour has
    // no web name, so cvtWebName falls back to the HTML form.
    const TColor c = Rgb(0x12, 0x34, 0x56);
    EXPECT_EQ(ColorValueTextOf(c, cvtNone), QString());
    EXPECT_EQ(ColorValueTextOf(c, cvtHTML), QStringLiteral("#123456"));
    EXPECT_EQ(ColorValueTextOf(c, cvtHex), QStringLiteral("563412"));
    EXPECT_EQ(ColorValueTextOf(c, cvtRGB), QStringLiteral("Red:18,Green:52,Blue:86"));
    EXPECT_EQ(ColorValueTextOf(c, cvtWebName), QStringLiteral("#123456"));
    EXPECT_EQ(ColorValueTextOf(Rgb(0xFF, 0, 0), cvtWebName), QStringLiteral("clWebRed"));
    // A system colour: resolved for the RGB texts, kept as stored for hex.
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(ColorValueTextOf(clBtnFace, cvtHTML), ColorValueTextOf(face, cvtHTML));
    // Hex shows the stored value of a system colour with its high byte, eight digits, while plain
    // colours are padded to six.
    EXPECT_EQ(ColorValueTextOf(clBtnFace, cvtHex), QStringLiteral("FF00000F"));
    EXPECT_EQ(ColorValueTextOf(0, cvtHex), QStringLiteral("000000"));
}

// The picker is filled before OnSelect is connected, so Selects counts only from then on. Tests
// that need an exact count reset it just before the step they check.
class ColorPicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Picker = new TLoomColorPickerDropDown(Form);
        Picker->SetParent(Form);
        Picker->SetBounds(10, 10, 200, 21);
        Picker->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Picker->AddDefaultColors();
        Picker->OnSelect = [this](TObject *) { ++Selects; };
        Form->Show();
    }
    void TearDown() override { delete Form; }
    TStillClock Clock;
    // Timers is built from Clock. Members are initialised in the order they are declared, so Clock
    // has to stay above it.
    TStepTimers Timers{Clock};
    TForm *Form = nullptr;
    TLoomColorPickerDropDown *Picker = nullptr;
    int Selects = 0;
};

TEST_F(ColorPicker, NamedAndUnnamedColours)
{
    EXPECT_EQ(Picker->Colors()->Count(), 16);
    EXPECT_FALSE(Picker->EditorEnabled());
    Picker->SetSelectedColor(Rgb(0xFF, 0, 0));
    // A colour found in the list shows that item's caption. One that is not found gives index -1,
    // and the text then follows the chosen ColorValueText.
    EXPECT_EQ(Picker->ItemIndex(), 9);
    EXPECT_EQ(Picker->SelectedColorText(), QStringLiteral("Red"));

    Picker->SetSelectedColor(Rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(Picker->ItemIndex(), -1);
    const std::pair<TColorValueText, const char *> texts[] = {
        {cvtHTML, "#123456"}, {cvtHex, "563412"}, {cvtRGB, "Red:18,Green:52,Blue:86"}, {cvtNone, ""}};
    for (const auto &[kind, text] : texts) {
        Picker->SetColorValueText(kind);
        EXPECT_EQ(Picker->SelectedColorText(), QString::fromLatin1(text));
    }

    Selects = 0;
    // With 16 colours the last valid index is 15, so 16 is ignored without a notice. By contrast,
    // -1 is a valid request: it keeps the colour and does raise OnSelect.
    Picker->SetItemIndex(16);
    EXPECT_EQ(Picker->ItemIndex(), -1) << "past the list: ignored";
    EXPECT_EQ(Selects, 0);
    Picker->SetItemIndex(-1);
    EXPECT_EQ(Picker->SelectedColor(), Rgb(0x12, 0x34, 0x56)) << "-1 keeps the colour";
    EXPECT_EQ(Selects, 1);
}

// The added item has index 16 and the same red as item 9. Choosing it by index must not fall back
// to the first item of that colour.
TEST_F(ColorPicker, TheChosenOfTwoItemsOfOneColourStaysChosen)
{
    TColorItem *dup = Picker->Colors()->Add();
    dup->SetCaption(QStringLiteral("Crimson-ish red"));
    dup->SetColor(Rgb(0xFF, 0, 0));
    Selects = 0;
    Picker->SetItemIndex(16);
    EXPECT_EQ(Picker->ItemIndex(), 16);
    EXPECT_EQ(Picker->SelectedColorText(), QStringLiteral("Crimson-ish red"));
    EXPECT_EQ(Selects, 1);
    // Going through black makes the second call a real change of colour, which is then looked up
    // from the start of the list.
    Picker->SetSelectedColor(Rgb(0, 0, 0));
    Picker->SetSelectedColor(Rgb(0xFF, 0, 0));
    EXPECT_EQ(Picker->ItemIndex(), 9) << "a colour set from outside takes its first item";
}

// Wrong digits, a component above 255 and too many digits are all refused, and the earlier blue
// stays with its caption.
TEST_F(ColorPicker, TextsThatAreNoColourChangeNothing)
{
    Picker->SetSelectedColor(Rgb(0, 0, 0xFF));
    for (const char *bad : {"#GGG", "rgb(999,0,0)", "", "#12345678901234567890"}) {
        Picker->SetText(QString::fromLatin1(bad));
        EXPECT_EQ(Picker->SelectedColor(), Rgb(0, 0, 0xFF)) << bad;
        EXPECT_EQ(Picker->SelectedColorText(), QStringLiteral("Blue")) << bad;
    }
}

TEST_F(ColorPicker, ListKeysAndCancel)
{
    Picker->SetItemIndex(2);
    Press(Picker, VK_DOWN);
    EXPECT_EQ(Picker->ItemIndex(), 3) << "closed: the next colour";
    Press(Picker, VK_END);
    EXPECT_EQ(Picker->ItemIndex(), 15);
    Press(Picker, VK_HOME);
    EXPECT_EQ(Picker->ItemIndex(), 0);

    Picker->SetItemIndex(4);
    Picker->ShowDropDown();
    ASSERT_TRUE(Picker->DroppedDown());
    ASSERT_NE(Picker->ItemSelector(), nullptr);
    EXPECT_EQ(Picker->ItemSelector()->Items()->Count(), 16);
    Press(Picker, VK_DOWN);
    Press(Picker, VK_DOWN);
    // Moving in the open list changes the picker at once, from 4 to 6. Escape therefore has to put
    // back the item that was current at the opening.
    EXPECT_EQ(Picker->ItemIndex(), 6);
    EXPECT_TRUE(Picker->DroppedDown());
    Press(Picker, VK_ESCAPE);
    EXPECT_FALSE(Picker->DroppedDown());
    EXPECT_EQ(Picker->ItemIndex(), 4);
    EXPECT_EQ(Picker->SelectedColor(), Rgb(0, 0, 0x80));
}

TEST_F(ColorPicker, EnterOnAHotItemChoosesItOnce)
{
    Picker->SetItemIndex(0);
    Picker->ShowDropDown();
    TLoomCustomItemSelector *list = Picker->ItemSelector();
    ASSERT_NE(list, nullptr);
    // Item 3 is only hot, as under the mouse, while the picker's own index is still 0. Enter has
    // to take the hot one.
    list->Panel()->SetItemHot(3);
    Selects = 0;
    Press(Picker, VK_RETURN);
    EXPECT_FALSE(Picker->DroppedDown());
    EXPECT_EQ(Picker->ItemIndex(), 3);
    EXPECT_EQ(Picker->SelectedColor(), Rgb(0x80, 0x80, 0));
    EXPECT_EQ(Selects, 1) << "the choice tells once; Enter adds no second notice";
    // Closed, Enter tells the current colour again.
    Press(Picker, VK_RETURN);
    EXPECT_EQ(Selects, 2);
}

// Right moves from box 5 to 6 and Down one row further to 16. Escape must reset the palette as
// well as the picker's colour.
TEST_F(ColorPicker, DiscreteCancelGivesThePaletteItsColourBack)
{
    Picker->SetColorSelectionStyle(csDiscrete);
    Picker->SetSelectedColor(Rgb(0xC0, 0x50, 0x4D));   // palette box 5
    Picker->ShowDropDown();
    ASSERT_NE(Picker->ColorSelector(), nullptr);
    EXPECT_EQ(Picker->ColorSelector()->ItemIndex(), 5);
    Press(Picker, VK_RIGHT);
    Press(Picker, VK_DOWN);
    EXPECT_EQ(Picker->ColorSelector()->ItemIndex(), 16);
    EXPECT_TRUE(Picker->DroppedDown()) << "keys move without closing";
    Press(Picker, VK_ESCAPE);
    // The palette is read after the pop-up has closed, so it has to outlive the closing.
    EXPECT_EQ(Picker->ColorSelector()->ItemIndex(), 5);
    EXPECT_EQ(Picker->SelectedColor(), Rgb(0xC0, 0x50, 0x4D));
}

// The press alone chooses the colour and closes the pop-up. The picker takes white as a plain
// colour, with no list item selected.
TEST_F(ColorPicker, CubeClickChoosesAndCloses)
{
    Picker->SetColorSelectionStyle(csColorCube);
    Picker->SetSelectedColor(Rgb(0, 0, 0xFF));
    Picker->ShowDropDown();
    TLoomColorCubePanel *cube = Picker->ColorCubePanel();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->SelectedIndex(), 13);
    const TPoint p = cube->Cell(64).Center;
    cube->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    EXPECT_FALSE(Picker->DroppedDown());
    EXPECT_EQ(Picker->SelectedColor(), clWhite);
    EXPECT_EQ(Picker->ItemIndex(), -1);
}

class PaintablePicker : public TLoomColorPickerDropDown
{
public:
    using TLoomColorPickerDropDown::TLoomColorPickerDropDown;
    // Runs the picker's content painting on a bitmap of the control's size, so pixels can be read
    // without showing it. The white fill comes first because the tests take white to mean "not
    // drawn". copy() detaches the result from the local bitmap.
    QImage PaintedEdit()
    {
        TBitmap b(Width(), Height());
        b.Canvas()->Brush()->SetColor(clWhite);
        b.Canvas()->FillRect(TRect(0, 0, Width(), Height()));
        PaintEditContent(*b.Canvas());
        return b.Image().copy();
    }
};

TEST_F(ColorPicker, PaintsTheBoxAndTheText)
{
    auto *p = new PaintablePicker(Form);
    p->SetParent(Form);
    p->SetBounds(10, 40, 200, 22);
    p->AddDefaultColors();
    // The point (8, 11) lies where the colour box would be. The mask drops the alpha byte, and
    // QRgb has red in the high byte, so red reads 0xFF0000 here, unlike in a TColor.
    EXPECT_EQ(p->PaintedEdit().pixel(8, 11) & 0xFFFFFF, 0xFFFFFFu) << "no colour, no box";
    p->SetSelectedColor(Rgb(0xFF, 0, 0));
    const QImage withText = p->PaintedEdit();
    // The box: black outline from (5, 1 + (22 - 14) / 2), red inside.
    EXPECT_EQ(withText.pixel(5, 5) & 0xFFFFFF, 0x000000u);
    // One pixel above the outline is still background, which pins the top of the box to row 5.
    EXPECT_EQ(withText.pixel(5, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(withText.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    p->SetShowText(false);
    const QImage boxOnly = p->PaintedEdit();
    EXPECT_EQ(boxOnly.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    // Only the part right of the box, from x = 24, is compared, so the box itself cannot hide a
    // missing caption.
    EXPECT_NE(withText.copy(24, 0, 150, 22), boxOnly.copy(24, 0, 150, 22)) << "the caption is drawn only with ShowText";
    int painted = 0;
    p->OnDrawSelectedColor = [&painted](TObject *, TCanvas *, const TRect &r) {
        ++painted;
        // The handler's area is the control less a 1-pixel edge and 17 pixels at the right: 200 -
        // 17 - 2 = 181 across and 20 down.
        EXPECT_EQ(r, TRect(1, 1, 200 - 17 - 2, 20));
    };
    p->PaintedEdit();
    EXPECT_EQ(painted, 1);
}

} // namespace
