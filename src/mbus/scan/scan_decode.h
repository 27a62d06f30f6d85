#pragma once

#include "mbus/scan/record_decoder.h"
#include "mbus/scan/scan_records.h"
#include "mbus/scan/wireless_decoder.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class IUdpEndpoint;
class TComm;

enum class TScanType { saPrimaryAddress, saSecondaryAddress };
enum class TSelectHard { shEthernet, shSerial };
enum class TMBusType { mtWired, mtWireless };

// Wired progress: (Kind, Value, Found, ScanKind). Kind 1 start, 2 one meter,
// 3 end of the search; ScanKind 1 primary, 2 secondary.
using TUpdateSlaveList = std::function<void(int Kind, int Value, int Found, int ScanKind)>;
// Wireless: the meter's index in List_Slave_wMBus after each telegram.
using TUpdateListWirelessSlave = std::function<void(int Index)>;

// The scan engine: one worker thread running the wired or the wireless state
// machine, the UDP link to the converter, and the two result lists.
//
// Threads: the worker runs the steps; the UDP listener receives answers and
// decodes radio telegrams; the window thread starts, stops and reads. The
// result lists are guarded by Results_Lock(): hold it while reading them.
// Callbacks are handed to Hand_Back, which by default queues them to the main
// thread's event loop, so the window code runs on the window thread.
class TMBusScanDecode
{
public:
    TMBusScanDecode();
    ~TMBusScanDecode();   // ends the worker in order and closes the link
    TMBusScanDecode(const TMBusScanDecode &) = delete;
    TMBusScanDecode &operator=(const TMBusScanDecode &) = delete;

    // The worker thread: started once, parked while the dialog is hidden.
    void Start_Thread();
    void Run();     // the dialog is shown: let the worker run
    // The dialog closes. A running scan is aborted and the worker goes on
    // through the closing steps (the converter's mode is switched off before
    // the link closes); it parks once the scan has ended. Without a running
    // scan, or without a worker, it parks at once.
    void Park();

    bool Start_Scan(TScanType ScanType, TSelectHard Select_Hardware, const QString &Address, int Baudrate,
                    int Parity, bool App_Reset, bool SND_NKE, int Cut_After, bool Fix_C_Field,
                    uint8_t Fix_C_Field_Value, bool Remote, TUpdateSlaveList Callback);
    bool Start_Scan_Wireless(TSelectHard Select_Hardware, const QString &IP_Address, quint16 Port,
                             int wMBusMode, int wMBusRadioChannel, bool Remote,
                             TUpdateListWirelessSlave Callback);
    void Stop_Scan() { FStopScan = true; }
    void Abort_Scan() { FAbortScan = true; }
    // Registers the key of meter Index in the radio module. 1 when the scan
    // moved to the registration, 0 when it is not listening or the
    // RadioCrafts key table is full.
    int Insert_Wireless_Key(int Index, const std::array<uint8_t, 16> &Key);

    bool InScan() const { return FInScan; }
    bool Worker_Running() const { return FRunning; }   // false while parked
    int Result() const { return FResult; }
    int Step_Scan() const { return FStep; }
    TRadioModule RadioModule() const { return FRadioModule; }

    // One step of the running state machine (the worker calls it; tests may too).
    void Scan_Step();
    bool Answer_Timeout() const;

    std::mutex &Results_Lock() { return FResultsLock; }
    TSlaveMBusList List_Slave_MBus;
    TSlaveWMBusList List_Slave_wMBus;

    // Where to hand the callbacks; by default queued to the main thread.
    std::function<void(std::function<void()>)> Hand_Back;
    // A problem the user must hear of that ends no scan, handed back like
    // the callbacks: the cipher library missing when a telegram with a key
    // arrives (told once; the telegrams are shown as without a key).
    std::function<void(const QString &Message)> Report_Problem;

    // The converter's port for the wired scan and the local address the link
    // binds ("" = every address).
    quint16 Converter_Port = 10000;
    QString Local_Address;
    // When not empty, the closing step writes the scan report there; a failed
    // write leaves its message in Report_Error() (empty after a good one).
    QString SaveXMLFile;
    QString Report_Error() const;

    // The serial device of a scan over the serial link ("" before the first).
    QString ComPort() const { return FComPort; }
    // Quiet time on the serial line that ends an answer, for a baud rate.
    static int Serial_Answer_Gap(int baudrate);

