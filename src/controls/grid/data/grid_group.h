#pragma once

// Grouping a table by the values of one column, without the widget: where
// the runs of equal values start, and an order of the rows that brings equal
// values together when they are scattered.

#include <QString>

#include <vector>

// The index of the first row of every run of equal keys, in row order.
std::vector<int> GroupRunStarts(const std::vector<QStringView> &Keys);

// True when no key appears in two separate runs.
bool GroupKeysFormRuns(const std::vector<QStringView> &Keys);

// A stable order of the rows by key (ordinal text order): Order[i] is the
// index of the row that belongs at position i.
std::vector<int> GroupRowOrder(const std::vector<QString> &Keys);
