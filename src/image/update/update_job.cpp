/*
 * Turns a converter type, the typed device address and the four transfer choices into what an
 * updater program takes: an XML job document or a command line. Updater_Action sorts the type into
 * a form, and the constant tables give its identity codes and firmware names. Build_Update_Job
 * writes the root settings, then the protections, then the operations, picking one of three step
 * layouts and adding an ESP32 part where the type has one. A layout fills a TStep, and Add_Step
 * turns it into XML. The paths come from the shared folder and file variables, which must be set
 * beforehand; nothing is written to disk here.
 */
#include "image/update/update_job.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// ---- identity codes of the boards ----------------------------------------------------------
//
// Each board variant answers the updater with its hardware identity; a job step
// lists the identities it may be written to. The numbers follow one pattern:
// the hardware number of the edition followed by one hex digit for the variant
// (A: BACnet/IP, B: BACnet MS/TP, C/D: the K64 board's IP/MS/TP, E/F: the R918
// boards of the wired M-Bus edition, A..E: the five variants of a special edition).

struct TCodePair
{
    const char *IP;
    const char *MSTP;
};

struct TEditionCodes
{
    // Find_Pair compares this for equality and stops at the first match, so rows may stand in any
    // order but a type must not appear twice.
    int Type;
    TCodePair Board;
};

constexpr TEditionCodes Board_Codes[] = {
    {0, {"0x52214A", "0x52214B"}},    {2, {"0x52215A", "0x52215B"}},    {3, {"0x52216A", "0x52216B"}},
    {4, {"0x52217A", "0x52217B"}},    {6, {"0x52218A", "0x52218B"}},    {7, {"0x52219A", "0x52219B"}},
    {8, {"0x52220A", "0x52220B"}},    {11, {"0x52223A", "0x52223B"}},   {12, {"0x52224A", "0x52224B"}},
    {15, {"0x52227A", "0x52227B"}},   {16, {"0x52232A", "0x52232B"}},   {2016, {"0x52232E", "0x52232F"}},
    {17, {"0x52228A", "0x52228B"}},   {19, {"0x52212A", "0x52212B"}},
};

// A type for which Has_K64 is true needs a row both here and in Board_Codes, because
// Add_Table_Edition_Steps uses both lookups without a null test.
constexpr TEditionCodes K64_Codes[] = {
    {0, {"0x52214C", "0x52214D"}},
    {3, {"0x52216C", "0x52216D"}},
};

constexpr const char *Gen1_Board_Code = "0x52210A";
// These two are used together: the steps for this board carry both codes joined in one list, and
// Add_Protections adds them as two separate entries.
constexpr const char *Gen1_R918_Codes[2] = {"0x52210E", "0x52210F"};
constexpr const char *Wireless_Codes[4] = {"0x52211A", "0x52211B", "0x52211C", "0x52211D"};

struct TVariantCodes
{
    int Type;
    // The position is the variant index from Special_Variant, 0 to 4. Type 1002 with variant 2,
    // for example, has the code 0x52231C.
    const char *Codes[5];
};

constexpr TVariantCodes Special_Codes[] = {
    {1001, {"0x52229A", "0x52229B", "0x52229C", "0x52229D", "0x52229E"}},
    {1002, {"0x52231A", "0x52231B", "0x52231C", "0x52231D", "0x52231E"}},
    {1003, {"0x52230A", "0x52230B", "0x52230C", "0x52230D", "0x52230E"}},
};

// Taking the array by reference lets the compiler deduce N, so the loop covers the whole table
// when rows are added. The result points into the constant table and stays valid for the whole
// run.
template <std::size_t N>
const TCodePair *Find_Pair(const TEditionCodes (&table)[N], int type)
{
    for (const TEditionCodes &e : table)
        if (e.Type == type)
            return &e.Board;
    // A miss is an ordinary answer: Add_Protections uses it to tell whether a type has board codes
    // at all and whether it has a second, K64 pair.
    return nullptr;
}

QString For_BACnet_Type(const TCodePair &pair, int bacnetType)
{
    // The value 1 picks MS/TP and anything else falls back to IP. For the pair of type 4, 1 gives
    // 0x52217B while 0 or 2 gives 0x52217A.
    return QLatin1String(bacnetType == 1 ? pair.MSTP : pair.IP);
}

// ---- firmware files ---------------------------------------------------------------------

struct TFirmware
{
    int Type;
    const char *File;
};

