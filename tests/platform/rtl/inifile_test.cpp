/*
 * Checks that TIniFile reads and edits INI text without disturbing the lines it was not asked to
 * change. The tests put raw bytes on disk, let a TIniFile load them in its constructor, edit
 * through the Write, Delete and Erase calls, and compare the bytes after UpdateFile. The byte
 * comparisons depend on that order, since edits are expected in the file after UpdateFile.
 * Encoding, line breaks, refused names and file errors are covered in the same way.
 */
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/stringlist.h"

#include "qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test
{
protected:
    // A new folder for each test. It is declared before path because path's initializer uses it;
    // the file itself does not exist until a test writes it.
    QTemporaryDir dir;
    QString path = dir.filePath("settings.ini");

    void WriteRaw(const QByteArray &bytes)
    {
        QFile f(path);
        // On failure ASSERT_TRUE returns from this helper only, not from the calling test. It
        // needs a void function, which is why ReadRaw uses EXPECT_TRUE.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadRaw()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// A hand-edited file: comments, blank lines, odd spacing and an unknown line.
const QByteArray Fixture = "; settings\r\n"
                           "[Grid]\r\n"
                           "Width = 120\r\n"
                           "Visible=1\r\n"
                           "garbage line\r\n"
                           "\r\n"
                           "[ Colors ]\r\n"
                           "Back=$00FF00\r\n"
                           "Name= spaced value \r\n";

TEST_F(IniFileTest, ReadsWithCaseInsensitiveNamesAndExactValues)
{
    WriteRaw(Fixture);
    TIniFile ini(path);
    // The key is trimmed but the value is not: "Width = 120" gives the key "Width" and the value "
    // 120", blank included.
    EXPECT_EQ(ini.ReadString("grid", "WIDTH", "x"), " 120");
    EXPECT_EQ(ini.ReadInteger("Grid", "Width", -1), 120) << "leading blanks are fine for integers";
    // "$" marks a hexadecimal number, so $00FF00 reads as 0xFF00, which is 65280.
    EXPECT_EQ(ini.ReadInteger("Colors", "Back", -1), 0xFF00);
    EXPECT_EQ(ini.ReadString("colors", "name", "x"), " spaced value ");
    EXPECT_TRUE(ini.ReadBool("Grid", "Visible", false));
    EXPECT_FALSE(ini.ReadBool("Grid", "Missing", false));
    EXPECT_TRUE(ini.ReadBool("Grid", "Missing", true));
    EXPECT_EQ(ini.ReadString("Nope", "Width", "def"), "def");
    // Text that is no number gives the default, just as a missing key does.
    EXPECT_EQ(ini.ReadInteger("Colors", "Name", 7), 7);
    EXPECT_TRUE(ini.SectionExists("COLORS"));
    // A line without "=" is kept in the file but is neither a value nor a key, so ReadSection
    // leaves it out too.
    EXPECT_FALSE(ini.ValueExists("Grid", "garbage line"));

    TStringList keys;
    ini.ReadSection("Grid", keys);
    EXPECT_EQ(keys.ToStringList(), QStringList({"Width", "Visible"}));
    // The same list is passed again: ReadSections replaces the keys it held and does not append to
    // them.
    ini.ReadSections(keys);
    EXPECT_EQ(keys.ToStringList(), QStringList({"Grid", "Colors"}));
}

TEST_F(IniFileTest, UntouchedTextSurvivesAndEditsStayInPlace)
{
    WriteRaw(Fixture);
    {
        TIniFile ini(path);
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadRaw(), Fixture) << "a load/save round trip changes no byte";

    TIniFile ini(path);
    // Only the text after "=" is replaced. The file's own spelling and the blank before "=" stay,
    // hence "Width =200".
    ini.WriteInteger("GRID", "width", 200);
    // A new key goes after the last non-blank line of its section, so the blank line before the
    // next section stays where it was.
    ini.WriteString("Grid", "Height", "30");
    ini.WriteBool("New", "Flag", true);
    ini.DeleteKey("Colors", "Back");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(), QByteArray("; settings\r\n"
                                    "[Grid]\r\n"
                                    "Width =200\r\n"
                                    "Visible=1\r\n"
                                    "garbage line\r\n"
                                    "Height=30\r\n"
                                    "\r\n"
                                    "[ Colors ]\r\n"
                                    "Name= spaced value \r\n"
                                    "[New]\r\n"
                                    "Flag=1\r\n"));

    TIniFile reread(path);
    EXPECT_EQ(reread.ReadString("grid", "width", ""), "200");
    // This removal is checked in memory only; nothing is saved after it.
    reread.EraseSection("colors");
    EXPECT_FALSE(reread.SectionExists("Colors"));
    EXPECT_TRUE(reread.ValueExists("new", "flag"));
}

TEST_F(IniFileTest, NewFileAndExactValueRoundTrip)
{
    {
        // A file that does not exist yet loads as an empty one; it appears on disk with
        // UpdateFile.
        TIniFile ini(path);
        EXPECT_FALSE(ini.SectionExists("A"));
        // Values are written without quoting or trimming. The first "=" ends the key, so the later
        // one stays part of the value.
        ini.WriteString("A", "k", "  padded \"quoted\" = x  ");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadRaw(), QByteArray("[A]\r\nk=  padded \"quoted\" = x  \r\n"));
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "  padded \"quoted\" = x  ");
}

