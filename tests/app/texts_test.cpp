// The text table: the 2600 English defaults, the language-file grammar, its
// decoding and the choice of the language file.

#include "app_fixture.h"

#include "app/texts/lang_table.h"
#include "app/texts/language_file.h"
#include "platform/rtl/exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <utility>
#include <vector>

namespace {

// Copies the global Lang_Strings into a list of its own, so a test can change or reload the table
// afterwards and still compare it with the copy taken earlier.
QStringList Table()
{
    return Lang_Strings->ToStringList();
}

// Has a side effect besides the returned copy: the global table itself is reset to the defaults
// and stays so, which is why a call at the start of a test also serves as its set-up.
QStringList English_Table()
{
    Set_Default_Texts();
    return Table();
}

// Writes LANGUAGE/<name> with the given bytes.
QString Write_Language(const TTempProgramFolder &folder, const QString &name, const QByteArray &bytes)
{
    // The path that comes back is what the tests hand to Load_Language_File. Tests that go through
    // Load_Language ignore it, as there the file is found by its name in LANGUAGE.
    return folder.WriteFile(QStringLiteral("LANGUAGE/") + name, bytes);
}

// The indices at which the table differs from English.
std::vector<int> Changed_Indices(const QStringList &english)
{
    std::vector<int> changed;
    // The bound is the live table's count, while the other side is the saved list, so english must
    // hold at least as many entries as the table. Indices come out in ascending order, and callers
    // compare against a sorted list.
    for (int i = 0; i < Lang_Strings->Count(); ++i)
        if (Lang_Strings->Get(i) != english[i])
            changed.push_back(i);
    return changed;
}

} // namespace

class DefaultTextsTest : public AppTest
{
};

// SHA-256 over the UTF-16LE texts, each followed by U+000A, computed once from
// the product's text list when the table was transcribed. Any drift of a
// single character, blank or index shows here.
TEST_F(DefaultTextsTest, DigestOfAllTextsMatchesTheTranscription)
{
    // The line feed after each text makes the borders between entries count: "ab", "c" and "a",
    // "bc" would otherwise feed the same bytes to the hash.
    const QStringList texts = English_Table();
    ASSERT_EQ(texts.size(), 2600);
    EXPECT_EQ(Lang_Count, 2600);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &t : texts) {
        const QString line = t + QChar(0x000A);
        // size() counts 16-bit units, hence the doubling to get bytes. The view does not copy, so
        // line must outlive the call. The units are hashed in the host's byte order, so the stored
        // digest presumes a little-endian host.
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(line.utf16()), line.size() * 2));
    }
    EXPECT_EQ(hash.result().toHex(), QByteArray("0b44f68618e3ffaca60008551dcfc569f7098f7d276f548c5bc97704635babbd"));
}

TEST_F(DefaultTextsTest, CountsOfTheTable)
{
    const QStringList texts = English_Table();
    // Stops the test on a wrong size, because the loops further down index texts up to 2599
    // without a check.
    ASSERT_EQ(texts.size(), 2600);

    int blanks[3] = {0, 0, 0};   // single-blank entries in 0-781, 782-1399, 1400-2599
    int endBlank = 0, beginBlank = 0, empty = 0, cancel = 0, ok = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const QString &t = texts[i];
        if (t == QLatin1String(" ")) {
            // A single blank is counted by range and then skipped. It both starts and ends with a
            // blank, so without the continue the 796 free entries would also swell endBlank and
            // beginBlank.
            ++blanks[i < 782 ? 0 : i < 1400 ? 1 : 2];
            continue;
        }
        empty += t.isEmpty();
        endBlank += t.endsWith(u' ');
        beginBlank += t.startsWith(u' ');
        cancel += t == QLatin1String("Cancel");
        ok += t == QLatin1String("OK");
    }
    // The total is checked apart from its parts: 2 + 71 + 723 = 796. The parts agree with the runs
    // listed below, for example 1003-1016 gives 14 and 1343-1399 gives 57, together 71 for the
    // middle range.
    EXPECT_EQ(blanks[0] + blanks[1] + blanks[2], 796);
    EXPECT_EQ(blanks[0], 2);
    EXPECT_EQ(blanks[1], 71);
    EXPECT_EQ(blanks[2], 723);
    EXPECT_EQ(endBlank, 196);
    EXPECT_EQ(beginBlank, 38);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(cancel, 41);
    EXPECT_EQ(ok, 37);

    // The single blanks are exactly the free numbers at the ends of the groups.
    const std::vector<std::pair<int, int>> runs = {{23, 24},     {1003, 1016}, {1343, 1399}, {1492, 1599}, {1608, 1699},
                                                   {1705, 1799}, {1807, 1899}, {2087, 2099}, {2130, 2199}, {2211, 2299},
                                                   {2345, 2399}, {2448, 2499}, {2544, 2599}};
    // One flag per index, so the check works both ways: a blank outside the runs fails, and so
    // does a real text inside one. Both ends of a run are included. A change to a run must go
    // along with the counts above.
    std::vector<bool> inRun(2600, false);
    for (const auto &[a, b] : runs)
        for (int i = a; i <= b; ++i)
            inRun[i] = true;
    for (int i = 0; i < 2600; ++i)
        EXPECT_EQ(texts[i] == QLatin1String(" "), bool(inRun[i])) << "index " << i;
}

