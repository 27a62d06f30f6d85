/*
 * Builds the main window in two stages and keeps its texts, project labels and update link
 * current. The constructor makes the controls, unplaced and mostly without captions, and hooks up
 * the events; FormCreate then places them for the converter type, loads the start-up state and
 * fills in the texts. Controls are tied to the layout and text tables by name, and step buttons
 * also by id through a table of member pointers, so names, ids and fields have to agree. The
 * start-up state also decides whether the timer runs, and each timer tick starts one background
 * version check that arms the next.
 */
#include "shell/main_form.h"

#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/startup.h"
#include "app/store/project_store.h"
#include "app/store/settings.h"
#include "app/store/user_data_folder.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "image/update/boot_tcp_form.h"
#include "params/pargen_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/url_opener.h"
#include "platform/ui/background_work.h"
#include "platform/ui/extctrls.h"
#include "shell/about_form.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"
#include "shell/version_check.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QUrl>

TFWeftwrightFirmWare *FWeftwrightFirmWare = nullptr;

namespace {

QString gStartFolder;
QString gStartUserFolder;

using TButtonField = TPbButton *TFWeftwrightFirmWare::*;

// Pairs a button id with a pointer to member, not with a button, so the one constant table serves
// both to store a new button in its field and to find it again later.
struct TStepField
{
    TStepButton Id;
    TButtonField Field;
};

// Where each step button of the layout table lives in the window.
constexpr TStepField Step_Fields[] = {
    {TStepButton::ModM_SetAccess, &TFWeftwrightFirmWare::Btn_ModM_SetAccess},
    {TStepButton::ModM_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_ModM_BACnet_SetAccess},
    {TStepButton::ModS_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_ModS_BACnet_SetAccess},
    {TStepButton::ModTCPM_SetAccess, &TFWeftwrightFirmWare::Btn_ModTCPM_SetAccess},
    {TStepButton::ModTCPM_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_ModTCPM_BACnet_SetAccess},
    {TStepButton::ModTCPS_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_ModTCPS_BACnet_SetAccess},
    {TStepButton::PROFIBUSs_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_PROFIBUSs_BACnet_SetAccess},
    {TStepButton::CAN_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_CAN_BACnet_SetAccess},
    {TStepButton::CAN_Rec_Frame, &TFWeftwrightFirmWare::Btn_CAN_Rec_Frame},
    {TStepButton::CAN_Rec_Info, &TFWeftwrightFirmWare::Btn_CAN_Rec_Info},
    {TStepButton::CAN_Send_Frame, &TFWeftwrightFirmWare::Btn_CAN_Send_Frame},
    {TStepButton::CAN_Send_Info, &TFWeftwrightFirmWare::Btn_CAN_Send_Info},
    {TStepButton::SDO_Server_CANopen, &TFWeftwrightFirmWare::Btn_SDO_Server_CANopen},
    {TStepButton::SDO_Client_CANopen, &TFWeftwrightFirmWare::Btn_SDO_Client_CANopen},
    {TStepButton::PDO_CANopen, &TFWeftwrightFirmWare::Btn_PDO_CANopen},
    {TStepButton::MBus, &TFWeftwrightFirmWare::Btn_MBus},
    {TStepButton::PROFINET_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_PROFINET_BACnet_SetAccess},
    {TStepButton::Ethernet_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_Ethernet_BACnet_SetAccess},
    {TStepButton::DeviceNetM_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_DeviceNetM_BACnet_SetAccess},
    {TStepButton::DNet_Net, &TFWeftwrightFirmWare::Btn_DNet_Net},
    {TStepButton::DNet_Offset, &TFWeftwrightFirmWare::Btn_DNet_Offset},
    {TStepButton::DeviceNetS_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_DeviceNetS_BACnet_SetAccess},
    {TStepButton::EtherNetIP_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_EtherNetIP_BACnet_SetAccess},
    {TStepButton::J1939_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_J1939_BACnet_SetAccess},
    {TStepButton::J1939_Rec_Frame, &TFWeftwrightFirmWare::Btn_J1939_Rec_Frame},
    {TStepButton::J1939_Send_Frame, &TFWeftwrightFirmWare::Btn_J1939_Send_Frame},
    {TStepButton::NMEA_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_NMEA_BACnet_SetAccess},
    {TStepButton::NMEA_Rec_Frame, &TFWeftwrightFirmWare::Btn_NMEA_Rec_Frame},
    {TStepButton::NMEA_Send_Frame, &TFWeftwrightFirmWare::Btn_NMEA_Send_Frame},
    {TStepButton::BACnet_Objects_Map, &TFWeftwrightFirmWare::Btn_BACnet_Objects_Map},
    {TStepButton::PROFIBUS_GSD, &TFWeftwrightFirmWare::Btn_PROFIBUS_GSD},
    {TStepButton::PROFINET_XML, &TFWeftwrightFirmWare::Btn_PROFINET_XML},
    {TStepButton::KNX_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_KNX_BACnet_SetAccess},
    {TStepButton::KNX_Access, &TFWeftwrightFirmWare::Btn_KNX_Access},
    {TStepButton::DMX_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_DMX_BACnet_SetAccess},
    {TStepButton::DMX_Default, &TFWeftwrightFirmWare::Btn_DMX_Default},
    {TStepButton::SNMP_Manager_BACnet_SetAccess, &TFWeftwrightFirmWare::Btn_SNMP_Manager_BACnet_SetAccess},
    {TStepButton::SNMP_Manager_Access, &TFWeftwrightFirmWare::Btn_SNMP_Manager_Access},
    {TStepButton::ScanDecode, &TFWeftwrightFirmWare::Btn_ScanDecode},
    {TStepButton::BACnet_EDE_File, &TFWeftwrightFirmWare::Btn_BACnet_EDE_File},
    {TStepButton::SNMP_Trap, &TFWeftwrightFirmWare::Btn_SNMP_Trap},
    {TStepButton::SNMP_MIB, &TFWeftwrightFirmWare::Btn_SNMP_MIB},
    {TStepButton::BACnet_BDT_Access, &TFWeftwrightFirmWare::Btn_BACnet_BDT_Access},
    {TStepButton::PROFINET_Map, &TFWeftwrightFirmWare::Btn_PROFINET_Map},
    {TStepButton::CANopen_EDS, &TFWeftwrightFirmWare::Btn_CANopen_EDS},
};

// Searches the table from the top and takes the first row with the id. An id without a row gives
// nullptr, which callers must test before using it on a window. A new step button therefore needs
// a row here as well as its entry in Step_Buttons().
TButtonField Field_Of(TStepButton id)
{
    for (const TStepField &f : Step_Fields)
        if (f.Id == id)
            return f.Field;
    return nullptr;
}

// Pictures of the three icon buttons, drawn here so that the program carries
// no image files: an "i" in a disc, three sliders, a cross. Magenta is the
// transparent colour (the bottom-left pixel).
enum class TIconKind { Info, Options, Close };

void Set_Icon_Glyph(TPbButton *button, TIconKind icon)
{
    constexpr int S = 32;
    QImage image(S, S, QImage::Format_RGB32);
    // Whatever is not painted over stays magenta and so becomes transparent. All three drawings
    // must keep clear of the bottom-left pixel, since that one names the colour.
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Smoothed edges would blend with the magenta into shades that no longer equal the transparent
    // colour and would show as a fringe round the picture.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (icon) {
    case TIconKind::Info:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 170));
        p.drawEllipse(2, 2, S - 5, S - 5);
        p.setBrush(Qt::white);
        p.drawRect(14, 8, 4, 4);
        p.drawRect(14, 14, 4, 11);
        break;
    case TIconKind::Options:
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 3; ++k) {
            // The sliders start at y = 6, 15 and 24. The knob is 7 high, so the last one covers
            // rows 24 to 30 and still fits in 32; the bar, 3 high, sits 2 lower to run through the
            // knob's middle. The knobs step right as well, to x = 8, 14 and 20.
            const int y = 6 + k * 9;
            p.setBrush(QColor(90, 90, 90));
            p.drawRect(3, y + 2, S - 7, 3);
            p.setBrush(QColor(30, 90, 170));
            p.drawRect(8 + k * 6, y, 6, 7);
        }
        break;
    case TIconKind::Close:
        p.setPen(QPen(QColor(190, 30, 30), 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(7, 7, S - 8, S - 8);
        p.drawLine(S - 8, 7, 7, S - 8);
        break;
    }
    // The painter has to be finished with the image before its pixels are handed on.
    p.end();
    TBitmap glyph;
    glyph.LoadFromImage(image);
    button->SetGlyph(&glyph);
}

