#pragma once

// Small helpers shared by the blocking socket clients (HTTP, ping).

#include <QString>
#include <cstdint>

namespace lw_socket {

// Milliseconds left until `deadline` (a steady-clock time in ms), never negative.
int64_t NowMs();
int RemainingMs(int64_t deadline);

// Closes the descriptor on scope exit.
class TFd
{
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd();
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }

private:
    int FFd;
};

QString ErrnoText(int error);

} // namespace lw_socket
