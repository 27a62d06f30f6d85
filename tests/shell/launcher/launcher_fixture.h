#pragma once

// The program's windows of one converter type with a project "Plant" open
// (or none), every outside effect faked as in the shell tests.

#include "image/update/boot_tcp_form.h"
#include "shell/shell_fixture.h"
#include "shell/stubs/service_dialogs.h"

#include <QDir>
#include <QFile>

class LauncherTest : public ShellTest
{
protected:
    // The windows of `type`, no project open.
    TFWeftwrightFirmWare *Start_Type(int type)
    {
        Main = Start(type);
        return Main;
    }

    // The windows of `type` with the empty project "Plant" open.
    TFWeftwrightFirmWare *Open_Project_Of(int type)
    {
        Start_Type(type);
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Projects_Folder + QStringLiteral("/Plant");
        EXPECT_TRUE(QDir().mkpath(Project_Folder + QStringLiteral("/bin")));
        Set_Files();
        return Main;
    }

    static QString Project_File(const QString &name) { return Project_Folder + QLatin1Char('/') + name; }

    static void Write_Project_File(const QString &name, const QByteArray &bytes)
    {
        QFile f(Project_File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray Read_Project_File(const QString &name)
    {
        QFile f(Project_File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // ParGen.xml holding only the BACnet type text.
    static void Write_BACnet_Type(const QString &text)
    {
        Write_Project_File(QStringLiteral("ParGen.xml"),
                           QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>%1</BACnet_Type></Par_Gen>")
                               .arg(text)
                               .toUtf8());
    }

    // True when exactly `form` was run modally.
    bool Shown_Only(TForm *form) const
    {
        return Modal.Windows.size() == 1 && Modal.Windows[0] == form->Handle();
    }

    void Press(TPbButton *button) { Main->Btn_Click(button); }

    TFWeftwrightFirmWare *Main = nullptr;
    TScopedFileDialogs Files;
};
