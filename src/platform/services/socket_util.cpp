/*
 * Measures deadlines on the steady clock, closes descriptors and turns errno values into text.
 */
#include "platform/services/socket_util.h"

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace lw_socket {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int RemainingMs(int64_t deadline)
{
    // A deadline 250 ms ahead gives 250; one already passed gives 0.
    const int64_t left = deadline - NowMs();
    return left > 0 ? int(left) : 0;
}

TFd::~TFd()
{
    if (FFd >= 0)
        ::close(FFd);
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace lw_socket
