/*
 * Loads, checks and writes back the memory position of each of up to eight data bytes per frame.
 * Both loaders read the frame list first and then lay the info rows over it by index, so the order
 * of the rows is what ties the two files together; Load_Docs holds the rules they share. Problems
 * found in the info document come back as the Error text, beside whatever was read before them.
 * Position_Of and Duplicate_Check judge edited values, and Info_Rows turns the records into table
 * rows again.
 */
#include "tables/frames/can_byte_maps.h"

#include "app/texts/lang_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace can_byte_maps {

namespace {

const char *const Byte_Names[8] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};

// The frame file as the byte maps read it: the label and the length of
// every frame, nothing else.
std::vector<TTable_Shape> Frame_List_Shapes(TDirection d)
{
    // The two columns keep the order they have in the full shape, and Read_Frames depends on it:
    // it takes the label from cell 1 and the length from cell 2 of a row.
    TTable_Shape s = can_frames::Shapes(d).front();
    std::vector<TColumn_Shape> columns;
    for (const TColumn_Shape &c : s.Columns)
        if (c.Attribute == QLatin1String("Cob_Id") || c.Attribute == QLatin1String("Dimension"))
            columns.push_back(c);
    s.Columns = columns;
    return {s};
}

// Appends to Cob_Ids and Data in step, so one index serves both. A Dimension that is no number
// stops the loop before either list grows; the frames read so far stay, with the error beside
// them.
void Read_Frames(TDirection d, const TTable_Load &load, TByte_Maps &maps, const QString &fileName)
{
    maps.Error = load.Error;
    if (load.Tables.empty())
        return;
    for (const TTable_Row &row : load.Tables.front()) {
        int dim = 0;
        if (!TryStrToInt(row[2], dim)) {
            maps.Error = QStringLiteral("%1: frame %2: the Dimension \"%3\" is no number; the frames from %2 on are "
                                        "not shown")
                             .arg(fileName)
                             .arg(maps.Data.size() + 1)
                             .arg(row[2]);
            return;
        }
        maps.Cob_Ids << row[1];
        // A Dimension of 264 is kept as 8. A result above 8, such as 200, stays as it is, and the
        // loops over eight bytes limit its effect.
        TRecInfo info;
        // The device keeps the low byte of the length, and so does the image.
        info.Dim = static_cast<uint8_t>(dim);
        maps.Data.push_back(info);
    }
    (void)d;
}

// Pairs row i with frame i, without comparing any label. Surplus rows are ignored, and frames
// without a row keep the positions they were created with.
void Read_Info(const TXmlDocument &doc, TDirection d, TByte_Maps &maps, const QString &fileName)
{
    const TXmlNode root = doc.Root();
    if (!root || root.NodeName() != can_byte_maps::Root_Name(d)) {
        maps.Error = QStringLiteral("%1: not a byte map file of this dialog (root element \"%2\", expected \"%3\")")
                         .arg(fileName, root ? root.NodeName() : QString(), can_byte_maps::Root_Name(d));
        return;
    }
    const int count = std::min(int(maps.Data.size()), root.ChildCount());
    for (int i = 0; i < count; ++i) {
        const TXmlNode row = root.Child(i);
        TRecInfo &info = maps.Data[size_t(i)];
        // The row is gathered in a copy and stored only when all its bytes are good, so a bad
        // attribute never leaves a frame with half a map.
        std::array<uint16_t, 8> pos = info.Pos;
        for (int k = 0; k < 8; ++k) {
            if (k >= info.Dim) {
                // Bytes past the frame's length are not read from the file, so a missing or odd
                // attribute there is no error.
                pos[size_t(k)] = None;
                continue;
            }
            const QString name = QLatin1String(Byte_Names[k]);
            const QString text = row.HasAttribute(name) ? row.Attribute(name) : QString();
            int value = -1;
            // A hand-edited position beyond the memory would otherwise be cut
            // to 16 bits and land on another position.
            if (!row.HasAttribute(name) || !TryStrToInt(text, value)
                || (value != None && (value < 0 || value >= Memory_Size))) {
                maps.Error = row.HasAttribute(name)
                                 ? QStringLiteral("%1: row %2: %3 = \"%4\" is neither a position from 0 to %5 nor "
                                                  "65535; the maps from row %2 on are not shown")
                                       .arg(fileName)
                                       .arg(i + 1)
                                       .arg(name, text)
                                       .arg(Memory_Size - 1)
                                 : QStringLiteral("%1: row %2: the attribute \"%3\" is missing; the maps from row "
                                                  "%2 on are not shown")
                                       .arg(fileName)
                                       .arg(i + 1)
                                       .arg(name);
                return;
            }
            // The value is now either a position inside the memory or 65535 for None. Without the
            // check above, 65541 would arrive here as 5.
            pos[size_t(k)] = static_cast<uint16_t>(value);
        }
        info.Pos = pos;
    }
}

// Settles which problem is reported: one in the frame file comes first, then a failure to read the
// info document, then a fault in its rows.
TByte_Maps Load_Docs(TDirection d, const TTable_Load &frames, const QString &frameName, const TXmlDocument *info,
                     const QString &infoName, const QString &infoError)
{
    TByte_Maps maps;
    Read_Frames(d, frames, maps, frameName);
    // With no frames the info file is not looked at; after a damaged frame
    // file it is not either, as the frames it would pair with are unknown.
    if (maps.Data.empty() || !maps.Error.isEmpty())
        return maps;
    if (!infoError.isEmpty()) {
        maps.Error = infoError;
        return maps;
    }
    // No document and no error text means there is no info file yet, which is not a fault: the
    // frames keep their initial positions.
    if (info)
        Read_Info(*info, d, maps, infoName);
    return maps;
}

} // namespace

