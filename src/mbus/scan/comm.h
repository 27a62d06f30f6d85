#pragma once

#include "mbus/scan/rx_packetizer.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QSerialPort;
class QThread;
class QTimer;

// The serial port of the scan's worker, over QSerialPort.
//
// The port lives on an event thread of its own, started by Open and ended by
// Close. Every operation (Read, Write, settings, line controls) may be called
// from any thread except that event thread; it runs there and the caller waits.
// Port events are handed to the thread that owns the component (the window
// thread) through its event loop, in a fixed order; several events that come
// before the window thread runs are reported together in one dispatch.
//
// A reader on another thread that wants whole answers instead of events sets
// OnRxPacket before Open: the event thread then gathers the received bytes and
// hands them over when the line has been quiet for RxGapMs, or at once when
// MaxPacket bytes have come. Read is not for use together with OnRxPacket.

enum TBaudrate { br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000,
                 br57600, br115200, br128000, br256000, br1500000, br3000000 };
enum TParity { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits { sb10, sb15, sb20 };
enum TDatabits { da4, da5, da6, da7, da8 };
enum TFlowControl { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };

enum TCommOption { coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip };
using TCommOptions = uint32_t;   // bit (1 << option)

enum TCommEventType { evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty };
using TCommEventTypes = uint32_t;   // bit (1 << event type)
constexpr TCommEventTypes Comm_Event(TCommEventType t) { return TCommEventTypes(1) << t; }
constexpr TCommEventTypes kAllCommEvents = 0x1FF;

// The event-mask bits a dispatch carries (the classic values).
enum : uint32_t {
    EV_RXCHAR = 0x0001, EV_RXFLAG = 0x0002, EV_TXEMPTY = 0x0004, EV_CTS = 0x0008, EV_DSR = 0x0010,
    EV_RLSD = 0x0020, EV_BREAK = 0x0040, EV_ERR = 0x0080, EV_RING = 0x0100
};
// The error flags OnError reports.
enum : uint32_t { CE_RXOVER = 0x0001, CE_OVERRUN = 0x0002, CE_RXPARITY = 0x0004, CE_FRAME = 0x0008,
                  CE_BREAK = 0x0010, CE_IOE = 0x0400 };

uint32_t Event_Mask(TCommEventTypes events);

// Modem lines as the port reports them, and the events a change between two
// readings gives: CTS, DSR and RLSD on any change, RING when the ring
// indicator comes on.
struct TModemLines
{
    bool Cts = false, Dsr = false, Ring = false, Rlsd = false;
};
uint32_t Line_Change_Events(const TModemLines &before, const TModemLines &now);

int Baudrate_Value(TBaudrate rate);

// "<text> (Error: <code>) "; ErrorCode is the system's error number or -1.
class ECommError : public Exception
{
public:
    ECommError(const QString &text, int code)
        : Exception(text + QStringLiteral(" (Error: %1) ").arg(code)), ErrorCode(code) {}
    int ErrorCode;
};

class TComm;

// The five special characters of the port. Setting one re-applies the port's
// settings.
class TCommEventChars
{
public:
    explicit TCommEventChars(TComm *owner) : FOwner(owner) {}
    uint8_t XonChar() const { return FXonChar; }
    uint8_t XoffChar() const { return FXoffChar; }
    uint8_t ErrorChar() const { return FErrorChar; }
    uint8_t EofChar() const { return FEofChar; }
    uint8_t EvtChar() const { return FEvtChar; }
    void SetXonChar(uint8_t c) { Set(FXonChar, c); }
    void SetXoffChar(uint8_t c) { Set(FXoffChar, c); }
    void SetErrorChar(uint8_t c) { Set(FErrorChar, c); }
    void SetEofChar(uint8_t c) { Set(FEofChar, c); }
    void SetEvtChar(uint8_t c) { Set(FEvtChar, c); }
    void Assign(const TCommEventChars &source);

private:
    void Set(std::atomic<uint8_t> &field, uint8_t value);
    TComm *FOwner;
    std::atomic<uint8_t> FXonChar{17}, FXoffChar{19}, FErrorChar{0}, FEofChar{0}, FEvtChar{0};
};

class TComm : public QObject
{
public:
    explicit TComm(QObject *parent = nullptr);
    ~TComm() override;

    void Open();
    void Close();
    bool Enabled() const { return FOpen; }

