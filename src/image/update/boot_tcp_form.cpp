/*
 * Runs the network update in two steps: a ping test of the typed address, then the transfer by an
 * external updater. The ping test sets a flag that Next checks before it shows the options and
 * remembers the address. On Update, a lookup by converter type decides whether a job document is
 * saved for the updater to pick up or a command line is passed to it. The ping loop handles window
 * messages between attempts, so other handlers can run in the middle of a test, and the buttons
 * that would disturb it are disabled meanwhile.
 */
#include "image/update/boot_tcp_form.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "app/start_program.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "image/update/update_job.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/pinger.h"
#include "platform/ui/application.h"
#include "platform/ui/make_control.h"

TFormOnDemand<TFBootTCP> FBootTCP;

namespace {

// The echo client: each request waits this long for its reply.
constexpr int Ping_Timeout_Ms = 400;
// A ping test makes attempts until two replies came or this much time passed.
constexpr int Ping_Test_Ms = 10000;
// Replies are counted over the whole test and need not be consecutive: reply, miss, reply ends it
// as well.
constexpr int Ping_Successes = 2;

constexpr TColor Found_Color = RGB(0, 128, 0);
constexpr TColor Not_Found_Color = RGB(255, 0, 0);

// The board's hardware code shown in the address prompt.
struct THardwareCode
{
    int Type;
    const char *Code;
};

constexpr THardwareCode Hardware_Codes[] = {
    {converter::Modbus_RTU_Master, "GT52214"},
    {converter::MBus, "GT52210"},
    {converter::Modbus_RTU_Slave, "GT52215"},
    {converter::Modbus_TCP_Master, "GT52216"},
    {converter::Modbus_TCP_Slave, "GT52217"},
    {converter::PROFIBUS_Slave, "GT52218"},
    {converter::CAN, "GT52219"},
    {converter::CANopen, "GT52220"},
    {converter::PROFINET, "GT52221"},
    {converter::DeviceNet_Master, "GT52222"},
    {converter::DeviceNet_Slave, "GT52223"},
    {converter::EtherNetIP, "GT52224"},
    {converter::NMEA2000, "GT52225"},
    {converter::Ethernet, "GT52226"},
    {converter::J1939, "GT52227"},
    {converter::KNX, "GT52232"},
    {converter::SNMP_Agent, "GT52228"},
    {converter::DMX, "GT52213"},
    {converter::SNMP_Manager, "GT52212"},
    {converter::MBus_RV, "KRV001"},
    {converter::Wireless_MBus, "GT52211"},
    {converter::MBus_BACnet_IP, "GT52229"},
    {converter::MBus_PROFINET, "GT52231"},
    {converter::MBus_Modbus_TCP, "GT52230"},
    {converter::KNX_OEM, "NR-OL-TQ4-XC"},
};

// Returns nullptr for a type that is not in the table, so a caller must test the result before
// using it as text.
const char *Hardware_Code(int type)
{
    for (const THardwareCode &h : Hardware_Codes)
        if (h.Type == type)
            return h.Code;
    return nullptr;
}

// The box starts at "0", so four untouched boxes read 0.0.0.0. The tab stop matters beyond the Tab
// key: Show_Transfer_Page gives the keyboard to a control only if it is one.
TEdit *Make_Edit(TComponent *owner, TWinControl *parent, const QString &name, int left, int top)
{
    auto *edit = Make_Control<TEdit>(owner, parent, name, left, top, 45, 21);
    edit->SetText(QStringLiteral("0"));
    edit->SetTabStop(true);
    return edit;
}


// Takes a snapshot of the four boxes, so the job and command line builders work from plain values
// and not from the dialog.
TUpdateChoices Choices_Of(const TFBootTCP &form)
{
    TUpdateChoices choices;
    choices.Firmware = form.CB_Firmware->Checked();
    choices.Read_Firmware = form.CB_Read_Firm->Checked();
    choices.Configuration = form.CB_Conf->Checked();
    choices.Read_Configuration = form.CB_Read_Conf->Checked();
    return choices;
}

} // namespace