TEST_F(DefaultTextsTest, EntriesAtBoundariesAndWithSpecialCharacters)
{
    const QStringList t = English_Table();
    // The indices sit on both sides of the group borders, such as 1399 and 1400, and at the first
    // and last entry. The texts are compared letter by letter, so trailing blanks, the doubled &&
    // and unusual spellings are part of the expected value.
    const std::vector<std::pair<int, QString>> cases = {
        {0, QStringLiteral("Begin")},
        {9, QStringLiteral("None Configuration Opened ")},
        {11, QStringLiteral("Opened Configuration of the Converter : ")},
        {22, QStringLiteral("Step 9")},
        {23, QStringLiteral(" ")},
        {35, QStringLiteral("List of Avaliable Configurations")},
        {44, QStringLiteral(" / ")},
        {54, QStringLiteral("Do you want to change the Language from ")},
        {678, QStringLiteral("!! [Transmit PDO] Dimension must be between 1 and 8")},
        {782, QStringLiteral("PROFINET XML File Name")},
        {843, QStringLiteral("N\u00B0 Byte")},
        {892, QStringLiteral("N\u00B0 Byte")},
        {1094, QStringLiteral("SNMP Manager ")},
        {1228, QStringLiteral("Scan && Decode")},
        {1399, QStringLiteral(" ")},
        {1400, QStringLiteral("Template Creation")},
        {1606, QStringLiteral("Error! File Extension not Valie (It must be .xml)")},
        {2599, QStringLiteral(" ")},
    };
    for (const auto &[index, text] : cases)
        EXPECT_EQ(t[index], text) << "index " << index;
    EXPECT_TRUE(t[1167].contains(QLatin1String("  "))) << "1167 keeps its double blank";

    // Counts entries that contain a double quote, not the quotes themselves: a text with a quoted
    // word in it adds one, not two.
    int quoted = 0;
    for (const QString &s : t)
        quoted += s.contains(u'"');
    EXPECT_EQ(quoted, 54);
}

// Damages the table in two ways, an overwritten entry and an extra one at index 2600. Resetting
// must therefore also drop surplus entries, not just rewrite the first 2600. The last two lines
// pin down that Lang_Text answers an index outside the table with an empty text.
TEST_F(DefaultTextsTest, SettingTheDefaultsAgainRestoresEveryEntry)
{
    const QStringList english = English_Table();
    Lang_Strings->Put(0, QStringLiteral("changed"));
    Lang_Strings->Add(QStringLiteral("extra"));
    Set_Default_Texts();
    EXPECT_EQ(Table(), english);
    EXPECT_EQ(Lang_Text(0), QStringLiteral("Begin"));
    EXPECT_EQ(Lang_Text(2600), QString());
    EXPECT_EQ(Lang_Text(-1), QString());
}

// ---------------------------------------------------------------------------
// One line of a language file.

struct LineCase
{
    // Printed when a case fails, to tell which line of the list it was.
    const char *Name;
    QString Line;
    // The expected return value of the parser. When it is false, Index and Value are mere fillers
    // and are not compared.
    bool Sets;
    int Index;
    QString Value;
};

class LanguageLineTest : public AppTest
{
};