// Firmware for the types that are updated by a job file. Types 16 and 2016 share one file although
// their identity codes differ, so the file name alone does not identify the board.
constexpr TFirmware Job_Firmware[] = {
    {0, "sim52214.sim"},  {2, "sim52215.sim"},  {3, "sim52216.sim"},    {4, "sim52217.sim"},
    {6, "sim52218.sim"},  {7, "sim52219.sim"},  {8, "sim52220.sim"},    {11, "sim52223.sim"},
    {12, "sim52224.sim"}, {15, "sim52227.sim"}, {16, "sim52232.sim"},   {2016, "sim52232.sim"},
    {17, "sim52228.sim"}, {19, "sim52212.sim"}, {21, "sim52211.sim"},
    // the M-Bus and special editions
    {20, "sim52210.sim"}, {1001, "sim52229.sim"}, {1002, "sim52231.sim"}, {1003, "sim52230.sim"},
};

// Firmware for the types updated through a command line. It is kept apart from Job_Firmware
// because Updater_Command_Line searches this table and the job layouts search the other one.
constexpr TFirmware Command_Firmware[] = {
    {9, "sim52221.sim"}, {10, "sim52222.sim"}, {13, "sim52225.sim"}, {14, "sim52226.sim"}, {18, "sim52213.sim"},
};

template <std::size_t N>
QString Find_Firmware(const TFirmware (&table)[N], int type)
{
    for (const TFirmware &f : table)
        if (f.Type == type)
            return QLatin1String(f.File);
    // An unknown type gives an empty name, which Firmware_Path would turn into the bare folder and
    // a slash. A type routed to a layout or command line that looks its file up here therefore
    // needs a row in the matching table.
    return QString();
}

QString Firmware_Path(const QString &file) { return Master_Folder + QLatin1Char('/') + file; }
QString Bank_Path(const QString &file) { return Project_Folder + QStringLiteral("/bin/") + file; }

// ---- one write step ------------------------------------------------------------------------

struct TStep
{
    // The identity codes the step may be written to, joined with commas. Steps that leave it empty
    // still get the element, just without text.
    QString Protection_Enabled;
    QString GoToBoot_Before = QStringLiteral("0");
    QString GoToApp_Before = QStringLiteral("0");
    // Stays empty except in the bank4.bin step of the special layout, which is sent to an address
    // of its own.
    QString IP_Address;
    QString Port = QStringLiteral("2008");
    // Cleared for the step that talks to the running application on a single port; Add_Step then
    // leaves the element out instead of writing it empty.
    bool Has_Port_Sec = true;
    QString Port_Sec = QStringLiteral("2007");
    QString Erase_Memory = QStringLiteral("0");
    QString FileName;
    QString Start_Address;
    QString Memory_Type = QStringLiteral("0");
    // Set to 1 by Firmware_Step and to 2 by Configuration_Step; the layouts do not change it
    // afterwards.
    QString Bank_Type;
    QString Read_Back;
    QString Write_CSS;
    QString Address_CSS;
    QString Command_CSS = QStringLiteral("0x0B");
    bool Has_Internal_Data = true;   // the four Ope_W* elements after Ope_Command_CSS
    QString Write_Internal_Data = QStringLiteral("0");
    QString WID_Address;
    QString WID_Command = QStringLiteral("0x0B");
    QString WID_Data;
    // Has no default on purpose of use: Firmware_Step derives it from the choices, while after
    // Configuration_Step the layout must set it, since that depends on which bank comes last.
    QString GoToApp_After;
};

QString Flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// Fills what all firmware writes share. The caller still has to set the start address, the CSS
// fields and, where they apply, the protection codes and the internal data address. With firmware
// and configuration both chosen GoToApp_After becomes 0; with firmware alone it becomes 1.
TStep Firmware_Step(const TUpdateChoices &c, const QString &file)
{
    TStep s;
    s.FileName = Firmware_Path(file);
    s.Bank_Type = QStringLiteral("1");
    s.Read_Back = Flag(c.Read_Firmware);
    // With a configuration still to come the device stays in its boot loader.
    s.GoToApp_After = Flag(!c.Configuration);
    return s;
}

// Fills what all bank writes share, with the file taken from the project's bin folder.
// GoToApp_After is left empty here, so a caller that forgets it would produce an element without a
// value.
TStep Configuration_Step(const TUpdateChoices &c, const QString &file)
{
    TStep s;
    s.FileName = Bank_Path(file);
    s.Bank_Type = QStringLiteral("2");
    s.Read_Back = Flag(c.Read_Configuration);
    return s;
}

