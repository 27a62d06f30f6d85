/*
 * Turns the enabled rows of the trap file into the text of an SNMP module and saves it.
 * Collect_MIB_Objects fills state that outlives the call: the two name lists and MIB_Int_Flags.
 * MIB_Lines reads that state, gives each row a unique object name and lays out the object tree,
 * and Write_MIB_File stores the result. A row's index ties it all together: it selects the name
 * and the flag, and index + 1 is the last number of the object's identifier. Collection therefore
 * has to come before writing, and Export_MIB_File keeps that order after the user has chosen a
 * file.
 */
#include "export/mib_file.h"

#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "export/export_file.h"
#include "export/maker_identity.h"
#include "platform/rtl/stringlist.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <QSet>
#include <vector>

namespace mib {

std::array<uint8_t, 512> MIB_Int_Flags{};

namespace {

// Names the module defines or imports whatever the rows hold; an object
// named from a description must not take one of them.
const char *const Fixed_Descriptors[] = {
    "identity", "brenlo", "gateway", "application", "data", "hellostring", "countin", "countout",
    "bufferin", "bufferinval", "bufferout", "bufferoutval", "traps", "trapsval", "enterprises",
};

// Appends the descriptions of the enabled rows to names and records each row's type at the same
// index, shifted by flagBase. The third enabled write row has index 2, so its flag is at 256 + 2 =
// 258.
void Collect_List(const TXmlNode &list, const QString &fileName, const QString &listName, TStringList &names,
                  int flagBase)
{
    // A trap file without this section counts as one with an empty list, not as an error.
    if (list.IsNull())
        return;
    for (int i = 0; i < list.ChildCount(); ++i) {
        const TXmlNode row = list.Child(i);
        // Disabled rows are skipped before anything is counted, so object numbers follow the
        // enabled rows: with Y, N, Y the third row becomes object 2. Enabling a row in the middle
        // renumbers those after it.
        if (!row.HasAttribute(QStringLiteral("Enable"))
            || row.Attribute(QStringLiteral("Enable")).toUpper() != QLatin1String("Y"))
            continue;
        // The converter serves 256 rows per list, and the flags hold as many.
        if (names.Count() == MIB_Rows_Per_List)
            throw EProjectValueError(Project_Value_Message(
                fileName, listName, QStringLiteral("Enable"),
                QStringLiteral("more than %1 enabled rows; the converter serves at most %1").arg(MIB_Rows_Per_List)));
        // A row without a Type is not refused; it becomes an OCTET STRING object.
        const bool isInt = row.AttributeDef(QStringLiteral("Type"), QString()).toUpper() == QLatin1String("INT");
        // Has to run before Add, while Count() is still the index the name is about to take. The
        // limit check above keeps that index at 255 or less; a 257th read row would otherwise
        // overwrite the flag of the first write row.
        MIB_Int_Flags[std::size_t(flagBase + names.Count())] = isInt ? 1 : 0;
        names.Add(row.AttributeDef(QStringLiteral("Description"), QString()));
    }
}

// The description as the text of a DESCRIPTION clause: a double quote would
// end the string, a line break would leave the clause's line, and MIB
// strings are ASCII - a letter with a mark keeps its base letter ("é" ->
// "e"), any other character outside ASCII becomes "?".
QString Description_Text(const QString &description)
{
    // The compatibility decomposition splits an accented letter into base letter and mark, and
    // also turns characters such as a superscript two into a plain "2". The degree sign has no
    // decomposition, so "20 °C" ends as "20 ?C".
    const QString decomposed = description.normalized(QString::NormalizationForm_KD);
    QString text;
    text.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const ushort u = c.unicode();
        // Marks have to be dropped before the range tests below, or the accent split off from "é"
        // would come out as an extra "?".
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (u == '"')
            text += QLatin1Char('\'');
        else if (u < 0x20 || u == 0x7F)
            text += QLatin1Char(' ');
        else if (u > 0x7E)
            text += QLatin1Char('?');
        else
            text += c;
    }
    return text;
}

// Descriptors in use, compared regardless of case: compilers take names that
// differ only in case for the same one.
class TDescriptors
{
public:
    // Both methods fold the case themselves, so callers pass names as they will be written.
    bool Has(const QString &name) const { return FUsed.contains(name.toLower()); }
    void Add(const QString &name) { FUsed.insert(name.toLower()); }
    // The base itself, or the base followed by 2, 3, ... when it is taken.
    QString Unique(const QString &base)
    {
        // The name returned is already reserved, so asking twice for "temp" gives "temp" and then
        // "temp2". Since case is ignored, "roomtemp" after "roomTemp" becomes "roomtemp2".
        QString candidate = base;
        for (int n = 2; Has(candidate); ++n) {
            const QString suffix = QString::number(n);
            // The base is shortened to make room for the number, which keeps the result within 64
            // characters: a base of 64 characters keeps its first 63 and gets "2".
            candidate = base.left(64 - suffix.size()) + suffix;
        }
        Add(candidate);
        return candidate;
    }

private:
    QSet<QString> FUsed;
};

struct TMIB_Item
{
    QString Name;
    // Kept as read from the file; Description_Text is applied when the line is put together.
    QString Description;
    bool Is_Int = false;
};

// The names of the items of one list: a row without a usable description
// takes the fallback name + its number (reserved beforehand), any other the
// descriptor made from its description, made unique.
std::vector<TMIB_Item> Name_Items(const TStringList &names, int flagBase, const QString &fallback,
                                  TDescriptors &used)
{
    std::vector<TMIB_Item> items(std::size_t(names.Count()));
    for (int i = 0; i < names.Count(); ++i) {
        TMIB_Item &item = items[std::size_t(i)];
        item.Description = names[i];
        // The same index rule as in Collect_List, so flagBase has to be the one the list was
        // collected with.
        item.Is_Int = MIB_Int_Flags[std::size_t(flagBase + i)] == 1;
    }
    // Names are given in row order: of two rows called "Temp" the first gets "temp" and the second
    // "temp2". Swapping the rows swaps the names.
    for (int i = 0; i < names.Count(); ++i) {
        TMIB_Item &item = items[std::size_t(i)];
        // The reservation in MIB_Lines makes the same call on the same text, so both agree on
        // which rows take the fallback name. A change to one test has to be made to the other.
        const QString derived = Mib_Descriptor_From(item.Description);
        if (!derived.isEmpty())
            item.Name = used.Unique(derived);
        else
            item.Name = fallback + QString::number(i + 1); // reserved for this item beforehand
    }
    return items;
}

} // namespace

