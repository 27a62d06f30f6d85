/*
 * Builds a form of drop-down and spin editors in a fixed layout, gives each a known value, and
 * hands back pointers to the form, the drop-down list and its list box. The list editor is a local
 * subclass that creates its list box along with the pop-up, matches the selection to the text on
 * opening and writes the chosen line back on closing. The list box has to exist before the pop-up
 * is first shown, because the form code puts the items straight into it.
 */
#include "support/dropdown_demo.h"

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/edits/edit_button.h"
#include "controls/editors/pickers/flat_date_picker.h"
#include "controls/editors/edits/spin_edit.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

namespace {

// A drop-down whose pop-up holds a list: the list follows the text when it
// opens, Up and Down move in it while it is open, and closing without
// cancelling takes the chosen line into the edit.
class TDemoListDropDown : public TLoomCustomDropDown
{
public:
    // Init() is called from this constructor's body, where virtual calls already reach the
    // overrides below. List has had its null initialiser by then, so a list box created during
    // Init() is not lost.
    explicit TDemoListDropDown(TComponent *owner) : TLoomCustomDropDown(owner) { Init(); }
    TListBox *List = nullptr;

protected:
    void CreateDropDownForm() override
    {
        TLoomCustomDropDown::CreateDropDownForm();
        // A repeated call keeps the existing list box, with its items and selection.
        if (List)
            return;
        List = new TListBox(DropDownForm());
        List->SetParent(DropDownForm());
        List->SetBounds(0, 0, 180, 100);
        List->SetTabStop(false);
        SetDropDownControl(List);
    }
    void BeforeDropDown() override
    {
        TLoomCustomDropDown::BeforeDropDown();
        List->SetItemIndex(List->Items()->IndexOf(Text()));
    }
    void KeyDown(WORD &key, TShiftState shift) override
    {
        if (DroppedDown() && !shift.Contains(ssAlt) && (key == VK_UP || key == VK_DOWN)) {
            const int n = List->Items()->Count();
            // With five lines, Down on index 4 gives 5 and is clamped back to 4, and Up on index 0
            // gives -1 and stays at 0. With nothing selected (-1), Down selects the first line.
            const int at = List->ItemIndex() + (key == VK_DOWN ? 1 : -1);
            if (n > 0)
                List->SetItemIndex(std::clamp(at, 0, n - 1));
            // The key is consumed even when the list is empty, so the inherited handler does not
            // see a plain Up or Down while the pop-up is open. With Alt held, the key goes to the
            // inherited handler instead.
            key = 0;
            return;
        }
        TLoomCustomDropDown::KeyDown(key, shift);
    }
    void DoHideDropDown(bool cancel) override
    {
        // The state is read before the inherited call, which may already clear it. A hide request
        // on a closed pop-up therefore leaves the text alone, as does a list with no line
        // selected.
        const bool open = DroppedDown();
        TLoomCustomDropDown::DoHideDropDown(cancel);
        if (open && !cancel && List->ItemIndex() >= 0)
            SetText(List->Items()->Strings(List->ItemIndex()));
    }
};

} // namespace

TLabel *DemoCaption(TForm *form, const char *text, int top, int width)
{
    auto *label = new TLabel(form);
    label->SetParent(form);
    label->SetText(QString::fromLatin1(text));
    // Three pixels down with a height of 15 centres the label on a 21-pixel editor. The default
    // width of 110 ends it at 122, eight pixels before the editors at 130.
    label->SetBounds(12, top + 3, width, 15);
    return label;
}

TDropDownDemo CreateDropDownDemo()
{
    TDropDownDemo demo;
    TForm *form = CreateNewForm<TForm>(nullptr);
    demo.Form = form;
    form->SetBorderStyle(bsSingle);
    form->SetPosition(poScreenCenter);
    form->SetText(QStringLiteral("Drop-down editors"));
    form->SetClientWidth(360);
    form->SetClientHeight(300);

    auto *list = new TDemoListDropDown(form);
    list->SetParent(form);
    list->SetBounds(130, 12, 200, 21);
    list->SetEditorEnabled(false);
    for (const char *s : {"Modbus RTU", "Modbus TCP", "BACnet MS/TP", "BACnet/IP", "M-Bus"})
        list->List->Items()->Add(QString::fromLatin1(s));
    list->SetText(QStringLiteral("Modbus RTU"));
    list->DropDownFooter()->SetVisible(false);
    list->DropDownHeader()->SetCaption(QStringLiteral("<b>Protocol</b>"));
    DemoCaption(form, "Protocol", 12);
    demo.List = list;
    demo.Items = list->List;

    auto *money = new TLoomDropDownEdit(form);
    money->SetParent(form);
    money->SetBounds(130, 42, 200, 21);
    money->SetEditType(etMoney);
    money->SetPrecision(2);
    money->SetFloatValue(1234567.5);
    DemoCaption(form, "Amount", 42);

    auto *spin = new TLsgSpinEdit(form);
    spin->SetParent(form);
    spin->SetBounds(130, 72, 100, 21);
    spin->SetValue(42);
    DemoCaption(form, "Count", 72);

    auto *date = new TLsgSpinEdit(form);
    date->SetParent(form);
    date->SetBounds(130, 102, 100, 21);
    // The type is set before the value, so the date is assigned to an editor already in date mode;
    // the time editor below keeps the same order.
    date->SetSpinType(sptDate);
    date->SetDateValue(EncodeDate(2024, 1, 31));
    DemoCaption(form, "Date", 102);

    auto *time = new TLsgSpinEdit(form);
    time->SetParent(form);
    time->SetBounds(240, 102, 90, 21);
    time->SetSpinType(sptTime);
    time->SetTimeValue(EncodeTime(0, 30, 0, 0));

    auto *button = new TLsgEditBtn(form);
    button->SetParent(form);
    button->SetBounds(130, 132, 200, 21);
    button->SetButtonCaption(QStringLiteral("..."));
    button->SetText(QStringLiteral("file.xml"));
    DemoCaption(form, "File", 132);

    auto *unit = new TLsgUnitEditBtn(form);
    unit->SetParent(form);
    unit->SetBounds(130, 162, 200, 21);
    // The units are listed before the combined text is set. "12.5mm" ends in both "m" and "mm", so
    // it also exercises telling the two apart.
    for (const char *u : {"m", "mm", "km"})
        unit->Units()->Add(QString::fromLatin1(u));
    unit->SetTextAndUnit(QStringLiteral("12.5mm"));
    DemoCaption(form, "Length", 162);

    auto *picker = new TLsgDateTimePicker(form);
    picker->SetParent(form);
    picker->SetBounds(130, 192, 200, 21);
    picker->SetDate(EncodeDate(2024, 2, 29));
    picker->SetMetroStyle(true);
    picker->SetBorderColor(0xB99D7F);
    picker->ButtonColor = 0xF0F0F0;
    picker->ButtonBorderColor = 0xB99D7F;
    picker->ButtonTextColor = 0x000000;
    DemoCaption(form, "Day", 192);

    auto *close = new TButton(form);
    close->SetParent(form);
    close->SetBounds(250, 260, 90, 25);
    close->SetText(QStringLiteral("Close"));
    close->SetCancel(true);
    close->SetModalResult(mrCancel);

    form->SetActiveControl(list);
    return demo;
}

TForm *CreateDropDownDemoForm() { return CreateDropDownDemo().Form; }