// Writes one step as an Operation element, with the children in the same fixed order for all
// layouts. Fields left unset become elements with empty text; just the secondary port and the
// internal data group can be missing altogether.
void Add_Step(TXmlNode &operations, const TStep &s)
{
    TXmlNode op = operations.AddChild(QStringLiteral("Operation"));
    op.AddChild(QStringLiteral("Ope_Protection_Enabled"), s.Protection_Enabled);
    op.AddChild(QStringLiteral("Ope_GoToBoot_Before"), s.GoToBoot_Before);
    op.AddChild(QStringLiteral("Ope_GoToApp_Before"), s.GoToApp_Before);
    op.AddChild(QStringLiteral("Ope_IP_Address"), s.IP_Address);
    op.AddChild(QStringLiteral("Ope_Port"), s.Port);
    if (s.Has_Port_Sec)
        op.AddChild(QStringLiteral("Ope_Port_Sec"), s.Port_Sec);
    op.AddChild(QStringLiteral("Ope_Erase_Memory"), s.Erase_Memory);
    op.AddChild(QStringLiteral("Ope_FileName"), s.FileName);
    op.AddChild(QStringLiteral("Ope_Start_Address"), s.Start_Address);
    op.AddChild(QStringLiteral("Ope_Memory_Type"), s.Memory_Type);
    op.AddChild(QStringLiteral("Ope_Bank_Type"), s.Bank_Type);
    op.AddChild(QStringLiteral("Ope_Read_Back"), s.Read_Back);
    op.AddChild(QStringLiteral("Ope_Write_CSS"), s.Write_CSS);
    op.AddChild(QStringLiteral("Ope_Address_CSS"), s.Address_CSS);
    op.AddChild(QStringLiteral("Ope_Command_CSS"), s.Command_CSS);
    // The four elements belong together and are written or dropped as a group. The ESP32 firmware
    // step is the one that drops them.
    if (s.Has_Internal_Data) {
        op.AddChild(QStringLiteral("Ope_Write_Internal_Data"), s.Write_Internal_Data);
        op.AddChild(QStringLiteral("Ope_WID_Address"), s.WID_Address);
        op.AddChild(QStringLiteral("Ope_WID_Command"), s.WID_Command);
        op.AddChild(QStringLiteral("Ope_WID_Data"), s.WID_Data);
    }
    op.AddChild(QStringLiteral("Ope_GoToApp_After"), s.GoToApp_After);
}

// Gives one text such as "0x52210E, 0x52210F", the form in which a step names several permitted
// boards.
QString Joined(std::initializer_list<QString> codes) { return QStringList(codes).join(QStringLiteral(", ")); }

// Carried by the bank steps of the table editions and of the ESP32. In the table layout the
// accompanying write flag is 1 for the wireless edition; the other steps keep the default 0 and
// still include this data.
const QString Internal_Data_Word = QStringLiteral("0x00, 0x00, 0x00, 0x01");

// ---- values read from the project ------------------------------------------------------------

// Variant index of a special edition from its M_Bus_Custom_RV.xml; 0 whenever
// it cannot be read.
int Special_Variant()
{
    // An empty path or a file that does not exist yet is a normal state, answered with variant 0
    // before any parsing is tried.
    if (MBus_Custom_RV_File.isEmpty() || !QFileInfo::exists(MBus_Custom_RV_File))
        return 0;
    try {
        TXmlDocument doc;
        doc.LoadFromFile(MBus_Custom_RV_File);
        const TXmlNode index = doc.Root().FindChild(QStringLiteral("Type_Converter")).FindChild(QStringLiteral("Index"));
        if (index.IsNull())
            return 0;
        // Text that is not a number also gives 0. The range is not limited here; Add_Protections
        // does that before it uses the value as an array index.
        return StrToIntDef(index.Text(), 0);
    } catch (const Exception &) {
        return 0;
    }
}

