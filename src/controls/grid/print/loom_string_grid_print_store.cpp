// The grid's print settings as a section of a key file.

#include "controls/grid/core/grid_settings.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/inifile.h"

namespace {

// The loader takes Y alone as yes, so this spelling and its case are part of the file format.
QString YesNo(bool v) { return v ? QStringLiteral("Y") : QStringLiteral("N"); }

int StyleBits(const TFont &f) { return f.Style().Bits(); }

// The prefix tells the three fonts of a section apart: an empty one gives the key FontName, Header
// gives HeaderFontName. ReadFont builds its keys the same way, so a change here has to be made
// there too.
void WriteFont(TIniFile &ini, const QString &section, const QString &prefix, const TFont &f)
{
    ini.WriteString(section, prefix + QStringLiteral("FontName"), f.Name());
    ini.WriteInteger(section, prefix + QStringLiteral("FontSize"), f.Size());
    ini.WriteInteger(section, prefix + QStringLiteral("FontStyle"), StyleBits(f));
    ini.WriteInteger(section, prefix + QStringLiteral("FontColor"), f.Color());
}

// A one-line text of the key file. A lone carriage return inside a line is
// no line break to the reader but is one to the writer: it is left out, so
// that what was read can be saved again.
QString LineText(const TIniFile &ini, const QString &section, const QString &key, const QString &def = QString())
{
    QString v = ini.ReadString(section, key, def);
    v.remove(QLatin1Char('\r'));
    v.remove(QLatin1Char('\n'));
    return v;
}

void ReadFont(const TIniFile &ini, const QString &section, const QString &prefix, TFont &f)
{
    f.SetName(LineText(ini, section, prefix + QStringLiteral("FontName"), QStringLiteral("Arial")));
    // A size no printer draws (the file is anybody's) keeps the default, so
    // that the page layout's arithmetic stays within range.
    const int size = ini.ReadInteger(section, prefix + QStringLiteral("FontSize"), 10);
    // A size out of range falls back to 10, not to the nearer limit: 2000 becomes 10, and so does
    // -5000.
    f.SetSize(size >= -1638 && size <= 1638 ? size : 10);
    // Styles read are added; none is taken away.
    const int bits = ini.ReadInteger(section, prefix + QStringLiteral("FontStyle"), 0);
    // Bits 0 to 3 stand for the styles with those numbers in TFontStyle: a stored 5 is 1 + 4 and
    // adds styles 0 and 2. Higher bits are ignored.
    TFontStyles styles = f.Style();
    for (int i = 0; i < 4; ++i)
        if (bits & (1 << i))
            styles << TFontStyle(i);
    f.SetStyle(styles);
    f.SetColor(ini.ReadInteger(section, prefix + QStringLiteral("FontColor"), 0));
}

// Checked before the cast, so that a number with no position behind it, such as 7 or -1, turns the
// item off instead of becoming an invalid enum value.
TPrintPosition Position(int v) { return v >= 1 && v <= 6 ? TPrintPosition(v) : ppNone; }

} // namespace

