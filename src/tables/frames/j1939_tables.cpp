/*
 * Defines the columns of the J1939 receive and transmit tables, reads transmit files and checks
 * the rows of both. Cell 0 of a row is kept free, so a cell's index equals its column number, and
 * the reader and the checks rely on the column order set in the Shapes functions. Both read
 * functions turn a load exception into an error text and otherwise pass the document to
 * Read_Transmit. The checks stop at the first refused row and keep a running total of data bytes
 * across the rows.
 */
#include "tables/frames/j1939_tables.h"

#include "app/texts/lang_table.h"
#include "tables/frames/column_colors.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <cstdint>

namespace j1939_tables {

namespace {

const QString Empty;
const QString No = QStringLiteral("N");
const QStringList Data_Pages = {QStringLiteral("0"), QStringLiteral("1")};

// Both ends are included. The 64-bit arguments leave room for sums of two cell values without
// overflow.
bool In(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Builds the single transmit table row by row. A wrong root gives an empty table with an error,
// while too many rows give an error together with the rows that fit.
TTable_Load Read_Transmit(const TXmlDocument &doc, const QString &source)
{
    TTable_Load load;
    load.Tables.resize(1);
    const QString file = QFileInfo(source).fileName();
    const TXmlNode root = doc.Root();
    if (!root || (root.NodeName() != Transmit_Root() && root.NodeName() != QLatin1String("Receive_NMEA_2000"))) {
        load.Error = QStringLiteral("%1: not a table file of this dialog (root element \"%2\", expected \"%3\")")
                         .arg(file, root ? root.NodeName() : QString(), Transmit_Root());
        return load;
    }
    const int n = root.ChildCount();
    for (int i = 0; i < n; ++i) {
        // With 513 child nodes, rows 1 to 512 are kept and the error names 513 as the first row
        // not shown.
        if (i >= Table_Rows) {
            load.Error = QStringLiteral("%1: %2 holds %3 rows, the table only %4; the rows from %5 on are not shown")
                             .arg(file, root.NodeName())
                             .arg(n)
                             .arg(Table_Rows)
                             .arg(Table_Rows + 1);
            return load;
        }
        const TXmlNode node = root.Child(i);
        auto attr = [&node](const char *name) {
            const QString a = QLatin1String(name);
            return node.HasAttribute(a) ? node.Attribute(a) : QString();
        };
        TTable_Row row;
        // The leading empty string fills cell 0. The three N values occupy cells 6, 7 and 8: on
        // request, on data change and on timer.
        row << QString() << attr("Priority") << attr("DP") << attr("PGN") << attr("SA") << attr("TP_NByte")
            << No << No << No << attr("SendTimer") << attr("Mnemonic");
        // This covers both a missing attribute and one that is present but empty.
        if (row[5].isEmpty())
            row[5] = QStringLiteral("8");
        // The type is compared without regard to case or outer blanks, so " on timer " sets cell
        // 8. Another type leaves all three flags at N, and the separate flag attributes are then
        // not consulted.
        if (node.HasAttribute(QStringLiteral("T_Type"))) {
            const QString type = node.Attribute(QStringLiteral("T_Type")).trimmed().toUpper();
            if (type == QLatin1String("ON DATA CHANGE"))
                row[7] = QStringLiteral("Y");
            else if (type == QLatin1String("ON TIMER"))
                row[8] = QStringLiteral("Y");
        } else {
            // The names follow the cell order, so flag f belongs in cell 6 + f: On_Timer, with f =
            // 2, goes to cell 8. An absent attribute keeps the N.
            const char *flags[] = {"On_Request", "On_Data_Change", "On_Timer"};
            for (int f = 0; f < 3; ++f)
                if (node.HasAttribute(QLatin1String(flags[f])))
                    row[6 + f] = node.Attribute(QLatin1String(flags[f]));
        }
        load.Tables[0].push_back(std::move(row));
    }
    return load;
}

} // namespace

std::vector<TTable_Shape> Receive_Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("sga");
    s.N_Title = 2414;
    // The PGN is column 2 here, but column 3 in the transmit table, where the priority comes
    // first.
    s.Key_Col = 2;
    s.Key_Trimmed = false;
    s.Columns = {
        {2415, {}, 65, edComboList, Data_Pages, QStringLiteral("DP"), Empty},
        {2416, {}, 85, edNormal, {}, QStringLiteral("PGN"), Empty},
        {2417, {}, 95, edNormal, {}, QStringLiteral("SA"), Empty},
        {2418, {}, 113, edDataCheckBox, {}, QStringLiteral("TP"), No},
        {2419, {}, 65, edNormal, {}, QStringLiteral("TP_Start"), Empty},
        {2420, {}, 55, edNormal, {}, QStringLiteral("TP_NByte"), Empty},
        {2421, {}, 75, edDataCheckBox, {}, QStringLiteral("Delete"), No},
        {2422, {}, 75, edDataCheckBox, {}, QStringLiteral("OnRequest"), No},
        {2423, {}, 65, edNormal, {}, QStringLiteral("OnReq_Time"), QStringLiteral("1000")},
        {2424, {}, 120, edNormal, {}, QStringLiteral("Mnemonic"), Empty},
    };
    Color_Shape(s, {{1, 0xE0FAFE}, {2, 0xE0FAFE}, {3, 0xE0FAFE}, {4, 0xFFFFA8}, {5, 0xCAFFCA}, {6, 0xCAFFCA},
                    {7, 0xFCD6F4}, {8, 0xFFD8B0}, {9, 0xFFD8B0}, {10, 0xFFFFFF}});
    return {s};
}

std::vector<TTable_Shape> Transmit_Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("sga");
    s.N_Title = 2514;
    // The PGN ends the table, as in the receive table.
    s.Key_Col = 3;
    s.Key_Trimmed = false;
    s.Columns = {
        {2515, {}, 50, edNormal, {}, QStringLiteral("Priority"), Empty},
        {2516, {}, 65, edComboList, Data_Pages, QStringLiteral("DP"), Empty},
        {2517, {}, 85, edNormal, {}, QStringLiteral("PGN"), Empty},
        {2518, {}, 95, edNormal, {}, QStringLiteral("SA"), Empty},
        {2519, {}, 60, edNormal, {}, QStringLiteral("TP_NByte"), Empty},
        {2520, {}, 55, edDataCheckBox, {}, QStringLiteral("On_Request"), No},
        {2521, {}, 80, edDataCheckBox, {}, QStringLiteral("On_Data_Change"), No},
        {2522, {}, 60, edDataCheckBox, {}, QStringLiteral("On_Timer"), No},
        {2523, {}, 70, edNormal, {}, QStringLiteral("SendTimer"), Empty},
        {2524, {}, 115, edNormal, {}, QStringLiteral("Mnemonic"), Empty},
    };
    Color_Shape(s, {{1, 0xE0FAFE}, {2, 0xE0FAFE}, {3, 0xE0FAFE}, {4, 0xE0FAFE}, {5, 0xFFFFA8}, {6, 0xCAFFCA},
                    {7, 0xCAFFCA}, {8, 0xCAFFCA}, {9, 0xCAFFCA}, {10, 0xFFFFFF}});
    return {s};
}

