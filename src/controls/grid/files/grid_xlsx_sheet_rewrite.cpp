// Writing a grid's texts into the target range of an existing worksheet
// (see grid_xlsx_sheet_rewrite.h).

#include "controls/grid/files/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_xlsx_formula_reads.h"
#include "controls/grid/files/grid_xlsx_parts.h"
#include "controls/grid/files/grid_xml_pull.h"
#include "controls/grid/files/grid_zip.h"

#include "platform/rtl/formatsettings.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace gridxlsx {

QByteArray NumberText(const QString &text)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    const int n = int(text.size());
    if (n == 0 || n > 24)
        return {};
    QByteArray out;
    int i = 0, digits = 0;
    if (text[0] == QLatin1Char('-')) {
        out += '-';
        ++i;
    }
    const int intStart = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        out += char(text[i].unicode());
        ++i;
        ++digits;
    }
    if (i == intStart || (i - intStart > 1 && text[intStart] == QLatin1Char('0')))
        return {}; // no digits, or a leading zero that a number would lose
    if (i < n && text[i] == sep) {
        out += '.';
        ++i;
        const int fracStart = i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            out += char(text[i].unicode());
            ++i;
            ++digits;
        }
        if (i == fracStart)
            return {};
    }
    return (i == n && digits <= 15) ? out : QByteArray();
}

using namespace parts;

bool ReadRangeRef(const QString &ref, int &top, int &left, int &bottom, int &right)
{
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    const QStringView a = QStringView(ref).left(colon < 0 ? ref.size() : colon);
    const QStringView b = colon < 0 ? a : QStringView(ref).mid(colon + 1);
    const auto cell = [](QStringView s, int &row, int &col) {
        QString plain = s.toString();
        plain.remove(QLatin1Char('$'));
        return ParseCellRef(plain, row, col);
    };
    if (!cell(a, top, left) || !cell(b, bottom, right))
        return false;
    if (top > bottom)
        std::swap(top, bottom);
    if (left > right)
        std::swap(left, right);
    return true;
}

namespace {

using gridxml::TXmlPull;

std::atomic<std::uint64_t> ColumnsVisited{0};
std::atomic<qint64> MostHeld{0};
std::atomic<qint64> CellBound{MaxHeldCellBytes};

void NoteHeld(qint64 bytes)
{
    qint64 most = MostHeld.load();
    while (bytes > most && !MostHeld.compare_exchange_weak(most, bytes)) {
    }
}

// The bytes of the written part gathered before they are packed.
constexpr qsizetype kDrainBlock = qsizetype(1) << 16;

bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A column ("$C", "AB") or a row ("$7", "12") of a whole-column or
// whole-row reference: its number and whether it is fixed; false for
// anything else.
bool ReadRefPart(QStringView s, bool letters, int &value, bool &fixed)
{
    fixed = s.startsWith(u'$');
    if (fixed)
        s = s.mid(1);
    if (s.isEmpty() || s.size() > (letters ? 3 : 7))
        return false;
    value = 0;
    for (QChar c : s) {
        if (letters ? !IsAsciiLetter(c) : !IsAsciiDigit(c))
            return false;
        value = letters ? value * 26 + (c.toUpper().unicode() - u'A' + 1) : value * 10 + (c.unicode() - u'0');
    }
    return value >= 1 && value <= (letters ? MaxSheetCols : MaxSheetRows);
}

// A cell reference "$A$1", "B2", "$C7" split into its parts.
bool ReadCellRefParts(QStringView s, int &col, bool &colFixed, int &row, bool &rowFixed)
{
    qsizetype i = s.startsWith(u'$') ? 1 : 0;
    const qsizetype letters = i;
    while (i < s.size() && IsAsciiLetter(s[i]))
        ++i;
    if (i == letters)
        return false;
    return ReadRefPart(s.left(i), true, col, colFixed) && ReadRefPart(s.mid(i), false, row, rowFixed);
}

QString ColumnPart(int col, bool fixed) { return (fixed ? QStringLiteral("$") : QString()) + CellColumnName(col); }
QString RowPart(int row, bool fixed) { return (fixed ? QStringLiteral("$") : QString()) + QString::number(row); }

} // namespace