void TLoomStringGrid::SavePrintSettings(const QString &Key, const QString &Section)
{
    TPrintSettings &p = *PrintSettings();
    TIniFile ini(Key);
    const QString &s = Section;
    ini.WriteInteger(s, QStringLiteral("ColumnSpacing"), p.ColumnSpacing());
    ini.WriteInteger(s, QStringLiteral("RowSpacing"), p.RowSpacing());
    ini.WriteInteger(s, QStringLiteral("TitleSpacing"), p.TitleSpacing());
    ini.WriteInteger(s, QStringLiteral("FixedHeight"), p.FixedHeight());
    ini.WriteInteger(s, QStringLiteral("FixedWidth"), p.FixedWidth());
    ini.WriteString(s, QStringLiteral("Centered"), YesNo(p.Centered()));
    ini.WriteString(s, QStringLiteral("NoAutoSize"), YesNo(p.NoAutoSize()));
    ini.WriteString(s, QStringLiteral("UseFixedHeight"), YesNo(p.UseFixedHeight()));
    ini.WriteString(s, QStringLiteral("UseFixedWidth"), YesNo(p.UseFixedWidth()));
    ini.WriteString(s, QStringLiteral("RepeatFixedRows"), YesNo(p.RepeatFixedRows()));
    ini.WriteString(s, QStringLiteral("RepeatFixedCols"), YesNo(p.RepeatFixedCols()));
    // The key is shorter than the property's name; the loader asks for this spelling, and renaming
    // it would lose the setting in files already saved.
    ini.WriteString(s, QStringLiteral("UseDisplFont"), YesNo(p.UseDisplayFont()));
    ini.WriteString(s, QStringLiteral("UseDefOrientation"), YesNo(p.UseDefaultOrientation()));
    // The enums go out as plain numbers, so the order of their values is part of the file format:
    // a value inserted in the middle would change the meaning of saved files.
    ini.WriteInteger(s, QStringLiteral("Borders"), int(p.Borders()));
    ini.WriteInteger(s, QStringLiteral("BorderColor"), p.BorderColor());
    ini.WriteInteger(s, QStringLiteral("BorderStyle"), int(p.BorderStyle()));
    ini.WriteInteger(s, QStringLiteral("Date"), int(p.Date()));
    ini.WriteInteger(s, QStringLiteral("PageNr"), int(p.PageNr()));
    ini.WriteInteger(s, QStringLiteral("Title"), int(p.Title()));
    ini.WriteInteger(s, QStringLiteral("Time"), int(p.Time()));
    ini.WriteString(s, QStringLiteral("DateFormat"), p.DateFormat());
    ini.WriteString(s, QStringLiteral("TitleText"), p.TitleText());
    ini.WriteInteger(s, QStringLiteral("FooterSize"), p.FooterSize());
    ini.WriteInteger(s, QStringLiteral("HeaderSize"), p.HeaderSize());
    ini.WriteInteger(s, QStringLiteral("LeftSize"), p.LeftSize());
    ini.WriteInteger(s, QStringLiteral("RightSize"), p.RightSize());
    ini.WriteInteger(s, QStringLiteral("FitToPage"), int(p.FitToPage()));
    WriteFont(ini, s, QString(), *p.Font());
    WriteFont(ini, s, QStringLiteral("Header"), *p.HeaderFont());
    WriteFont(ini, s, QStringLiteral("Footer"), *p.FooterFont());
    ini.WriteString(s, QStringLiteral("PageNumSep"), p.PageNumSep());
    ini.WriteString(s, QStringLiteral("PageSuffix"), p.PageSuffix());
    ini.WriteString(s, QStringLiteral("PagePrefix"), p.PagePrefix());
    ini.WriteInteger(s, QStringLiteral("Orientation"), int(p.Orientation()));
    // The title is folded into one line, as the file keeps one line per key. The last break is
    // dropped, line feeds go, and each remaining carriage return becomes a backslash and an n:
    // A\r\nB\r\n is stored as A\nB. The chop has to come first, since it looks for the pair.
    QString lines = p.TitleLines()->Text();
    if (lines.endsWith(QLatin1String("\r\n")))
        lines.chop(2);
    lines.remove(QLatin1Char('\n'));
    lines.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    ini.WriteString(s, QStringLiteral("TitleLines"), lines);
    ini.WriteString(s, QStringLiteral("PrintGraphics"), YesNo(p.PrintGraphics()));
    ini.UpdateFile();
}

