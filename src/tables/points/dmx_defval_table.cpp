/*
 * Describes the DMX default value table, reads the channel count from the project's settings file
 * and checks the rows before they are accepted. The form uses the count as its number of rows and
 * passes its rows to Check.
 */
#include "tables/points/dmx_defval_table.h"

#include "app/converter_types.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace dmx_table {

std::vector<TTable_Shape> Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("ACG_DMX_Def_Val");
    s.N_Title = 1066;
    s.Row_Name = QStringLiteral("Row");
    s.Key_Col = 0;
    s.Columns = {
        {1067, {}, 100, edNormal, {}, QStringLiteral("Default_Value"), QStringLiteral("0")},
        {1068, {}, 250, edNormal, {}, QStringLiteral("Mnemonic"), QString()},
    };
    return {s};
}

QString Version_Comment(int type)
{
    return type == converter::DMX ? QStringLiteral("SW_VERSION = 1.004") : QString();
}

int Channel_Count(const QString &parGenPath)
{
    if (parGenPath.isEmpty() || !QFileInfo::exists(parGenPath))
        return Max_Channels;
    TXmlDocument doc;
    try {
        doc.LoadFromFile(parGenPath);
    } catch (const Exception &) {
        // The communication dialog reports a damaged ParGen.xml; the table
        // then offers the whole universe, which loses no channel.
        return Max_Channels;
    }
    const TXmlNode root = doc.Root();
    const TXmlNode node = root ? root.FindChild(QStringLiteral("DMX_Num_Channels")) : TXmlNode();
    if (!node)
        return Max_Channels;
    // A text that is no number falls back to 512 here, and the next line catches the rest: "24"
    // gives 24, while "0" and "600" both give 512.
    const int n = Cell_Int(node.Text(), Max_Channels);
    return n >= 1 && n <= Max_Channels ? n : Max_Channels;
}

TRefusal Check(const TTable_Rows &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row too short to have column 1 counts as an empty value, which becomes -1 below and is
        // refused just like "256".
        const QString value = rows[i].size() > 1 ? rows[i][1] : QString();
        const int v = Cell_Int(value, -1);
        if (v < 0 || v > 255)
            return Row_Message(1069, int(i) + 1, 1070);
    }
    return std::nullopt;
}

} // namespace dmx_table
