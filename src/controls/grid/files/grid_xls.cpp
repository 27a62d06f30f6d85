// Legacy binary workbooks: reading the sheet list and one sheet's cells,
// writing sheets of texts (see grid_xls.h).

#include "controls/grid/files/grid_xls.h"
#include "controls/grid/files/compound_file.h"
#include "controls/grid/files/grid_load_limits.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/formatsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace gridxls {

namespace {

// Record types.
enum : quint16 {
    rtFormula = 0x0006,
    rtEof = 0x000A,
    rtDateMode = 0x0022,
    rtFilePass = 0x002F,
    rtFont = 0x0031,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtCodePage = 0x0042,
    rtBoundSheet = 0x0085,
    rtMulRk = 0x00BD,
    rtRString = 0x00D6,
    rtXf = 0x00E0,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtDimension = 0x0200,
    rtNumber = 0x0203,
    rtLabel = 0x0204,
    rtBoolErr = 0x0205,
    rtString = 0x0207,
    rtWindow2 = 0x023E,
    rtRk = 0x027E,
    rtStyle = 0x0293,
    rtFormat = 0x041E,
    rtBof = 0x0809,
};

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kGlobals = 0x0005;
constexpr quint16 kWorksheet = 0x0010;
// The limit holds for the data without the four header bytes. The reader refuses a longer record,
// and the writer has to continue longer data in further records.
constexpr int kMaxRecordData = 8224;

quint16 U16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const uchar *p) { return qFromLittleEndian<quint32>(p); }
double F64(const uchar *p)
{
    // The bytes are assembled as an integer and then copied, because a record's data may start at
    // any address and a double must not be read through a cast pointer.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

[[noreturn]] void Damaged(const QString &why) { throw EXlsError(QStringLiteral("Damaged XLS file: ") + why); }

// One record: its type and data (inside the stream).
struct TRecord {
    // Data points into the stream and owns nothing, so a record is good only as long as the stream
    // stays alive and unchanged.
    quint16 Type = 0;
    const uchar *Data = nullptr;
    int Size = 0;
    qsizetype At = 0; // of its header in the stream
};

// The records of the stream from an offset on, each checked to lie whole
// inside the stream.
class TRecordCursor
{
public:
    // Only the address and size of the stream are kept. The byte array must outlive the cursor and
    // must not be changed while it is in use.
    TRecordCursor(const QByteArray &stream, qsizetype at)
        : FData(reinterpret_cast<const uchar *>(stream.constData())), FSize(stream.size()), FAt(at)
    {
    }
    // False at the end of the stream.
    bool Next(TRecord &r)
    {
        // Up to three bytes left over count as the end and not as damage. Whether the records were
        // complete is told by the EOF record, through NextOwn and Ended.
        if (FAt + 4 > FSize)
            return false;
        r.At = FAt;
        r.Type = U16(FData + FAt);
        r.Size = U16(FData + FAt + 2);
        if (r.Size > kMaxRecordData)
            Damaged(QStringLiteral("record of %1 bytes at offset %2").arg(r.Size).arg(FAt));
        if (FAt + 4 + r.Size > FSize)
            Damaged(QStringLiteral("the record at offset %1 runs past the end of the stream (truncated?)").arg(FAt));
        r.Data = FData + FAt + 4;
        FAt += 4 + r.Size;
        return true;
    }
    // The next record of the substream the cursor started in, passing over
    // the substreams embedded in it (charts on a sheet); false at that
    // substream's own EOF, which Ended() then tells from a stream cut short.
    bool NextOwn(TRecord &r)
    {
        // With a chart on a sheet, the chart's BOF raises the depth to 2 and its records are
        // passed over. Its EOF brings the depth back to 1, and the sheet's own EOF brings it to 0
        // and ends the walk. Without the count, the chart's EOF would end the sheet too early.
        while (Next(r)) {
            if (r.Type == rtBof) {
                ++FDepth;
            } else if (r.Type == rtEof) {
                if (--FDepth == 0) {
                    FEnded = true;
                    return false;
                }
            } else if (FDepth == 1) {
                return true;
            }
        }
        return false;
    }
    bool Ended() const { return FEnded; }
    // The data of the CONTINUE records that follow, consumed.
    void TakeContinues(std::vector<std::pair<const uchar *, int>> &pieces)
    {
        TRecord r;
        for (;;) {
            // The position is kept so that the first record of another type can be given back; the
            // caller's next read then finds it. The end of the stream simply ends the list.
            const qsizetype at = FAt;
            if (!Next(r))
                return;
            if (r.Type != rtContinue) {
                FAt = at;
                return;
            }
            pieces.emplace_back(r.Data, r.Size);
        }
    }

private:
    int FDepth = 1; // the BOF that opened the cursor's substream is read
    bool FEnded = false;
    const uchar *FData;
    qsizetype FSize;
    qsizetype FAt;
};

// Data that a record continues in CONTINUE records. Numbers and the parts of
// a string other than its characters run on across a boundary; characters
// that do start the next piece with a byte that says again whether they are
// one byte or two wide.
class TContinuedData
{
public:
    explicit TContinuedData(std::vector<std::pair<const uchar *, int>> pieces) : FPieces(std::move(pieces)) {}

    bool AtEnd()
    {
        Settle();
        return FPiece >= FPieces.size();
    }
    uchar Byte()
    {
        Settle();
        if (FPiece >= FPieces.size())
            Damaged(QStringLiteral("a string runs past the end of its record"));
        return FPieces[FPiece].first[FOff++];
    }
    quint16 Word()
    {
        // The low byte is read in a statement of its own. With both calls in one expression the
        // language would not fix which of them runs first.
        const quint16 lo = Byte();
        return quint16(lo | (quint16(Byte()) << 8));
    }
    quint32 Long()
    {
        const quint32 lo = Word();
        return lo | (quint32(Word()) << 16);
    }
    void Skip(quint64 n)
    {
        // The count is 64 bits wide because a string's extra data may claim almost 4 GB, to which
        // its rich-text runs are added. It is checked piece by piece and never added to an offset
        // as a whole.
        while (n > 0) {
            Settle();
            if (FPiece >= FPieces.size())
                Damaged(QStringLiteral("a string's extra data runs past the end of its record"));
            const quint64 step = std::min<quint64>(n, quint64(FPieces[FPiece].second - FOff));
            FOff += int(step);
            n -= step;
        }
    }
    void Chars(int count, bool wide, QString &out)
    {
        while (count > 0) {
            // This boundary is handled here and not by Settle, because the first byte of the new
            // piece is a width flag and not a character. The width may change on the way: six
            // characters of one byte may end a piece, and the other four follow a flag of 1 as
            // eight bytes.
            if (FPiece < FPieces.size() && FOff >= FPieces[FPiece].second) {
                ++FPiece;
                FOff = 0;
                if (FPiece >= FPieces.size() || FPieces[FPiece].second < 1)
                    Damaged(QStringLiteral("a string runs past the end of its record"));
                wide = (FPieces[FPiece].first[FOff++] & 1) != 0;
            }
            if (FPiece >= FPieces.size())
                Damaged(QStringLiteral("a string runs past the end of its record"));
            const uchar *p = FPieces[FPiece].first + FOff;
            const int left = FPieces[FPiece].second - FOff;
            // Takes what is left of this piece, counted in characters. A single byte left for a
            // wide character gives 0, which is refused below; otherwise the loop would never
            // advance.
            const int take = std::min(count, wide ? left / 2 : left);
            if (take == 0)
                Damaged(QStringLiteral("a string's character is split between two records"));
            if (wide) {
                for (int i = 0; i < take; ++i)
                    out += QChar(char16_t(U16(p + 2 * i)));
                FOff += 2 * take;
            } else {
                for (int i = 0; i < take; ++i)
                    out += QChar(char16_t(p[i]));
                FOff += take;
            }
            count -= take;
        }
    }
    // A string with its 16-bit length, flags and optional rich-text runs and
    // phonetic data (of which only the characters are kept).
    void RichString(QString &out)
    {
        // The counts of the extra data stand before the characters, but the data itself follows
        // them. It must be skipped to reach the next string: two rich-text runs and no phonetic
        // data make 8 bytes.
        const int count = Word();
        const uchar flags = Byte();
        const int runs = (flags & 0x08) ? Word() : 0;
        const quint32 ext = (flags & 0x04) ? Long() : 0;
        Chars(count, (flags & 0x01) != 0, out);
        Skip(quint64(runs) * 4 + ext);
    }

private:
    // Moves past a finished piece for the reads that run on across pieces.
    void Settle()
    {
        while (FPiece < FPieces.size() && FOff >= FPieces[FPiece].second) {
            ++FPiece;
            FOff = 0;
        }
    }
    // FOff may rest at the very end of a piece. The step to the next one is left to the following
    // read, since only that read knows whether a width flag comes first, as in Chars, or the data
    // simply runs on, as in Byte and Skip.
    std::vector<std::pair<const uchar *, int>> FPieces;
    size_t FPiece = 0;
    int FOff = 0;
};

// A string inside one record (no continuation): 8- or 16-bit length, flags,
// characters. False when it does not fit the record.
bool PlainString(const uchar *data, int size, int at, bool shortLength, QString &out)
{
    // The head is the length and one byte of flags, two or three bytes in all. Characters are
    // appended to `out`, so callers pass an empty string.
    const int head = shortLength ? 2 : 3;
    if (at + head > size)
        return false;
    const int count = shortLength ? data[at] : U16(data + at);
    const uchar flags = data[at + head - 1];
    const bool wide = flags & 0x01;
    at += head;
    if (flags & 0x08)
        at += 2; // rich-text runs: their count; the runs follow the characters
    if (flags & 0x04)
        at += 4;
    // The space for all characters is checked before the first is read, so the loop needs no test
    // of its own. A wide string of 10 characters needs 20 bytes from here.
    if (at + count * (wide ? 2 : 1) > size)
        return false;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out += QChar(char16_t(wide ? U16(data + at + 2 * i) : data[at + i]));
    return true;
}

double RkValue(quint32 rk)
{
    // Four bytes hold a number in one of two forms, marked by bit 1, and bit 0 asks for a division
    // by 100. 495 has both bits set: 495 >> 2 is 123, and the value 1.23. With both clear, the
    // bits are the upper half of a double: 0x3FF00000 is 1.0. The cast to a signed type keeps
    // negative integers negative.
    double v;
    if (rk & 0x02)
        v = double(qint32(rk) >> 2);
    else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

} // namespace

// ---- reading ------------------------------------------------------------------------------

bool IsLegacyWorkbookFile(const QString &FileName)
{
    // Judges by the first eight bytes of the content, whatever the name; a file that cannot be
    // opened is simply not a workbook.
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) && gridcfb::HasSignature(f.read(8));
}

