// The template editor's CSV import: which cell each value of the file fills.

#include "mbus/editor/template_csv.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString Cells_Text(const std::vector<TTemplate_CSV_Cell> &cells)
{
    QStringList out;
    for (const TTemplate_CSV_Cell &c : cells)
        out << QStringLiteral("%1,%2=%3").arg(c.Col).arg(c.Row).arg(c.Text);
    return out.join(QLatin1Char(' '));
}

TEST(TemplateCsv, ValuesFillTheirRowFromTheFirstColumn)
{
    const struct
    {
        const char *File;
        int FirstCol, Cols, Rows;
        const char *Cells;
    } cases[] = {
        // The header line is skipped; values are trimmed; a blank line leaves its row.
        {"Name;VIF\n Energy ; 04 \n\nVolume;13\n", 0, 3, 10, "0,1=Energy 1,1=04 0,3=Volume 1,3=13"},
        {"h\na;b;c;d\n", 1, 3, 10, "1,1=a 2,1=b"},                       // beyond the last column: dropped
        {"h\na\nb\nc\n", 0, 2, 3, "0,1=a 0,2=b"},                        // beyond the last row: dropped
        {"h\r\na;;c\r\n", 0, 5, 5, "0,1=a 1,1= 2,1=c"},                   // CR LF lines, an empty value
        {"h\nlast;\n", 0, 5, 5, "0,1=last"},                              // a trailing semicolon adds nothing
        {"", 0, 5, 5, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(Cells_Text(Template_CSV_Cells(QByteArray(c.File), c.FirstCol, c.Cols, c.Rows)),
                  QString::fromLatin1(c.Cells));
    }
}

} // namespace