TEST_F(LanguageLineTest, Grammar)
{
    // The parser checks indices against the current table size, so the slots must exist before any
    // line can be accepted.
    Set_Default_Texts();
    const QString p = QString(QChar(0x00B6));
    // The character just before '=' is dropped before the index is read. In "STR12 = Info" that is
    // the blank and 12 remains; in "STR12=Info" it is the 2 and 1 remains; in "STR5=Info" nothing
    // remains and the line is refused. An empty value is refused too, unless two pilcrows state it
    // outright.
    const std::vector<LineCase> cases = {
        {"pilcrows keep the trailing blank", "STR9 = " + p + "None Configuration Opened " + p, true, 9,
         "None Configuration Opened "},
        {"without pilcrows the blank is trimmed", "STR9 = None Configuration Opened ", true, 9, "None Configuration Opened"},
        {"no blank before '=' drops the last digit", "STR12=Info", true, 1, "Info"},
        {"one digit without blank leaves no index", "STR5=Info", false, 0, ""},
        {"blanks inside the index text", "STR 12 = Info", true, 12, "Info"},
        {"several blanks before '='", "STR12   = Info", true, 12, "Info"},
        {"indented with tabs, comment cut", "\t  STR0 = Start /#/ the first label", true, 0, "Start"},
        {"value that is only a comment", "STR0 = /#/ comment", false, 0, ""},
        {"further '=' belong to the value", "STR0 = a = b", true, 0, "a = b"},
        {"lower-case prefix", "str0 = x", false, 0, ""},
        {"index at the end of the table", "STR2599 = last", true, 2599, "last"},
        {"index past the table", "STR2600 = x", false, 0, ""},
        {"negative index", "STR-1 = x", false, 0, ""},
        {"index that is not a number", "STRab = x", false, 0, ""},
        {"no index at all", "STR = x", false, 0, ""},
        {"no '='", "STR12 Info", false, 0, ""},
        {"empty value", "STR12 =   ", false, 0, ""},
        {"two pilcrows store the empty text", "STR3 = " + p + p, true, 3, ""},
        {"text ends at the second pilcrow", "STR3 = " + p + "ab" + p + "cd", true, 3, "ab"},
        {"pilcrow blanks survive a comment", "STR3 = " + p + " keep " + p + " /#/ note", true, 3, " keep "},
        {"a heading line", "[English]", false, 0, ""},
        {"an empty line", "", false, 0, ""},
    };
    for (const LineCase &c : cases) {
        // Start values that no case expects, so a parser that returns true without filling its
        // outputs is caught.
        int index = -99;
        QString value = QStringLiteral("unset");
        const bool sets = Parse_Language_Line(c.Line, index, value);
        EXPECT_EQ(sets, c.Sets) << c.Name;
        // The outputs are compared only when the line was accepted and should have been; what they
        // hold after a refusal is left open.
        if (sets && c.Sets) {
            EXPECT_EQ(index, c.Index) << c.Name;
            EXPECT_EQ(value, c.Value) << c.Name;
        }
    }
}

// Relies on the fixture starting with an empty table. Index 0 would be valid after
// Set_Default_Texts, so calling that here would defeat the test.
TEST_F(LanguageLineTest, NothingIsAcceptedBeforeTheTableHasItsSlots)
{
    int index = 0;
    QString value;
    EXPECT_EQ(Lang_Count, 0);
    EXPECT_FALSE(Parse_Language_Line(QStringLiteral("STR0 = x"), index, value));
}

// ---------------------------------------------------------------------------
// Language files.

class LanguageFileTest : public AppTest
{
protected:
    // The folder is created up front because one test places a link in it directly. Taking the
    // English copy last also leaves the table at its defaults, which the tests that call
    // Load_Language_File without a reset of their own depend on.
    void SetUp() override
    {
        AppTest::SetUp();
        Use_Type(0);
        QDir().mkpath(Language_Folder);
        English = English_Table();
    }
    // The untouched defaults, as the reference for what a language file changed.
    QStringList English;
};

