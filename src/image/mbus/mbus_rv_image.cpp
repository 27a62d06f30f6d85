/*
 * Turns a list of M-Bus devices and their XML templates into the two memory images of the
 * converter, bank 3 and bank 4. Read_ParGen fills the parameter record, then Read_Devices_RV
 * collects nodes, objects and request sets while counting instances and handing out positions.
 * Compute_Addresses_RV and Count_BACnet_Objects work from those lists and store addresses and
 * counts in the parameter record, so they run after reading and before the record is written.
 * Write_Tables_RV and Write_Names_RV then lay the lists out in the order and record sizes the
 * addresses assume.
 */
#include "image/mbus/mbus_rv_image.h"

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "image/build/field_range.h"
#include "image/build/image_build.h"
#include "image/build/project_files.h"
#include "image/mbus/mbus_objects.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace image {

// The order is part of the image layout: a type's place here is its slot in FCounters, its u32 in
// the parameter block and the position of its group in the object table. The 15 counts fill
// offsets 132 to 191, right up to BACnet_Dev_ID at 192, so a sixteenth type would overwrite that
// field.
const std::array<int, 15> RV_Counted_Types = {0, 1, 3, 4, 46, 44, 48, 40, 45, 13, 14, 19, 2, 5, 23};

// Searches the table in order; for example type 5 (binary value) gives 13. Callers test for a
// negative result before using it as an index.
int RV_Count_Index(int objectType)
{
    for (std::size_t i = 0; i < RV_Counted_Types.size(); ++i)
        if (RV_Counted_Types[i] == objectType)
            return int(i);
    return -1;
}

namespace {

// The parameter block is loaded at 0x50800 and takes 2048 bytes, so the first node lies at
// 0x51000. The address computation depends on the block being written at position 0 of bank 3.
constexpr uint32_t Node_Table_Address = 0x51000;
constexpr uint32_t Bank4_Names = 1024; // device address of the first name in bank 4
// An object takes two such fields, name and description. The strides 128 and 64 in
// Compute_Addresses_RV and Write_Names_RV are written as literals and must change together with
// this value.
constexpr int Name_Size = 64;

// A child element's text; "" when the element is missing.
QString Child_Text(const TXmlNode &parent, const char *name)
{
    // A null parent is accepted, so callers can pass on the result of a failed lookup without
    // testing it first.
    const TXmlNode c = parent.IsNull() ? TXmlNode() : parent.FindChild(QLatin1String(name));
    return c.IsNull() ? QString() : c.Text();
}

// A child element as a number, the default when it is missing or no integer;
// the number must fit the field of `bytes` bytes.
uint32_t Child_Num(const TXmlNode &parent, const char *name, int def, int bytes, const TFieldPlace &place)
{
    const TXmlNode c = parent.IsNull() ? TXmlNode() : parent.FindChild(QLatin1String(name));
    const int v = c.IsNull() ? def : StrToIntDef(c.Text(), def);
    return Fit_Field(v, bytes, place, QLatin1String(name));
}

// The bytes of a frame: the children of the element, each a number.
template <std::size_t N>
std::array<uint8_t, N> Frame_Bytes(const TXmlNode &var, const TFieldPlace &place)
{
    // Starts as zeros, so a frame shorter than N is padded at its end and an absent Frame element
    // gives N zero bytes.
    std::array<uint8_t, N> bytes{};
    const TXmlNode frame = var.FindChild(QStringLiteral("Frame"));
    if (frame.IsNull())
        return bytes;
    const int n = frame.ChildCount();
    // More bytes than the record holds would be lost without a word.
    if (n > int(N))
        throw EImageBuildError(QStringLiteral("%1: a frame of %2 bytes does not fit its record (%3 bytes).")
                                   .arg(QFileInfo(place.File).fileName())
                                   .arg(n)
                                   .arg(N));
    // A child whose text is no integer counts as 0 and still takes its place, so the bytes after
    // it keep their positions.
    for (int i = 0; i < n; ++i)
        bytes[std::size_t(i)] = Fit_U8(StrToIntDef(frame.Child(i).Text(), 0), place, QStringLiteral("Frame"));
    return bytes;
}

// Pads with zeros on the left: "5" with width 2 becomes "05". Empty text stays empty, so a part
// the device does not give adds nothing to the object name, and longer text is not cut.
QString Pad_Left(const QString &text, int width)
{
    return text.size() < width && !text.isEmpty() ? QString(width - text.size(), QLatin1Char('0')) + text : text;
}

// Fills one 64-byte field, cutting longer text and padding shorter text with zeros. A text of 64
// or more characters therefore has no closing zero. Only the low byte of each UTF-16 unit is kept,
// which preserves characters up to U+00FF. The area must reach at least 64 bytes past the offset.
void Put_Name(std::span<uint8_t> area, std::size_t offset, const QString &text)
{
    for (int i = 0; i < Name_Size; ++i)
        area[offset + std::size_t(i)] = i < text.size() ? uint8_t(text.at(i).unicode() & 0xFF) : 0;
}

} // namespace

