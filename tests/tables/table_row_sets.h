#pragma once

// Random row sets typed into a table dialog, then OK. Whatever the dialog
// accepts must build the device image and the exports of the edition: the
// dialog's check and the builders' readers must agree on every row the user
// can save. Values come from each column's own pick list, from a pool of
// numbers, addresses and texts around the usual limits, and from a list of
// values each dialog must refuse in a column (a check that went missing
// shows up as an accepted row that holds one of them).

#include "app/shared_state.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/message_box_service.h"
#include "support/fake_services.h"
#include "tables/points/table_editor_form.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <random>
#include <gtest/gtest.h>

namespace row_sets {

// Values that a checked row must never pass in a column (real column index).
struct TMust_Refuse
{
    int Table = 0;
    int Col = 1;
    QStringList Values;
};

struct TRow_Set_Case
{
    const char *Name = "";
    std::function<TTable_Editor_Form *()> Open;     // the dialog, created (not shown)
    std::function<QString()> File;                  // the file its OK writes
    // Whether the dialog checks a row of a table (a disabled row may hold anything).
    std::function<bool(int table, const QStringList &row)> Checked;
    std::vector<TMust_Refuse> Refuse;
    std::function<void()> Build{};                  // image and exports of the edition
    int Iterations = 200;
    int Max_Rows = 3;
    unsigned Seed = 1;
    // A row each table takes (columns 1..n); random rows start from it and
    // change a few cells, so that many row sets pass and reach the build.
    std::vector<QStringList> Good_Rows{};
};

inline const QStringList &Pool()
{
    static const QStringList pool = {
        QStringLiteral("0"),          QStringLiteral("1"),           QStringLiteral("2"),
        QStringLiteral("3"),          QStringLiteral("7"),           QStringLiteral("8"),
        QStringLiteral("10"),         QStringLiteral("31"),          QStringLiteral("100"),
        QStringLiteral("125"),        QStringLiteral("126"),         QStringLiteral("247"),
        QStringLiteral("248"),        QStringLiteral("255"),         QStringLiteral("256"),
        QStringLiteral("502"),        QStringLiteral("511"),         QStringLiteral("512"),
        QStringLiteral("1000"),       QStringLiteral("2000"),        QStringLiteral("2047"),
        QStringLiteral("2048"),       QStringLiteral("5999"),        QStringLiteral("6000"),
        QStringLiteral("65535"),      QStringLiteral("65536"),       QStringLiteral("100000000"),
        QStringLiteral("100000001"),  QStringLiteral("4294967295"),  QStringLiteral("4294967296"),
        QStringLiteral("-1"),         QStringLiteral("abc"),         QString(),
        QStringLiteral(" "),          QStringLiteral(" 5"),          QStringLiteral("0x1F"),
        QStringLiteral("$10"),        QStringLiteral("1.5"),         QStringLiteral("1,5"),
        QStringLiteral("1.1.1"),      QStringLiteral("15.15.255"),   QStringLiteral("16.1.1"),
        QStringLiteral("1.1"),        QStringLiteral("1/2/3"),       QStringLiteral("31/7/255"),
        QStringLiteral("0/0"),        QStringLiteral("192.168.0.1"), QStringLiteral("256.1.1.1"),
        QStringLiteral("1.3.6.1.2.1"), QStringLiteral("Valve 1"),    QStringLiteral("a&b<c>\"'"),
        QStringLiteral("x;y,z"),      QString(300, QLatin1Char('m')),
    };
    return pool;
}

class TRow_Set_Runner
{
public:
    // ROW_SETS_SCALE=n runs n times the row sets, ROW_SETS_SEED=s another series.
    explicit TRow_Set_Runner(const TRow_Set_Case &c)
        : C(c), Rng(c.Seed + unsigned(qEnvironmentVariableIntValue("ROW_SETS_SEED"))),
          Iterations(c.Iterations * std::max(1, qEnvironmentVariableIntValue("ROW_SETS_SCALE")))
    {
    }

