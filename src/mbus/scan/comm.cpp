/*
 * Drives a serial port through a QSerialPort that lives on its own event thread. Public calls take
 * FLock and run their port work on that thread through On_Port, which waits and brings exceptions
 * back. Received bytes go one of two ways: with OnRxPacket set they are cut into packets and
 * delivered on the event thread, otherwise they stay in the port for Read. Other events are
 * gathered as bits by Post and raised by Dispatch on the owner's thread. Modem lines and line
 * errors give no signal here, so a timer polls them.
 */
#include "mbus/scan/comm.h"
#include "platform/rtl/thread_handover.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QMetaObject>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <exception>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

const char *const kNotOpen = "Port not open, unable to complete operation";

// How often the event thread looks at the modem lines and the line-error counters.
constexpr int kLinePollMs = 20;

} // namespace

// The enumerator's ordinal is the index, so the table must keep the order of TBaudrate: ordinal 6
// gives 9600. An enumerator added there needs its rate at the same place here.
int Baudrate_Value(TBaudrate rate)
{
    static const int kRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000,
                                 57600, 115200, 128000, 256000, 1500000, 3000000};
    return kRates[int(rate)];
}

// Translates the set of event types into EV_ bits. The table is indexed by event type, so its
// order must follow the enumeration from evBreak to evTxEmpty.
uint32_t Event_Mask(TCommEventTypes events)
{
    static const uint32_t kBits[] = {EV_BREAK, EV_CTS, EV_DSR, EV_ERR, EV_RING, EV_RLSD, EV_RXCHAR, EV_RXFLAG,
                                     EV_TXEMPTY};
    uint32_t mask = 0;
    for (int t = evBreak; t <= evTxEmpty; ++t)
        if (events & Comm_Event(TCommEventType(t)))
            mask |= kBits[t];
    return mask;
}

// CTS, DSR and RLSD report both edges, RING only its rise: if CTS goes on while RING goes off, the
// result is EV_CTS alone.
uint32_t Line_Change_Events(const TModemLines &before, const TModemLines &now)
{
    uint32_t mask = 0;
    if (before.Cts != now.Cts)
        mask |= EV_CTS;
    if (before.Dsr != now.Dsr)
        mask |= EV_DSR;
    if (before.Rlsd != now.Rlsd)
        mask |= EV_RLSD;
    if (!before.Ring && now.Ring)
        mask |= EV_RING;
    return mask;
}

// ---- special characters -----------------------------------------------------------

void TCommEventChars::Set(std::atomic<uint8_t> &field, uint8_t value)
{
    field = value;
    if (FOwner)
        FOwner->Apply_Settings();
}

// Copies the five characters first and applies the settings once, not once per character. The
// owner is not copied, so the target stays tied to its own port.
void TCommEventChars::Assign(const TCommEventChars &source)
{
    FXonChar = source.FXonChar.load();
    FXoffChar = source.FXoffChar.load();
    FErrorChar = source.FErrorChar.load();
    FEofChar = source.FEofChar.load();
    FEvtChar = source.FEvtChar.load();
    if (FOwner)
        FOwner->Apply_Settings();
}

// ---- the component ----------------------------------------------------------------

TComm::TComm(QObject *parent) : QObject(parent) {}

// Close waits for the event thread to end, so no port or timer callback can touch members that are
// being destroyed.
TComm::~TComm()
{
    Close();
}

// Runs the function on the event thread and waits for it, which is why callers may capture their
// locals by reference. With no thread, or when already on it, the function runs directly; a
// blocking call to one's own thread would never return.
void TComm::On_Port(const std::function<void()> &fn) const
{
    if (!FThread || QThread::currentThread() == FThread.get()) {
        fn();
        return;
    }
    // An exception must not travel through the Qt event loop, so it is caught on the event thread,
    // carried over and thrown again in the caller.
    std::exception_ptr error;
    Invoke_Blocking(FContext, [&] {
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
}

// Setting the value a property already has is accepted on an open port; only a real change throws.
void TComm::Require_Closed(bool changed)
{
    if (changed && Enabled())
        throw ECommError(QStringLiteral("Port already assigned (open)"), -1);
}

void TComm::Require_Open() const
{
    if (!Enabled())
        throw ECommError(QLatin1String(kNotOpen), -1);
}

void TComm::SetDeviceName(const QString &name)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Closed(name != FDeviceName);
    FDeviceName = name;
}

// Fixed while the port is open, because the event thread reads this set in Post without taking the
// lock.
void TComm::SetMonitorEvents(TCommEventTypes events)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Closed(events != FMonitorEvents);
    FMonitorEvents = events;
}