// Clears the whole record before setting the non-zero fields, so values from an earlier run do not
// survive. Both the constructor and TRVImage::Read_ParGen start from here.
void TParRVRec::Default_Parameters_RV()
{
    Bytes.fill(0);
    // Address, mask and gateway in one run: the fields at offsets 40, 44 and 48 are adjacent, so a
    // single copy of 12 bytes fills all three.
    const uint8_t addresses[12] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
    std::copy(std::begin(addresses), std::end(addresses), Bytes.begin() + rv::IP);
    Set_U16(rv::IP_Port_1, 10000);
    Set_U16(rv::IP_Port_2, 10001);
    Set_U16(rv::IP_Port_3, 10001);
    Set_U16(rv::Port_Flags, 32);
    Set_U32(rv::Field_Baudrate, 2400);
    Set_U16(rv::Field_Data_Bits, 8);
    Set_U16(rv::Field_Parity, 2);
    Set_U8(rv::Interface_Code, 0x20);
    Set_U16(rv::BACnet_Port, 47808);
    Set_U32(rv::Cyclic_Delay, 60);
    Set_U32(rv::RV_Aux_260, 5);
}

// Overwrites the defaults with the project's settings. Which elements are read depends on the
// converter type, while the meter settings at the end are common to all types. When the settings
// do not exist, the defaults stay untouched.
void TParRVRec::Read_ParGen_RV(const TParGenFile &pg, int converterType)
{
    if (!pg.Exists())
        return;
    const bool profinet = converterType == converter::MBus_PROFINET;
    const bool modbus = converterType == converter::MBus_Modbus_TCP;
    const char *prefix = profinet ? "PROFINET_" : modbus ? "Modbus_TCP_Slave_" : "BACnet_";
    // Returns a temporary byte array. Its constData() stays valid only until the end of the full
    // expression, so use it directly as a call argument and do not keep the pointer.
    auto element = [prefix](const char *name) { return QByteArray(prefix) + name; };
    auto put = [this](int offset, const TOctets &o) { std::copy(o.begin(), o.end(), Bytes.begin() + offset); };

    put(rv::IP, pg.Octets(element("IP").constData(), profinet || modbus ? TOctets{192, 168, 0, 10} : TOctets{192, 168, 0, 5}));
    put(rv::SM, pg.Octets(element("SM").constData(), {255, 255, 255, 0}));
    put(rv::GAT, pg.Gateway(element("GAT").constData(), element("EN_GAT").constData()));
    if (profinet) {
        Put_Text(Bytes, rv::Name_Station, 16, 16, pg.Text("PROFINET_NAME_STA", QStringLiteral("devicename1")));
        // One value serves both directions: the PROFINET_NB_OUT element sets the input size as
        // well as the output size.
        const uint32_t nb = pg.U32("PROFINET_NB_OUT", 1439);
        Set_U32(rv::NB_In, nb);
        Set_U32(rv::NB_Out, nb);
    } else if (modbus) {
        const uint16_t port = pg.U16("ModbusTCPS_PORT", 502);
        Set_U16(rv::IP_Port_2, port);
        Set_U16(rv::IP_Port_3, port);
    } else {
        Set_U16(rv::BACnet_Port, pg.U16("BACnet_PORT", 47808));
        Put_Text(Bytes, rv::Name_Station, 16, 16, pg.Text("BACnet_NAME_STA", QStringLiteral("devicename1")));
        Set_U32(rv::BACnet_Dev_ID, pg.U32("BACnet_DEV_IDE", 1));
        // Bit 0 stands for BBMD and bit 1 for FDR, so enabling both stores 3.
        Set_U32(rv::BACnet_Flags, (pg.Flag("BACnet_EN_BBMD") ? 1u : 0u) | (pg.Flag("BACnet_EN_FDR") ? 2u : 0u));
    }
    Set_U32(rv::Field_Baudrate, Meter_Baud_Rate(pg.Int("Meter_Baud", 0)));
    const int parity = pg.Int("Meter_Par", 2);
    // The setting is an index, not the stored code: 0 becomes 0, 1 becomes 3, and 2 or any other
    // value becomes 2.
    Set_U16(rv::Field_Parity, parity == 0 ? 0 : parity == 1 ? 3 : 2);
    Set_U32(rv::Cyclic_Delay, pg.U32("Meter_Req_Delay", 60));
    // The enable flag decides: when it is off, 0 is stored even if the project still holds a time.
    // The idle time below follows the same rule.
    Set_U32(rv::Wait_Answer_ms, pg.Flag("Enable_Wait_Answer") ? pg.U32("Wait_Answer", 0) : 0);
    Set_U32(rv::Idle_Time_ms, pg.Flag("Enable_Idle_Time") ? pg.U32("Idle_Time", 0) : 0);
}

