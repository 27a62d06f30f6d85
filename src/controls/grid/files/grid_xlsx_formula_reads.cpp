// What a worksheet's formulas read (see grid_xlsx_formula_reads.h).

#include "controls/grid/files/grid_xlsx_formula_reads.h"
#include "controls/grid/files/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/grid_xml_pull.h"

#include <string>
#include <utility>

namespace gridxlsx {

namespace {

bool IsRefLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsRefDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "A1", "$B$2", "XFD1048576", and as a side of a range a whole column "C"
// or row "7": a place on a sheet, no name.
bool IsSheetPlace(QStringView s, bool ranged)
{
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'$')
        ++i;
    const qsizetype letters = i;
    while (i < s.size() && IsRefLetter(s[i]))
        ++i;
    const qsizetype lettersEnd = i;
    if (i < s.size() && s[i] == u'$')
        ++i;
    const qsizetype digits = i;
    while (i < s.size() && IsRefDigit(s[i]))
        ++i;
    if (i != s.size())
        return false;
    const qsizetype nLetters = lettersEnd - letters, nDigits = s.size() - digits;
    if (nLetters >= 1 && nLetters <= 3 && nDigits >= 1)
        return true;
    return ranged && ((nLetters >= 1 && nLetters <= 3 && nDigits == 0) || (nLetters == 0 && nDigits >= 1));
}

// Functions whose references are computed while the workbook calculates.
bool ComputesReferences(QStringView function)
{
    for (const char *prefix : {"_xlfn.", "_xlws."})
        if (function.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            function = function.mid(qsizetype(std::char_traits<char>::length(prefix)));
    return function.compare(QLatin1String("INDIRECT"), Qt::CaseInsensitive) == 0 ||
           function.compare(QLatin1String("OFFSET"), Qt::CaseInsensitive) == 0;
}

QString CaseFolded(QStringView s) { return s.toString().toCaseFolded(); }

// A sheet prefix as written before "!": one sheet, or a range of sheets
// ("First:Last"), which may read any sheet.
void AddSheets(QStringView prefix, TFormulaReads &reads)
{
    if (prefix.contains(u':')) {
        reads.Any = true;
        return;
    }
    QString folded = CaseFolded(prefix);
    if (!reads.KnownSheets || reads.KnownSheets->count(folded))
        reads.Sheets.insert(std::move(folded));
}

} // namespace

qsizetype NameCharUnits(QStringView Formula, qsizetype At, bool WithQuestion)
{
    if (At < 0 || At >= Formula.size())
        return 0;
    const QChar c = Formula[At];
    if (c == u'_' || c == u'.' || c == u'\\' || c == u'$' || (WithQuestion && c == u'?'))
        return 1;
    char32_t u = c.unicode();
    qsizetype units = 1;
    if (c.isHighSurrogate() && At + 1 < Formula.size() && Formula[At + 1].isLowSurrogate()) {
        u = QChar::surrogateToUcs4(c, Formula[At + 1]);
        units = 2;
    } else if (c.isSurrogate()) {
        return 0; // a lone half of a pair is no character
    }
    return QChar::isLetterOrNumber(u) || QChar::isMark(u) ? units : 0;
}

qsizetype NameEnd(QStringView Formula, qsizetype From, bool WithQuestion)
{
    qsizetype j = From;
    while (const qsizetype units = NameCharUnits(Formula, j, WithQuestion))
        j += units;
    return j;
}

qsizetype PastBrackets(QStringView Formula, qsizetype From)
{
    int depth = 0;
    for (qsizetype j = From; j < Formula.size(); ++j) {
        if (Formula[j] == u'[')
            ++depth;
        else if (Formula[j] == u']' && --depth == 0)
            return j + 1;
    }
    return Formula.size();
}

void AddFormulaReads(QStringView f, TFormulaReads &reads)
{
    const qsizetype n = f.size();
    bool external = false;  // the last thing read named another workbook: its sheets are not ours
    bool qualified = false; // a sheet was named: the place after it (and its range's other side) is on it
    bool table = false;     // a table was named: the brackets after it are its columns
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = f[i];
        if (ch == u'"') {
            qsizetype j = i + 1;
            for (; j < n; ++j)
                if (f[j] == u'"') {
                    if (j + 1 < n && f[j + 1] == u'"')
                        ++j;
                    else
                        break;
                }
            i = j + 1;
            external = qualified = table = false;
            continue;
        }
        if (ch == u'\'') {
            // A quoted sheet name (a doubled quote is one).
            QString name;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (f[j] == u'\'') {
                    if (j + 1 < n && f[j + 1] == u'\'') {
                        name += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                name += f[j];
            }
            i = j + 1;
            qualified = table = false;
            if (i < n && f[i] == u'!') {
                ++i;
                qualified = true;
                // "[1]Sheet" in quotes names another workbook too.
                if (!external && !name.startsWith(u'['))
                    AddSheets(name, reads);
            }
            external = false;
            continue;
        }
        if (ch == u'[') {
            // Another workbook ("[1]"), or the columns of a table after its
            // name; columns without a table's name are the formula's own
            // table's, on its own sheet.
            const qsizetype j = PastBrackets(f, i);
            bool number = j - i > 2 && f[j - 1] == u']';
            for (qsizetype k = i + 1; number && k < j - 1; ++k)
                number = IsRefDigit(f[k]);
            if (!table && !number)
                reads.Own = true;
            i = j;
            external = !table;
            qualified = table = false;
            continue;
        }
        if (ch == u'#') {
            // An error value ("#REF!", "#N/A", "#DIV/0!") or a table's part.
            qsizetype j = NameEnd(f, i + 1);
            while (j < n && f[j] == u'/')
                j = NameEnd(f, j + 1);
            if (j < n && (f[j] == u'!' || f[j] == u'?'))
                ++j;
            i = j;
            external = qualified = table = false;
            continue;
        }
        const qsizetype j = NameEnd(f, i);
        if (j == i) {
            ++i;
            if (ch != u':')
                external = qualified = false;
            table = false;
            continue;
        }
        QStringView token = f.mid(i, j - i);
        const QChar next = j < n ? f[j] : QChar();
        // A column alone ("C") is a place only as a side of a range ("A:C").
        const bool ranged = next == u':' || (i > 0 && f[i - 1] == u':');
        // "First:Last!A1": a range of sheets.
        if (next == u':') {
            const qsizetype k = NameEnd(f, j + 1);
            if (k < n && f[k] == u'!' && k > j + 1) {
                if (!external)
                    reads.Any = true;
                i = k + 1;
                external = false;
                qualified = true;
                continue;
            }
        }
        i = j;
        if (next == u'!') {
            if (!external)
                AddSheets(token, reads);
            ++i;
            external = false;
            qualified = true;
            continue;
        }
        const bool wasExternal = std::exchange(external, false);
        const bool wasQualified = std::exchange(qualified, false);
        if (next == u'(') {
            if (ComputesReferences(token))
                reads.Any = true;
            continue;
        }
        if (next == u'[') {
            reads.Tables.insert(CaseFolded(token));
            table = true;
            continue;
        }
        if (IsSheetPlace(token, ranged)) {
            // A place of the sheet named before it, of another workbook's,
            // or of the formula's own sheet.
            if (!wasQualified && !wasExternal)
                reads.Own = true;
            else if (next == u':')
                qualified = true; // "Data!A1:B2": the other side is on that sheet too
            continue;
        }
        if (wasExternal || IsRefDigit(token[0]) || token[0] == u'.' ||
            token.startsWith(QLatin1String("_xlpm."), Qt::CaseInsensitive) ||
            token.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            token.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            continue;
        // A defined name: what it reads is its own formula's affair.
        reads.Any = true;
    }
}

bool ReadSheetFormulas(QIODevice &Sheet, TFormulaReads &Reads, const std::function<void()> &CheckRead)
{
    gridxml::TXmlPull xml(&Sheet);
    int depth = 0, formulaDepth = 0;
    QString formula;
    for (;;) {
        const gridxml::TXmlPull::TToken t = xml.Next();
        switch (t) {
        case gridxml::TXmlPull::EndDocument:
            if (CheckRead)
                CheckRead();
            return true;
        case gridxml::TXmlPull::Invalid:
            if (CheckRead)
                CheckRead();
            Reads.Any = true;
            return false;
        case gridxml::TXmlPull::StartElement:
            ++depth;
            if (formulaDepth == 0 && xml.LocalName() == "f") {
                formulaDepth = depth;
                formula.clear();
                ++Reads.Formulas;
            }
            break;
        case gridxml::TXmlPull::EndElement:
            if (depth == formulaDepth) {
                AddFormulaReads(formula, Reads);
                formulaDepth = 0;
            }
            --depth;
            break;
        case gridxml::TXmlPull::Characters:
            if (formulaDepth > 0 && depth == formulaDepth) {
                // One longer than a cell holds is not held whole: what it
                // reads is taken to be anything.
                if (formula.size() <= HeldCellBound() / 2)
                    formula += xml.Text();
                if (formula.size() > HeldCellBound() / 2)
                    Reads.Any = true;
            }
            break;
        }
    }
}

} // namespace gridxlsx
