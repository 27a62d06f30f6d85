#pragma once

#include "fake_converter.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A wired M-Bus line on a pseudo-terminal pair: the scan opens the terminal
// side as its serial port, the fake meters answer on the other side. Bytes
// from the scan are split into link-layer frames (short frame 10 .. 16, long
// frame 68 L L 68 .. 16, anything else byte by byte); every frame is recorded
// and answered in one write. A selection that no meter matches gets silence,
// as on a bare line.
class TFakeSerialLine
{
    // First, so that it is there before the settings that refer to it.
    mutable std::mutex FLock;

public:
    TFakeSerialLine();
    ~TFakeSerialLine();
    TFakeSerialLine(const TFakeSerialLine &) = delete;
    TFakeSerialLine &operator=(const TFakeSerialLine &) = delete;

    QString Device() const { return FDevice; }
    int Terminal_Fd() const { return FSlave; }   // the scan's side, kept open by the line

    TGuarded<std::vector<TFakeMeter>> Meters{FLock};   // may change while the line runs
    std::atomic<bool> Silent{false};

    std::vector<QByteArray> Received() const;
    int Received_Count() const { return FReceivedCount; }
    int Replied_Count() const { return FRepliedCount; }
    int Selections() const;

private:
    void Loop();
    void Handle(const QByteArray &frame);

    int FMaster = -1, FSlave = -1;
    QString FDevice;
    std::atomic<bool> FStop{false};
    std::vector<QByteArray> FReceived;
    std::atomic<int> FReceivedCount{0}, FRepliedCount{0};
    TFakeWiredBus FBus;
    std::thread FThread;
};

// Waits (real time, bounded) until the line has seen every frame the scan sent
// and the scan has taken in every answer the line wrote.
template <class Engine>
bool Wait_Line_Settled(const TFakeSerialLine &line, const Engine &e, int timeoutMs = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (line.Received_Count() >= e.Sent_Count() && e.Received_Count() >= line.Replied_Count())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}