// Copies the 284-byte record into a zeroed 2048-byte block and puts the byte sum of bytes 0 to
// 2043 into the last four. The sum is taken at this moment, so every field must be final before
// the call.
std::size_t TParRVRec::Write_Parameters_RV(TBankBuffer &bank, std::size_t position) const
{
    std::array<uint8_t, 2048> block{};
    std::copy(Bytes.begin(), Bytes.end(), block.begin());
    Put_U32(block, 2044, Byte_Sum(std::span<const uint8_t>(block.data(), 2044)));
    return bank.Write(position, block);
}

// Compares names exactly as the devices give them. The index found is also the index into the
// setStart list of Compute_Addresses_RV; -1 tells Read_Device to read the template's requests.
int TRVImage::Find_Device_Reqs(const QString &fileName) const
{
    for (std::size_t i = 0; i < Reqs_RV_List.size(); ++i)
        if (Reqs_RV_List[i].Nome_File_Xml == fileName)
            return int(i);
    return -1;
}

// Must run before Read_Devices_RV, which builds the name of the reset object from the BACnet
// device instance read here.
void TRVImage::Read_ParGen()
{
    Par_RV_Rec.Default_Parameters_RV();
    Par_RV_Rec.Read_ParGen_RV(FBuild.Open_ParGen(), FBuild.Sources().Converter_Type);
}