TFBootTCP::TFBootTCP(TComponent *owner) : TTransferForm(owner, QStringLiteral("FBootTCP"))
{
    Make_Title_Band();

    // ---- first page: address and ping
    L_IP_Address = Make_Label(this, QStringLiteral("L_IP_Address"), 16, 75);
    E_IP1 = Make_Edit(this, this, QStringLiteral("E_IP1"), 35, 97);
    Label2 = Make_Label(this, QStringLiteral("Label2"), 83, 105);
    E_IP2 = Make_Edit(this, this, QStringLiteral("E_IP2"), 91, 97);
    Label3 = Make_Label(this, QStringLiteral("Label3"), 139, 105);
    E_IP3 = Make_Edit(this, this, QStringLiteral("E_IP3"), 147, 97);
    Label4 = Make_Label(this, QStringLiteral("Label4"), 195, 105);
    E_IP4 = Make_Edit(this, this, QStringLiteral("E_IP4"), 203, 97);
    for (TLabel *dot : {Label2, Label3, Label4})
        dot->SetCaption(QStringLiteral("."));
    // The first three boxes get a key handler because a dot moves on to the next box; the fourth
    // has no next box and is left without one.
    E_IP1->OnKeyPress = [this](TObject *sender, QChar &key) { E_IP1KeyPress(sender, key); };
    E_IP2->OnKeyPress = [this](TObject *sender, QChar &key) { E_IP2KeyPress(sender, key); };
    E_IP3->OnKeyPress = [this](TObject *sender, QChar &key) { E_IP3KeyPress(sender, key); };

    L_Ping = Make_Label(this, QStringLiteral("L_Ping"), 16, 136);
    Btn_Ping = Make_Button(this, QStringLiteral("Btn_Ping"), 35, 155, 100);
    Btn_Ping->OnClick = [this](TObject *sender) { PbButton1Click(sender); };
    LPing = Make_Label(this, QStringLiteral("LPing"), 151, 163);
    LPing->Font()->SetStyle({fsBold});

    // ---- second page: what to transfer, and the buttons
    Make_Options_Page();
    Make_Button_Band();
    Btn_Next->OnClick = [this](TObject *sender) { PbButton2Click(sender); };
    Btn_Update->OnClick = [this](TObject *sender) { PbButton4Click(sender); };

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
    Show_First_Page();
}

TFBootTCP::~TFBootTCP()
{
    if (FBootTCP == this)
        FBootTCP = nullptr;
}

void TFBootTCP::FormCreate(TObject *)
{
    Start_Transfer_Form();
    Set_Lang();
}

// The address prompt is missing here because it includes the hardware code of the current
// converter type; FormShow sets it.
void TFBootTCP::Set_Lang()
{
    SetCaption(Lang_Text(57));
    L_SW_Desc->SetCaption(Lang_Text(57));
    L_Ping->SetCaption(Lang_Text(59));
    Btn_Ping->SetCaption(Lang_Text(60));
    Btn_Cancel->SetCaption(Lang_Text(61));
    Btn_Next->SetCaption(Lang_Text(62));
    L_Options->SetCaption(Lang_Text(63));
    CB_Firmware->SetCaption(Lang_Text(64));
    CB_Read_Firm->SetCaption(Lang_Text(65));
    CB_Conf->SetCaption(Lang_Text(66));
    CB_Read_Conf->SetCaption(Lang_Text(67));
    Btn_Update->SetCaption(Lang_Text(68));
}

// Each showing starts on the address page with the previous ping result dropped, so a new test is
// needed before Next goes on, even if the remembered address is filled in again.
void TFBootTCP::FormShow(TObject *)
{
    Show_First_Page();
    LPing->SetCaption(QString());
    if (!Last_IP_Address.isEmpty()) {
        QString ip1, ip2, ip3, ip4;
        // Valid_IP may have filled some parts before it fails, so it works on local strings and
        // the boxes change only when the whole address is good.
        if (Valid_IP(Last_IP_Address, ip1, ip2, ip3, ip4)) {
            E_IP1->SetText(ip1);
            E_IP2->SetText(ip2);
            E_IP3->SetText(ip3);
            E_IP4->SetText(ip4);
        }
    }
    // A type without a hardware code leaves the prompt as it was.
    if (const char *code = Hardware_Code(Converter_Type))
        L_IP_Address->SetCaption(Lang_Text(58) + QLatin1Char(' ') + QLatin1String(code));
    Esegui_Ping = false;
}

