/*
 * Runs wired and wireless M-Bus scans as a state machine on a worker thread: each pass of
 * Thread_Body calls Scan_Step, which handles the current FStep and then pauses. A sending state
 * calls Send_Command, and the state after it polls Take_Answer and Answer_Timeout. Answers from
 * UDP and from the serial line both enter through UDP_Read, which stores them under FAnswerLock
 * or, for wireless telegrams, decodes them at once under FResultsLock. A start sets the options
 * and opens the link before it sets FInScan, but the worker keeps stepping only while Run has it
 * released. Close_Scan ends a scan.
 */
#include "mbus/scan/scan_decode.h"

#include "mbus/scan/comm.h"
#include "mbus/scan/scan_report.h"
#include "mbus/scan/wired_frame.h"
#include "platform/services/clock_service.h"
#include "platform/services/udp_service.h"
#include "platform/rtl/thread_handover.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <thread>

namespace ConverterText {
// The converter's replies are compared as whole byte strings, so the line breaks around them count
// too.
const QByteArray Enable_Analyzer("Brenlo_Enable_Analyzer_Mode");
const QByteArray Analyzer_Enabled("\n\rAnalyzer_Mode Enabled!\n\r");
const QByteArray Disable_Analyzer("Brenlo_Disable_Analyzer_Mode");
const QByteArray Analyzer_Disabled("\n\rAnalyzer_Mode Disabled!\n\r");
const QByteArray Serial_Done("\n\rDone!");
const QByteArray Enable_Configuration("Brenlo_Enable_Configuration_Mode");
const QByteArray Configuration_Enabled("\n\rConfiguration_Mode Enabled!\n\r");
const QByteArray Disable_Configuration("Brenlo_Disable_Configuration_Mode");
const QByteArray Configuration_Disabled("\n\rConfiguration_Mode Disabled!\n\r");
const QByteArray Type_Radio_Module("Brenlo_Type_Radio_Module");
const QByteArray Telit("\n\rTELIT\n\r");
const QByteArray RadioCrafts("\n\rRADIOCRAFTS\n\r");

// The baud rate goes out as four bytes, highest first: 2400 is 00 00 09 60. The parity numbers 1
// and 2 are swapped, because 1 means even in the scan options but even is 2 in this command.
QByteArray Serial_Settings(int baudrate, int parity)
{
    QByteArray c("Brenlo_S_M:");
    const uint32_t b = uint32_t(baudrate);
    c.append(char(b >> 24)).append(char(b >> 16)).append(char(b >> 8)).append(char(b));
    c.append(',');
    c.append(char(parity == 1 ? 2 : parity == 2 ? 1 : 0));
    return c;
}
} // namespace ConverterText

namespace {
constexpr int kPace = 40;        // ms after each step
constexpr int kIdle = 10;        // ms between idle passes
constexpr int kPrimarySleep = 500;
constexpr int kSecondarySleep = 800;
} // namespace

TMBusScanDecode::TMBusScanDecode()
{
    FWirelessDecoder.Wireless = true;
}