// The brand picture of the OEM edition.
void Draw_Brand_Picture(TImage *image)
{
    // The picture takes its size from the control, so the bounds must be set before this is
    // called.
    QImage picture(image->Width(), image->Height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QColor(0, 60, 120));
    p.setBrush(Qt::NoBrush);
    // An outline is drawn one pixel wider and higher than the rectangle given, so without the -1
    // the right and bottom lines would fall outside the picture.
    p.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    QFont font = p.font();
    font.setBold(true);
    // Half the height, in pixels: a control 34 high gets letters of size 17, whatever the screen
    // resolution.
    font.setPixelSize(picture.height() / 2);
    p.setFont(font);
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("TOLVEK"));
    p.end();
    image->Picture()->Bitmap()->LoadFromImage(picture);
}

} // namespace

QString Start_Program_Folder()
{
    return gStartFolder.isEmpty() ? QCoreApplication::applicationDirPath() : gStartFolder;
}

// To count for the start-up, this must be called before FormCreate, which reads the folder once
// and passes it on.
void Set_Start_Program_Folder(const QString &folder)
{
    gStartFolder = folder;
}

QString Start_User_Data_Folder()
{
    return gStartUserFolder.isEmpty() ? Standard_User_Data_Folder() : gStartUserFolder;
}

