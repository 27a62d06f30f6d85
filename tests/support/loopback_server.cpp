#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TLoopbackTcpServer::TLoopbackTcpServer(const QByteArray &reply, bool silent) : FReply(reply), FSilent(silent)
{
    if (::pipe2(FStop, O_CLOEXEC) != 0)
        return;
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(FListen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(FListen, 8) != 0
        || ::getsockname(FListen, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(FListen);
        FListen = -1;
        return;
    }
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
}

TLoopbackTcpServer::~TLoopbackTcpServer()
{
    if (FStop[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t n = ::write(FStop[1], &byte, 1);
    }
    if (FThread.joinable())
        FThread.join();
    for (int fd : FHeld)
        ::close(fd);
    if (FListen >= 0)
        ::close(FListen);
    for (int fd : FStop) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::vector<QByteArray> TLoopbackTcpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
}

QByteArray TLoopbackTcpServer::WaitForRequest(size_t index, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(FLock);
    FArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FRequests.size() > index; });
    return FRequests.size() > index ? FRequests[index] : QByteArray();
}

void TLoopbackTcpServer::Serve()
{
    for (;;) {
        pollfd fds[2] = {{FListen, POLLIN, 0}, {FStop[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                Handle(client);
        }
    }
}

void TLoopbackTcpServer::Handle(int client)
{
    QByteArray request;
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request.contains("\r\n\r\n") && std::chrono::steady_clock::now() < until) {
        pollfd fds[2] = {{client, POLLIN, 0}, {FStop[0], POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0)
            continue;
        if (fds[1].revents)
            break;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
    }
    {
        std::lock_guard<std::mutex> lock(FLock);
        FRequests.push_back(request);
    }
    FArrived.notify_all();
    if (FSilent) {
        FHeld.push_back(client);   // closed when the server goes
        return;
    }
    qsizetype sent = 0;
    while (sent < FReply.size()) {
        const ssize_t n = ::send(client, FReply.constData() + sent, size_t(FReply.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}
