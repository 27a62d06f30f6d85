/*
 * Serves loopback TCP connections one at a time, recording what each client sends and answering
 * with a fixed reply or with silence. The constructor prepares the stop pipe, the socket and the
 * port before it starts the thread, which runs Serve and passes accepted clients to Handle. Handle
 * publishes requests under FLock and signals FArrived for the test's thread. The destructor wakes
 * the server thread through the pipe and joins it before closing any descriptor.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TLoopbackTcpServer::TLoopbackTcpServer(const QByteArray &reply, bool silent, TFamily family)
    : FReply(reply), FSilent(silent)
{
    // An early return leaves FListen at -1 and no thread running, so Listening() is false and the
    // destructor closes only what was opened.
    if (::pipe2(FStop, O_CLOEXEC) != 0)
        return;
    const bool v6 = family == TFamily::IPv6;
    FListen = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0)
        return;
    // The port stays zero, so bind picks a free one; getsockname then writes it back here.
    sockaddr_storage address{};
    socklen_t size = 0;
    if (v6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        size = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size = sizeof *a;
    }
    if (::bind(FListen, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(FListen, 8) != 0
        || ::getsockname(FListen, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(FListen);
        FListen = -1;
        return;
    }
    FPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port
                     : reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    FThread = std::thread([this] { Serve(); });
}

TLoopbackTcpServer::~TLoopbackTcpServer()
{
    // The byte is never read, so the pipe stays readable: it ends a wait in Handle and then the
    // loop in Serve.
    if (FStop[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t n = ::write(FStop[1], &byte, 1);
    }
    if (FThread.joinable())
        FThread.join();
    // FHeld needs no lock, since only the joined thread added to it.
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
    // The predicate returns at once for a request already recorded and ignores spurious wakeups.
    FArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FRequests.size() > index; });
    return FRequests.size() > index ? FRequests[index] : QByteArray();
}

void TLoopbackTcpServer::Serve()
{
    for (;;) {
        pollfd fds[2] = {{FListen, POLLIN, 0}, {FStop[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Checked first, so that stopping wins over a waiting connection.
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
    // Limits how long a client with an unfinished head can hold up the others; the 100 ms polls
    // let the deadline be noticed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The whole request is searched, so a blank line split between two reads is still found.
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
        // Recorded even when cut short or empty, so the index counts connections.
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
        // send may take only a part, hence the loop; MSG_NOSIGNAL turns a vanished client into an
        // error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(client, FReply.constData() + sent, size_t(FReply.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}
