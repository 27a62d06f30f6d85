/*
 * Reads the DeviceNet network table and the offset table, checks the output offsets and writes the
 * offset file. The network reader creates the slaves and sizes their byte lists; the offset reader
 * then fills those lists, matching slaves and bytes by position alone. Both readers stop at the
 * first fault and return its text, keeping what was read before it. The versions for files and for
 * bytes share the same parsing, reading and building steps, so they behave alike.
 */
#include "tables/frames/def_offset_table.h"

#include "app/texts/lang_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <optional>

namespace def_offset {

void TByte_Texts::Reset(int count)
{
    // Only the count is set; no texts are stored yet, so a slave with 65535 bytes takes no room
    // for them until one is set.
    FCount = count < 0 ? 0 : count;
    FTexts.clear();
}

QString TByte_Texts::Strings(int i) const
{
    // An index past the stored texts gives the fill text, whether or not it lies within the count.
    return i >= 0 && i < int(FTexts.size()) ? FTexts[size_t(i)] : FFill;
}

void TByte_Texts::Set(int i, const QString &text)
{
    if (i < 0 || i >= FCount)
        return;
    if (i >= int(FTexts.size())) {
        // Writing the fill text past the stored part changes nothing that Strings returns, so the
        // list need not grow.
        if (text == FFill)
            return;
        // Grows just far enough: in an empty list of 8, setting index 3 stores 4 texts, the first
        // three being the fill text.
        FTexts.resize(size_t(i) + 1, FFill);
    }
    FTexts[size_t(i)] = text;
}

namespace {

QString File_Of(const QString &source)
{
    return QFileInfo(source).fileName();
}

// Loads `source` into `doc`; gives the error text when it cannot be parsed.
std::optional<QString> Parse(TXmlDocument &doc, const QByteArray *bytes, const QString &source)
{
    try {
        if (bytes)
            doc.LoadFromBytes(*bytes, source);
        else
            doc.LoadFromFile(source);
    } catch (const Exception &e) {
        return e.Message();
    }
    return std::nullopt;
}

TNetwork_Load Read_Network(const TXmlDocument &doc, const QString &source)
{
    TNetwork_Load load;
    const QString file = File_Of(source);
    const TXmlNode root = doc.Root();
    if (!root || root.NodeName() != QLatin1String("DNET_Net")) {
        load.Error = QStringLiteral("%1: not the DeviceNet network table (root element \"%2\", expected \"DNET_Net\")")
                         .arg(file, root ? root.NodeName() : QString());
        return load;
    }
    const int n = root.ChildCount();
    for (int i = 0; i < n; ++i) {
        // The slaves up to the limit are kept; the message gives the full number and the first one
        // left out.
        if (i >= Max_Slaves) {
            load.Error = QStringLiteral("%1 holds %2 slaves, the network only %3; the slaves from %4 on are not shown")
                             .arg(file)
                             .arg(n)
                             .arg(Max_Slaves)
                             .arg(Max_Slaves + 1);
            return load;
        }
        const TXmlNode node = root.Child(i);
        TTable_Row cells;
        // The order fixes the meaning of the cells: the first three are checked as numbers below,
        // and the four together form the grid row.
        for (const char *name : {"ID", "NB_IN", "NB_OUT", "Mnemonic"}) {
            if (!node.HasAttribute(QLatin1String(name))) {
                load.Error = QStringLiteral("%1, row %2: the attribute \"%3\" is missing; the slaves from %2 on are not shown")
                                 .arg(file)
                                 .arg(i + 1)
                                 .arg(QLatin1String(name));
                return load;
            }
            cells << node.Attribute(QLatin1String(name));
        }
        // Upper limits for ID, NB_IN and NB_OUT, matching the 8 and 16 bit fields they go to, so
        // the casts below cut nothing off. An ID of 256 is refused, not turned into 0.
        const int most[] = {255, 65535, 65535};
        int values[3] = {};
        for (int c = 0; c < 3; ++c) {
            int v = -1;
            if (!TryStrToInt(cells[c], v) || v < 0 || v > most[c]) {
                load.Error = QStringLiteral("%1, row %2: \"%3\" is no number from 0 to %4; the slaves from %2 on are not shown")
                                 .arg(file)
                                 .arg(i + 1)
                                 .arg(cells[c])
                                 .arg(most[c]);
                return load;
            }
            values[c] = v;
        }
        TSlave_DN slave;
        slave.ID = uint8_t(values[0]);
        slave.ByteIN = uint16_t(values[1]);
        slave.ByteOUT = uint16_t(values[2]);
        // Offsets and mnemonics of a side get the same count; the form and the file writer use the
        // offsets' count for both.
        slave.SL_ByteIN.Reset(slave.ByteIN);
        slave.SL_ByteIN_M.Reset(slave.ByteIN);
        slave.SL_ByteOUT.Reset(slave.ByteOUT);
        slave.SL_ByteOUT_M.Reset(slave.ByteOUT);
        load.Slaves.push_back(std::move(slave));
        // Added in step with Slaves, and only once the row has passed its checks, so the two lists
        // keep the same length and order.
        load.Rows.push_back(cells);
    }
    return load;
}

QString Read_Offsets(const TXmlDocument &doc, const QString &source, std::vector<TSlave_DN> &slaves)
{
    const QString file = File_Of(source);
    const TXmlNode root = doc.Root();
    if (!root || root.NodeName() != Root_Name())
        return QStringLiteral("%1: not the DeviceNet offset table (root element \"%2\", expected \"%3\")")
            .arg(file, root ? root.NodeName() : QString(), Root_Name());
    // Nodes beyond the slaves of the network belong to no slave.
    const int n = std::min(root.ChildCount(), int(slaves.size()));
    // The node at position s goes to the slave at position s; no ID is compared. Reordering the
    // network table therefore gives the offsets to other slaves.
    for (int s = 0; s < n; ++s) {
        const TXmlNode node = root.Child(s);
        TSlave_DN &slave = slaves[size_t(s)];
        struct TSide
        {
            const char *Name;
            TByte_Texts *Offsets;
            TByte_Texts *Mnemonics;
        };
        const TSide sides[] = {{"ByteIN", &slave.SL_ByteIN, &slave.SL_ByteIN_M},
                               {"ByteOUT", &slave.SL_ByteOUT, &slave.SL_ByteOUT_M}};
        // Inputs come before outputs, so a missing "ByteIN" in slave 2 also leaves that slave's
        // outputs and the slaves after it unread.
        for (const TSide &side : sides) {
            const TXmlNode list = node.FindChild(QLatin1String(side.Name));
            if (!list)
                return QStringLiteral("%1, slave %2: \"%3\" is missing; the bytes from there on keep \"None\"")
                    .arg(file)
                    .arg(s + 1)
                    .arg(QLatin1String(side.Name));
            // The network table decides the number of bytes: surplus rows are ignored, and bytes
            // without a row keep their fill text.
            const int bytes = std::min(list.ChildCount(), side.Offsets->Count());
            for (int b = 0; b < bytes; ++b) {
                const TXmlNode row = list.Child(b);
                // Both attributes are tested before either is stored, so no byte gets an offset
                // without its mnemonic.
                if (!row.HasAttribute(QStringLiteral("Offset")) || !row.HasAttribute(QStringLiteral("Mnemonic")))
                    return QStringLiteral("%1, slave %2, %3 byte %4: the attribute \"%5\" is missing; the bytes "
                                          "from there on keep \"None\"")
                        .arg(file)
                        .arg(s + 1)
                        .arg(QLatin1String(side.Name))
                        .arg(b)
                        .arg(row.HasAttribute(QStringLiteral("Offset")) ? QStringLiteral("Mnemonic")
                                                                         : QStringLiteral("Offset"));
                side.Offsets->Set(b, row.Attribute(QStringLiteral("Offset")));
                side.Mnemonics->Set(b, row.Attribute(QStringLiteral("Mnemonic")));
            }
        }
    }
    return QString();
}

void Fill_Document(TXmlDocument &doc, const std::vector<TSlave_DN> &slaves)
{
    TXmlNode root = doc.AddRoot(Root_Name());
    for (const TSlave_DN &slave : slaves) {
        TXmlNode node = root.AddChild(QStringLiteral("Nodo_DNET"));
        const std::pair<const char *, std::pair<const TByte_Texts *, const TByte_Texts *>> sides[] = {
            {"ByteIN", {&slave.SL_ByteIN, &slave.SL_ByteIN_M}},
            {"ByteOUT", {&slave.SL_ByteOUT, &slave.SL_ByteOUT_M}}};
        for (const auto &[name, lists] : sides) {
            TXmlNode list = node.AddChild(QLatin1String(name));
            // Bytes never set are written too, with their fill text, because the reader finds a
            // byte by its place among the rows.
            for (int b = 0; b < lists.first->Count(); ++b) {
                TXmlNode row = list.AddChild(QStringLiteral("row"));
                row.SetAttribute(QStringLiteral("Offset"), lists.first->Strings(b));
                row.SetAttribute(QStringLiteral("Mnemonic"), lists.second->Strings(b));
            }
        }
    }
    doc.AddComment(Version_Comment());
}

} // namespace

TNetwork_Load Read_Network_Bytes(const QByteArray &bytes, const QString &source)
{
    TXmlDocument doc;
    if (const auto error = Parse(doc, &bytes, source))
        return {{}, {}, *error};
    return Read_Network(doc, source);
}

TNetwork_Load Load_Slave_DN(const QString &path)
{
    // A missing network file is no error: the result is empty and the dialog opens without slaves.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    TXmlDocument doc;
    if (const auto error = Parse(doc, nullptr, path))
        return {{}, {}, *error};
    return Read_Network(doc, path);
}

QString Read_Offset_Bytes(const QByteArray &bytes, const QString &source, std::vector<TSlave_DN> &slaves)
{
    TXmlDocument doc;
    if (const auto error = Parse(doc, &bytes, source))
        return *error;
    return Read_Offsets(doc, source, slaves);
}

QString Load_Offset_Slave_DN(const QString &path, std::vector<TSlave_DN> &slaves)
{
    // Without an offset file the slaves keep the fill texts they were reset to.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    TXmlDocument doc;
    if (const auto error = Parse(doc, nullptr, path))
        return *error;
    return Read_Offsets(doc, path, slaves);
}

TRefusal Check_Data(const std::vector<TSlave_DN> &slaves, int maxOut)
{
    struct TClaim
    {
        // -1 marks a free position; a slave's ID is an 8 bit unsigned number and cannot be
        // mistaken for it.
        int ID = -1;
        int Byte = -1;
    };
    // Check_Byte_Offset: who first claimed each position.
    std::vector<TClaim> claims(size_t(maxOut > 0 ? maxOut : 0));
    for (const TSlave_DN &slave : slaves) {
        // Bytes past the last one ever set are all "None".
        const int bytes = std::min<int>(slave.ByteOUT, slave.SL_ByteOUT.Stored());
        for (int i = 0; i < bytes; ++i) {
            // "None" is no number and reads as -1, so any number of bytes may have it. Numbers
            // outside the range take no part in the comparison either.
            const int pos = StrToIntDef(slave.SL_ByteOUT.Strings(i), -1);
            if (pos < 0 || pos >= maxOut)
                continue;
            TClaim &claim = claims[size_t(pos)];
            // The first byte to name a position keeps it. If slave 3 byte 0 and slave 5 byte 2
            // both name 10, the second finds the claim and the message gives 3, 0, 5 and 2. Two
            // bytes of one slave clash in the same way.
            if (claim.ID < 0) {
                claim = {slave.ID, i};
                continue;
            }
            return Lang_Text(810) + QStringLiteral("\n\r( ") + Lang_Text(811) + QString::number(claim.ID)
                   + Lang_Text(812) + QString::number(claim.Byte) + Lang_Text(813) + QString::number(slave.ID)
                   + Lang_Text(814) + QString::number(i) + QStringLiteral(")");
        }
    }
    return std::nullopt;
}

void Save_Offset_Slave_DN(const QString &path, const std::vector<TSlave_DN> &slaves)
{
    TXmlDocument doc;
    Fill_Document(doc, slaves);
    // An exception from the write is not caught here; the dialog's OK handler catches it and stays
    // open.
    doc.SaveToFile(path);
}

QByteArray Offset_File_Bytes(const std::vector<TSlave_DN> &slaves)
{
    TXmlDocument doc;
    // Built by the same step as the saved file, so both hold the same slaves and rows.
    Fill_Document(doc, slaves);
    return doc.SaveToBytes();
}

} // namespace def_offset