void TComm::SetReadBufSize(int size)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Closed(size != FReadBufSize);
    FReadBufSize = size;
}

void TComm::SetWriteBufSize(int size)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Closed(size != FWriteBufSize);
    FWriteBufSize = size;
}

// Unlike the setters above, these work on an open port, where Apply_Settings passes the change on
// at once. On a closed port the value just waits for the next Open. An equal value returns early
// and leaves the port alone.
#define LW_COMM_SETTER(Name, Type, Field)                                                                               \
    void TComm::Set##Name(Type value)                                                                                  \
    {                                                                                                                  \
        std::lock_guard<std::recursive_mutex> lock(FLock);                                                             \
        if (value == Field)                                                                                            \
            return;                                                                                                    \
        Field = value;                                                                                                 \
        Apply_Settings();                                                                                              \
    }
LW_COMM_SETTER(BaudRate, TBaudrate, FBaudRate)
LW_COMM_SETTER(Parity, TParity, FParity)
LW_COMM_SETTER(Stopbits, TStopbits, FStopbits)
LW_COMM_SETTER(Databits, TDatabits, FDatabits)
LW_COMM_SETTER(FlowControl, TFlowControl, FFlowControl)
LW_COMM_SETTER(Options, TCommOptions, FOptions)
#undef LW_COMM_SETTER

void TComm::Open()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (Enabled())
        throw ECommError(QStringLiteral("Port already assigned (open)"), -1);
    // The path is checked before a thread is started: it must exist and be a character device.
    // stat follows symbolic links, so a link to the device works as well.
    struct stat st{};
    if (::stat(FDeviceName.toLocal8Bit().constData(), &st) != 0)
        throw ECommError(QStringLiteral("Error accessing specified device"), errno);
    if (!S_ISCHR(st.st_mode))
        throw ECommError(QStringLiteral("Invalid device handle, access denied"), -1);

    FThread = std::make_unique<QThread>();
    FThread->setObjectName(QStringLiteral("serial port events"));
    FThread->start(QThread::HighPriority);
    // Has no parent, as Qt cannot move an object with a parent to another thread. It must exist
    // before the first On_Port, which uses it to reach the event thread.
    FContext = new QObject;
    FContext->moveToThread(FThread.get());
    // When opening fails, Close ends the thread that is already running. It can do so because it
    // tests FThread and not the open state.
    try {
        On_Port([this] { Port_Opened(); });
    } catch (...) {
        Close();
        throw;
    }
    // Set last, so the port does not count as open until the device is open and its settings are
    // accepted.
    FOpen = true;
}

