// Legacy binary workbooks: writing sheets of texts into a new workbook, and
// one sheet into an existing one (see grid_xls.h).

#include "controls/grid/files/grid_xls.h"
#include "controls/grid/files/compound_file.h"
#include "controls/grid/files/grid_xls_records.h"
#include "controls/grid/files/grid_xls_sheet_rewrite.h"
#include "controls/grid/files/grid_xls_write_records.h"

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/formatsettings.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>

namespace gridxls {

using namespace records;

// A plain decimal number a spreadsheet would also read as one (the local
// decimal separator, at most 15 digits, no leading zero it would lose).
bool PlainNumber(const QString &text, double &value)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    const qsizetype n = text.size();
    if (n == 0 || n > 24)
        return false;
    char buf[32];
    int len = 0;
    qsizetype i = 0;
    int digits = 0;
    if (text[0] == QLatin1Char('-')) {
        buf[len++] = '-';
        ++i;
    }
    const qsizetype intStart = i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        buf[len++] = char(text[i++].unicode());
        ++digits;
    }
    if (i == intStart || (i - intStart > 1 && text[intStart] == QLatin1Char('0')))
        return false;
    if (i < n && text[i] == sep) {
        buf[len++] = '.';
        ++i;
        const qsizetype fracStart = i;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            buf[len++] = char(text[i++].unicode());
            ++digits;
        }
        if (i == fracStart)
            return false;
    }
    if (i != n || digits > 15)
        return false;
    return std::from_chars(buf, buf + len, value).ec == std::errc();
}

namespace {

std::atomic<std::uint64_t> gChainEntriesReached{0};

void AddRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    Q_ASSERT(data.size() <= kMaxRecordData);
    AddU16(out, type);
    AddU16(out, quint16(data.size()));
    out += data;
}

bool Wide(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// A half of a surrogate pair alone (a grid cell may hold one) is written
// as U+FFFD, the character that stands for one that cannot be shown: the
// readers of the file refuse the whole workbook for a string that holds it.
// (The pieces written never part a pair: see TSstWriter.)
void AddChars(QByteArray &b, QStringView s, bool wide)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!wide) {
            b += char(c.unicode());
            continue;
        }
        const bool alone = c.isHighSurrogate()  ? i + 1 >= s.size() || !s[i + 1].isLowSurrogate()
                           : c.isLowSurrogate() ? i == 0 || !s[i - 1].isHighSurrogate()
                                                : false;
        AddU16(b, alone ? char16_t(0xFFFD) : c.unicode());
    }
}

void CheckSheetName(const QString &name)
{
    if (!gridxlsx::IsSheetName(name))
        throw EXlsError(QStringLiteral("\"%1\" cannot name a worksheet").arg(name));
}

QByteArray BofRecord(quint16 type)
{
    QByteArray b;
    AddU16(b, kBiff8);
    AddU16(b, type);
    AddU16(b, 0x0DBB); // build
    AddU16(b, 0x07CC); // year
    AddU32(b, 0);
    AddU32(b, 0x06); // lowest version that may read the file
    return b;
}

QByteArray BoundSheetRecord(quint32 at, quint8 state, quint8 kind, const QString &name)
{
    QByteArray b;
    AddU32(b, at);
    b += char(state);
    b += char(kind);
    b += char(name.size());
    const bool wide = Wide(name);
    b += char(wide ? 1 : 0);
    AddChars(b, name, wide);
    return b;
}

// The cell format every written cell takes (General), after the style formats.
const unsigned char kCellXf[20] = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};

// The shared string table written into a sink: the SST record and as many
// CONTINUE records as it needs, then the EXTSST record that tells where
// every eighth (or so) string starts. A string's head never splits; its
// characters may (never inside a surrogate pair), and the piece in the next
// record starts with the width flag again; its rich-text runs split only between runs (four bytes each,
// as readers take them); its phonetic data may split anywhere.
class TSstWriter
{
public:
    // At: the stream position the SST record is written at. Total: the cells
    // that show a string; Unique: the strings Add will be given.
    TSstWriter(gridcfb::TSink &out, quint64 at, quint32 total, quint32 unique) : FOut(out), FAt(at), FUnique(unique)
    {
        AddU32(FRec, total);
        AddU32(FRec, unique);
        // At most 128 buckets of at least eight strings each.
        FBucket = quint16(std::clamp<quint64>((quint64(unique) + 127) / 128, 8, 0xFFFF));
        AddU16(FExt, FBucket);
    }
    // A string with its rich-text runs as they were read (four bytes each),
    // and the size of its phonetic data, which Ext then gives.
    void Add(QStringView s, QByteArrayView runs = {}, quint32 ext = 0)
    {
        Q_ASSERT(runs.size() % 4 == 0 && runs.size() / 4 <= 0xFFFF);
        const bool wide = Wide(s);
        const int unit = wide ? 2 : 1;
        const int head = 3 + (runs.isEmpty() ? 0 : 2) + (ext ? 4 : 0);
        if (FRec.size() + head + FirstPiece(s, 0) * unit > kMaxRecordData)
            Flush();
        if (FCount++ % FBucket == 0 && FExt.size() < 2 + 128 * 8) {
            AddU32(FExt, quint32(FAt + 4 + quint64(FRec.size())));
            AddU16(FExt, quint16(4 + FRec.size()));
            AddU16(FExt, 0);
        }
        AddU16(FRec, quint16(s.size()));
        FRec += char((wide ? 0x01 : 0) | (ext ? 0x04 : 0) | (runs.isEmpty() ? 0 : 0x08));
        if (!runs.isEmpty())
            AddU16(FRec, quint16(runs.size() / 4));
        if (ext)
            AddU32(FRec, ext);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype room = (kMaxRecordData - FRec.size()) / unit;
            if (room < FirstPiece(s, done)) {
                Flush();
                FRec += char(wide ? 1 : 0);
                room = (kMaxRecordData - 1) / unit;
            }
            qsizetype take = std::min(room, s.size() - done);
            // Readers decode each record's piece alone: a character of two
            // units cut between them is lost (or refuses the file), so the
            // piece ends one unit early instead.
            if (done + take < s.size() && s[done + take - 1].isHighSurrogate() && s[done + take].isLowSurrogate())
                --take;
            AddChars(FRec, s.mid(done, take), wide);
            done += take;
        }
        for (qsizetype at = 0; at < runs.size(); at += 4) {
            if (FRec.size() + 4 > kMaxRecordData)
                Flush();
            FRec.append(runs.data() + at, 4);
        }
    }
    // Phonetic data of the string added last, a piece at a time.
    void Ext(const uchar *data, qsizetype count)
    {
        while (count > 0) {
            if (FRec.size() == kMaxRecordData)
                Flush();
            const qsizetype take = std::min<qsizetype>(count, kMaxRecordData - FRec.size());
            FRec.append(reinterpret_cast<const char *>(data), take);
            data += take;
            count -= take;
        }
    }
    void Finish()
    {
        Q_ASSERT(FCount == FUnique);
        PutRecord(FOut, FType, FRec);
        PutRecord(FOut, rtExtSst, FExt);
    }