// On a load exception the result still holds one empty table, so a caller can use Tables[0]
// without testing for the error first.
TTable_Load Read_Transmit_Bytes(const QByteArray &bytes, const QString &source)
{
    TXmlDocument doc;
    try {
        doc.LoadFromBytes(bytes, source);
    } catch (const Exception &e) {
        TTable_Load load;
        load.Tables.resize(1);
        load.Error = e.Message();
        return load;
    }
    return Read_Transmit(doc, source);
}

TTable_Load Read_Transmit_File(const QString &path)
{
    // An empty path or a missing file is no error: the dialog simply starts with one empty table.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        TTable_Load load;
        load.Tables.resize(1);
        return load;
    }
    TXmlDocument doc;
    try {
        doc.LoadFromFile(path);
    } catch (const Exception &e) {
        TTable_Load load;
        load.Tables.resize(1);
        load.Error = e.Message();
        return load;
    }
    return Read_Transmit(doc, path);
}

// Refuses the first row that breaks a range, giving its number counted from 1. Cells beyond the
// end of a short row read as empty. Columns 5 and 6 have two meanings, chosen by the TP flag in
// column 4.
TRefusal Check_Receive(const TTable_Rows &rows, int limit)
{
    int64_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        auto num = [&cell](int c) { return int64_t(Cell_Int(cell(c), -1)); };
        const int r = int(i) + 1;
        // The message says what the image takes: page 0 or 1, nothing else.
        if (cell(1).isEmpty() || !In(num(1), 0, 1))
            return Row_Message(2435, r, 2436);
        if (!In(num(2), 0, 0xFFFF))
            return Row_Message(2435, r, 2437);
        if (!In(num(3), 0, 239))
            return Row_Message(2435, r, 2438);
        // A row without TP and without its own start and count adds a full frame of 8 bytes to the
        // total.
        int64_t count = 8;
        const int64_t start = num(5), n = num(6);
        if (cell(4) == QLatin1String("Y")) {
            if (!In(start, 0, 1785))
                return Row_Message(2435, r, 2439);
            // A negative count is tested by itself, because the sum would let it through: start 10
            // with count -1 gives 9. With start 1780, a count of 5 reaches 1785 and passes, while
            // 6 is refused.
            if (n < 0 || start + n > 1785)
                return Row_Message(2435, r, 2440);
            count = n;
        } else {
            // Start and count must be both filled or both blank; a cell of spaces counts as blank.
            const bool noStart = cell(5).trimmed().isEmpty(), noCount = cell(6).trimmed().isEmpty();
            if (noStart != noCount)
                return Row_Message(2435, r, 2441);
            if (!noStart) {
                if (!In(start, 1, 8))
                    return Row_Message(2435, r, 2442);
                if (!In(n, 1, 8))
                    return Row_Message(2435, r, 2443);
                if (start + n > 8)
                    return Row_Message(2435, r, 2444);
                count = n;
            }
        }
        // Rows add up in table order. At the default limit of 1440, 180 rows of 8 bytes just fit
        // and the 181st brings 1448 and is refused. The message gives the limit but no row number.
        total += count;
        if (total > limit)
            return Lang_Text(2445) + QString::number(limit);
        // The lowest time is the one the message names.
        if (cell(8) == QLatin1String("Y") && !In(num(9), 0, 10000000))
            return Row_Message(2435, r, 2446);
    }
    return std::nullopt;
}

