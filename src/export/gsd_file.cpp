/*
 * Builds the text of a PROFIBUS device description from two byte counts and leads the user through
 * saving it. Create_GSD_File reads the counts from the project's ParGen file, lets the user choose
 * a name, and hands both to Write_GSD_File, which encodes the lines of GSD_Lines and writes them.
 * The counts set the length keywords, the number of modules and the slot list, while the rest of
 * the sheet is fixed text. All questions come before the write, so a refusal leaves the disk as it
 * was.
 */
#include "export/gsd_file.h"

#include "app/project/project_values.h"

#include "app/project/pargen_file.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "export/export_file.h"
#include "export/maker_identity.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <algorithm>

namespace gsd {

namespace {

// A full module has the length byte 0x3F, which is 64 - 1, so this size and the literal in the
// module list belong together.
constexpr int Module_Bytes = 64;

// Makes a three-line heading in which `length` counts the whole line, semicolon included. For
// "User-Prm-Data" and 79 the middle line starts with 6 + 13 + 1 = 20 characters and gets 59 equals
// signs. The lower bound of 0 keeps the fill count from going negative for a long title, whose
// line is then simply longer than the rules.
QStringList Section_Head(const QString &title, int length)
{
    const QString rule = QLatin1Char(';') + QString(length - 1, QLatin1Char('='));
    QString middle = QStringLiteral(";==== ") + title + QLatin1Char(' ');
    middle += QString(std::max(0, length - int(middle.size())), QLatin1Char('='));
    return {rule, middle, rule};
}

// Gives a line of 3 + 81 + 1 = 85 characters as long as the content has at most 81. Longer content
// is not cut; it pushes the closing star to the right.
QString Framed(const QString &content)
{
    return QStringLiteral(";* ") + content.leftJustified(81, QLatin1Char(' ')) + QLatin1Char('*');
}

// Rounds up to whole modules: 64 bytes need 1, 65 need 2, and zero or a negative length needs
// none. The sum is made in 64 bits because adding 63 to a length near the int limit would
// overflow.
int Module_Count(int length)
{
    return length <= 0 ? 0 : int((qint64(length) + Module_Bytes - 1) / Module_Bytes);
}

// Pads to at least two digits, so 10 becomes "0A".
QString Hex2(int v)
{
    return QString::number(v, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

// Input and output are named from the master's side: what the converter sends out is the master's
// input. That is why outLength feeds the DI modules and Max_Input_Len, and inLength the DO modules
// and Max_Output_Len.
QStringList GSD_Lines(int outLength, int inLength)
{
    const int diCount = Module_Count(outLength);
    const int doCount = Module_Count(inLength);
    const int maxModule = diCount + doCount;
    const QString vendor = QLatin1String(maker::Name);

    QStringList l;
    l << QStringLiteral(";")
      << QStringLiteral(";********************** BACnet / PROFIBUS Slave - Converter *************************");
    const QString rule(80, QLatin1Char('='));
    l << Framed(rule) << Framed(QString()) << Framed(QStringLiteral("Vendor: ") + vendor)
      << Framed(QLatin1String(maker::Street)) << Framed(QLatin1String(maker::Postal_Town))
      << Framed(QLatin1String(maker::Province_Country)) << Framed(QStringLiteral("Tel. : ") + QLatin1String(maker::Phone))
      << Framed(QStringLiteral("FAX. : ") + QLatin1String(maker::Fax))
      << Framed(QStringLiteral("eMail: ") + QLatin1String(maker::Mail)) << Framed(QString()) << Framed(rule)
      << Framed(QString()) << Framed(QStringLiteral("Function:       BACnet / PROFIBUS Slave - Converter"))
      << Framed(QString()) << Framed(QString()) << Framed(QStringLiteral("Order Number : GT52218-A1"))
      << Framed(QString()) << Framed(QString());
    l << QLatin1Char(';') + QString(84, QLatin1Char('*'));
    l << QString() << QString() << QStringLiteral("#Profibus_DP") << QString() << QString();

    l << Section_Head(QStringLiteral("Prm-Text-Def-List"), 85) << QString();
    l << QStringLiteral("PrmText=1") << QStringLiteral("Text(0)=\"disable\"") << QStringLiteral("Text(1)=\"enable\"")
      << QStringLiteral("EndPrmText") << QString();
    l << QStringLiteral("PrmText  = 2") << QStringLiteral("Text(0)  = \"clock up\"")
      << QStringLiteral("Text(1)  = \"clock down\"") << QStringLiteral("EndPrmText") << QString();
    l << QStringLiteral("PrmText  = 3");
    // Gives Text(1) = "10" up to Text(5) = "50". The indexes have to cover the range 1-5 of
    // ExtUserPrmData=5 below, which shows its values through this text list.
    for (int i = 1; i <= 5; ++i)
        l << QStringLiteral("Text(%1)  = \"%2\"").arg(i).arg(i * 10);
    l << QStringLiteral("EndPrmText") << QString() << QString();

    l << Section_Head(QStringLiteral("Ext-User-Prm-Data-Def-List"), 86) << QString();
    // Each row becomes one definition block. The number in Prm_Text_Ref has to be that of a
    // PrmText block written above; a null reference leaves the line out, and the value is then
    // shown as a plain number.
    const struct
    {
        const char *Definition, *Data, *Reference;
    } definitions[] = {
        {"ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", nullptr},
        {"ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1"},
        {"ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1"},
        {"ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2"},
        {"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3"},
        {"ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", nullptr},
        {"ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", nullptr},
    };
    for (const auto &d : definitions) {
        l << QLatin1String(d.Definition) << QLatin1String(d.Data);
        if (d.Reference)
            l << QLatin1String(d.Reference);
        l << QStringLiteral("EndExtUserPrmData") << QString();
    }
    l << QString();

    l << Section_Head(QStringLiteral("General DP Keywords"), 86) << QString();
    l << QStringLiteral("GSD_Revision = 5") << QStringLiteral("Vendor_Name = \"%1\"").arg(vendor)
      << QStringLiteral("Model_Name = \"GT52218\"") << QStringLiteral("Revision = \"1.00\"")
      << QStringLiteral("Ident_Number = 0x") + QString::number(maker::PROFIBUS_Ident_Number, 16).toUpper().rightJustified(4, QLatin1Char('0'))
      << QStringLiteral("Protocol_Ident = 0") << QStringLiteral("Station_Type = 0") << QStringLiteral("FMS_supp = 0")
      << QStringLiteral("Hardware_Release = \"V1.00\"") << QStringLiteral("Software_Release = \"V1.00\"")
      << QStringLiteral("Redundancy = 0") << QStringLiteral("Repeater_Ctrl_Sig = 2") << QStringLiteral("24V_Pins = 0")
      << QString() << QString();

    l << Section_Head(QStringLiteral("Supported baudrates"), 79) << QString();
    // The ten rates here and in the response time table below have to stay the same, since every
    // supported rate needs its own MaxTsdr line.
    for (const char *rate : {"9.6", "19.2", "45.45", "93.75", "187.5", "500", "1.5M", "3M", "6M", "12M"})
        l << QLatin1String(rate) + QStringLiteral("_supp = 1");
    l << QString();
    const std::pair<const char *, int> tsdr[] = {{"9.6", 15}, {"19.2", 15}, {"45.45", 15}, {"93.75", 15}, {"187.5", 15},
                                                 {"500", 15}, {"1.5M", 20}, {"3M", 35},    {"6M", 50},    {"12M", 95}};
    for (const auto &[rate, value] : tsdr)
        l << QStringLiteral("MaxTsdr_") + QLatin1String(rate) + QLatin1Char('=') + QString::number(value);
    l << QString() << QString();

    l << Section_Head(QStringLiteral("Slave specific values"), 79) << QString();
    // Max_Module and the three data lengths follow the arguments. With 100 bytes out and 10 in
    // they are 2 + 1 = 3 modules, input 100, output 10 and data 110; the last sum is widened to 64
    // bits so that two large counts cannot overflow.
    l << QStringLiteral("OrderNumber=\"GT52218\"") << QStringLiteral("Slave_Family = 9@%1@GT52218").arg(vendor)
      << QStringLiteral("Implementation_Type = \"VPC3+\"")
      << QStringLiteral("Info_Text=\"%1: BACnet / PROFIBUS Slave - Converter\"").arg(vendor)
      << QStringLiteral("Bitmap_Device = \"DPV0_1N\"") << QStringLiteral("Bitmap_SF=\"DPV0_1S\"") << QString()
      << QStringLiteral("Freeze_Mode_supp=1") << QStringLiteral("Sync_Mode_supp=1") << QStringLiteral("Fail_Safe=1")
      << QStringLiteral("Auto_Baud_supp=1") << QStringLiteral("Set_Slave_Add_supp=0") << QString()
      << QStringLiteral("Min_Slave_Intervall=6") << QString() << QStringLiteral("Modular_Station=1")
      << QStringLiteral("Max_Module=%1").arg(maxModule) << QStringLiteral("Modul_Offset=1")
      << QStringLiteral("Max_Input_Len=%1").arg(outLength) << QStringLiteral("Max_Output_Len=%1").arg(inLength)
      << QStringLiteral("Max_Data_Len=%1").arg(qint64(outLength) + inLength)
      << QStringLiteral("Max_Diag_Data_Len=15") << QString() << QStringLiteral("WD_Base_1ms_supp = 1")
      << QStringLiteral("Publisher_supp = 1") << QString();

    l << Section_Head(QStringLiteral("User-Prm-Data"), 79) << QString() << QStringLiteral("Max_User_Prm_Data_Len = 12")
      << QStringLiteral("Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00") << QString();

    l << Section_Head(QStringLiteral("Modulstatus"), 79) << QString();
    // Each slot takes the next pair of bits: slot 1 gets 24 - 25 and slot 2 gets 26 - 27.
    for (int slot = 1; slot <= 2; ++slot)
        l << QStringLiteral("Unit_Diag_Area = %1 - %2").arg(22 + 2 * slot).arg(23 + 2 * slot)
          << QStringLiteral("Value(1)= \"Slot %1: Module error\"").arg(slot)
          << QStringLiteral("Value(2)= \"Slot %1: Wrong module\"").arg(slot)
          << QStringLiteral("Value(3)= \"Slot %1: No module\"").arg(slot) << QStringLiteral("Unit_Diag_Area_End");
    l << QString() << QString();

    l << Section_Head(QStringLiteral("Module-Definition-List"), 79) << QString();
    // Counts on across both calls of the lambda, so the first DO module follows the last DI module
    // and no number occurs twice.
    int number = 0;
    // Every module but the last is full, and the last takes what remains. A length of 130 gives
    // three modules of 64, 64 and 130 - 128 = 2 bytes, with length bytes 0x3F, 0x3F and 0x01. At
    // exactly 128 the second of two modules is full as well. A count of 0 writes nothing.
    const auto modules = [&](int count, int length, const char *kind, const char *code) {
        for (int m = 0; m < count; ++m) {
            ++number;
            const int bytes = m + 1 < count ? Module_Bytes : length - Module_Bytes * (count - 1);
            const QString lengthByte = bytes == Module_Bytes ? QStringLiteral("0x3F") : QStringLiteral("0x") + Hex2(bytes - 1);
            // Each single arg fills the lowest place still open, and the last call fills the
            // remaining three together. The first full DI module reads: DI (PORT1), then
            // 0x42,0x3F,0x00,0x01.
            l << QStringLiteral("Module=\"%1  (PORT%2)    \" %3,%4,0x00,0x%5")
                     .arg(QLatin1String(kind))
                     .arg(number)
                     .arg(QLatin1String(code), lengthByte, Hex2(number))
              << QString::number(number) << QStringLiteral("EndModule");
        }
    };
    // DI has to come before DO, because the running number sets the port number and the slot of
    // each module.
    modules(diCount, outLength, "DI", "0x42");
    modules(doCount, inLength, "DO", "0x82");
    l << QString() << QString() << QString();

    l << QStringLiteral("SlotDefinition");
    // One arg replaces all four places, so slot 2 is named "Slot 2" and has module 2 both as its
    // preset and as its only permitted module. This relies on the modules being numbered from 1 to
    // maxModule without a gap.
    for (int i = 1; i <= maxModule; ++i)
        l << QStringLiteral("Slot(%1) = \"Slot %1\" %1 %1").arg(i);
    l << QStringLiteral("EndSlotDefinition") << QString() << QString() << QString() << QString();
    return l;
}

void Write_GSD_File(const QString &fileName, int outLength, int inLength)
{
    exportfile::Write_Whole_File(fileName, exportfile::Ansi_CRLF_Bytes(GSD_Lines(outLength, inLength)));
}

bool Create_GSD_File(IFileDialogService &dialogs, IMessageBoxService &boxes)
{
    if (ParGen_File.isEmpty() || !QFileInfo::exists(ParGen_File)) {
        boxes.Show(Lang_Text(535), QStringLiteral("Error"), TMsgIcon::Error, TMsgButtons::OK);
        return false;
    }
    // A file the dialog would not load is refused here in its words.
    Check_ParGen_Loads(ParGen_File, Converter_Type);
    // The document is declared before the reader that holds a pointer to it, so it is destroyed
    // after that reader.
    TXmlDocument doc;
    doc.LoadFromFile(ParGen_File);
    const TParGenFile pargen(&doc, ParGen_File, Converter_Type);
    // The lengths the image holds, by the same field rules.
    const int inLength = static_cast<int>(pargen.U32("PROFIBUS_SLAVE_NB_IN", 0));
    // The fallback of 0 leads to no modules for that direction.
    const int outLength = static_cast<int>(pargen.U32("PROFIBUS_SLAVE_NB_OUT", 0));

    TFileDialogOptions options;
    options.InitialDir = Project_Folder;
    options.Filter = QStringLiteral("Generic Station Description (*.gsd)|*.gsd");
    const TFileDialogResult chosen = dialogs.Save(options);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return false;
    // The extension is added before the check for an existing file, so the question concerns the
    // file that will really be written: "plant" is checked as "plant.gsd".
    const QString fileName = exportfile::With_Extension(chosen.FileName, QStringLiteral(".gsd"));
    if (!exportfile::May_Write(boxes, fileName, Lang_Text(534)))
        return false;
    // Errors of the write pass through to the caller, so true is returned only after the file is
    // in place.
    Write_GSD_File(fileName, outLength, inLength);
    return true;
}

} // namespace gsd
