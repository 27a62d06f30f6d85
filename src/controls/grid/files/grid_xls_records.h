#pragma once

// The records of a legacy workbook's stream, as the reader and the writer of
// grid_xls.h walk them: record types, a cursor that checks each record lies
// whole inside the stream, and data that runs on in CONTINUE records.
// Internal to those two files.

#include "controls/grid/files/compound_file.h"
#include "controls/grid/files/grid_xls.h"

#include <QString>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace gridxls::records {

// Record types.
enum : quint16 {
    rtFormula = 0x0006,
    rtEof = 0x000A,
    rtExternSheet = 0x0017,
    rtNote = 0x001C,
    rtDateMode = 0x0022,
    rtFilePass = 0x002F,
    rtFont = 0x0031,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtCodePage = 0x0042,
    rtDefColWidth = 0x0055,
    rtObj = 0x005D,
    rtColInfo = 0x007D,
    rtWsBool = 0x0081,
    rtBoundSheet = 0x0085,
    rtSxView = 0x00B0,
    rtMulRk = 0x00BD,
    rtMulBlank = 0x00BE,
    rtRString = 0x00D6,
    rtDbCell = 0x00D7,
    rtXf = 0x00E0,
    rtMergedCells = 0x00E5,
    rtMsoDrawing = 0x00EC,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtExtSst = 0x00FF,
    rtSupBook = 0x01AE,
    rtDimension = 0x0200,
    rtBlank = 0x0201,
    rtNumber = 0x0203,
    rtLabel = 0x0204,
    rtBoolErr = 0x0205,
    rtString = 0x0207,
    rtRow = 0x0208,
    rtIndex = 0x020B,
    rtArray = 0x0221,
    rtTable = 0x0236,
    rtWindow2 = 0x023E,
    rtRk = 0x027E,
    rtStyle = 0x0293,
    // The number FORMULA records had in Excel 4; some writers still give it
    // to the formulas of Excel 97 workbooks, whose records it then holds.
    rtFormulaOld = 0x0406,
    rtFormat = 0x041E,
    rtShrFmla = 0x04BC,
    rtBof = 0x0809,
};

inline constexpr quint16 kBiff8 = 0x0600;
inline constexpr quint16 kGlobals = 0x0005;
inline constexpr quint16 kWorksheet = 0x0010;
inline constexpr int kMaxRecordData = 8224;
// The most cell formats a workbook of the format may hold.
inline constexpr int kMaxXf = 4050;

inline quint16 U16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 U32(const uchar *p) { return qFromLittleEndian<quint32>(p); }

[[noreturn]] inline void Damaged(const QString &why) { throw EXlsError(QStringLiteral("Damaged XLS file: ") + why); }
// The refusal the grid has always given for a cell that shows a shared
// string the table does not hold, with the reason behind it.
[[noreturn]] inline void Incorrect(const QString &why) { throw EXlsError(QStringLiteral("Incorrect XLS file: ") + why); }

// One record: its type and data (in the cursor's buffer, until its next read).
struct TRecord {
    quint16 Type = 0;
    const uchar *Data = nullptr;
    int Size = 0;
    quint64 At = 0; // of its header in the stream
};

// The records of the stream from an offset on, each checked to lie whole
// inside the stream. The stream is read a window at a time; a record's data
// is copied into the cursor's own buffer.
class TRecordCursor
{
public:
    TRecordCursor(gridcfb::TStream &stream, quint64 at) : FStream(stream), FAt(at) {}
    // False at the end of the stream.
    bool Next(TRecord &r)
    {
        const quint64 size = FStream.Size();
        if (FAt > size || size - FAt < 4)
            return false;
        uchar head[4];
        FStream.Read(FAt, reinterpret_cast<char *>(head), 4);
        r.At = FAt;
        r.Type = U16(head);
        r.Size = U16(head + 2);
        if (r.Size > kMaxRecordData)
            Damaged(QStringLiteral("record of %1 bytes at offset %2").arg(r.Size).arg(FAt));
        if (size - FAt - 4 < quint64(r.Size))
            Damaged(QStringLiteral("the record at offset %1 runs past the end of the stream (truncated?)").arg(FAt));
        FStream.Read(FAt + 4, reinterpret_cast<char *>(FData.data()), r.Size);
        r.Data = FData.data();
        FAt += 4 + quint64(r.Size);
        return true;
    }
    // The next record of the substream the cursor started in, passing over
    // the substreams embedded in it (charts on a sheet); false at that
    // substream's own EOF, which Ended() then tells from a stream cut short.
    bool NextOwn(TRecord &r)
    {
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
    // How deep in embedded substreams the last record lies (1: the cursor's own).
    int Depth() const { return FDepth; }
    // The next record when it is a CONTINUE; otherwise false, and the record
    // stays unread.
    bool NextContinue(TRecord &r)
    {
        const quint64 at = FAt;
        if (!Next(r))
            return false;
        if (r.Type != rtContinue) {
            FAt = at;
            return false;
        }
        return true;
    }
    quint64 Position() const { return FAt; }

private:
    gridcfb::TStream &FStream;
    quint64 FAt;
    int FDepth = 1; // the BOF that opened the cursor's substream is read
    bool FEnded = false;
    std::array<uchar, kMaxRecordData> FData;
};

// Data that a record continues in CONTINUE records, taken from the cursor a
// record at a time. Numbers and the parts of a string other than its
// characters run on across a boundary; characters that do start the next
// piece with a byte that says again whether they are one byte or two wide.
class TContinuedData
{
public:
    TContinuedData(TRecordCursor &cursor, const uchar *data, int size) : FCursor(cursor), FData(data), FSize(size) {}

