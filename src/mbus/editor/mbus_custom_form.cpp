/*
 * Builds a fixed-size dialog entirely in code: a title band, a left panel for templates and
 * devices, and a right panel with a variables grid above a row of buttons. The constructor places
 * the controls from a few size constants and connects their events to the methods below. The
 * creation event empties both device lists, and the import then appends to AvailableDevices
 * whatever it reads from the template file. The resize handler relies on the column order set up
 * here.
 */
#include "mbus/editor/mbus_custom_form.h"

#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

#include <QFileInfo>

#include <iterator>

TFormOnDemand<TFMBus_Custom> FMBus_Custom;

namespace {

constexpr int Form_Width = 760;
constexpr int Form_Height = 460;
constexpr int Top_Height = 60;
constexpr int List_Width = 230;

// The bevel and the caption are cleared so that the panel is a plain area and only the controls
// placed on it show.
TPanel *Make_Panel(TComponent *owner, TWinControl *parent, const QString &name, int left, int top, int width,
                   int height)
{
    auto *panel = Make_Control<TPanel>(owner, parent, name, left, top, width, height);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(QString());
    return panel;
}

// Takes no width or height, unlike Make_Panel: only the position and the text are set, and the
// size is left to the label.
TLabel *Make_Label(TComponent *owner, TWinControl *parent, const QString &name, int left, int top,
                   const QString &caption)
{
    auto *label = Make_Control<TLabel>(owner, parent, name);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

struct TColumn
{
    const char *Title;
    int Width;
};

// The number of entries sets the grid's column count, and the order matters: ACGResize addresses
// the columns by index, with 0 to 2 fixed and 3 and 4 stretched. Titles are read as Latin-1 in the
// constructor.
const TColumn Columns[] = {{"N", 40}, {"Frame", 100}, {"Position", 100}, {"Object Name", 80}, {"Description", 80}};

} // namespace

TFMBus_Custom::TFMBus_Custom(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FMBus_Custom"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);
    SetClientWidth(Form_Width);
    SetClientHeight(Form_Height);

    // ---- the title band
    P_Top = Make_Panel(this, this, QStringLiteral("P_Top"), 0, 0, Form_Width, Top_Height);
    Label1 = Make_Label(this, P_Top, QStringLiteral("Label1"), 16, 6, QString());
    Label1->Font()->SetSize(16);
    Label1->Font()->SetColor(clGray);
    Label2 = Make_Label(this, P_Top, QStringLiteral("Label2"), 18, 36, QStringLiteral("M-Bus Network"));
    Label2->Font()->SetStyle({fsBold});
    Label2->Font()->SetColor(clGray);
    L_MBus_NumByte = Make_Label(this, P_Top, QStringLiteral("L_MBus_NumByte"), 600, 36,
                                QStringLiteral("Bytes Used : 0"));
    L_MBus_NumByte->SetVisible(false);

    // ---- the templates and the devices
    const int bodyHeight = Form_Height - Top_Height;
    // The body is 460 - 60 = 400 high. This panel takes the left 230 pixels and P_Vars the
    // remaining 530.
    PList_Device = Make_Panel(this, this, QStringLiteral("PList_Device"), 0, Top_Height, List_Width, bodyHeight);
    L_Title_Add_Template =
        Make_Label(this, PList_Device, QStringLiteral("L_Title_Add_Template"), 8, 8, QStringLiteral("Add Template"));
    L_Title_Add_Template->Font()->SetStyle({fsBold});
    CB_Add_Template = Make_Control<TComboBox>(this, PList_Device, QStringLiteral("CB_Add_Template"), 8, 28, 150, 21);
    CB_Add_Template->SetStyle(csDropDownList);
    Btn_Add_Template =
        Make_Control<TPbButton>(this, PList_Device, QStringLiteral("Btn_Add_Template"), 164, 25, 58, 27);
    Btn_Add_Template->SetCaption(QStringLiteral("Add"));
    Btn_Add_Template->OnClick = [this](TObject *s) { Btn_Add_TemplateClick(s); };
    L_Title_List_Devices = Make_Label(this, PList_Device, QStringLiteral("L_Title_List_Devices"), 8, 64,
                                      QStringLiteral("List of Devices"));
    L_Title_List_Devices->Font()->SetStyle({fsBold});
    LB = Make_Control<TListBox>(this, PList_Device, QStringLiteral("LB"), 8, 84, 214, bodyHeight - 92);

    // ---- the variables of a device
    P_Vars = Make_Panel(this, this, QStringLiteral("P_Vars"), List_Width, Top_Height, Form_Width - List_Width,
                        bodyHeight);
    // The form is passed as owner and P_Vars only as parent, so the form releases the grid and the
    // destructor has no delete for it.
    ACG = new TLoomColumnGrid(this);
    ACG->SetName(QStringLiteral("ACG"));
    ACG->SetParent(P_Vars);
    ACG->SetColCount(int(std::size(Columns)));
    // Two rows with one of them fixed leave a single data row under the headers.
    ACG->SetRowCount(2);
    ACG->SetFixedRows(1);
    ACG->SetFixedCols(1);
    // Takes out the editing flag alone and keeps the grid's other options.
    ACG->SetOptions(ACG->Options() - goEditing);
    for (int c = 0; c < int(std::size(Columns)); ++c) {
        ACG->Columns()->Items(c)->SetHeader(QLatin1String(Columns[c].Title));
        ACG->Columns()->Items(c)->SetWidth(Columns[c].Width);
        ACG->Columns()->Items(c)->SetReadOnly(true);
    }
    // Connected after the column widths are set and before SetBounds, so a resize raised by that
    // call finds both the handler and the widths it adds up.
    ACG->OnResize = [this](TObject *s) { ACGResize(s); };
    ACG->SetBounds(8, 8, Form_Width - List_Width - 16, bodyHeight - 56);

    const int buttonsTop = bodyHeight - 40;
    PbButton4 = Make_Control<TPbButton>(this, P_Vars, QStringLiteral("PbButton4"), 8, buttonsTop, 130, 30);
    PbButton4->SetCaption(QStringLiteral("Import Network"));
    PbButton2 = Make_Control<TPbButton>(this, P_Vars, QStringLiteral("PbButton2"), 266, buttonsTop, 120, 30);
    PbButton2->SetCaption(QStringLiteral("OK"));
    PbButton3 = Make_Control<TPbButton>(this, P_Vars, QStringLiteral("PbButton3"), 394, buttonsTop, 120, 30);
    PbButton3->SetCaption(QStringLiteral("Cancel"));
    PbButton3->SetCancel(true);
    PbButton3->OnClick = [this](TObject *) { Close(); };

    // The lists are emptied when this event is raised, not in the constructor, so an import made
    // before it would be lost.
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFMBus_Custom::~TFMBus_Custom()
{
    // Clears the global only when it refers to this window; destroying a second instance leaves it
    // alone.
    if (FMBus_Custom == this)
        FMBus_Custom = nullptr;
}

void TFMBus_Custom::FormCreate(TObject *)
{
    AvailableDevices.clear();
    Devices_List.clear();
}

void TFMBus_Custom::Import_Devices_Template()
{
    if (MBus_Custom_RV_File.isEmpty() || !QFileInfo::exists(MBus_Custom_RV_File))
        return;
    // The leading :: selects the free function, since the plain name would find this method.
    // Earlier entries are kept, so importing the same file twice lists its templates twice.
    for (TDevice_MBus &device : ::Import_Devices_Template(MBus_Custom_RV_File))
        AvailableDevices.push_back(std::move(device));
}

void TFMBus_Custom::ACGResize(TObject *)
{
    const int fixed = ACG->ColWidths(0) + ACG->ColWidths(1) + ACG->ColWidths(2);
    const int client = ACG->ClientWidth();
    // With the initial widths fixed is 240, so a client width of 514 gives (514 - 240 - 4) / 2 =
    // 135 for each column. The 164 keeps the halves from falling under the initial 80: the
    // smallest width that passes, 405, gives 161 / 2 = 80. In a narrower grid the widths stay as
    // they were.
    if (fixed + 164 < client) {
        const int half = (client - fixed - 4) / 2;
        ACG->SetColWidths(3, half);
        ACG->SetColWidths(4, half);
    }
}

void TFMBus_Custom::Btn_Add_TemplateClick(TObject *)
{
    // Adding a device from a template is not offered.
}