private:
    // The units the piece of s from `at` on must hold at least: the whole
    // character there (two units for a surrogate pair), none at the end.
    static int FirstPiece(QStringView s, qsizetype at)
    {
        if (at >= s.size())
            return 0;
        return at + 1 < s.size() && s[at].isHighSurrogate() && s[at + 1].isLowSurrogate() ? 2 : 1;
    }
    void Flush()
    {
        PutRecord(FOut, FType, FRec);
        FAt += 4 + quint64(FRec.size());
        FRec.clear();
        FType = rtContinue;
    }
    gridcfb::TSink &FOut;
    QByteArray FRec;
    quint16 FType = rtSst;
    quint64 FAt;      // of the record being filled
    quint32 FUnique;
    quint32 FCount = 0;
    quint16 FBucket;
    QByteArray FExt;
};

// Writes into a file being saved; a failed write refuses the save.
class TFileSink : public gridcfb::TSink
{
public:
    using TSink::Write;
    explicit TFileSink(TAtomicFileWriter &file) : FFile(file) {}
    void Write(const char *data, qsizetype count) override
    {
        if (!FFile.Write(data, count))
            throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(FFile.FileName(), FFile.Reason()));
    }

private:
    TAtomicFileWriter &FFile;
};

// The cells of one sheet of texts, ready to write: plain decimal numbers as
// numbers, other texts as shared strings (numbered from Base on, each text
// once), checked against the format's limits.
struct TNewSheet {
    struct TCell {
        quint16 Row, Col;
        bool Number;
        double Value;
        quint32 String;
    };
    std::vector<TCell> Cells;
    QStringList Strings; // new ones, in order
    quint32 References = 0;

    TNewSheet(const TSheetRows &sh, QHash<QString, quint32> &index, quint32 base)
    {
        CheckSheetName(sh.Name);
        if (sh.Rows.size() > size_t(MaxSheetRows))
            throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 rows; a .xls worksheet holds at most %3")
                                .arg(sh.Name)
                                .arg(sh.Rows.size())
                                .arg(MaxSheetRows));
        for (size_t r = 0; r < sh.Rows.size(); ++r) {
            const QStringList &row = sh.Rows[r];
            for (qsizetype c = 0; c < row.size(); ++c) {
                QString text = row[c];
                if (text.contains(QLatin1Char('\r')))
                    text.remove(QLatin1Char('\r'));
                if (text.isEmpty())
                    continue;
                if (c >= MaxSheetCols)
                    throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 columns; a .xls worksheet holds at most %3")
                                        .arg(sh.Name)
                                        .arg(c + 1)
                                        .arg(MaxSheetCols));
                TCell cell{quint16(r), quint16(c), false, 0, 0};
                if (PlainNumber(text, cell.Value)) {
                    cell.Number = true;
                } else {
                    if (text.size() > MaxCellText)
                        throw EXlsError(QStringLiteral("A cell of the sheet \"%1\" holds %2 characters; a .xls cell "
                                                       "holds at most %3")
                                            .arg(sh.Name)
                                            .arg(text.size())
                                            .arg(MaxCellText));
                    const auto it = index.constFind(text);
                    if (it != index.constEnd())
                        cell.String = it.value();
                    else {
                        cell.String = base + quint32(index.size());
                        index.insert(text, cell.String);
                        Strings << text;
                    }
                    ++References;
                }
                Cells.push_back(cell);
            }
        }
    }

    // The sheet's substream; its cells in format Xf, the first sheet
    // selected and shown.
    QByteArray Stream(quint16 xf, bool first) const
    {
        QByteArray s;
        AddRecord(s, rtBof, BofRecord(kWorksheet));
        {
            quint32 rows = 0;
            quint16 cols = 0;
            for (const TCell &c : Cells) {
                rows = std::max<quint32>(rows, c.Row + 1u);
                cols = std::max<quint16>(cols, quint16(c.Col + 1));
            }
            QByteArray b;
            AddU32(b, 0);
            AddU32(b, rows);
            AddU16(b, 0);
            AddU16(b, cols);
            AddU16(b, 0);
            AddRecord(s, rtDimension, b);
        }
        for (const TCell &c : Cells) {
            QByteArray b;
            AddU16(b, c.Row);
            AddU16(b, c.Col);
            AddU16(b, xf);
            if (c.Number) {
                AddF64(b, c.Value);
                AddRecord(s, rtNumber, b);
            } else {
                AddU32(b, c.String);
                AddRecord(s, rtLabelSst, b);
            }
        }
        {
            QByteArray b;
            // Grid lines, headers, zeros, outline symbols, default colours.
            AddU16(b, first ? 0x06B6 : 0x00B6);
            AddU16(b, 0);
            AddU16(b, 0);
            AddU32(b, 64);
            AddU16(b, 0);
            AddU16(b, 0);
            AddU32(b, 0);
            AddRecord(s, rtWindow2, b);
        }
        AddRecord(s, rtEof, {});
        return s;
    }
};

