// The register map of the PROFINET / M-Bus and Modbus TCP / M-Bus editions.

#include "ede_test_util.h"
#include "app/project/project_values.h"
#include "export/profinet_map_file.h"

#include <QDir>

using ede_test::TProject;

namespace {

// Checks the list that assigns register ranges to M-Bus values. The fixture writes variable
// templates and a device list as XML; PROFINET_Map_Lines joins each device to its template by file
// name and hands out consecutive ranges to the rows that remain. The edition type decides how many
// registers a row takes. Templates and devices go into folders and files named by shared project
// state, so a TProject has to be alive before either is written. Export_PROFINET_Map_File puts the
// same lines into a file.
struct TVar
{
    const char *Frame, *Object_Type, *Options, *Description;
};

class ProfinetMap : public ::testing::Test
{
protected:
    // The four ON_Split texts are the fixed pieces of the object name. With the default device
    // they enclose the padded numbers: T, 05, _, 12, _, 007, _E gives T05_12_007_E. Values are
    // inserted without escaping, so test data must not contain markup.
    void Write_Template(TProject &p, const QString &name, const QList<TVar> &vars)
    {
        // The template folder is created first, as the file is written straight into it.
        QDir().mkpath(Template_Folder);
        QString xml = QStringLiteral("<Template><Device_Type><Type>1</Type></Device_Type><List_Variables>");
        for (const TVar &v : vars)
            xml += QStringLiteral("<Var><FrameNumber>%1</FrameNumber><ObjectType>%2</ObjectType><ON_Split1>T</ON_Split1>"
                                  "<ON_Split2>_</ON_Split2><ON_Split3>_</ON_Split3><ON_Split4>_E</ON_Split4>"
                                  "<Description>%3</Description><Units>95</Units><Options>%4</Options></Var>")
                       .arg(QLatin1String(v.Frame), QLatin1String(v.Object_Type), QLatin1String(v.Description),
                            QLatin1String(v.Options));
        p.Write(Template_Folder + QLatin1Char('/') + name, (xml + QStringLiteral("</List_Variables></Template>")).toUtf8());
    }
    // The ns and ident flags ask for the extra rows Node State and Identification Number; "0"
    // leaves them out. The defaults for the last three fields are one digit short or more in two
    // cases, so padding shows in the name.
    static QString Device(const char *templ, const char *idType, const char *id, const char *ns, const char *ident,
                          const char *msb = "5", const char *sst = "12", const char *third = "7")
    {
        return QStringLiteral("<Device><Template>%1</Template><ID_Type>%2</ID_Type><ID_MBus>%3</ID_MBus>"
                              "<Node_State>%4</Node_State><Identification_Number>%5</Identification_Number>"
                              "<MSB>%6</MSB><SST>%7</SST><Third_Field>%8</Third_Field></Device>")
            .arg(QLatin1String(templ), QLatin1String(idType), QLatin1String(id), QLatin1String(ns),
                 QLatin1String(ident), QLatin1String(msb), QLatin1String(sst), QLatin1String(third));
    }
    // Writes the complete device file, so a second call in one test replaces the first list.
    static void Write_Devices(TProject &p, const QString &devices)
    {
        p.Write(MBus_Custom_RV_File, (QStringLiteral("<Configuration_MBus_BACnet><List_Devices>") + devices
                                      + QStringLiteral("</List_Devices></Configuration_MBus_BACnet>"))
                                         .toUtf8());
    }
};

// Two of the five variables give no row: "state" has frame number 0, and "Skipped" differs from
// "Energy" in its object type 19. Neither uses registers, so Volume follows Energy directly. The
// options show in the last column: 1 gives Read/Write, 3 gives Read/Write* and 2 gives Read Only.
TEST_F(ProfinetMap, RangesFollowTheEditionsWidth)
{
    const QList<TVar> vars{{"0", "2", "0", "state"}, {"1", "2", "1", "Energy"}, {"1", "19", "1", "Skipped"},
                           {"2", "13", "3", "Volume"}, {"2", "23", "2", "Flow"}};
    // A row takes four registers for type 1002 and two for 1003. Counted from 0, Energy is row 2
    // and starts at 2 * 4 = 8 or 2 * 2 = 4.
    for (const int type : {1002, 1003}) {
        TProject p(type);
        Write_Template(p, QStringLiteral("Meter.xml"), vars);
        Write_Devices(p, Device("Meter.xml", "0", "7", "1", "1"));
        const QStringList lines = pnmap::PROFINET_Map_Lines(MBus_Custom_RV_File, Template_Folder, type);
        const QStringList expected4{
            QStringLiteral("Registers; ID Type; ID; Description;ReadWrite;"),
            QStringLiteral("0-3;Primary;7;Node State;Read Only;"),
            QStringLiteral("4-7;Primary;7;Identification Number;Read Only;"),
            QStringLiteral("8-11;Primary;7;T05_12_007_E, Energy;Read/Write;"),
            QStringLiteral("12-15;Primary;7;T05_12_007_E, Volume;Read/Write*;"),
            QStringLiteral("16-19;Primary;7;T05_12_007_E, Flow;Read Only;"),
        };
        QStringList expected = expected4;
        if (type == 1003)
            expected = {expected4[0], QStringLiteral("0-1;Primary;7;Node State;Read Only;"),
                        QStringLiteral("2-3;Primary;7;Identification Number;Read Only;"),
                        QStringLiteral("4-5;Primary;7;T05_12_007_E, Energy;Read/Write;"),
                        QStringLiteral("6-7;Primary;7;T05_12_007_E, Volume;Read/Write*;"),
                        QStringLiteral("8-9;Primary;7;T05_12_007_E, Flow;Read Only;")};
        EXPECT_EQ(lines, expected) << type;
    }
}

TEST_F(ProfinetMap, DevicesWithoutTemplateTakeNoRegisters)
{
    TProject p(1002);
    Write_Template(p, QStringLiteral("Meter.xml"), {{"1", "2", "0", "E"}});
    // Three ways to name a template: a file that does not exist, one that differs from Meter.xml
    // in case, and a path that leads out of the folder.
    Write_Devices(p, Device("Missing.xml", "0", "1", "1", "1") + Device("meter.XML", "1", "12345678", "0", "0", "", "1", "")
                         + Device("../Meter.xml", "0", "1", "0", "0"));
    // The third device names a file outside the template folder: refused.
    EXPECT_THROW(pnmap::PROFINET_Map_Lines(MBus_Custom_RV_File, Template_Folder, 1002), EProjectValueError);
    // The same list without the third device. The missing template is no error: its device is
    // passed over, although its flags ask for two extra rows.
    Write_Devices(p, Device("Missing.xml", "0", "1", "1", "1") + Device("meter.XML", "1", "12345678", "0", "0", "", "1", ""));
    const QStringList lines = pnmap::PROFINET_Map_Lines(MBus_Custom_RV_File, Template_Folder, 1002);
    // The range starts at 0, so the passed-over device has left no gap. Empty MSB and third field
    // are padded to 00 and 000, SST 1 to 01, and ID type 1 is shown as Secondary.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Registers; ID Type; ID; Description;ReadWrite;"),
                                  QStringLiteral("0-3;Secondary;12345678;T00_01_000_E, E;Read Only;")}));
}