// The converter's own BACnet/IP address from ParGen.xml, where the special
// edition 1001 receives its second bank; the typed device address without a
// ParGen.xml.
QString Application_Address(const QString &typedAddress)
{
    if (ParGen_File.isEmpty() || !QFileInfo::exists(ParGen_File))
        return typedAddress;
    static const char *const names[4] = {"BACnet_IP1", "BACnet_IP2", "BACnet_IP3", "BACnet_IP4"};
    static const int defaults[4] = {192, 168, 0, 5};
    // Starts as a copy of the defaults, so a failed load or a missing element leaves a usable
    // number in that position.
    int parts[4] = {defaults[0], defaults[1], defaults[2], defaults[3]};
    TXmlDocument doc;
    // Remembers whether parsing succeeded, so that the root is not asked for after a failed load.
    // The error itself is dropped because the defaults already stand in for it.
    bool loaded = false;
    try {
        doc.LoadFromFile(ParGen_File);
        loaded = true;
    } catch (const Exception &) {
    }
    if (loaded) {
        const TXmlNode root = doc.Root();
        for (int i = 0; i < 4; ++i) {
            const TXmlNode part = root.FindChild(QLatin1String(names[i]));
            if (!part.IsNull())
                parts[i] = StrToIntDef(part.Text(), defaults[i]);
        }
    }
    // Successive arg calls each fill the lowest marker still present. The inserted values are
    // plain integers, so they cannot bring in a new marker.
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

// ---- the job layouts -----------------------------------------------------------------------

bool Is_Special(int type) { return Is_Template_Edition(type); }
bool Has_K64(int type) { return Is_Modbus_Master_Edition(type); }
// The wired M-Bus edition has an ESP32 part but no K64 board, so this test is wider than Has_K64.
bool Has_ESP32(int type) { return Is_Modbus_Master_Edition(type) || type == converter::MBus; }

QString Title(int type)
{
    // This edition has a fixed title of its own and is answered before the edition table is
    // searched.
    if (type == converter::KNX_OEM)
        return QStringLiteral("NR-OL-TQ4-XC Ethernet Update");
    const TEdition *edition = Find_Edition(type);
    // A type without an entry in the edition table leaves the code empty, and the title is then
    // made of its fixed words alone.
    const QString code = edition ? QString::fromUtf16(edition->SW_Code) : QString();
    return QStringLiteral("Brenlo - ") + code + QStringLiteral(" Ethernet Update");
}

// Lists the identities the whole job accepts. The branches run from the types with their own rules
// down to the table lookup; a type found in none of them leaves the element without children.
void Add_Protections(TXmlNode &protections, int type, int bacnetType)
{
    auto add = [&](const QString &code) { protections.AddChild(QStringLiteral("Protection"), code); };
    if (type == converter::MBus) {
        add(QLatin1String(Gen1_Board_Code));
        add(QLatin1String(Gen1_R918_Codes[0]));
        add(QLatin1String(Gen1_R918_Codes[1]));
    } else if (type == converter::MBus_RV) {
        // This edition gets one Protection element with empty text, which is not the same document
        // as having no Protection element.
        add(QString());
    } else if (type == converter::Wireless_MBus) {
        for (const char *code : Wireless_Codes)
            add(QLatin1String(code));
    } else if (Is_Special(type)) {
        int variant = Special_Variant();
        // Keeps the index inside the five codes of a row. A stored variant of 5 or -1, for
        // example, is treated as 0, so type 1003 then lists 0x52230A.
        if (variant < 0 || variant > 4)
            variant = 0;
        for (const TVariantCodes &v : Special_Codes)
            if (v.Type == type)
                add(QLatin1String(v.Codes[variant]));
    } else if (const TCodePair *board = Find_Pair(Board_Codes, type)) {
        // Here the project's BACnet type picks one code per board, whereas the steps of the table
        // editions name both. Type 3 with BACnet type 1 lists 0x52216B and then, from the K64
        // table, 0x52216D.
        add(For_BACnet_Type(*board, bacnetType));
        if (const TCodePair *k64 = Find_Pair(K64_Codes, type))
            add(For_BACnet_Type(*k64, bacnetType));
    }
}

// Lays out the job for two boards in one list of steps. Both firmware files start at 0x8000, so it
// is the protection codes of a step that tell which board it is for.
void Add_Gen1_Steps(TXmlNode &operations, const TUpdateChoices &c)
{
    const QString board = QLatin1String(Gen1_Board_Code);
    const QString r918 = Joined({QLatin1String(Gen1_R918_Codes[0]), QLatin1String(Gen1_R918_Codes[1])});
    if (c.Firmware) {
        TStep s1 = Firmware_Step(c, QStringLiteral("sim52210.sim"));
        s1.Protection_Enabled = board;
        s1.Start_Address = QStringLiteral("0x8000");
        s1.Write_CSS = QStringLiteral("1");
        s1.Address_CSS = QStringLiteral("0x78100");
        s1.WID_Address = QStringLiteral("0x78200");
        Add_Step(operations, s1);

        // Same start and CSS address as the step before, but for the other board: the file, the
        // codes and the internal data address are what differ.
        TStep s2 = Firmware_Step(c, QStringLiteral("Sim52210_R918.sim"));
        s2.Protection_Enabled = r918;
        s2.Start_Address = QStringLiteral("0x8000");
        s2.Write_CSS = QStringLiteral("1");
        s2.Address_CSS = QStringLiteral("0x78100");
        s2.WID_Address = QStringLiteral("0x78300");
        Add_Step(operations, s2);
    }
    if (c.Configuration) {
        struct
        {
            const char *File;
            const char *Start;
            bool R918;
            // 1 marks the last bank for a board. bank1.bin and bank2.bin go to the same codes, so
            // just the second starts the application; bank3.bin is the sole bank for the R918
            // codes and starts it as well.
            const char *GoToApp;
        } const banks[] = {
            {"bank1.bin", "0x50000", false, "0"},
            {"bank2.bin", "0x60000", false, "1"},
            {"bank3.bin", "0x4F800", true, "1"},
        };
        for (const auto &b : banks) {
            TStep s = Configuration_Step(c, QLatin1String(b.File));
            s.Protection_Enabled = b.R918 ? r918 : board;
            s.Start_Address = QLatin1String(b.Start);
            s.Write_CSS = QStringLiteral("0");
            s.Address_CSS = QStringLiteral("0x50100");
            s.WID_Address = QStringLiteral("0x78300");
            s.GoToApp_After = QLatin1String(b.GoToApp);
            Add_Step(operations, s);
        }
    }
}

// Steps in this layout name no protection codes of their own, so the identities appear just in the
// list made by Add_Protections. At most one firmware step is added, followed by one or two bank
// steps.
void Add_Special_Steps(TXmlNode &operations, int type, const QString &address, const TUpdateChoices &c)
{
    if (c.Firmware) {
        TStep s = Firmware_Step(c, Find_Firmware(Job_Firmware, type));
        s.Start_Address = QStringLiteral("0x8000");
        s.Write_CSS = QStringLiteral("1");
        s.Address_CSS = QStringLiteral("0x50100");
        s.WID_Address = QStringLiteral("0x78200");
        Add_Step(operations, s);
    }
    if (c.Configuration) {
        TStep s = Configuration_Step(c, QStringLiteral("bank3.bin"));
        s.Start_Address = QStringLiteral("0x50800");
        s.Write_CSS = QStringLiteral("0");
        s.Address_CSS = QStringLiteral("0x50100");
        s.WID_Address = QStringLiteral("0x78200");
        // Type 1001 has another bank to come, and that step asks for the application itself
        // through GoToApp_Before. For the other types this is the last write, so it ends with the
        // start of the application.
        s.GoToApp_After = type == converter::MBus_BACnet_IP ? QStringLiteral("0") : QStringLiteral("1");
        Add_Step(operations, s);

        if (type == converter::MBus_BACnet_IP) {
            // The device table goes to the running application, not the boot loader.
            TStep t = Configuration_Step(c, QStringLiteral("bank4.bin"));
            t.GoToApp_Before = QStringLiteral("1");
            t.IP_Address = Application_Address(address);
            // The same port that Build_Update_Job writes as Application_Port, in place of the boot
            // loader ports the other steps use by default.
            t.Port = QStringLiteral("10000");
            t.Has_Port_Sec = false;
            t.Start_Address = QStringLiteral("0x400");
            t.Memory_Type = QStringLiteral("2");
            t.Write_CSS = QStringLiteral("0");
            t.Address_CSS = QStringLiteral("0x50100");
            t.WID_Address = QStringLiteral("0x78200");
            // The application was already requested before this write, so no further start is
            // asked for afterwards.
            t.GoToApp_After = QStringLiteral("0");
            Add_Step(operations, t);
        }
    }
}

// Covers the job types without a layout of their own. The main board comes first and the K64
// board, where there is one, second, both for the firmware and for the banks.
void Add_Table_Edition_Steps(TXmlNode &operations, int type, const TUpdateChoices &c)
{
    const bool k64 = Has_K64(type);
    // Filled just for types with a K64 board, where two kinds of board share one job and the steps
    // must be told apart. For the rest they stay empty, and so does the protection element of
    // their steps.
    QString boardIPFirst, boardMSTPFirst, k64Codes;
    if (k64) {
        const TCodePair *board = Find_Pair(Board_Codes, type);
        const TCodePair *k64Pair = Find_Pair(K64_Codes, type);
        boardIPFirst = Joined({QLatin1String(board->IP), QLatin1String(board->MSTP)});
        // The same two codes in the opposite order: the firmware step lists IP first, the bank
        // step MS/TP first. For type 0 that is "0x52214A, 0x52214B" and "0x52214B, 0x52214A".
        boardMSTPFirst = Joined({QLatin1String(board->MSTP), QLatin1String(board->IP)});
        k64Codes = Joined({QLatin1String(k64Pair->IP), QLatin1String(k64Pair->MSTP)});
    }
    if (c.Firmware) {
        TStep s1 = Firmware_Step(c, Find_Firmware(Job_Firmware, type));
        s1.Protection_Enabled = boardIPFirst;
        s1.Start_Address = QStringLiteral("0x8000");
        s1.Write_CSS = QStringLiteral("1");
        s1.Address_CSS = QStringLiteral("0x78100");
        s1.WID_Address = QStringLiteral("0x78200");
        Add_Step(operations, s1);

        if (k64) {
            TStep s2 = Firmware_Step(c, type == converter::Modbus_RTU_Master ? QStringLiteral("sim52214_K64.sim")
                                                                             : QStringLiteral("sim52216_K64.sim"));
            s2.Protection_Enabled = k64Codes;
            s2.Start_Address = QStringLiteral("0x8000");
            s2.Write_CSS = QStringLiteral("1");
            // The K64 board has its own CSS address and command; the command has to be set here
            // because TStep starts with 0x0B, which the main board uses.
            s2.Address_CSS = QStringLiteral("0x7A00");
            s2.Command_CSS = QStringLiteral("0x02");
            s2.WID_Address = QStringLiteral("0x78200");
            Add_Step(operations, s2);
        }
    }
    if (c.Configuration) {
        // The KNX and SNMP editions take bank1.bin at 0x57800, which is 0x8000 higher than the
        // 0x4F800 of the others. The file name is the same in both cases, so the address must
        // follow the type.
        const bool upperBank = Is_KNX_Edition(type) || type == converter::SNMP_Agent || type == converter::SNMP_Manager;
        TStep s3 = Configuration_Step(c, QStringLiteral("bank1.bin"));
        s3.Protection_Enabled = boardMSTPFirst;
        s3.Start_Address = upperBank ? QStringLiteral("0x57800") : QStringLiteral("0x4F800");
        s3.Write_CSS = QStringLiteral("0");
        s3.Address_CSS = QStringLiteral("0x50100");
        if (type == converter::Wireless_MBus)
            s3.Write_Internal_Data = QStringLiteral("1");
        s3.WID_Address = QStringLiteral("0x78200");
        s3.WID_Data = Internal_Data_Word;
        // Stays 1 even when K64 banks follow, because those go to other identity codes and this is
        // the one bank for the main board.
        s3.GoToApp_After = QStringLiteral("1");
        Add_Step(operations, s3);

        if (k64) {
            struct
            {
                const char *File;
                const char *Start;
                // As in the first edition's layout, just the last bank for the board asks for the
                // application, so the first write does not end the session in the boot loader.
                const char *GoToApp;
            } const banks[] = {
                {"bank1_K64.bin", "0x7000", "0"},
                {"bank2_K64.bin", "0x80000", "1"},
            };
            for (const auto &b : banks) {
                TStep s = Configuration_Step(c, QLatin1String(b.File));
                s.Protection_Enabled = k64Codes;
                s.Start_Address = QLatin1String(b.Start);
                s.Write_CSS = QStringLiteral("0");
                s.Address_CSS = QStringLiteral("0x50100");
                s.WID_Address = QStringLiteral("0x78200");
                s.WID_Data = Internal_Data_Word;
                s.GoToApp_After = QLatin1String(b.GoToApp);
                Add_Step(operations, s);
            }
        }
    }
}

// Fills the separate operations list of the ESP32 element. No protection codes are set on these
// steps, and both the addresses and the files differ from those of the main board.
void Add_ESP32_Steps(TXmlNode &operations, int type, const TUpdateChoices &c)
{
    if (c.Firmware) {
        // The last file is the answer for any type other than the two tested, so a further type
        // admitted by Has_ESP32 would need its own case here.
        const QString file = type == converter::Modbus_RTU_Master ? QStringLiteral("Sim52214_ESP32.sim")
                             : type == converter::MBus ? QStringLiteral("Sim52210_ESP32.sim")
                             : QStringLiteral("Sim52216_ESP32.sim");
        TStep s = Firmware_Step(c, file);
        s.Start_Address = QStringLiteral("0x110000");
        s.Write_CSS = QStringLiteral("0");
        s.Address_CSS = QStringLiteral("0x78100");
        s.Has_Internal_Data = false;
        Add_Step(operations, s);
    }
    if (c.Configuration) {
        struct
        {
            const char *File;
            const char *Start;
            // With all writes chosen the flags run 0 for the firmware, 0 for bank1_ESP32.bin and 1
            // for bank2_ESP32.bin, so the application is requested once, after the last write.
            const char *GoToApp;
        } const banks[] = {
            {"bank1_ESP32.bin", "0x09000", "0"},
            {"bank2_ESP32.bin", "0x310000", "1"},
        };
        for (const auto &b : banks) {
            TStep s = Configuration_Step(c, QLatin1String(b.File));
            s.Start_Address = QLatin1String(b.Start);
            s.Write_CSS = QStringLiteral("0");
            s.Address_CSS = QStringLiteral("0x50100");
            // These banks override both the internal data address and its command, since the
            // default 0x0B in TStep is not the one used for this part.
            s.WID_Address = QStringLiteral("0x07810");
            s.WID_Command = QStringLiteral("0x02");
            s.WID_Data = Internal_Data_Word;
            s.GoToApp_After = QLatin1String(b.GoToApp);
            Add_Step(operations, s);
        }
    }
}

} // namespace