TEST_F(LanguageFileTest, DecodingByByteOrderMarkAndWindows1252)
{
    const QString expected = QStringLiteral("Gr\u00FC\u00DFe \u20AC \u00E9");
    // Encodes by hand so that the byte order does not depend on the host. The euro sign U+20AC
    // becomes 20 AC in big endian and AC 20 in little endian. The explicit lengths matter: the
    // high byte of a plain letter is zero and would end an ordinary C string.
    auto utf16 = [](const QString &s, bool bigEndian) {
        QByteArray out;
        out += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        for (QChar c : s) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out += bigEndian ? QByteArray(&hi, 1) + QByteArray(&lo, 1) : QByteArray(&lo, 1) + QByteArray(&hi, 1);
        }
        return out;
    };
    const QString line = QStringLiteral("STR0 = ") + expected + QStringLiteral("\r\n");
    // The Windows-1252 literal is split after \xDF because the following e is a hex digit and
    // would be taken into the escape. Byte 80 is the euro sign in Windows-1252 but a control
    // character in Latin-1, so this case tells the two decodings apart.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"UTF-8 with byte-order mark", QByteArray("\xEF\xBB\xBF") + line.toUtf8()},
        {"UTF-16 little endian", utf16(line, false)},
        {"UTF-16 big endian", utf16(line, true)},
        {"Windows-1252 without mark", QByteArray("STR0 = Gr\xFC\xDF" "e \x80 \xE9\r\n")},
    };
    for (const auto &[name, bytes] : cases) {
        // Each case expects the same text 0, so without the reset a file that failed to load would
        // pass on the result of the case before it.
        Set_Default_Texts();
        Load_Language_File(Write_Language(*Folder, QStringLiteral("Test.lng"), bytes));
        EXPECT_EQ(Lang_Text(0), expected) << name;
        EXPECT_EQ(Lang_Text(1), QStringLiteral("Step 1")) << name;
    }

    // A pilcrow written as the single Windows-1252 byte B6 still protects blanks.
    Set_Default_Texts();
    // Without a byte-order mark the file is read as Windows-1252, where the pilcrow is one byte;
    // in UTF-8 it would take two.
    Load_Language_File(Write_Language(*Folder, QStringLiteral("Test.lng"), QByteArray("STR9 = \xB6 x \xB6\n")));
    EXPECT_EQ(Lang_Text(9), QStringLiteral(" x "));
}

TEST_F(LanguageFileTest, LinesEndAtCrLfAndCrLfAndTheLaterLineWins)
{
    // Mixes a lone CR, a lone LF, CR LF, an empty line and a last line with no ending at all.
    // Index 7 is set twice, and index 4 comes after it to show that the order of indices in a file
    // is free.
    const QByteArray bytes = "STR1 = one\rSTR2 = two\nSTR3 = three\r\nSTR7 = first\r\n\r\nSTR7 = second\nSTR4 = four";
    Load_Language_File(Write_Language(*Folder, QStringLiteral("Test.lng"), bytes));
    EXPECT_EQ(Lang_Text(1), QStringLiteral("one"));
    EXPECT_EQ(Lang_Text(2), QStringLiteral("two"));
    EXPECT_EQ(Lang_Text(3), QStringLiteral("three"));
    EXPECT_EQ(Lang_Text(4), QStringLiteral("four"));
    EXPECT_EQ(Lang_Text(7), QStringLiteral("second"));
    EXPECT_EQ(Changed_Indices(English), (std::vector<int>{1, 2, 3, 4, 7}));
    EXPECT_EQ(Lang_Strings->Count(), 2600);
}

TEST_F(LanguageFileTest, FileOverridingTexts0And11ChangesExactlyThose)
{
    // The mark in front is needed: the pilcrows are written as two UTF-8 bytes each, which would
    // be read as two Windows-1252 characters without it. The last two lines must be ignored, one
    // for its index past 2599, the other for its lower-case prefix.
    Write_Language(*Folder, QStringLiteral("Italiano.lng"),
                   QStringLiteral("/#/ Italian texts\nSTR0 = Inizio\nSTR11 = \u00B6Configurazione aperta : \u00B6\n"
                                  "STR2600 = out of range\nstr1 = lower case\n")
                       .toUtf8()
                       .prepend("\xEF\xBB\xBF"));
    Language_Name = QStringLiteral("Italiano");
    Load_Language();
    EXPECT_EQ(Language_Name, QStringLiteral("Italiano"));
    EXPECT_EQ(Lang_Text(0), QStringLiteral("Inizio"));
    EXPECT_EQ(Lang_Text(11), QStringLiteral("Configurazione aperta : "));
    EXPECT_EQ(Changed_Indices(English), (std::vector<int>{0, 11}));
}

