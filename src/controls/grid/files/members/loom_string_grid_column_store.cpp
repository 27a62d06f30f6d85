// The grid's column layout outside the program: the column state text
// (count, widths, order, visibility) and the widths and order kept in a
// key file. A store the settings call "registry" is a key file of our own in
// the user's configuration folder, one section per key path and section.

#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/inifile.h"

#include <QDir>
#include <QStandardPaths>
#include <memory>

namespace {

// The key file and section a column-size setting names.
struct TColumnStore
{
    // Owned by the struct, so the key file object lives only as long as the TColumnStore returned
    // by OpenStore.
    std::unique_ptr<TIniFile> File;
    QString Section;
};

// With clIniFile the setting's key is itself the file name. In the other case all settings share
// one registry.ini, and the key becomes part of the section name, so equal section names under
// different keys stay apart: key Software\Ed with section Grid gives Software\Ed\Grid.
TColumnStore OpenStore(const TColumnSize &cs)
{
    TColumnStore s;
    if (cs.Location() == clIniFile) {
        s.File = std::make_unique<TIniFile>(cs.Key());
        s.Section = cs.Section();
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/loomwright");
        // Creates missing parent folders too, and does nothing harmful when the folder is already
        // there.
        QDir().mkpath(folder);
        s.File = std::make_unique<TIniFile>(folder + QStringLiteral("/registry.ini"));
        QString key = cs.Key();
        // A closing bracket inside the name would end the section's header line early.
        key.replace(QLatin1Char(']'), QLatin1Char('_'));
        s.Section = key + QLatin1Char('\\') + cs.Section();
    }
    return s;
}

// Strict on purpose of its callers' loops: a list shorter than the index asked for throws
// EListError, and text that is no integer throws EConvertError. Blanks around a number are
// accepted.
int ListInt(const QStringList &list, int index)
{
    if (index < 0 || index >= list.size())
        throw EListError::OutOfBounds(index);
    bool ok = false;
    const int v = list[index].trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(list[index]));
    return v;
}

} // namespace