QByteArray NewWorkbookStream(const std::vector<TSheetRows> &sheets)
{
    QHash<QString, quint32> index;
    std::vector<TNewSheet> cells;
    QStringList strings;
    quint32 total = 0;
    for (const TSheetRows &sh : sheets) {
        cells.emplace_back(sh, index, quint32(strings.size()));
        strings += cells.back().Strings;
        total += cells.back().References;
    }

    QByteArray globals;
    AddRecord(globals, rtBof, BofRecord(kGlobals));
    {
        QByteArray b;
        AddU16(b, 1200); // UTF-16
        AddRecord(globals, rtCodePage, b);
    }
    {
        QByteArray b;
        for (quint16 v : {quint16(0), quint16(0), quint16(0x3000), quint16(0x2000), quint16(0x0038), quint16(0),
                          quint16(0), quint16(1), quint16(0x0258)})
            AddU16(b, v);
        AddRecord(globals, rtWindow1, b);
    }
    {
        QByteArray b;
        AddU16(b, 0);
        AddRecord(globals, rtDateMode, b);
    }
    // Fonts 0 to 3 (index 4 is never used by the format), all the same.
    for (int i = 0; i < 4; ++i) {
        QByteArray b;
        for (quint16 v : {quint16(200), quint16(0), quint16(0x7FFF), quint16(400), quint16(0)})
            AddU16(b, v);
        b += QByteArray(4, '\0');
        b += char(5);
        b += char(0);
        b += "Arial";
        AddRecord(globals, rtFont, b);
    }
    // Fifteen style formats, then the cell format every cell uses (15).
    static const unsigned char styleXf[20] = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4,
                                              0, 0, 0, 0, 0,    0,    0,    0, 0xC0, 0x20};
    for (int i = 0; i < 15; ++i)
        AddRecord(globals, rtXf, QByteArray(reinterpret_cast<const char *>(styleXf), 20));
    AddRecord(globals, rtXf, QByteArray(reinterpret_cast<const char *>(kCellXf), 20));
    // 16 to 18: dates, dates with a time, and times, in built-in formats.
    for (quint16 format : {quint16(14), quint16(22), quint16(21)}) {
        QByteArray xf(reinterpret_cast<const char *>(kCellXf), 20);
        qToLittleEndian<quint16>(format, xf.data() + 2);
        xf[9] = char(0x04); // the format is the cell's own, not its style's
        AddRecord(globals, rtXf, xf);
    }
    {
        QByteArray b;
        AddU16(b, 0x8000); // built-in style of format 0: Normal
        b += char(0);
        b += char(0xFF);
        AddRecord(globals, rtStyle, b);
    }
    std::vector<qsizetype> boundAt;
    for (const TSheetRows &sh : sheets) {
        boundAt.push_back(globals.size() + 4);
        AddRecord(globals, rtBoundSheet, BoundSheetRecord(0, 0, 0, sh.Name)); // the offset is set below
    }
    {
        gridcfb::TBytesSink sink(globals);
        TSstWriter sst(sink, quint64(globals.size()), total, quint32(strings.size()));
        for (const QString &s : strings)
            sst.Add(s);
        sst.Finish();
    }
    AddRecord(globals, rtEof, {});

    QByteArray stream = globals;
    for (size_t k = 0; k < sheets.size(); ++k) {
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + boundAt[k]);
        stream += cells[k].Stream(15, k == 0);
    }
    return stream;
}

// Keep: the compound file whose other streams and storages the new one
// keeps, when there is one.
void SaveWorkbook(const QString &FileName, quint64 streamSize, const std::function<void(gridcfb::TSink &)> &produce,
                  const gridcfb::TCompoundFile *keep = nullptr)
{
    // Written beside the target and renamed over it when whole: a failure
    // leaves the old file as it was.
    TAtomicFileWriter f(FileName);
    if (f.Failed())
        throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, f.Reason()));
    TFileSink sink(f);
    try {
        if (keep)
            gridcfb::WriteCompoundFile(sink, *keep, QStringLiteral("Workbook"), streamSize, produce);
        else
            gridcfb::WriteCompoundFile(sink, QStringLiteral("Workbook"), streamSize, produce);
    } catch (const gridcfb::ECompoundFileError &e) {
        throw EXlsError(e.Message());
    }
    if (!f.Commit())
        throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, f.Reason()));
}

} // namespace

void WriteWorkbook(const QString &FileName, const std::vector<TSheetRows> &Sheets)
{
    if (Sheets.empty())
        throw EXlsError(QStringLiteral("A workbook needs at least one sheet"));
    const QByteArray stream = NewWorkbookStream(Sheets);
    SaveWorkbook(FileName, quint64(stream.size()), [&](gridcfb::TSink &out) { out.Write(stream); });
}

namespace {

// What kind of sheet a BOUNDSHEET record lists, for a refusal.
QString SheetKindName(quint8 kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("macro sheet");
    case 2:
        return QStringLiteral("chart sheet");
    case 6:
        return QStringLiteral("Visual Basic module");
    default:
        return QStringLiteral("sheet of another kind");
    }
}

} // namespace

// The strings of a workbook's shared table that the sheets it keeps still
// show, and their numbers in the table written again, which keeps them in
// their order: one bit per string, and per 64 strings how many before
// them are kept, so memory goes with the table's count, not its bytes.
class TStringsInUse
{
public:
    explicit TStringsInUse(quint32 count) : FBits((size_t(count) + 63) / 64), FBefore(FBits.size() + 1) {}
    void Mark(quint32 i) { FBits[i / 64] |= quint64(1) << (i % 64); }
    bool Used(quint32 i) const { return (FBits[i / 64] >> (i % 64)) & 1; }
    // After the last Mark.
    void Number()
    {
        for (size_t w = 0; w < FBits.size(); ++w)
            FBefore[w + 1] = FBefore[w] + quint32(std::popcount(FBits[w]));
    }
    quint32 NewIndex(quint32 i) const
    {
        return FBefore[i / 64] + quint32(std::popcount(FBits[i / 64] & ((quint64(1) << (i % 64)) - 1)));
    }
    quint32 Count() const { return FBefore.back(); }

private:
    std::vector<quint64> FBits;
    std::vector<quint32> FBefore;
};