bool IsLegacyWorkbookName(const QString &FileName)
{
    return FileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
}

TXlsWorkbook TXlsWorkbook::Open(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EXlsError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, f.errorString()));
    if (f.size() > gridcfb::MaxFileSize)
        throw EXlsError(QStringLiteral("\"%1\" is larger than a workbook may be (%2 bytes)")
                            .arg(FileName)
                            .arg(gridcfb::MaxFileSize));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EXlsError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, f.errorString()));
    // The size is tested again on what was read, because the file may have grown since the first
    // test.
    if (bytes.size() > gridcfb::MaxFileSize)
        throw EXlsError(QStringLiteral("\"%1\" is larger than a workbook may be").arg(FileName));
    return TXlsWorkbook(bytes);
}

TXlsWorkbook::TXlsWorkbook(const QByteArray &FileBytes)
{
    // Reads only the records that concern the whole workbook. The cells are left in FStream, and
    // each sheet's start is kept in FSheetAt for Read.
    const gridcfb::TCompoundFile file(FileBytes);
    if (!file.HasStream(QStringLiteral("Workbook"))) {
        if (file.HasStream(QStringLiteral("Book")))
            throw EXlsError(QStringLiteral("The workbook is older than Excel 97 (BIFF5); only Excel 97 and later "
                                           "workbooks are read"));
        throw EXlsError(QStringLiteral("The file holds no workbook"));
    }
    FStream = file.ReadStream(QStringLiteral("Workbook"));

    TRecordCursor cur(FStream, 0);
    TRecord r;
    if (!cur.Next(r) || r.Type != rtBof || r.Size < 4)
        Damaged(QStringLiteral("the workbook does not start with a BOF record"));
    if (U16(r.Data) != kBiff8 || U16(r.Data + 2) != kGlobals)
        throw EXlsError(QStringLiteral("Not an Excel 97 (BIFF8) workbook: version %1, type %2")
                            .arg(U16(r.Data), 4, 16, QLatin1Char('0'))
                            .arg(U16(r.Data + 2), 4, 16, QLatin1Char('0')));
    // Number formats and cell formats are gathered first and joined after the loop, so the order
    // in which their records come does not matter.
    std::map<int, QString> formats;
    std::vector<int> xfFormats;
    // The active tab counts every tab, also those that are no worksheets. A worksheet, a chart and
    // a worksheet give 0, -1, 1, so an active tab of 2 means worksheet 1.
    std::vector<int> sheetOfTab; // every sheet tab → worksheet index or -1
    int activeTab = -1;
    while (cur.NextOwn(r)) {
        switch (r.Type) {
        case rtFilePass:
            throw EXlsError(QStringLiteral("The workbook is protected by a password"));
        case rtDateMode:
            if (r.Size >= 2)
                FDate1904 = U16(r.Data) == 1;
            break;
        case rtWindow1:
            // Only the first WINDOW1 record counts, when the workbook has several windows.
            if (r.Size >= 12 && activeTab < 0)
                activeTab = U16(r.Data + 10);
            break;
        case rtFormat: {
            QString code;
            if (r.Size < 2 || !PlainString(r.Data, r.Size, 2, false, code))
                Damaged(QStringLiteral("a FORMAT record is cut short"));
            formats[U16(r.Data)] = code;
            break;
        }
        case rtXf:
            if (r.Size < 4)
                Damaged(QStringLiteral("an XF record is cut short"));
            // Cells name their format by its position among these records, so each must be added,
            // in the order of the file.
            xfFormats.push_back(U16(r.Data + 2));
            break;
        case rtBoundSheet: {
            QString name;
            if (r.Size < 6 || !PlainString(r.Data, r.Size, 6, true, name))
                Damaged(QStringLiteral("a BOUNDSHEET record is cut short"));
            const quint32 at = U32(r.Data);
            const quint8 type = r.Data[5];
            if (type != 0) {
                sheetOfTab.push_back(-1);
                break;
            }
            // Only the offset is checked here. Whether a worksheet really starts there is tested
            // when the sheet is read, so one bad sheet does not keep the others from being opened.
            if (qint64(at) >= FStream.size())
                Damaged(QStringLiteral("the sheet \"%1\" lies beyond the end of the stream").arg(name));
            sheetOfTab.push_back(int(FSheetNames.size()));
            FSheetNames << name;
            FSheetAt.push_back(at);
            break;
        }
        case rtSst: {
            if (r.Size < 8)
                Damaged(QStringLiteral("the SST record is cut short"));
            // The first eight bytes hold two counts, the second of them the number of different
            // strings. The strings follow, often across many CONTINUE records, which are all
            // collected before the first string is read.
            std::vector<std::pair<const uchar *, int>> pieces{{r.Data + 8, r.Size - 8}};
            cur.TakeContinues(pieces);
            const quint32 unique = U32(r.Data + 4);
            qint64 bytes = 0;
            for (const auto &p : pieces)
                bytes += p.second;
            // Every string takes three bytes at least: the count cannot ask
            // for more room than the record has.
            FShared.reserve(size_t(std::min<qint64>(unique, bytes / 3)));
            FSharedTexts.reserve(qsizetype(bytes));
            TContinuedData d(std::move(pieces));
            // The count is an upper limit: reading also stops when the data ends. A cell that asks
            // for a string beyond those read is refused in Read.
            for (quint32 i = 0; i < unique && !d.AtEnd(); ++i) {
                // All strings share one text, and each is kept as a position and a length.
                // Positions stay right when the text grows and moves, which pointers or views
                // would not.
                const qsizetype at = FSharedTexts.size();
                d.RichString(FSharedTexts);
                FShared.emplace_back(at, FSharedTexts.size() - at);
            }
            break;
        }
        default:
            break;
        }
    }
    if (!cur.Ended())
        Damaged(QStringLiteral("the workbook's global records end without an EOF record (truncated?)"));
    FDateXf.reserve(xfFormats.size());
    for (int id : xfFormats) {
        // A format without a FORMAT record of its own has no code here, so it is judged by its
        // number.
        const auto it = formats.find(id);
        FDateXf.push_back(gridxlsx::IsDateFormat(id, it == formats.end() ? QString() : it->second));
    }
    // Falls back to the first worksheet when the active tab is missing, out of range or no
    // worksheet.
    FActive = (activeTab >= 0 && activeTab < int(sheetOfTab.size()) && sheetOfTab[size_t(activeTab)] >= 0)
                  ? sheetOfTab[size_t(activeTab)]
                  : 0;
}