// As with the program folder, a call after FormCreate comes too late for that window's start-up.
void Set_Start_User_Data_Folder(const QString &folder)
{
    gStartUserFolder = folder;
}

TFWeftwrightFirmWare::TFWeftwrightFirmWare(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FWeftwrightFirmWare"));
    // The height of 440 is provisional; Apply_Layout sets the client size from the edition's
    // layout.
    Style_Dialog(this, Main_Client_Width, 440);
    Create_Controls();

    SD1.Filter = QStringLiteral("CSV (MS-DOS) (*.csv)|*.csv");
    SaveEDS.Filter = QStringLiteral("Electronic Data Sheet (*.eds)|*.eds");
    SaveEDS.DefaultExt = QStringLiteral("eds");
    SaveMIB.Filter = QStringLiteral("Management Information Base (*.mib)|*.mib");
    SaveMIB.DefaultExt = QStringLiteral("mib");

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
    OnClose = [this](TObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

TFWeftwrightFirmWare::~TFWeftwrightFirmWare()
{
    // Only the window the global points to clears it, so destroying another instance does not take
    // the pointer away from the one in use.
    if (FWeftwrightFirmWare == this)
        FWeftwrightFirmWare = nullptr;
}

void TFWeftwrightFirmWare::Create_Controls()
{
    // Makes a button that the window owns. The name is more than a label: Control_By_Name finds
    // the button by it for both placing and captions, so a name that differs from the tables
    // leaves the button at 0, 0 or without its text.
    auto button = [this](const QString &name, int width, int height) {
        auto *b = new TPbButton(this);
        b->SetName(name);
        b->SetCaption(QString());   // captions come from the text table; the icon buttons have none
        b->SetParent(this);
        b->SetBounds(0, 0, width, height);
        b->OnClick = [this](TObject *sender) { Btn_Click(sender); };
        return b;
    };
    auto label = [this](const QString &name, int size, TFontStyles style, TColor color) {
        TLabel *l = Make_Label(this, this, name, 0, 0);
        l->Font()->SetSize(size);
        l->Font()->SetStyle(style);
        l->Font()->SetColor(color);
        return l;
    };

    // Header.
    L_SW_Code = label(QStringLiteral("L_SW_Code"), 24, {}, clGray);
    L_SW_Desc = label(QStringLiteral("L_SW_Desc"), 10, {fsBold}, clBlack);
    LL_Update = new TLinkLabel(this);
    LL_Update->SetName(QStringLiteral("LL_Update"));
    LL_Update->SetCaption(QString());
    LL_Update->SetParent(this);
    LL_Update->SetBounds(180, 16, 320, 16);
    // Hidden until a version check reports a newer version.
    LL_Update->SetVisible(false);
    LL_Update->OnLinkClick = [this](TObject *sender, const QString &link, TSysLinkType type) {
        LL_UpdateLinkClick(sender, link, type);
    };
    Btn_Info = button(QStringLiteral("Btn_Info"), Icon_Button_Size, Icon_Button_Size);
    Btn_Opz = button(QStringLiteral("Btn_Opz"), Icon_Button_Size, Icon_Button_Size);
    Btn_Close = button(QStringLiteral("Btn_Close"), Icon_Button_Size, Icon_Button_Size);
    Set_Icon_Glyph(Btn_Info, TIconKind::Info);
    Set_Icon_Glyph(Btn_Opz, TIconKind::Options);
    Set_Icon_Glyph(Btn_Close, TIconKind::Close);
    for (TPbButton *b : {Btn_Info, Btn_Opz, Btn_Close})
        b->SetShowHint(true);

    // Project area: the frame first, so the labels stand on it.
    Shape2 = new TShape(this);
    Shape2->SetName(QStringLiteral("Shape2"));
    Shape2->SetParent(this);
    Shape2->SetBounds(0, 0, 430, 36);
    Shape2->Pen()->SetColor(clGray);
    Shape2->Brush()->SetColor(clWhite);
    L_Begin = label(QStringLiteral("L_Begin"), 8, {fsBold}, clNavy);
    L_Name_Conf = label(QStringLiteral("L_Name_Conf"), 8, {}, clBlack);
    L_Name_Conf_L2 = label(QStringLiteral("L_Name_Conf_L2"), 8, {fsBold}, clBlack);

    // Steps.
    TLabel **steps[] = {&L_Step_1, &L_Step_2, &L_Step_3, &L_Step_4, &L_Step_5,
                        &L_Step_6, &L_Step_7, &L_Step_8, &L_Step_9};
    // The array holds the addresses of the label fields in step order, so index k fills the field
    // and the name numbered k + 1: k = 0 makes L_Step_1, k = 8 makes L_Step_9.
    for (int k = 0; k < 9; ++k)
        *steps[k] = label(QStringLiteral("L_Step_%1").arg(k + 1), 8, {fsBold}, clNavy);
    Btn_New = button(QStringLiteral("Btn_New"), Step_Button_Width, Step_Button_Height);
    Btn_Open = button(QStringLiteral("Btn_Open"), Step_Button_Width, Step_Button_Height);
    Btn_Prm_Gen = button(QStringLiteral("Btn_Prm_Gen"), Step_Button_Width, Step_Button_Height);
    // Buttons are made for the whole table, whatever the converter type; the layout decides later
    // which of them show. An entry without a field is passed over, as there would be nowhere to
    // keep the button.
    for (const TStepButtonInfo &info : Step_Buttons()) {
        const TButtonField field = Field_Of(info.Button);
        if (field)
            this->*field = button(QString::fromLatin1(info.Name), Step_Button_Width, Step_Button_Height);
    }
    Btn_CreateBin = button(QStringLiteral("Btn_CreateBin"), Step_Button_Width, Step_Button_Height);

    // Footer.
    Shape1 = new TShape(this);
    Shape1->SetName(QStringLiteral("Shape1"));
    Shape1->SetParent(this);
    Shape1->Pen()->SetColor(clGray);
    Shape1->Brush()->SetColor(clGray);
    L_Brenlo = label(QStringLiteral("L_Brenlo"), 8, {fsUnderline}, clBlue);
    L_Brenlo->SetCaption(QStringLiteral("www.brenlo.com"));
    L_Brenlo->SetCursor(crHandPoint);
    L_Brenlo->OnClick = [this](TObject *sender) { L_BrenloClick(sender); };
    I_Tolvek = new TImage(this);
    I_Tolvek->SetName(QStringLiteral("I_Tolvek"));
    I_Tolvek->SetParent(this);
    // The size must stand before the picture is drawn, because Draw_Brand_Picture reads it from
    // the control.
    I_Tolvek->SetBounds(0, 0, 121, 34);
    Draw_Brand_Picture(I_Tolvek);

    // The version check waits for its start-up decision.
    Timer_Update = new TTimer(this);
    Timer_Update->SetName(QStringLiteral("Timer_Update"));
    // FormCreate switches the timer on or off from the start-up result; until then no tick may
    // start a check.
    Timer_Update->SetEnabled(false);
    Timer_Update->SetInterval(First_Check_Interval);
    Timer_Update->OnTimer = [this](TObject *sender) { Timer_UpdateTimer(sender); };
}

// Gives nullptr in two cases: the id has no row in the table, or its field has not been filled
// because Create_Controls made no button for it.
TPbButton *TFWeftwrightFirmWare::Step_Button(TStepButton id) const
{
    const TButtonField field = Field_Of(id);
    return field ? this->*field : nullptr;
}

TControl *TFWeftwrightFirmWare::Control_By_Name(const QString &name) const
{
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *c = Components(i);
        // The first component with the name ends the search. If it is not a control, the cast
        // gives nullptr, the same answer as for an unknown name.
        if (c->Name() == name)
            return dynamic_cast<TControl *>(c);
    }
    return nullptr;
}

void TFWeftwrightFirmWare::Apply_Layout()
{
    // FormCreate calls this before Start_Up_State, so Converter_Type must already hold the
    // edition's value.
    const TMainWindowLayout layout = Main_Window_Layout(Converter_Type);
    for (const TControlPlace &place : layout.Controls) {
        TControl *c = Control_By_Name(place.Name);
        // The layout may name a control this window does not have; that place is skipped. The
        // other way round, a control the layout does not name keeps the bounds and visibility it
        // was created with.
        if (!c)
            continue;
        // A width or height of 0 or less means "keep the present one". A place with 0 for both
        // moves I_Tolvek but leaves it 121 by 34.
        c->SetBounds(place.Left, place.Top, place.Width > 0 ? place.Width : c->Width(),
                     place.Height > 0 ? place.Height : c->Height());
        c->SetVisible(place.Visible);
    }
    SetClientWidth(layout.Client_Width);
    SetClientHeight(layout.Client_Height);
    // The buttons are made in one fixed order for every edition and placed by
    // its table: Tab follows the steps as they stand, row by row, left to
    // right in a row.
    Order_Tabs_As_Shown(this);
}

// The order matters: the captions read values that Start_Up_State prepares, and Set_Lang needs the
// language it has loaded.
void TFWeftwrightFirmWare::FormCreate(TObject *)
{
    Create_Shared_Lists();
    Apply_Layout();

    // Folders, settings, edition texts, language, last project and file paths.
    const TStartUpResult start = Start_Up_State(Start_Program_Folder(), Start_User_Data_Folder());
    // When enabled, the first tick comes after First_Check_Interval, 60000 ms, counted from here
    // and not from the making of the timer.
    Timer_Update->SetEnabled(start.Update_Timer_Enabled);

    SetCaption(Main_Caption);
    L_SW_Code->SetCaption(SW_Code);
    L_SW_Desc->SetCaption(SW_Desc);

    Create_Scan_Lists();
    Set_Lang();
    // Follows Set_Lang, so the project labels have the last word should the text table name them
    // too.
    Show_Project_Labels(start.Project_Open);
    Create_MIB_Lists();

    // The program runs in English when the chosen language file could not be
    // read; say why.
    if (!start.Language_Error.isEmpty())
        Show_Error(start.Language_Error);
}

void TFWeftwrightFirmWare::FormShow(TObject *)
{
    // Runs at each show, not only at creation, so the button's state is worked out again whenever
    // the window reappears.
    Enable_BDT_Table();
}

void TFWeftwrightFirmWare::FormClose(TObject *, TCloseAction &)
{
    // A settings file that cannot be written is reported, but must not keep
    // the program from closing.
    try {
        // Only failures derived from Exception are caught here; the close action is left as it
        // came in, so the window closes either way.
        Save_Setting();
    } catch (const Exception &e) {
        Show_Error(e.Message());
    }
}

// Picks one of two pairs: text 11 with the project's name, or texts 9 and 10 when none is open.
// Project_Name is read at this moment, so it must be up to date before the call.
void TFWeftwrightFirmWare::Show_Project_Labels(bool open)
{
    if (open) {
        L_Name_Conf->SetCaption(Lang_Text(11));
        L_Name_Conf_L2->SetCaption(Project_Name);
    } else {
        L_Name_Conf->SetCaption(Lang_Text(9));
        L_Name_Conf_L2->SetCaption(Lang_Text(10));
    }
}

void TFWeftwrightFirmWare::Set_Lang()
{
    for (const TMainWindowText &t : Main_Window_Texts()) {
        TControl *c = Control_By_Name(QString::fromLatin1(t.Control));
        if (!c)
            continue;
        // Hint entries serve controls that show a picture in place of a caption, such as the icon
        // buttons, whose text appears only under the mouse.
        if (t.Hint)
            c->SetHint(Lang_Text(t.Text_Index));
        else
            c->SetCaption(Lang_Text(t.Text_Index));
    }
    // Step buttons take their captions from their own function, after the general table, so this
    // caption wins if both name the same button.
    for (const TStepButtonInfo &info : Step_Buttons())
        if (TPbButton *b = Step_Button(info.Button))
            b->SetCaption(Step_Button_Caption(info.Button));
}

void TFWeftwrightFirmWare::Change_Language()
{
    Set_Lang();
    // The dialogs in a fixed order; the about box, the scan dialogs and a few
    // tables keep the texts they were created with. A dialog not made yet is
    // not made for this: it takes the texts of the day when it is.
    auto relabel = [](const auto &dialog) {
        // Existing() is asked in place of the usual access through the arrow, and its nullptr is
        // the case of a dialog not yet made. Anything passed to relabel must offer Existing() and
        // a Set_Lang() that can be called without arguments.
        if (auto *existing = dialog.Existing())
            existing->Set_Lang();
    };
    relabel(FNew_Project);
    relabel(FOpenConf);
    relabel(FSoftOptions);
    relabel(FBootTCP);
    relabel(FBootSer);
    relabel(FParGen);
    relabel(FNewIDNode);
    relabel(FBACnet_Eng_Unit);
    relabel(FMeter_Bus);
    relabel(FBACnetSetAccess);
    relabel(FSetAccess);
    relabel(FBACnetSetAccess_ModSlave);
    relabel(FSetAccessTCP);
    relabel(FCAN_Rec_Frames);
    relabel(FCAN_Send_Frame);
    relabel(F_Rec_Info);
    relabel(F_Sen_Info);
    relabel(FSet_PDO_Access);
    relabel(FSet_SDO_Client_Access);
    relabel(FSet_SDO_Server_Access);
    relabel(FProfinetFileName);
    relabel(FDefOffset);
    relabel(FDNet);
    relabel(FReceiveJ1939);
    relabel(FTransmitJ1939);
    relabel(FReceiveNMEA);
    relabel(FTransmitNMEA);
    relabel(FKNXAccess);
    relabel(FSNMPManagerAccess);
    relabel(FConf_BAC_MBus_Quendari);
    relabel(FTemplate_Creation);
}

void TFWeftwrightFirmWare::Timer_UpdateTimer(TObject *)
{
    // Stopped for the length of the request, so a slow answer cannot lead to a second check
    // running beside the first. The request function touches no control; label and timer are
    // changed only in the function that takes the answer.
    Timer_Update->SetEnabled(false);
    // The request runs beside the windows (it may wait for its time-out); a
    // failure reads as "no newer version". The next check is timed from the
    // answer.
    Run_In_Background(Handle(), [] { return Check_Version(); }, [this](bool newer) {
        if (newer) {
            LL_Update->SetCaption(Download_Link_Caption(19));
            LL_Update->SetVisible(true);
        } else {
            // A link shown by an earlier check is taken away again when a later one finds nothing
            // newer or fails.
            LL_Update->SetVisible(false);
        }
        // Replaces the 60 s of the first check by 2 h. With an answer that took 20 s, the next
        // request starts 7220 s after the last one. Since the timer is switched on only here, no
        // further check follows unless an answer arrives.
        Timer_Update->SetInterval(Next_Check_Interval);
        Timer_Update->SetEnabled(true);
    });
}

void TFWeftwrightFirmWare::LL_UpdateLinkClick(TObject *, const QString &Link, TSysLinkType)
{
    UrlOpener().Open(QUrl(Link));
}

void TFWeftwrightFirmWare::L_BrenloClick(TObject *)
{
    // The page goes by converter type, not by the label's caption; for a type without a page the
    // click does nothing.
    const QString page = Product_Page_Url(Converter_Type);
    if (!page.isEmpty())
        UrlOpener().Open(QUrl(page));
}

void TFWeftwrightFirmWare::Create_New_Project()
{
    // Leaving the dialog any other way keeps the labels as they are, so a project already open
    // stays shown.
    if (FNew_Project->ShowModal() == mrOk)
        Show_Project_Labels(true);
}

void TFWeftwrightFirmWare::Open_Project()
{
    // The leading :: is needed: inside the class, the plain name means this method, which takes no
    // arguments, and the call would not compile. The result of the free function picks the labels,
    // so a false answer after mrOk switches them to the texts for no open project.
    if (FOpenConf->ShowModal() == mrOk)
        Show_Project_Labels(::Open_Project(FOpenConf->Name_Conf));
}
