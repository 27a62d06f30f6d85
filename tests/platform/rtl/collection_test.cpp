/*
 * Drives TCollection through a pair of small subclasses and checks what it reports and in which
 * order. Columns creates Column items and writes each Notify and Update call into Log, so a test
 * typically clears Log, takes one step and compares the strings. Changes made through an item
 * arrive by way of Changed, those made through the collection come from its own methods, and both
 * end in Update, which BeginUpdate and EndUpdate hold back and merge into one call.
 */
#include "platform/rtl/collection.h"
#include "platform/rtl/exceptions.h"

#include "qstring_printer.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class Column : public TCollectionItem
{
public:
    QString Caption;
    // The caption is stored before Changed runs, because Update logs the item's display name and
    // must see the new one. Passing false reports this item alone, not the whole collection.
    void SetCaption(const QString &c)
    {
        Caption = c;
        Changed(false);
    }
    // Copies from another Column only. Any other source goes to the base class, which raises
    // EConvertError, as the last test expects.
    void Assign(const TPersistent *source) override
    {
        if (auto *c = dynamic_cast<const Column *>(source)) {
            Caption = c->Caption;
            return;
        }
        TCollectionItem::Assign(source);
    }
    QString DisplayName() const override { return Caption.isEmpty() ? TCollectionItem::DisplayName() : Caption; }
};

// Records every Update and Notify, as a grid's column collection would react.
class Columns : public TCollection
{
public:
    // The item class passed here is what Add and Insert create; the unchecked casts to Column in
    // At and in the tests rely on it.
    Columns() : TCollection(ItemClass<Column>()) {}
    Column *At(int i) const { return static_cast<Column *>(Items(i)); }
    QStringList Log;

protected:
    // A null item means that the collection as a whole changed, as after an add, a removal or a
    // move.
    void Update(TCollectionItem *item) override
    {
        Log << (item ? QStringLiteral("update:") + item->DisplayName() : QStringLiteral("update:all"));
    }
    void Notify(TCollectionItem *item, TCollectionNotification action) override
    {
        // Indexed by the numeric value of the notification, so the order of the names must follow
        // the enumeration.
        static const char *names[] = {"added", "extracting", "deleting"};
        Log << QString::fromLatin1(names[static_cast<int>(action)]);
    }
};

TEST(Collection, UpdateRunsOnAddRemoveAndChange)
{
    Columns cols;
    Column *a = static_cast<Column *>(cols.Add());
    EXPECT_EQ(cols.Log, QStringList({"added", "update:all"}));
    cols.Log.clear();

    a->SetCaption("A");
    EXPECT_EQ(cols.Log, QStringList({"update:A"}));
    cols.Log.clear();

    cols.Delete(0);
    EXPECT_EQ(cols.Log, QStringList({"deleting", "extracting", "update:all"}));
    EXPECT_EQ(cols.Count(), 0);
}

TEST(Collection, UpdatesAreHeldBackWhileUpdating)
{
    Columns cols;
    cols.BeginUpdate();
    cols.BeginUpdate();
    cols.Add();
    // Two adds and a caption change are held back here. The inner EndUpdate only lowers the count
    // from 2 to 1, and the outer one sends a single update for everything.
    static_cast<Column *>(cols.Add())->SetCaption("B");
    cols.EndUpdate();
    EXPECT_EQ(cols.UpdateCount(), 1);
    EXPECT_FALSE(cols.Log.contains("update:all"));
    EXPECT_FALSE(cols.Log.contains("update:B"));
    cols.EndUpdate();
    EXPECT_EQ(cols.Log.last(), "update:all");
    EXPECT_EQ(cols.Log.count("update:all"), 1);
    cols.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(cols.UpdateCount(), 0);
}

TEST(Collection, InsertIndexAndIds)
{
    Columns cols;
    for (const char *c : {"a", "b", "c"})
        static_cast<Column *>(cols.Add())->Caption = c;
    cols.Log.clear();
    Column *x = static_cast<Column *>(cols.Insert(1));
    x->Caption = "x";
    EXPECT_EQ(x->Index(), 1);
    EXPECT_EQ(cols.Log.count("update:all"), 1) << "one update, with the item already in place";
    // IDs are handed out in order of creation, not of position: a, b and c took 0 to 2, so the
    // item inserted at index 1 gets 3.
    EXPECT_EQ(x->ID(), 3);

    // The index is the item's place after the move: a, x, b, c becomes x, b, c, a.
    cols.At(0)->SetIndex(3);
    QStringList order;
    for (int i = 0; i < cols.Count(); ++i)
        order << cols.At(i)->Caption;
    EXPECT_EQ(order, QStringList({"x", "b", "c", "a"}));
    EXPECT_EQ(cols.FindItemID(0)->DisplayName(), "a") << "IDs survive moves";
    EXPECT_EQ(cols.FindItemID(99), nullptr);
    EXPECT_EQ(cols.At(1)->Collection(), &cols);
}

TEST(Collection, BadIndexesRaiseTheListError)
{
    Columns cols;
    cols.Add();
    EXPECT_THROW(cols.Items(1), EListError);
    EXPECT_THROW(cols.Items(-1), EListError);
    EXPECT_THROW(cols.Delete(1), EListError);
    EXPECT_THROW(cols.Insert(2), EListError);
    EXPECT_THROW(cols.At(0)->SetIndex(1), EListError);
    EXPECT_EQ(cols.Count(), 1) << "a refused insert adds nothing";
    try {
        cols.Items(5);
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
}

TEST(Collection, DeletingAnItemDirectlyLeavesNoDanglingEntry)
{
    Columns cols;
    cols.Add();
    Column *b = static_cast<Column *>(cols.Add());
    cols.Log.clear();
    // The item takes itself out of the collection while it is destroyed. The log therefore lacks
    // the "deleting" entry that Delete writes first.
    delete b; // as a grid frees its last column item
    EXPECT_EQ(cols.Count(), 1);
    EXPECT_EQ(cols.Log, QStringList({"extracting", "update:all"}));
    // Clear goes through the remaining entries, so a pointer left behind by the deleted item would
    // be used here.
    cols.Clear();
    EXPECT_EQ(cols.Count(), 0);
}

TEST(Collection, AssignRebuildsFromAnotherCollection)
{
    Columns source;
    static_cast<Column *>(source.Add())->Caption = "one";
    static_cast<Column *>(source.Add())->Caption = "two";
    Columns copy;
    // The target starts with one item of its own; a count of 2 afterwards, not 3, shows that
    // Assign drops the old items first.
    copy.Add();
    copy.Log.clear();
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.At(1)->Caption, "two");
    EXPECT_EQ(copy.Log.count("update:all"), 1);
    EXPECT_EQ(copy.Owner(), nullptr);

    TCollection plain(nullptr);
    plain.Add();
    EXPECT_THROW(copy.Assign(&plain), EConvertError) << "a plain item cannot be copied into a Column";
}

} // namespace