// Adds one node for the device and one object for each template variable the device enables, then
// links the node to the request set of its template. FCounters and FPosition carry on from the
// previous device, so instances and positions run through the whole list and the order of devices
// matters.
void TRVImage::Read_Device(const TXmlNode &device, int index)
{
    const QString &customFile = FBuild.Sources().MBus_Custom_RV_File;
    // Rows in messages count from 1, while the index counts from 0.
    const TFieldPlace devicePlace{customFile, QStringLiteral("List_Devices"), index + 1};
    const QString where = QStringLiteral("List_Devices row %1").arg(index + 1);

    // The template is a file of the template folder: a name that leads
    // elsewhere is refused, a missing template stops the build rather than
    // leaving the device out unnoticed.
    const TXmlNode templateElem = device.FindChild(QStringLiteral("Template"));
    const QString templateName = templateElem.IsNull() ? QString() : templateElem.Text();
    if (templateName.isEmpty() || templateName.contains(QLatin1Char('/')) || templateName.contains(QLatin1Char('\\'))
        || templateName == QLatin1String(".") || templateName == QLatin1String(".."))
        throw EProjectValueError(Project_Value_Message(customFile, where, QStringLiteral("Template"),
                                                       QStringLiteral("\"%1\" is no template name").arg(templateName)));
    QString path = QDir(FBuild.Sources().Template_Folder).filePath(templateName);
    if (!QFileInfo(path).isFile()) {
        // Template names are matched without regard to case.
        const QStringList entries = QDir(FBuild.Sources().Template_Folder).entryList(QDir::Files);
        // Emptied first, so that a path still empty after the loop means no entry matched. The
        // exact spelling was tried before, and of several entries differing only in case the first
        // one listed is taken.
        path.clear();
        for (const QString &e : entries)
            if (e.compare(templateName, Qt::CaseInsensitive) == 0) {
                path = QDir(FBuild.Sources().Template_Folder).filePath(e);
                break;
            }
        if (path.isEmpty())
            throw EProjectValueError(Project_Value_Message(
                customFile, where, QStringLiteral("Template"),
                QStringLiteral("the template file \"%1\" does not exist in the template folder").arg(templateName)));
    }
    const TXmlDocument *doc = FBuild.Files().Open(path);
    // Without a document the root stays null, and the lookups below fall back: device type 0, no
    // variables and no request steps.
    const TXmlNode root = doc ? doc->Root() : TXmlNode();
    const TFieldPlace tPlace{path, QString(), 0};
    const TXmlNode devType = root.IsNull() ? TXmlNode() : root.FindChild(QStringLiteral("Device_Type"));

    TNodo_Bank node;
    node.Dev_Type = uint16_t(Child_Num(devType, "Type", 0, 2, tPlace));
    node.ID_Type = uint8_t(Child_Num(device, "ID_Type", 0, 1, devicePlace));
    {
        // Parsed as 64 bits because an unsigned 32-bit ID can exceed 2147483647, the largest value
        // of the int that Child_Num works with. Text that does not parse gives 0.
        const QString id = Child_Text(device, "ID_MBus");
        int64_t v = 0;
        node.ID_MBus = TryStrToInt64(id, v) ? uint32_t(v) : 0;
    }
    node.Node_State = uint8_t(Child_Num(device, "Node_State", 0, 1, devicePlace));
    node.Ide_Number = uint8_t(Child_Num(device, "Identification_Number", 0, 1, devicePlace));
    const QString msb = Pad_Left(Child_Text(device, "MSB"), 2);
    const QString sst = Pad_Left(Child_Text(device, "SST"), 2);
    const QString third = Pad_Left(Child_Text(device, "Third_Field"), 3);
    // Built from the texts, not the parsed numbers: ID_Type "1" with ID_MBus "12345678" gives
    // "S-12345678", and any other ID_Type gives the prefix "P-".
    const QString key = (Child_Text(device, "ID_Type") == QLatin1String("1") ? QStringLiteral("S-") : QStringLiteral("P-"))
                        + Child_Text(device, "ID_MBus");

    const TXmlNode vars = root.IsNull() ? TXmlNode() : root.FindChild(QStringLiteral("List_Variables"));
    const TXmlNode deviceVars = device.FindChild(QStringLiteral("List_Vars"));
    // Counts only the variables that are not on frame 0, because the device's List_Vars has no
    // entries for those. It therefore differs from i as soon as a frame 0 variable or a foreign
    // element has been passed.
    int k = 0;
    bool ownSeen = false;
    const int varCount = vars.IsNull() ? 0 : vars.ChildCount();
    for (int i = 0; i < varCount; ++i) {
        const TXmlNode var = vars.Child(i);
        if (var.NodeName() != QLatin1String("Var"))
            continue;
        const TFieldPlace vPlace{path, QStringLiteral("List_Variables"), i + 1};
        const bool own = Child_Text(var, "FrameNumber") == QLatin1String("0");
        bool make = true;
        bool nodeState = false;
        if (own) {
            // The first frame 0 variable is the node state and later ones are the identification
            // number. The first is marked as seen even when the device disables it, so the second
            // is not mistaken for the node state.
            nodeState = !ownSeen;
            ownSeen = true;
            make = nodeState ? node.Node_State == 1 : node.Ide_Number == 1;
        } else {
            // The device switches its k-th template variable on or off.
            if (deviceVars.IsNull() || k >= deviceVars.ChildCount())
                throw EProjectValueError(Project_Value_Message(
                    customFile, where, QStringLiteral("List_Vars"),
                    QStringLiteral("the device lists fewer variables than its template \"%1\"").arg(templateName)));
            make = Child_Text(deviceVars.Child(k), "Enable") == QLatin1String("1");
            // Advances before the test of make, so a disabled variable still uses up its entry and
            // the following ones stay aligned with the template.
            ++k;
        }
        if (!make)
            continue;

        TVar_BACnet o;
        o.FrameNum = own ? 0 : uint8_t(Child_Num(var, "FrameNumber", 1, 1, vPlace));
        o.Pos_Frame = uint8_t(Child_Num(var, "PositionInFrame", 0, 1, vPlace));
        o.NoBank_ObjType = uint8_t(Child_Num(var, "ObjectType", 0, 1, vPlace));
        o.Units = uint16_t(Child_Num(var, "Units", 95, 2, vPlace));
        o.Option = uint8_t(Child_Num(var, "Options", 0, 1, vPlace));
        // Bytes the value takes in the value array: one for the binary types 3, 4 and 5, four for
        // the others. An analog, a binary and another analog object starting at 0 get positions 0,
        // 4 and 5.
        o.Dimension = o.NoBank_ObjType == 3 || o.NoBank_ObjType == 4 || o.NoBank_ObjType == 5 ? 1 : 4;
        o.ObjectName = Child_Text(var, "ON_Split1") + msb + Child_Text(var, "ON_Split2") + sst + Child_Text(var, "ON_Split3")
                       + third + Child_Text(var, "ON_Split4");
        o.Description = Child_Text(var, "Description");
        o.Node_Key = key;
        const int c = RV_Count_Index(o.NoBank_ObjType);
        // The instance is the count before this object, so the first of a type gets 0. An object
        // of a type that is not counted gets instance 0 and later no record in the object table.
        o.Instance = c >= 0 ? FCounters[std::size_t(c)]++ : 0;
        o.Pos_Array = FPosition;

        if (own) {
            (nodeState ? node.Add_NS : node.Add_IN) = FPosition;
        } else {
            // Several objects may come from the same frame and position. Only the first adds a
            // wired variable to the node, while each later one still gets its own object and
            // position.
            const bool known = std::any_of(node.List_Vars_MBus.begin(), node.List_Vars_MBus.end(), [&](const TVars_MBus &v) {
                return v.FrameNum == o.FrameNum && v.Pos_Frame == o.Pos_Frame;
            });
            if (!known) {
                TVars_MBus v;
                v.FrameNum = o.FrameNum;
                v.Pos_Frame = o.Pos_Frame;
                v.Dimension = uint8_t(Child_Num(var, "Dimension", 1, 1, vPlace));
                v.MoreVars = uint8_t(Child_Num(var, "UsedInMoreVars", 0, 1, vPlace));
                v.ObjType = o.NoBank_ObjType;
                v.PostOpe = uint8_t(Child_Num(var, "PostOperation", 0, 1, vPlace));
                v.Pos_Array = FPosition;
                const uint32_t lenWrite = Child_Num(var, "LengthWriteFrame", 0, 1, vPlace);
                if (lenWrite > 0) {
                    TVars_W_MBus w;
                    w.FrameNum = v.FrameNum;
                    w.Pos_Frame = v.Pos_Frame;
                    w.ObjType = v.ObjType;
                    w.PostOpe = v.PostOpe;
                    w.Dimension = v.Dimension;
                    w.Pos_Array = v.Pos_Array;
                    w.LenFrame = uint8_t(lenWrite);
                    w.Frame = Frame_Bytes<12>(var, vPlace);
                    // The counter was already advanced for this object, so one less is its own
                    // instance: after the third object of a type the counter is 3 and the instance
                    // 2.
                    w.ObjInstance = c >= 0 ? uint32_t(FCounters[std::size_t(c)] - 1) : 0;
                    node.List_Vars_W_MBus.push_back(w);
                }
                node.List_Vars_MBus.push_back(v);
            }
        }
        // Only enabled variables get this far, so disabled ones leave no gap in the value array.
        FPosition += o.Dimension;
        Objects_RV_List.push_back(std::move(o));
    }

    // Devices made from one template share its request steps.
    node.NoBank_ID_Req = Find_Device_Reqs(templateName);
    if (node.NoBank_ID_Req < 0) {
        // The index of the set that is appended below; nothing may be added to Reqs_RV_List in
        // between.
        node.NoBank_ID_Req = int(Reqs_RV_List.size());
        TDevice_Reqs reqs;
        reqs.Nome_File_Xml = templateName;
        const TXmlNode list = root.IsNull() ? TXmlNode() : root.FindChild(QStringLiteral("List_Requests"));
        const int n = list.IsNull() ? 0 : list.ChildCount();
        for (int i = 0; i < n; ++i) {
            const TXmlNode req = list.Child(i);
            if (req.NodeName() != QLatin1String("Request"))
                continue;
            // The row counts all children of the list, including those that are not requests, so
            // it matches the place in the XML.
            const TFieldPlace rPlace{path, QStringLiteral("List_Requests"), i + 1};
            TReqs_MBus r;
            r.Step = uint8_t(Child_Num(req, "Step", 1, 1, rPlace));
            r.FrameNum = uint8_t(Child_Num(req, "FrameNumber", 0, 1, rPlace));
            r.LenFrame = uint8_t(Child_Num(req, "FrameLength", 0, 1, rPlace));
            r.Frame = Frame_Bytes<26>(req, rPlace);
            r.ByteToChange = uint8_t(Child_Num(req, "ByteToChange", 0, 1, rPlace));
            r.Reply = uint8_t(Child_Num(req, "Reply", 0, 1, rPlace));
            r.NextStep = uint8_t(Child_Num(req, "NextStep", 0, 1, rPlace));
            r.VarForFrame = uint8_t(Child_Num(req, "VariablesForFrame", 0, 1, rPlace));
            reqs.List_Reqs_MBus.push_back(r);
        }
        Reqs_RV_List.push_back(std::move(reqs));
    }
    Nodes_RV_List.push_back(std::move(node));
}