void TLoomStringGrid::LoadPrintSettings(const QString &Key, const QString &Section)
{
    TPrintSettings &p = *PrintSettings();
    // A missing key resets its setting to the default given here, font styles apart, which
    // ReadFont only adds to.
    const TIniFile ini(Key);
    const QString &s = Section;
    // Anything but an exact Y counts as no, so y or Yes switches off even Centered, whose default
    // of Y applies only when the key is missing.
    const auto flag = [&](const char *key, const char *def) {
        return ini.ReadString(s, QString::fromLatin1(key), QString::fromLatin1(def)) == QLatin1String("Y");
    };
    const auto integer = [&](const char *key, int def) { return ini.ReadInteger(s, QString::fromLatin1(key), def); };
    // Spacings, margins and fixed sizes are lengths on a page (0.1 mm): a
    // value beyond a metre, or below nothing, is damaged and keeps the default,
    // so that the page layout's sums stay within range.
    const auto length = [&](const char *key, int def) {
        // Both ends count: 10000 (one metre) is kept, 10001 gives the default.
        const int v = integer(key, def);
        return v >= 0 && v <= 10000 ? v : def;
    };
    p.SetColumnSpacing(length("ColumnSpacing", 20));
    p.SetRowSpacing(length("RowSpacing", 20));
    p.SetTitleSpacing(length("TitleSpacing", 20));
    p.SetFixedHeight(length("FixedHeight", 0));
    p.SetFixedWidth(length("FixedWidth", 0));
    p.SetCentered(flag("Centered", "Y"));
    p.SetNoAutoSize(flag("NoAutoSize", "N"));
    p.SetUseFixedHeight(flag("UseFixedHeight", "N"));
    p.SetUseFixedWidth(flag("UseFixedWidth", "N"));
    p.SetRepeatFixedRows(flag("RepeatFixedRows", "N"));
    p.SetRepeatFixedCols(flag("RepeatFixedCols", "N"));
    p.SetUseDisplayFont(flag("UseDisplFont", "N"));
    p.SetUseDefaultOrientation(flag("UseDefOrientation", "N"));
    // Unlike the lengths, a number outside the enum is passed over and leaves the present setting,
    // while a missing key reads as 0 and sets that value. A new enum value needs the upper limit
    // raised, or it is saved but not loaded. The same holds for BorderStyle, FitToPage and
    // Orientation.
    if (const int v = integer("Borders", 0); v >= 0 && v <= 8)
        p.SetBorders(TPrintBorders(v));
    p.SetBorderColor(integer("BorderColor", 0));
    if (const int v = integer("BorderStyle", 0); v >= 0 && v <= 6)
        p.SetBorderStyle(TPenStyle(v));
    // An unknown position here means ppNone, not the present setting.
    p.SetDate(Position(integer("Date", 0)));
    p.SetPageNr(Position(integer("PageNr", 0)));
    p.SetTitle(Position(integer("Title", 0)));
    p.SetTime(Position(integer("Time", 0)));
    p.SetDateFormat(LineText(ini, s, QStringLiteral("DateFormat")));
    p.SetTitleText(LineText(ini, s, QStringLiteral("TitleText")));
    p.SetFooterSize(length("FooterSize", 100));
    p.SetHeaderSize(length("HeaderSize", 100));
    p.SetLeftSize(length("LeftSize", 100));
    p.SetRightSize(length("RightSize", 100));
    if (const int v = integer("FitToPage", 0); v >= 0 && v <= 4)
        p.SetFitToPage(TFitToPage(v));
    ReadFont(ini, s, QString(), *p.Font());
    ReadFont(ini, s, QStringLiteral("Header"), *p.HeaderFont());
    ReadFont(ini, s, QStringLiteral("Footer"), *p.FooterFont());
    p.SetPageNumSep(LineText(ini, s, QStringLiteral("PageNumSep")));
    p.SetPageSuffix(LineText(ini, s, QStringLiteral("PageSuffix")));
    p.SetPagePrefix(LineText(ini, s, QStringLiteral("PagePrefix")));
    if (const int v = integer("Orientation", 0); v >= 0 && v <= 1)
        p.SetOrientation(TPrinterOrientation(v));
    // Undoes the folding of SavePrintSettings. A line A followed by an empty one is stored as A\n;
    // this becomes A\r\n, and the break added below makes it A\r\n\r\n, two lines again. An empty
    // string gets no break, so a missing title stays without lines instead of gaining an empty
    // one.
    QString lines = ini.ReadString(s, QStringLiteral("TitleLines"), QString());
    lines.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    // The writer drops the line break after the last line; without it back,
    // a last empty title line would be lost on every save and load.
    if (!lines.isEmpty())
        lines += QLatin1String("\r\n");
    p.TitleLines()->SetText(lines);
    p.SetPrintGraphics(flag("PrintGraphics", "N"));
}