// Joins four parts with '#': count, widths, order, visibility. Widths go by shown position and are
// padded with the default width up to the full count, while visibility goes by column number.
// Three columns with column 1 hidden, shown widths 50 and 80, default 64 and no order set give
// 3#50,80,64#0,1,2#1,0,1.
QString TLoomStringGrid::ColumnStatesToString()
{
    const int n = ColCount() + NumHiddenColumns();
    QStringList widths, order, visible;
    for (int c = 0; c < n; ++c) {
        widths << QString::number(c < ColCount() ? ColWidths(c) : DefaultColWidth());
        visible << (IsHiddenColumn(c) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // An empty order list means the columns were not rearranged, so the identity order is written.
    if (ColumnOrder()->Count() > 0) {
        for (int i = 0; i < ColumnOrder()->Count(); ++i)
            order << QString::number(ColumnOrder()->Items(i));
    } else {
        for (int c = 0; c < n; ++c)
            order << QString::number(c);
    }
    return QString::number(n) + QLatin1Char('#') + widths.join(QLatin1Char(',')) + QLatin1Char('#') +
           order.join(QLatin1Char(',')) + QLatin1Char('#') + visible.join(QLatin1Char(','));
}

// Reads the text of ColumnStatesToString. The steps depend on their sequence: all columns are
// shown and counted first, then ordered, then hidden, and widths come last because they were saved
// by shown position. Text without '#' leaves the grid as it is.
void TLoomStringGrid::StringToColumnStates(const QString &Value)
{
    if (!Value.contains(QLatin1Char('#')))
        return;
    const QStringList parts = Value.split(QLatin1Char('#'));
    // A missing or empty part gives an empty list, which makes the step that uses it do nothing.
    const auto listOf = [&parts](int i) {
        return i < parts.size() && !parts[i].isEmpty() ? parts[i].split(QLatin1Char(',')) : QStringList();
    };
    bool ok = false;
    const int count = parts[0].trimmed().toInt(&ok);
    // The count sizes the grid: a text from outside is held to what the grid
    // can hide and order.
    if (!ok || count < 1 || count > 513)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(parts[0]));

    ColumnOrder()->Clear();
    UnHideColumnsAll();
    SetColCount(count);

    const QStringList order = listOf(2);
    if (!order.isEmpty()) {
        std::vector<int> saved;
        for (int i = 0; i < ColCount() && i < order.size(); ++i)
            if (const int v = ListInt(order, i); v != -1)
                saved.push_back(v);
        // Only a true arrangement of the columns is applied.
        std::vector<int> sorted = saved;
        std::sort(sorted.begin(), sorted.end());
        // Sorted values must be exactly 0 to ColCount() - 1; a duplicate, a gap or a dropped -1
        // fails this.
        bool permutation = int(sorted.size()) == ColCount();
        for (int i = 0; permutation && i < int(sorted.size()); ++i)
            permutation = sorted[std::size_t(i)] == i;
        if (permutation) {
            // ResetColumnOrder is given the inverse of the saved order: saved 2,0,1 becomes 1,2,0,
            // as column 0 stands at position 1, column 1 at 2 and column 2 at 0. The search always
            // succeeds, since the list is a permutation.
            ColumnOrder()->Clear();
            for (int c = 0; c < ColCount(); ++c)
                ColumnOrder()->Add(int(std::find(saved.begin(), saved.end(), c) - saved.begin()));
            ResetColumnOrder();
        }
        // From here the list holds the saved order itself, not the inverse used above.
        ColumnOrder()->Clear();
        for (int v : saved)
            ColumnOrder()->Add(v);
    }

    const QStringList visible = listOf(3);
    // A visibility list that is present needs an entry for each of the count columns; with count 3
    // and "1,0" the first lookup, index 2, throws.
    if (!visible.isEmpty())
        for (int c = count - 1; c >= 0; --c)
            if (ListInt(visible, c) == 0)
                HideColumn(c);

    const QStringList widths = listOf(1);
    const bool stretch = ColumnSize()->Stretch();
    // Stretching is off while the widths are set, so it can't alter them in between. A stretch
    // column of -1 stands for the last one.
    if (stretch) {
        ColumnSize()->SetStretch(false);
        const int sc = ColumnSize()->StretchColumn() == -1 ? ColCount() - 1 : ColumnSize()->StretchColumn();
        if (sc >= 0 && sc < ColCount())
            SetDefaultColWidth(ColWidths(sc));
    }
    // Only shown columns take a width, so the padding at the end of the list goes unread.
    for (int c = 0; c < ColCount() && !widths.isEmpty(); ++c)
        SetColWidths(c, std::clamp(ListInt(widths, c), 0, 32767));
    if (stretch)
        ColumnSize()->SetStretch(true);
}

// Widths are stored as Col0, Col1 and so on by shown position. Without a key or section, or at
// design time, nothing is written.
void TLoomStringGrid::SaveColSizes()
{
    if (ColumnSize()->Key().isEmpty() || ColumnSize()->Section().isEmpty() || Designing())
        return;
    TColumnStore s = OpenStore(*ColumnSize());
    for (int c = 0; c < ColCount(); ++c)
        s.File->WriteInteger(s.Section, QStringLiteral("Col%1").arg(c), ColWidths(c));
    s.File->UpdateFile();
}

void TLoomStringGrid::LoadColSizes()
{
    if (ColumnSize()->Key().isEmpty() || ColumnSize()->Section().isEmpty() || Designing())
        return;
    TColumnStore s = OpenStore(*ColumnSize());
    for (int c = 0; c < ColCount(); ++c) {
        // The current width is the fallback, so a column with no entry keeps its width. Stored
        // values are held to range: -5 becomes 0 and 40000 becomes 32767.
        const int w = std::clamp(s.File->ReadInteger(s.Section, QStringLiteral("Col%1").arg(c), ColWidths(c)), 0, 32767);
        if (w != ColWidths(c))
            SetColWidths(c, w);
    }
}

void TLoomStringGrid::SaveColPositions()
{
    if (ColumnSize()->Key().isEmpty() || ColumnSize()->Section().isEmpty() || Designing())
        return;
    TColumnStore s = OpenStore(*ColumnSize());
    // Writes as many entries as the order list has, so an empty list adds no Pos entries.
    for (int i = 0; i < ColumnOrder()->Count(); ++i)
        s.File->WriteInteger(s.Section, QStringLiteral("Pos%1").arg(i), ColumnOrder()->Items(i));
    s.File->UpdateFile();
}

void TLoomStringGrid::LoadColPositions()
{
    if (ColumnSize()->Key().isEmpty() || ColumnSize()->Section().isEmpty() || Designing())
        return;
    TColumnStore s = OpenStore(*ColumnSize());
    // No Pos0 entry means no stored order, and the present one is left alone.
    if (s.File->ReadInteger(s.Section, QStringLiteral("Pos0"), -1) == -1)
        return;
    const int all = AllColCount();
    std::vector<int> saved;
    for (int i = 0; i < all; ++i)
        if (const int v = s.File->ReadInteger(s.Section, QStringLiteral("Pos%1").arg(i), -1); v != -1)
            saved.push_back(v);
    std::vector<int> sorted = saved;
    std::sort(sorted.begin(), sorted.end());
    // A missing entry was skipped above, so the size no longer matches and the columns are not
    // rearranged.
    bool permutation = int(sorted.size()) == all;
    for (int i = 0; permutation && i < int(sorted.size()); ++i)
        permutation = sorted[std::size_t(i)] == i;
    if (permutation) {
        // Hidden columns are noted before ResetColumnOrder and hidden again after it, from the
        // highest number down.
        std::vector<int> hidden;
        ColumnOrder()->Clear();
        for (int c = 0; c < all; ++c) {
            if (IsHiddenColumn(c))
                hidden.push_back(c);
            ColumnOrder()->Add(int(std::find(saved.begin(), saved.end(), c) - saved.begin()));
        }
        ResetColumnOrder();
        for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
            HideColumn(*it);
    }
    ColumnOrder()->Clear();
    for (int v : saved)
        ColumnOrder()->Add(v);
}