// Starts by clearing counters, position and lists, so that it can be run again on the same object
// without doubling devices.
void TRVImage::Read_Devices_RV()
{
    FCounters.fill(0);
    FPosition = 0;
    Nodes_RV_List.clear();
    Objects_RV_List.clear();
    Reqs_RV_List.clear();

    // The converter reset object; the first device object shares its position.
    TVar_BACnet reset;
    reset.NoBank_ObjType = 5;
    reset.Dimension = 1;
    reset.Option = 3;
    reset.ObjectName = QStringLiteral("Device_%1_QZB_Reset_Converter").arg(Par_RV_Rec.U32(rv::BACnet_Dev_ID));
    reset.Description = QStringLiteral("QZB_Reset_Converter");
    // Takes instance 0 of type 5, so the first binary value of a device gets instance 1.
    reset.Instance = FCounters[std::size_t(RV_Count_Index(5))]++;
    Objects_RV_List.push_back(reset);

    const QString &customFile = FBuild.Sources().MBus_Custom_RV_File;
    if (const TXmlDocument *doc = FBuild.Files().Open(customFile)) {
        const TXmlNode root = doc->Root();
        const TXmlNode list = root.IsNull() ? TXmlNode() : root.FindChild(QStringLiteral("List_Devices"));
        const int n = list.IsNull() ? 0 : list.ChildCount();
        for (int i = 0; i < n; ++i)
            Read_Device(list.Child(i), i);
    }
}