// On the event thread: opens the device and wires its signals.
void TComm::Port_Opened()
{
    // Clears what an earlier session left. With the two "known" flags down, the first poll only
    // records a starting point and does not report differences from the previous device.
    FPacket.Clear();
    FScanned = 0;
    FLinesKnown = false;
    FCountersKnown = false;
    FPendingMask = 0;
    FPendingErrors = 0;
    // Made here and not in Open, because the port and its timers must belong to the thread that
    // runs their events.
    FPort = new QSerialPort(FContext);
    FPort->setPortName(FDeviceName);
    if (!FPort->open(QIODevice::ReadWrite)) {
        // The code is read before the port is deleted. The null pointer then tells Close that
        // there is no device to close.
        const int code = int(FPort->error());
        delete FPort;
        FPort = nullptr;
        throw ECommError(QStringLiteral("Error accessing specified device"), code);
    }
    // Every received byte stays available to Read and InQueCount.
    FPort->setReadBufferSize(0);
    QObject::connect(FPort, &QSerialPort::readyRead, FContext, [this] { Port_Received(); });
    QObject::connect(FPort, &QSerialPort::bytesWritten, FContext, [this] { Port_Written(); });
    QObject::connect(FPort, &QSerialPort::errorOccurred, FContext, [this](QSerialPort::SerialPortError e) {
        switch (e) {
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::UnknownError:
            Port_Error(CE_IOE);
            break;
        default:
            break; // time limits and refused operations are reported by the call that met them
        }
    });
    // Runs while an unfinished packet is held; its timeout means the line fell silent and the rest
    // is handed out as it is.
    FGapTimer = new QTimer(FContext);
    FGapTimer->setSingleShot(true);
    QObject::connect(FGapTimer, &QTimer::timeout, FContext, [this] { Flush_Packet(); });
    FLineTimer = new QTimer(FContext);
    QObject::connect(FLineTimer, &QTimer::timeout, FContext, [this] { Poll_Lines(); });
    Apply_Settings_Here();
    // Only these events need polling; the receive and transmit events come from the port's
    // signals. With none of them monitored the timer never starts.
    const uint32_t lineEvents = EV_CTS | EV_DSR | EV_RING | EV_RLSD | EV_BREAK | EV_ERR;
    if (Event_Mask(FMonitorEvents) & lineEvents) {
        Poll_Lines(); // the first reading only sets the starting point
        FLineTimer->start(kLinePollMs);
    }
}

// May be called repeatedly: without a thread there is nothing to do. It also cleans up after an
// Open that failed halfway.
void TComm::Close()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!FThread)
        return;
    // Closing from the event thread itself would wait for itself.
    Q_ASSERT(QThread::currentThread() != FThread.get());
    // Cleared first, so that a Dispatch still waiting in the owner's queue finds the port closed
    // and raises nothing.
    FOpen = false;
    // The port and the timers are deleted on the thread they belong to, while its event loop still
    // runs. Clearing before closing drops unsent bytes.
    Invoke_Blocking(FContext, [this] {
        if (FPort && FPort->isOpen()) {
            FPort->clear();
            FPort->close();
        }
        delete FPort;
        FPort = nullptr;
        delete FGapTimer;
        FGapTimer = nullptr;
        delete FLineTimer;
        FLineTimer = nullptr;
        FPacket.Clear();
        FContext->deleteLater(); // with the thread's end at the latest
    });
    FThread->quit();
    FThread->wait();
    FThread.reset();
    FContext = nullptr;
}

void TComm::Apply_Settings()
{
    // The setters already hold this lock when they get here, which works because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        return;
    On_Port([this] { Apply_Settings_Here(); });
}

// Takes no lock: it runs on the event thread while the calling thread holds FLock and waits. The
// mutex is recursive only for its holder, so locking here would block both threads.
void TComm::Apply_Settings_Here()
{
    if (!FPort)
        return;
    static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                  QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                  QSerialPort::SpaceParity};
    static const QSerialPort::StopBits kStop[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    // 4 data bits have no counterpart on this system; the nearest is 5.
    static const QSerialPort::DataBits kData[] = {QSerialPort::Data5, QSerialPort::Data5, QSerialPort::Data6,
                                                  QSerialPort::Data7, QSerialPort::Data8};
    // The chain stops at the first refusal, and the error thrown below reaches the caller through
    // On_Port. The tables are indexed by the enumerators and must keep their order.
    bool ok = FPort->setBaudRate(Baudrate_Value(FBaudRate)) && FPort->setParity(kParity[FParity])
              && FPort->setDataBits(kData[FDatabits]);
    // One and a half stop bits exist only with 5 data bits on most drivers;
    // a refusal there leaves the port's own setting.
    if (ok && !FPort->setStopBits(kStop[FStopbits]) && FStopbits != sb15)
        ok = false;
    // fcDefault leaves the flow control the port already has.
    if (ok && FFlowControl != fcDefault) {
        const QSerialPort::FlowControl flow = FFlowControl == fcCTS        ? QSerialPort::HardwareControl
                                              : FFlowControl == fcSoftware ? QSerialPort::SoftwareControl
                                                                           : QSerialPort::NoFlowControl;
        ok = FPort->setFlowControl(flow);
    }
    if (!ok)
        throw ECommError(QStringLiteral("Error updating DataControlBlock"), int(FPort->error()));
}