void TFBootTCP::Show_Page(bool Options)
{
    Show_Transfer_Page({L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Label2, Label3, Label4, L_Ping, Btn_Ping, LPing},
                       Options);
}

void TFBootTCP::Show_First_Page() { Show_Page(false); }

void TFBootTCP::Show_Second_Page() { Show_Page(true); }

bool TFBootTCP::Valid_IP(const QString &IP, QString &ip1, QString &ip2, QString &ip3, QString &ip4)
{
    QString rest = IP.trimmed();
    QString *parts[3] = {&ip1, &ip2, &ip3};
    for (QString *part : parts) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        *part = rest.left(dot).trimmed();
        rest = rest.mid(dot + 1).trimmed();
    }
    // Whatever follows the third dot is the last part, further dots included.
    ip4 = rest.trimmed();
    for (const QString *part : {&ip1, &ip2, &ip3, &ip4}) {
        // The default 1000 lies outside 0..255, so text that is no number fails the same test as a
        // number that is too large.
        const int value = StrToIntDef(*part, 1000);
        if (value < 0 || value > 255)
            return false;
    }
    return true;
}

QString TFBootTCP::Address_Text() const
{
    const QLatin1Char dot('.');
    return E_IP1->Text() + dot + E_IP2->Text() + dot + E_IP3->Text() + dot + E_IP4->Text();
}

// Key is passed by reference: setting it to the null character swallows the dot, so it moves the
// focus without appearing in the box. Other keys pass through unchanged.
void TFBootTCP::Dot_To_Next(TEdit *next, QChar &Key)
{
    if (Key != QLatin1Char('.'))
        return;
    Key = QChar();
    if (next->CanFocus())
        next->SetFocus();
}

void TFBootTCP::E_IP1KeyPress(TObject *, QChar &Key) { Dot_To_Next(E_IP2, Key); }
void TFBootTCP::E_IP2KeyPress(TObject *, QChar &Key) { Dot_To_Next(E_IP3, Key); }
void TFBootTCP::E_IP3KeyPress(TObject *, QChar &Key) { Dot_To_Next(E_IP4, Key); }

// Pings until two replies are counted or the time is up, then judges by the latest attempt. One
// early reply followed by misses therefore ends as not found, while a reply on the very last
// attempt counts as found.
void TFBootTCP::PbButton1Click(TObject *)
{
    // The window stays live between the attempts; Next and a second ping wait
    // until this test has its answer.
    struct TBusy
    {
        TFBootTCP *Form;
        explicit TBusy(TFBootTCP *form) : Form(form)
        {
            Form->Btn_Next->SetEnabled(false);
            Form->Btn_Ping->SetEnabled(false);
        }
        // The destructor enables the buttons on every way out, including the early return after an
        // error.
        ~TBusy()
        {
            Form->Btn_Next->SetEnabled(true);
            Form->Btn_Ping->SetEnabled(true);
        }
    } busy(this);
    // Cleared before the first attempt, so that an earlier success does not stand for the address
    // being tested now.
    Esegui_Ping = false;
    IClock &clock = Clock();
    const qint64 start = clock.TickMs();
    ping_ = 0;
    const QString host = Address_Text();
    const QByteArray data = host.toUtf8();
    int successes = 0;
    // At least one attempt is made, and the time is checked after it. If an attempt ends at 9900
    // ms another one follows, so a test can run somewhat longer than Ping_Test_Ms.
    do {
        // The echo client blocks until the reply or its time-out and reports either.
        TPingResult result;
        try {
            result = Pinger().Ping(host, Ping_Timeout_Ms, data);
        } catch (const std::exception &e) {
            // An exception is turned into an Error outcome, so both kinds of failure leave through
            // the same branch below.
            result.Outcome = TPingOutcome::Error;
            result.Error = QString::fromUtf8(e.what());
        }
        // An error ends the test at once, unlike a missing reply, which is simply tried again
        // until the time is up.
        if (result.Outcome == TPingOutcome::Error) {
            Esegui_Ping = false;
            LPing->Font()->SetColor(Not_Found_Color);
            LPing->SetCaption(Lang_Text(71));
            return;
        }
        PingReply(this, result);
        if (ping_ == 1)
            ++successes;
        // Keep the window painted between the attempts.
        Application->ProcessMessages();
    } while (successes < Ping_Successes && clock.TickMs() - start <= Ping_Test_Ms);

    // The last attempt decides.
    if (ping_ == 1) {
        Esegui_Ping = true;
        LPing->Font()->SetColor(Found_Color);
        LPing->SetCaption(Lang_Text(69));
    } else {
        Esegui_Ping = false;
        LPing->Font()->SetColor(Not_Found_Color);
        LPing->SetCaption(Lang_Text(70));
    }
}