QString ShiftFormula(const QString &Formula, int Rows, int Cols)
{
    const QStringView f(Formula);
    const qsizetype n = f.size();
    QString out;
    out.reserve(n + 8);
    const auto moved = [](int v, bool fixed, int by, int max) { return fixed ? v : v + by < 1 || v + by > max ? -1 : v + by; };
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = f[i];
        if (ch == u'"' || ch == u'\'') {
            // A string, or a sheet's name: copied whole (a doubled quote is one).
            qsizetype j = i + 1;
            for (; j < n; ++j)
                if (f[j] == ch) {
                    if (j + 1 < n && f[j + 1] == ch)
                        ++j;
                    else
                        break;
                }
            j = std::min(n, j + 1);
            out += f.mid(i, j - i);
            i = j;
            continue;
        }
        if (ch == u'[') {
            // A table's column or an external workbook: no reference of this sheet.
            const qsizetype j = PastBrackets(f, i);
            out += f.mid(i, j - i);
            i = j;
            continue;
        }
        // A name may begin with a character of two units ("𝔑A1", a defined
        // name): read whole, it is no reference to move.
        const qsizetype j = NameEnd(f, i, false);
        if (j == i) {
            out += ch;
            ++i;
            continue;
        }
        const QStringView token = f.mid(i, j - i);
        const QChar next = j < n ? f[j] : QChar();
        // A function, a sheet's name or a table's: kept.
        if (next == u'(' || next == u'!' || next == u'[') {
            out += token;
            i = j;
            continue;
        }
        int col = 0, row = 0;
        bool colFixed = false, rowFixed = false;
        if (ReadCellRefParts(token, col, colFixed, row, rowFixed)) {
            const int c = moved(col, colFixed, Cols, MaxSheetCols), r = moved(row, rowFixed, Rows, MaxSheetRows);
            out += (c < 0 || r < 0) ? QStringLiteral("#REF!") : ColumnPart(c, colFixed) + RowPart(r, rowFixed);
            i = j;
            continue;
        }
        // Whole columns "A:C" and whole rows "2:5".
        if (next == u':') {
            const qsizetype k = NameEnd(f, j + 1, false);
            const QStringView second = f.mid(j + 1, k - j - 1);
            for (const bool letters : {true, false}) {
                int a = 0, b = 0;
                bool aFixed = false, bFixed = false;
                if (ReadRefPart(token, letters, a, aFixed) && ReadRefPart(second, letters, b, bFixed) &&
                    (k >= n || f[k] != u'(')) {
                    const int by = letters ? Cols : Rows, max = letters ? MaxSheetCols : MaxSheetRows;
                    const int ma = moved(a, aFixed, by, max), mb = moved(b, bFixed, by, max);
                    if (ma < 0 || mb < 0)
                        out += QStringLiteral("#REF!");
                    else if (letters)
                        out += ColumnPart(ma, aFixed) + QLatin1Char(':') + ColumnPart(mb, bFixed);
                    else
                        out += RowPart(ma, aFixed) + QLatin1Char(':') + RowPart(mb, bFixed);
                    i = k;
                    break;
                }
            }
            if (i == k)
                continue;
        }
        out += token;
        i = j;
    }
    return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the value of an attribute stands in a start tag as written; false
// when the tag has none of that name.
bool RawAttribute(std::string_view tag, std::string_view name, size_t &from, size_t &to)
{
    size_t i = 1;
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    for (;;) {
        while (i < tag.size() && IsBlank(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/')
            return false;
        const size_t at = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=')
            ++i;
        const std::string_view found = tag.substr(at, i - at);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'')
            ++i;
        if (i >= tag.size())
            return false;
        const size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos)
            return false;
        if (found == name) {
            from = i + 1;
            to = end;
            return true;
        }
        i = end + 1;
    }
}

// A start tag with an attribute set to `value`: in place of its old value,
// or added after the element's name.
void AppendWithAttribute(QByteArray &out, std::string_view tag, std::string_view name, const QByteArray &value)
{
    size_t from = 0, to = 0;
    if (RawAttribute(tag, name, from, to)) {
        out.append(tag.data(), qsizetype(from));
        out += value;
        out.append(tag.data() + to, qsizetype(tag.size() - to));
        return;
    }
    size_t i = 1;
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    out.append(tag.data(), qsizetype(i));
    out += ' ';
    out.append(name.data(), qsizetype(name.size()));
    out += "=\"";
    out += value;
    out += '"';
    out.append(tag.data() + i, qsizetype(tag.size() - i));
}

// A start tag without the attribute `name` (as it stands when it has none).
void AppendWithoutAttribute(QByteArray &out, std::string_view tag, std::string_view name)
{
    size_t from = 0, to = 0;
    if (!RawAttribute(tag, name, from, to)) {
        out.append(tag.data(), qsizetype(tag.size()));
        return;
    }
    // Back from the value over the quote, the '=' and the name to the blank
    // before it.
    size_t at = from - 1;
    const auto blanks = [&] {
        while (at > 0 && IsBlank(tag[at - 1]))
            --at;
    };
    blanks();
    if (at > 0 && tag[at - 1] == '=')
        --at;
    blanks();
    while (at > 0 && !IsBlank(tag[at - 1]))
        --at;
    blanks();
    out.append(tag.data(), qsizetype(at));
    out.append(tag.data() + to + 1, qsizetype(tag.size() - to - 1));
}

std::string_view PrefixOf(std::string_view qualified)
{
    const size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon + 1);
}