QString Root_Name(TDirection d)
{
    return d == TDirection::Receive ? QStringLiteral("Receive_Frames_Info") : QStringLiteral("Send_Frames_Info");
}

// Describes one table with the columns B1 to B8, in the same order in which Info_Rows fills its
// cells.
std::vector<TTable_Shape> Info_Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("Data_arr");
    for (const char *name : Byte_Names) {
        TColumn_Shape c;
        c.Attribute = QLatin1String(name);
        s.Columns.push_back(c);
    }
    return {s};
}

TByte_Maps Load(TDirection d, const QString &frameFile, const QString &infoFile)
{
    const TTable_Load frames =
        Read_Table_File(frameFile, can_frames::Root_Name(d), Frame_List_Shapes(d), can_frames::Table_Rows);
    TXmlDocument doc;
    bool haveInfo = false;
    QString infoError;
    // A file that does not exist is passed over silently; only an existing one that fails to load
    // gives an error text.
    if (!infoFile.isEmpty() && QFileInfo::exists(infoFile)) {
        try {
            doc.LoadFromFile(infoFile);
            haveInfo = true;
        } catch (const Exception &e) {
            infoError = e.Message();
        }
    }
    return Load_Docs(d, frames, QFileInfo(frameFile).fileName(), haveInfo ? &doc : nullptr,
                     QFileInfo(infoFile).fileName(), infoError);
}

TByte_Maps Load_Bytes(TDirection d, const QByteArray &frameBytes, const QByteArray &infoBytes)
{
    // These names stand in for file names in the error texts.
    const QString frameName = QStringLiteral("frames.xml");
    const QString infoName = QStringLiteral("info.xml");
    const TTable_Load frames = Read_Table_Bytes(frameBytes, frameName, can_frames::Root_Name(d),
                                                Frame_List_Shapes(d), can_frames::Table_Rows);
    TXmlDocument doc;
    bool haveInfo = false;
    QString infoError;
    if (!infoBytes.isEmpty()) {
        try {
            doc.LoadFromBytes(infoBytes, infoName);
            haveInfo = true;
        } catch (const Exception &e) {
            infoError = e.Message();
        }
    }
    return Load_Docs(d, frames, frameName, haveInfo ? &doc : nullptr, infoName, infoError);
}

// Has three outcomes: None for an empty text or "none" in any case, the number for a valid
// position, and no value for a refused text. With a memorySize of 100, "99" is taken and "100"
// refused. A typed 65535 is refused at any size, as it would be read back as None.
std::optional<uint16_t> Position_Of(const QString &text, int memorySize)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.toUpper() == QLatin1String("NONE"))
        return None;
    int value = -1;
    if (!TryStrToInt(t, value) || value < 0 || value >= memorySize || value >= int(None))
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// Keeps one slot per position, holding the first byte that uses it, and reports the first clash in
// frame and byte order. If byte 1 of the first frame and byte 3 of the second both hold 12, the
// text names position 12, byte 3 of the second frame, then byte 1 of the first. Two bytes of one
// frame clash as well.
TRefusal Duplicate_Check(const TByte_Maps &maps, int memorySize)
{
    struct TUse
    {
        int Frame = -1;
        int Byte = 0;
    };
    std::vector<TUse> used(size_t(memorySize > 0 ? memorySize : 0));
    for (size_t f = 0; f < maps.Data.size(); ++f) {
        for (int k = 0; k < 8; ++k) {
            const int p = maps.Data[f].Pos[size_t(k)];
            // Bytes beyond the frame's length hold none and never take part;
            // a position outside the table cannot be loaded or typed.
            if (p == None || p >= memorySize || k >= maps.Data[f].Dim)
                continue;
            TUse &use = used[size_t(p)];
            // A Frame of -1 marks a position nobody has claimed yet; the byte is stored counted
            // from 1, ready for the message.
            if (use.Frame < 0) {
                use = {int(f), k + 1};
                continue;
            }
            auto cob = [&maps](int frame) {
                return frame < maps.Cob_Ids.size() ? maps.Cob_Ids[frame] : QString();
            };
            // Two frames under the same COB ID would read as one: their rows
            // in the frame table tell them apart.
            QString here = cob(int(f)), there = cob(use.Frame);
            // A clash inside one frame needs no row numbers, since both labels then rightly name
            // the same frame.
            if (use.Frame != int(f) && here == there) {
                here += QStringLiteral(" (row %1)").arg(f + 1);
                there += QStringLiteral(" (row %1)").arg(use.Frame + 1);
            }
            return Lang_Text(600) + QString::number(p) + Lang_Text(601) + here + Lang_Text(602)
                   + QString::number(k + 1) + Lang_Text(603) + there + Lang_Text(604) + QString::number(use.Byte);
        }
    }
    return std::nullopt;
}

// Each row starts with an empty cell, so byte k goes to cell k + 1, matching the rows Read_Frames
// takes apart. Bytes past the frame's length are written as 65535, whatever the record holds for
// them.
TTable_Rows Info_Rows(const std::vector<TRecInfo> &data)
{
    TTable_Rows rows;
    rows.reserve(data.size());
    for (const TRecInfo &info : data) {
        TTable_Row row;
        row << QString();
        for (int k = 0; k < 8; ++k)
            row << QString::number(k < info.Dim ? info.Pos[size_t(k)] : None);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace can_byte_maps