// ---- event thread -------------------------------------------------------------------

void TComm::Port_Received()
{
    if (!FPort)
        return;
    // In packet mode the bytes are taken out of the port here, so Read and InQueCount do not see
    // them. The handler runs on the event thread, not on the owner's.
    if (OnRxPacket) {
        const QByteArray bytes = FPort->readAll();
        for (const QByteArray &whole : FPacket.Feed(bytes.constData(), bytes.size()))
            OnRxPacket(whole);
        // Each arrival that leaves an unfinished packet restarts the wait, so the gap is measured
        // from the latest bytes. It is at least 1 ms, even with RxGapMs at 0.
        if (FPacket.Empty())
            FGapTimer->stop();
        else
            FGapTimer->start(std::max(RxGapMs, 1));
        return;
    }
    uint32_t mask = EV_RXCHAR;
    // FScanned counts the bytes at the head of the buffer already searched for the event
    // character. With 10 scanned and 14 available only the last 4 are searched, so one character
    // is not reported twice.
    const qint64 available = FPort->bytesAvailable();
    if (available > FScanned) {
        const QByteArray fresh = FPort->peek(available).mid(FScanned);
        if (fresh.contains(char(FEventChars.EvtChar())))
            mask |= EV_RXFLAG;
        FScanned = available;
    }
    Post(mask);
}

void TComm::Flush_Packet()
{
    const QByteArray packet = FPacket.Flush();
    if (!packet.isEmpty() && OnRxPacket)
        OnRxPacket(packet);
}

void TComm::Port_Written()
{
    // bytesWritten also comes for a part of the data, so the event waits until the port's own
    // buffer is empty. The driver may still be sending then.
    if (FPort && FPort->bytesToWrite() == 0)
        Post(EV_TXEMPTY);
}

void TComm::Port_Error(int errors)
{
    Post(EV_ERR, uint32_t(errors));
    if (FPort)
        FPort->clearError();
    // A device that went away keeps failing: stop looking at its lines.
    if (FLineTimer)
        FLineTimer->stop();
}

// Must run on the event thread, which owns the port. When the driver has no modem lines to report,
// ok is false and the lines all read as off.
TModemLines TComm::Read_Lines(bool *ok) const
{
    TModemLines lines;
    int bits = 0;
    *ok = FPort && FPort->isOpen() && ::ioctl(int(FPort->handle()), TIOCMGET, &bits) == 0;
    if (*ok) {
        lines.Cts = bits & TIOCM_CTS;
        lines.Dsr = bits & TIOCM_DSR;
        lines.Ring = bits & TIOCM_RI;
        lines.Rlsd = bits & TIOCM_CD;
    }
    return lines;
}

void TComm::Poll_Lines()
{
    // Lines are compared by state, so a pulse that starts and ends between two polls goes
    // unnoticed. A failed reading keeps the last known state for the next comparison.
    bool ok = false;
    const TModemLines now = Read_Lines(&ok);
    if (ok) {
        if (FLinesKnown)
            Post(Line_Change_Events(FLines, now));
        FLines = now;
        FLinesKnown = true;
    }
    // Breaks and line errors: the driver counts them; a growing count is an event.
    serial_icounter_struct ic{};
    if (FPort && ::ioctl(int(FPort->handle()), TIOCGICOUNT, &ic) == 0) {
        // Compared with "!=", so a counter that wraps around still counts as a change. Parity
        // errors going from 3 to 5 give one EV_ERR with CE_RXPARITY, not two.
        const TCounters now{ic.brk, ic.frame, ic.parity, ic.overrun, ic.buf_overrun};
        if (FCountersKnown) {
            uint32_t errors = 0;
            errors |= now.Frame != FCounters.Frame ? uint32_t(CE_FRAME) : 0u;
            errors |= now.Parity != FCounters.Parity ? uint32_t(CE_RXPARITY) : 0u;
            errors |= now.Overrun != FCounters.Overrun ? uint32_t(CE_OVERRUN) : 0u;
            errors |= now.BufOverrun != FCounters.BufOverrun ? uint32_t(CE_RXOVER) : 0u;
            if (now.Brk != FCounters.Brk)
                Post(EV_BREAK, CE_BREAK);
            if (errors)
                Post(EV_ERR, errors);
        }
        FCounters = now;
        FCountersKnown = true;
    }
}