    bool AtEnd()
    {
        Settle();
        return FDone;
    }
    uchar Byte()
    {
        Settle();
        if (FDone)
            Damaged(QStringLiteral("a string runs past the end of its record"));
        return FData[FOff++];
    }
    quint16 Word()
    {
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
        Raw(n, [](const uchar *, int) {});
    }
    // n bytes handed to take a piece at a time, as they lie in the records.
    template <class F>
    void Raw(quint64 n, F &&take)
    {
        while (n > 0) {
            Settle();
            if (FDone)
                Damaged(QStringLiteral("a string's extra data runs past the end of its record"));
            const int step = int(std::min<quint64>(n, quint64(FSize - FOff)));
            take(FData + FOff, step);
            FOff += step;
            n -= quint64(step);
        }
    }
    // Count characters appended to out, or passed over when out is null.
    void Chars(int count, bool wide, QString *out)
    {
        while (count > 0) {
            if (!FDone && FOff >= FSize) {
                if (!NextPiece() || FSize < 1)
                    Damaged(QStringLiteral("a string runs past the end of its record"));
                wide = (FData[FOff++] & 1) != 0;
            }
            if (FDone)
                Damaged(QStringLiteral("a string runs past the end of its record"));
            const uchar *p = FData + FOff;
            const int left = FSize - FOff;
            const int take = std::min(count, wide ? left / 2 : left);
            if (take == 0)
                Damaged(QStringLiteral("a string's character is split between two records"));
            if (out) {
                const qsizetype at = out->size();
                out->resize(at + take);
                QChar *d = out->data() + at;
                for (int i = 0; i < take; ++i)
                    d[i] = QChar(char16_t(wide ? U16(p + 2 * i) : p[i]));
            }
            FOff += wide ? 2 * take : take;
            count -= take;
        }
    }
    // The head of a string of the shared table: its 16-bit length, its
    // flags, and how many rich-text runs (four bytes each) and bytes of
    // phonetic data follow its characters.
    struct THead {
        int Count = 0;
        bool Wide = false;
        int Runs = 0;
        quint32 Ext = 0;
    };
    THead Head()
    {
        THead h;
        h.Count = Word();
        const uchar flags = Byte();
        h.Wide = (flags & 0x01) != 0;
        h.Runs = (flags & 0x08) ? Word() : 0;
        h.Ext = (flags & 0x04) ? Long() : 0;
        return h;
    }
    // A string with its head, characters, runs and phonetic data (of which
    // only the characters are kept).
    void RichString(QString *out)
    {
        const THead h = Head();
        Chars(h.Count, h.Wide, out);
        Skip(quint64(h.Runs) * 4 + h.Ext);
    }

private:
    bool NextPiece()
    {
        TRecord r;
        if (!FCursor.NextContinue(r)) {
            FDone = true;
            return false;
        }
        FData = r.Data;
        FSize = r.Size;
        FOff = 0;
        return true;
    }
    // Moves past a finished piece for the reads that run on across pieces.
    void Settle()
    {
        while (!FDone && FOff >= FSize)
            NextPiece();
    }
    TRecordCursor &FCursor;
    const uchar *FData;
    int FSize;
    int FOff = 0;
    bool FDone = false;
};

// A string inside one record (no continuation): 8- or 16-bit length, flags,
// characters. False when it does not fit the record. An empty string may end
// at its length: with no characters the flags byte has nothing to say, and
// some writers leave it out (a LABEL record of 8 bytes), as other readers
// take it.
inline bool PlainString(const uchar *data, int size, int at, bool shortLength, QString &out)
{
    const int head = shortLength ? 2 : 3;
    if (at + head - 1 > size)
        return false;
    const int count = shortLength ? data[at] : U16(data + at);
    if (count == 0 && at + head > size)
        return true;
    if (at + head > size)
        return false;
    const uchar flags = data[at + head - 1];
    const bool wide = flags & 0x01;
    at += head;
    if (flags & 0x08)
        at += 2; // rich-text runs: their count; the runs follow the characters
    if (flags & 0x04)
        at += 4;
    if (at + count * (wide ? 2 : 1) > size)
        return false;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out += QChar(char16_t(wide ? U16(data + at + 2 * i) : data[at + i]));
    return true;
}

} // namespace gridxls::records
