#include "support/window_manager_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace display {

namespace {

constexpr const char *Under_Window_Manager_Variable = "LW_UNDER_WINDOW_MANAGER";
// The folder of openbox's settings, handed to the run under it.
constexpr const char *Window_Manager_Config_Variable = "LW_WINDOW_MANAGER_CONFIG";

QString Wm_File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A private Xvfb with openbox on it, for as long as the object lives.
class TWindowManagerServer
{
public:
    ~TWindowManagerServer()
    {
        for (QProcess *p : {&FOpenbox, &FXvfb})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
    }

    // Empty on success, else why not.
    QString Start()
    {
        if (!FHome.isValid())
            return QStringLiteral("no temporary folder");
        // Xvfb picks a free display number itself and writes it to the file.
        const QString numberFile = FHome.filePath(QStringLiteral("display"));
        FXvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FXvfb.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$0\" 2>/dev/null"),
                     numberFile});
        // A server and a window manager start in well under a second on a
        // quiet machine; on one whose every core is busy (ctest -j beside
        // other work) they may take many times that, so the waits below end
        // only when a minute has passed.
        constexpr qint64 StartLimitMs = 60000;
        QElapsedTimer clock;
        clock.start();
        if (!FXvfb.waitForStarted(int(StartLimitMs)))
            return QStringLiteral("Xvfb did not start: ") + FXvfb.errorString();
        while (FDisplay.isEmpty() && clock.elapsed() < StartLimitMs) {
            QThread::msleep(50);
            const QString number = Wm_File_Text(numberFile).trimmed();
            if (!number.isEmpty())
                FDisplay = QLatin1Char(':') + number;
        }
        if (FDisplay.isEmpty())
            return QStringLiteral("Xvfb named no display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        // Its settings and caches stay in the temporary folder.
        env.insert(QStringLiteral("HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), FHome.filePath(QStringLiteral("cache")));
        FOpenbox.setProcessEnvironment(env);
        FOpenbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FOpenbox.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        clock.restart();
        if (!FOpenbox.waitForStarted(int(StartLimitMs)))
            return QStringLiteral("openbox did not start: ") + FOpenbox.errorString();
        // The window manager is at work once it names itself on the root
        // window. A server or window manager that ended meanwhile is told
        // at once, not after the whole wait.
        QString xpropSaid;
        while (clock.elapsed() < StartLimitMs) {
            if (FXvfb.state() == QProcess::NotRunning)
                return QStringLiteral("Xvfb on %1 ended (exit code %2)").arg(FDisplay).arg(FXvfb.exitCode());
            if (FOpenbox.state() == QProcess::NotRunning)
                return QStringLiteral("openbox on %1 ended before it took the screen (exit code %2)")
                    .arg(FDisplay)
                    .arg(FOpenbox.exitCode());
            QProcess xprop;
            xprop.setProcessEnvironment(env);
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(10000);
            if (xprop.readAllStandardOutput().contains("window id"))
                return QString();
            xpropSaid = QString::fromLocal8Bit(xprop.readAllStandardError()).trimmed();
            QThread::msleep(50);
        }
        return QStringLiteral("openbox never took the screen on %1 (xprop: %2)").arg(FDisplay, xpropSaid);
    }

    QString Display() const { return FDisplay; }
    QString Config_Folder() const { return FHome.filePath(QStringLiteral("config")); }

private:
    QTemporaryDir FHome;
    QProcess FXvfb;
    QProcess FOpenbox;
    QString FDisplay;
};

} // namespace

bool Under_Window_Manager()
{
    return qEnvironmentVariableIsSet(Under_Window_Manager_Variable);
}

QString Window_Manager_Missing_Tool()
{
    for (const char *tool : {"openbox", "Xvfb", "xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool);
    return QString();
}

void Run_Under_Window_Manager()
{
    // The servers are the test's ground, not what it tests: a pair that does
    // not come up (seen on a machine whose every core is busy: openbox alive
    // but never on the screen) gives way to a new pair once.
    std::unique_ptr<TWindowManagerServer> server;
    QString why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        server = std::make_unique<TWindowManagerServer>();
        why = server->Start();
        if (why.isEmpty())
            break;
        std::cout << "---- the servers did not come up (" << why.toStdString() << ")" << std::endl;
        server.reset();
    }
    ASSERT_TRUE(server) << why.toStdString();
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server->Display());
    env.insert(QLatin1String(Under_Window_Manager_Variable), QStringLiteral("1"));
    env.insert(QLatin1String(Window_Manager_Config_Variable), server->Config_Folder());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {filter});
    ASSERT_TRUE(run.waitForStarted(10000)) << run.errorString().toStdString();
    if (!run.waitForFinished(300000)) {
        run.kill();
        run.waitForFinished(5000);
    }
    const QByteArray output = run.readAll();
    std::cout << "---- under openbox on " << server->Display().toStdString() << "\n"
              << output.toStdString() << "---- end of the run under openbox" << std::endl;
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the case did not pass under openbox";
}

bool Set_Title_Font_Size(int points, QString &why)
{
    const QString folder = qEnvironmentVariable(Window_Manager_Config_Variable);
    if (folder.isEmpty()) {
        why = QStringLiteral("not in a run under the window manager");
        return false;
    }
    // openbox's own settings with the window title fonts changed; without
    // them, the few that matter here.
    QString rc = Wm_File_Text(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    const QRegularExpression titleFont(
        QStringLiteral("(<font place=\"(?:Active|Inactive)Window\">\\s*<name>[^<]*</name>\\s*<size>)\\d+"));
    if (!rc.contains(titleFont))
        rc = QStringLiteral("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><theme>"
                            "<font place=\"ActiveWindow\"><name>sans</name><size>8</size></font>"
                            "<font place=\"InactiveWindow\"><name>sans</name><size>8</size></font>"
                            "</theme></openbox_config>\n");
    rc.replace(titleFont, QStringLiteral("\\1") + QString::number(points));
    if (!QDir().mkpath(folder + QStringLiteral("/openbox"))) {
        why = QStringLiteral("cannot make ") + folder;
        return false;
    }
    QFile file(folder + QStringLiteral("/openbox/rc.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(rc.toUtf8()) < 0) {
        why = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    file.close();
    QProcess reconfigure;
    reconfigure.setProcessChannelMode(QProcess::MergedChannels);
    reconfigure.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--reconfigure")});
    if (!reconfigure.waitForFinished(30000) || reconfigure.exitStatus() != QProcess::NormalExit
        || reconfigure.exitCode() != 0) {
        why = QStringLiteral("openbox --reconfigure: ") + QString::fromLocal8Bit(reconfigure.readAll())
              + reconfigure.errorString();
        return false;
    }
    return true;
}

} // namespace display
