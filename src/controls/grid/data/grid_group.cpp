/*
 * Finds runs by comparing neighbouring keys, and orders scattered rows by sorting their indexes
 * while the keys stay in place.
 */
#include "controls/grid/data/grid_group.h"

#include <QHash>

#include <algorithm>
#include <numeric>

std::vector<int> GroupRunStarts(const std::vector<QStringView> &Keys)
{
    std::vector<int> starts;
    for (std::size_t i = 0; i < Keys.size(); ++i)
        if (i == 0 || Keys[i] != Keys[i - 1])
            starts.push_back(int(i));
    return starts;
}

bool GroupKeysFormRuns(const std::vector<QStringView> &Keys)
{
    QHash<QStringView, bool> seen;
    seen.reserve(qsizetype(Keys.size() / 4 + 16));
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        if (i > 0 && Keys[i] == Keys[i - 1])
            continue;
        // Only the first row of a run gets here, so a key already seen opens a second run: A, B, A
        // fails at index 2.
        if (seen.contains(Keys[i]))
            return false;
        seen.insert(Keys[i], true);
    }
    return true;
}

std::vector<int> GroupRowOrder(const std::vector<QString> &Keys)
{
    std::vector<int> order(Keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Stability keeps equal keys in row order: B, A, B gives 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Keys[std::size_t(a)] < Keys[std::size_t(b)]; });
    return order;
}
