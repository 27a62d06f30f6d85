/*
 * Starts programs with posix_spawn and follows them by process id. Start hands out a
 * TPosixProcess, whose Poll and Kill collect the exit status with waitpid and keep it, since the
 * system gives it out only once. StartAndWait builds on this: it polls the process at intervals
 * until it ends or the time-out passes, and in the latter case gives the still running process to
 * the caller.
 */
#include "platform/services/process_service.h"

#include "platform/services/clock_service.h"
#include "platform/services/service_slot.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

class TPosixProcess final : public IProcess
{
public:
    explicit TPosixProcess(pid_t pid) : FPid(pid) {}

    // A program may outlive its handle (an updater left running after the
    // time-out). Someone has to collect its exit status or it stays a zombie
    // for the rest of our run: a detached thread waits for it.
    ~TPosixProcess() override
    {
        if (!FReaped) {
            const pid_t pid = FPid;
            // The thread captures a copy of the id and not the object, which is gone by the time
            // the program ends.
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    TProcessStatus Poll() override
    {
        if (!FReaped) {
            int status = 0;
            pid_t r;
            do {
                // WNOHANG returns 0 while the program is still running, and then FStatus stays as
                // it was.
                r = waitpid(FPid, &status, WNOHANG);
            } while (r < 0 && errno == EINTR);
            if (r == FPid)
                Reaped(status);
            else if (r < 0) {
                // Not our child any more (collected elsewhere): we cannot know how it ended.
                FReaped = true;
                FStatus = {TProcessState::Crashed, 0};
            }
        }
        return FStatus;
    }

    void Kill() override
    {
        // Once the status is collected the system may give the id to another process, so a signal
        // sent then could hit a stranger. Until that point the id stays reserved, even if the
        // program has already ended.
        if (FReaped)
            return;
        ::kill(FPid, SIGKILL);
        int status = 0;
        pid_t r;
        do {
            // This wait may block, as SIGKILL takes effect asynchronously. If the program had
            // ended by itself just before, its real status is recorded and not the kill.
            r = waitpid(FPid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r == FPid)
            Reaped(status);
        else {
            FReaped = true;
            FStatus = {TProcessState::Crashed, SIGKILL};
        }
    }

    qint64 Pid() const override { return FPid; }

private:
    // Exit code 3 becomes Exited with 3, and death by signal 9 becomes Crashed with 9. Setting
    // FReaped ends all further waitpid and kill calls for this id.
    void Reaped(int status)
    {
        FReaped = true;
        if (WIFEXITED(status))
            FStatus = {TProcessState::Exited, WEXITSTATUS(status)};
        else
            FStatus = {TProcessState::Crashed, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    }

    pid_t FPid;
    bool FReaped = false;
    TProcessStatus FStatus;
};

// posix_spawn rather than QProcess: the waiting thread runs no event loop, the
// program must be able to outlive the handle, and a program that cannot be
// executed is reported by the spawn call itself.
class TRealProcesses final : public IProcessService
{
public:
    TProcessStart Start(const QString &program, const QStringList &args, const QString &workingDir) override
    {
        TProcessStart start;
        if (program.isEmpty()) {
            start.Error = QStringLiteral("No program given");
            return start;
        }
        const std::string path = QFile::encodeName(program).toStdString();
        std::vector<std::string> texts;
        texts.push_back(path);
        for (const QString &arg : args)
            texts.push_back(arg.toStdString());
        std::vector<char *> argv;
        // The pointers are taken only after texts is complete: a later push_back could move the
        // strings and leave argv dangling. The list needs the closing null pointer, and its first
        // entry is the program itself.
        for (std::string &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string dir;
        if (!workingDir.isEmpty()) {
            dir = QFile::encodeName(workingDir).toStdString();
            // The change of directory happens in the child before the program is executed, so our
            // own working directory stays as it is.
            posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        }
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // The program gets default signal handling, whatever we ignore or block.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        // The signal set and mask above take effect only with these flags.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        pid_t pid = 0;
        const bool searchPath = !program.contains(u'/');
        // A name without a slash, such as "tool", is searched in PATH, while "./tool" is used as a
        // path. Both calls return the error number instead of setting errno, which is why rc goes
        // to strerror.
        const int rc = searchPath ? posix_spawnp(&pid, path.c_str(), &actions, &attr, argv.data(), environ)
                                  : posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            start.Error = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(rc)));
            return start;
        }
        start.Process = std::make_unique<TPosixProcess>(pid);
        return start;
    }
};

TServiceSlot<IProcessService> &ProcessSlot()
{
    static TRealProcesses real;
    static TServiceSlot<IProcessService> slot(real);
    return slot;
}

} // namespace

IProcessService &Processes()
{
    return ProcessSlot().Get();
}

IProcessService *SetProcesses(IProcessService *service)
{
    return ProcessSlot().Set(service);
}

TWaitResult StartAndWait(const QString &program, const QStringList &args, const QString &workingDir, int pollMs,
                         int timeoutMs, IClock *clock)
{
    IClock &time = clock ? *clock : Clock();
    TWaitResult result;
    TProcessStart start = Processes().Start(program, args, workingDir);
    if (!start.Started()) {
        result.Outcome = TWaitOutcome::NotStarted;
        result.Error = start.Error;
        return result;
    }
    const qint64 begin = time.TickMs();
    for (;;) {
        // The state is read before the clock, so a program that has finished is reported as such
        // even when the time-out has passed as well.
        const TProcessStatus status = start.Process->Poll();
        if (status.State != TProcessState::Running) {
            result.Outcome = status.State == TProcessState::Exited ? TWaitOutcome::Exited : TWaitOutcome::Crashed;
            result.ExitCode = status.ExitCode;
            return result;
        }
        // The limit is tested only between sleeps: with pollMs 100, timeoutMs 250 and exact
        // sleeps, the checks fall at 0, 100, 200 and 300, and the last one gives TimedOut.
        if (time.TickMs() - begin > timeoutMs) {
            result.Outcome = TWaitOutcome::TimedOut;
            // Ownership moves to the caller, who can go on polling or kill the program; it is not
            // stopped here.
            result.Process = std::move(start.Process);
            return result;
        }
        // At least 1 ms, so that a zero or negative interval does not become a busy loop.
        time.Sleep(pollMs > 0 ? pollMs : 1);
    }
}