TEST_F(IniFileTest, KeepsLfLineBreaksBomAndAnsiEncoding)
{
    WriteRaw("\xEF\xBB\xBF[S]\nk=v\n");
    {
        TIniFile ini(path);
        ini.WriteString("S", "n", "Grüße");
        ini.UpdateFile();
    }
    // The added line takes over the file's LF breaks and UTF-8 encoding. The literal is split
    // before "e" because the compiler would otherwise read it as another digit of \x9F.
    EXPECT_EQ(ReadRaw(), QByteArray("\xEF\xBB\xBF[S]\nk=v\nn=Gr\xC3\xBC\xC3\x9F" "e\n"));

    WriteRaw("[S]\r\nk=Gr\xFC\xDF" "e\r\n"); // Windows-1252, not UTF-8
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "k", ""), "Grüße");
        ini.WriteString("S", "e", "€");
        ini.UpdateFile();
    }
    // The added "€" is stored as 0x80, its Windows-1252 byte, and the old bytes stay as they were.
    EXPECT_EQ(ReadRaw(), QByteArray("[S]\r\nk=Gr\xFC\xDF" "e\r\ne=\x80\r\n"));
    {
        TIniFile ini(path);
        ini.WriteString("S", "cjk", "漢字"); // not in the code page: the file turns UTF-8
        ini.UpdateFile();
    }
    TIniFile ini(path);
    // The older value must survive the change of encoding: its FC and DF bytes have to be
    // converted along with the new text.
    EXPECT_EQ(ini.ReadString("S", "k", ""), "Grüße");
    EXPECT_EQ(ini.ReadString("S", "cjk", ""), "漢字");
}

TEST_F(IniFileTest, InputThatWouldBreakTheFileIsRefused)
{
    TIniFile ini(path);
    // Written as they are, these would read back as something else: a line break starts a new
    // line, "a=b" splits at the wrong place, "[k]" looks like a section and ";k" like a comment.
    const struct
    {
        const char *section, *key, *value;
    } cases[] = {
        {"S", "k", "two\nlines"}, {"S\r\n[X", "k", "v"}, {"S]", "k", "v"},
        {"S", "a=b", "v"},        {"S", "  ", "v"},      {"S", "[k]", "v"},
        {"S", ";k", "v"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), Exception) << c.section << "/" << c.key;
    // The refusal comes before any change, so not even an empty "[S]" header is left behind.
    EXPECT_EQ(ini.Text(), "");
}

TEST_F(IniFileTest, WriteFailuresNameTheFile)
{
    // Neither the constructor nor WriteString minds the missing folder; the error is raised when
    // UpdateFile writes.
    TIniFile ini(dir.filePath("missing/folder/x.ini"));
    ini.WriteString("S", "k", "v");
    try {
        ini.UpdateFile();
        FAIL();
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains("missing/folder/x.ini")) << e.what();
    }
}

TEST_F(IniFileTest, UnreadableFileRaisesWithItsName)
{
    // A folder exists but cannot be read as a file (permissions do not stop
    // root, a folder does).
    try {
        TIniFile ini(dir.path());
        FAIL();
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(dir.path())) << e.what();
    }
}

} // namespace