int TXlsWorkbook::FindSheet(const QString &Name) const
{
    // Searched from the end, so the last of several sheets with the same name is found, as in
    // WriteSheet.
    for (int i = int(FSheetNames.size()) - 1; i >= 0; --i)
        if (FSheetNames[i] == Name)
            return i;
    return -1;
}

gridxlsx::TSheetCells TXlsWorkbook::ReadSheet(int Index) const { return Read(Index, nullptr); }

std::vector<TSheetValue> TXlsWorkbook::ReadSheetValues(int Index) const
{
    std::vector<TSheetValue> values;
    Read(Index, &values);
    return values;
}

gridxlsx::TSheetCells TXlsWorkbook::Read(int Index, std::vector<TSheetValue> *Values) const
{
    using TKind = TSheetValue::TKind;
    if (Index < 0 || Index >= FSheetNames.size())
        throw EXlsError(QStringLiteral("The workbook has no sheet %1").arg(Index + 1));
    const QString &sheetName = FSheetNames[Index];
    // `out` collects the texts to show. When the caller wants values, `keep` records the same
    // cells with their kinds, so both come from one pass and cannot disagree.
    gridxlsx::TSheetCells out;
    // A shared string is held once in the sheet's texts, however many cells
    // show it.
    std::vector<qsizetype> sharedAt(FShared.size(), -1);
    qint64 chars = 0;
    const auto keep = [&](int row, int col, TKind kind, double v, QStringView text) {
        if (Values)
            Values->push_back({row, col, kind, v, text.toString()});
    };
    // The column is tested before anything is stored. Cells taken from a MULRK record need this
    // too, since their columns are counted up and not read from the file.
    const auto addText = [&](int row, int col, QStringView text) {
        if (col > gridxlsx::MaxSheetCols)
            Damaged(QStringLiteral("a cell of \"%1\" lies in column %2").arg(sheetName).arg(col));
        chars += text.size();
        out.Add(row, col, text);
    };
    const auto addString = [&](int row, int col, QStringView text) {
        addText(row, col, text);
        keep(row, col, TKind::Text, 0, text);
    };
    const auto addBool = [&](int row, int col, bool v) {
        addText(row, col, v ? QStringView(u"True") : QStringView(u"False"));
        keep(row, col, TKind::Bool, v ? 1 : 0, {});
    };
    const auto addNumber = [&](int row, int col, int xf, double v) {
        // A double read from the file may be an infinity or not a number at all, which neither the
        // text nor the date conversion below should be given.
        if (!std::isfinite(v))
            Damaged(QStringLiteral("a cell of \"%1\" holds no number").arg(sheetName));
        // A format number beyond the table counts as no date instead of as damage.
        const bool date = xf >= 0 && size_t(xf) < FDateXf.size() && FDateXf[size_t(xf)];
        addText(row, col, date ? gridxlsx::DateText(v, FDate1904) : FloatToStr(v));
        // Values hold dates in the 1900 system whatever the workbook uses. Day 0 of the 1904
        // system, 1 January 1904, is day 1462 there. WorkbookStream declares the 1900 system, so
        // values carried to a new workbook need this shift; the text was made from the unshifted
        // number and the flag.
        keep(row, col, date ? TKind::Date : TKind::Number, date && FDate1904 ? v + 1462 : v, {});
    };
    const auto touch = [&](int row, int col) {
        if (col > gridxlsx::MaxSheetCols)
            Damaged(QStringLiteral("a cell of \"%1\" lies in column %2").arg(sheetName).arg(col));
        out.Touch(row, col);
    };
    // An error has no text among the sheet's cells; its code goes only into the values, from which
    // it can be written again.
    const auto addError = [&](int row, int col, int code) {
        touch(row, col);
        keep(row, col, TKind::Error, code, {});
    };

    TRecordCursor cur(FStream, qsizetype(FSheetAt[size_t(Index)]));
    TRecord r;
    if (!cur.Next(r) || r.Type != rtBof || r.Size < 4 || U16(r.Data + 2) != kWorksheet)
        Damaged(QStringLiteral("the sheet \"%1\" does not start with a worksheet BOF record").arg(sheetName));
    // A formula whose text result follows in a STRING record.
    bool pending = false;
    // Needed because the formula and its text come as two records, and the STRING record does not
    // say which cell it belongs to.
    int pendingRow = 0, pendingCol = 0;
    while (cur.NextOwn(r)) {
        const uchar *d = r.Data;
        // Every cell record starts with its row, column and format.
        const bool isCell = r.Type == rtFormula || r.Type == rtLabelSst || r.Type == rtLabel ||
                            r.Type == rtRString || r.Type == rtNumber || r.Type == rtRk || r.Type == rtBoolErr ||
                            r.Type == rtMulRk;
        if (isCell) {
            if (r.Size < 6)
                Damaged(QStringLiteral("a cell record of \"%1\" is cut short").arg(sheetName));
            // The next cell shows that the text is not coming. The formula's cell is then treated
            // as one without text, and a later stray STRING record cannot land in it.
            if (pending)
                touch(pendingRow, pendingCol); // its STRING never came
            pending = false;
        }
        // Rows and columns are counted from 0 in the file and from 1 in the result. They stay 0
        // for records that are no cells, whose branches do not use them.
        const int row = isCell ? U16(d) + 1 : 0, col = isCell ? U16(d + 2) + 1 : 0, xf = isCell ? U16(d + 4) : 0;
        switch (r.Type) {
        case rtDimension: {
            if (r.Size < 12)
                Damaged(QStringLiteral("the DIMENSION record of \"%1\" is cut short").arg(sheetName));
            // The ends lie one past the last row and column: rows 0 to 10 and columns 0 to 3 claim
            // 10 by 3 cells. This refuses a huge sheet before its cells are read, but the claim
            // may be too small, so the range really used is checked again after the loop.
            const quint32 firstRow = U32(d), endRow = U32(d + 4);
            const quint16 firstCol = U16(d + 8), endCol = U16(d + 10);
            const qint64 rows = qint64(endRow) - firstRow, cols = qint64(endCol) - firstCol;
            if (rows < 0 || cols < 0 || endRow > quint32(MaxSheetRows) || endCol > gridxlsx::MaxSheetCols ||
                !gridload::FitsGrid(cols, rows))
                throw EXlsError(QStringLiteral("The sheet \"%1\" claims %2 x %3 cells, more than a grid loads")
                                    .arg(sheetName)
                                    .arg(cols)
                                    .arg(rows));
            break;
        }
        case rtLabelSst: {
            if (r.Size < 10)
                Damaged(QStringLiteral("a LABELSST record of \"%1\" is cut short").arg(sheetName));
            const quint32 i = U32(d + 6);
            if (i >= FShared.size())
                throw Exception(QStringLiteral("Incorrect XLS file"));
            const auto [at, size] = FShared[i];
            if (size == 0) {
                touch(row, col);
                break;
            }
            // This branch stores the cell itself and not through addText, in order to share the
            // text. It therefore has to test the column and count the characters on its own.
            if (col > gridxlsx::MaxSheetCols)
                Damaged(QStringLiteral("a cell of \"%1\" lies in column %2").arg(sheetName).arg(col));
            // The first cell that shows a string copies it into the sheet's texts; later ones
            // reuse that position. For 1000 cells showing a string of 20 characters, 20 are stored
            // and 20000 are counted.
            if (sharedAt[i] < 0) {
                sharedAt[i] = out.Texts.size();
                out.Texts += QStringView(FSharedTexts).mid(at, size);
            }
            out.Touch(row, col);
            out.Cells.push_back({row, col, sharedAt[i], size});
            chars += size;
            keep(row, col, TKind::Text, 0, QStringView(FSharedTexts).mid(at, size));
            break;
        }
        case rtLabel:
        case rtRString: {
            QString text;
            if (!PlainString(d, r.Size, 6, false, text))
                Damaged(QStringLiteral("a LABEL record of \"%1\" is cut short").arg(sheetName));
            if (text.isEmpty())
                touch(row, col);
            else
                addString(row, col, text);
            break;
        }
        case rtNumber:
            if (r.Size < 14)
                Damaged(QStringLiteral("a NUMBER record of \"%1\" is cut short").arg(sheetName));
            addNumber(row, col, xf, F64(d + 6));
            break;
        case rtRk:
            if (r.Size < 10)
                Damaged(QStringLiteral("an RK record of \"%1\" is cut short").arg(sheetName));
            addNumber(row, col, xf, RkValue(U32(d + 6)));
            break;
        case rtMulRk: {
            // Row, first column, then six bytes per cell, then the last column.
            const int n = (r.Size - 6) / 6;
            // Three cells in the third to fifth column take 4 + 18 + 2 = 24 bytes, so n is 3. The
            // file gives 2 as the first column and 4 as the last, and 4 + 1 - 3 + 1 is 3 as well.
            // The test keeps the loop below inside the record.
            if (r.Size < 12 || (r.Size - 6) % 6 != 0 || U16(d + r.Size - 2) + 1 - col + 1 != n)
                Damaged(QStringLiteral("a MULRK record of \"%1\" is malformed").arg(sheetName));
            for (int k = 0; k < n; ++k)
                addNumber(row, col + k, U16(d + 4 + 6 * k), RkValue(U32(d + 6 + 6 * k)));
            break;
        }
        case rtBoolErr:
            if (r.Size < 8)
                Damaged(QStringLiteral("a BOOLERR record of \"%1\" is cut short").arg(sheetName));
            // The byte at 7 tells what the byte at 6 is: 0 makes it a truth value, anything else
            // an error code.
            if (d[7] == 0)
                addBool(row, col, d[6] != 0);
            else
                addError(row, col, d[6]);
            break;
        case rtFormula: {
            if (r.Size < 20)
                Damaged(QStringLiteral("a FORMULA record of \"%1\" is cut short").arg(sheetName));
            // The stored result takes eight bytes from 6 on. A double whose top 16 bits are all
            // set is not a number, so this pattern can mark the other kinds of result, with the
            // kind at 6 and its value at 8. The formula itself is not read.
            if (U16(d + 12) != 0xFFFF) {
                addNumber(row, col, xf, F64(d + 6));
                break;
            }
            switch (d[6]) {
            case 0: // the text follows in a STRING record
                pending = true;
                pendingRow = row;
                pendingCol = col;
                break;
            case 1:
                addBool(row, col, d[8] != 0);
                break;
            case 2:
                addError(row, col, d[8]);
                break;
            default: // an empty text
                touch(row, col);
                break;
            }
            break;
        }
        case rtString: {
            std::vector<std::pair<const uchar *, int>> pieces{{d, r.Size}};
            cur.TakeContinues(pieces);
            // Without a waiting formula the text has no cell to go to and is passed over, together
            // with its CONTINUE records.
            if (!pending)
                break;
            pending = false;
            TContinuedData data(std::move(pieces));
            QString text;
            const int count = data.Word();
            const uchar flags = data.Byte();
            data.Chars(count, (flags & 0x01) != 0, text);
            if (text.isEmpty())
                touch(pendingRow, pendingCol);
            else
                addString(pendingRow, pendingCol, text);
            break;
        }
        default:
            break;
        }
        // Tested after each record, so the texts can pass the limit by no more than one record's
        // cells before the sheet is refused.
        if (chars > MaxLoadChars)
            throw EXlsError(QStringLiteral("The sheet \"%1\" holds more than %2 characters, more than a grid loads")
                                .arg(sheetName)
                                .arg(MaxLoadChars));
    }
    if (!cur.Ended())
        Damaged(QStringLiteral("the sheet \"%1\" ends without an EOF record (truncated?)").arg(sheetName));
    // A formula that is the sheet's last cell has no later cell record to settle it.
    if (pending)
        touch(pendingRow, pendingCol);
    const gridxlsx::TRangeAddress &u = out.Used;
    // Checks the cells found and not the size claimed, which may be absent. The whole rectangle
    // counts: one cell in the first row and column and one in row 65536, column 256 span 16777216
    // cells, which still fits.
    if (!out.Empty && !gridload::FitsGrid(u.LastCol - u.FirstCol + 1, u.LastRow - u.FirstRow + 1))
        throw EXlsError(QStringLiteral("The sheet \"%1\" spans %2 x %3 cells, more than a grid loads")
                            .arg(sheetName)
                            .arg(u.LastCol - u.FirstCol + 1)
                            .arg(u.LastRow - u.FirstRow + 1));
    return out;
}