// Called on the event thread. Events that are not monitored are dropped here together with their
// error bits.
void TComm::Post(uint32_t mask, uint32_t errors)
{
    mask &= Event_Mask(FMonitorEvents);
    if (mask == 0)
        return;
    // The bits are stored before the flag is tested, and the flag allows one queued Dispatch at a
    // time. A burst of arrivals therefore merges into one call instead of flooding the owner's
    // queue.
    FPendingMask |= mask;
    FPendingErrors |= errors;
    if (!FDispatchPosted.exchange(true))
        Post_Queued(this, [this] { Dispatch(); });
}

// On the owning thread: the events that came since the last dispatch, in
// their fixed order.
void TComm::Dispatch()
{
    // The flag goes down before the bits are taken. An event landing in between queues one more
    // Dispatch, at worst an empty one; in the opposite order its bits could stay behind with no
    // Dispatch to raise them.
    FDispatchPosted = false;
    const uint32_t mask = FPendingMask.exchange(0);
    const uint32_t errors = FPendingErrors.exchange(0);
    if (!Enabled())
        return;
    if ((mask & EV_BREAK) && OnBreak)
        OnBreak();
    if ((mask & EV_CTS) && OnCts)
        OnCts();
    if ((mask & EV_DSR) && OnDsr)
        OnDsr();
    if ((mask & EV_ERR) && OnError)
        OnError(int(errors));
    if ((mask & EV_RING) && OnRing)
        OnRing();
    if ((mask & EV_RLSD) && OnRlsd)
        OnRlsd();
    if ((mask & EV_RXCHAR) && OnRxChar) {
        // Counted now and not when the event was posted, so the handler gets the current total. If
        // an earlier handler has read the bytes or closed the port, OnRxChar is not raised.
        const int count = InQueCount();
        if (count > 0)
            OnRxChar(count);
    }
    if ((mask & EV_RXFLAG) && OnRxFlag)
        OnRxFlag();
    if ((mask & EV_TXEMPTY) && OnTxEmpty)
        OnTxEmpty();
}

// ---- reading and writing ----------------------------------------------------------------

int TComm::Write(const void *buffer, int count)
{
    // Returns the full count once the port's buffer is empty, or -1 when WriteTimeout runs out
    // first. A closed port or a refused write throws.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        throw ECommError(QStringLiteral("Write error"), -1);
    if (count <= 0)
        return 0;
    int result = count;
    On_Port([&] {
        if (FPort->write(static_cast<const char *>(buffer), count) != count)
            throw ECommError(QStringLiteral("Write error"), int(FPort->error()));
        QElapsedTimer t;
        t.start();
        while (FPort->bytesToWrite() > 0) {
            // One time limit covers all the waits: with a WriteTimeout of 100 and 60 ms gone, the
            // next wait gets 40.
            const qint64 left = WriteTimeout - t.elapsed();
            // What has not gone out stays queued: a late write is not cancelled.
            if (left <= 0 || !FPort->waitForBytesWritten(int(left))) {
                // Looked at once more, since the last bytes may have left just as the time ran
                // out.
                result = FPort->bytesToWrite() > 0 ? -1 : count;
                return;
            }
        }
    });
    return result;
}