// A workbook written again with the grid's cells in one of its worksheets,
// or with a sheet added: its global records and its other sheets copied
// through a record at a time. Its shared strings are written again: those
// the sheets still show, each with its rich-text runs and phonetic data, in
// their order (the sheets' cells renumbered to match), then the grid's that
// are not among them. Strings only the cells the grid wrote over showed are
// left out, so a sheet saved again and again leaves the workbook's size as
// it was.
class TWorkbookCopy
{
public:
    TWorkbookCopy(const QString &fileName, const QString &name, const std::vector<QStringList> &rows)
        : FBook(TXlsWorkbook::Open(fileName)), FStream(*FBook.FStream)
    {
        // The workbook is checked whole before anything is written: every
        // worksheet's records, the shared strings, and where each sheet's
        // records lie (whole, apart from one another and from the globals).
        for (int i = 0; i < FBook.FSheetNames.size(); ++i)
            FBook.Read(i, false);
        FOldStrings = FBook.WalkShared(nullptr, nullptr);
        Extents();
        ScanGlobals();

        // The sheet the grid writes into: the last of that name, exactly.
        // A name another sheet has in another case, or that names a chart
        // or macro sheet, is refused: a workbook cannot hold two sheets of
        // one name, and the grid writes cells into worksheets only.
        qint64 exact = -1, other = -1;
        for (size_t k = 0; k < FBook.FBound.size(); ++k) {
            if (FBook.FBound[k].Name == name)
                exact = qint64(k);
            else if (FBook.FBound[k].Name.compare(name, Qt::CaseInsensitive) == 0)
                other = qint64(k);
        }
        if (exact >= 0 && FBook.FBound[size_t(exact)].Kind != 0)
            throw EXlsError(QStringLiteral("The sheet \"%1\" of the workbook is a %2; the grid writes into worksheets "
                                           "only")
                                .arg(name, SheetKindName(FBook.FBound[size_t(exact)].Kind)));
        if (exact < 0 && other >= 0)
            throw EXlsError(QStringLiteral("The workbook holds a sheet named \"%1\"; a workbook cannot hold a sheet "
                                           "\"%2\" beside it")
                                .arg(FBook.FBound[size_t(other)].Name, name));
        if (exact < 0 && FBook.FBound.size() >= 65535)
            throw EXlsError(QStringLiteral("The workbook holds as many sheets as the format allows"));
        FName = name;
        if (exact >= 0) {
            // Written into: only the target's cells change.
            FReplaced = exact;
            FRewrite = std::make_unique<TSheetRewrite>(FStream, FExtent[size_t(exact)].first,
                                                       FExtent[size_t(exact)].second, name, rows, FFormats);
            FindChangingSheets();
            MarkStringsInUse();
            // Its formulas outside the target keep their stored results
            // where they cannot read what changes (they read nothing, or
            // only sheets no change reaches), as on the other sheets.
            FRewrite->SetStaleFormulas(
                [this, k = size_t(exact)](const uchar *d, int size) { return FormulaMayRead(k, d, size); });
            // The other sheets whose formulas may read the cells written:
            // written again without those formulas' stored results.
            for (size_t k : FStaleSheets) {
                auto copy = std::make_unique<TSheetRewrite>(FStream, FExtent[k].first, FExtent[k].second,
                                                            FBook.FBound[k].Name, FNoRows, FFormats);
                copy->SetStaleFormulas([this, k](const uchar *d, int size) { return FormulaMayRead(k, d, size); });
                FStaleCopies[k] = std::move(copy);
            }
            FNewTexts = FRewrite->Strings();
            FNewReferences = FRewrite->References();
            QHash<QString, quint32> index;
            for (qsizetype j = 0; j < FNewTexts.size(); ++j)
                index.insert(FNewTexts[j], quint32(j));
            std::vector<quint32> number = NumberNewStrings(index);
            quint16 defaultXf = 15;
            if (FRewrite->NeedsDefaultXf()) {
                // A cell with no format of its own, nor of its row or column,
                // takes the workbook's default cell format where it shows
                // numbers as numbers, as a spreadsheet program gives it.
                if (FFormats.XfFormat.size() > 15 && FFormats.XfFormat[15] == 0 && !FGeneralRedefined &&
                    !FXfIsStyle[15]) {
                    defaultXf = 15;
                } else {
                    ChooseNewXf();
                    defaultXf = FNewXf;
                }
            }
            FRewrite->Number(std::move(number), defaultXf);
            return;
        }
        MarkStringsInUse();
        QHash<QString, quint32> index;
        FNew = std::make_unique<TNewSheet>(TSheetRows{name, rows}, index, 0);
        FNewTexts = FNew->Strings;
        FNewReferences = FNew->References;
        const std::vector<quint32> number = NumberNewStrings(index);
        for (TNewSheet::TCell &c : FNew->Cells)
            if (!c.Number)
                c.String = number[c.String];
        ChooseNewXf();
        FNewSheet = FNew->Stream(FNewXf, false);
    }

