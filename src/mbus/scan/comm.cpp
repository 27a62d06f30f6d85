#include "mbus/scan/comm.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <cerrno>
#include <sys/stat.h>

namespace {

const char *const kNotOpen = "Port not open, unable to complete operation";

int Error_Number(QSerialPort::SerialPortError e)
{
    // The port's own error code stands in for the system's last error.
    return int(e);
}

} // namespace

int Baudrate_Value(TBaudrate rate)
{
    static const int kRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000,
                                 57600, 115200, 128000, 256000, 1500000, 3000000};
    return kRates[int(rate)];
}

TComm::TComm(QObject *parent) : QObject(parent) {}

TComm::~TComm()
{
    Close();
}

bool TComm::Enabled() const
{
    return FPort && FPort->isOpen();
}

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
    Require_Closed(name != FDeviceName);
    FDeviceName = name;
}

void TComm::SetReadBufSize(int size)
{
    Require_Closed(size != FReadBufSize);
    FReadBufSize = size;
}

void TComm::SetWriteBufSize(int size)
{
    Require_Closed(size != FWriteBufSize);
    FWriteBufSize = size;
}

#define LW_COMM_SETTER(Name, Type, Field)                                                                               \
    void TComm::Set##Name(Type value)                                                                                  \
    {                                                                                                                  \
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
#undef LW_COMM_SETTER

void TComm::Open()
{
    if (Enabled())
        throw ECommError(QStringLiteral("Port already assigned (open)"), -1);
    struct stat st{};
    if (::stat(FDeviceName.toLocal8Bit().constData(), &st) != 0)
        throw ECommError(QStringLiteral("Error accessing specified device"), errno);
    if (!S_ISCHR(st.st_mode))
        throw ECommError(QStringLiteral("Invalid device handle, access denied"), -1);
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(FDeviceName);
    if (!port->open(QIODevice::ReadWrite))
        throw ECommError(QStringLiteral("Error accessing specified device"), Error_Number(port->error()));
    port->setReadBufferSize(0);
    connect(port.get(), &QSerialPort::readyRead, this, [this] {
        if (OnRxChar && FPort && FPort->bytesAvailable() > 0)
            OnRxChar(int(FPort->bytesAvailable()));
    });
    connect(port.get(), &QSerialPort::bytesWritten, this, [this] {
        if (OnTxEmpty && FPort && FPort->bytesToWrite() == 0)
            OnTxEmpty();
    });
    connect(port.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (OnError && e != QSerialPort::NoError)
            OnError(int(e));
    });
    FPort = std::move(port);
    try {
        Apply_Settings();
    } catch (...) {
        Close();
        throw;
    }
}

void TComm::Close()
{
    if (!FPort)
        return;
    if (FPort->isOpen()) {
        FPort->clear();
        FPort->close();
    }
    FPort.reset();
}

void TComm::Apply_Settings()
{
    if (!Enabled())
        return;
    static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                  QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                  QSerialPort::SpaceParity};
    static const QSerialPort::StopBits kStop[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    // 4 data bits have no counterpart on this system; the nearest is 5.
    static const QSerialPort::DataBits kData[] = {QSerialPort::Data5, QSerialPort::Data5, QSerialPort::Data6,
                                                  QSerialPort::Data7, QSerialPort::Data8};
    bool ok = FPort->setBaudRate(Baudrate_Value(FBaudRate)) && FPort->setParity(kParity[FParity])
              && FPort->setDataBits(kData[FDatabits]);
    // One and a half stop bits exist only with 5 data bits on most drivers;
    // a refusal there leaves the port's own setting.
    if (ok && !FPort->setStopBits(kStop[FStopbits]) && FStopbits != sb15)
        ok = false;
    if (ok && FFlowControl != fcDefault) {
        const QSerialPort::FlowControl flow = FFlowControl == fcCTS        ? QSerialPort::HardwareControl
                                              : FFlowControl == fcSoftware ? QSerialPort::SoftwareControl
                                                                           : QSerialPort::NoFlowControl;
        ok = FPort->setFlowControl(flow);
    }
    if (!ok)
        throw ECommError(QStringLiteral("Error updating DataControlBlock"), Error_Number(FPort->error()));
}

int TComm::Write(const void *buffer, int count)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (!Enabled())
        throw ECommError(QStringLiteral("Write error"), -1);
    if (count <= 0)
        return 0;
    if (FPort->write(static_cast<const char *>(buffer), count) != count)
        throw ECommError(QStringLiteral("Write error"), Error_Number(FPort->error()));
    QElapsedTimer t;
    t.start();
    while (FPort->bytesToWrite() > 0) {
        const qint64 left = WriteTimeout - t.elapsed();
        if (left <= 0 || !FPort->waitForBytesWritten(int(left)))
            return FPort->bytesToWrite() > 0 ? -1 : count;
    }
    return count;
}

int TComm::Read(void *buffer, int count)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (!Enabled())
        throw ECommError(QStringLiteral("Read error"), -1);
    if (count <= 0)
        return 0;
    if (FPort->bytesAvailable() == 0 && !FPort->waitForReadyRead(ReadTimeout))
        return -1;
    const qint64 n = FPort->read(static_cast<char *>(buffer), count);
    if (n < 0)
        throw ECommError(QStringLiteral("Read error"), Error_Number(FPort->error()));
    return int(n);
}

int TComm::InQueCount() const
{
    return Enabled() ? int(FPort->bytesAvailable()) : -1;
}

int TComm::OutQueCount() const
{
    return Enabled() ? int(FPort->bytesToWrite()) : -1;
}

void TComm::PurgeIn()
{
    if (Enabled())
        FPort->clear(QSerialPort::Input);
}

void TComm::PurgeOut()
{
    if (Enabled())
        FPort->clear(QSerialPort::Output);
}

void TComm::SetDTRState(bool state)
{
    Require_Open();
    if (!FPort->setDataTerminalReady(state))
        throw ECommError(QStringLiteral("EscapeCommFunction failure"), Error_Number(FPort->error()));
}

void TComm::SetRTSState(bool state)
{
    Require_Open();
    if (!FPort->setRequestToSend(state))
        throw ECommError(QStringLiteral("EscapeCommFunction failure"), Error_Number(FPort->error()));
}

void TComm::SetBREAKState(bool state)
{
    Require_Open();
    if (!FPort->setBreakEnabled(state))
        throw ECommError(QStringLiteral("EscapeCommFunction failure"), Error_Number(FPort->error()));
    FPort->clear();
}

void TComm::SetXONState(bool state)
{
    Require_Open();
    const char c = char(state ? XonChar : XoffChar);
    if (FPort->write(&c, 1) != 1)
        throw ECommError(QStringLiteral("EscapeCommFunction failure"), Error_Number(FPort->error()));
}

bool TComm::CTS() const
{
    return Enabled() && (FPort->pinoutSignals() & QSerialPort::ClearToSendSignal);
}

bool TComm::DSR() const
{
    return Enabled() && (FPort->pinoutSignals() & QSerialPort::DataSetReadySignal);
}

bool TComm::RING() const
{
    return Enabled() && (FPort->pinoutSignals() & QSerialPort::RingIndicatorSignal);
}

bool TComm::RLSD() const
{
    return Enabled() && (FPort->pinoutSignals() & QSerialPort::DataCarrierDetectSignal);
}