// The one place that decides how a type is updated. Build_Update_Job and Updater_Command_Line both
// ask it, so a new type starts with a case here and then needs its rows in the tables.
TUpdaterAction Updater_Action(int converterType)
{
    switch (converterType) {
    case converter::MBus:
        return {TUpdaterForm::Job_210, QStringLiteral("Ethernet_Update.exe")};
    case converter::Modbus_RTU_Master:
    case converter::Modbus_RTU_Slave:
    case converter::Modbus_TCP_Master:
    case converter::Modbus_TCP_Slave:
    case converter::PROFIBUS_Slave:
    case converter::CAN:
    case converter::CANopen:
    case converter::DeviceNet_Slave:
    case converter::EtherNetIP:
    case converter::J1939:
    case converter::KNX:
    case converter::SNMP_Agent:
    case converter::SNMP_Manager:
    case converter::MBus_RV:
    case converter::Wireless_MBus:
    case converter::MBus_BACnet_IP:
    case converter::MBus_PROFINET:
    case converter::MBus_Modbus_TCP:
        return {TUpdaterForm::Job, QStringLiteral("Ethernet_Update.exe")};
    // Uses the common job layout but a different program, which is why it stands apart from the
    // long list above.
    case converter::KNX_OEM:
        return {TUpdaterForm::Job, QStringLiteral("Ethernet_Update_Tolvek.exe")};
    case converter::PROFINET:
        return {TUpdaterForm::Bank_Command, QStringLiteral("TCP_52221_Update.exe")};
    case converter::DMX:
        return {TUpdaterForm::Bank_Command, QStringLiteral("TCP_52213_Update.exe")};
    case converter::DeviceNet_Master:
        return {TUpdaterForm::Folder_Command, QStringLiteral("TCP_52222_Update.exe")};
    case converter::NMEA2000:
        return {TUpdaterForm::Folder_Command, QStringLiteral("TCP_52225_Update.exe")};
    case converter::Ethernet:
        return {TUpdaterForm::Folder_Command, QStringLiteral("TCP_52226_Update.exe")};
    default:
        // An unknown type gets the form None and an empty program name, the defaults of
        // TUpdaterAction.
        return {};
    }
}