void Collect_MIB_Objects(const QString &trapFile)
{
    // The lists are reached through pointers, so they must exist before they are cleared.
    Create_MIB_Lists();
    MIB_Read_Names->Clear();
    MIB_Write_Names->Clear();
    // Names and flags are reset before the file is looked for; otherwise a missing file would
    // leave the rows of the previous collection in place.
    MIB_Int_Flags.fill(0);
    if (trapFile.isEmpty() || !QFileInfo::exists(trapFile))
        return;
    TXmlDocument doc;
    doc.LoadFromFile(trapFile);
    Check_Table_Root(doc, trapFile);
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return;
    // The two lists use separate halves of the flags, from 0 and from 256. If the write list
    // raises an error, the read names are already filled, so the state is partial and must not be
    // written out.
    Collect_List(root.FindChild(QStringLiteral("SNMP_Trap_Read")), trapFile, QStringLiteral("SNMP_Trap_Read"),
                 *MIB_Read_Names, 0);
    Collect_List(root.FindChild(QStringLiteral("SNMP_Trap_Write")), trapFile, QStringLiteral("SNMP_Trap_Write"),
                 *MIB_Write_Names, MIB_Rows_Per_List);
}

// Cuts the text into runs of ASCII letters and digits in one pass, then joins them. "CO2 level"
// gives "co2Level" and "2nd floor" gives "v2ndFloor". The result can repeat or equal a reserved
// name; TDescriptors::Unique settles that.
QString Mib_Descriptor_From(const QString &description)
{
    QStringList words;
    QString word;
    // A letter with a mark counts as its base letter.
    for (const QChar c : description.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const ushort u = c.unicode();
        // The ranges are spelled out because Qt's own letter test also accepts other alphabets. A
        // description written wholly in Greek letters has no run here and gives an empty result.
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (alnum) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    // The last run has no separator behind it to close it.
    if (!word.isEmpty())
        words << word;
    QString name;
    for (int i = 0; i < words.size(); ++i) {
        // A descriptor starts with a small letter. A first word in capitals is lowered whole
        // ("PRESSURE" to "pressure"), while a mixed one loses just its first capital. Later words
        // keep their remaining letters, so "Temp OUT" becomes "tempOUT".
        QString w = words[i];
        if (i == 0)
            w = w == w.toUpper() ? w.toLower() : w.left(1).toLower() + w.mid(1);
        else
            w = w.left(1).toUpper() + w.mid(1);
        name += w;
    }
    // The prefix goes in before the cut, so that it counts towards the 64 characters.
    if (!name.isEmpty() && name[0].isDigit())
        name.prepend(QLatin1Char('v'));
    return name.left(64);
}

QStringList MIB_Lines()
{
    Create_MIB_Lists();
    QStringList lines;
    // The dates are constants, so the same rows give the same lines on each export. The
    // identifiers nest from here on: read row 3 ends up at enterprises.51966.1.1.1.4.9.3, write
    // row 3 at enterprises.51966.1.1.1.5.9.3 and the notification of read row 3 at
    // enterprises.51966.1.1.2.1.3.
    lines << QStringLiteral("GATEWAY DEFINITIONS ::= BEGIN") << QStringLiteral("IMPORTS")
          << QStringLiteral("       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE")
          << QStringLiteral("         FROM SNMPv2-SMI") << QStringLiteral("         DisplayString, TimeStamp")
          << QStringLiteral("         FROM SNMPv2-TC") << QStringLiteral("         enterprises")
          << QStringLiteral("         FROM RFC1155-SMI;") << QString()
          << QStringLiteral("identity MODULE-IDENTITY")
          << QStringLiteral("    LAST-UPDATED \"201701310000Z\"")
          << QStringLiteral("    ORGANIZATION \"%1\"").arg(QLatin1String(maker::Name))
          << QStringLiteral("    CONTACT-INFO")
          << QStringLiteral("\t \"%1").arg(QLatin1String(maker::Street))
          << QStringLiteral("    %1").arg(QLatin1String(maker::Postal_Town))
          << QStringLiteral("    %1").arg(QLatin1String(maker::Country))
          << QStringLiteral("    email:    %1\"").arg(QLatin1String(maker::Mail_Domain))
          << QStringLiteral("    DESCRIPTION") << QStringLiteral("\t\"MIB objects for agent module \"")
          << QStringLiteral("    REVISION     \"201701310000Z\"") << QStringLiteral("    DESCRIPTION")
          << QStringLiteral("\t\"Corrected notification \"") << QStringLiteral("    REVISION     \"200202060000Z\"")
          << QStringLiteral("    DESCRIPTION") << QStringLiteral("\t\"First draft\"")
          << QStringLiteral("    ::= { brenlo 2 }")
          << QStringLiteral("brenlo          OBJECT IDENTIFIER ::= { enterprises %1 }").arg(maker::Enterprise_Number)
          << QStringLiteral("gateway OBJECT IDENTIFIER::= { brenlo 1 }")
          << QStringLiteral("application OBJECT IDENTIFIER::= { gateway 1 }")
          << QStringLiteral("data OBJECT IDENTIFIER::= { application 1 }")
          << QStringLiteral("hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  "
                            "DESCRIPTION \"\" ::= { data 1}")
          << QStringLiteral("countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  "
                            "DESCRIPTION \"\" ::= { data 2}")
          << QStringLiteral("countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  "
                            "DESCRIPTION \"\" ::= { data 3}")
          << QStringLiteral("bufferin OBJECT IDENTIFIER::= { data 4 }");

    // Every name the module holds besides the rows' objects is reserved first,
    // so an object named from its description never takes one of them.
    TDescriptors used;
    for (const char *name : Fixed_Descriptors)
        used.Add(QLatin1String(name));
    for (int k = 1; k <= 8; ++k) {
        used.Add(QStringLiteral("bufferinblk%1").arg(k));
        used.Add(QStringLiteral("bufferoutblk%1").arg(k));
    }
    for (int i = 1; i <= MIB_Read_Names->Count(); ++i)
        used.Add(QStringLiteral("trapval%1").arg(i));
    // Fallback names are reserved just for the rows that need them. If row 1 is called
    // "bufferinval2" and row 2 has no usable description, row 2 keeps "bufferinval2" and row 1
    // becomes "bufferinval22".
    for (int i = 0; i < MIB_Read_Names->Count(); ++i)
        if (Mib_Descriptor_From(MIB_Read_Names->Strings(i)).isEmpty())
            used.Add(QStringLiteral("bufferinval%1").arg(i + 1));
    // Reserved before the read rows are named, because a read description could spell one of these
    // names too.
    for (int i = 0; i < MIB_Write_Names->Count(); ++i)
        if (Mib_Descriptor_From(MIB_Write_Names->Strings(i)).isEmpty())
            used.Add(QStringLiteral("bufferoutval%1").arg(i + 1));
    // Reads and writes share one set of names and reads go first: "Setpoint" in both lists gives
    // "setpoint" for the read object and "setpoint2" for the write object.
    const std::vector<TMIB_Item> reads = Name_Items(*MIB_Read_Names, 0, QStringLiteral("bufferinval"), used);
    const std::vector<TMIB_Item> writes =
        Name_Items(*MIB_Write_Names, MIB_Rows_Per_List, QStringLiteral("bufferoutval"), used);

    const QString RI = QStringLiteral(" OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"");
    const QString RS =
        QStringLiteral(" OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION \"");
    const QString RE = QStringLiteral("\" ::= { bufferinval ");
    const QString WI = QStringLiteral(" OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current DESCRIPTION \"");
    const QString WS =
        QStringLiteral(" OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION \"");
    const QString WE = QStringLiteral("\" ::= { bufferoutval ");
    const QString NE = QStringLiteral("\" ::= { trapsval ");
    const QString Z = QStringLiteral(" }");

    for (int k = 1; k <= 8; ++k)
        lines << QStringLiteral("bufferinblk%1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current "
                                "DESCRIPTION \"data block n.%1\" ::= { bufferin %1 }")
                     .arg(k);
    // The eight data blocks take numbers 1 to 8 below bufferin, so the single values hang below
    // number 9. The write side has the same layout.
    lines << QStringLiteral(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }");
    // Descriptions are joined with + and not filled in through arg, so a "%1" inside a description
    // stays plain text.
    for (std::size_t i = 0; i < reads.size(); ++i)
        lines << reads[i].Name + (reads[i].Is_Int ? RI : RS) + Description_Text(reads[i].Description) + RE
                     + QString::number(i + 1) + Z;
    lines << QStringLiteral("bufferout OBJECT IDENTIFIER::= { data 5 }");
    for (int k = 1; k <= 8; ++k)
        lines << QStringLiteral("bufferoutblk%1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current "
                                "DESCRIPTION \"data block n.%1\" ::= { bufferout %1 }")
                     .arg(k);
    lines << QStringLiteral(" bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }");
    for (std::size_t i = 0; i < writes.size(); ++i)
        lines << writes[i].Name + (writes[i].Is_Int ? WI : WS) + Description_Text(writes[i].Description) + WE
                     + QString::number(i + 1) + Z;
    lines << QStringLiteral("traps OBJECT IDENTIFIER::= { application 2 }")
          << QStringLiteral(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
    // A notification names the object whose value it reports.
    for (std::size_t i = 0; i < reads.size(); ++i)
        lines << QStringLiteral("trapval%1 NOTIFICATION-TYPE OBJECTS { %2 } STATUS current DESCRIPTION \"")
                         .arg(i + 1)
                         .arg(reads[i].Name)
                     + Description_Text(reads[i].Description) + NE + QString::number(i + 1) + Z;
    lines << QStringLiteral("END");
    return lines;
}

void Write_MIB_File(const QString &fileName)
{
    // All lines and bytes are ready before the writer is called, so an error while building them
    // leaves an existing file as it was.
    exportfile::Write_Whole_File(fileName, exportfile::Ansi_CRLF_Bytes(MIB_Lines()));
}

bool Export_MIB_File(IFileDialogService &dialogs, IMessageBoxService &boxes, const TFileDialogOptions &saveMIB)
{
    // The caller's options are const, so the folder is set in a copy.
    TFileDialogOptions options = saveMIB;
    options.InitialDir = Project_Folder;
    const TFileDialogResult chosen = dialogs.Save(options);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return false;
    if (!exportfile::May_Write(boxes, chosen.FileName, Lang_Text(1916)))
        return false;
    // Collected afresh for each export, so the module follows the trap file on disk. A bad trap
    // file raises here, before the chosen file is touched.
    Collect_MIB_Objects(SNMP_Trap_File);
    Write_MIB_File(chosen.FileName);
    // Failures leave as exceptions; false is returned just when the dialog or the replace question
    // ends the step.
    return true;
}

} // namespace mib