TEST_F(ProfinetMap, PadLeftZeros)
{
    // The number is a minimum width: an empty text is filled up completely, and a longer one comes
    // back whole, since cutting it would change the object name.
    EXPECT_EQ(pnmap::Pad_Left_Zeros(QStringLiteral("5"), 2), QStringLiteral("05"));
    EXPECT_EQ(pnmap::Pad_Left_Zeros(QString(), 3), QStringLiteral("000"));
    EXPECT_EQ(pnmap::Pad_Left_Zeros(QStringLiteral("1234"), 3), QStringLiteral("1234"));
}

TEST_F(ProfinetMap, SeparatorInADescriptionIsRefusedAndNothingIsWritten)
{
    TProject p(1002);
    // The semicolon separates the columns, so this description would push the access text one
    // column to the right.
    Write_Template(p, QStringLiteral("Meter.xml"), {{"1", "2", "0", "Energy;kWh"}});
    Write_Devices(p, Device("Meter.xml", "0", "7", "0", "0"));
    p.Write(p.Output(), "old");
    EXPECT_THROW(Export_PROFINET_Map_File(p.Output()), EProjectValueError);
    // The exception has to come before the output is touched, or the earlier list would be lost.
    EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old"));
    // Without the device file: the header line only.
    QFile::remove(MBus_Custom_RV_File);
    // A missing device list is a valid empty one. The same path that was refused before is now
    // overwritten, and the line ends with CRLF.
    Export_PROFINET_Map_File(p.Output());
    EXPECT_EQ(TProject::Read(p.Output()), QByteArray("Registers; ID Type; ID; Description;ReadWrite;\r\n"));
}

} // namespace
