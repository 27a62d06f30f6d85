#pragma once

#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 (or ::1; a free port) running on its own thread, for
// tests of blocking network clients. For every connection it records the raw request (up
// to the blank line that ends an HTTP head, or until the client stops sending),
// then either sends the scripted reply and closes, or stays silent and keeps the
// connection open until the server is destroyed.
class TLoopbackTcpServer
{
public:
    enum class TFamily { IPv4, IPv6 };
    explicit TLoopbackTcpServer(const QByteArray &reply = QByteArray(), bool silent = false,
                                TFamily family = TFamily::IPv4);
    ~TLoopbackTcpServer();
    TLoopbackTcpServer(const TLoopbackTcpServer &) = delete;
    TLoopbackTcpServer &operator=(const TLoopbackTcpServer &) = delete;

    bool Listening() const { return FListen >= 0; }
    quint16 Port() const { return FPort; }

    // The requests received so far, in order.
    std::vector<QByteArray> Requests() const;
    // Waits up to `timeoutMs` for the n-th request (0-based); empty when none came.
    QByteArray WaitForRequest(size_t index = 0, int timeoutMs = 5000) const;

private:
    void Serve();
    void Handle(int client);

    QByteArray FReply;
    bool FSilent;
    int FListen = -1;
    int FStop[2] = {-1, -1};
    quint16 FPort = 0;
    mutable std::mutex FLock;
    mutable std::condition_variable FArrived;
    std::vector<QByteArray> FRequests;
    std::vector<int> FHeld;
    std::thread FThread;
};