int TComm::Read(void *buffer, int count)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        throw ECommError(QStringLiteral("Read error"), -1);
    if (count <= 0)
        return 0;
    // Stays -1 when nothing arrives within ReadTimeout.
    int result = -1;
    On_Port([&] {
        // Waits only for the first bytes, not for the full count: asking for 10 with 4 in the
        // buffer returns 4 at once.
        if (FPort->bytesAvailable() == 0 && !FPort->waitForReadyRead(ReadTimeout))
            return;
        const qint64 n = FPort->read(static_cast<char *>(buffer), count);
        if (n < 0)
            throw ECommError(QStringLiteral("Read error"), int(FPort->error()));
        // The bytes taken were at the head of the buffer, so the scanned part shrinks with them.
        // Read may also take bytes not scanned yet: 3 scanned and 5 read gives 0, not -2.
        FScanned = std::max<qint64>(0, FScanned - n);
        result = int(n);
    });
    return result;
}

int TComm::InQueCount() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        return -1;
    int n = -1;
    // Asked on the event thread, as the buffer belongs to it. In packet mode the bytes held for an
    // unfinished packet are not counted.
    On_Port([&] { n = FPort ? int(FPort->bytesAvailable()) : -1; });
    return n;
}

int TComm::OutQueCount() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        return -1;
    int n = -1;
    On_Port([&] { n = FPort ? int(FPort->bytesToWrite()) : -1; });
    return n;
}

void TComm::PurgeIn()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        return;
    // The scan mark, the unfinished packet and its timer go together with the input; otherwise old
    // bytes would be joined to new ones or flushed later.
    On_Port([this] {
        FPort->clear(QSerialPort::Input);
        FScanned = 0;
        FPacket.Clear();
        FGapTimer->stop();
    });
}

void TComm::PurgeOut()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Also drops what a Write that ran out of time left in the queue.
    if (Enabled())
        On_Port([this] { FPort->clear(QSerialPort::Output); });
}

// ---- line controls ------------------------------------------------------------------------

void TComm::SetDTRState(bool state)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Open();
    On_Port([&] {
        if (!FPort->setDataTerminalReady(state))
            throw ECommError(QStringLiteral("EscapeCommFunction failure"), int(FPort->error()));
    });
}

void TComm::SetRTSState(bool state)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Open();
    // QSerialPort refuses this under hardware flow control, where the driver moves RTS itself; the
    // refusal is thrown.
    On_Port([&] {
        if (!FPort->setRequestToSend(state))
            throw ECommError(QStringLiteral("EscapeCommFunction failure"), int(FPort->error()));
    });
}

void TComm::SetBREAKState(bool state)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Open();
    On_Port([&] {
        if (!FPort->setBreakEnabled(state))
            throw ECommError(QStringLiteral("EscapeCommFunction failure"), int(FPort->error()));
        // Switching the break on or off empties both directions, unsent bytes included, so the
        // scan mark returns to 0 with the buffer.
        FPort->clear();
        FScanned = 0;
    });
}

void TComm::SetXONState(bool state)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Require_Open();
    // The character goes out as ordinary data behind any bytes still queued, and the call does not
    // wait for it to be sent.
    const char c = char(state ? FEventChars.XonChar() : FEventChars.XoffChar());
    On_Port([&] {
        if (FPort->write(&c, 1) != 1)
            throw ECommError(QStringLiteral("EscapeCommFunction failure"), int(FPort->error()));
    });
}

// One modem line, read on the port's thread; false when the port is closed
// or the driver cannot tell.
bool TComm::Line_Is_On(bool TModemLines::*line) const
{
    // Takes a fresh reading instead of the last polled state, so CTS, DSR, RING and RLSD also work
    // when no line event is monitored.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!Enabled())
        return false;
    bool ok = false;
    TModemLines lines;
    On_Port([&] { lines = Read_Lines(&ok); });
    return ok && lines.*line;
}

bool TComm::CTS() const
{
    return Line_Is_On(&TModemLines::Cts);
}

bool TComm::DSR() const
{
    return Line_Is_On(&TModemLines::Dsr);
}

bool TComm::RING() const
{
    return Line_Is_On(&TModemLines::Ring);
}

bool TComm::RLSD() const
{
    return Line_Is_On(&TModemLines::Rlsd);
}
