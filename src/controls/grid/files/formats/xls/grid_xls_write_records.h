#pragma once

// What the writers of legacy workbooks (grid_xls_write.cpp, and the rewrite
// of a sheet in grid_xls_sheet_rewrite.cpp) share: the rule that tells a
// number from a text, and records put into a sink. Internal to those files.

#include "controls/grid/files/containers/compound_file.h"
#include "controls/grid/files/formats/xls/grid_xls_records.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace gridxls {

// A plain decimal number a spreadsheet would also read as one (the local
// decimal separator, at most 15 digits, no leading zero it would lose).
bool PlainNumber(const QString &text, double &value);

namespace records {

inline void AddU16(QByteArray &b, quint16 v)
{
    const char c[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(c, 2);
}
inline void AddU32(QByteArray &b, quint32 v)
{
    AddU16(b, quint16(v & 0xFFFF));
    AddU16(b, quint16(v >> 16));
}
inline void AddF64(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    AddU32(b, quint32(bits & 0xFFFFFFFFu));
    AddU32(b, quint32(bits >> 32));
}

// A record written into a sink.
inline void PutRecord(gridcfb::TSink &out, quint16 type, const uchar *data, int size)
{
    Q_ASSERT(size <= kMaxRecordData);
    char head[4];
    qToLittleEndian<quint16>(type, head);
    qToLittleEndian<quint16>(quint16(size), head + 2);
    out.Write(head, 4);
    out.Write(reinterpret_cast<const char *>(data), size);
}
inline void PutRecord(gridcfb::TSink &out, quint16 type, const QByteArray &data)
{
    PutRecord(out, type, reinterpret_cast<const uchar *>(data.constData()), int(data.size()));
}

// Counts what is written into it, and passes it on to another sink when
// there is one.
class TCountSink : public gridcfb::TSink
{
public:
    using TSink::Write;
    explicit TCountSink(gridcfb::TSink *next = nullptr) : FNext(next) {}
    void Write(const char *data, qsizetype count) override
    {
        Count += quint64(count);
        if (FNext)
            FNext->Write(data, count);
    }
    quint64 Count = 0;

private:
    gridcfb::TSink *FNext;
};

} // namespace records
} // namespace gridxls
