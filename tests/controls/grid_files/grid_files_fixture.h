#pragma once

// A form with one string grid, a temporary folder, and a way to ask Python's
// standard modules (csv, html.parser, xml) what they read in our files.

#include "platform/grid/grid_test_util.h"
#include "support/python_runner.h"

#include "controls/grid/loom_string_grid.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

// Readable failure messages for texts, byte arrays and rows of texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
inline void PrintTo(const QList<QStringList> &rows, std::ostream *os)
{
    for (const QStringList &r : rows)
        PrintTo(r, os);
}

namespace gridfilestest {

using namespace gridtest;

class GridFiles : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Grid = NewGrid();
    }

    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }

    TLoomStringGrid *NewGrid()
    {
        auto *g = new TLoomStringGrid(Form);
        g->SetParent(Form);
        return g;
    }

    // A grid of one normal cell, for readers that grow it.
    TLoomStringGrid *NewEmptyGrid()
    {
        TLoomStringGrid *g = NewGrid();
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        g->SetColCount(1);
        g->SetRowCount(1);
        return g;
    }

    QString Path(const QString &name) const { return Dir.filePath(name); }

    static QByteArray ReadBytes(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Sets the cells of a grid from rows of texts (sizing the grid).
    static void Fill(TLoomStringGrid &g, const QList<QStringList> &rows)
    {
        g.SetFixedRows(0);
        g.SetFixedCols(0);
        g.SetRowCount(int(rows.size()));
        int cols = 1;
        for (const QStringList &r : rows)
            cols = std::max(cols, int(r.size()));
        g.SetColCount(cols);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                g.SetCells(c, r, rows[r][c]);
    }

    static QList<QStringList> CellsOf(TLoomStringGrid &g)
    {
        QList<QStringList> rows;
        for (int r = 0; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < g.ColCount(); ++c)
                row << g.Cells(c, r);
            rows << row;
        }
        return rows;
    }

    static QString Python() { return testsupport::PythonProgram(); }

    // Runs a Python script with the given arguments (in the test program's
    // one interpreter, see python_runner.h); its standard output is read as
    // JSON: a list of rows, each a list of texts.
    static QList<QStringList> PythonRows(const QString &script, const QStringList &args)
    {
        const testsupport::TPythonRun run = testsupport::RunPythonScript(script, args);
        EXPECT_TRUE(run.Ran);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        return JsonRows(run.Out);
    }

    // A JSON list of rows, each a list of texts, as rows of cells.
    static QList<QStringList> JsonRows(const QByteArray &json)
    {
        QList<QStringList> rows;
        for (const QJsonValue &row : QJsonDocument::fromJson(json).array()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toString();
            rows << cells;
        }
        return rows;
    }

    static int RunPython(const QString &script, const QStringList &args, QString *errors = nullptr)
    {
        const testsupport::TPythonRun run = testsupport::RunPythonScript(script, args);
        EXPECT_TRUE(run.Ran);
        if (errors)
            *errors = QString::fromUtf8(run.Err);
        return run.ExitCode;
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    QTemporaryDir Dir;
};

} // namespace gridfilestest
