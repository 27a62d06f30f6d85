#pragma once

// Fixtures of the Ethernet update tests: a temporary program folder with an
// open project "Plant" of a chosen converter type, the English texts, and a
// fake pinger whose time-outs take their time on a fake clock (a real echo
// client blocks until its time-out).

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "platform/ui/application.h"
#include "platform/xml/xml_document.h"
#include "support/fake_services.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace update_test {

inline QString Golden_Path(const char *name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
}

// The program folder and the open project; restores the shared state at the end.
class TUpdateProject
{
public:
    explicit TUpdateProject(int converterType)
    {
        Converter_Type = converterType;
        Set_Folders(Folder.Path());
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Projects_Folder + QStringLiteral("/Plant");
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
        QDir().mkpath(Master_Folder);
        Set_Files();
        Set_Default_Texts();
        Last_IP_Address = QStringLiteral("192.168.2.205");
    }
    ~TUpdateProject()
    {
        Clear_Project_State();
        Converter_Type = 0;
        Last_IP_Address = QStringLiteral("192.168.2.205");
    }
    TUpdateProject(const TUpdateProject &) = delete;
    TUpdateProject &operator=(const TUpdateProject &) = delete;

    // Writes a file of the project folder.
    void Write(const QString &name, const QString &text) const
    {
        Folder.WriteText(QStringLiteral("PROJECTS/Plant/") + name, text);
    }
    QString Job_Text() const { return Folder.ReadText(QStringLiteral("Ethernet_Update.xml")); }

    // The golden text with the folders of this run put in.
    QString Expand(QString golden) const
    {
        return golden.replace(QStringLiteral("@MASTER@"), Master_Folder).replace(QStringLiteral("@PROJECT@"), Project_Folder);
    }

    TTempProgramFolder Folder;
};

// Time-outs advance the fake clock by the request's time-out, replies by 2 ms.
class TTimedPinger : public TScopedPinger
{
public:
    explicit TTimedPinger(TFakeClock &clock) : FClock(clock) {}
    TPingResult Ping(const QString &host, int timeoutMs, const QByteArray &payload) override
    {
        TPingResult result = TScopedPinger::Ping(host, timeoutMs, payload);
        FClock.Advance(result.Outcome == TPingOutcome::Timeout ? timeoutMs : 2);
        return result;
    }

private:
    TFakeClock &FClock;
};

// Text of the element at a "/"-separated path below `node` (index with "[n]");
// a null handle when any step is missing.
inline TXmlNode Find(const TXmlNode &node, const QString &path)
{
    TXmlNode current = node;
    for (const QString &step : path.split(QLatin1Char('/'))) {
        if (current.IsNull())
            return current;
        const int bracket = step.indexOf(QLatin1Char('['));
        if (bracket < 0) {
            current = current.FindChild(step);
            continue;
        }
        const QString name = step.left(bracket);
        int wanted = step.mid(bracket + 1).chopped(1).toInt();
        TXmlNode found;
        for (int i = 0; i < current.ChildCount(); ++i)
            if (current.Child(i).NodeName() == name && wanted-- == 0) {
                found = current.Child(i);
                break;
            }
        current = found;
    }
    return current;
}

// Readable forms for gtest messages.
inline std::string S(const QString &text) { return text.toStdString(); }
inline std::string S(const QStringList &texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

inline QStringList Child_Names(const TXmlNode &node)
{
    QStringList names;
    for (int i = 0; i < node.ChildCount(); ++i)
        names << node.Child(i).NodeName();
    return names;
}

// One line per Operation: "<file name> <start> <bank type> read=<r> app=<GoToApp_After> [<protection>]",
// the file name without its folder.
inline QStringList Steps(const TXmlNode &operations)
{
    QStringList steps;
    for (int i = 0; i < operations.ChildCount(); ++i) {
        const TXmlNode op = operations.Child(i);
        const QString file = QFileInfo(op.FindChild(QStringLiteral("Ope_FileName")).Text()).fileName();
        steps << QStringLiteral("%1 %2 %3 read=%4 app=%5 [%6]")
                     .arg(file, op.FindChild(QStringLiteral("Ope_Start_Address")).Text(),
                          op.FindChild(QStringLiteral("Ope_Bank_Type")).Text(),
                          op.FindChild(QStringLiteral("Ope_Read_Back")).Text(),
                          op.FindChild(QStringLiteral("Ope_GoToApp_After")).Text(),
                          op.FindChild(QStringLiteral("Ope_Protection_Enabled")).Text());
    }
    return steps;
}

} // namespace update_test
