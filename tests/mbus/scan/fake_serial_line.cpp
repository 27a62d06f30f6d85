/*
 * Runs fake meters on the master side of a pseudo-terminal. A thread started by the constructor
 * runs Loop(), which cuts the incoming bytes into frames and passes each to Handle() to be
 * recorded, answered by FBus and written back. FLock covers the record, the meters and the bus
 * state, but not the write.
 */
#include "fake_serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

TFakeSerialLine::TFakeSerialLine()
{
    char name[256] = {};
    // On failure the descriptors stay -1 and no thread starts; the destructor checks for both.
    if (::openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0)
        return;
    FDevice = QString::fromLocal8Bit(name);
    // Raw from the start: no echo, no line editing of the meters' bytes.
    termios t{};
    ::tcgetattr(FSlave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(FSlave, TCSANOW, &t);
    FBus.No_Slave_Answer = false;
    // Started last, as Loop() uses the descriptors and FBus set up above.
    FThread = std::thread([this] { Loop(); });
}

TFakeSerialLine::~TFakeSerialLine()
{
    // An idle Loop() notices this after its 10 ms poll. The join comes before the closing because
    // the thread still uses FMaster.
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    if (FSlave >= 0)
        ::close(FSlave);
    if (FMaster >= 0)
        ::close(FMaster);
}

std::vector<QByteArray> TFakeSerialLine::Received() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FReceived;
}

int TFakeSerialLine::Selections() const
{
    std::lock_guard<std::mutex> lock(FLock);
    int n = 0;
    for (const QByteArray &d : FReceived)
        n += d.size() == 17 && d.startsWith(QByteArray("\x68\x0B\x0B\x68", 4)) && uint8_t(d[6]) == 0x52 ? 1 : 0;
    return n;
}

void TFakeSerialLine::Loop()
{
    QByteArray pending;
    while (!FStop) {
        pollfd p{FMaster, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[512];
        const ssize_t n = ::read(FMaster, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.append(buf, qsizetype(n));
        while (!pending.isEmpty()) {
            const uint8_t first = uint8_t(pending[0]);
            // A long frame is its length byte plus 6: 0B gives 17. While only the 68 is there,
            // need is 2, which waits for the length. An unfinished frame stays in pending until
            // more bytes come.
            qsizetype need = 1;
            if (first == 0x10)
                need = 5;
            else if (first == 0x68)
                need = pending.size() >= 2 ? uint8_t(pending[1]) + 6 : 2;
            if (pending.size() < need)
                break;
            const QByteArray frame = pending.left(need);
            pending.remove(0, need);
            Handle(frame);
        }
    }
}

void TFakeSerialLine::Handle(const QByteArray &frame)
{
    QByteArray answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FReceived.push_back(frame);
        if (!Silent)
            answer = FBus.Answer(Meters.Locked(), frame);
    }
    // Counted before the answer leaves, so a waiter never sees the request
    // without the answer it caused.
    if (!answer.isEmpty()) {
        ++FRepliedCount;
        qsizetype done = 0;
        // write() may take only part of the answer; the loop sends the rest.
        while (done < answer.size()) {
            const ssize_t w = ::write(FMaster, answer.constData() + done, size_t(answer.size() - done));
            if (w <= 0)
                break;
            done += w;
        }
    }
    ++FReceivedCount;
}
