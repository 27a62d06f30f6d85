#include "platform/services/program_output.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// Named, so that its helpers meet no other file's in a unity batch.
namespace outputrun {

using TSteady = std::chrono::steady_clock;

// A descriptor closed on every road out.
class TFd
{
public:
    TFd() = default;
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() { Close(); }
    TFd(TFd &&other) noexcept : FFd(other.Release()) {}
    TFd &operator=(TFd &&other) noexcept
    {
        if (this != &other) {
            Close();
            FFd = other.Release();
        }
        return *this;
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;

    int Get() const { return FFd; }
    bool Open() const { return FFd >= 0; }
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};

bool MakePipe(TFd &readEnd, TFd &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd = TFd(fds[0]);
    writeEnd = TFd(fds[1]);
    return true;
}

// Our environment without the names the request removes or sets, then the
// ones it sets.
std::vector<std::string> ProgramEnvironment(const TOutputRequest &request)
{
    std::vector<std::string> dropped;
    for (const QString &name : request.UnsetEnv)
        dropped.push_back(name.toLocal8Bit().toStdString());
    for (const QString &entry : request.SetEnv)
        dropped.push_back(entry.section(u'=', 0, 0).toLocal8Bit().toStdString());
    std::vector<std::string> env;
    for (char **e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(dropped.begin(), dropped.end(), name) == dropped.end())
            env.push_back(entry);
    }
    for (const QString &entry : request.SetEnv)
        env.push_back(entry.toLocal8Bit().toStdString());
    return env;
}

std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> p;
    p.reserve(texts.size() + 1);
    for (std::string &t : texts)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

void KillGroup(pid_t pid)
{
    // The program leads a process group of its own (set in the child), so
    // whatever it started goes with it.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; false at end of file or on an error.
bool ReadSome(int fd, QByteArray &into, qint64 keep, bool &overflow)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const qint64 room = keep - into.size();
            if (n > room) {
                overflow = true;
                if (room > 0)
                    into.append(buffer, qsizetype(room));
            } else {
                into.append(buffer, qsizetype(n));
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

TProgramOutput Run(const TOutputRequest &request)
{
    TProgramOutput result;
    if (request.Program.isEmpty()) {
        result.Error = QStringLiteral("No program given");
        return result;
    }
    // The search happens here, not in the child: after fork only calls that
    // are safe in a copy of a threaded process may run, and execvp is none.
    const QString path = request.Program.contains(u'/') ? request.Program
                                                        : QStandardPaths::findExecutable(request.Program);
    if (path.isEmpty()) {
        result.Error = QStringLiteral("%1: not found in PATH").arg(request.Program);
        return result;
    }

    std::vector<std::string> argTexts{QFile::encodeName(path).toStdString()};
    for (const QString &arg : request.Args)
        argTexts.push_back(arg.toLocal8Bit().toStdString());
    std::vector<std::string> envTexts = ProgramEnvironment(request);
    std::vector<char *> argv = Pointers(argTexts);
    std::vector<char *> envp = Pointers(envTexts);
    const std::string program = argTexts.front();

    // Standard input is one end of a socket pair rather than a pipe: a write
    // to it can be told not to raise SIGPIPE when the program has quit.
    int inPair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inPair) != 0) {
        result.Error = QStringLiteral("%1: %2").arg(request.Program, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    TFd inOurs(inPair[0]), inChild(inPair[1]);
    TFd outOurs, outChild, errOurs, errChild, execOurs, execChild;
    if (!MakePipe(outOurs, outChild) || !MakePipe(errOurs, errChild) || !MakePipe(execOurs, execChild)) {
        result.Error = QStringLiteral("%1: %2").arg(request.Program, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    const rlim_t memory = rlim_t(std::max<qint64>(0, request.Limits.MaxMemoryBytes));
    sigset_t noSignals;
    sigemptyset(&noSignals);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.Error = QStringLiteral("%1: %2").arg(request.Program, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls from here to exec.
        ::setpgid(0, 0);
        if (memory > 0) {
            const struct rlimit as = {memory, memory};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        for (int s = 1; s < NSIG; ++s)
            ::sigaction(s, &byDefault, nullptr);
        ::dup2(inChild.Get(), STDIN_FILENO);
        ::dup2(outChild.Get(), STDOUT_FILENO);
        ::dup2(errChild.Get(), STDERR_FILENO);
        // Descriptors of ours that were opened without close-on-exec stay out
        // of the program.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execve(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(execChild.Get(), &error, sizeof error);
        ::_exit(127);
    }

    inChild.Close();
    outChild.Close();
    errChild.Close();
    execChild.Close();
    // The exec pipe closes when the program starts; an errno arrives on it
    // when it could not.
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(execOurs.Get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    if (got == ssize_t(sizeof execError)) {
        WaitFor(pid);
        result.Error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(execError)));
        return result;
    }
    execOurs.Close();

    SetNonBlocking(outOurs.Get());
    SetNonBlocking(errOurs.Get());
    qsizetype written = 0;
    if (request.Input.isEmpty())
        inOurs.Close();

    const TSteady::time_point deadline = TSteady::now() + std::chrono::milliseconds(std::max(0, request.Limits.TimeoutMs));
    bool stopped = false;
    qsizetype seen = 0;
    while (outOurs.Open() || errOurs.Open()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now()).count();
        if (left <= 0) {
            result.End = TOutputEnd::TimedOut;
            stopped = true;
            break;
        }
        pollfd fds[3];
        nfds_t n = 0;
        int outAt = -1, errAt = -1, inAt = -1;
        if (outOurs.Open()) {
            outAt = int(n);
            fds[n++] = {outOurs.Get(), POLLIN, 0};
        }
        if (errOurs.Open()) {
            errAt = int(n);
            fds[n++] = {errOurs.Get(), POLLIN, 0};
        }
        if (inOurs.Open()) {
            inAt = int(n);
            fds[n++] = {inOurs.Get(), POLLOUT, 0};
        }
        const int ready = ::poll(fds, n, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (outAt >= 0 && fds[outAt].revents) {
            bool overflow = false;
            if (!ReadSome(outOurs.Get(), result.Out, request.Limits.MaxOutputBytes, overflow))
                outOurs.Close();
            if (overflow) {
                result.End = TOutputEnd::TooMuchOutput;
                stopped = true;
                break;
            }
            if (request.OnOutput && result.Out.size() > seen) {
                seen = result.Out.size();
                if (!request.OnOutput(result.Out)) {
                    result.End = TOutputEnd::Stopped;
                    stopped = true;
                    break;
                }
            }
        }
        if (errAt >= 0 && fds[errAt].revents) {
            bool overflow = false;
            if (!ReadSome(errOurs.Get(), result.Err, request.Limits.MaxErrorBytes, overflow))
                errOurs.Close();
        }
        if (inAt >= 0 && fds[inAt].revents) {
            // A program that quits or closes its input early is no fault of
            // ours: what it did not read is dropped.
            const ssize_t s = ::send(inOurs.Get(), request.Input.constData() + written,
                                     size_t(request.Input.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (s > 0)
                written += s;
            if ((s < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) ||
                written >= request.Input.size())
                inOurs.Close();
        }
    }
    inOurs.Close();

    // Both outputs are closed: the program has ended or is about to.
    int status = 0;
    while (!stopped) {
        pid_t r;
        do {
            r = ::waitpid(pid, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid || r < 0)
            break;
        if (TSteady::now() >= deadline) {
            result.End = TOutputEnd::TimedOut;
            stopped = true;
            break;
        }
        ::poll(nullptr, 0, 5);
    }
    if (stopped) {
        KillGroup(pid);
        WaitFor(pid);
        return result;
    }
    if (WIFEXITED(status)) {
        result.End = TOutputEnd::Exited;
        result.ExitCode = WEXITSTATUS(status);
    } else {
        result.End = TOutputEnd::Crashed;
        result.ExitCode = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return result;
}

} // namespace outputrun

TProgramOutput RunForOutput(const TOutputRequest &request) { return outputrun::Run(request); }
