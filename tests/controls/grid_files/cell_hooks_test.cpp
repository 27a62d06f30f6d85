// The text files and the cell stream carry what the grid's hooks make of a
// cell, and a load hands every field to the load hook; without hooks the
// stored texts go out and come back as they are.

#include "grid_files_fixture.h"

#include "controls/grid/core/column_grid.h"

#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "platform/rtl/streams.h"

#include <QTextDocument>

using namespace gridfilestest;

namespace {

class CellHooks : public GridFiles
{
protected:
    void Fill(TLoomStringGrid *g)
    {
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        g->SetColCount(3);
        g->SetRowCount(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                g->SetCells(c, r, QStringLiteral("%1.5").arg(r * 3 + c));
        g->SetCells(1, 1, QStringLiteral("<B>bold</B>"));
    }
    QString Csv(TLoomStringGrid *g)
    {
        g->SaveToCSV(Path(QStringLiteral("h.csv")), true);
        return QString::fromUtf8(ReadBytes(Path(QStringLiteral("h.csv"))).mid(3));
    }
};

TEST_F(CellHooks, SavedTextsFollowEveryHook)
{
    struct Case
    {
        const char *Name;
        std::function<void(TLoomStringGrid *)> Set;
        QString Row1; // the middle row as written
    };
    const Case cases[] = {
        {"none", [](TLoomStringGrid *) {}, "3.5,bold,5.5"},
        {"display text",
         [](TLoomStringGrid *g) { g->OnGetDisplText = [](TObject *, int c, int, QString &v) { v += QString::number(c); }; },
         "3.50,bold1,5.52"},
        {"save hook",
         [](TLoomStringGrid *g) { g->OnSaveCell = [](TObject *, int c, int r, QString &v) { v = QStringLiteral("s%1%2").arg(c).arg(r); }; },
         "s01,s11,s21"},
        {"float format",
         [](TLoomStringGrid *g) {
             g->OnGetFloatFormat = [](TObject *, int c, int, bool &, QString &f) { f = c == 2 ? QStringLiteral("%.3f") : QString(); };
         },
         "3.5,bold,5.500"},
        {"tags kept", [](TLoomStringGrid *g) { g->SetSaveWithHTML(true); }, "3.5,<B>bold</B>,5.5"},
    };
    for (const Case &c : cases) {
        TLoomStringGrid *g = NewGrid();
        Fill(g);
        g->SetSaveWithHTML(false);
        c.Set(g);
        EXPECT_EQ(Csv(g).split(QStringLiteral("\r\n")).value(1), c.Row1) << c.Name;
        // The HTML table carries the same texts.
        const QString html = g->SaveToHTMLString(QString());
        for (const QString &t : c.Row1.split(QLatin1Char(',')))
            EXPECT_TRUE(html.contains(QLatin1Char('>') + t + QStringLiteral("</td>"))) << c.Name << " " << t.toStdString();
        delete g;
    }
}

TEST_F(CellHooks, RichTextIsSavedPlainOrAsRtfOnOneLine)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\b bold}\\par\r\nNext\\par\nlast}");
    auto csvOf = [&](bool keepRtf) {
        TLoomStringGrid *g = NewEmptyGrid();
        g->SetColCount(2);
        g->SetCells(0, 0, rtf);
        g->SetCells(1, 0, QStringLiteral("after"));
        g->SetSaveWithRTF(keepRtf);
        g->SaveToCSV(Path(QStringLiteral("r.csv")));
        delete g;
        return QString::fromLatin1(ReadBytes(Path(QStringLiteral("r.csv"))));
    };
    // Without the switch other programs get the lines a reader sees (the CSV
    // keeps a cell's line breaks as character 11).
    const QString plain = csvOf(false);
    EXPECT_TRUE(plain.contains(QStringLiteral("\"bold\x0bNext\x0blast\",after"))) << plain.toStdString();
    // With it the RTF stays whole on one line; a break after a control word
    // becomes the blank that ends the word, so the words stay what they were.
    const QString oneLine = csvOf(true);
    EXPECT_FALSE(oneLine.trimmed().contains(QLatin1Char('\n')));
    EXPECT_TRUE(oneLine.contains(QStringLiteral("{\\b bold}\\par Next\\par last}"))) << oneLine.toStdString();
    TLoomStringGrid *back = NewEmptyGrid();
    back->LoadFromCSV(Path(QStringLiteral("r.csv")));
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf::CellBytes(back->Cells(0, 0)), doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("bold\nNext\nlast"));
}