// ---- writing ------------------------------------------------------------------------------

namespace {

// A plain decimal number a spreadsheet would also read as one (the local
// decimal separator, at most 15 digits, no leading zero it would lose).
bool PlainNumber(const QString &text, double &value)
{
    // With a comma as separator "-12,5" becomes "-12.5" in the buffer and is read as a number.
    // "007", "12,", "+5" and "1e3" stay texts, as their look would be lost or they are no plain
    // decimals.
    const QChar sep = FormatSettings().DecimalSeparator;
    const qsizetype n = text.size();
    // The limit of 24 characters keeps the copy inside the buffer of 32, as each character gives
    // one byte.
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
    // A double keeps 15 decimal digits exactly. A longer number, such as an account number of 16
    // digits, could come back changed and is therefore written as text.
    if (i != n || digits > 15)
        return false;
    return std::from_chars(buf, buf + len, value).ec == std::errc();
}

void AddU16(QByteArray &b, quint16 v)
{
    const char c[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(c, 2);
}
void AddU32(QByteArray &b, quint32 v)
{
    AddU16(b, quint16(v & 0xFFFF));
    AddU16(b, quint16(v >> 16));
}
void AddF64(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    AddU32(b, quint32(bits & 0xFFFFFFFFu));
    AddU32(b, quint32(bits >> 32));
}

void AddRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    // The size field has 16 bits and the reader refuses anything above this limit, so a caller
    // with more data must split it first, as AddSharedStrings does.
    Q_ASSERT(data.size() <= kMaxRecordData);
    AddU16(out, type);
    AddU16(out, quint16(data.size()));
    out += data;
}

bool Wide(QStringView s)
{
    // One character above 0xFF makes the whole string two bytes wide. Without one, the low byte of
    // each character is enough, and the reader widens it again.
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

void AddChars(QByteArray &b, QStringView s, bool wide)
{
    for (QChar c : s) {
        if (wide)
            AddU16(b, c.unicode());
        else
            b += char(c.unicode());
    }
}

void CheckSheetName(const QString &name)
{
    if (!gridxlsx::IsSheetName(name))
        throw EXlsError(QStringLiteral("\"%1\" cannot name a worksheet").arg(name));
}

QByteArray BofRecord(quint16 type)
{
    // The reader tests the first two values, the version and the kind of substream, before it
    // reads on.
    QByteArray b;
    AddU16(b, kBiff8);
    AddU16(b, type);
    AddU16(b, 0x0DBB); // build
    AddU16(b, 0x07CC); // year
    AddU32(b, 0);
    AddU32(b, 0x06); // lowest version that may read the file
    return b;
}

// The shared string table: the SST record and as many CONTINUE records as it
// needs. A string's head never splits; its characters may, and the piece in
// the next record starts with the width flag again.
void AddSharedStrings(QByteArray &out, const QStringList &strings, quint32 total)
{
    QByteArray rec;
    quint16 type = rtSst;
    AddU32(rec, total);
    AddU32(rec, quint32(strings.size()));
    // The first record written is the SST, and all later ones continue it. The type changes only
    // after a record is out, so a short table stays a single SST record.
    const auto flush = [&] {
        AddRecord(out, type, rec);
        rec.clear();
        type = rtContinue;
    };
    for (const QString &s : strings) {
        const bool wide = Wide(s);
        const int unit = wide ? 2 : 1;
        // The three bytes of the head and at least one character must fit together. With 8220
        // bytes used, a narrow string needs 4 more and just fits; a wide one needs 5 and starts in
        // the next record.
        if (rec.size() + 3 + (s.isEmpty() ? 0 : unit) > kMaxRecordData)
            flush();
        AddU16(rec, quint16(s.size()));
        rec += char(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            // The division rounds down, so a wide character is never split: an odd byte at the end
            // stays unused. After a flush the width flag takes one byte, which leaves room for
            // 8223 narrow or 4111 wide characters.
            qsizetype room = (kMaxRecordData - rec.size()) / unit;
            if (room == 0) {
                flush();
                rec += char(wide ? 1 : 0);
                room = (kMaxRecordData - 1) / unit;
            }
            const qsizetype take = std::min(room, s.size() - done);
            AddChars(rec, QStringView(s).mid(done, take), wide);
            done += take;
        }
    }
    // The last piece is still in the buffer. This also writes the table when there are no strings,
    // as a record with just its two counts.
    AddRecord(out, type, rec);
}

QByteArray WorkbookStream(const std::vector<TSheetRows> &sheets)
{
    // Every text cell shows a shared string; numbers are NUMBER cells.
    QStringList strings;
    QHash<QString, quint32> index;
    quint32 total = 0;
    enum class TOut { String, Number, Date, DateTime, Time, Bool, Error };
    struct TCell {
        quint16 Row, Col;
        TOut Kind;
        double Value;
        quint32 String;
    };
    // All cells are gathered before a byte is written, because the string table stands in the
    // global records, ahead of the sheets whose cells point into it. It also means that a cell
    // beyond the limits is refused first.
    std::vector<std::vector<TCell>> cells(sheets.size());
    for (size_t k = 0; k < sheets.size(); ++k) {
        const TSheetRows &sh = sheets[k];
        CheckSheetName(sh.Name);
        // Takes one cell (0-based), checked against the format's limits.
        const auto add = [&](qint64 r, qint64 c, TOut kind, double value, const QString &text) {
            // Both limits are tested before the casts to 16 bits below, which would otherwise wrap
            // a position that is too large round to a wrong cell.
            if (r >= MaxSheetRows)
                throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 rows; a .xls worksheet holds at most %3")
                                    .arg(sh.Name)
                                    .arg(r + 1)
                                    .arg(MaxSheetRows));
            if (c >= MaxSheetCols)
                throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 columns; a .xls worksheet holds at most %3")
                                    .arg(sh.Name)
                                    .arg(c + 1)
                                    .arg(MaxSheetCols));
            TCell cell{quint16(r), quint16(c), kind, value, 0};
            if (kind == TOut::String) {
                if (text.size() > MaxCellText)
                    throw EXlsError(QStringLiteral("A cell of the sheet \"%1\" holds %2 characters; a .xls cell "
                                                   "holds at most %3")
                                        .arg(sh.Name)
                                        .arg(text.size())
                                        .arg(MaxCellText));
                // Equal texts share one entry, and the cell keeps its number. `total` counts the
                // cells showing strings and strings.size() the different ones: three cells with
                // "yes", "no", "yes" give 3 and 2.
                const auto it = index.constFind(text);
                if (it != index.constEnd())
                    cell.String = it.value();
                else {
                    cell.String = quint32(strings.size());
                    index.insert(text, cell.String);
                    strings << text;
                }
                ++total;
            }
            cells[k].push_back(cell);
        };
        if (sh.Carried) {
            for (const TSheetValue &v : sh.Values) {
                TOut kind = TOut::String;
                switch (v.Kind) {
                case TSheetValue::TKind::Text: kind = TOut::String; break;
                case TSheetValue::TKind::Number: kind = TOut::Number; break;
                case TSheetValue::TKind::Date:
                    // The value chooses the date format, since the cell's old one is not carried:
                    // 0.5 is a time, 45000 a date and 45000.5 a date with a time.
                    kind = v.Value < 1 ? TOut::Time : v.Value == std::floor(v.Value) ? TOut::Date : TOut::DateTime;
                    break;
                case TSheetValue::TKind::Bool: kind = TOut::Bool; break;
                case TSheetValue::TKind::Error: kind = TOut::Error; break;
                }
                add(v.Row - 1, v.Col - 1, kind, v.Value, v.Text);
            }
            continue;
        }
        // `add` sees only cells that hold something, so rows of empty cells beyond the limit would
        // pass it unnoticed. This test counts them too.
        if (sh.Rows.size() > size_t(MaxSheetRows))
            throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 rows; a .xls worksheet holds at most %3")
                                .arg(sh.Name)
                                .arg(sh.Rows.size())
                                .arg(MaxSheetRows));
        for (size_t r = 0; r < sh.Rows.size(); ++r) {
            const QStringList &row = sh.Rows[r];
            for (qsizetype c = 0; c < row.size(); ++c) {
                QString text = row[c];
                // A line break inside a cell is a line feed alone, so "a\r\nb" becomes "a\nb". A
                // text of carriage returns only ends up empty and is skipped below.
                if (text.contains(QLatin1Char('\r')))
                    text.remove(QLatin1Char('\r'));
                if (text.isEmpty())
                    continue;
                double value = 0;
                if (PlainNumber(text, value))
                    add(qint64(r), c, TOut::Number, value, QString());
                else
                    add(qint64(r), c, TOut::String, 0, text);
            }
        }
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
        // The sixth value, at offset 10, is the active tab, which the reader takes from the same
        // place. It is 0, the first sheet, and matches the one selected in its WINDOW2 record.
        for (quint16 v : {quint16(0), quint16(0), quint16(0x3000), quint16(0x2000), quint16(0x0038), quint16(0),
                          quint16(0), quint16(1), quint16(0x0258)})
            AddU16(b, v);
        AddRecord(globals, rtWindow1, b);
    }
    {
        QByteArray b;
        // 0 means the 1900 system, the one in which dates come from ReadSheetValues. With 1 here,
        // every carried date would move by 1462 days.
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
    static const unsigned char cellXf[20] = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0,
                                             0, 0, 0, 0, 0,    0,    0,    0, 0xC0, 0x20};
    // The position of these records is the number by which cells refer to them: 0 to 14 here, then
    // 15 for plain cells and 16 to 18 for dates. Adding or moving one changes the numbers used
    // further down.
    for (int i = 0; i < 15; ++i)
        AddRecord(globals, rtXf, QByteArray(reinterpret_cast<const char *>(styleXf), 20));
    AddRecord(globals, rtXf, QByteArray(reinterpret_cast<const char *>(cellXf), 20));
    // 16 to 18: dates, dates with a time, and times, in built-in formats.
    for (quint16 format : {quint16(14), quint16(22), quint16(21)}) {
        QByteArray xf(reinterpret_cast<const char *>(cellXf), 20);
        // The number of the format stands at offset 2 of the record, where the reader also takes
        // it from.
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
    // Where each sheet's offset is to be filled in. The field opens the record's data, four bytes
    // after its header: a record added when the globals hold 900 bytes has it at 904.
    std::vector<qsizetype> boundAt;
    for (const TSheetRows &sh : sheets) {
        QByteArray b;
        AddU32(b, 0); // the sheet's offset, set below
        b += char(0);
        b += char(0);
        // The length of a sheet's name takes a single byte, unlike that of a cell's text; the
        // reader asks PlainString for the short form here.
        b += char(sh.Name.size());
        const bool wide = Wide(sh.Name);
        b += char(wide ? 1 : 0);
        AddChars(b, sh.Name, wide);
        boundAt.push_back(globals.size() + 4);
        AddRecord(globals, rtBoundSheet, b);
    }
    AddSharedStrings(globals, strings, total);
    AddRecord(globals, rtEof, {});

    QByteArray stream = globals;
    for (size_t k = 0; k < sheets.size(); ++k) {
        // The sheet is appended at the end, so the stream's present size is where its BOF will
        // lie. The globals form the start of the stream and do not move, so the noted positions
        // still hold.
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + boundAt[k]);
        QByteArray s;
        AddRecord(s, rtBof, BofRecord(kWorksheet));
        {
            quint32 rows = 0;
            quint16 cols = 0;
            // The ends are written one past the last cell, as the reader expects. A sheet without
            // cells gets 0 for both.
            for (const TCell &c : cells[k]) {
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
        for (const TCell &c : cells[k]) {
            QByteArray b;
            AddU16(b, c.Row);
            AddU16(b, c.Col);
            switch (c.Kind) {
            case TOut::String:
                AddU16(b, 15);
                AddU32(b, c.String);
                AddRecord(s, rtLabelSst, b);
                break;
            case TOut::Number:
            case TOut::Date:
            case TOut::DateTime:
            case TOut::Time:
                AddU16(b, c.Kind == TOut::Number ? 15 : c.Kind == TOut::Date ? 16 : c.Kind == TOut::DateTime ? 17 : 18);
                AddF64(b, c.Value);
                AddRecord(s, rtNumber, b);
                break;
            case TOut::Bool:
            case TOut::Error:
                AddU16(b, 15);
                // The value or error code comes first and the flag telling them apart second, the
                // order in which Read takes them from 6 and 7.
                b += char(int(c.Value));
                b += char(c.Kind == TOut::Error ? 1 : 0);
                AddRecord(s, rtBoolErr, b);
                break;
            }
        }
        {
            QByteArray b;
            // Grid lines, headers, zeros, outline symbols, default colours;
            // the first sheet selected and shown.
            AddU16(b, k == 0 ? 0x06B6 : 0x00B6);
            AddU16(b, 0);
            AddU16(b, 0);
            AddU32(b, 64);
            AddU16(b, 0);
            AddU16(b, 0);
            AddU32(b, 0);
            AddRecord(s, rtWindow2, b);
        }
        AddRecord(s, rtEof, {});
        stream += s;
    }
    return stream;
}

} // namespace