    // Bytes written or read, or -1 when the time limit passed first.
    int Write(const void *buffer, int count);
    int Read(void *buffer, int count);
    int InQueCount() const;   // -1 while closed
    int OutQueCount() const;  // -1 while closed
    void PurgeIn();
    void PurgeOut();

    void SetDTRState(bool state);
    void SetRTSState(bool state);
    void SetBREAKState(bool state);
    void SetXONState(bool state);   // sends XON (true) or XOFF (false)

    // Modem lines; false while closed or when the port cannot tell.
    bool CTS() const;
    bool DSR() const;
    bool RING() const;
    bool RLSD() const;
    // Transmit-hold states: this system does not report them, so they read false.
    bool CtsHold() const { return false; }
    bool DsrHold() const { return false; }
    bool RlsdHold() const { return false; }
    bool XoffHold() const { return false; }
    bool XOffSent() const { return false; }

    QString DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &name);   // refused while open unless unchanged
    TCommEventTypes MonitorEvents() const { return FMonitorEvents; }
    void SetMonitorEvents(TCommEventTypes events);   // refused while open unless unchanged
    TBaudrate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudrate value);
    TParity Parity() const { return FParity; }
    void SetParity(TParity value);
    TStopbits Stopbits() const { return FStopbits; }
    void SetStopbits(TStopbits value);
    TDatabits Databits() const { return FDatabits; }
    void SetDatabits(TDatabits value);
    TFlowControl FlowControl() const { return FFlowControl; }
    void SetFlowControl(TFlowControl value);
    TCommOptions Options() const { return FOptions; }
    void SetOptions(TCommOptions value);
    int ReadTimeout = 1000;
    int WriteTimeout = 1000;
    int ReadBufSize() const { return FReadBufSize; }
    void SetReadBufSize(int size);
    int WriteBufSize() const { return FWriteBufSize; }
    void SetWriteBufSize(int size);
    TCommEventChars &EventChars() { return FEventChars; }

    // Events, on the owning thread, each only when assigned.
    std::function<void()> OnBreak, OnCts, OnDsr, OnRing, OnRlsd, OnRxFlag, OnTxEmpty;
    std::function<void(int errors)> OnError;
    std::function<void(int count)> OnRxChar;

    // Whole answers on the event thread (see above); set before Open.
    std::function<void(const QByteArray &packet)> OnRxPacket;
    int RxGapMs = 20;
    static constexpr int MaxPacket = 2048;

    // Re-applies the line settings to the open port (after a change of the
    // special characters, for instance). Nothing while closed.
    void Apply_Settings();

private:
    class TEventThread;
    friend class TEventThread;

    void Require_Closed(bool changed);
    void Require_Open() const;
    void On_Port(const std::function<void()> &fn) const;
    void Apply_Settings_Here();
    void Port_Opened();
    void Port_Received();
    void Port_Written();
    void Port_Error(int errors);
    void Poll_Lines();
    TModemLines Read_Lines(bool *ok) const;
    void Post(uint32_t mask, uint32_t errors = 0);
    void Dispatch();
    void Flush_Packet();

    std::unique_ptr<QThread> FThread;
    QObject *FContext = nullptr;    // lives on the event thread; owns the port and the timers
    QSerialPort *FPort = nullptr;
    QTimer *FGapTimer = nullptr;
    QTimer *FLineTimer = nullptr;
    std::atomic<bool> FOpen{false};
    mutable std::recursive_mutex FLock;
    QString FDeviceName = QStringLiteral("Com2");
    TCommEventTypes FMonitorEvents = kAllCommEvents;
    TBaudrate FBaudRate = br9600;
    TParity FParity = paNone;
    TStopbits FStopbits = sb10;
    TDatabits FDatabits = da8;
    TFlowControl FFlowControl = fcDefault;
    TCommOptions FOptions = 0;
    int FReadBufSize = 4096;
    int FWriteBufSize = 2048;
    TCommEventChars FEventChars{this};

    // Event-thread state.
    TRxPacketizer FPacket{MaxPacket};
    qint64 FScanned = 0;            // received bytes already looked at for the event character
    TModemLines FLines;
    bool FLinesKnown = false;
    struct TCounters { int Brk = 0, Frame = 0, Parity = 0, Overrun = 0, BufOverrun = 0; } FCounters;
    bool FCountersKnown = false;

    // Events waiting for the owning thread.
    std::atomic<uint32_t> FPendingMask{0}, FPendingErrors{0};
    std::atomic<bool> FDispatchPosted{false};
};
