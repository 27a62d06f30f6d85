/*
 * Builds two fixed forms of tab controls, one to exercise painting and one to exercise the layout
 * of the tab strip. The painting form draws its bitmaps with Fill_Picture, gets each control from
 * Make_Tabs and then sets what differs between them. The layout form does the same with
 * Make_Layout_Tabs, which also names its controls. Layout_Demo_Rows and Layout_Demo_Opposite use
 * those names to find the controls again in the form's component list.
 */
#include "support/page_control_demo.h"

#include "controls/pagecontrol/loom_page_control.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/form.h"

namespace {

// A picture of one colour with a frame of another; its bottom-left pixel is
// the transparent colour (magenta).
void Fill_Picture(TBitmap &b, int w, int h, TColor fill, TColor frame)
{
    b.SetSize(w, h);
    TCanvas &c = *b.Canvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(fill);
    c.Pen()->SetColor(frame);
    c.Rectangle(0, 0, w, h);
    // Set after the rectangle, whose frame would otherwise cover this corner; in a 16 x 16 picture
    // it is pixel (0, 15).
    c.SetPixels(0, h - 1, clFuchsia);
}

// Gives the four controls the same pages, so that they differ only by position, bounds and what
// the caller sets afterwards. It does not take over images, which the controls share.
TLoomPageControl *Make_Tabs(TForm *form, TTabPosition position, const TRect &bounds, TImageList *images)
{
    auto *pc = new TLoomPageControl(form);
    pc->SetParent(form);
    // TRect holds edges while SetBounds takes a size: TRect(10, 10, 300, 200) becomes 290 wide and
    // 190 high.
    pc->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    pc->SetTabPosition(position);
    pc->SetImages(images);
    const char *captions[] = {"First  ", "Second  ", "Third  "};
    for (int i = 0; i < 3; ++i) {
        auto *sheet = new TLoomTabSheet(form);
        sheet->SetLoomPageControl(pc);
        sheet->SetCaption(QLatin1String(captions[i]));
        sheet->SetColor(clWhite);
    }
    // The sheets were attached in caption order, so indexes 0 to 2 are First to Third. Third gets
    // no image index here.
    pc->Pages(0)->SetImageIndex(0);
    pc->Pages(0)->SetShowClose(true);
    pc->Pages(1)->SetImageIndex(1);
    pc->Pages(2)->SetTabEnable(false);
    pc->SetActivePageIndex(0);
    return pc;
}

} // namespace

TForm *CreatePageControlDemoForm()
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Tab control painting"));
    form->SetClientWidth(620);
    form->SetClientHeight(420);

    // Two 16 x 16 images: a red and a blue square; the list is the form's.
    auto *images = new TImageList(16, 16);
    TBitmap red, blue;
    Fill_Picture(red, 16, 16, clRed, clMaroon);
    Fill_Picture(blue, 16, 16, clBlue, clNavy);
    // The mask colour must match the corner pixel that Fill_Picture sets.
    images->AddMasked(red, clFuchsia);
    images->AddMasked(blue, clFuchsia);
    // Deletes the list when the form's Qt object goes. The pointer is captured by value because
    // the local variable is gone by then.
    QObject::connect(form->Handle(), &QObject::destroyed, [images] { delete images; });

    TLoomPageControl *top = Make_Tabs(form, tpTop, TRect(10, 10, 300, 200), images);
    TBitmap plain, active;
    Fill_Picture(plain, 24, 24, TColor(15595512), clGray);
    Fill_Picture(active, 24, 24, clSkyBlue, clGray);
    top->SetTabBackGround(plain);
    top->SetTabBackGroundActive(active);

    TLoomPageControl *bottom = Make_Tabs(form, tpBottom, TRect(320, 10, 610, 200), images);
    TBitmap glyph;
    // Not square, so width and height cannot be swapped unnoticed: the magenta corner is at (0,
    // 10).
    Fill_Picture(glyph, 12, 11, clYellow, clBlack);
    bottom->SetCloseGlyph(glyph);
    bottom->SetTabStyle(tsDotNet);

    TLoomPageControl *left = Make_Tabs(form, tpLeft, TRect(10, 210, 300, 410), images);
    left->SetTabStyle(tsDotNet);
    // Repeats as plain colours what the top control shows through pictures: the same value for the
    // other tabs and sky blue for the active one.
    left->SetDefaultTabColor(TColor(15595512));
    left->SetActiveColor(clSkyBlue);
    left->SetTabBackGroundColor(TColor(15595512));

    Make_Tabs(form, tpRight, TRect(320, 210, 610, 410), images);
    return form;
}

namespace {

TLoomPageControl *Make_Layout_Tabs(TForm *form, const QString &name, const TRect &bounds)
{
    auto *pc = new TLoomPageControl(form);
    // Layout_Demo_Control looks for this exact name, so the text passed here and the text in the
    // two finders must change together.
    pc->SetName(name);
    pc->SetParent(form);
    pc->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    pc->SetDefaultTabColor(clYellow);
    pc->SetActiveColor(clLime);
    const char *captions[] = {"Alpha  ", "Bravo  ", "Charlie  ", "Delta  ", "Echo  "};
    for (const char *caption : captions) {
        auto *sheet = new TLoomTabSheet(form);
        sheet->SetLoomPageControl(pc);
        sheet->SetCaption(QLatin1String(caption));
        sheet->SetColor(clWhite);
    }
    pc->SetActivePageIndex(0);
    return pc;
}

} // namespace

TForm *CreatePageControlLayoutDemoForm()
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Tab control layout"));
    form->SetClientWidth(620);
    form->SetClientHeight(300);

    TLoomPageControl *rows = Make_Layout_Tabs(form, QStringLiteral("Rows"), TRect(10, 10, 300, 290));
    rows->SetMultiLine(true);
    rows->SetTabHeight(30);
    // Three tabs take 240 and a fourth would need 320, so the five split into three and two.
    rows->SetTabWidth(80);   // three to a row of 286: two rows, both stretched
    rows->SetHotTrack(true);

    TLoomPageControl *opposite = Make_Layout_Tabs(form, QStringLiteral("Opposite"), TRect(320, 10, 610, 290));
    // Two tabs take 240 of the control's 290 and a third would need 360, so the five make three
    // rows, with Echo alone in the last.
    opposite->SetTabWidth(120);
    opposite->SetTabHeight(26);
    opposite->SetScrollOpposite(true);
    // Replaces the index 0 set by Make_Layout_Tabs. Index 4 is Echo, so there are rows in front of
    // the active one to move.
    opposite->SetActivePageIndex(4);
    return form;
}

// The first component with the name decides: the result is null when there is none, and also when
// that component is not a TLoomPageControl.
static TLoomPageControl *Layout_Demo_Control(TForm *form, const QString &name)
{
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (form->Components(i)->Name() == name)
            return dynamic_cast<TLoomPageControl *>(form->Components(i));
    return nullptr;
}

TLoomPageControl *Layout_Demo_Rows(TForm *form) { return Layout_Demo_Control(form, QStringLiteral("Rows")); }

TLoomPageControl *Layout_Demo_Opposite(TForm *form)
{
    return Layout_Demo_Control(form, QStringLiteral("Opposite"));
}
