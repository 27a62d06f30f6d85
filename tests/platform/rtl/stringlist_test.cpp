/*
 * Covers TStringList as a text container: parsing and writing delimited text, sorted lists,
 * attached objects, change notices, name=value lines and files. Many tests change one list step by
 * step, so an expectation often depends on the edits above it. Settings such as the case rule,
 * sorting and duplicate handling alter how later calls behave, and those tests switch them midway.
 * Bad indexes and edits that a sorted list forbids raise EListError, and refused edits must leave
 * the list as it was.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"

#include "qstring_printer.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList Items(const TStrings &list)
{
    return list.ToStringList();
}

// Counts its own destruction, to show which list deleted what.
struct Tracked : TObject
{
    explicit Tracked(int *deaths) : FDeaths(deaths) {}
    ~Tracked() override { ++*FDeaths; }
    // Points to a counter in the test, which must outlive the object. The test therefore declares
    // the counter before the list and the objects.
    int *FDeaths;
};

TEST(StringList, CommaTextReading)
{
    // Empty or blank text gives no items, while a comma always promises one more, so "a," has two.
    // A closing quote ends its item even without a separator: "a"b reads as two items.
    const struct
    {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b  c", {"a", "b", "c"}},          // blanks separate too
        {" a , b ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},                    // trailing comma: one more empty item
        {"\"x y\",\"say \"\"hi\"\"\"", {"x y", "say \"hi\""}},
        {"\"unterminated", {"unterminated"}},
        {"\"a\"b", {"a", "b"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &c : cases) {
        TStringList list;
        list.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(Items(list), c.expected) << c.text;
    }
    // A NUL counts as a blank: no endless loop, no lost item.
    TStringList list;
    // Joined from pieces because a plain literal would end at the NUL.
    list.SetCommaText(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_EQ(Items(list), QStringList({"a", "b"}));
}

TEST(StringList, CommaTextWritingQuotesWhatNeedsIt)
{
    TStringList list;
    list.AddStrings(QStringList{"plain", "with blank", "a,b", "q\"uote", ""});
    // The empty last item shows only as a trailing comma, which reads back as one more empty item.
    // Inside quotes a quote is doubled.
    EXPECT_EQ(list.CommaText(), "plain,\"with blank\",\"a,b\",\"q\"\"uote\",");
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Items(back), Items(list));

    TStringList single;
    single.Add(QString());
    // A lone empty item needs the quotes: written as nothing, it would read back as a list without
    // items.
    EXPECT_EQ(single.CommaText(), "\"\"");
}

TEST(StringList, DelimitedTextUsesItsOwnDelimiterAndQuote)
{
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    list.SetDelimitedText("a;'b;c';'it''s'");
    EXPECT_EQ(Items(list), QStringList({"a", "b;c", "it's"}));
    EXPECT_EQ(list.DelimitedText(), "a;'b;c';'it''s'");
    EXPECT_EQ(list.CommaText(), "a,b;c,it's") << "CommaText always uses comma and double quote";
    // Using CommaText in between must not leave the comma behind as the list's own delimiter.
    EXPECT_EQ(list.Delimiter(), u';');
}

TEST(StringList, TextJoinsWithCrLfAndSplitsAnyLineBreak)
{
    TStringList list;
    // CR LF counts as one break, so the pair of them before "e" gives a single empty item.
    list.SetText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    // A break ends an item and does not start another. This matches Text, which puts a break after
    // the last item too, so writing and reading do not add items.
    list.SetText("x\r\n");
    EXPECT_EQ(Items(list), QStringList({"x"}));
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(StringList, IndexOfFollowsTheCaseRule)
{
    TStringList list;
    list.AddStrings(QStringList{"Alpha", "beta"});
    EXPECT_EQ(list.IndexOf("ALPHA"), 0) << "case-insensitive by default";
    EXPECT_EQ(list.IndexOf("gamma"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    EXPECT_EQ(list.IndexOf("Alpha"), 0);
}

TEST(StringList, SortedListsKeepOrderAndHandleDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    // "apple" equals "Apple" under the default case rule and is dropped; the spelling added first
    // stays.
    for (const char *s : {"pear", "Apple", "banana", "apple"})
        list.Add(s);
    EXPECT_EQ(Items(list), QStringList({"Apple", "banana", "pear"})) << "dupIgnore, case-insensitive";
    EXPECT_EQ(list.Add("APPLE"), 0) << "an ignored duplicate returns the existing index";

    int index = -1;
    EXPECT_TRUE(list.Find("BANANA", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("cherry", index));
    // When nothing is found, index tells where the string would go: "cherry" belongs after
    // "banana" at 1 and before "pear".
    EXPECT_EQ(index, 2) << "insertion place";

    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add("apple");
    EXPECT_EQ(Items(list), QStringList({"Apple", "apple", "banana", "pear"}));

    list.SetDuplicates(TDuplicates::dupError);
    // "Pear" clashes with "pear" because the list still ignores case.
    EXPECT_THROW(list.Add("Pear"), EListError);
    EXPECT_EQ(list.Count(), 4);

    // These three calls choose a position themselves and could break the order, so a sorted list
    // refuses them.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Put(0, "x"), EListError);
    EXPECT_THROW(list.Move(0, 2), EListError);
    EXPECT_EQ(Items(list), QStringList({"Apple", "apple", "banana", "pear"})) << "refused edits change nothing";

    list.SetCaseSensitive(true);
    EXPECT_EQ(Items(list), QStringList({"Apple", "apple", "banana", "pear"}));
    // With sorting off, Add appends "Zulu" at the end. Turning it on again sorts the existing
    // items, and "Z" (0x5A) comes before "a" (0x61).
    list.SetSorted(false);
    list.Add("Zulu");
    list.SetSorted(true);
    EXPECT_EQ(Items(list).first(), "Apple");
    EXPECT_EQ(Items(list).at(1), "Zulu") << "case-sensitive order compares code units";
}

TEST(StringList, ObjectsTravelWithTheirStrings)
{
    int deaths = 0;
    // True makes the list the owner of its objects: it deletes them when their entries go. Lists
    // built without it, such as notOwning below, leave them alone.
    TStringList list(true);
    auto *b = new Tracked(&deaths);
    auto *a = new Tracked(&deaths);
    list.AddObject("b", b);
    list.AddObject("a", a);
    list.Sort();
    EXPECT_EQ(list.Objects(0), a);
    list.Exchange(0, 1);
    EXPECT_EQ(list.Objects(0), b);
    list.Move(0, 1);
    EXPECT_EQ(list.Objects(1), b);
    EXPECT_EQ(deaths, 0) << "moving must not delete an owned object";
    // The exchange and the move have brought the order back to a, b, so this deletes a, and Clear
    // then deletes b.
    list.Delete(0);
    EXPECT_EQ(deaths, 1);
    list.Clear();
    EXPECT_EQ(deaths, 2);

    TStringList notOwning;
    // This object lives on the stack, so a list that deleted it would corrupt memory. The count
    // must stay at 2 after Clear.
    Tracked kept(&deaths);
    notOwning.AddObject("k", &kept);
    notOwning.Clear();
    EXPECT_EQ(deaths, 2);
}

TEST(StringList, OutOfRangeRaisesTheListError)
{
    TStringList list;
    list.Add("only");
    // With one item, index 0 is the only valid one. Insert also takes 1, the current count, so its
    // failing case has to use 2.
    const std::function<void()> calls[] = {
        [&] { (void)list.Get(1); },        [&] { (void)list.Get(-1); },
        [&] { list.Put(1, "x"); },         [&] { list.Delete(5); },
        [&] { (void)list.Objects(1); },    [&] { list.Insert(2, "x"); },
        [&] { list.Exchange(0, 1); },      [&] { (void)list.Names(3); },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), EListError);
    try {
        (void)list.Get(7);
    } catch (const EListError &e) {
        // The message carries the index that was asked for, not the size of the list.
        EXPECT_EQ(e.Message(), "List index out of bounds (7)");
    }
    list.Insert(1, "end");
    EXPECT_EQ(list[1], "end") << "inserting at Count appends";
}

TEST(StringList, ChangeNoticesAreBatchedByUpdates)
{
    TStringList list;
    QStringList log;
    list.OnChanging = [&](TStringList &) { log << "changing"; };
    list.OnChange = [&](TStringList &l) { log << QStringLiteral("change:%1").arg(l.Count()); };
    list.Add("a");
    EXPECT_EQ(log, QStringList({"changing", "change:1"}));
    log.clear();

    // Updates nest. However many edits happen in between, one "changing" is logged, and the
    // "change" notice waits for the EndUpdate that matches the first BeginUpdate.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    // This replaces the whole content, "a" and "b" included, so the final notice reports three
    // items.
    list.SetCommaText("x,y,z");
    list.EndUpdate();
    EXPECT_EQ(log, QStringList({"changing"}));
    list.EndUpdate();
    EXPECT_EQ(log, QStringList({"changing", "change:3"}));
    log.clear();

    list.Put(0, QStringLiteral("X"));
    EXPECT_EQ(log, QStringList({"changing", "change:3"}));
    EXPECT_EQ(list[0], "X");
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    list.SetText("Host=example\r\nport=80\r\nflag\r\nempty=");
    EXPECT_EQ(list.Names(0), "Host");
    // "flag" has no "=", so its name is empty. The line "empty=" does have a name, with an empty
    // value.
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Values("HOST"), "example");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.ValueFromIndex(3), "");
    list.SetValue("Port", "8080");
    // The name is found whatever its case, and the whole line is rewritten with the caller's
    // spelling: "port=80" becomes "Port=8080".
    EXPECT_EQ(list[1], "Port=8080");
    list.SetValue("new", "v");
    EXPECT_EQ(list.IndexOfName("NEW"), 4);
    // Setting an empty value removes the line instead of storing "host=".
    list.SetValue("host", "");
    EXPECT_EQ(list.IndexOfName("host"), -1);
}

TEST(StringList, AssignCopiesStringsObjectsAndRefusesStrangers)
{
    TStringList source;
    TObject marker;
    source.AddObject("one", &marker);
    source.Add("two");
    TStringList copy;
    copy.Add("old");
    // Assign replaces the old content and copies the object pointers, so both lists then refer to
    // the same marker. Neither list owns it.
    copy.Assign(&source);
    EXPECT_EQ(Items(copy), QStringList({"one", "two"}));
    EXPECT_EQ(copy.Objects(0), &marker);

    // A TPersistent that is no string list. Its ClassName is what the error message must quote.
    struct Other : TPersistent
    {
        QString ClassName() const override { return "TOther"; }
    } other;
    try {
        copy.Assign(&other);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TStringList");
    }
}

TEST(StringList, FilesRoundTripAndMissingFilesRaise)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    TStringList list;
    list.AddStrings(QStringList{"Grüße", "", "€ 5"});
    list.SaveToFile(path);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The file is UTF-8 without a byte order mark, and the empty item appears as a line break of
    // its own.
    EXPECT_EQ(raw.readAll(), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\n\r\n\xE2\x82\xAC 5\r\n"));
    raw.close();

    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(Items(back), Items(list));

    // Both calls must name the same encoding. The round trip also needs text that the ANSI
    // encoding can hold, as it can these characters.
    list.SaveToFile(path, TTextEncoding::Ansi);
    back.LoadFromFile(path, TTextEncoding::Ansi);
    EXPECT_EQ(Items(back), Items(list));

    try {
        back.LoadFromFile(dir.filePath("nope.txt"));
        FAIL();
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains("nope.txt"));
    }
    EXPECT_THROW(list.SaveToFile(dir.filePath("no/such/dir/x.txt")), EFileError);
}

TEST(StringList, CustomSortSeesTheListAsItWas)
{
    TStringList list;
    list.AddStrings(QStringList{"10", "9", "100", "9"});
    // The comparison gets indexes, not strings, and looks them up in the list. Items must
    // therefore stay in place until sorting is done, or an index would point to another string.
    // Comparing as numbers puts 9 before 10, where text order would put "10" first.
    list.CustomSort([](TStringList &l, int a, int b) { return l[a].toInt() - l[b].toInt(); });
    EXPECT_EQ(Items(list), QStringList({"9", "9", "10", "100"}));
}

} // namespace
