/*
 * Builds a form with four list-type drop-downs, each filled with a small fixed set of entries and
 * given an initial selection. Each control is parented and placed, then filled, then has its entry
 * selected, since an index or colour can only refer to entries already there. The caption labels
 * come from the helper shared with the other demo form.
 */
#include "support/dropdown_pickers_demo.h"

#include "support/dropdown_demo.h"
#include "controls/editors/pickers/color_picker.h"
#include "controls/editors/lists/detail_dropdown.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"
#include "controls/editors/pickers/image_picker.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QImage>

namespace {

TBitmap *Swatch(TForm *form, QRgb colour)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(colour);
    // The caller owns the returned bitmap; the form is not made its owner.
    auto *b = new TBitmap;
    b->LoadFromImage(img);
    (void)form;
    return b;
}

} // namespace

TPickersDemo CreatePickersDemo()
{
    TPickersDemo demo;
    TForm *form = CreateNewForm<TForm>(nullptr);
    demo.Form = form;
    form->SetBorderStyle(bsSingle);
    form->SetPosition(poScreenCenter);
    form->SetText(QStringLiteral("List drop-downs"));
    form->SetClientWidth(360);
    form->SetClientHeight(200);

    auto *grid = new TCustomLoomGridDropDown(form);
    grid->SetParent(form);
    grid->SetBounds(130, 12, 200, 21);
    for (const char *h : {"Fruit", "Colour"})
        grid->Columns()->Add()->SetHeader(QString::fromLatin1(h));
    // The names are in alphabetical order only when case is ignored: by character code "apricot"
    // would come after "Plum". Colours repeat, so only the first column identifies a row.
    const char *fruits[][2] = {{"Apple", "red"},   {"apricot", "orange"}, {"Banana", "yellow"},
                               {"Cherry", "red"},  {"Grape", "green"},    {"Lemon", "yellow"},
                               {"Mango", "orange"}, {"Plum", "purple"}};
    for (const auto &f : fruits)
        grid->Items()->AddTexts({QString::fromLatin1(f[0]), QString::fromLatin1(f[1])});
    grid->EndUpdate();
    grid->SetItemIndex(0);
    grid->DropDownFooter()->SetVisible(false);
    grid->DropDownHeader()->SetVisible(false);
    DemoCaption(form, "Fruit", 12);
    demo.Grid = grid;

    auto *detail = new TLoomDetailDropDown(form);
    detail->SetParent(form);
    detail->SetBounds(130, 42, 200, 21);
    const char *details[][2] = {{"Modbus RTU", "serial line"}, {"BACnet/IP", "<i>UDP 47808</i>"}, {"M-Bus", "meters"}};
    for (const auto &d : details) {
        TDetailItem *it = detail->Items()->Add();
        it->SetCaption(QString::fromLatin1(d[0]));
        it->SetNotes(QString::fromLatin1(d[1]));
    }
    detail->SetItemHeight(36);
    // Index 1 is "BACnet/IP", the entry whose notes carry markup.
    detail->SetItemIndex(1);
    DemoCaption(form, "Protocol", 42);
    demo.Detail = detail;

    auto *colour = new TLoomColorPickerDropDown(form);
    colour->SetParent(form);
    colour->SetBounds(130, 72, 200, 21);
    colour->AddDefaultColors();
    colour->SetSelectedColor(RGB(0xFF, 0, 0));
    DemoCaption(form, "Colour", 72);
    demo.Color = colour;

    auto *image = new TLoomImagePickerDropDown(form);
    image->SetParent(form);
    image->SetBounds(130, 102, 200, 24);
    for (QRgb c : {0xFFCC0000u, 0xFF00AA00u, 0xFF0000CCu}) {
        // The bitmap is destroyed at the end of each pass, so the item must not depend on this
        // object after SetGraphic.
        std::unique_ptr<TBitmap> b(Swatch(form, c));
        TImageItem *it = image->Items()->Add();
        it->Image()->SetGraphic(*b);
    }
    // Three swatches in three columns make a single row; index 1 below is the green one.
    image->SetColumns(3);
    image->SetItemIndex(1);
    DemoCaption(form, "Marker", 102);

    auto *close = new TButton(form);
    close->SetParent(form);
    close->SetBounds(250, 160, 90, 25);
    close->SetText(QStringLiteral("Close"));
    close->SetCancel(true);
    close->SetModalResult(mrCancel);

    form->SetActiveControl(grid);
    return demo;
}

TForm *CreatePickersDemoForm() { return CreatePickersDemo().Form; }
