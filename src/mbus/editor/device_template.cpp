/*
 * Turns the two text tables of a device template into checked records, writes these as template
 * XML, and reads such XML back as the variables of one device. Controllo_Dati_Template comes
 * first: it fills both lists, which Build_Template_XML then writes without checking them again.
 * Object names link the two directions: the markers xx, yy and zzz cut a name into four parts on
 * the way in, and Read_Template_Vars joins the parts again with the device's three numbers in the
 * gaps. No state is kept between calls.
 */
#include "mbus/editor/device_template.h"

#include "app/texts/lang_table.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace {

// Gives -1 for a cell that is not a number. The table checks accept no negative value, so such a
// cell is refused by the ordinary range test of its column.
int Cell_Number(const QString &text)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : -1;
}

bool In_Range(int v, int low, int high) { return v >= low && v <= high; }

void Add_Frame(TXmlNode parent, const QByteArray &bytes)
{
    TXmlNode frame = parent.AddChild(QStringLiteral("Frame"));
    // The cast matters where char is signed: byte E5 would otherwise be written as -27 instead of
    // 229.
    for (char b : bytes)
        frame.AddChild(QStringLiteral("Byte_Frame"), QString::number(uint8_t(b)));
}

void Add_Int(TXmlNode parent, const char *name, int value)
{
    parent.AddChild(QLatin1String(name), QString::number(value));
}

} // namespace

bool Parse_Hex_Frame(const QString &cell, QByteArray &bytes)
{
    bytes.clear();
    QString text = cell.trimmed();
    // An odd number of digits is taken as a missing leading zero: "108" becomes "0108" and gives
    // the bytes 01 and 08.
    if (text.size() % 2 == 1)
        text.prepend(QLatin1Char('0'));
    for (int i = 0; i < text.size(); i += 2) {
        int value = 0;
        // On a bad pair, bytes keeps what was parsed before it, so the caller must not use it
        // after false.
        if (!TryStrToInt(QStringLiteral("0x") + text.mid(i, 2), value) || !In_Range(value, 0, 255))
            return false;
        bytes.append(char(value));
    }
    // An empty cell also arrives here and gives no bytes. Callers that need a frame have to test
    // for empty text themselves.
    return true;
}

// Cuts the name at xx', yy' and zzz', in that order, each searched only in the text after the one
// before. Returns 0, or the text number for the first marker not found; the parts found before it
// are then already filled in.
int Split_Object_Name(const QString &name, QString split[4])
{
    const int p1 = name.indexOf(QStringLiteral("xx'"));
    if (p1 < 0)
        return 1478;
    split[0] = name.left(p1).trimmed();
    // Skips only the two letters, so the apostrophe opens the next part. "Axx'Byy'Czzz'D" gives A,
    // 'B, 'C and 'D. Trimming drops spaces next to a marker, and they do not come back when the
    // name is put together.
    const QString rest1 = name.mid(p1 + 2).trimmed();
    const int p2 = rest1.indexOf(QStringLiteral("yy'"));
    if (p2 < 0)
        return 1477;
    split[1] = rest1.left(p2).trimmed();
    const QString rest2 = rest1.mid(p2 + 2).trimmed();
    const int p3 = rest2.indexOf(QStringLiteral("zzz'"));
    if (p3 < 0)
        return 1476;
    split[2] = rest2.left(p3).trimmed();
    split[3] = rest2.mid(p3 + 3).trimmed();
    return 0;
}