TMBusScanDecode::~TMBusScanDecode()
{
    // A scan still running when the engine goes (the program ends) first
    // gets its closing steps, so the converter is not left in its scan mode;
    // a silent converter cannot hold the end up for longer than those steps take.
    if (FInScan && FThread.joinable() && FRunning) {
        // The worker sees this at its next step and goes to the closing states. The limit covers
        // three tries at the disable command plus one second: 4 s normally, 34 s with the remote
        // allowance.
        FAbortScan = true;
        const auto until = std::chrono::steady_clock::now()
                           + std::chrono::milliseconds(3 * (FAdd_TimeOut + 1000) + 1000);
        while (FInScan && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
        // The flags change under the lock the worker waits with, so it cannot check them, miss the
        // signal and sleep on.
        std::lock_guard<std::mutex> lock(FRunLock);
        FExit = true;
        FRunning = true;
    }
    FRunSignal.notify_all();
    // The link is closed only after the join, so the worker can no longer be sending on it.
    if (FThread.joinable())
        FThread.join();
    if (FEndpoint)
        FEndpoint->Close();
    if (FComm)
        FComm->Close();
}

// Calling this again does nothing while a thread is attached.
void TMBusScanDecode::Start_Thread()
{
    if (!FThread.joinable())
        FThread = std::thread([this] { Thread_Body(); });
}

// Releases the worker and withdraws a park that has not taken effect yet, so the latest request
// wins.
void TMBusScanDecode::Run()
{
    {
        std::lock_guard<std::mutex> lock(FRunLock);
        FPark_Pending = false;
        FRunning = true;
    }
    FRunSignal.notify_all();
}

// Returns a copy made under the lock, since the worker rewrites the text when a scan closes.
QString TMBusScanDecode::Report_Error() const
{
    std::lock_guard<std::mutex> lock(FAnswerLock);
    return FReportError;
}

// With a scan running on a released worker this only asks for the end and returns at once; InScan
// stays true until the closing steps are done. Otherwise no step would run to close the scan, so
// the flags are reset here directly.
void TMBusScanDecode::Park()
{
    if (FInScan && FThread.joinable() && FRunning) {
        // The worker parks itself after the closing steps.
        FPark_Pending = true;
        FAbortScan = true;
        FRunSignal.notify_all();
        return;
    }
    FAbortScan = true;
    FInScan = false;
    std::lock_guard<std::mutex> lock(FRunLock);
    FRunning = false;
}

void TMBusScanDecode::Thread_Body()
{
    while (!FExit) {
        if (FPark_Pending && !FInScan) {
            std::lock_guard<std::mutex> lock(FRunLock);
            // Checked again under the lock, because Run may have withdrawn the park since the
            // first look.
            if (FPark_Pending) {
                FPark_Pending = false;
                FRunning = false;
            }
        }
        if (FInScan) {
            Scan_Step();
            Clock().Sleep(kPace);
        } else {
            // Idle: wake for a start, a show or the end, at least every 10 ms.
            std::unique_lock<std::mutex> lock(FRunLock);
            FRunSignal.wait_for(lock, std::chrono::milliseconds(kIdle));
        }
        std::unique_lock<std::mutex> lock(FRunLock);
        // A parked worker blocks here without using time until Run or the destructor sets a flag.
        FRunSignal.wait(lock, [this] { return FRunning.load() || FExit.load(); });
    }
}

void TMBusScanDecode::Scan_Step()
{
    if (!FInScan)
        return;
    if (FMBusType == TMBusType::mtWireless)
        Scan_Decode_Wireless();
    else
        Scan_Decode();
}

// ---- link -----------------------------------------------------------------------

void TMBusScanDecode::Open_Link(quint16 port)
{
    // The endpoint is made once, and its receiver is set before the first Open, so no datagram can
    // arrive without a handler.
    if (!FEndpoint) {
        FEndpoint = Udp().CreateEndpoint(kMaxDatagram);
        FEndpoint->SetReceiver([this](const QByteArray &d, const QString &, quint16) { UDP_Read(d); });
    }
    // A link already bound to this port is kept; another port needs a close and a new bind.
    if (FEndpoint->Active() && FEndpoint->LocalPort() == port)
        return;
    FEndpoint->Close();
    FEndpoint->Open(Local_Address, port);
}

// Closes just the link the current scan selected; the other one is left as it is.
void TMBusScanDecode::Close_Link()
{
    if (FSelectHardware == TSelectHard::shSerial) {
        if (FComm)
            FComm->Close();
        return;
    }
    if (FEndpoint)
        FEndpoint->Close();
}

// At 300 baud, 33 bits take 110 ms; at 2400 they would take 13 ms, so the floor of 50 applies. A
// baud rate of 0 counts as 1 to avoid a division by zero.
int TMBusScanDecode::Serial_Answer_Gap(int baudrate)
{
    // Three characters of 11 bits, but never under 50 ms: USB adapters hand
    // bytes over in bursts some 16 ms apart, which must not split an answer.
    return std::max(50, 33000 / std::max(baudrate, 1));
}

// The serial link of a wired scan. The line runs at the scan's baud rate and
// parity (8 data bits, 1 stop bit), the settings the meters answer at.
// Received bytes become one answer when the line has been quiet for the gap,
// and then take the path of a datagram.
void TMBusScanDecode::Open_Serial()
{
    if (!FComm)
        FComm = std::make_unique<TComm>();
    // A port left open is closed first, so that the settings below are in place before it opens
    // again.
    if (FComm->Enabled())
        FComm->Close();
    static const TBaudrate kRates[] = {br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200,
                                       br38400, br56000, br57600, br115200, br128000, br256000};
    // Stays at 2400 when the requested rate is not in the list.
    TBaudrate rate = br2400;
    for (TBaudrate r : kRates)
        if (Baudrate_Value(r) == FBaudrate)
            rate = r;
    FComm->SetDeviceName(FComPort);
    FComm->SetBaudRate(rate);
    FComm->SetParity(FParity == 1 ? paEven : FParity == 2 ? paOdd : paNone);
    FComm->SetDatabits(da8);
    FComm->SetStopbits(sb10);
    FComm->SetFlowControl(fcNone);
    FComm->SetReadBufSize(4096);
    FComm->SetWriteBufSize(4096);
    FComm->RxGapMs = Serial_Answer_Gap(FBaudrate);
    FComm->OnRxPacket = [this](const QByteArray &packet) { UDP_Read(packet); };
    FComm->Open();
}

// Called by the link, not by the state machine. In a wired scan just the latest answer is kept: a
// second one that arrives before the first is taken replaces it.
void TMBusScanDecode::UDP_Read(const QByteArray &datagram)
{
    if (datagram.size() > kMaxDatagram)
        return; // the endpoint already drops these; never copy past the buffer
    // Counted when handled, so that a waiter that sees the count sees the answer.
    struct TCount
    {
        std::atomic<int> &N;
        ~TCount() { ++N; }
    } count{FReceived};
    // Until FWireless_Receive_Message is set, a wireless scan is still setting up the converter,
    // so datagrams are replies to commands and go to FAns like wired answers.
    if (FMBusType == TMBusType::mtWireless && FWireless_Receive_Message) {
        const TRadioModule module = FRadioModule;
        const auto *d = reinterpret_cast<const uint8_t *>(datagram.constData());
        if (!Is_Complete_Telegram(module, d, int(datagram.size()))) {
            ++FTelegramErrors;
            return;
        }
        TWirelessDecode r;
        {
            // The lock ends with this block. The notices below go out without it, so a callback
            // that wants the results cannot block on a lock its own thread holds.
            std::lock_guard<std::mutex> lock(FResultsLock);
            r = Decode_Wireless_Frame(module, d, int(datagram.size()), List_Slave_wMBus, FWirelessDecoder);
        }
        if (r.Outcome == TTelegramOutcome::Skipped) {
            ++FTelegramErrors;
            return;
        }
        // The exchange sets the flag and tells whether it was set already, so a stream of
        // telegrams lacking the same library raises one message, not one each.
        if (!r.Missing_Library.isEmpty() && !FLibraryReported.exchange(true) && Report_Problem) {
            Deliver([report = Report_Problem, text = QStringLiteral("Cannot decrypt the telegrams: ") + r.Missing_Library] {
                report(text);
            });
        }
        Notify_Wireless(r.Index);
        return;
    }
    std::lock_guard<std::mutex> lock(FAnswerLock);
    FAns = datagram;
    FAnswer_Arrived = true;
}

void TMBusScanDecode::Send_Command(const QByteArray &bytes, quint16 port)
{
    {
        std::lock_guard<std::mutex> lock(FAnswerLock);
        // The old answer is discarded and the clock started before the bytes go out. Done
        // afterwards, a quick reply could be thrown away, and a late reply to the previous request
        // could pass for this one's.
        FAnswer_Arrived = false;
        FStart_Send = uint32_t(Clock().TickMs());
    }
    ++FSent;
    if (FSelectHardware == TSelectHard::shEthernet) {
        if (FEndpoint)
            FEndpoint->SendTo(FIP_Address, port, bytes);
        return;
    }
    if (FComm && FComm->Enabled()) {
        try {
            FComm->Write(bytes.constData(), int(bytes.size()));
        } catch (const ECommError &) {
            // A request that could not go out gets no answer: its time-out follows.
        }
    }
}

// Hands an answer out once: the flag is cleared, so the next call returns false until another
// answer arrives.
bool TMBusScanDecode::Take_Answer(QByteArray &answer)
{
    std::lock_guard<std::mutex> lock(FAnswerLock);
    if (!FAnswer_Arrived)
        return false;
    FAnswer_Arrived = false;
    answer = FAns;
    return true;
}

bool TMBusScanDecode::Answer_Timeout() const
{
    const uint32_t now = uint32_t(Clock().TickMs());
    std::lock_guard<std::mutex> lock(FAnswerLock);
    // The sum is made in 64 bits so it cannot wrap. Sent at 1000 with a time-out of 1000, the wait
    // lasts through 2000 and ends at 2001. A present time below the start means the 32-bit tick
    // counter wrapped, which also ends the wait.
    return uint64_t(now) > uint64_t(FStart_Send) + FTimeOut_Calc || now < FStart_Send;
}

// Runs fn where the caller expects callbacks: through Hand_Back when it is set, otherwise on the
// application's thread. Without an application, or when already on its thread, fn runs at once,
// before this returns.
void TMBusScanDecode::Deliver(std::function<void()> fn)
{
    if (Hand_Back) {
        Hand_Back(std::move(fn));
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        fn();
    else
        Post_Queued(app, std::move(fn));
}

// Kind 1 marks the start of a search, 2 the result for one address, with Found 0 or 1, and 3 the
// end. ScanKind is 1 for primary and 2 for secondary.
void TMBusScanDecode::Notify(int Kind, int Value, int Found, int ScanKind)
{
    if (!FUpdate_Slave_List)
        return;
    // The lambda holds its own copy, so a later start that replaces the callback does not disturb
    // a notice still queued.
    TUpdateSlaveList cb = FUpdate_Slave_List;
    Deliver([cb, Kind, Value, Found, ScanKind] {
        try {
            cb(Kind, Value, Found, ScanKind);
        } catch (...) {
            // A failing progress display must not end the scan.
        }
    });
}

void TMBusScanDecode::Notify_Wireless(int Index)
{
    if (!FUpdateListWirelessSlave)
        return;
    TUpdateListWirelessSlave cb = FUpdateListWirelessSlave;
    Deliver([cb, Index] {
        try {
            cb(Index);
        } catch (...) {
        }
    });
}

// The time 330 bits take, plus fixed margins: at 2400 baud 137 + 400 + 50 = 587 ms, and 10 s more
// for a remote converter.
int TMBusScanDecode::Short_Timeout() const
{
    return 330000 / std::max(FBaudrate, 1) + 400 + FAdd_TimeOut + 50;
}

// Same form for a full data frame, with 3245 bits: at 2400 baud 1352 + 450 = 1802 ms.
int TMBusScanDecode::Long_Timeout() const
{
    return 3245000 / std::max(FBaudrate, 1) + 400 + FAdd_TimeOut + 50;
}

// ---- starts ---------------------------------------------------------------------

bool TMBusScanDecode::Start_Scan(TScanType ScanType, TSelectHard Select_Hardware, const QString &Address,
                                 int Baudrate, int Parity, bool App_Reset, bool SND_NKE, int Cut_After,
                                 bool Fix_C_Field, uint8_t Fix_C_Field_Value, bool Remote,
                                 TUpdateSlaveList Callback)
{
    // The worker reads the options below while it scans, so they may change only when no scan is
    // running.
    if (FInScan)
        return false;
    FUpdate_Slave_List = std::move(Callback);
    FMBusType = TMBusType::mtWired;
    FScanType = ScanType;
    FSelectHardware = Select_Hardware;
    FIP_Address.clear();
    FComPort.clear();
    // A bare name such as ttyUSB0 becomes /dev/ttyUSB0; a path that starts with a slash is used as
    // given.
    if (Select_Hardware == TSelectHard::shSerial)
        FComPort = Address.startsWith(u'/') ? Address : QStringLiteral("/dev/") + Address;
    else
        FIP_Address = Address;
    FBaudrate = Baudrate;
    FParity = Parity;
    FApp_Reset = App_Reset;
    FSND_NKE = SND_NKE;
    FCut_After = Cut_After;
    FFix_C_Field = Fix_C_Field;
    FFix_C_Field_Value = Fix_C_Field_Value;
    FAdd_TimeOut = Remote ? 10000 : 0;
    // The link opens before FInScan is set, so if opening throws, the engine stays idle and a new
    // start is possible.
    if (Select_Hardware == TSelectHard::shSerial)
        Open_Serial();
    else
        Open_Link(FBoundPort);
    FStep = 0;
    FStopScan = false;
    FAbortScan = false;
    // Set after the step and the stop flags: from here on the worker may take its first step and
    // must not meet values of the last scan.
    FInScan = true;
    FRunSignal.notify_all();
    return true;
}

bool TMBusScanDecode::Start_Scan_Wireless(TSelectHard Select_Hardware, const QString &IP_Address, quint16 Port,
                                          int wMBusMode, int wMBusRadioChannel, bool Remote,
                                          TUpdateListWirelessSlave Callback)
{
    if (FInScan)
        return false;
    // Refused before any member changes, so the settings of the previous scan survive.
    if (Select_Hardware == TSelectHard::shSerial)
        throw Exception(QStringLiteral("The serial link is not available for the wireless scan"));
    FUpdateListWirelessSlave = std::move(Callback);
    FMBusType = TMBusType::mtWireless;
    FSelectHardware = Select_Hardware;
    FIP_Address = IP_Address;
    FwMBusMode = wMBusMode;
    FwMBusRadioChannel = wMBusRadioChannel;
    FPort_Wireless = Port;
    FAdd_TimeOut = Remote ? 10000 : 0;
    // Datagrams count as command replies until the set-up is through.
    FWireless_Receive_Message = false;
    Open_Link(Port);
    // A wired scan after this one keeps the wireless binding.
    FBoundPort = Port;
    FStep = 0;
    FStopScan = false;
    FAbortScan = false;
    FInScan = true;
    FRunSignal.notify_all();
    return true;
}

// ---- wired state machine ---------------------------------------------------------

void TMBusScanDecode::Scan_Decode()
{
    using namespace ConverterText;
    // An abort jumps to the closing steps from whatever state the scan is in.
    if (FAbortScan)
        FStep = 200;
    // A direct serial line has no converter to switch, so the enable, settings and disable steps
    // are passed over.
    const bool serial = FSelectHardware == TSelectHard::shSerial;
    const int searchStart = FScanType == TScanType::saPrimaryAddress ? 2 : 100;
    QByteArray answer;
    // 53h and 73h differ only in the frame count bit, 20h.
    const uint8_t fixedC = FFix_C_Field && FFix_C_Field_Value == 0 ? 0x53 : 0x73;
    auto req_c = [this] {
        if (FFix_C_Field)
            return uint8_t(FFix_C_Field_Value != 0 ? 0x7B : 0x5B);
        // The frame count bit flips with every frame read: 7Bh for the first, 5Bh for the second.
        // A meter takes the flipped bit as the request for its next telegram and repeats the last
        // one when the bit is unchanged.
        return uint8_t(FNum_Frame_Read % 2 == 0 ? 0x7B : 0x5B);
    };

    switch (FStep) {
    case 0:
        FEnable_Send_In_Last_Step = false;
        FResult = 1;
        if (serial) {
            FStep = searchStart;
            break;
        }
        FTimeOut_Calc = uint32_t(FAdd_TimeOut + 1000);
        Send_Command(Enable_Analyzer, Converter_Port);
        FStep = 1;
        break;
    case 1:
        if (Take_Answer(answer)) {
            // Any other reply means the converter did not enter the mode, so the scan closes with
            // result 2 rather than search a line it cannot hear.
            if (answer != Analyzer_Enabled) {
                FResult = 2;
                FStep = 200;
            } else {
                FID_Dev_Primary = -1;
                FStep = 300;
            }
        } else if (Answer_Timeout()) {
            FResult = 2;
            FStep = 200;
        }
        break;
    case 300:
        if (serial) {
            FStep = searchStart;
            break;
        }
        FResult = 1;
        FTimeOut_Calc = uint32_t(FAdd_TimeOut + 1000);
        Send_Command(Serial_Settings(FBaudrate, FParity), Converter_Port);
        FStep = 301;
        break;
    case 301:
        if (Take_Answer(answer)) {
            if (answer != Serial_Done) {
                FResult = 2;
                FStep = 200;
            } else {
                FStep = searchStart;
            }
        } else if (Answer_Timeout()) {
            FResult = 2;
            FStep = 200;
        }
        break;

    // Primary search.
    case 2:
        FTimeOut_Calc = uint32_t(Short_Timeout());
        // State 4 adds one before it uses the address, so -1 makes 0 the first one tried.
        FID_Dev_Primary = -1;
        Notify(1, 0, 0, 1);
        Clock().Sleep(kPrimarySleep);
        Send_Command(Frame_SND_NKE(0xFF), Converter_Port);
        FStep = 3;
        break;
    case 3:
        // The reset to FFh goes to all meters at once, so silence is as good as an answer here.
        if (Take_Answer(answer) || Answer_Timeout())
            FStep = 4;
        break;
    case 4:
        FTimeOut_Calc = uint32_t(Short_Timeout());
        FNum_Frame_Read = 0;
        ++FID_Dev_Primary;
        // Primary addresses run from 0 to 250. A requested stop takes the same way out as the end
        // of the range, so the end notice is still sent.
        if (FID_Dev_Primary <= 250 && !FStopScan) {
            // With both options on, an address passes the application reset, then SND_NKE, then
            // the data request.
            FStep = FApp_Reset ? 5 : FSND_NKE ? 7 : 9;
        } else {
            FType_To_Send_In_Last_Step = 1;
            FEnable_Send_In_Last_Step = true;
            FResult = 1;
            FStep = 200;
        }
        break;
    case 5:
        Clock().Sleep(kPrimarySleep);
        Send_Command(Frame_App_Reset(fixedC, uint8_t(FID_Dev_Primary)), Converter_Port);
        FStep = 6;
        break;
    case 6:
    case 8: {
        // Something other than an acknowledgement is taken and dropped, and the wait goes on until
        // the time-out. A meter that never acknowledges is still asked for its data.
        const bool ack = Take_Answer(answer) && Classify_Answer(reinterpret_cast<const uint8_t *>(answer.constData()),
                                                                 int(answer.size())) == TAnswerKind::Ack;
        if (ack || Answer_Timeout())
            FStep = FStep == 6 && FSND_NKE ? 7 : 9;
        break;
    }
    case 7:
        Clock().Sleep(kPrimarySleep);
        Send_Command(Frame_SND_NKE(uint8_t(FID_Dev_Primary)), Converter_Port);
        FStep = 8;
        break;
    case 9:
        FTimeOut_Calc = uint32_t(Long_Timeout());
        Clock().Sleep(kPrimarySleep);
        Send_Command(Frame_REQ_UD2(req_c(), uint8_t(FID_Dev_Primary)), Converter_Port);
        FStep = 10;
        break;
    case 10:
        Read_Meter_Answer(false);
        break;

    // Secondary search.
    case 100:
        FTimeOut_Calc = uint32_t(Short_Timeout());
        FPhase_Scan_Sec_Add = 1;
        Notify(1, 0, 0, 2);
        FPhase_Scan_Sec_Add = 2;
        // The preparation runs in the order 101, 103, 105: reset to FDh, application reset, reset
        // to FFh. The first two depend on the options, the last is always sent.
        FStep = FSND_NKE ? 101 : FApp_Reset ? 103 : 105;
        break;
    case 101:
        Clock().Sleep(kSecondarySleep);
        Send_Command(Frame_SND_NKE(0xFD), Converter_Port);
        FStep = 102;
        break;
    case 103:
        Clock().Sleep(kSecondarySleep);
        Send_Command(Frame_App_Reset(fixedC, 0xFF), Converter_Port);
        FStep = 104;
        break;
    case 105:
        Clock().Sleep(kSecondarySleep);
        Send_Command(Frame_SND_NKE(0xFF), Converter_Port);
        FStep = 106;
        break;
    case 102:
    case 104:
    case 106: {
        const bool got = Take_Answer(answer);
        const bool ack = got && Classify_Answer(reinterpret_cast<const uint8_t *>(answer.constData()),
                                                int(answer.size())) == TAnswerKind::Ack;
        // The final reset accepts any answer, whereas the other two wait for an acknowledgement or
        // the time-out.
        if ((FStep == 106 ? got : ack) || Answer_Timeout())
            FStep = FStep == 102 ? (FApp_Reset ? 103 : 105) : FStep == 104 ? 105 : 107;
        break;
    }
    case 107:
        // -1 marks a digit that has not been chosen yet; the search adds one before use, so each
        // position starts at 0.
        for (int &d : FDigits)
            d = -1;
        FStep = 108;
        break;
    case 124:
        FTimeOut_Calc = uint32_t(Long_Timeout());
        Clock().Sleep(kSecondarySleep);
        // FDh addresses whichever meter the preceding selection frame selected.
        Send_Command(Frame_REQ_UD2(req_c(), 0xFD), Converter_Port);
        FStep = 125;
        break;
    case 125:
        Read_Meter_Answer(true);
        break;

    // Closing.
    case 200:
        FCount_Disable_Analyzer = 0;
        // Must be cleared here: the check at the top would otherwise return every pass to state
        // 200, and the scan would never close.
        FAbortScan = false;
        FStep = 201;
        break;
    case 201:
        // The disable command is sent three times at most, after a wrong reply as well as after
        // silence; then the scan closes anyway.
        if (serial || FCount_Disable_Analyzer > 2) {
            FStep = 203;
            break;
        }
        ++FCount_Disable_Analyzer;
        FTimeOut_Calc = uint32_t(FAdd_TimeOut + 1000);
        Send_Command(Disable_Analyzer, Converter_Port);
        FStep = 202;
        break;
    case 202:
        if (Take_Answer(answer))
            FStep = answer == Analyzer_Disabled ? 203 : 201;
        else if (Answer_Timeout())
            FStep = 201;
        break;
    case 203:
        Close_Scan(FEnable_Send_In_Last_Step);
        break;
    default:
        if (FStep >= 108 && FStep <= 123) {
            // States 108 to 123 are eight pairs, one per address digit: the even state sends a
            // selection, the odd one waits. State 113 is (113 - 108) / 2 + 1 = level 3, waiting.
            const int level = (FStep - 108) / 2 + 1;
            if ((FStep - 108) % 2 == 0)
                Secondary_Next_Digit(level);
            else
                Secondary_Wait(level);
        }
        break;
    }
}

// The last closing step. InScan goes false last, so whoever sees it false finds
// the report written and the end notice handed over.
void TMBusScanDecode::Close_Scan(bool endNotice)
{
    Close_Link();
    {
        std::lock_guard<std::mutex> errorLock(FAnswerLock);
        // An error from the previous scan must not be taken for this one's.
        FReportError.clear();
    }
    if (!SaveXMLFile.isEmpty()) {
        // The failure branch takes FAnswerLock while this lock is held. Code that needs both must
        // keep that order, or two threads could block each other.
        std::lock_guard<std::mutex> lock(FResultsLock);
        try {
            if (FMBusType == TMBusType::mtWired)
                Save_XML_File_DLL(SaveXMLFile, List_Slave_MBus);
            else
                Save_Wireless_XML_File_DLL(SaveXMLFile, List_Slave_wMBus);
        } catch (const Exception &e) {
            // The results stay in memory; the failure is kept for the caller to show.
            std::lock_guard<std::mutex> errorLock(FAnswerLock);
            FReportError = e.Message();
        }
    }
    if (endNotice)
        Notify(3, 0, 0, FType_To_Send_In_Last_Step);
    FInScan = false;
}

// States 10 and 125: the answer to REQ_UD2. An answer is judged before the
// time-out, so a reply that came is never discarded as late.
void TMBusScanDecode::Read_Meter_Answer(bool secondary)
{
    FID_Dev_Found = false;
    QByteArray answer;
    if (!Take_Answer(answer)) {
        if (!Answer_Timeout())
            return;
        if (secondary) {
            FTimeOut_Calc = uint32_t(Short_Timeout());
            // The selected meter stayed silent, so the search resumes at the digit level where it
            // was selected.
            FStep = FSec_Add_Next_Step;
        } else {
            Notify(2, FID_Dev_Primary, 0, 1);
            FStep = 4;
        }
        return;
    }
    const auto *d = reinterpret_cast<const uint8_t *>(answer.constData());
    if (Classify_Answer(d, int(answer.size())) != TAnswerKind::LongFrame) {
        // A lone E5h is a valid acknowledgement, just not the data asked for, so it is not counted
        // as a damaged frame.
        if (!(answer.size() == 1 && d[0] == 0xE5))
            ++FFrameErrors;
        if (secondary) {
            FTimeOut_Calc = uint32_t(Short_Timeout());
            // An unreadable reply can mean that several meters were selected together, so the
            // search narrows by one more digit: from 112 (level 3) to 114 (level 4). State 122 is
            // the eighth and last digit.
            FSec_Add_Next_Step = std::min(FSec_Add_Next_Step + 2, 122);
            FStep = FSec_Add_Next_Step;
        } else {
            Notify(2, FID_Dev_Primary, 0, 1);
            FStep = 4;
        }
        return;
    }
    TWiredDecode r;
    QString secondaryText;
    {
        std::lock_guard<std::mutex> lock(FResultsLock);
        // The first frame of a meter passes -1; later frames pass the index the previous one
        // returned, which ties them to the same meter.
        r = Decode_Wired_Frame(List_Slave_MBus, FWiredDecoder, FNum_Frame_Read == 0 ? -1 : FIndex_Device, d,
                               int(answer.size()));
        if (!List_Slave_MBus.empty())
            secondaryText = List_Slave_MBus.back()->Secondary_Addresss;
    }
    FIndex_Device = r.Index;
    ++FNum_Frame_Read;
    // The frame just read is already counted: with a limit of 3, the third frame ends the meter
    // even if more would follow, and it still counts as found.
    if (r.Complete == 1 || FNum_Frame_Read >= FCut_After) {
        FID_Dev_Found = true;
        if (secondary) {
            FTimeOut_Calc = uint32_t(Short_Timeout());
            FStep = FSec_Add_Next_Step;
            // The address digits are read as hexadecimal, which keeps one digit per nibble:
            // "12345678" is passed as 12345678h.
            Notify(2, int(secondaryText.toUInt(nullptr, 16)), 1, 2);
        } else {
            Notify(2, FID_Dev_Primary, 1, 1);
            FStep = 4;
        }
    } else {
        // Asks the same meter again; the raised frame count flips the frame count bit of the
        // request.
        FStep = secondary ? 124 : 9;
    }
}

// One move of a depth-first search over the eight digits. If several meters answer to a first
// digit of 3, level 2 tries 3 followed by 0 to 9, and after 9 control returns to level 1, which
// goes on with 4.
void TMBusScanDecode::Secondary_Next_Digit(int level)
{
    if (FStopScan) {
        FStep = 200;
        return;
    }
    const int k = level - 1;
    ++FDigits[k];
    // Deeper digits still hold values from an earlier branch and must start afresh under the new
    // digit.
    for (int j = k + 1; j < 8; ++j)
        FDigits[j] = -1;
    if (FDigits[k] > 9) {
        // When the first digit has run through 0 to 9, the whole address range is covered and the
        // scan closes with a notice of kind 2.
        if (level == 1) {
            FPhase_Scan_Sec_Add = 3;
            FType_To_Send_In_Last_Step = 2;
            FEnable_Send_In_Last_Step = true;
            FStep = 200;
        } else {
            // The search state of the level above: from level 3 this is 110.
            FStep = 108 + 2 * (level - 2);
        }
        return;
    }
    Clock().Sleep(kSecondarySleep);
    const uint8_t c = FFix_C_Field && FFix_C_Field_Value == 0 ? 0x53 : 0x73;
    Send_Command(Frame_Select(c, FDigits), Converter_Port);
    FStep = 109 + 2 * (level - 1);
}

void TMBusScanDecode::Secondary_Wait(int level)
{
    const int sameLevel = 108 + 2 * (level - 1);
    QByteArray answer;
    if (!Take_Answer(answer)) {
        // Nobody matches this digit, so the same level moves on to the next one.
        if (Answer_Timeout())
            FStep = sameLevel;
        return;
    }
    switch (Classify_Answer(reinterpret_cast<const uint8_t *>(answer.constData()), int(answer.size()))) {
    case TAnswerKind::Ack:
        // A newly selected meter starts with frame 0, so its first request carries 7Bh unless the
        // C field is fixed.
        FNum_Frame_Read = 0;
        FSec_Add_Next_Step = sameLevel;
        FStep = 124;
        break;
    case TAnswerKind::NoSlave:
        FStep = sameLevel;
        break;
    default: // several meters answered at once
        // A collision goes one digit deeper. At level 8 there is no further digit to tell the
        // meters apart, so the next value is tried.
        FStep = level < 8 ? sameLevel + 2 : sameLevel;
        break;
    }
}
