// The grid's visual settings as a text file of key=value lines: one table of
// keys, each with its kind and where its value lives, walked by the writer
// and by the reader.

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/files/formats/cell_stream/grid_bin_stream.h"
#include "controls/grid/files/formats/csv/grid_csv.h"
#include "controls/grid/core/grid_settings.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/codepage.h"

#include <QFile>
#include <functional>

namespace {

// Turns the grid's colours, fonts, flags and sizes into text and back through one shared table.
// VisualKeys builds the table on its first call; after that, SaveVisualProps formats each value by
// its kind and writes the file in one go, and LoadVisualProps looks each key up in the file and
// calls its setter. The kind decides which callbacks an entry fills and how its text looks, so a
// new kind needs a case in both switches. Loading applies keys one after another as it goes: when
// a number cannot be read, the exception leaves the keys before it already set.
enum class TKind { Colour, Flag, Integer, Style, Text, Enum };

// One key: its kind, and the value read and written as text, int or bool.
struct TVisualKey
{
    // Not owned: it points at a string literal or, for font keys, into the static list kept by
    // FontKeys, so it must outlive the table.
    const char *Key;
    TKind Kind;
    std::function<int(TLoomStringGrid &)> Get;      // colours, integers, flags, styles, enums
    std::function<void(TLoomStringGrid &, int)> Set;
    // Filled for the Text kind, whose entries leave Get and Set null; the other kinds leave this
    // pair empty and go through int.
    std::function<QString(TLoomStringGrid &)> GetText = {};
    std::function<void(TLoomStringGrid &, const QString &)> SetText = {};
    // The position in the list is the enumeration's value, so the order must follow the enum's
    // declaration. An empty name is written as an empty value and leaves the setting alone on
    // reading.
    QStringList Names = {}; // enumeration names in value order
};

// The index is the bit number in the style's bits and also the TFontStyle value: bits 5 (1 + 4)
// stand for fsBold and fsUnderline. Reordering the names would change the meaning of files already
// written.
const char *const StyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Both arguments are pasted behind "g.", so a path such as Bands()->SetPrimaryColor works too; get
// carries its parentheses, set is the bare method name.
#define COLOUR(key, get, set)                                                                                  \
    TVisualKey { key, TKind::Colour, [](TLoomStringGrid &g) { return int(g.get); }, [](TLoomStringGrid &g, int v) { g.set(v); } }
#define FLAG(key, get, set)                                                                                    \
    TVisualKey { key, TKind::Flag, [](TLoomStringGrid &g) { return int(g.get); }, [](TLoomStringGrid &g, int v) { g.set(v != 0); } }
// Same callbacks as COLOUR; the kind alone makes the value a plain number in the file and a
// required one on reading.
#define INTEGER(key, get, set)                                                                                 \
    TVisualKey { key, TKind::Integer, [](TLoomStringGrid &g) { return int(g.get); }, [](TLoomStringGrid &g, int v) { g.set(v); } }

// Makes the four keys of one font, such as "FixedFont.Color". It takes a function that finds the
// font rather than a TFont pointer, because the table serves whichever grid is passed to the
// callbacks later.
std::vector<TVisualKey> FontKeys(const char *prefix, TFont *(*font)(TLoomStringGrid &))
{
    const QString p = QString::fromLatin1(prefix);
    std::vector<TVisualKey> keys;
    // When this vector grows, the QByteArray objects move but their heap buffers do not, so
    // pointers handed out earlier stay valid. A string type that stores short texts inside itself
    // would break that.
    static std::vector<QByteArray> names; // the key texts live as long as the table
    const auto name = [&](const char *part) {
        names.push_back((p + QString::fromLatin1(part)).toLatin1());
        return names.back().constData();
    };
    keys.push_back({name(".Color"), TKind::Colour, [font](TLoomStringGrid &g) { return int(font(g)->Color()); },
                    [font](TLoomStringGrid &g, int v) { font(g)->SetColor(v); }});
    keys.push_back({name(".Style"), TKind::Style, [font](TLoomStringGrid &g) { return int(font(g)->Style().Bits()); },
                    [font](TLoomStringGrid &g, int v) {
                        // The set is built anew, so styles whose bit is missing are switched off:
                        // 5 gives TFontStyle(0) and TFontStyle(2), and bits above the fourth are
                        // ignored.
                        TFontStyles s;
                        for (int i = 0; i < 4; ++i)
                            if (v & (1 << i))
                                s << TFontStyle(i);
                        font(g)->SetStyle(s);
                    }});
    keys.push_back({name(".Size"), TKind::Integer, [font](TLoomStringGrid &g) { return font(g)->Size(); },
                    // A size no screen draws (the file is anybody's) is left out.
                    [font](TLoomStringGrid &g, int v) {
                        // Both ends are allowed: -11 is set, while 1639 keeps the font's present
                        // size without an error. Text that is no number has already raised in
                        // NumberOf.
                        if (v >= -1638 && v <= 1638)
                            font(g)->SetSize(v);
                    }});
    // The int callbacks are null here; calling one would throw std::bad_function_call, so both
    // walkers must branch on the kind first.
    keys.push_back({name(".Name"), TKind::Text, nullptr, nullptr, [font](TLoomStringGrid &g) { return font(g)->Name(); },
                    [font](TLoomStringGrid &g, const QString &v) { font(g)->SetName(v); }});
    return keys;
}

// Keys in the order the writer writes them.
const std::vector<TVisualKey> &VisualKeys()
{
    // Built once and not changed afterwards, which lets LoadVisualProps keep pointers to its
    // entries and compare them by address.
    static const std::vector<TVisualKey> keys = [] {
        std::vector<TVisualKey> k{
            COLOUR("Color", Color(), SetColor),
            COLOUR("HintColor", HintColor(), SetHintColor),
            COLOUR("SelectionColor", SelectionColor(), SetSelectionColor),
            COLOUR("SelectionColorTo", SelectionColorTo(), SetSelectionColorTo),
            COLOUR("SelectionMirrorColor", SelectionMirrorColor(), SetSelectionMirrorColor),
            COLOUR("SelectionMirrorColorTo", SelectionMirrorColorTo(), SetSelectionMirrorColorTo),
            COLOUR("SelectionTextColor", SelectionTextColor(), SetSelectionTextColor),
            COLOUR("URLColor", URLColor(), SetURLColor),
            FLAG("URLShow", URLShow(), SetURLShow),
            FLAG("URLShowInText", URLShowInText(), SetURLShowInText),
            COLOUR("ScrollColor", ScrollColor(), SetScrollColor),
            COLOUR("ActiveRowColor", ActiveRowColor(), SetActiveRowColor),
            FLAG("ActiveRowShow", ActiveRowShow(), SetActiveRowShow),
            FLAG("ActiveCellShow", ActiveCellShow(), SetActiveCellShow),
        };
        // Each FontKeys call yields several entries, so they are appended between the lists to
        // keep their place in the written order.
        for (auto &f : FontKeys("Font", [](TLoomStringGrid &g) { return g.Font(); }))
            k.push_back(f);
        k.push_back(COLOUR("ActiveCellColor", ActiveCellColor(), SetActiveCellColor));
        k.push_back(COLOUR("ActiveCellColorTo", ActiveCellColorTo(), SetActiveCellColorTo));
        for (auto &f : FontKeys("ActiveCellFont", [](TLoomStringGrid &g) { return g.ActiveCellFont(); }))
            k.push_back(f);
        for (auto &f : FontKeys("FixedFont", [](TLoomStringGrid &g) { return g.FixedFont(); }))
            k.push_back(f);
        const std::vector<TVisualKey> rest{
            COLOUR("Balloon.BackgroundColor", BalloonSettings()->BackgroundColor(), BalloonSettings()->SetBackgroundColor),
            COLOUR("Balloon.TextColor", BalloonSettings()->TextColor(), BalloonSettings()->SetTextColor),
            INTEGER("Balloon.Transparency", BalloonSettings()->Transparency(), BalloonSettings()->SetTransparency),
            COLOUR("Bands.PrimaryColor", Bands()->PrimaryColor(), Bands()->SetPrimaryColor),
            COLOUR("Bands.SecondaryColor", Bands()->SecondaryColor(), Bands()->SetSecondaryColor),
            FLAG("Bands.Active", Bands()->Active(), Bands()->SetActive),
            COLOUR("SortSettings.IndexColor", SortSettings()->IndexColor(), SortSettings()->SetIndexColor),
            COLOUR("FloatingFooter.Color", FloatingFooter()->Color(), FloatingFooter()->SetColor),
            INTEGER("ControlLook.CheckSize", ControlLook()->CheckSize(), ControlLook()->SetCheckSize),
            COLOUR("ControlLook.Color", ControlLook()->Color(), ControlLook()->SetColor),
            COLOUR("ControlLook.CommentColor", ControlLook()->CommentColor(), ControlLook()->SetCommentColor),
            TVisualKey{"ControlLook.ControlStyle", TKind::Enum,
                       [](TLoomStringGrid &g) { return int(g.ControlLook()->ControlStyle()); },
                       [](TLoomStringGrid &g, int v) { g.ControlLook()->SetControlStyle(TGridControlStyle(v)); }, {}, {},
                       {"csClassic", "csFlat", "csWinXP", "csBorland", "csLoom", "csGlyph", "csTheme"}},
            COLOUR("ControlLook.FixedGradientFrom", ControlLook()->FixedGradientFrom(), ControlLook()->SetFixedGradientFrom),
            COLOUR("ControlLook.FixedGradientTo", ControlLook()->FixedGradientTo(), ControlLook()->SetFixedGradientTo),
            INTEGER("ControlLook.RadioSize", ControlLook()->RadioSize(), ControlLook()->SetRadioSize),
            FLAG("ControlLook.FlatButton", ControlLook()->FlatButton(), ControlLook()->SetFlatButton),
            COLOUR("ControlLook.ProgressBorderColor", ControlLook()->ProgressBorderColor(), ControlLook()->SetProgressBorderColor),
            FLAG("ControlLook.ProgressXP", ControlLook()->ProgressXP(), ControlLook()->SetProgressXP),
            // glCustom is written as an empty value, which reads as "unchanged".
            TVisualKey{"Look", TKind::Enum, [](TLoomStringGrid &g) { return int(g.Look()); },
                       [](TLoomStringGrid &g, int v) { g.SetLook(TGridLook(v)); }, {}, {},
                       {"glStandard", "glSoft", "glClassic", "glLoom", "glXP", "glListView", "glVista", "glWin7",
                        "glOffice2007", ""}},
            COLOUR("SearchFooter.Color", SearchFooter()->Color(), SearchFooter()->SetColor),
            COLOUR("SearchFooter.ColorTo", SearchFooter()->ColorTo(), SearchFooter()->SetColorTo),
            COLOUR("Grouping.HeaderColor", Grouping()->HeaderColor(), Grouping()->SetHeaderColor),
            COLOUR("Grouping.HeaderColorTo", Grouping()->HeaderColorTo(), Grouping()->SetHeaderColorTo),
            COLOUR("Grouping.HeaderTextColor", Grouping()->HeaderTextColor(), Grouping()->SetHeaderTextColor),
            FLAG("Grouping.HeaderUnderline", Grouping()->HeaderUnderline(), Grouping()->SetHeaderUnderline),
            COLOUR("Grouping.HeaderLineColor", Grouping()->HeaderLineColor(), Grouping()->SetHeaderLineColor),
            INTEGER("Grouping.HeaderLineWidth", Grouping()->HeaderLineWidth(), Grouping()->SetHeaderLineWidth),
            COLOUR("Grouping.SummaryColor", Grouping()->SummaryColor(), Grouping()->SetSummaryColor),
            COLOUR("Grouping.SummaryColorTo", Grouping()->SummaryColorTo(), Grouping()->SetSummaryColorTo),
            COLOUR("Grouping.SummaryTextColor", Grouping()->SummaryTextColor(), Grouping()->SetSummaryTextColor),
            FLAG("Grouping.SummaryLine", Grouping()->SummaryLine(), Grouping()->SetSummaryLine),
            COLOUR("Grouping.SummaryLineColor", Grouping()->SummaryLineColor(), Grouping()->SetSummaryLineColor),
            INTEGER("Grouping.SummaryLineWidth", Grouping()->SummaryLineWidth(), Grouping()->SetSummaryLineWidth),
            COLOUR("GridLineColor", GridLineColor(), SetGridLineColor),
            COLOUR("GridFixedLineColor", GridFixedLineColor(), SetGridFixedLineColor),
            INTEGER("BackGround.Top", BackGround()->Top(), BackGround()->SetTop),
            INTEGER("BackGround.Left", BackGround()->Left(), BackGround()->SetLeft),
            TVisualKey{"BackGround.Display", TKind::Enum, [](TLoomStringGrid &g) { return int(g.BackGround()->Display()); },
                       [](TLoomStringGrid &g, int v) { g.BackGround()->SetDisplay(TBackgroundDisplay(v)); }, {}, {},
                       {"bdTile", "bdFixed", "bdGradientHorz", "bdGradientVert"}},
            TVisualKey{"BackGround.Cells", TKind::Enum, [](TLoomStringGrid &g) { return int(g.BackGround()->Cells()); },
                       [](TLoomStringGrid &g, int v) { g.BackGround()->SetCells(TBackgroundCells(v)); }, {}, {},
                       {"bcNormal", "bcFixed", "bcAll"}},
            COLOUR("BackGround.Color", BackGround()->Color(), BackGround()->SetColor),
            COLOUR("BackGround.ColorTo", BackGround()->ColorTo(), BackGround()->SetColorTo),
        };
        k.insert(k.end(), rest.begin(), rest.end());
        return k;
    }();
    return keys;
}

// A colour with a known name is written by that name, any other as "$" and eight hex digits:
// 0xFF8000 without a name gives "$00FF8000". The unsigned cast turns a negative value into its
// 32-bit pattern instead of a minus sign.
QString ColourText(TColor c)
{
    QString ident;
    if (gridbin::ColorToIdent(c, ident))
        return ident;
    return QStringLiteral("$%1").arg(std::uint32_t(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Reads a decimal number, or a hex one after "$", with spaces around it ignored. Empty or
// malformed text raises EConvertError; the key serves just to name the setting in that message.
int NumberOf(const QString &key, const QString &v)
{
    bool ok = false;
    const QString t = v.trimmed();
    // Hex is read as unsigned so that all 32 bits fit: "$FFFFFFFF" becomes -1, matching what
    // ColourText writes for it. Decimal text must lie in the range of int.
    const int n = t.startsWith(QLatin1Char('$')) ? int(t.mid(1).toUInt(&ok, 16)) : t.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v) + QStringLiteral(" (") + key +
                            QLatin1Char(')'));
    return n;
}

} // namespace

// The whole text is gathered in memory before the file is touched, so an exception while reading
// the settings leaves an existing file as it was.
void TLoomStringGrid::SaveVisualProps(const QString &FileName)
{
    QString text;
    for (const TVisualKey &k : VisualKeys()) {
        QString v;
        switch (k.Kind) {
        case TKind::Colour:
            v = ColourText(k.Get(*this));
            break;
        case TKind::Flag:
            v = k.Get(*this) ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case TKind::Integer:
            v = QString::number(k.Get(*this));
            break;
        case TKind::Style: {
            QStringList names;
            for (int i = 0; i < 4; ++i)
                if (k.Get(*this) & (1 << i))
                    names << QString::fromLatin1(StyleNames[i]);
            // Bold and underline give "fsBold,fsUnderline"; no style gives an empty value, which
            // reads back as no style.
            v = names.join(QLatin1Char(','));
            break;
        }
        case TKind::Text:
            // Written without quoting. An "=" inside the name survives, since the reader splits at
            // the first one in the line.
            v = k.GetText(*this);
            break;
        case TKind::Enum: {
            const int i = k.Get(*this);
            // A value outside the names is written empty rather than as a number, and so stays
            // unchanged when the file is loaded.
            v = i >= 0 && i < k.Names.size() ? k.Names[i] : QString();
            break;
        }
        }
        text += QString::fromLatin1(k.Key) + QLatin1Char('=') + v + QLatin1String("\r\n");
    }
    // A file that cannot be made gives the grid's own message; a write that
    // fails later (a full disk) raises its file error with the reason.
    WriteFileAtomicallyOrRaise(FileName, EncodeAnsi(text),
                               [&] { throw Exception(QStringLiteral("Cannot Create ") + FileName); });
}

// Walks the table, not the file, so unknown lines are ignored. A key missing from the file acts
// like an empty value, and the outcome depends on its kind: a colour becomes clNone, a flag false,
// a style none, a text empty, an enumeration stays as it is, and an integer raises.
void TLoomStringGrid::LoadVisualProps(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file ") + FileName);
    // Decoded as ANSI to match the EncodeAnsi of the writer; the two have to change together.
    const QStringList lines = gridcsv::SplitLines(DecodeText(f.readAll(), TTextEncoding::Ansi));
    // The first line with the key wins when it occurs twice. Case is ignored but spaces are not:
    // "Color =clRed" does not match "Color". The value comes back untrimmed.
    const auto valueOf = [&lines](const char *key) {
        const QString k = QString::fromLatin1(key);
        for (const QString &l : lines) {
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            if (eq >= 0 && l.left(eq).compare(k, Qt::CaseInsensitive) == 0)
                return l.mid(eq + 1);
        }
        return QString();
    };
    // The grid lines are read before the grouping keys.
    std::vector<const TVisualKey *> order;
    // Picks the two grid line keys, which stand after the grouping keys in the table.
    for (const TVisualKey &k : VisualKeys())
        if (QByteArray(k.Key).startsWith("GridLineColor") || QByteArray(k.Key).startsWith("GridFixedLineColor"))
            order.push_back(&k);
    std::vector<const TVisualKey *> all;
    for (const TVisualKey &k : VisualKeys()) {
        const QByteArray key(k.Key);
        // At the first grouping key both grid line keys are put in front of it, giving
        // SearchFooter.ColorTo, GridLineColor, GridFixedLineColor, Grouping.HeaderColor. The
        // search keeps later grouping keys from adding them again.
        if (key.startsWith("Grouping.") && !order.empty() && all.size() < VisualKeys().size()) {
            for (const TVisualKey *g : order)
                if (std::find(all.begin(), all.end(), g) == all.end())
                    all.push_back(g);
        }
        // Skips the grid line keys when the walk reaches their own place, so each setter runs
        // once.
        if (std::find(all.begin(), all.end(), &k) == all.end())
            all.push_back(&k);
    }
    for (const TVisualKey *k : all) {
        const QString v = valueOf(k->Key);
        switch (k->Kind) {
        case TKind::Colour: {
            TColor c = clNone;
            // A name is tried first, and what is no known name must be a number, so a misspelt
            // colour name raises instead of falling back to clNone.
            if (!v.isEmpty() && !gridbin::IdentToColor(v.trimmed(), c))
                c = NumberOf(QString::fromLatin1(k->Key), v);
            k->Set(*this, c);
            break;
        }
        case TKind::Flag:
            // Any other text counts as false, including "1" and "true" with a space beside it,
            // since the value is not trimmed here.
            k->Set(*this, v.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
            break;
        case TKind::Integer:
            k->Set(*this, NumberOf(QString::fromLatin1(k->Key), v));
            break;
        case TKind::Style: {
            int bits = 0;
            // Looks for each name anywhere in the value, so order and separators do not matter,
            // but case does: "fsUnderline,fsBold" gives 4 + 1 = 5.
            for (int i = 0; i < 4; ++i)
                if (v.contains(QLatin1String(StyleNames[i])))
                    bits |= 1 << i;
            k->Set(*this, bits);
            break;
        }
        case TKind::Text:
            k->SetText(*this, v);
            break;
        case TKind::Enum:
            // The matching position is the value to set; an unknown name changes nothing and
            // raises nothing. The test for an empty value keeps it from matching the empty last
            // name of Look.
            for (int i = 0; i < k->Names.size(); ++i)
                if (!v.isEmpty() && k->Names[i].compare(v.trimmed(), Qt::CaseInsensitive) == 0) {
                    k->Set(*this, i);
                    // Leaves the loop over the names; the break after the loop ends the case.
                    break;
                }
            break;
        }
    }
}
