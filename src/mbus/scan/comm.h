#pragma once

#include "platform/rtl/exceptions.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QSerialPort;

// The serial port of the scan's worker, over QSerialPort. Read and Write wait
// up to their time limits; port events are reported on the thread that owns
// the component (the window thread) through its event loop. Read, Write and
// the settings must be used from the owning thread.

enum TBaudrate { br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000,
                 br57600, br115200, br128000, br256000, br1500000, br3000000 };
enum TParity { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits { sb10, sb15, sb20 };
enum TDatabits { da4, da5, da6, da7, da8 };
enum TFlowControl { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };

int Baudrate_Value(TBaudrate rate);

// "<text> (Error: <code>) "; ErrorCode is the system's error number or -1.
class ECommError : public Exception
{
public:
    ECommError(const QString &text, int code)
        : Exception(text + QStringLiteral(" (Error: %1) ").arg(code)), ErrorCode(code) {}
    int ErrorCode;
};

class TComm : public QObject
{
public:
    explicit TComm(QObject *parent = nullptr);
    ~TComm() override;

    void Open();
    void Close();
    bool Enabled() const;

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

    bool CTS() const;
    bool DSR() const;
    bool RING() const;
    bool RLSD() const;

    QString DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &name);   // refused while open unless unchanged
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
    int ReadTimeout = 1000;
    int WriteTimeout = 1000;
    int ReadBufSize() const { return FReadBufSize; }
    void SetReadBufSize(int size);
    int WriteBufSize() const { return FWriteBufSize; }
    void SetWriteBufSize(int size);
    uint8_t XonChar = 17, XoffChar = 19;

    // Events, on the owning thread.
    std::function<void(int count)> OnRxChar;
    std::function<void()> OnTxEmpty;
    std::function<void(int errors)> OnError;

private:
    void Apply_Settings();
    void Require_Closed(bool changed);
    void Require_Open() const;

    std::unique_ptr<QSerialPort> FPort;
    std::mutex FLock;
    QString FDeviceName = QStringLiteral("Com2");
    TBaudrate FBaudRate = br9600;
    TParity FParity = paNone;
    TStopbits FStopbits = sb10;
    TDatabits FDatabits = da8;
    TFlowControl FFlowControl = fcDefault;
    int FReadBufSize = 4096;
    int FWriteBufSize = 2048;
};