QString Update_Job_File()
{
    return Program_Folder + QStringLiteral("/Ethernet_Update.xml");
}

void Build_Update_Job(TXmlDocument &doc, int converterType, int bacnetType, const QString &address,
                      const TUpdateChoices &choices)
{
    const int type = converterType;
    const bool gen1 = type == converter::MBus;
    // Chooses the lower protection address 0x50000 below. It covers the same types that take the
    // special step layout.
    const bool lowProtection = type == converter::MBus_RV || Is_Special(type);

    // The caller may pass a document that was used before; clearing it keeps the new root from
    // joining old content.
    doc.Clear();
    TXmlNode root = doc.AddRoot(QStringLiteral("Ethernet_Update"));
    root.AddChild(QStringLiteral("Version"), QStringLiteral("1000"));
    root.AddChild(QStringLiteral("Title"), Title(type));
    root.AddChild(QStringLiteral("IP_Address_Dev"), address);
    root.AddChild(QStringLiteral("Application_Port"), QStringLiteral("10000"));
    // The first edition gets 2007 as its single boot port. The others get 2008 and keep 2007 as
    // the secondary port.
    root.AddChild(QStringLiteral("Boot_Port"), gen1 ? QStringLiteral("2007") : QStringLiteral("2008"));
    if (!gen1)
        root.AddChild(QStringLiteral("Boot_Port_Sec"), QStringLiteral("2007"));
    root.AddChild(QStringLiteral("Address_Protection"), lowProtection ? QStringLiteral("0x50000") : QStringLiteral("0x78000"));
    if (Has_K64(type))
        root.AddChild(QStringLiteral("Address_Protection_Sec"), QStringLiteral("0x07800"));

    TXmlNode protections = root.AddChild(QStringLiteral("Protections"));
    Add_Protections(protections, type, bacnetType);

    TXmlNode operations = root.AddChild(QStringLiteral("Operations"));
    const TUpdaterForm form = Updater_Action(type).Form;
    // The order of the tests matters. The special types also have the form Job, so testing the
    // form first would send them to the table layout. Types that use a command line match no
    // branch and keep an empty Operations element.
    if (gen1)
        Add_Gen1_Steps(operations, choices);
    else if (type == converter::MBus_RV || Is_Special(type))
        Add_Special_Steps(operations, type, address, choices);
    else if (form == TUpdaterForm::Job)
        Add_Table_Edition_Steps(operations, type, choices);

    // Written beside the main operations, with a protection address and a step list of its own, so
    // the same choices are applied a second time to the ESP32 files.
    if (Has_ESP32(type)) {
        TXmlNode esp32 = root.AddChild(QStringLiteral("ESP32"));
        esp32.AddChild(QStringLiteral("Address_Protection"), QStringLiteral("0x7800"));
        TXmlNode espOperations = esp32.AddChild(QStringLiteral("Operations"));
        Add_ESP32_Steps(espOperations, type, choices);
    }
}