    void Run(TFakeMessageBoxes &boxes)
    {
        TTable_Editor_Form *form = C.Open();
        ASSERT_NE(form, nullptr);
        int accepted = 0, refused = 0, built = 0;
        for (int it = 0; it < Iterations; ++it) {
            QFile::remove(C.File());
            form->SetModalResult(mrNone);
            form->FormShow(nullptr);
            boxes.Calls.clear();
            for (int t = 0; t < form->Table_Count(); ++t)
                Fill(form, t);
            form->Btn_OKClick(nullptr);
            if (form->ModalResult() != mrOk) {
                if (qEnvironmentVariableIsSet("ROW_SETS_DEBUG") && !boxes.Calls.empty())
                    fprintf(stderr, "%s: %s\n", C.Name, qPrintable(boxes.Calls.back().Text));
                ++refused;
                continue;
            }
            ++accepted;
            std::vector<TTable_Rows> tables;
            bool rows = false;
            for (int t = 0; t < form->Table_Count(); ++t) {
                tables.push_back(form->Table_Rows(t));
                rows = rows || !tables.back().empty();
            }
            built += rows ? 1 : 0;
            const QString shown = Dump(tables);
            for (const TMust_Refuse &m : C.Refuse) {
                if (m.Table >= int(tables.size()))
                    continue;
                for (const TTable_Row &row : tables[size_t(m.Table)]) {
                    if (m.Col < row.size() && m.Values.contains(row[m.Col]) && (!C.Checked || C.Checked(m.Table, row)))
                        ADD_FAILURE() << C.Name << ": OK took '" << row[m.Col].toStdString() << "' in column "
                                      << m.Col << " of table " << m.Table << " (iteration " << it << ")\n"
                                      << shown.toStdString();
                }
            }
            try {
                C.Build();
            } catch (const std::exception &e) {
                ADD_FAILURE() << C.Name << ": the dialog took rows the build refuses: " << e.what() << " (iteration "
                              << it << ")\n"
                              << shown.toStdString();
            }
            if (::testing::Test::HasFailure())
                return;
        }
        // The generator reaches both sides of the check, and many accepted
        // sets hold rows.
        EXPECT_GT(accepted, 0) << C.Name;
        EXPECT_GT(refused, Iterations / 10) << C.Name;
        EXPECT_GT(built, Iterations / 20) << C.Name;
    }

private:
    int Random(int n) { return int(Rng() % unsigned(n)); }

    QString Value(TLoomColumnGrid *grid, int table, int col)
    {
        const TGridColumnItem *item = grid->Columns()->Items(col);
        for (const TMust_Refuse &m : C.Refuse)
            if (m.Table == table && m.Col == col && !m.Values.isEmpty() && Random(8) == 0)
                return m.Values[Random(int(m.Values.size()))];
        const int roll = Random(20);
        if (item->Editor() == edDataCheckBox) {
            static const QStringList marks = {QStringLiteral("Y"), QStringLiteral("N")};
            return roll == 0 ? QStringLiteral("x") : roll == 1 ? QString() : marks[Random(2)];
        }
        const TStrings *items = item->ComboItems();
        if (items->Count() > 0 && roll < 16)
            return items->Strings(Random(items->Count()));
        if (items->Count() > 0 && roll < 18)
            return roll == 16 ? QString() : QStringLiteral("zz");
        return Pool()[Random(int(Pool().size()))];
    }

    void Fill(TTable_Editor_Form *form, int table)
    {
        TLoomColumnGrid *grid = form->Grid(table);
        const int rows = Random(C.Max_Rows + 1);
        const QStringList good = table < int(C.Good_Rows.size()) ? C.Good_Rows[size_t(table)] : QStringList();
        for (int r = 1; r <= rows && r < grid->RowCount(); ++r) {
            // Mostly the good row with none, one or two cells changed; now
            // and then a row of random cells.
            const bool random = good.isEmpty() || Random(6) == 0;
            const int changes = Random(3);
            std::vector<int> changed;
            std::vector<std::pair<int, QString>> refused;   // cells set to a value to refuse
            std::vector<const TMust_Refuse *> rules;
            for (const TMust_Refuse &m : C.Refuse)
                if (m.Table == table && !m.Values.isEmpty())
                    rules.push_back(&m);
            for (int k = 0; k < changes; ++k) {
                if (!rules.empty() && Random(2) == 0) {
                    const TMust_Refuse *m = rules[size_t(Random(int(rules.size())))];
                    refused.push_back({m->Col, m->Values[Random(int(m->Values.size()))]});
                } else {
                    changed.push_back(1 + Random(grid->AllColCount() - 1));
                }
            }
            for (int c = 1; c < grid->AllColCount(); ++c) {
                const TGridColumnItem *item = grid->Columns()->Items(c);
                if (item->ReadOnly())
                    continue;
                const bool change = random || std::find(changed.begin(), changed.end(), c) != changed.end();
                QString value = change || c > good.size() ? Value(grid, table, c) : good[c - 1];
                for (const auto &[col, text] : refused)
                    if (col == c)
                        value = text;
                grid->SetAllCells(c, r, value);
                // A pick from a list is what the dialog reacts to (presets
                // of the cells it fills itself).
                if (item->Editor() == edComboList && item->ComboItems()->IndexOf(value) >= 0)
                    form->Grid_ComboChange(table, c, r, value);
            }
        }
    }

    static QString Dump(const std::vector<TTable_Rows> &tables)
    {
        QString out;
        for (size_t t = 0; t < tables.size(); ++t)
            for (size_t r = 0; r < tables[t].size(); ++r)
                out += QStringLiteral("  table %1 row %2: [%3]\n").arg(t).arg(r + 1).arg(tables[t][r].mid(1).join(u'|'));
        return out;
    }

    const TRow_Set_Case &C;
    std::mt19937 Rng;
    int Iterations;
};

} // namespace row_sets
