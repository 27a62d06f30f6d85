#include "mdbreader/access_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mdbtools.h>

namespace mdbread {

namespace {

// Row offsets on a data page carry two flags above the offset.
constexpr int kOffsetMask = 0x1fff;
constexpr int kDeletedRow = 0x4000;
// libmdb cracks a record into at most this many fields (Access allows 255).
constexpr unsigned kMaxColumns = 256;
// A long value spread over pages is followed at most this many pages: a
// damaged chain may loop.
constexpr int kMaxLongValuePages = 1 << 16;
// The most tables a database's list may name (a damaged list may claim more).
constexpr size_t kMaxTables = 1 << 16;

uint16_t Le16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Le64(const unsigned char *p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

double LeDouble(const unsigned char *p)
{
    const uint64_t bits = Le64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A single as the database shows it: its shortest decimal form, not the
// double nearest to its binary value (3.1, not 3.0999999046325684).
double SingleAsDouble(const unsigned char *p)
{
    const uint32_t bits = Le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, f);
    double d = f;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, d);
    return d;
}

QString Guid(const unsigned char *p)
{
    QString s = QStringLiteral("{%1-%2-%3-").arg(Le32(p), 8, 16, QLatin1Char('0')).arg(Le16(p + 4), 4, 16, QLatin1Char('0')).arg(Le16(p + 6), 4, 16, QLatin1Char('0'));
    for (int i = 8; i < 16; ++i) {
        if (i == 10)
            s += u'-';
        s += QStringLiteral("%1").arg(p[i], 2, 16, QLatin1Char('0'));
    }
    return s.toUpper() + u'}';
}

// Access 2016's "Large Number", a signed 8-byte integer, and Access 2019's
// "Date/Time Extended", which libmdb does not name.
constexpr int kBigInt = 0x13;
constexpr int kExtendedDate = 0x14;
constexpr int kExtendedDateSize = 42;

// A calculated column (Access 2010 on): its extended flags (byte 16 of its
// entry in the table's definition) have a bit of 0xC0. Each value starts
// with a header of 16 bytes and a 4-byte length; its real type is the
// column's property ResultType, not the type in its entry.
constexpr int kExtFlagsOffset = 16;
constexpr unsigned char kCalculated = 0xC0;
constexpr int kCalculatedHeader = 20;
// A table's definition spans at most this many pages (255 columns and their
// names, and indexes, fit in far fewer).
constexpr int kMaxDefinitionPages = 64;

TColumnKind KindOf(int type)
{
    switch (type) {
    case MDB_BOOL: return TColumnKind::Boolean;
    case kBigInt:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX: return TColumnKind::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE: return TColumnKind::Float;
    case MDB_NUMERIC: return TColumnKind::Decimal;
    case MDB_DATETIME: return TColumnKind::DateTime;
    case kExtendedDate: return TColumnKind::DateTimeExtended;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return TColumnKind::Text;
    default: return TColumnKind::Binary;
    }
}

// Digits of an unsigned 128-bit integer.
QByteArray Digits(unsigned __int128 v)
{
    QByteArray d;
    do {
        d.prepend(char('0' + int(v % 10)));
        v /= 10;
    } while (v);
    return d;
}

// A decimal of `digits` with `scale` of them after the point: a whole number
// that fits exactly as an integer, else the double nearest to it (as
// libmdb's own Decimal columns read).
void DecimalValue(bool negative, const QByteArray &digits, int scale, TValue &v)
{
    QByteArray whole = digits, fraction;
    if (scale > 0) {
        const QByteArray padded = QByteArray(std::max<qsizetype>(0, scale + 1 - digits.size()), '0') + digits;
        whole = padded.left(padded.size() - scale);
        fraction = padded.right(scale);
        while (fraction.endsWith('0'))
            fraction.chop(1);
    }
    const QByteArray text = (negative ? QByteArray("-") : QByteArray()) + whole + (fraction.isEmpty() ? QByteArray() : "." + fraction);
    int64_t integer = 0;
    const auto [stop, failed] = std::from_chars(text.constData(), text.constData() + text.size(), integer);
    if (fraction.isEmpty() && failed == std::errc() && stop == text.constData() + text.size()) {
        v.Type = TValueType::Integer;
        v.Integer = integer;
    } else {
        v.Type = TValueType::Float;
        v.Float = std::strtod(text.constData(), nullptr);
    }
}

} // namespace

bool DecodeExtendedDate(const unsigned char *b, size_t n, TValue &v)
{
    // DDDDDDDDDDDDDDDDDDD:SSSSSSSSSSSSNNNNNNN:7 (and a blank)
    if (n < 40 || b[19] != ':' || b[39] != ':')
        return false;
    qint64 days = 0, seconds = 0, ticks = 0;
    for (int i = 0; i < 19; ++i) {
        if (b[i] < '0' || b[i] > '9' || days > 100'000'000)
            return false;
        days = days * 10 + (b[i] - '0');
    }
    for (int i = 20; i < 32; ++i) {
        if (b[i] < '0' || b[i] > '9' || seconds > 100'000'000)
            return false;
        seconds = seconds * 10 + (b[i] - '0');
    }
    for (int i = 32; i < 39; ++i) {
        if (b[i] < '0' || b[i] > '9')
            return false;
        ticks = ticks * 10 + (b[i] - '0');
    }
    // 9999-12-31 is day 3,652,058.
    if (days > 3'652'058 || seconds >= 86'400)
        return false;
    const qint64 inDay = seconds * 10'000'000 + ticks;
    v.Type = TValueType::DateTimeExtended;
    v.Integer = days * kTicksPerDay + inDay;
    // The database's own date double: before day 0 the time of day counts
    // forward from the negative day.
    const qint64 day = days - kDaysToDayZero;
    const double time = double(inDay) / double(kTicksPerDay);
    v.Float = day >= 0 ? double(day) + time : double(day) - time;
    return true;
}

bool DecodeCalculatedDecimal(const unsigned char *b, size_t n, TValue &v)
{
    // length (2), scale, sign, then 4 to 16 bytes of the unscaled integer.
    if (n < 8 || (n - 4) % 4 != 0 || n - 4 > 16)
        return false;
    const int scale = b[2];
    if (scale > 38)
        return false;
    const bool negative = b[3] != 0;
    const unsigned char *p = b + 4;
    size_t rest = n - 4;
    unsigned __int128 magnitude = 0;
    if (rest % 8) {
        magnitude = Le32(p);
        p += 4;
        rest -= 4;
    }
    for (; rest; rest -= 8, p += 8)
        magnitude = magnitude << 64 | Le64(p);
    DecimalValue(negative, Digits(magnitude), scale, v);
    return true;
}

QString ShownName(const QString &name)
{
    constexpr qsizetype kShown = 64;
    return name.size() > kShown ? name.left(kShown) + QStringLiteral("...") : name;
}

QString DecodeJet4Text(const unsigned char *b, size_t n)
{
    QString out;
    if (n >= 2 && b[0] == 0xff && b[1] == 0xfe) {
        out.reserve(qsizetype(n));
        bool compressed = true;
        for (size_t i = 2; i < n;) {
            if (b[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.append(QChar(char16_t(b[i])));
                ++i;
            } else if (i + 1 < n) {
                out.append(QChar(char16_t(b[i] | b[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return out;
    }
    out.reserve(qsizetype(n / 2));
    for (size_t i = 0; i + 1 < n; i += 2)
        out.append(QChar(char16_t(b[i] | b[i + 1] << 8)));
    return out;
}

struct TAccessFile::TImpl
{
    MdbHandle *Mdb = nullptr;
    std::unique_ptr<QStringDecoder> Jet3Text;   // the code page of an Access 97 file
    // The database's tables: their names and the pages of their definitions.
    struct TTable
    {
        QString Name;
        unsigned long Page = 0;
    };
    std::vector<TTable> Tables;
    // The whole pages the file holds: a page the database names beyond them
    // was cut off. A file of Access is whole pages; bytes of a page beyond
    // them are what is left of a page cut in two.
    qint64 PageCount = 0;
    bool EndsInsidePage = false;
    // Set while the table's properties are read (from MSysObjects, itself a
    // table): a damaged file must not send that reading round in a circle.
    bool ReadingProperties = false;

    ~TImpl()
    {
        if (Mdb)
            mdb_close(Mdb);
    }

    bool Jet3() const { return Mdb->f->jet_version == MDB_VER_JET3; }

    QString Text(const unsigned char *b, size_t n)
    {
        if (!Jet3())
            return DecodeJet4Text(b, n);
        if (!Jet3Text) {
            const int page = Mdb->f->code_page ? Mdb->f->code_page : 1252;
            // Stateless: a value cut inside a multi-byte character must not
            // carry its rest into the next value.
            Jet3Text = std::make_unique<QStringDecoder>(QStringLiteral("windows-%1").arg(page).toLatin1().constData(),
                                                        QStringConverter::Flag::Stateless);
            if (!Jet3Text->isValid())
                Jet3Text = std::make_unique<QStringDecoder>(QStringDecoder::Latin1, QStringConverter::Flag::Stateless);
        }
        return Jet3Text->decode(QByteArrayView(reinterpret_cast<const char *>(b), qsizetype(n)));
    }

    // The bytes of a long value (memo or OLE) from its 12-byte head in the
    // record; `inlineBytes` are the record's bytes after the head.
    bool LongValue(const QByteArray &head, QByteArray &into, QString &error)
    {
        const auto *h = reinterpret_cast<const unsigned char *>(head.constData());
        const uint32_t word = Le32(h);
        const uint32_t size = word & 0x3fffffff;
        into.clear();
        if (size == 0)
            return true;
        if (word & 0x80000000u) {
            into = head.mid(MDB_MEMO_OVERHEAD, qsizetype(size));
            return true;
        }
        uint32_t pgRow = Le32(h + 4);
        const bool single = word & 0x40000000u;
        const ssize_t pageSize = Mdb->fmt->pg_size;
        for (int pages = 0; pages < kMaxLongValuePages; ++pages) {
            void *buffer = nullptr;
            int offset = 0;
            size_t length = 0;
            if (mdb_find_pg_row(Mdb, int(pgRow), &buffer, &offset, &length) != 0 || !buffer) {
                error = QStringLiteral("a long value points to page %1, which cannot be read").arg(pgRow >> 8);
                return false;
            }
            offset &= kOffsetMask;
            if (offset + qint64(length) > pageSize || (!single && length < 4)) {
                error = QStringLiteral("a long value's part on page %1 lies outside the page").arg(pgRow >> 8);
                return false;
            }
            const auto *row = static_cast<const unsigned char *>(buffer) + offset;
            if (single) {
                into.append(reinterpret_cast<const char *>(row), qsizetype(std::min<size_t>(length, size)));
                return true;
            }
            const size_t room = size - size_t(into.size());
            into.append(reinterpret_cast<const char *>(row + 4), qsizetype(std::min(length - 4, room)));
            pgRow = Le32(row);
            if (pgRow == 0 || size_t(into.size()) >= size)
                return true;
        }
        error = QStringLiteral("a long value's pages run in a circle");
        return false;
    }

    // The table's definition starting on `page`, its pages joined (each page
    // after the first continues at byte 8). Empty when it cannot be read.
    QByteArray Definition(unsigned long page)
    {
        const ssize_t pageSize = Mdb->fmt->pg_size;
        QByteArray definition;
        for (int pages = 0; page != 0 && pages < kMaxDefinitionPages; ++pages) {
            if (qint64(page) >= PageCount || mdb_read_alt_pg(Mdb, page) != pageSize)
                return {};
            const auto *b = reinterpret_cast<const char *>(Mdb->alt_pg_buf);
            if (b[0] != MDB_PAGE_TABLE)
                return {};
            definition.append(pages == 0 ? b : b + 8, pages == 0 ? pageSize : pageSize - 8);
            page = Le32(Mdb->alt_pg_buf + 4);
        }
        return page == 0 ? definition : QByteArray();
    }

    // Per column (by its number in the records) the type in its entry and
    // its extended flags, from the definition on `page`; empty for an
    // Access 97 file, which has no extended flags, or a definition that
    // cannot be read.
    QHash<int, std::pair<int, int>> ColumnFlags(unsigned long page)
    {
        QHash<int, std::pair<int, int>> flags;
        if (Jet3())
            return flags;
        const QByteArray d = Definition(page);
        const MdbFormatConstants *f = Mdb->fmt;
        const auto *b = reinterpret_cast<const unsigned char *>(d.constData());
        const qint64 size = d.size();
        if (size < qint64(f->tab_cols_start_offset) || size < f->tab_num_ridxs_offset + 4 || size < f->tab_num_cols_offset + 2)
            return flags;
        const qint64 columns = Le16(b + f->tab_num_cols_offset);
        const qint64 indexes = Le32(b + f->tab_num_ridxs_offset);
        if (indexes > 1000)
            return flags;
        const qint64 start = f->tab_cols_start_offset + indexes * f->tab_ridx_entry_size;
        const qint64 entry = f->tab_col_entry_size;
        if (entry <= kExtFlagsOffset || start + columns * entry > size)
            return flags;
        for (qint64 i = 0; i < columns; ++i) {
            const unsigned char *e = b + start + i * entry;
            flags.insert(Le16(e + f->tab_row_col_num_offset), {e[0], e[kExtFlagsOffset]});
        }
        return flags;
    }
};

TAccessFile::TAccessFile() : FImpl(std::make_unique<TImpl>()) {}
TAccessFile::~TAccessFile() = default;

bool TAccessFile::Open(const QString &fileName)
{
    FImpl = std::make_unique<TImpl>();
    FImpl->Mdb = mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS);
    if (!FImpl->Mdb) {
        Error = QStringLiteral("The file cannot be opened as an Access database");
        return false;
    }
    const qint64 fileSize = QFileInfo(fileName).size();
    FImpl->PageCount = fileSize / FImpl->Mdb->fmt->pg_size;
    FImpl->EndsInsidePage = fileSize % FImpl->Mdb->fmt->pg_size != 0;
    // The list of tables is read from the system table MSysObjects (its
    // definition on page 2) as any table is. libmdb's own reading of it also
    // decodes every object's properties, which no value here needs, and on a
    // damaged file runs for minutes, takes gigabytes or reads outside its
    // buffers there.
    std::vector<TColumn> columns;
    int id = -1, objectName = -1, type = -1;
    const auto onColumns = [&](const std::vector<TColumn> &cols) {
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].Name == QLatin1String("Id"))
                id = int(i);
            else if (cols[i].Name == QLatin1String("Name"))
                objectName = int(i);
            else if (cols[i].Name == QLatin1String("Type"))
                type = int(i);
        }
    };
    std::vector<TImpl::TTable> tables;
    const bool read = ReadDefinition(QStringLiteral("MSysObjects"), 2, columns, onColumns, [&](const std::vector<TValue> &r) {
        if (id < 0 || objectName < 0 || type < 0)
            return false;
        const TValue &i = r[size_t(id)], &n = r[size_t(objectName)], &t = r[size_t(type)];
        if (i.Type == TValueType::Integer && n.Type == TValueType::Text && !n.Text.isEmpty() && t.Type == TValueType::Integer
            && (t.Integer & 0x7f) == MDB_TABLE && tables.size() < kMaxTables)
            tables.push_back({n.Text, static_cast<unsigned long>(i.Integer & 0x00ffffff)});
        return true;
    }, {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Type")});
    if (!read || id < 0 || objectName < 0 || type < 0) {
        const bool cut = FImpl->EndsInsidePage || Error.contains(QLatin1String("cut short"));
        Error = QStringLiteral("The database's list of tables cannot be read");
        if (cut)
            Error += QStringLiteral(": the file is cut short");
        return false;
    }
    FImpl->Tables = std::move(tables);
    return true;
}

QStringList TAccessFile::TableNames() const
{
    QStringList names;
    for (const TImpl::TTable &t : FImpl->Tables)
        names << t.Name;
    return names;
}

QString TAccessFile::FindTable(const QString &name) const
{
    const QStringList names = TableNames();
    if (names.contains(name))
        return name;
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

bool TAccessFile::ReadTable(const QString &name, std::vector<TColumn> &columns,
                            const std::function<void(const std::vector<TColumn> &)> &onColumns,
                            const TRecordSink &sink)
{
    columns.clear();
    const TImpl::TTable *found = nullptr;
    for (const TImpl::TTable &t : FImpl->Tables)
        if (t.Name == name)
            found = &t;
    if (!found) {
        Error = QStringLiteral("%1 is not a table in this database").arg(ShownName(name));
        return false;
    }
    if (!ReadDefinition(name, found->Page, columns, onColumns, sink))
        return false;
    // Every page the table names was there, but the file lost the end of
    // another: said after the records, which stay.
    if (FImpl->EndsInsidePage) {
        Error = QStringLiteral("The table %1 may be incomplete: the file ends inside its page %2 (it is cut short)")
                    .arg(ShownName(name)).arg(FImpl->PageCount);
        return false;
    }
    return true;
}

QHash<QString, int> TAccessFile::ResultTypes(unsigned long page)
{
    // The table's properties: MSysObjects' LvProp of the record whose Id is
    // the definition's page. "MR2\0", then blocks (u32 length, u16 kind): the
    // names of the properties (kind 0x80: u16 length, UTF-16 each), and per
    // object a block (kind 0 or 1: u32 length, u16 length and UTF-16 of the
    // object's name, then entries: u16 length, u8 flags, u8 type, u16 name,
    // u16 value length, value).
    QHash<QString, int> types;
    if (FImpl->ReadingProperties)
        return types;
    FImpl->ReadingProperties = true;
    QByteArray properties;
    int id = -1, type = -1, lvProp = -1;
    std::vector<TColumn> columns;
    const auto onColumns = [&](const std::vector<TColumn> &cols) {
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].Name == QLatin1String("Id"))
                id = int(i);
            else if (cols[i].Name == QLatin1String("Type"))
                type = int(i);
            else if (cols[i].Name == QLatin1String("LvProp"))
                lvProp = int(i);
        }
    };
    const QString error = Error;
    ReadDefinition(QStringLiteral("MSysObjects"), 2, columns, onColumns, [&](const std::vector<TValue> &r) {
        if (id < 0 || type < 0 || lvProp < 0)
            return false;
        const TValue &i = r[size_t(id)], &t = r[size_t(type)], &p = r[size_t(lvProp)];
        if (i.Type == TValueType::Integer && (i.Integer & 0x00ffffff) == qint64(page) && t.Type == TValueType::Integer
            && (t.Integer & 0x7f) == MDB_TABLE && p.Type == TValueType::Binary) {
            properties = p.Bytes;
            return false;
        }
        return true;
    }, {QStringLiteral("Id"), QStringLiteral("Type"), QStringLiteral("LvProp")});
    Error = error;
    FImpl->ReadingProperties = false;

    const auto *b = reinterpret_cast<const unsigned char *>(properties.constData());
    const qint64 size = properties.size();
    if (size < 4 || std::memcmp(b, "MR2", 4) != 0)
        return types;
    const auto utf16 = [&](qint64 at, qint64 bytes) {
        return DecodeJet4Text(b + at, size_t(bytes));
    };
    QStringList names;
    for (qint64 at = 4; at + 6 <= size;) {
        const qint64 length = Le32(b + at);
        const int kind = Le16(b + at + 4);
        if (length < 6 || at + length > size)
            break;
        const qint64 end = at + length;
        qint64 p = at + 6;
        if (kind == 0x80) {
            while (p + 2 <= end) {
                const qint64 n = Le16(b + p);
                if (p + 2 + n > end)
                    break;
                names << utf16(p + 2, n);
                p += 2 + n;
            }
        } else if ((kind == 0 || kind == 1) && p + 6 <= end) {
            const qint64 n = Le16(b + p + 4);
            if (p + 6 + n <= end) {
                const QString object = utf16(p + 6, n).toCaseFolded();
                for (p += 6 + n; p + 8 <= end;) {
                    const qint64 entry = Le16(b + p);
                    const int name = Le16(b + p + 4);
                    const qint64 value = Le16(b + p + 6);
                    if (entry < 8 || p + entry > end || 8 + value > entry)
                        break;
                    if (name < names.size() && names[name] == QLatin1String("ResultType") && value >= 1)
                        types.insert(object, b[p + 8]);
                    p += entry;
                }
            }
        }
        at = end;
    }
    return types;
}

bool TAccessFile::ReadDefinition(const QString &name, unsigned long page, std::vector<TColumn> &columns,
                                 const std::function<void(const std::vector<TColumn> &)> &onColumns,
                                 const TRecordSink &sink, const QStringList &only)
{
    MdbHandle *mdb = FImpl->Mdb;
    columns.clear();
    if (!mdb) {
        Error = QStringLiteral("No database is open");
        return false;
    }
    const QString shown = ShownName(name);
    // libmdb reads a table through an entry of its list of objects; the
    // entry lives as long as the table's definition.
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = page;
    const QByteArray utf8 = name.toUtf8();
    std::memcpy(entry.object_name, utf8.constData(), std::min<size_t>(size_t(utf8.size()), MDB_MAX_OBJ_NAME));
    // A definition beyond the file's whole pages was cut off: libmdb would
    // read what is left of its page, or zeros.
    if (qint64(page) >= FImpl->PageCount) {
        Error = QStringLiteral("The table %1 cannot be read: the file ends before its page %2 (it is cut short)").arg(shown).arg(page);
        return false;
    }
    MdbTableDef *table = mdb_read_table(&entry);
    if (!table) {
        Error = QStringLiteral("The table %1 cannot be read").arg(shown);
        return false;
    }
    struct TFree
    {
        MdbTableDef *Table;
        ~TFree() { mdb_free_tabledef(Table); }
    } freeTable{table};
    if (!mdb_read_columns(table) || !table->columns || table->columns->len != table->num_cols) {
        Error = QStringLiteral("The columns of the table %1 cannot be read").arg(shown);
        return false;
    }
    if (table->num_cols > kMaxColumns) {
        Error = QStringLiteral("The table %1 has %2 columns; a table has at most 255").arg(shown).arg(table->num_cols);
        return false;
    }
    // Calculated columns: their values carry a header, and their type is a
    // property of the table.
    const QHash<int, std::pair<int, int>> flags = FImpl->ColumnFlags(page);
    QHash<QString, int> resultTypes;
    bool resultTypesRead = false;
    std::vector<MdbColumn *> cols;
    std::vector<bool> skip, calculated;
    std::vector<int> types;   // how each column's values are decoded
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        cols.push_back(col);
        const QString columnName = QString::fromUtf8(col->name);
        const auto f = flags.find(col->row_col_num);
        const bool calc = f != flags.end() && (f->second & kCalculated) && f->first == col->col_type;
        int type = col->col_type;
        if (calc) {
            if (!resultTypesRead) {
                resultTypes = ResultTypes(page);
                resultTypesRead = true;
            }
            type = resultTypes.value(columnName.toCaseFolded(), type);
        }
        calculated.push_back(calc);
        types.push_back(type);
        columns.push_back({columnName, KindOf(type)});
        skip.push_back(!only.isEmpty() && !only.contains(columns.back().Name));
    }

    if (onColumns)
        onColumns(columns);

    const ssize_t pageSize = mdb->fmt->pg_size;
    std::vector<MdbField> fields(kMaxColumns);
    std::vector<TValue> record(cols.size());
    std::vector<std::pair<size_t, QByteArray>> longValues;
    // The table's map of its data pages: libmdb walks it without looking
    // whether it could be read.
    if (!table->usage_map || table->map_sz < 1) {
        Error = QStringLiteral("The page map of the table %1 cannot be read").arg(shown);
        return false;
    }
    // The map is a record of a page of its own. Cut off, that page reads
    // as zeros: a map of no pages, which would show the table complete and
    // empty.
    const int mapOffset = mdb->fmt->tab_usage_map_offset;
    if (mdb_read_alt_pg(mdb, page) != pageSize || mapOffset + 4 > pageSize) {
        Error = QStringLiteral("The table %1 cannot be read: its page %2 cannot be read").arg(shown).arg(page);
        return false;
    }
    if (const uint32_t mapPage = Le32(mdb->alt_pg_buf + mapOffset) >> 8; qint64(mapPage) >= FImpl->PageCount) {
        Error = QStringLiteral("The table %1 cannot be read: the file ends before its page %2, which holds its page map (it is cut short)")
                    .arg(shown).arg(mapPage);
        return false;
    }
    // A map of pages that lists its pages on pages of their own: those lie
    // in the file too.
    if (table->usage_map[0] == 1)
        for (size_t at = 1; at + 4 <= table->map_sz; at += 4) {
            const uint32_t mapPage = Le32(table->usage_map + at);
            if (qint64(mapPage) >= FImpl->PageCount) {
                Error = QStringLiteral("The table %1 cannot be read: the file ends before its page %2 (it is cut short)").arg(shown).arg(mapPage);
                return false;
            }
        }
    const auto decode = [&](size_t i, int type, const unsigned char *p, int n, TValue &v) {
        const auto need = [&](int bytes) {
            if (n >= bytes)
                return true;
            Error = QStringLiteral("A value of the column %1 of the table %2 is cut short").arg(ShownName(columns[i].Name), shown);
            return false;
        };
        switch (type) {
        case MDB_BOOL:   // only calculated: a byte, not 0 for True
            if (!need(1))
                return false;
            v.Type = p[0] ? TValueType::True : TValueType::False;
            break;
        case MDB_BYTE:
            if (!need(1))
                return false;
            v.Type = TValueType::Integer;
            v.Integer = p[0];
            break;
        case MDB_INT:
            if (!need(2))
                return false;
            v.Type = TValueType::Integer;
            v.Integer = int16_t(Le16(p));
            break;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            if (!need(4))
                return false;
            v.Type = TValueType::Integer;
            v.Integer = int32_t(Le32(p));
            break;
        case kBigInt:
            if (!need(8))
                return false;
            v.Type = TValueType::Integer;
            v.Integer = int64_t(Le64(p));
            break;
        case MDB_MONEY:
            if (!need(8))
                return false;
            v.Type = TValueType::Float;
            v.Float = double(int64_t(Le64(p))) / 10000.0;
            break;
        case MDB_FLOAT:
            if (!need(4))
                return false;
            v.Type = TValueType::Float;
            v.Float = SingleAsDouble(p);
            break;
        case MDB_DOUBLE:
        case MDB_DATETIME:
            if (!need(8))
                return false;
            v.Type = type == MDB_DATETIME ? TValueType::DateTime : TValueType::Float;
            v.Float = LeDouble(p);
            break;
        case kExtendedDate:
            if (!need(kExtendedDateSize))
                return false;
            if (!DecodeExtendedDate(p, size_t(n), v)) {
                Error = QStringLiteral("A value of the column %1 of the table %2 is no date: %3")
                            .arg(ShownName(columns[i].Name), shown,
                                 QString::fromLatin1(reinterpret_cast<const char *>(p), kExtendedDateSize)
                                     .replace(QRegularExpression(QStringLiteral("[^ -~]")), QStringLiteral("?")));
                return false;
            }
            break;
        case MDB_NUMERIC:   // only calculated: the form of calculated values
            if (!DecodeCalculatedDecimal(p, size_t(n), v)) {
                Error = QStringLiteral("A value of the column %1 of the table %2 is no decimal").arg(ShownName(columns[i].Name), shown);
                return false;
            }
            break;
        case MDB_REPID:
            if (!need(16))
                return false;
            v.Type = TValueType::Text;
            v.Text = Guid(p);
            break;
        case MDB_TEXT:
        case MDB_MEMO:
            v.Type = TValueType::Text;
            v.Text = FImpl->Text(p, size_t(n));
            break;
        default:
            v.Type = TValueType::Binary;
            v.Bytes = QByteArray(reinterpret_cast<const char *>(p), n);
            break;
        }
        return true;
    };
    // A calculated value: 16 bytes, a 4-byte length, the value in its type's
    // own form; a length of 0 is no value.
    const auto calculatedValue = [&](size_t i, const unsigned char *p, int n, TValue &v) {
        if (n < kCalculatedHeader || qint64(Le32(p + 16)) > n - kCalculatedHeader) {
            Error = QStringLiteral("A value of the calculated column %1 of the table %2 is cut short").arg(ShownName(columns[i].Name), shown);
            return false;
        }
        const int length = int(Le32(p + 16));
        return length == 0 || decode(i, types[i], p + kCalculatedHeader, length, v);
    };

    const int rowCountOffset = mdb->fmt->row_count_offset;
    mdb_rewind_table(table);
    for (int pagesRead = 0;; ++pagesRead) {
        // The table's next data page, as libmdb's mdb_read_next_dpg finds
        // it, but a page beyond the end of the file is a file cut short
        // rather than the end of the table.
        const gint32 next = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz), table->cur_phys_pg);
        if (next < 0) {
            // A map of no kind libmdb knows: it reads every page.
            if (!mdb_read_next_dpg(table))
                break;
        } else {
            if (next == 0 || pagesRead > FImpl->PageCount)
                break;
            if (next >= FImpl->PageCount) {
                Error = QStringLiteral("The table %1 cannot be read: the file ends before its page %2 (it is cut short)").arg(shown).arg(next);
                return false;
            }
            if (mdb_read_pg(mdb, static_cast<unsigned long>(next)) != pageSize) {
                Error = QStringLiteral("The table %1 cannot be read: its page %2 cannot be read").arg(shown).arg(next);
                return false;
            }
            table->cur_phys_pg = guint32(next);
            if (mdb->pg_buf[0] != MDB_PAGE_DATA || Le32(mdb->pg_buf + 4) != page) {
                // libmdb's own words for it: the grid tells of records that
                // may be missing.
                std::fprintf(stderr, "warning: page %d from map doesn't match: Type=%d, buf[4..7]=%lu Expected table_pg=%lu\n",
                             next, mdb->pg_buf[0], static_cast<unsigned long>(Le32(mdb->pg_buf + 4)), page);
                continue;
            }
        }
        const int dataPage = int(table->cur_phys_pg);
        // The page's table of records: its count, then an offset for each,
        // the records laid from the end of the page down. A count or an
        // offset that does not fit is damage, never a record of nothing.
        const int rows = Le16(mdb->pg_buf + rowCountOffset);
        const qint64 rowsEnd = rowCountOffset + 2 + 2 * qint64(rows);
        if (rowsEnd > pageSize) {
            Error = QStringLiteral("The table %1 cannot be read: its page %2 declares %3 records, more than a page holds")
                        .arg(shown).arg(dataPage).arg(rows);
            return false;
        }
        for (int r = 0; r < rows; ++r) {
            const int offset = Le16(mdb->pg_buf + rowCountOffset + 2 + 2 * r);
            const int before = r == 0 ? int(pageSize) : Le16(mdb->pg_buf + rowCountOffset + 2 * r) & kOffsetMask;
            int start = offset & kOffsetMask;
            if (offset & kDeletedRow)
                continue;
            if (start < rowsEnd || start >= before || before > pageSize) {
                Error = QStringLiteral("The table %1 cannot be read: its page %2 declares %3 records, and the record %4 lies outside it")
                            .arg(shown).arg(dataPage).arg(rows).arg(r + 1);
                return false;
            }
            const size_t length = size_t(before - start);
            const int cracked = mdb_crack_row(table, start, length, fields.data());
            if (cracked < 0) {
                Error = QStringLiteral("The table %1 cannot be read: the record %2 of its page %3 cannot be split into its fields")
                            .arg(shown).arg(r + 1).arg(dataPage);
                return false;
            }
            longValues.clear();
            for (size_t i = 0; i < cols.size(); ++i) {
                const MdbField &f = fields[i];
                const MdbColumn *col = cols[i];
                TValue &v = record[i];
                v = TValue();
                if (skip[i])
                    continue;
                const bool inPage = f.start >= 0 && f.siz >= 0 && qint64(f.start) + f.siz <= pageSize;
                if (col->col_type == MDB_BOOL && !calculated[i]) {
                    // A truth value lives in the record's null mask: a set
                    // bit (not null) is True.
                    v.Type = f.is_null ? TValueType::False : TValueType::True;
                    continue;
                }
                if (f.is_null)
                    continue;
                if (!f.is_fixed && f.siz < 0 && f.start >= 0 && f.start <= pageSize && (col->col_type == MDB_TEXT || col->col_type == MDB_BINARY)
                    && !calculated[i]) {
                    // A variable value whose end offset lies before its start
                    // (met in old Jet 3 files' system tables) is an empty
                    // value, as other readers take it, not a damaged table.
                    v.Type = col->col_type == MDB_TEXT ? TValueType::Text : TValueType::Binary;
                    continue;
                }
                if (!inPage) {
                    Error = QStringLiteral("A value of the column %1 of the table %2 lies outside its page").arg(ShownName(columns[i].Name), shown);
                    return false;
                }
                const unsigned char *p = mdb->pg_buf + f.start;
                const int n = f.siz;
                if (types[i] == MDB_MEMO || types[i] == MDB_OLE) {
                    if (n < MDB_MEMO_OVERHEAD) {
                        Error = QStringLiteral("A value of the column %1 of the table %2 is cut short").arg(ShownName(columns[i].Name), shown);
                        return false;
                    }
                    // Read after the record's other values: the long value's
                    // pages pass through libmdb's page buffers.
                    longValues.emplace_back(i, QByteArray(reinterpret_cast<const char *>(p), n));
                    continue;
                }
                if (calculated[i]) {
                    if (!calculatedValue(i, p, n, v))
                        return false;
                    continue;
                }
                if (col->col_type == MDB_NUMERIC) {
                    if (n < 17) {
                        Error = QStringLiteral("A value of the column %1 of the table %2 is cut short").arg(ShownName(columns[i].Name), shown);
                        return false;
                    }
                    char *text = mdb_numeric_to_string(mdb, f.start, col->col_scale, col->col_prec);
                    if (text) {
                        // A whole decimal of up to 18 digits stays exact as an
                        // integer; a double would round it beyond 15 digits.
                        const char *end = text + std::strlen(text);
                        int64_t whole = 0;
                        const auto [stop, failed] = std::from_chars(text, end, whole);
                        if (failed == std::errc() && stop == end) {
                            v.Type = TValueType::Integer;
                            v.Integer = whole;
                        } else {
                            v.Type = TValueType::Float;
                            v.Float = std::strtod(text, nullptr);
                        }
                        g_free(text);
                    }
                    continue;
                }
                if (!decode(i, types[i], p, n, v))
                    return false;
            }
            for (const auto &[i, head] : longValues) {
                QByteArray bytes;
                QString why;
                if (!FImpl->LongValue(head, bytes, why)) {
                    Error = QStringLiteral("A value of the column %1 of the table %2 cannot be read: %3").arg(ShownName(columns[i].Name), shown, why);
                    return false;
                }
                TValue &v = record[i];
                const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
                if (calculated[i]) {
                    if (!calculatedValue(i, b, int(bytes.size()), v))
                        return false;
                } else if (types[i] == MDB_MEMO) {
                    v.Type = TValueType::Text;
                    v.Text = FImpl->Text(b, size_t(bytes.size()));
                } else {
                    v.Type = TValueType::Binary;
                    v.Bytes = bytes;
                }
            }
            if (!sink(record))
                return true;
        }
    }
    return true;
}

} // namespace mdbread