QString Controllo_Dati_Template(const TCellText &objects, const TCellText &requests,
                                std::vector<TStruct_BACnet> &listBACnet, std::vector<TStruct_MBus> &listMBus)
{
    // Both lists are filled row by row, so after a refusal they hold the rows accepted so far.
    // Only an empty return text means that they are complete.
    listBACnet.clear();
    listMBus.clear();
    // The message is built as head text, row number, reason. Rows count from 1, as in the loops.
    auto refuse = [](int head, int row, int text) {
        return Lang_Text(head) + QString::number(row) + Lang_Text(text);
    };
    int prevFrame = -1;
    int prevPos = -1;
    for (int row = 1; row <= Template_Table_Rows; ++row) {
        // The first row with an empty first cell ends the table, and anything below it is ignored.
        if (objects(1, row).trimmed().isEmpty())
            break;
        TStruct_BACnet r;
        r.FrameNumber = Cell_Number(objects(1, row));
        if (r.FrameNumber < 0)
            return refuse(1461, row, 1462);
        // Rows 1 and 2, when filled, must belong to frame 0. Read_Template_Vars later skips frame
        // 0, so these rows do not become device variables.
        if (row <= 2 && r.FrameNumber != 0)
            return refuse(1461, row, 1463);
        // Frame numbers may repeat or rise but not fall; gaps are allowed.
        if (r.FrameNumber < prevFrame)
            return refuse(1461, row, 1464);
        if (r.FrameNumber != prevFrame)
            prevPos = -1;
        r.PositionInFrame = Cell_Number(objects(2, row));
        if (!In_Range(r.PositionInFrame, 0, 100))
            return refuse(1461, row, 1465);
        // Positions must not fall within a frame, though equal ones pass, and a new frame starts
        // afresh. Frame and position pairs 1/4, 1/4, 2/0 are accepted, while 1/4 followed by 1/3
        // is refused.
        if (r.FrameNumber == prevFrame && r.PositionInFrame < prevPos)
            return refuse(1461, row, 1466);
        r.Dimension = Cell_Number(objects(3, row));
        if (!In_Range(r.Dimension, 0, 192))
            return refuse(1461, row, 1467);
        r.UsedInMoreVars = Cell_Number(objects(4, row));
        if (r.UsedInMoreVars != 0)
            return refuse(1461, row, 1468);
        r.ObjectType = Cell_Number(objects(5, row));
        if (!In_Range(r.ObjectType, 0, 1024))
            return refuse(1461, row, 1469);
        r.PostOperation = Cell_Number(objects(6, row));
        if (!In_Range(r.PostOperation, 0, 12))
            return refuse(1461, row, 1470);
        r.LengthWriteFrame = Cell_Number(objects(7, row));
        if (!In_Range(r.LengthWriteFrame, 0, 10))
            return refuse(1461, row, 1471);
        const QString frame = objects(8, row).trimmed();
        if (r.LengthWriteFrame > 0 && frame.isEmpty())
            return refuse(1461, row, 1472);
        // Parsed even when LengthWriteFrame is 0, so bad hex text is refused there too, while an
        // empty cell passes as no bytes.
        if (!Parse_Hex_Frame(frame, r.WriteFrame))
            return refuse(1461, row, 1473);
        QString unit = objects(9, row).trimmed();
        // Only an empty units cell gets the default 95; text that is not a number is still refused
        // below.
        if (unit.isEmpty())
            unit = QStringLiteral("95");
        r.Units = Cell_Number(unit);
        if (!In_Range(r.Units, 0, 65535))
            return refuse(1461, row, 1474);
        r.Options = Cell_Number(objects(10, row));
        if (r.Options != 0 && r.Options != 3)
            return refuse(1461, row, 1475);
        r.ObjectName = objects(11, row).trimmed();
        QString split[4];
        // Split_Object_Name returns the number of the message text itself, so it is passed
        // straight on as the reason.
        if (const int bad = Split_Object_Name(r.ObjectName, split))
            return refuse(1461, row, bad);
        r.ON_Split1 = split[0];
        r.ON_Split2 = split[1];
        r.ON_Split3 = split[2];
        r.ON_Split4 = split[3];
        r.Description = objects(12, row).trimmed();
        // Updated only once the row has passed, as the order checks above need the values of the
        // row before.
        prevFrame = r.FrameNumber;
        prevPos = r.PositionInFrame;
        listBACnet.push_back(r);
    }
    for (int row = 1; row <= Template_Table_Rows; ++row) {
        if (requests(1, row).trimmed().isEmpty())
            break;
        TStruct_MBus r;
        // Step is the row number, not a cell of the table, so moving a request to another row
        // changes its step.
        r.Step = row;
        r.FrameNumber = Cell_Number(requests(1, row));
        if (r.FrameNumber < 0)
            return refuse(1479, row, 1480);
        r.FrameLength = Cell_Number(requests(2, row));
        if (!In_Range(r.FrameLength, 1, 26))
            return refuse(1479, row, 1481);
        const QString frame = requests(3, row).trimmed();
        // Tested before parsing because Parse_Hex_Frame accepts empty text, and a request must
        // have a frame.
        if (frame.isEmpty())
            return refuse(1479, row, 1482);
        if (!Parse_Hex_Frame(frame, r.Frame))
            return refuse(1479, row, 1483);
        r.ByteToChange = Cell_Number(requests(4, row));
        if (!In_Range(r.ByteToChange, 1, 26))
            return refuse(1479, row, 1484);
        r.Reply = Cell_Number(requests(5, row));
        if (r.Reply != 229 && r.Reply != 255)
            return refuse(1479, row, 1485);
        r.NextStep = Cell_Number(requests(6, row));
        if (r.NextStep < 0)
            return refuse(1479, row, 1486);
        r.VariablesForFrame = Cell_Number(requests(7, row));
        if (!In_Range(r.VariablesForFrame, 0, 100))
            return refuse(1479, row, 1487);
        listMBus.push_back(r);
    }
    return QString();
}