bool EndsEmpty(std::string_view tag) { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>"; }

// The elements a worksheet may hold before its cells.
bool BeforeSheetData(std::string_view name)
{
    return name == "sheetPr" || name == "dimension" || name == "sheetViews" || name == "sheetFormatPr" ||
           name == "cols";
}

class TRangeWriter
{
public:
    TRangeWriter(QIODevice &device, const TRangeWrite &job)
        : FJob(job), FXml(&device), FHeight(int(job.Rows->size())), FWidth(job.Width)
    {
        FDone.assign(size_t(FHeight) + 1, false);
        FColumnNames.reserve(size_t(FWidth));
        for (int c = 1; c <= FWidth; ++c)
            FColumnNames.push_back(CellColumnName(c).toLatin1());
    }

    TRangeWritten Run()
    {
        int depth = 0;
        bool dataSeen = false;
        for (;;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::EndDocument) {
                FOut += FXml.RawBefore();
                break;
            }
            if (t == TXmlPull::StartElement) {
                ++depth;
                const std::string_view name = FXml.LocalName();
                if (depth == 1) {
                    if (name != "worksheet")
                        throw EXlsxError(QStringLiteral("The sheet \"%1\" is no worksheet").arg(FJob.SheetName));
                    FPrefix = QByteArray(PrefixOf(FXml.QualifiedName()).data(),
                                         qsizetype(PrefixOf(FXml.QualifiedName()).size()));
                } else if (depth == 2 && !dataSeen && name == "sheetData") {
                    dataSeen = true;
                    SheetData();
                    --depth;
                    continue;
                } else if (depth == 2 && !dataSeen && !BeforeSheetData(name)) {
                    // A worksheet without its cells gets them where they belong.
                    FOut += FXml.RawBefore();
                    NewSheetData();
                    dataSeen = true;
                    FOut += FXml.RawToken();
                    continue;
                } else if (depth == 2 && name == "dimension") {
                    Dimension();
                    continue;
                } else if (depth == 3 && name == "col" && FColsDepth == 2) {
                    ReadColumn();
                }
                if (depth == 2 && name == "cols")
                    FColsDepth = 2;
            } else if (t == TXmlPull::EndElement) {
                if (depth == 2 && FXml.LocalName() == "cols")
                    FColsDepth = 0;
                if (depth == 1 && !dataSeen) {
                    FOut += FXml.RawBefore();
                    NewSheetData();
                    dataSeen = true;
                    FOut += FXml.RawToken();
                    --depth;
                    continue;
                }
                --depth;
            }
            Copy();
        }
        if (FJob.CheckRead)
            FJob.CheckRead();
        CheckSize();
        Drain(true);
        return {FPacker.Finish(), FFormulasReplaced};
    }

private:
    struct TShared {
        QString Formula;
        int Row, Col;                  // of the first cell, which the target replaced
        int Top, Left, Bottom, Right; // the group's range
    };
    struct TArea {
        int Top, Right, Bottom;
        bool Stale = true; // its formula may read the cells written
    };
    struct TColumnStyle {
        int Min, Max;
        QByteArray Style;
    };

    TXmlPull::TToken Next()
    {
        Drain();
        const TXmlPull::TToken t = FXml.Next();
        if (t == TXmlPull::Invalid) {
            if (FJob.CheckRead)
                FJob.CheckRead();
            throw EXlsxError(QStringLiteral("The sheet \"%1\" is not well-formed XML (%2): it cannot be saved into")
                                 .arg(FJob.SheetName, FXml.ErrorString()));
        }
        return t;
    }
    // A sheet the workbook reader would refuse is never written: the save
    // stops as soon as the part grows past what it reads.
    void CheckSize() const
    {
        if (Written() > FJob.MaxBytes)
            throw EXlsxError(QStringLiteral("The sheet \"%1\" would take more than %2 bytes with the grid written into "
                                            "it, more than a worksheet is read with: nothing is saved")
                                 .arg(FJob.SheetName)
                                 .arg(FJob.MaxBytes));
    }
    // The bytes of the part written so far.
    qint64 Written() const { return FPacker.Size() + (FRowSpill ? FRowSpill->Size() : 0) + FOut.size(); }
    // What the output holds goes on to be packed once it makes a block (all
    // of it when `all`): into the part, or while a target row is read, into
    // what follows its new cells.
    void Drain(bool all = false)
    {
        if (FOut.size() < kDrainBlock && !(all && !FOut.isEmpty()))
            return;
        NoteHeld(FOut.size());
        if (FInTargetRow && !FRowSpill)
            FRowSpill = std::make_unique<gridzip::TPartPacker>();
        (FInTargetRow ? *FRowSpill : FPacker).Append(FOut);
        FOut.resize(0);
    }
    void Copy()
    {
        FOut += FXml.RawBefore();
        FOut += FXml.RawToken();
    }
    // Copies the element just started through its end into `into` (what
    // stands before it too, unless the caller wrote that already).
    void CopyElement(QByteArray &into, bool withBefore = true)
    {
        if (withBefore)
            into += FXml.RawBefore();
        into += FXml.RawToken();
        for (int depth = 1; depth > 0;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::StartElement)
                ++depth;
            else if (t == TXmlPull::EndElement)
                --depth;
            into += FXml.RawBefore();
            into += FXml.RawToken();
            if (&into != &FOut)
                HoldCell(into, 0, 0);
        }
    }
    // A cell outside the target is held whole until its end is read (its
    // formula decides what of it stays); one that takes more than a cell
    // can (a long run of blanks inside it) refuses the save.
    void HoldCell(const QByteArray &held, int row, int col) const
    {
        NoteHeld(held.size());
        if (held.size() <= CellBound.load())
            return;
        throw EXlsxError(QStringLiteral("A cell%1 of the sheet \"%2\" takes more than %3 bytes, more than a cell is "
                                        "held with: nothing is saved")
                             .arg(row > 0 ? QStringLiteral(" (%1)").arg(CellName(row, col)) : QString(), FJob.SheetName)
                             .arg(CellBound.load()));
    }
    // Reads past the element just started, copying nothing.
    void SkipElement()
    {
        for (int depth = 1; depth > 0;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::StartElement)
                ++depth;
            else if (t == TXmlPull::EndElement)
                --depth;
        }
    }
    // The text of the element just started, its inner elements left out.
    QString ElementText()
    {
        QString text;
        for (int depth = 1; depth > 0;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::StartElement)
                ++depth;
            else if (t == TXmlPull::EndElement)
                --depth;
            else if (t == TXmlPull::Characters && depth == 1) {
                text += FXml.Text();
                if (text.size() > CellBound.load() / 2)
                    throw EXlsxError(QStringLiteral("A formula of the sheet \"%1\" takes more than %2 bytes, more "
                                                    "than a cell is held with: nothing is saved")
                                         .arg(FJob.SheetName)
                                         .arg(CellBound.load()));
            }
        }
        return text;
    }
    QByteArray RawValue(std::string_view name) const
    {
        const std::string_view tag = FXml.RawToken();
        size_t from = 0, to = 0;
        if (!RawAttribute(tag, name, from, to))
            return {};
        return QByteArray(tag.data() + from, qsizetype(to - from));
    }

    // The used range grows to cover the target.
    void Dimension()
    {
        FOut += FXml.RawBefore();
        const std::string_view tag = FXml.RawToken();
        QString ref;
        if (FHeight == 0 || FWidth == 0 || !FXml.Attribute("ref", ref)) {
            FOut += tag;
            return;
        }
        int top = 1, left = 1, bottom = FHeight, right = FWidth;
        int t = 0, l = 0, b = 0, r = 0;
        if (ReadRangeRef(ref, t, l, b, r)) {
            top = std::min(top, t);
            left = std::min(left, l);
            bottom = std::max(bottom, b);
            right = std::max(right, r);
        }
        const QString grown = top == bottom && left == right
                                  ? CellName(top, left)
                                  : CellName(top, left) + QLatin1Char(':') + CellName(bottom, right);
        AppendWithAttribute(FOut, tag, "ref", grown.toLatin1());
    }

    void ReadColumn()
    {
        QString v;
        const int min = FXml.Attribute("min", v) ? LeadingInt(v) : 0;
        const int max = FXml.Attribute("max", v) ? LeadingInt(v) : 0;
        const QByteArray style = RawValue("style");
        if (min >= 1 && max >= min && !style.isEmpty())
            FColumnStyles.push_back({min, max, style});
    }

    // The styles a cell the target adds takes from its column (as a
    // spreadsheet program gives a new cell).
    void ColumnStyles()
    {
        FNewCellStyles.assign(size_t(FWidth), QByteArray());
        for (const TColumnStyle &c : FColumnStyles)
            for (int col = c.Min; col <= std::min(c.Max, FWidth); ++col)
                if (FNewCellStyles[size_t(col - 1)].isEmpty())
                    FNewCellStyles[size_t(col - 1)] = c.Style;
    }

    void NewSheetData()
    {
        ColumnStyles();
        const QByteArray open = "<" + FPrefix + "sheetData>";
        FOut += open;
        NewRowsUpTo(FHeight, FPrefix);
        FOut += "</" + FPrefix + "sheetData>";
        Drain();
    }

    void SheetData()
    {
        ColumnStyles();
        FOut += FXml.RawBefore();
        const std::string_view tag = FXml.RawToken();
        const bool empty = EndsEmpty(tag);
        const std::string qualified(FXml.QualifiedName());
        const QByteArray prefix(PrefixOf(qualified).data(), qsizetype(PrefixOf(qualified).size()));
        if (empty) {
            FOut.append(tag.data(), qsizetype(tag.size() - 2));
            FOut += '>';
        } else {
            FOut += tag;
        }
        int rowNo = 0;
        QString v;
        for (;;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::EndElement) {
                FOut += FXml.RawBefore();
                NewRowsUpTo(FHeight, prefix);
                if (empty)
                    FOut += "</" + QByteArray(qualified.data(), qsizetype(qualified.size())) + ">";
                else
                    FOut += FXml.RawToken();
                return;
            }
            if (t != TXmlPull::StartElement) {
                Copy();
                continue;
            }
            if (FXml.LocalName() != "row") {
                CopyElement(FOut);
                continue;
            }
            rowNo = FXml.Attribute("r", v) ? LeadingInt(v) : rowNo + 1;
            if (rowNo < 1 || rowNo > MaxSheetRows)
                throw EXlsxError(QStringLiteral("Row %1 of the sheet \"%2\" lies outside a worksheet")
                                     .arg(rowNo)
                                     .arg(FJob.SheetName));
            FOut += FXml.RawBefore();
            NewRowsUpTo(rowNo - 1, prefix);
            if (rowNo <= FHeight)
                TargetRow(rowNo);
            else
                OtherRow(rowNo);
            CheckSize();
        }
    }

    // The rows of the target the old sheet lacks, up to `last`.
    void NewRowsUpTo(int last, const QByteArray &prefix)
    {
        for (; FNextRow <= std::min(last, FHeight); ++FNextRow) {
            if (FDone[size_t(FNextRow)])
                continue;
            FDone[size_t(FNextRow)] = true;
            ColumnsVisited += std::uint64_t(FWidth);
            QByteArray cells;
            for (int col = 1; col <= FWidth; ++col)
                NewCell(cells, prefix, FNextRow, col, FNewCellStyles[size_t(col - 1)]);
            if (cells.isEmpty())
                continue;
            FOut += "<" + prefix + "row r=\"" + QByteArray::number(FNextRow) + "\">";
            FOut += cells;
            FOut += "</" + prefix + "row>";
            CheckSize();
            Drain();
        }
        FNextRow = std::max(FNextRow, last + 1);
    }

    // A cell of the target: the saved text with the cell's style.
    void NewCell(QByteArray &out, const QByteArray &prefix, int row, int col, const QByteArray &style)
    {
        const QStringList &texts = (*FJob.Rows)[size_t(row - 1)];
        QString text = col <= texts.size() ? texts[col - 1] : QString();
        if (text.contains(QLatin1Char('\r')))
            text.remove(QLatin1Char('\r'));
        if (text.isEmpty() && style.isEmpty())
            return;
        out += '<';
        out += prefix;
        out += "c r=\"";
        out += FColumnNames[size_t(col - 1)];
        out += QByteArray::number(row);
        out += '"';
        if (!style.isEmpty()) {
            out += " s=\"";
            out += style;
            out += '"';
        }
        if (text.isEmpty()) {
            out += "/>";
            return;
        }
        const int styleNo = style.isEmpty() ? 0 : LeadingInt(QString::fromLatin1(style));
        const bool asText = FJob.HeaderCells.count({row, col}) ||
                            (styleNo >= 0 && size_t(styleNo) < FJob.TextStyles.size() && FJob.TextStyles[size_t(styleNo)]);
        const QByteArray number = asText ? QByteArray() : NumberText(text);
        if (!number.isEmpty()) {
            out += "><" + prefix + "v>";
            out += number;
            out += "</" + prefix + "v></" + prefix + "c>";
            return;
        }
        // Blanks at either end only survive with xml:space.
        const bool keep = text.front().isSpace() || text.back().isSpace();
        out += " t=\"inlineStr\"><" + prefix + "is><" + prefix + (keep ? "t xml:space=\"preserve\">" : "t>");
        gridzip::AppendXmlText(out, EscapeCellText(text));
        out += "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
    }

    // A row holding target cells: the old cells of the target go (their
    // styles stay for the new ones), every other child is kept in its order
    // after the new cells.
    void TargetRow(int rowNo)
    {
        const bool write = !FDone[size_t(rowNo)];
        FDone[size_t(rowNo)] = true;
        const std::string_view tag = FXml.RawToken();
        const bool empty = EndsEmpty(tag);
        const std::string qualified(FXml.QualifiedName());
        const QByteArray prefix(PrefixOf(qualified).data(), qsizetype(PrefixOf(qualified).size()));
        std::string_view open = empty ? tag.substr(0, tag.size() - 2) : tag.substr(0, tag.size() - 1);
        // A row's spans name the columns its cells lie in.
        QString spans;
        QByteArray start;
        if (write && FXml.Attribute("spans", spans)) {
            int lo = 1, hi = FWidth;
            for (const QString &s : spans.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const qsizetype colon = s.indexOf(QLatin1Char(':'));
                lo = std::min(lo, LeadingInt(QStringView(s).left(colon < 0 ? s.size() : colon)));
                hi = std::max(hi, LeadingInt(QStringView(s).mid(colon + 1)));
            }
            AppendWithAttribute(start, open, "spans", QByteArray::number(std::max(lo, 1)) + ':' + QByteArray::number(hi));
        } else {
            start.append(open.data(), qsizetype(open.size()));
        }
        start += '>';
        // A row's own format is what a cell added to it takes.
        QString custom;
        const QByteArray rowStyle = FXml.Attribute("customFormat", custom) &&
                                            (custom == QLatin1String("1") || custom == QLatin1String("true"))
                                        ? RawValue("s")
                                        : QByteArray();
        // Per column only for the row that writes: a row repeated in the old
        // sheet costs its own cells, not the target's width.
        std::vector<QByteArray> styles(write ? size_t(FWidth) : 0);
        std::vector<bool> had(styles.size(), false);
        ColumnsVisited += styles.size();
        // The row's other children go to the output as they are read, and
        // its start and new cells are put before them at the end. What is
        // read ahead of that lies in the output until it makes a block, and
        // then goes packed into a stream of its own, unpacked after the new
        // cells: a run of blanks between the row's cells (copied as it
        // stood) is held as what it packs to.
        Drain(true);
        FInTargetRow = true;
        int col = 0;
        QString v;
        QByteArray endBytes;
        for (;;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::EndElement) {
                endBytes += FXml.RawBefore();
                endBytes += empty ? "</" + QByteArray(qualified.data(), qsizetype(qualified.size())) + ">"
                                  : QByteArray(FXml.RawToken().data(), qsizetype(FXml.RawToken().size()));
                break;
            }
            if (t != TXmlPull::StartElement) {
                FOut += FXml.RawBefore();
                FOut += FXml.RawToken();
                continue;
            }
            if (FXml.LocalName() != "c") {
                CopyElement(FOut);
                continue;
            }
            const bool hasRef = FXml.Attribute("r", v);
            int r = rowNo, c = col + 1;
            if (hasRef && !ParseCellRef(v, r, c))
                throw EXlsxError(QStringLiteral("Bad cell reference \"%1\" in the sheet \"%2\"").arg(v, FJob.SheetName));
            if (c < 1 || c > MaxSheetCols)
                throw EXlsxError(QStringLiteral("A cell of row %1 of the sheet \"%2\" lies outside a worksheet")
                                     .arg(rowNo)
                                     .arg(FJob.SheetName));
            col = c;
            // A cell stands where its reference puts it, as a reader places
            // it, also in another row. What stands before a cell that goes
            // (a comment, an instruction) stays, however long it is.
            FOut += FXml.RawBefore();
            if (r <= FHeight && c <= FWidth) {
                if (r == rowNo && write) {
                    styles[size_t(c - 1)] = RawValue("s");
                    had[size_t(c - 1)] = true;
                }
                DropTargetCell(r, c);
            } else {
                CopyCell(FOut, r, c, !hasRef);
            }
        }
        QByteArray head = start;
        if (write)
            for (int c = 1; c <= FWidth; ++c)
                NewCell(head, prefix, rowNo, c,
                        had[size_t(c - 1)] ? styles[size_t(c - 1)]
                                           : !rowStyle.isEmpty() ? rowStyle : FNewCellStyles[size_t(c - 1)]);
        FInTargetRow = false;
        if (!FRowSpill) {
            FOut.insert(0, head);
        } else {
            FRowSpill->Append(FOut);
            FOut.resize(0);
            FPacker.Append(head);
            const gridzip::TPackedPart after = FRowSpill->Finish();
            gridzip::UnpackPart(after, [this](QByteArrayView b) { FPacker.Append(b); });
        }
        FRowSpill.reset();
        FOut += endBytes;
    }

    // A row outside the target, copied; only a cell that shared a formula
    // whose first cell the target replaced changes, and a cell whose
    // reference puts it into the target goes (a reader would take it for
    // the written one).
    void OtherRow(int rowNo)
    {
        FOut += FXml.RawToken();
        if (EndsEmpty(FXml.RawToken())) {
            Next();
            return;
        }
        int col = 0;
        bool dropped = false; // a cell of the row lay in the target and went
        QString v;
        for (;;) {
            const TXmlPull::TToken t = Next();
            if (t == TXmlPull::EndElement) {
                Copy();
                return;
            }
            if (t != TXmlPull::StartElement) {
                Copy();
                continue;
            }
            if (FXml.LocalName() != "c") {
                CopyElement(FOut);
                continue;
            }
            int r = rowNo, c = col + 1;
            const bool hasRef = FXml.Attribute("r", v);
            if (hasRef && !ParseCellRef(v, r, c))
                throw EXlsxError(QStringLiteral("Bad cell reference \"%1\" in the sheet \"%2\"").arg(v, FJob.SheetName));
            col = c;
            FOut += FXml.RawBefore();
            if (r <= FHeight && c <= FWidth) {
                DropTargetCell(r, c);
                dropped = true;
                continue;
            }
            // A cell without a place follows the one before it: once a cell
            // before it went, it is given the place it had.
            CopyCell(FOut, r, c, !hasRef && dropped);
        }
    }

    // A cell outside the target (its start tag just read; its RawBefore
    // written), copied into `into`. Its place is written into it where it
    // had none, for the target's new cells before it may not be where the
    // old ones were. A formula cell, and a cell an array formula's result
    // covers, loses the result stored with it: it may have been computed
    // from cells the target writes, and a program that shows stored results
    // would show the old one (the workbook asks for a new calculation).
    void CopyCell(QByteArray &into, int row, int col, bool addRef)
    {
        const std::string_view tag = FXml.RawToken();
        QByteArray start;
        if (addRef)
            AppendWithAttribute(start, tag, "r", (CellColumnName(col) + QString::number(row)).toLatin1());
        else
            start.append(tag.data(), qsizetype(tag.size()));
        if (EndsEmpty(tag)) {
            into += start;
            Next();
            return;
        }
        QByteArray body;
        std::vector<std::pair<qsizetype, qsizetype>> values; // where <v> and <is> stand in body
        bool formula = false, inFormula = false;
        QString text, type, si, ref; // the formula's
        for (int depth = 1; depth > 0;) {
            const TXmlPull::TToken tok = Next();
            if (tok == TXmlPull::StartElement) {
                ++depth;
                const std::string_view name = FXml.LocalName();
                if (depth == 2 && (name == "v" || name == "is")) {
                    const qsizetype from = body.size();
                    CopyElement(body);
                    values.emplace_back(from, body.size());
                    --depth;
                    continue;
                }
                if (depth == 2 && name == "f" && !formula) {
                    formula = inFormula = true;
                    FXml.Attribute("t", type);
                    FXml.Attribute("si", si);
                    FXml.Attribute("ref", ref);
                    if (Formula(body, row, col, text)) {
                        --depth;
                        inFormula = false;
                        continue;
                    }
                }
            } else if (tok == TXmlPull::EndElement) {
                if (--depth == 1)
                    inFormula = false;
            } else if (tok == TXmlPull::Characters && inFormula && depth == 2) {
                text += FXml.Text(); // held with the cell (HoldCell)
            }
            body += FXml.RawBefore();
            body += FXml.RawToken();
            HoldCell(body, row, col);
        }
        if (!formula && !InArray(row, col)) {
            into += start;
            into += body;
            return;
        }
        if (!(formula ? FormulaStale(text, type, si, ref, col) : FArrayStale)) {
            into += start;
            into += body;
            return;
        }
        // The value's type and its metadata go with it.
        QByteArray untyped;
        AppendWithoutAttribute(untyped, std::string_view(start.constData(), size_t(start.size())), "t");
        AppendWithoutAttribute(into, std::string_view(untyped.constData(), size_t(untyped.size())), "vm");
        qsizetype at = 0;
        for (const auto &[from, to] : values) {
            into.append(body.constData() + at, from - at);
            at = to;
        }
        into.append(body.constData() + at, body.size() - at);
    }

    // The formula element of a cell outside the target, just started. An
    // array formula's area is noted (its other cells hold its results). The
    // first cell met of a shared formula whose first cell the target
    // replaced becomes the group's first: it takes the formula, moved to its
    // place, and the group's range over what is left of it; the others go
    // on naming the group. Writes the element into `into` and returns true
    // when it changed it; false when it is to be copied as it stands.
    bool Formula(QByteArray &into, int row, int col, QString &text)
    {
        QString t, si, ref;
        const bool typed = FXml.Attribute("t", t);
        if (typed && (t == QLatin1String("array") || t == QLatin1String("dataTable")) && FXml.Attribute("ref", ref)) {
            int top = 0, left = 0, bottom = 0, right = 0;
            if (ReadRangeRef(ref, top, left, bottom, right) && (bottom > top || right > left))
                FArrays.insert_or_assign(left, TArea{top, right, bottom});
            return false;
        }
        if (FShared.isEmpty() || !typed || t != QLatin1String("shared") || !FXml.Attribute("si", si))
            return false;
        if (FXml.Attribute("ref", ref)) {
            // The first cell of a group of its own under that number.
            FShared.remove(si);
            return false;
        }
        const auto it = FShared.constFind(si);
        if (it == FShared.cend())
            return false;
        const TShared group = *it;
        FShared.erase(it);
        // What is left of the group's range: right of the target where the
        // target covers its rows, below it where it covers its columns, else
        // the range as it was; and this cell in it.
        int top = group.Top, left = group.Left, bottom = group.Bottom, right = group.Right;
        if (right <= FWidth)
            top = std::max(top, FHeight + 1);
        else if (bottom <= FHeight)
            left = std::max(left, FWidth + 1);
        top = std::min(top, row);
        left = std::min(left, col);
        bottom = std::max(bottom, row);
        right = std::max(right, col);
        const QString area = top == bottom && left == right
                                 ? CellName(top, left)
                                 : CellName(top, left) + QLatin1Char(':') + CellName(bottom, right);
        into += FXml.RawBefore();
        const std::string_view tag = FXml.RawToken();
        const bool empty = EndsEmpty(tag);
        QByteArray start;
        AppendWithAttribute(start, tag, "ref", area.toLatin1());
        if (empty) {
            start.chop(2);
            start += '>';
        }
        into += start;
        text = ShiftFormula(group.Formula, row - group.Row, col - group.Col);
        gridzip::AppendXmlText(into, text);
        const std::string qualified(FXml.QualifiedName());
        into += "</" + QByteArray(qualified.data(), qsizetype(qualified.size())) + ">";
        if (!empty)
            SkipElement();
        else
            Next();
        return true;
    }

    // Whether the formula of a cell outside the target (read into text,
    // with its attributes) may read the cells written. A cell sharing a
    // formula goes by the group's first cell (met before it), an array's
    // other cells by its formula; a data table reads its own sheet.
    bool FormulaStale(const QString &text, const QString &type, const QString &si, const QString &ref, int col)
    {
        if (!FJob.StaleFormula || type == QLatin1String("dataTable"))
            return true;
        const bool shared = type == QLatin1String("shared") && !si.isEmpty();
        if (shared && text.isEmpty() && ref.isEmpty()) {
            const auto it = FSharedStale.constFind(si);
            return it == FSharedStale.cend() || *it;
        }
        const bool stale = text.isEmpty() || FJob.StaleFormula(text);
        if (shared)
            FSharedStale.insert(si, stale);
        if (type == QLatin1String("array"))
            if (const auto it = FArrays.find(col); it != FArrays.end())
                it->second.Stale = stale;
        return stale;
    }

    // Whether an array formula's result covers the cell (rows are met in
    // order: an area whose last row lies above is done); FArrayStale then
    // tells whether its formula may read the cells written.
    bool InArray(int row, int col)
    {
        if (FArrays.empty())
            return false;
        auto it = FArrays.upper_bound(col);
        if (it == FArrays.begin())
            return false;
        --it;
        if (it->second.Bottom < row) {
            FArrays.erase(it);
            return false;
        }
        FArrayStale = it->second.Stale;
        return it->second.Top <= row && col <= it->second.Right;
    }

    // An old cell of the target, read past: what its formula leaves behind.
    void DropTargetCell(int row, int col)
    {
        QString t, ref, si;
        for (int depth = 1; depth > 0;) {
            const TXmlPull::TToken tok = Next();
            if (tok == TXmlPull::EndElement) {
                --depth;
                continue;
            }
            if (tok != TXmlPull::StartElement)
                continue;
            if (depth != 1 || FXml.LocalName() != "f") {
                SkipElement();
                continue;
            }
            FFormulasReplaced = true;
            const bool typed = FXml.Attribute("t", t);
            const bool ranged = FXml.Attribute("ref", ref);
            const bool grouped = FXml.Attribute("si", si);
            const QString formula = ElementText();
            int top = 0, left = 0, bottom = 0, right = 0;
            const bool inside = ranged && ReadRangeRef(ref, top, left, bottom, right) && bottom <= FHeight && right <= FWidth;
            if (typed && (t == QLatin1String("array") || t == QLatin1String("dataTable")) && ranged && !inside)
                throw EXlsxError(QStringLiteral("The array formula of %1 in the sheet \"%2\" lies partly in the "
                                                "cells A1:%3 the grid writes; saving would cut it")
                                     .arg(ref, FJob.SheetName, CellName(FHeight, FWidth)));
            // The first cell of a shared formula: the cells that share it
            // outside the target need it.
            // Each is held until a cell of its group is met and shifted there
            // once: together they may take what one cell may, so that a save
            // holds and writes them in proportion to one cell, however many
            // groups the target begins (thirty of 8 Mi characters each took
            // half a gigabyte and seconds of shifting).
            if (typed && t == QLatin1String("shared") && grouped && ranged) {
                if (!inside && !formula.isEmpty()) {
                    FSharedHeld += formula.size();
                    if (FSharedHeld > CellBound.load() / 2)
                        throw EXlsxError(QStringLiteral("The shared formulas whose first cells the grid writes in the "
                                                        "sheet \"%1\" take more than %2 characters together, more "
                                                        "than a cell is held with: nothing is saved")
                                             .arg(FJob.SheetName)
                                             .arg(CellBound.load() / 2));
                    FShared.insert(si, {formula, row, col, top, left, bottom, right});
                } else
                    FShared.remove(si);
            }
        }
    }

    const TRangeWrite &FJob;
    TXmlPull FXml;
    gridzip::TPartPacker FPacker;                   // the part written
    bool FInTargetRow = false;
    std::unique_ptr<gridzip::TPartPacker> FRowSpill; // what follows a target row's new cells, once it makes a block
    QByteArray FOut;                                // what is still to be packed
    QByteArray FPrefix;
    const int FHeight, FWidth;
    std::vector<bool> FDone; // the target's rows written, by number
    int FNextRow = 1;
    int FColsDepth = 0;
    std::vector<TColumnStyle> FColumnStyles;
    std::vector<QByteArray> FNewCellStyles; // per target column
    std::vector<QByteArray> FColumnNames;
    QHash<QString, TShared> FShared; // shared formulas whose first cell the target replaced, by number
    qint64 FSharedHeld = 0;          // the characters of every formula put into FShared
    std::map<int, TArea> FArrays;    // multi-cell array formulas met, by first column
    bool FArrayStale = true;          // of the array InArray found last
    QHash<QString, bool> FSharedStale; // whether each shared formula met may read the cells written, by number
    bool FFormulasReplaced = false;
};

} // namespace

std::uint64_t TargetColumnsVisited() { return ColumnsVisited.load(); }

qint64 RangeWriteMostHeld() { return MostHeld.load(); }

void ResetRangeWriteMostHeld() { MostHeld = 0; }

void SetHeldCellBoundForTests(qint64 Bytes) { CellBound = Bytes == 0 ? MaxHeldCellBytes : Bytes; }

qint64 HeldCellBound() { return CellBound.load(); }

TRangeWritten WriteSheetRange(QIODevice &OldSheet, const TRangeWrite &Job)
{
    return TRangeWriter(OldSheet, Job).Run();
}

} // namespace gridxlsx