TEST_F(CellHooks, ColumnNumberFormatsAndHiddenColumns)
{
    auto *g = new TLoomColumnGrid(Form);
    g->SetParent(Form);
    Fill(g);
    g->SetSaveWithHTML(false);
    g->Columns()->Items(2)->SetFloatFormat(QStringLiteral("%.2f"));
    EXPECT_EQ(Csv(g).split(QStringLiteral("\r\n")).value(1), QStringLiteral("3.5,bold,5.50"));
    // A hidden column is left out unless hidden cells are saved (then every
    // column in its real place); each keeps its own format.
    g->HideColumn(1);
    EXPECT_EQ(Csv(g).split(QStringLiteral("\r\n")).value(1), QStringLiteral("3.5,5.50"));
    g->SetSaveHiddenCells(true);
    EXPECT_EQ(Csv(g).split(QStringLiteral("\r\n")).value(1), QStringLiteral("3.5,bold,5.50"));
}

TEST_F(CellHooks, LoadsHandEveryFieldToTheLoadHook)
{
    WriteBytes(Path(QStringLiteral("in.csv")), "a,\"b,c\",d\r\ne,\"f\"\"g\",\r\n");
    for (bool hooked : {false, true}) {
        TLoomStringGrid *g = NewEmptyGrid();
        QStringList seen;
        if (hooked)
            g->OnLoadCell = [&seen](TObject *, int c, int r, QString &v) {
                seen << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(v);
                v = v.toUpper();
            };
        g->LoadFromCSV(Path(QStringLiteral("in.csv")));
        const QString b = hooked ? QStringLiteral("B,C") : QStringLiteral("b,c");
        EXPECT_EQ(g->Cells(1, 0), b);
        EXPECT_EQ(g->Cells(1, 1), hooked ? QStringLiteral("F\"G") : QStringLiteral("f\"g"));
        EXPECT_EQ(g->Cells(2, 0), hooked ? QStringLiteral("D") : QStringLiteral("d"));
        if (hooked) {
            EXPECT_EQ(seen, (QStringList{"0,0:a", "1,0:b,c", "2,0:d", "0,1:e", "1,1:f\"g"}));
        }
        delete g;
    }
}

TEST_F(CellHooks, TallStreamsAndStreamPositions)
{
    // Row indexes past 127 and 32767 take the longer integer forms, in the
    // records of plain ASCII cells and in those of the other cells.
    TLoomStringGrid *src = NewEmptyGrid();
    src->SetColCount(2);
    src->SetRowCount(40000);
    const int borderRows[] = {0, 127, 128, 32767, 32768, 39999};
    const auto wide = [](int r) { return QStringLiteral("\u00fc%1").arg(r); };
    for (int r : borderRows) {
        src->SetCells(1, r, QStringLiteral("row %1").arg(r));
        if (r != 39999)
            src->SetCells(0, r, wide(r));
    }
    src->SetCells(0, 39999, QString(300, u'x')); // a long text
    src->SetCells(0, 5, QStringLiteral("gr\u00fcn \u20ac")); // beyond one byte
    TMemoryStream ms;
    src->SaveToBinStream(ms);
    for (int at : {0, 7}) {
        // A stream read from inside, after other bytes, and from its start.
        TMemoryStream in;
        in.WriteBuffer(QByteArray(at, 'p'));
        in.WriteBuffer(ms.Data());
        in.SetPosition(at);
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromBinStream(in);
        EXPECT_EQ(in.Position(), in.Size());
        ASSERT_EQ(g->RowCount(), 40000);
        for (int r : borderRows) {
            EXPECT_EQ(g->Cells(1, r), QStringLiteral("row %1").arg(r)) << r;
            if (r != 39999) {
                EXPECT_EQ(g->Cells(0, r), wide(r)) << r;
            }
        }
        EXPECT_EQ(g->Cells(0, 39999), QString(300, u'x'));
        EXPECT_EQ(g->Cells(0, 5), QStringLiteral("gr\u00fcn \u20ac"));
        EXPECT_EQ(g->Cells(1, 1), QString());
        delete g;
    }
}

} // namespace