// A reply without data bytes is recorded as 2, the same as no reply at all.
void TFBootTCP::PingReply(TObject *, const TPingResult &AReplyStatus)
{
    ping_ = AReplyStatus.Outcome == TPingOutcome::Reply && AReplyStatus.BytesReceived > 0 ? 1 : 2;
}

void TFBootTCP::PbButton2Click(TObject *)
{
    // Without a successful test the dialog stays on the address page and the remembered address is
    // not replaced.
    if (!Esegui_Ping) {
        Show_Error(Lang_Text(72));
        return;
    }
    Show_Second_Page();
    // The main window writes it to the settings file when the program ends.
    Last_IP_Address = Address_Text();
}

// Rebuilds the document in memory before writing it to disk. Nothing is caught here: an exception
// goes up through the two public writers to PbButton4Click, which must then not start the updater.
void TFBootTCP::Save_Job(int converterType)
{
    Build_Update_Job(XML1, converterType, BACnetType, Address_Text(), Choices_Of(*this));
    XML1.SaveToFile(Update_Job_File());
}

// Passes the fixed type 1 whatever Converter_Type holds; PbButton4Click calls it for the Job_210
// form.
void TFBootTCP::Compile_XML_Parameter_210()
{
    Save_Job(1);
}

void TFBootTCP::Compile_XML_Parameter()
{
    Save_Job(Converter_Type);
}

// The same full path goes to the start and to the failure text, so the message is made for the
// program that was really tried. Job-driven updaters get an empty parameter because their input is
// the saved file.
void TFBootTCP::Run_Updater(const QString &program, const QString &parameter)
{
    const QString path = Program_Folder + QLatin1Char('/') + program;
    const TWaitResult result = Start_Program(path, parameter, 0);
    // An updater that could not run, failed or is still busy must not pass for
    // a finished update.
    const QString failure = Start_Program_Failure_Text(path, result);
    if (!failure.isEmpty())
        Show_Error(failure);
}

void TFBootTCP::PbButton4Click(TObject *)
{
    // Built for every type before the action is known, but used only by the two command forms at
    // the end of the switch.
    const QString commandLine = Updater_Command_Line(Converter_Type, BACnetType, Address_Text(), Choices_Of(*this));

    const TUpdaterAction action = Updater_Action(Converter_Type);
    switch (action.Form) {
    case TUpdaterForm::None:
        // A type without an updater ends here: no job is written and no message appears.
        return;
    case TUpdaterForm::Job_210:
    case TUpdaterForm::Job:
        // A job that cannot be saved is shown, and no updater runs on an old job.
        try {
            if (action.Form == TUpdaterForm::Job_210)
                Compile_XML_Parameter_210();
            else
                Compile_XML_Parameter();
        } catch (const Exception &e) {
            Application->ShowException(e);
            return;
        }
        Run_Updater(action.Program, QString());
        return;
    // Both command forms start the same way; what is passed was already settled when commandLine
    // was built.
    case TUpdaterForm::Bank_Command:
    case TUpdaterForm::Folder_Command:
        Run_Updater(action.Program, commandLine);
        return;
    }
}
