#pragma once

// Runs a program whose answer we read from its standard output, such as a
// reader of a file format we do not read ourselves. The program works on
// files a user hands us, so it is fenced in: it gets a time, an address-space
// and an output budget, and whatever it does within them (crash, hang, spin,
// flood us with output) ends in a result, never in a stalled or dead caller.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct TOutputLimits
{
    int TimeoutMs = 120'000;                       // from the start to the end of the program
    qint64 MaxOutputBytes = qint64(256) << 20;     // standard output; more stops the program
    qint64 MaxErrorBytes = qint64(64) << 10;       // standard error beyond this is read and dropped
    qint64 MaxMemoryBytes = qint64(1) << 30;       // the program's address space; 0 for no limit
};

// Stopped: the caller's OnOutput asked for the program to be stopped.
enum class TOutputEnd { NotStarted, Exited, Crashed, TimedOut, TooMuchOutput, Stopped };

struct TProgramOutput
{
    TOutputEnd End = TOutputEnd::NotStarted;
    int ExitCode = 0;    // Exited: the exit code; Crashed: the signal
    QByteArray Out;      // standard output, at most MaxOutputBytes
    QByteArray Err;      // standard error, at most MaxErrorBytes
    QString Error;       // NotStarted: why
};

struct TOutputRequest
{
    QString Program;       // a path, or a bare name looked up in PATH
    QStringList Args;      // passed as they are, no shell involved
    QByteArray Input;      // the program's standard input, then end of file
    QStringList SetEnv;    // "NAME=value" entries set in the program's environment
    QStringList UnsetEnv;  // names removed from it
    TOutputLimits Limits;
    // Called with the whole standard output read so far whenever more of it
    // arrived, so a caller can read an answer while it comes; false stops the
    // program (End is then Stopped, Out what had arrived).
    std::function<bool(const QByteArray &out)> OnOutput;
};

// Runs the program to its end or until a limit is reached; a program stopped
// at a limit is killed (with the processes it started in its group) before
// this returns. The caller's signal handling is not touched: a program that
// quits before reading its input does not raise SIGPIPE here.
TProgramOutput RunForOutput(const TOutputRequest &request);
