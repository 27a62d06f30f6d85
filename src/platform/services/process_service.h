#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class IClock;

enum class TProcessState { Running, Exited, Crashed };

struct TProcessStatus
{
    TProcessState State = TProcessState::Running;
    int ExitCode = 0;   // valid when Exited; the signal number when Crashed
};

// A started program. Destroying the handle does not stop the program: like the
// updaters it starts, a program may outlive the wait. Call Kill() to end it.
class IProcess
{
public:
    virtual ~IProcess() = default;
    virtual TProcessStatus Poll() = 0;   // never blocks
    virtual void Kill() = 0;             // ends the program if still running (waits for it)
    virtual qint64 Pid() const = 0;
};

struct TProcessStart
{
    std::unique_ptr<IProcess> Process;   // null when not started
    QString Error;                       // why it did not start
    bool Started() const { return Process != nullptr; }
};

class IProcessService
{
public:
    virtual ~IProcessService() = default;
    // `program` is a path (or a bare name looked up in PATH); `args` are passed
    // as they are, no shell involved; an empty `workingDir` keeps ours.
    virtual TProcessStart Start(const QString &program, const QStringList &args, const QString &workingDir) = 0;
};

IProcessService &Processes();
IProcessService *SetProcesses(IProcessService *service);

enum class TWaitOutcome { NotStarted, Exited, Crashed, TimedOut };

struct TWaitResult
{
    TWaitOutcome Outcome = TWaitOutcome::NotStarted;
    int ExitCode = 0;                    // Exited: the exit code; Crashed: the signal
    QString Error;                       // NotStarted: the reason
    std::unique_ptr<IProcess> Process;   // TimedOut: the program, still running
};

// Starts a program and polls it every `pollMs` until it ends or more than
// `timeoutMs` have passed since the start. Time comes from `clock` (the current
// Clock() when null), so a fake clock drives the time-out. A program still
// running at the time-out is left running and handed back in the result.
TWaitResult StartAndWait(const QString &program, const QStringList &args, const QString &workingDir = QString(),
                         int pollMs = 10, int timeoutMs = 149999, IClock *clock = nullptr);
