#pragma once

// The program's windows created as at start-up, in a temporary program
// folder, with every outside effect faked: timers only fire when a test moves
// time, message boxes and modal windows are scripted, links and HTTP requests
// are recorded and never leave the process.

#include "app/app_fixture.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/application.h"
#include "platform/xml/xml_document.h"
#include "shell/main_form.h"
#include "shell/program.h"
#include "shell/about_form.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"
#include "params/pargen_form.h"
#include "image/update/boot_tcp_form.h"
#include "export/profinet_file_name_form.h"
#include "shell/set_lang_trace.h"
#include "support/fake_services.h"

#include <QCoreApplication>
#include <QMouseEvent>

class ShellTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The program's and the user's folders in one temporary folder, so no
        // test reaches the real user data folder.
        Set_Start_Program_Folder(Folder->Path());
        Set_Start_User_Data_Folder(Folder->Path());
    }

    void TearDown() override
    {
        Application->Reset();
        Set_Lang_Trace = nullptr;
        Set_Start_Program_Folder(QString());
        Set_Start_User_Data_Folder(QString());
        AppTest::TearDown();
    }

    // Every window of the program for a converter type, as the program entry makes them.
    TFWeftwrightFirmWare *Start(int type = 0)
    {
        Converter_Type = type;
        Create_Application_Forms();
        return FWeftwrightFirmWare;
    }

    // Every dialog the program has, made now in the order the program once
    // made them all at start-up (each is otherwise made on first use).
    void Create_Every_Dialog()
    {
        const TForm *made[] = {
            FNew_Project, FOpenConf, FAbout, FBootTCP, FParGen, FMeter_Bus, FNewIDNode, FBACnet_Eng_Unit,
            FSetAccess, FBACnetSetAccess, FBACnetSetAccess_ModSlave, FSetAccessTCP, F_Rec_Info, F_Sen_Info,
            FCAN_Rec_Frames, FCAN_Send_Frame, FSet_PDO_Access, FSet_SDO_Client_Access, FSet_SDO_Server_Access,
            FDefOffset, FDNet, FBootSer, FProfinetFileName, FSoftOptions, FKNXAccess, FMBus_Custom, FDMXDefVal,
            FSNMPManagerAccess, FConf_BAC_MBus_Quendari, FScanDecode, FTemplate_Creation, FInsertKeyWireless,
            FScanModbusStart, FSNMP_Trap_Access, FBACnet_BDT, FModbusStartAdd_SD, FReceiveJ1939, FTransmitJ1939,
            FReceiveNMEA, FTransmitNMEA};
        for (const TForm *form : made)
            ASSERT_NE(form, nullptr);
    }

    // Only the main window (enough for its layout).
    TFWeftwrightFirmWare *Start_Main_Window(int type)
    {
        Converter_Type = type;
        Application->CreateForm(FWeftwrightFirmWare);
        return FWeftwrightFirmWare;
    }

    // A settings file with the given values (flags "1" / "0").
    void Write_Settings(const QString &project, const QString &language = QStringLiteral("English"),
                        bool internet = false, bool update = false)
    {
        auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        Folder->WriteText(QStringLiteral("Loomwright.xml"),
                          QStringLiteral("<Conf_Settings><lastproj><projectname>%1</projectname></lastproj>"
                                         "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
                                         "<lastlang><language>%2</language></lastlang>"
                                         "<lastinternet><enable_internet>%3</enable_internet>"
                                         "<enable_update>%4</enable_update>"
                                         "<enable_jump_field_tables>1</enable_jump_field_tables>"
                                         "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet>"
                                         "</Conf_Settings>")
                              .arg(project, language, flag(internet), flag(update)));
    }

    // One value of the settings file as written; a null string when missing.
    QString Setting(const QString &group, const QString &value) const
    {
        TXmlDocument doc;
        doc.LoadFromFile(Folder->FilePath(QStringLiteral("Loomwright.xml")));
        const TXmlNode root = doc.Root();
        if (!root || root.NodeName() != QLatin1String("Conf_Settings"))
            return QString();
        const TXmlNode g = root.FindChild(group);
        const TXmlNode v = g ? g.FindChild(value) : TXmlNode();
        return v ? v.Text() : QString();
    }

    // A left click on a control, delivered as the window system does.
    static void Click(TControl *control)
    {
        QWidget *w = control->Handle();
        const QPointF pos(5, 5);
        QMouseEvent down(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(w, &up);
    }

    TScopedTimers Timers;
    TScopedMessageBoxes Boxes;
    TScopedModalRunner Modal;
    TScopedUrlOpener Urls;
    TScopedHttpClient Http;
};