void Build_Template_XML(TXmlDocument &doc, const std::vector<TStruct_BACnet> &listBACnet,
                        const std::vector<TStruct_MBus> &listMBus)
{
    doc.Clear();
    TXmlNode root = doc.AddRoot(QStringLiteral("Template"));
    TXmlNode vars = root.AddChild(QStringLiteral("List_Variables"));
    for (const TStruct_BACnet &r : listBACnet) {
        TXmlNode v = vars.AddChild(QStringLiteral("Var"));
        Add_Int(v, "FrameNumber", r.FrameNumber);
        Add_Int(v, "PositionInFrame", r.PositionInFrame);
        Add_Int(v, "Dimension", r.Dimension);
        Add_Int(v, "UsedInMoreVars", r.UsedInMoreVars);
        Add_Int(v, "ObjectType", r.ObjectType);
        Add_Int(v, "PostOperation", r.PostOperation);
        Add_Int(v, "LengthWriteFrame", r.LengthWriteFrame);
        Add_Frame(v, r.WriteFrame);
        Add_Int(v, "Units", r.Units);
        Add_Int(v, "Options", r.Options);
        v.AddChild(QStringLiteral("ObjectName"), r.ObjectName);
        // The parts are stored beside the whole name because Read_Template_Vars builds device
        // names from them alone and does not read ObjectName.
        v.AddChild(QStringLiteral("ON_Split1"), r.ON_Split1);
        v.AddChild(QStringLiteral("ON_Split2"), r.ON_Split2);
        v.AddChild(QStringLiteral("ON_Split3"), r.ON_Split3);
        v.AddChild(QStringLiteral("ON_Split4"), r.ON_Split4);
        v.AddChild(QStringLiteral("Description"), r.Description);
    }
    TXmlNode requests = root.AddChild(QStringLiteral("List_Requests"));
    for (const TStruct_MBus &r : listMBus) {
        TXmlNode q = requests.AddChild(QStringLiteral("Request"));
        Add_Int(q, "Step", r.Step);
        Add_Int(q, "FrameNumber", r.FrameNumber);
        Add_Int(q, "FrameLength", r.FrameLength);
        Add_Frame(q, r.Frame);
        Add_Int(q, "ByteToChange", r.ByteToChange);
        Add_Int(q, "Reply", r.Reply);
        Add_Int(q, "NextStep", r.NextStep);
        Add_Int(q, "VariablesForFrame", r.VariablesForFrame);
    }
    // The type is fixed at 0, which TDevice_RV does not count as a heating controller, so devices
    // using a template written here do not use up that limit.
    root.AddChild(QStringLiteral("Device_Type")).AddChild(QStringLiteral("Type"), QStringLiteral("0"));
}