QString Updater_Command_Line(int converterType, int bacnetType, const QString &address,
                             const TUpdateChoices &choices)
{
    const TUpdaterForm form = Updater_Action(converterType).Form;
    // Types with a job file, and unknown ones, get an empty text, so the caller can tell that
    // there is no command line to run.
    if (form != TUpdaterForm::Bank_Command && form != TUpdaterForm::Folder_Command)
        return QString();
    const QLatin1Char quote('"');
    QString line = address + QStringLiteral(" 2007 ");
    // Each choice yields a word, with NO holding the place of one that is off, so the arguments
    // after it keep their positions. Firmware with read back but no configuration gives FW FR NO
    // NO.
    line += choices.Firmware ? QStringLiteral("FW ") : QStringLiteral("NO ");
    line += choices.Read_Firmware ? QStringLiteral("FR ") : QStringLiteral("NO ");
    line += choices.Configuration ? QStringLiteral("PW ") : QStringLiteral("NO ");
    line += choices.Read_Configuration ? QStringLiteral("PR ") : QStringLiteral("NO ");
    // The paths are quoted because a folder name may contain blanks, which would otherwise split
    // one argument into several.
    line += quote + Firmware_Path(Find_Firmware(Command_Firmware, converterType)) + quote + QLatin1Char(' ');
    // The two forms end differently: one passes the file bank1.bin followed by the BACnet type as
    // a number, the other passes the whole bin folder and no type.
    if (form == TUpdaterForm::Bank_Command)
        line += quote + Bank_Path(QStringLiteral("bank1.bin")) + quote + QLatin1Char(' ') + QString::number(bacnetType);
    else
        line += quote + Project_Folder + QStringLiteral("/bin") + quote;
    return line;
}