// Lays out the tables one behind the other: nodes, wired variables, write variables, request
// steps, objects. The totals are needed first, because the start of each table depends on the full
// size of those before it. The factors 34, 10, 24 and 33 are the record sizes Write_Tables_RV
// produces, and a changed field there needs a changed factor here.
void TRVImage::Compute_Addresses_RV()
{
    const uint32_t n = uint32_t(Nodes_RV_List.size());
    uint32_t v = 0, w = 0, r = 0;
    for (const TNodo_Bank &node : Nodes_RV_List) {
        v += uint32_t(node.List_Vars_MBus.size());
        w += uint32_t(node.List_Vars_W_MBus.size());
    }
    std::vector<uint32_t> setStart;
    for (const TDevice_Reqs &reqs : Reqs_RV_List) {
        // Stores the number of steps before each set: sets of 3 and 4 steps start at 0 and 3, so
        // the second lies 99 bytes into the request table.
        setStart.push_back(r);
        r += uint32_t(reqs.List_Reqs_MBus.size());
    }
    const TFieldPlace place{FBuild.Sources().MBus_Custom_RV_File, QStringLiteral("List_Devices"), 0};
    uint32_t vBefore = 0, wBefore = 0;
    int index = 0;
    for (TNodo_Bank &node : Nodes_RV_List) {
        TFieldPlace p = place;
        p.Row = ++index;
        node.Num_Vars = Fit_U16(int64_t(node.List_Vars_MBus.size()), p, QStringLiteral("variables"));
        node.Add_Vars = Node_Table_Address + 34 * n + 10 * vBefore;
        node.Num_W_Vars = Fit_U16(int64_t(node.List_Vars_W_MBus.size()), p, QStringLiteral("write variables"));
        node.Add_W_Vars = Node_Table_Address + 34 * n + 10 * v + 24 * wBefore;
        const auto &set = Reqs_RV_List[std::size_t(node.NoBank_ID_Req)];
        node.Num_Reqs = Fit_U8(int64_t(set.List_Reqs_MBus.size()), p, QStringLiteral("request steps"));
        // Taken from the set and not from the node's order, so devices sharing a template point to
        // the same request steps.
        node.Add_Reqs = Node_Table_Address + 34 * n + 10 * v + 24 * w + 33 * setStart[std::size_t(node.NoBank_ID_Req)];
        vBefore += uint32_t(node.List_Vars_MBus.size());
        wBefore += uint32_t(node.List_Vars_W_MBus.size());
    }
    // With 2 nodes, 5 wired variables, 1 write variable and 4 steps the offset is 68 + 50 + 24 +
    // 132 = 274, which gives 0x51112.
    const uint32_t objectTable = Node_Table_Address + 34 * n + 10 * v + 24 * w + 33 * r;
    // Only objects of the counted types get a record: the table behind them
    // starts after those records.
    uint32_t written = 0;
    for (std::size_t h = 0; h < Objects_RV_List.size(); ++h) {
        TVar_BACnet &o = Objects_RV_List[h];
        // Follows the place in Objects_RV_List, not the grouped order of the records: object 0 has
        // its name at 1024 and its description at 1088, object 1 at 1152 and 1216. Objects without
        // a record keep their name slot, so the list must not be reordered before Write_Names_RV.
        o.PointerObjName = Bank4_Names + 128 * uint32_t(h);
        o.PointerDesc = o.PointerObjName + 64;
        if (RV_Count_Index(o.NoBank_ObjType) >= 0)
            ++written;
    }
    Par_RV_Rec.Set_U32(rv::Node_Table_Address, Node_Table_Address);
    Par_RV_Rec.Set_U32(rv::Object_Table_Address, objectTable);
    Par_RV_Rec.Set_U32(rv::BDT_Address, objectTable + 24 * written);
}

