#pragma once

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// Comparisons against expected output that report the first difference in a
// readable form instead of dumping both texts:
//  - text: the line number and both lines (line ends CR LF, LF and CR all split lines,
//    and a differing line end is reported as such);
//  - bytes: the offset and a hex window of both around it.
// Use with EXPECT_TRUE / ASSERT_TRUE.
::testing::AssertionResult TextEquals(const QString &expected, const QString &actual);
::testing::AssertionResult BytesEqual(const QByteArray &expected, const QByteArray &actual);

// The same against a golden file (tests read goldens from their source folder).
// A missing golden file fails with its path.
::testing::AssertionResult TextMatchesGoldenFile(const QString &goldenPath, const QString &actual);
::testing::AssertionResult BytesMatchGoldenFile(const QString &goldenPath, const QByteArray &actual);
