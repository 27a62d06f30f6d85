#pragma once

// Python scripts that read what the program wrote, run in one interpreter the
// test program keeps for its whole run. Each script runs as `python3 -c SCRIPT
// ARGS...` would run it (its own globals, sys.argv, standard output and error
// as bytes, the exit code of sys.exit or 1 after an exception), but Python's
// start and its imports (openpyxl: about a third of a CPU-second) are paid
// once per test program instead of once per script.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

struct TPythonRun {
    bool Ran = false;  // the interpreter answered before the time-out
    int ExitCode = -1; // as `python3 -c` exits
    QByteArray Out;    // what the script wrote to its standard output
    QByteArray Err;    // and to its standard error (a traceback)
};

// Debian's interpreter, which sees the modules of Debian's packages
// (openpyxl); another python3 first on the PATH may not.
inline QString PythonProgram()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

namespace pythonrunner {

// The interpreter's own loop: one request a line on its standard input (the
// script and its arguments as JSON), one answer a line on its standard output.
// While a script runs, file descriptors 1 and 2 are files of its own, so what
// it, a C extension or a process it starts writes there is its output, as in
// a process of its own; its standard input is empty.
inline const char *const kLoop = R"(
import json, os, sys, tempfile, traceback, warnings
requests = os.fdopen(os.dup(0), 'rb')
answers = os.fdopen(os.dup(1), 'wb')
nothing = os.open(os.devnull, os.O_RDONLY)
os.dup2(nothing, 0)
os.close(nothing)
own_out, own_err = os.dup(1), os.dup(2)
filters, folder, path = warnings.filters[:], os.getcwd(), sys.path[:]
for line in requests:
    request = json.loads(line)
    code = 0
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        os.dup2(out.fileno(), 1)
        os.dup2(err.fileno(), 2)
        sys.argv = ['-c'] + request['args']
        try:
            exec(compile(request['script'], '<string>', 'exec'), {'__name__': '__main__', '__builtins__': __builtins__})
        except SystemExit as e:
            if e.code is None:
                code = 0
            elif isinstance(e.code, int):
                code = e.code & 0xFF
            else:
                print(e.code, file=sys.stderr)
                code = 1
        except BaseException as e:
            traceback.print_exception(type(e), e, e.__traceback__.tb_next)
            code = 1
        sys.stdout, sys.stderr = sys.__stdout__, sys.__stderr__
        sys.stdout.flush()
        sys.stderr.flush()
        os.dup2(own_out, 1)
        os.dup2(own_err, 2)
        warnings.filters[:] = filters
        os.chdir(folder)
        sys.path[:] = path
        out.seek(0)
        err.seek(0)
        answer = {'code': code, 'out': out.read().decode('latin-1'), 'err': err.read().decode('latin-1')}
    answers.write(json.dumps(answer).encode('ascii') + b'\n')
    answers.flush()
)";

inline QProcess *gInterpreter = nullptr;

inline void StopInterpreter()
{
    if (!gInterpreter)
        return;
    gInterpreter->closeWriteChannel();
    if (!gInterpreter->waitForFinished(10000)) {
        gInterpreter->kill();
        gInterpreter->waitForFinished();
    }
    delete gInterpreter;
    gInterpreter = nullptr;
}

inline QProcess *Interpreter()
{
    if (gInterpreter && gInterpreter->state() == QProcess::Running)
        return gInterpreter;
    StopInterpreter();
    // Ended with the application (its last event loop's objects gone), not
    // at the program's exit, when QProcess can no longer wait.
    static const bool stopsWithTheApplication = (qAddPostRoutine(StopInterpreter), true);
    (void)stopsWithTheApplication;
    gInterpreter = new QProcess;
    // Anything the loop itself says (a failure of its own) goes to the test's
    // standard error, not into a pipe nobody reads.
    gInterpreter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gInterpreter->start(PythonProgram(), {QStringLiteral("-c"), QString::fromLatin1(kLoop)});
    if (!gInterpreter->waitForStarted(30000))
        StopInterpreter();
    return gInterpreter;
}

} // namespace pythonrunner

// Runs one script. An interpreter that does not answer within timeoutMs is
// ended (the next script starts another) and the run has Ran false.
inline TPythonRun RunPythonScript(const QString &script, const QStringList &args, int timeoutMs = 120000)
{
    TPythonRun run;
    QProcess *p = pythonrunner::Interpreter();
    if (!p)
        return run;
    const QJsonObject request{{QStringLiteral("script"), script}, {QStringLiteral("args"), QJsonArray::fromStringList(args)}};
    p->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QDeadlineTimer deadline(timeoutMs);
    while (!p->canReadLine()) {
        if (p->state() != QProcess::Running || !p->waitForReadyRead(int(deadline.remainingTime()))) {
            pythonrunner::StopInterpreter();
            return run;
        }
    }
    const QJsonObject answer = QJsonDocument::fromJson(p->readLine()).object();
    run.Ran = answer.contains(QLatin1String("code"));
    run.ExitCode = answer.value(QLatin1String("code")).toInt(-1);
    run.Out = answer.value(QLatin1String("out")).toString().toLatin1();
    run.Err = answer.value(QLatin1String("err")).toString().toLatin1();
    return run;
}

} // namespace testsupport