    // Datagrams sent and answers received; telegrams refused as malformed.
    int Sent_Count() const { return FSent; }
    int Received_Count() const { return FReceived; }
    int Telegram_Errors() const { return FTelegramErrors; }
    int Frame_Errors() const { return FFrameErrors; }

private:
    void Thread_Body();
    void Open_Link(quint16 port);
    void Close_Link();
    void UDP_Read(const QByteArray &datagram);
    void Open_Serial();
    void Send_Command(const QByteArray &bytes, quint16 port);
    bool Take_Answer(QByteArray &answer);
    void Notify(int Kind, int Value, int Found, int ScanKind);
    void Notify_Wireless(int Index);
    void Deliver(std::function<void()> fn);
    int Short_Timeout() const;
    int Long_Timeout() const;

    void Scan_Decode();            // wired
    void Scan_Decode_Wireless();   // wireless
    void Read_Meter_Answer(bool secondary);
    void Secondary_Next_Digit(int level);
    void Secondary_Wait(int level);
    void Close_Scan(bool endNotice);
    void Expect(const QByteArray &reply, int next);
    void Expect_Prompt(bool exact, int next);
    void Expect_Any(int next);
    void Send_Text(const QByteArray &text, int timeout = -1);
    QByteArray Telit_Command(int state) const;
    int Telit_Next(int state) const;
    bool Skip_For_N() const { return FwMBusMode == 15 || FwMBusMode == 17; }

    // Settings of the running scan.
    TScanType FScanType = TScanType::saPrimaryAddress;
    TSelectHard FSelectHardware = TSelectHard::shEthernet;
    TMBusType FMBusType = TMBusType::mtWired;
    QString FIP_Address;
    QString FComPort;
    int FBaudrate = 2400;
    int FParity = 1;
    bool FApp_Reset = false, FSND_NKE = false;
    int FCut_After = 0;
    bool FFix_C_Field = false;
    uint8_t FFix_C_Field_Value = 0;
    int FAdd_TimeOut = 0;
    int FwMBusMode = 0, FwMBusRadioChannel = 0;
    quint16 FPort_Wireless = 0;
    TUpdateSlaveList FUpdate_Slave_List;
    TUpdateListWirelessSlave FUpdateListWirelessSlave;

    // State shared with the window thread and the listener.
    std::atomic<bool> FExit{false}, FInScan{false}, FStopScan{false}, FAbortScan{false};
    std::atomic<int> FResult{-1}, FStep{0};
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FPark_Pending{false};
    std::atomic<bool> FWireless_Receive_Message{false};
    std::atomic<TRadioModule> FRadioModule{TRadioModule::rmTelit};
    std::atomic<int> FSent{0}, FReceived{0}, FTelegramErrors{0}, FFrameErrors{0};
    std::atomic<bool> FLibraryReported{false};

    // The last answer.
    mutable std::mutex FAnswerLock;
    bool FAnswer_Arrived = false;
    QByteArray FAns;
    uint32_t FStart_Send = 0;
    uint32_t FTimeOut_Calc = 0;
    QString FReportError;

    // Wired scan progress.
    int FID_Dev_Primary = -1;
    bool FID_Dev_Found = false;
    int FNum_Frame_Read = 0;
    int FIndex_Device = -1;
    int FDigits[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int FSec_Add_Next_Step = 108;
    int FPhase_Scan_Sec_Add = 0;
    int FCount_Disable_Analyzer = 0;
    bool FEnable_Send_In_Last_Step = false;
    int FType_To_Send_In_Last_Step = 1;

    // Wireless key registration.
    std::mutex FKeyLock;
    std::array<uint8_t, 16> FWireless_Key{};
    int FWireless_Key_Index = -1;
    int FIndex_Key_Send = 0;
    int FIndex_RadioCrafts_Erase_Position = 0;
    int FIndex_RadioCrafts_Position_Used = 1;

    TRecordDecoder FWiredDecoder;
    TRecordDecoder FWirelessDecoder;
    std::mutex FResultsLock;

    std::unique_ptr<IUdpEndpoint> FEndpoint;
    std::unique_ptr<TComm> FComm;
    quint16 FBoundPort = 0;

    std::mutex FRunLock;
    std::condition_variable FRunSignal;
    std::thread FThread;
};

// The converter's text commands and replies.
namespace ConverterText {
extern const QByteArray Enable_Analyzer, Analyzer_Enabled;
extern const QByteArray Disable_Analyzer, Analyzer_Disabled;
extern const QByteArray Serial_Done;
extern const QByteArray Enable_Configuration, Configuration_Enabled;
extern const QByteArray Disable_Configuration, Configuration_Disabled;
extern const QByteArray Type_Radio_Module, Telit, RadioCrafts;
// "Brenlo_S_M:" + baud rate (4 bytes, most significant first) + "," + parity
// code (0 none, 2 even, 1 odd) for the parity choice 0 none, 1 even, 2 odd.
QByteArray Serial_Settings(int baudrate, int parity);
}