// Relies on the counters left by Read_Devices_RV, which include the reset object. Type 5, at place
// 13, is stored at offset 132 + 4 * 13 = 184.
void TRVImage::Count_BACnet_Objects()
{
    for (std::size_t c = 0; c < RV_Counted_Types.size(); ++c)
        Par_RV_Rec.Set_U32(rv::Counts + 4 * int(c), uint32_t(FCounters[c]));
    Par_RV_Rec.Set_U32(rv::Num_Devices, uint32_t(Nodes_RV_List.size()));
}

// Collects the tables in one byte vector and writes it in a single step. Nodes, variables and sets
// are walked in the same order as in Compute_Addresses_RV; otherwise the stored addresses would
// point to the wrong records.
std::size_t TRVImage::Write_Tables_RV(std::size_t position)
{
    std::vector<uint8_t> t;
    auto u8 = [&](uint32_t v) { t.push_back(uint8_t(v)); };
    // Numbers are stored low byte first and without padding: 0x51000 becomes 00 10 05 00.
    auto u16 = [&](uint32_t v) { u8(v); u8(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v); u16(v >> 16); };
    for (const TNodo_Bank &n : Nodes_RV_List) {
        u16(n.Dev_Type); u8(n.ID_Type); u32(n.ID_MBus); u16(n.Num_Vars); u32(n.Add_Vars); u16(n.Num_W_Vars);
        u32(n.Add_W_Vars); u8(n.Num_Reqs); u32(n.Add_Reqs); u8(n.Node_State); u32(n.Add_NS); u8(n.Ide_Number);
        u32(n.Add_IN);
    }
    for (const TNodo_Bank &n : Nodes_RV_List)
        for (const TVars_MBus &v : n.List_Vars_MBus) {
            u8(v.FrameNum); u8(v.Pos_Frame); u8(v.Dimension); u8(v.MoreVars); u32(v.Pos_Array); u8(v.ObjType); u8(v.PostOpe);
        }
    for (const TNodo_Bank &n : Nodes_RV_List)
        for (const TVars_W_MBus &w : n.List_Vars_W_MBus) {
            u8(w.FrameNum); u8(w.Pos_Frame); u8(w.LenFrame); u8(w.ObjType);
            for (int i = 0; i < 10; ++i)
                u8(w.Frame[std::size_t(i)]);
            u32(w.ObjInstance); u32(w.Pos_Array); u8(w.PostOpe); u8(w.Dimension);
        }
    for (const TDevice_Reqs &set : Reqs_RV_List)
        for (const TReqs_MBus &r : set.List_Reqs_MBus) {
            u8(r.Step); u8(r.FrameNum); u8(r.LenFrame);
            for (uint8_t b : r.Frame)
                u8(b);
            u8(r.ByteToChange); u8(r.Reply); u8(r.NextStep); u8(r.VarForFrame);
        }
    if (FBuild.Sources().Converter_Type == converter::MBus_BACnet_IP) {
        // One pass over the objects for each type groups the records, and inside a group the list
        // order is kept. The n-th record of a group, counted from 0, is thus the object with
        // instance n.
        for (int type : RV_Counted_Types)
            for (const TVar_BACnet &o : Objects_RV_List)
                if (o.NoBank_ObjType == type) {
                    u8(o.FrameNum); u8(o.Pos_Frame); u16(0); u32(o.Pos_Array); u16(o.Units); u8(o.Dimension);
                    u8(o.Option); u32(o.PointerObjName); u32(o.PointerDesc); u32(0);
                }
        position = Bank3_RV_Buf.Write(position, t);
        // The distribution table goes directly behind the object records, where BDT_Address
        // expects it.
        return BDT_RV_Table.Write_Section(Bank3_RV_Buf, position);
    }
    return Bank3_RV_Buf.Write(position, t);
}