void WriteWorkbook(const QString &FileName, const std::vector<TSheetRows> &Sheets)
{
    if (Sheets.empty())
        throw EXlsError(QStringLiteral("A workbook needs at least one sheet"));
    // The whole workbook is built in memory before the target is opened, so a bad name, too many
    // rows or a text that is too long is reported with the old file untouched.
    const QByteArray file = gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), WorkbookStream(Sheets)}});
    // Written beside the target and renamed over it when whole: a failure
    // leaves the old file as it was.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size() || !f.commit())
        throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, f.errorString()));
}

void WriteSheet(const QString &FileName, const QString &SheetName, const std::vector<QStringList> &Rows)
{
    // Without a name the workbook is written anew with this one sheet, and the sheets of an
    // existing file are not read. With a name the others are carried over.
    const QString name = SheetName.isEmpty() ? QStringLiteral("Sheet1") : SheetName;
    CheckSheetName(name);
    std::vector<TSheetRows> sheets;
    if (!SheetName.isEmpty() && QFileInfo::exists(FileName)) {
        // The other sheets are read whole first: a workbook that cannot be
        // read is refused and stays as it was.
        const TXlsWorkbook book = TXlsWorkbook::Open(FileName);
        for (int i = 0; i < book.SheetNames().size(); ++i) {
            // Carried sheets go by their values and not by their texts, so dates, truth values and
            // errors keep their kinds, and a text that looks like a number stays a text. A formula
            // is carried as its stored result.
            TSheetRows sh{book.SheetNames()[i], {}, true, book.ReadSheetValues(i)};
            sheets.push_back(std::move(sh));
        }
    }
    const int found = [&] {
        for (int i = int(sheets.size()) - 1; i >= 0; --i)
            if (sheets[size_t(i)].Name == name)
                return i;
        return -1;
    }();
    // A sheet of that name is replaced where it stands, which keeps the order of the tabs; a new
    // one goes to the end.
    if (found >= 0)
        sheets[size_t(found)] = TSheetRows{name, Rows, false, {}};
    else
        sheets.push_back(TSheetRows{name, Rows, false, {}});
    WriteWorkbook(FileName, sheets);
}

} // namespace gridxls