// Works like Check_Receive, but each row's byte count comes straight from column 5, with no start
// position and no TP flag.
TRefusal Check_Transmit(const TTable_Rows &rows, int limit)
{
    int64_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        auto num = [&cell](int c) { return int64_t(Cell_Int(cell(c), -1)); };
        const int r = int(i) + 1;
        if (!In(num(1), 0, 7))
            return Row_Message(2535, r, 2536);
        if (cell(2).isEmpty() || !In(num(2), 0, 1))
            return Row_Message(2535, r, 2537);
        if (!In(num(3), 0, 0x1FFFF))
            return Row_Message(2535, r, 2538);
        if (!In(num(4), 0, 255))
            return Row_Message(2535, r, 2539);
        // The lowest count is the one the message names.
        const int64_t n = num(5);
        // Bounds a single row first, so that its own message can name the row; the total below
        // then covers the rows together. With a limit of 512, rows of 300 and 212 pass, and a
        // further row of 1 byte is refused.
        if (!In(n, 0, limit))
            return Row_Message(2535, r, 2540, limit);
        total += n;
        if (total > limit)
            return Lang_Text(2541) + QString::number(limit);
        // The send time matters only when the timer flag is Y, so it may stay blank otherwise.
        // With the flag set, 0 is refused and 1 is the lowest time accepted.
        if (cell(8) == QLatin1String("Y") && !In(num(9), 1, 65535))
            return Row_Message(2535, r, 2542);
    }
    return std::nullopt;
}

} // namespace j1939_tables