    void Save(const QString &fileName)
    {
        TCountSink globals;
        Globals(globals, {});
        // Where every sheet's records go.
        std::vector<quint32> at;
        quint64 pos = globals.Count;
        for (size_t k = 0; k < FBook.FBound.size(); ++k) {
            at.push_back(quint32(std::min<quint64>(pos, 0xFFFFFFFF)));
            const auto stale = FStaleCopies.find(k);
            pos += qint64(k) == FReplaced    ? FRewrite->Size()
                   : stale != FStaleCopies.end() ? stale->second->Size()
                                                 : FExtent[k].second - FExtent[k].first;
        }
        if (FReplaced < 0) {
            at.push_back(quint32(std::min<quint64>(pos, 0xFFFFFFFF)));
            pos += quint64(FNewSheet.size());
        }
        if (pos > quint64(gridcfb::MaxFileSize))
            throw EXlsError(QStringLiteral("The workbook would be larger than %1 bytes").arg(gridcfb::MaxFileSize));
        SaveWorkbook(fileName, pos, [&](gridcfb::TSink &out) {
            Globals(out, at);
            for (size_t k = 0; k < FBook.FBound.size(); ++k) {
                const auto stale = FStaleCopies.find(k);
                if (qint64(k) == FReplaced)
                    FRewrite->Write(out, at[k], [&](quint32 i) { return FInUse->NewIndex(i); });
                else if (stale != FStaleCopies.end())
                    stale->second->Write(out, at[k], [&](quint32 i) { return FInUse->NewIndex(i); });
                else
                    CopySheet(out, k, at[k]);
            }
            if (FReplaced < 0)
                out.Write(FNewSheet);
        }, FBook.FFile.get());
    }

private:
    // Where each listed sheet's records begin and end; they must lie apart.
    void Extents()
    {
        for (const TXlsWorkbook::TBoundSheet &b : FBook.FBound) {
            TRecordCursor cur(FStream, b.At);
            TRecord r;
            if (!cur.Next(r) || r.Type != rtBof)
                Damaged(QStringLiteral("the sheet \"%1\" does not start with a BOF record").arg(b.Name));
            while (cur.NextOwn(r)) {
            }
            if (!cur.Ended())
                Damaged(QStringLiteral("the sheet \"%1\" ends without an EOF record (truncated?)").arg(b.Name));
            FExtent.emplace_back(b.At, cur.Position());
        }
        std::vector<size_t> order(FExtent.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return FExtent[a] < FExtent[b]; });
        for (size_t k = 1; k < order.size(); ++k)
            if (FExtent[order[k]].first < FExtent[order[k - 1]].second)
                Damaged(QStringLiteral("the records of the sheets \"%1\" and \"%2\" overlap")
                            .arg(FBook.FBound[order[k - 1]].Name, FBook.FBound[order[k]].Name));
    }

    // The shared strings the kept sheets show: every LABELSST record of
    // theirs, in embedded substreams and macro sheets too, since each is
    // renumbered when it is copied.
    void MarkStringsInUse()
    {
        FInUse = std::make_unique<TStringsInUse>(FOldStrings);
        for (size_t k = 0; k < FBook.FBound.size(); ++k) {
            // The sheet written into keeps the strings of its cells outside
            // the target.
            const bool target = qint64(k) == FReplaced;
            if (target && !FRewrite)
                continue;
            TRecordCursor cur(FStream, FExtent[k].first);
            TRecord r;
            int depth = 0;
            std::pair<quint16, quint16> formulaAt{0xFFFF, 0xFFFF};
            while (cur.Position() < FExtent[k].second && cur.Next(r)) {
                depth += r.Type == rtBof ? 1 : r.Type == rtEof ? -1 : 0;
                if (FRewrite && depth == 1)
                    NoteReadingGroup(k, r, formulaAt);
                if (r.Type != rtLabelSst || r.Size < 10)
                    continue;
                if (target && depth == 1 && FRewrite->InTarget(U16(r.Data), U16(r.Data + 2)))
                    continue;
                const quint32 i = U32(r.Data + 6);
                if (i >= FOldStrings)
                    Incorrect(QStringLiteral("a cell of \"%1\" shows shared string %2, but the table holds %3 strings")
                                  .arg(FBook.FBound[k].Name)
                                  .arg(i)
                                  .arg(FOldStrings));
                FInUse->Mark(i);
                ++FKeptReferences;
            }
        }
        FInUse->Number();
    }

    // The sheets whose values the save may change: the one written into,
    // and each sheet with a formula that may read one of them, through
    // chains (a third sheet reading a formula whose result went is as stale
    // as that formula). Each sheet's formulas are read once for the sheets
    // they name; the chains are followed in memory.
    void FindChangingSheets()
    {
        const size_t n = FBook.FBound.size();
        FChanging.assign(n, false);
        FChanging[size_t(FReplaced)] = true;
        std::vector<std::set<quint16>> entries(n); // the EXTERNSHEET entries each sheet's formulas name
        std::vector<bool> unknown(n, false);       // a formula whose reads cannot be told
        for (size_t k = 0; k < n; ++k) {
            if (qint64(k) == FReplaced)
                continue;
            const auto note = [&](quint16 i) {
                entries[k].insert(i);
                return false;
            };
            TRecordCursor cur(FStream, FExtent[k].first);
            TRecord r;
            int depth = 0;
            while (!unknown[k] && cur.Position() < FExtent[k].second && cur.Next(r)) {
                depth += r.Type == rtBof ? 1 : r.Type == rtEof ? -1 : 0;
                if (depth != 1)
                    continue;
                const bool formula = (r.Type == rtFormula || r.Type == rtFormulaOld) && r.Size >= 22;
                const int head = formula ? 22 : r.Type == rtShrFmla ? 10 : r.Type == rtArray ? 14 : 0;
                if (head == 0 || r.Size < head)
                    continue;
                const int count = U16(r.Data + head - 2);
                unknown[k] = head + count > r.Size || TokensMayRead(r.Data + head, count, note);
            }
        }
        // One walk of the graph of which sheet reads which: a sheet that
        // comes to change reaches the EXTERNSHEET entries whose sheets hold
        // it, each entry once, and through them the sheets that name them.
        // The entries are found by the sheet through a tree of the ranges
        // they cover (each range in a few of its nodes), so that a range of
        // 2,000 sheets is not walked for every link of a chain.
        std::vector<std::vector<size_t>> readers(FXti.size()); // the sheets naming each entry
        std::vector<size_t> queue{size_t(FReplaced)};
        const auto change = [&](size_t k) {
            if (!FChanging[k]) {
                FChanging[k] = true;
                queue.push_back(k);
            }
        };
        for (size_t k = 0; k < n; ++k) {
            if (FChanging[k])
                continue;
            if (unknown[k]) {
                change(k);
                continue;
            }
            for (const quint16 e : entries[k]) {
                if (e >= FXti.size() || (FXti[e].SupBook == FSelfSupBook && FXti[e].First == -2 &&
                                         (FXti[e].Last < 0 || FXti[e].First < 0))) {
                    change(k); // what it reads cannot be told
                    break;
                }
                readers[e].push_back(k);
            }
        }
        size_t leaves = 1;
        while (leaves < n)
            leaves *= 2;
        std::vector<std::vector<quint16>> covering(2 * leaves); // per tree node: the entries covering it whole
        for (size_t e = 0; e < FXti.size(); ++e) {
            const TXti &x = FXti[e];
            if (readers[e].empty() || x.SupBook != FSelfSupBook || x.First < 0 || x.Last < x.First ||
                size_t(x.First) >= n)
                continue;
            size_t lo = size_t(x.First) + leaves, hi = std::min(size_t(x.Last), n - 1) + leaves + 1;
            for (; lo < hi; lo /= 2, hi /= 2) {
                if (lo & 1)
                    covering[lo++].push_back(quint16(e));
                if (hi & 1)
                    covering[--hi].push_back(quint16(e));
            }
        }
        std::vector<bool> reached(FXti.size(), false);
        for (size_t next = 0; next < queue.size(); ++next)
            for (size_t node = queue[next] + leaves; node >= 1; node /= 2) {
                for (const quint16 e : covering[node]) {
                    if (reached[e])
                        continue; // met before in another node its range spans
                    reached[e] = true;
                    ++gChainEntriesReached;
                    for (const size_t k : readers[e])
                        change(k);
                }
                covering[node].clear(); // every entry here is reached: none is looked at again
            }
        FChangingBefore.assign(n + 1, 0);
        for (size_t k = 0; k < n; ++k)
            FChangingBefore[k + 1] = FChangingBefore[k] + (FChanging[k] ? 1 : 0);
    }

    // A shared or array formula of sheet k whose tokens may read the sheet
    // written into: its cells' stored results go (the FORMULA record of its
    // first cell, at formulaAt, comes before it).
    void NoteReadingGroup(size_t k, const TRecord &r, std::pair<quint16, quint16> &formulaAt)
    {
        const uchar *d = r.Data;
        if ((r.Type == rtFormula || r.Type == rtFormulaOld) && r.Size >= 6)
            formulaAt = {U16(d), U16(d + 2)};
        // The sheet written into is written anew anyway: it is no other
        // sheet to copy without results.
        const bool other = qint64(k) != FReplaced;
        if ((r.Type == rtFormula || r.Type == rtFormulaOld) && r.Size >= 22 && FormulaMayRead(k, r) && other)
            FStaleSheets.insert(k);
        const int head = r.Type == rtShrFmla ? 10 : r.Type == rtArray ? 14 : 0;
        if (head == 0 || r.Size < head)
            return;
        const int count = U16(d + head - 2);
        if (head + count > r.Size ||
            TokensMayRead(d + head, count, [&](quint16 i) { return SheetRead(i); }, Changing(k))) {
            if (FReadingGroups.size() <= k)
                FReadingGroups.resize(FBook.FBound.size());
            FReadingGroups[k].insert(formulaAt);
            FReadingGroups[k].insert({U16(d), quint16(d[4])});
            if (other)
                FStaleSheets.insert(k);
        }
    }

    // Whether an EXTERNSHEET entry names a sheet whose values may change
    // (one this workbook does not list may).
    bool SheetRead(quint16 entry) const
    {
        if (entry >= FXti.size())
            return true;
        const TXti &x = FXti[entry];
        if (x.SupBook != FSelfSupBook)
            return false;
        if (x.First < 0 || x.Last < 0)
            return x.First == -2; // -2: the workbook's own names; -1: a sheet deleted
        const int last = std::min(x.Last, int(FChanging.size()) - 1);
        if (x.First > last)
            return false;
        // Counted ahead: a formula over a range of thousands of sheets looks
        // at none of them.
        return FChangingBefore[size_t(last) + 1] > FChangingBefore[size_t(x.First)];
    }
    bool Changing(size_t k) const { return k < FChanging.size() && FChanging[k]; }

    // Whether a FORMULA record of sheet k may read the sheet written into.
    bool FormulaMayRead(size_t k, const TRecord &r) const { return FormulaMayRead(k, r.Data, r.Size); }
    bool FormulaMayRead(size_t k, const uchar *d, int size) const
    {
        if (size < 22)
            return true;
        const int count = U16(d + 20);
        if (22 + count > size)
            return true;
        if (count >= 5 && d[22] == 0x01)
            return k < FReadingGroups.size() && FReadingGroups[k].count({U16(d + 23), U16(d + 25)}) > 0;
        return TokensMayRead(d + 22, count, [&](quint16 i) { return SheetRead(i); }, Changing(k));
    }

    // The new sheet's strings numbered after the kept ones; a text that a
    // kept string without rich-text runs or phonetic data already holds
    // takes that string's number instead (a string with runs would show
    // the new cell in its fonts).
    std::vector<quint32> NumberNewStrings(const QHash<QString, quint32> &index)
    {
        const quint32 kept = FInUse->Count();
        std::vector<quint32> number(size_t(FNewTexts.size()), quint32(-1));
        if (!number.empty() && kept > 0) {
            TRecordCursor cur(FStream, quint64(FBook.FSstAt));
            TRecord r;
            cur.Next(r);
            TContinuedData d(cur, r.Data + 8, r.Size - 8);
            QString s;
            for (quint32 i = 0; i < FOldStrings; ++i) {
                const TContinuedData::THead h = d.Head();
                const bool plain = FInUse->Used(i) && h.Runs == 0 && h.Ext == 0;
                s.resize(0);
                d.Chars(h.Count, h.Wide, plain ? &s : nullptr);
                d.Skip(quint64(h.Runs) * 4 + h.Ext);
                if (!plain)
                    continue;
                const auto it = index.constFind(s);
                if (it != index.constEnd() && number[it.value()] == quint32(-1))
                    number[it.value()] = FInUse->NewIndex(i);
            }
        }
        quint32 next = kept;
        for (size_t j = 0; j < number.size(); ++j)
            if (number[j] == quint32(-1)) {
                number[j] = next++;
                FNewStrings.push_back(quint32(j));
            }
        return number;
    }

    // The cell format of the new sheet's cells: one the workbook already has
    // that shows its numbers as General (the one an earlier save added, say),
    // else a new one; in a workbook that holds as many cell formats as the
    // format allows, an existing one whose numbers show as numbers.
    void ChooseNewXf()
    {
        const auto general = FGeneralXf.find(FGeneralRedefined ? -1 : 0);
        if (general != FGeneralXf.end()) {
            FNewXf = general->second;
            return;
        }
        int reuse = kMaxXf;
        for (const auto &[format, xf] : FGeneralXf) {
            const auto code = FFormatCode.find(quint16(format));
            if (format > 0 && code != FFormatCode.end() && code->second)
                reuse = std::min(reuse, xf);
        }
        if (reuse < kMaxXf) {
            FNewXf = quint16(reuse);
            return;
        }
        if (FXfCount >= kMaxXf) {
            FNewXf = ShownAsNumberXf();
            return;
        }
        FNewXf = quint16(FXfCount);
        FAddXf = true;
        // A workbook may give format 0 a code of its own (a date, say); the
        // new sheet's numbers then take a General format of their own, so
        // that they show as the numbers they are.
        if (FGeneralRedefined)
            FGeneralFormat = UnusedFormatId();
    }

    // An existing cell format whose numbers show as numbers, for a workbook
    // that holds as many cell formats as the format allows: the default
    // cell format (15) when it does, else the first that does.
    quint16 ShownAsNumberXf() const
    {
        const std::vector<gridxlsx::TSerialShow> &shows = FBook.FSerialXf;
        if (shows.size() > 15 && shows[15] == gridxlsx::TSerialShow::Number)
            return 15;
        for (size_t k = 0; k < shows.size() && k < size_t(kMaxXf); ++k)
            if (shows[k] == gridxlsx::TSerialShow::Number)
                return quint16(k);
        return FXfCount > 15 ? 15 : 0;
    }

    // A number format id no FORMAT record of the workbook uses, from the
    // first id left to workbooks (164) on.
    quint16 UnusedFormatId() const
    {
        quint16 id = 164;
        while (FFormatCode.count(id) && id < 0xFFFF)
            ++id;
        return id;
    }

    // The global records' first and last XF, the last BOUNDSHEET, how many
    // XFs there are, the number formats the FORMAT records define (the last
    // record of an id counts, as for the readers), and the cell formats that
    // are the writer's own but for their number format.
    void ScanGlobals()
    {
        TRecordCursor cur(FStream, 0);
        TRecord r;
        cur.Next(r); // the BOF, checked when the workbook was read
        std::map<quint16, bool> textCode; // the ids the FORMAT records define: true for a code "@"
        QByteArray externSheet;
        bool inExternSheet = false;
        int supBooks = 0;
        while (cur.NextOwn(r)) {
            if (r.Type == rtContinue) {
                if (inExternSheet && externSheet.size() < 6 * 0x10000)
                    externSheet.append(reinterpret_cast<const char *>(r.Data), r.Size);
                continue;
            }
            inExternSheet = r.Type == rtExternSheet;
            if (inExternSheet)
                externSheet = QByteArray(reinterpret_cast<const char *>(r.Data), r.Size);
            if (r.Type == rtSupBook) {
                if (FSelfSupBook < 0 && r.Size == 4 && U16(r.Data + 2) == 0x0401)
                    FSelfSupBook = supBooks;
                ++supBooks;
            }
            if (r.Type == rtXf) {
                if (FXfCount == 0)
                    FFirstXf = r.At;
                FLastXf = r.At;
                if (r.Size >= 6 && FFormats.XfFormat.size() < size_t(kMaxXf) * 16) {
                    FFormats.XfFormat.push_back(U16(r.Data + 2));
                    FXfIsStyle.push_back((U16(r.Data + 4) & 0x0004) != 0);
                }
                if (r.Size == 20 && FXfCount < kMaxXf && std::memcmp(r.Data, kCellXf, 2) == 0 &&
                    std::memcmp(r.Data + 4, kCellXf + 4, 16) == 0)
                    FGeneralXf.emplace(U16(r.Data + 2), FXfCount);
                ++FXfCount;
            } else if (r.Type == rtFormat && r.Size >= 2) {
                QString code;
                const bool read = PlainString(r.Data, r.Size, 2, false, code);
                FFormatCode[U16(r.Data)] = read && code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
                textCode[U16(r.Data)] = read && code == QLatin1String("@");
            } else if (r.Type == rtBoundSheet) {
                FLastBound = r.At;
                if (FFirstBound == 0)
                    FFirstBound = r.At;
            }
        }
        // The sheets each EXTERNSHEET entry names: a workbook (the index of
        // its SUPBOOK record) and its first and last sheet.
        const auto *x = reinterpret_cast<const uchar *>(externSheet.constData());
        const qsizetype entries = externSheet.size() >= 2 ? std::min<qsizetype>(U16(x), (externSheet.size() - 2) / 6) : 0;
        for (qsizetype k = 0; k < entries; ++k)
            FXti.push_back({int(U16(x + 2 + 6 * k)), int(qint16(U16(x + 4 + 6 * k))), int(qint16(U16(x + 6 + 6 * k)))});
        const auto zero = FFormatCode.find(0);
        FGeneralRedefined = zero != FFormatCode.end() && !zero->second;
        // Built-in format 49 is Text, unless the workbook gives it a code of
        // its own.
        const quint16 highest = textCode.empty() ? 49 : std::max<quint16>(49, textCode.rbegin()->first);
        FFormats.TextFormat.assign(size_t(highest) + 1, false);
        FFormats.TextFormat[49] = true;
        for (const auto &[id, text] : textCode)
            FFormats.TextFormat[id] = text;
    }

    // The global records as they were, but for the sheet list (new
    // offsets, the new sheet), the shared strings (written again), the new
    // sheet's cell format and the count of sheets of the workbook's own
    // reference; an empty `at` only counts.
    void Globals(gridcfb::TSink &sink, const std::vector<quint32> &at)
    {
        // The globals start the stream: what went into `out` is where the
        // next record goes.
        TCountSink out(&sink);
        TRecordCursor cur(FStream, 0);
        TRecord r;
        cur.Next(r);
        PutRecord(out, r.Type, r.Data, r.Size);
        const size_t sheets = FBook.FBound.size() + (FReplaced < 0 ? 1 : 0);
        const auto offset = [&](size_t k) { return at.empty() ? 0u : at[k]; };
        size_t bound = 0;
        bool sstDone = false, dropContinues = false;
        // The new sheet's General format goes before the first XF record,
        // where the FORMAT records belong.
        bool formatDone = FGeneralFormat == 0;
        const auto generalFormat = [&] {
            if (formatDone)
                return;
            formatDone = true;
            QByteArray f;
            AddU16(f, FGeneralFormat);
            AddU16(f, 7);
            f += char(0);
            f += "General";
            PutRecord(out, rtFormat, f);
        };
        const auto newXf = [&] {
            if (!FAddXf)
                return;
            generalFormat();
            QByteArray xf(reinterpret_cast<const char *>(kCellXf), 20);
            qToLittleEndian<quint16>(FGeneralFormat, xf.data() + 2);
            PutRecord(out, rtXf, xf);
        };
        int depth = 1;
        while (cur.Next(r)) {
            // Substreams embedded in the globals (none that a spreadsheet
            // program writes) go through as they are.
            if (r.Type == rtBof || depth > 1) {
                depth += r.Type == rtBof ? 1 : r.Type == rtEof ? -1 : 0;
                PutRecord(out, r.Type, r.Data, r.Size);
                continue;
            }
            if (r.Type == rtContinue) {
                if (!dropContinues)
                    PutRecord(out, r.Type, r.Data, r.Size);
                continue;
            }
            dropContinues = false;
            if (FXfCount == 0 && r.At == (FFirstBound ? FFirstBound : quint64(-1)))
                newXf();
            switch (r.Type) {
            case rtBoundSheet: {
                const TXlsWorkbook::TBoundSheet &b = FBook.FBound[bound];
                PutRecord(out, rtBoundSheet,
                          BoundSheetRecord(offset(bound), b.State, b.Kind, qint64(bound) == FReplaced ? FName : b.Name));
                ++bound;
                if (r.At == FLastBound && FReplaced < 0)
                    PutRecord(out, rtBoundSheet, BoundSheetRecord(offset(FBook.FBound.size()), 0, 0, FName));
                break;
            }
            case rtXf:
                if (r.At == FFirstXf)
                    generalFormat();
                PutRecord(out, r.Type, r.Data, r.Size);
                if (r.At == FLastXf)
                    newXf();
                break;
            case rtSst:
                if (!sstDone)
                    Shared(out, out.Count);
                sstDone = true;
                dropContinues = true;
                break;
            case rtExtSst:
                // Offsets into the old table: written again behind the new one.
                dropContinues = true;
                break;
            case rtSupBook:
                if (r.Size == 4 && U16(r.Data + 2) == 0x0401) {
                    // The workbook's reference to itself counts its sheets.
                    QByteArray b(reinterpret_cast<const char *>(r.Data), 4);
                    qToLittleEndian<quint16>(quint16(sheets), b.data());
                    PutRecord(out, r.Type, b);
                } else {
                    PutRecord(out, r.Type, r.Data, r.Size);
                }
                break;
            case rtEof:
                if (FXfCount == 0 && FFirstBound == 0)
                    newXf();
                if (FLastBound == 0 && FReplaced < 0)
                    PutRecord(out, rtBoundSheet, BoundSheetRecord(offset(FBook.FBound.size()), 0, 0, FName));
                if (!sstDone)
                    Shared(out, out.Count);
                PutRecord(out, r.Type, r.Data, r.Size);
                return;
            default:
                PutRecord(out, r.Type, r.Data, r.Size);
                break;
            }
        }
    }

    // The shared string table written again at stream position `at`: the
    // kept strings as they were (runs and phonetic data too), then the new
    // sheet's own.
    void Shared(gridcfb::TSink &out, quint64 at)
    {
        TSstWriter sst(out, at, FKeptReferences + FNewReferences,
                       FInUse->Count() + quint32(FNewStrings.size()));
        if (FInUse->Count() > 0) {
            TRecordCursor cur(FStream, quint64(FBook.FSstAt));
            TRecord r;
            cur.Next(r);
            TContinuedData d(cur, r.Data + 8, r.Size - 8);
            QString s;
            QByteArray runs;
            for (quint32 i = 0; i < FOldStrings; ++i) {
                if (!FInUse->Used(i)) {
                    d.RichString(nullptr);
                    continue;
                }
                const TContinuedData::THead h = d.Head();
                s.resize(0);
                d.Chars(h.Count, h.Wide, &s);
                runs.resize(0);
                d.Raw(quint64(h.Runs) * 4, [&](const uchar *p, int n) { runs.append(reinterpret_cast<const char *>(p), n); });
                sst.Add(s, runs, h.Ext);
                d.Raw(h.Ext, [&](const uchar *p, int n) { sst.Ext(p, n); });
            }
        }
        for (quint32 j : FNewStrings)
            sst.Add(FNewTexts[qsizetype(j)]);
        sst.Finish();
    }

    // A sheet's records as they are, but for the numbers of the shared
    // strings its cells show, and its INDEX record's offsets (of the sheet's
    // DBCELL records, from the stream's start) moved with the sheet. No
    // record changes its size.
    void CopySheet(gridcfb::TSink &out, size_t k, quint32 newAt)
    {
        const quint64 delta = quint64(newAt) - FExtent[k].first;
        TRecordCursor cur(FStream, FExtent[k].first);
        TRecord r;
        int depth = 0;
        while (cur.Position() < FExtent[k].second && cur.Next(r)) {
            if (r.Type == rtBof)
                ++depth;
            if (r.Type == rtIndex && depth == 1 && r.Size >= 16) {
                QByteArray b(reinterpret_cast<const char *>(r.Data), r.Size);
                const auto move = [&](qsizetype p) {
                    const quint32 v = qFromLittleEndian<quint32>(b.constData() + p);
                    if (v != 0)
                        qToLittleEndian<quint32>(quint32(v + delta), b.data() + p);
                };
                move(12);
                for (qsizetype p = 16; p + 4 <= b.size(); p += 4)
                    move(p);
                PutRecord(out, r.Type, b);
            } else if (r.Type == rtLabelSst && r.Size >= 10) {
                QByteArray b(reinterpret_cast<const char *>(r.Data), r.Size);
                qToLittleEndian<quint32>(FInUse->NewIndex(U32(r.Data + 6)), b.data() + 6);
                PutRecord(out, r.Type, b);
            } else {
                PutRecord(out, r.Type, r.Data, r.Size);
            }
            if (r.Type == rtEof)
                --depth;
        }
    }

    TXlsWorkbook FBook;
    gridcfb::TStream &FStream;
    quint32 FOldStrings = 0;
    std::unique_ptr<TStringsInUse> FInUse; // of the old table, by the kept sheets
    quint32 FKeptReferences = 0;           // cells of the kept sheets that show a shared string
    std::vector<quint32> FNewStrings;      // the new sheet's strings written behind the kept ones
    std::vector<std::pair<quint64, quint64>> FExtent; // per listed sheet: its records' start and end
    struct TXti {
        int SupBook, First, Last;
    };
    std::vector<TXti> FXti; // the EXTERNSHEET entries
    int FSelfSupBook = -1;  // the SUPBOOK record of the workbook's own sheets
    // Per sheet: the first cells of its shared and array formulas that may
    // read the sheet written into.
    std::vector<std::set<std::pair<quint16, quint16>>> FReadingGroups;
    std::set<size_t> FStaleSheets; // the other sheets that hold such formulas
    std::vector<bool> FChanging;   // per listed sheet: its values may change with the save
    std::vector<size_t> FChangingBefore; // per listed sheet: how many before it change
    const std::vector<QStringList> FNoRows;
    std::map<size_t, std::unique_ptr<TSheetRewrite>> FStaleCopies; // those sheets, written again
    int FXfCount = 0;
    quint64 FFirstXf = 0, FLastXf = 0, FFirstBound = 0, FLastBound = 0;
    std::map<quint16, bool> FFormatCode; // the ids the FORMAT records define: true for a code "General"
    std::map<int, int> FGeneralXf;        // number format → first cell format like the writer's own
    bool FGeneralRedefined = false;       // a FORMAT record gives id 0 a code other than General
    bool FAddXf = false;                  // the new sheet's cell format is added
    quint16 FGeneralFormat = 0;           // its number format, added with it when not 0
    qint64 FReplaced = -1; // the listed sheet the grid is written into, or -1 for a sheet added
    QString FName;
    std::unique_ptr<TNewSheet> FNew;              // a sheet added
    std::unique_ptr<TSheetRewrite> FRewrite;      // or one written into
    QStringList FNewTexts;                        // the strings either brings
    quint32 FNewReferences = 0;                   // and how many cells show them
    TCellFormats FFormats;
    std::vector<bool> FXfIsStyle;
    quint16 FNewXf = 0;
    QByteArray FNewSheet;
};

std::uint64_t ChainEntriesReached() { return gChainEntriesReached.load(); }

void WriteSheet(const QString &FileName, const QString &SheetName, const std::vector<QStringList> &Rows)
{
    const QString name = SheetName.isEmpty() ? QStringLiteral("Sheet1") : SheetName;
    CheckSheetName(name);
    if (SheetName.isEmpty() || !QFileInfo::exists(FileName)) {
        WriteWorkbook(FileName, {TSheetRows{name, Rows}});
        return;
    }
    // Memory that runs out is no fault of the file: the save is refused
    // with that reason, and the file stays as it was (it is written beside
    // and renamed over only when whole).
    try {
        TWorkbookCopy copy(FileName, name, Rows);
        copy.Save(FileName);
    } catch (const std::bad_alloc &) {
        throw EXlsError(QStringLiteral("Not enough memory to save the sheet \"%1\" into \"%2\"; the file was not "
                                       "changed")
                            .arg(name, FileName));
    }
}

} // namespace gridxls