// Text 0 is set by the first file only. It must read "Begin" again after the second load, which
// shows that Load_Language goes back to the defaults before it applies a file.
TEST_F(LanguageFileTest, ASecondLanguageStartsFromEnglish)
{
    Write_Language(*Folder, QStringLiteral("A.lng"), "STR0 = a0\nSTR1 = a1\n");
    Write_Language(*Folder, QStringLiteral("B.lng"), "STR1 = b1\n");
    Language_Name = QStringLiteral("A");
    Load_Language();
    Language_Name = QStringLiteral("B");
    Load_Language();
    EXPECT_EQ(Lang_Text(0), QStringLiteral("Begin"));
    EXPECT_EQ(Lang_Text(1), QStringLiteral("b1"));
}

TEST_F(LanguageFileTest, ChoiceOfTheFileAndFallBackToEnglish)
{
    struct Case
    {
        const char *Name;
        QString Language;           // Language_Name before loading
        QStringList Files;          // language files present, each setting STR0 to its own name
        QString Text0;              // text 0 afterwards
        QString LanguageAfter;      // Language_Name afterwards
    };
    // Text 0 reveals which file was read. On a fallback Language_Name becomes "English" even if
    // English.lng is absent too, while a match in another letter case leaves the name as it was
    // given. If "../Deutsch" were followed, text 0 would read "outside".
    const std::vector<Case> cases = {
        {"chosen file present", "Deutsch", {"Deutsch.lng", "English.lng"}, "Deutsch.lng", "Deutsch"},
        {"file name in another letter case", "deutsch", {"DEUTSCH.LNG"}, "DEUTSCH.LNG", "deutsch"},
        {"chosen file missing, English.lng applied", "Deutsch", {"English.lng"}, "English.lng", "English"},
        {"both missing, built-in English", "Deutsch", {}, "Begin", "English"},
        {"a name that leaves the folder is not followed", "../Deutsch", {"English.lng"}, "English.lng", "English"},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps the files of earlier cases out of the search. LANGUAGE
        // is created explicitly, since the case without files would otherwise have no such folder.
        TTempProgramFolder folder;
        Set_Folders(folder.Path());
        QDir().mkpath(Language_Folder);
        // A file outside LANGUAGE that a path in the name could reach.
        folder.WriteFile(QStringLiteral("Deutsch.lng"), "STR0 = outside\n");
        for (const QString &f : c.Files)
            folder.WriteFile(QStringLiteral("LANGUAGE/") + f, ("STR0 = " + f + "\n").toUtf8());
        Language_Name = c.Language;
        Load_Language();
        EXPECT_EQ(Lang_Text(0), c.Text0) << c.Name;
        EXPECT_EQ(Language_Name, c.LanguageAfter) << c.Name;
    }
}

TEST_F(LanguageFileTest, UnreadableFileRaisesAndLeavesEnglish)
{
    // /proc/self/mem can be opened but not read from its start: a file that
    // exists and fails while it is read, even for the super-user.
    const QString link = Language_Folder + QStringLiteral("/Broken.lng");
    // The rest means nothing without the link: Load_Language would then find no file and fall back
    // to English instead of raising.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), link));
    Language_Name = QStringLiteral("Broken");
    EXPECT_THROW(Load_Language(), EFileError);
    EXPECT_EQ(Table(), English);
    // Naming a missing file directly raises, unlike Load_Language, which answers a missing file
    // with its fallback.
    EXPECT_THROW(Load_Language_File(Language_Folder + QStringLiteral("/Missing.lng")), EFileError);
}

TEST_F(LanguageFileTest, ListingFindsLngFilesInAnyCaseSorted)
{
    Write_Language(*Folder, QStringLiteral("b.lng"), "");
    Write_Language(*Folder, QStringLiteral("A.LNG"), "");
    Write_Language(*Folder, QStringLiteral("c.Lng"), "");
    Write_Language(*Folder, QStringLiteral("notes.txt"), "");
    Write_Language(*Folder, QStringLiteral("flag.lng.bmp"), "");
    // Neither a folder nor a link counts as a language file, even when its name ends in .lng. The
    // link points to a real language file, so it is left out for being a link and not for its
    // target.
    QDir().mkpath(Language_Folder + QStringLiteral("/Folder.lng"));
    QFile::link(Language_Folder + QStringLiteral("/b.lng"), Language_Folder + QStringLiteral("/Linked.lng"));
    EXPECT_EQ(List_Language_Files(), (QStringList{"A.LNG", "b.lng", "c.Lng"}));
}