void Create_Template_XML_File(const QString &fileName, const std::vector<TStruct_BACnet> &listBACnet,
                              const std::vector<TStruct_MBus> &listMBus)
{
    TXmlDocument doc;
    Build_Template_XML(doc, listBACnet, listMBus);
    doc.SaveToFile(fileName);
}

// ---- reading for a device -------------------------------------------------------------------

QString AddZeroStr(const QString &text, int length)
{
    // Pads on the left and never cuts: "7" with length 2 gives "07", while "123" stays "123".
    return text.size() >= length ? text : QString(length - text.size(), QLatin1Char('0')) + text;
}

TTemplate_Vars Read_Template_Vars(const TXmlDocument &doc, const QString &msb, const QString &sst,
                                  const QString &third)
{
    TTemplate_Vars out;
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return out;
    out.Device_Type = StrToIntDef(root.FindChild(QStringLiteral("Device_Type")).FindChild(QStringLiteral("Type")).Text(), 0);
    const TXmlNode list = root.FindChild(QStringLiteral("List_Variables"));
    for (int i = 0; i < list.ChildCount(); ++i) {
        const TXmlNode v = list.Child(i);
        auto text = [&v](const char *name) { return v.FindChild(QLatin1String(name)).Text(); };
        // Compared as text, so only an exact "0" is skipped. A frame number that cannot be read is
        // kept and becomes 1 through the default below.
        if (text("FrameNumber") == QLatin1String("0"))
            continue;
        TVar_Dev d;
        d.Frame_Num = StrToIntDef(text("FrameNumber"), 1);
        d.Position = StrToIntDef(text("PositionInFrame"), 1);
        d.Object_Type = StrToIntDef(text("ObjectType"), 0);
        d.Post_Ope = StrToIntDef(text("PostOperation"), 0);
        d.Units = StrToIntDef(text("Units"), 0);
        const TXmlNode frame = v.FindChild(QStringLiteral("Frame"));
        // Each byte becomes two upper-case hex digits and a space, so 16 and 91 give "10 5B " with
        // the space left at the end. The mask keeps the low eight bits, which holds every entry to
        // two digits.
        for (int b = 0; b < frame.ChildCount(); ++b)
            d.Frame += QStringLiteral("%1 ").arg(uint32_t(StrToIntDef(frame.Child(b).Text(), 0)) & 0xFFu, 2, 16,
                                                  QLatin1Char('0'))
                           .toUpper();
        // With MSB 1, SST 2 and third field 3, the parts A, 'B, 'C and 'D give "A01'B02'C003'D".
        d.ObjectName = text("ON_Split1") + AddZeroStr(msb, 2) + text("ON_Split2") + AddZeroStr(sst, 2)
                       + text("ON_Split3") + AddZeroStr(third, 3) + text("ON_Split4");
        d.Description = text("Description");
        out.Vars.push_back(d);
    }
    return out;
}

TTemplate_Vars Read_Template_Vars(const QString &fileName, const QString &msb, const QString &sst,
                                  const QString &third)
{
    // A missing file gives the same empty result as a document without a root: type from the
    // default and no variables. A caller that must tell a missing template apart has to test for
    // the file first.
    if (!QFileInfo::exists(fileName))
        return {};
    TXmlDocument doc;
    doc.LoadFromFile(fileName);
    return Read_Template_Vars(doc, msb, sst, third);
}
