/*
 * Exercises TList, a list of untyped pointers, through a chain of edits in which each step builds
 * on the order left by the one before. A second test checks that indexes outside the list raise
 * EListError.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/list.h"

#include <gtest/gtest.h>

namespace {

TEST(List, EditsKeepOrder)
{
    int a = 1, b = 2, c = 3;
    TList list;
    list.Add(&a);
    list.Add(&b);
    list.Insert(0, &c);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], &c);
    // The order goes from c, a, b to a, b, c here, and to b, a, c after the exchange.
    list.Move(0, 2);
    EXPECT_EQ(list.IndexOf(&c), 2);
    list.Exchange(0, 1);
    EXPECT_EQ(list.First(), &b);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&a), -1);
    list.Add(nullptr);
    list.Insert(0, nullptr);
    // Pack drops the null entries at both ends; the comparison below dereferences its arguments,
    // so it must run first.
    list.Pack();
    EXPECT_EQ(list.Count(), 2);
    list.Sort([](void *x, void *y) { return *static_cast<int *>(x) - *static_cast<int *>(y); });
    EXPECT_EQ(list.Last(), &c);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(List, BadIndexesRaiseTheListError)
{
    int a = 0;
    TList list;
    list.Add(&a);
    const std::function<void()> calls[] = {
        [&] { (void)list.Items(1); }, [&] { list.SetItems(-1, nullptr); }, [&] { list.Delete(1); },
        [&] { list.Insert(2, &a); },  [&] { list.Exchange(0, 1); },        [&] { list.Move(1, 0); },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), EListError);
    TList empty;
    EXPECT_THROW(empty.First(), EListError);
}

} // namespace