// Writes 128 bytes for each object in list order, matching the name and description pointers set
// by Compute_Addresses_RV.
std::size_t TRVImage::Write_Names_RV(std::size_t position)
{
    std::vector<uint8_t> names(Objects_RV_List.size() * 128, 0);
    for (std::size_t h = 0; h < Objects_RV_List.size(); ++h) {
        Put_Name(names, 128 * h, Objects_RV_List[h].ObjectName);
        Put_Name(names, 128 * h + 64, Objects_RV_List[h].Description);
    }
    return Bank4_RV_Buf.Write(position, names);
}

// Leaves both banks alone and computes no addresses, so the name and description pointers of the
// objects stay 0. Names, instances and positions are complete.
void TRVImage::Read_Objects_Only()
{
    Read_ParGen();
    Read_Devices_RV();
}

void TRVImage::Build_Banks_RV()
{
    Read_ParGen();
    Read_Devices_RV();
    BDT_RV_Table.Clear();
    BDT_RV_Table.Load(FBuild.Files().Open(FBuild.Sources().BACnet_BDT_File), FBuild.Sources().BACnet_BDT_File);
    Compute_Addresses_RV();
    Count_BACnet_Objects();
    // Comes after the addresses and counts are set, since the block is copied and summed here. The
    // position returned is where the tables start and must correspond to Node_Table_Address.
    const std::size_t pos = Par_RV_Rec.Write_Parameters_RV(Bank3_RV_Buf, 0);
    Write_Tables_RV(pos);
    Write_Names_RV(0);
}

} // namespace image
