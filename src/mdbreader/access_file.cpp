#include "mdbreader/access_file.h"

#include <QFile>
#include <QStringDecoder>

#include <charconv>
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

// Access 2016's "Large Number", a signed 8-byte integer, which libmdb does
// not name.
constexpr int kBigInt = 0x13;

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
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return TColumnKind::Text;
    default: return TColumnKind::Binary;
    }
}

} // namespace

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
        Error = QStringLiteral("The database's list of tables cannot be read");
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
        Error = QStringLiteral("%1 is not a table in this database").arg(name);
        return false;
    }
    return ReadDefinition(name, found->Page, columns, onColumns, sink);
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
    // libmdb reads a table through an entry of its list of objects; the
    // entry lives as long as the table's definition.
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = page;
    const QByteArray utf8 = name.toUtf8();
    std::memcpy(entry.object_name, utf8.constData(), std::min<size_t>(size_t(utf8.size()), MDB_MAX_OBJ_NAME));
    MdbTableDef *table = mdb_read_table(&entry);
    if (!table) {
        Error = QStringLiteral("The table %1 cannot be read").arg(name);
        return false;
    }
    struct TFree
    {
        MdbTableDef *Table;
        ~TFree() { mdb_free_tabledef(Table); }
    } freeTable{table};
    if (!mdb_read_columns(table) || !table->columns || table->columns->len != table->num_cols) {
        Error = QStringLiteral("The columns of the table %1 cannot be read").arg(name);
        return false;
    }
    if (table->num_cols > kMaxColumns) {
        Error = QStringLiteral("The table %1 has %2 columns; a table has at most 255").arg(name).arg(table->num_cols);
        return false;
    }
    std::vector<MdbColumn *> cols;
    std::vector<bool> skip;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        cols.push_back(col);
        columns.push_back({QString::fromUtf8(col->name), KindOf(col->col_type)});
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
        Error = QStringLiteral("The page map of the table %1 cannot be read").arg(name);
        return false;
    }
    mdb_rewind_table(table);
    while (mdb_read_next_dpg(table)) {
        const int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
        for (int r = 0; r < rows; ++r) {
            int start = 0;
            size_t length = 0;
            if (mdb_find_row(mdb, r, &start, &length) != 0 || length == 0 || (start & kDeletedRow))
                continue;
            start &= kOffsetMask;
            const int cracked = mdb_crack_row(table, start, length, fields.data());
            if (cracked < 0)
                continue;
            longValues.clear();
            for (size_t i = 0; i < cols.size(); ++i) {
                const MdbField &f = fields[i];
                const MdbColumn *col = cols[i];
                TValue &v = record[i];
                v = TValue();
                if (skip[i])
                    continue;
                const bool inPage = f.start >= 0 && f.siz >= 0 && qint64(f.start) + f.siz <= pageSize;
                if (col->col_type == MDB_BOOL) {
                    // A truth value lives in the record's null mask: a set
                    // bit (not null) is True.
                    v.Type = f.is_null ? TValueType::False : TValueType::True;
                    continue;
                }
                if (f.is_null)
                    continue;
                if (!f.is_fixed && f.siz < 0 && f.start >= 0 && f.start <= pageSize && (col->col_type == MDB_TEXT || col->col_type == MDB_BINARY)) {
                    // A variable value whose end offset lies before its start
                    // (met in old Jet 3 files' system tables) is an empty
                    // value, as other readers take it, not a damaged table.
                    v.Type = col->col_type == MDB_TEXT ? TValueType::Text : TValueType::Binary;
                    continue;
                }
                if (!inPage) {
                    Error = QStringLiteral("A value of the column %1 lies outside its page").arg(columns[i].Name);
                    return false;
                }
                const unsigned char *p = mdb->pg_buf + f.start;
                const int n = f.siz;
                const auto need = [&](int bytes) {
                    if (n >= bytes)
                        return true;
                    Error = QStringLiteral("A value of the column %1 is cut short").arg(columns[i].Name);
                    return false;
                };
                switch (col->col_type) {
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
                    v.Type = col->col_type == MDB_DATETIME ? TValueType::DateTime : TValueType::Float;
                    v.Float = LeDouble(p);
                    break;
                case MDB_NUMERIC: {
                    if (!need(17))
                        return false;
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
                    break;
                }
                case MDB_REPID:
                    if (!need(16))
                        return false;
                    v.Type = TValueType::Text;
                    v.Text = Guid(p);
                    break;
                case MDB_TEXT:
                    v.Type = TValueType::Text;
                    v.Text = FImpl->Text(p, size_t(n));
                    break;
                case MDB_MEMO:
                case MDB_OLE:
                    if (!need(MDB_MEMO_OVERHEAD))
                        return false;
                    // Read after the record's other values: the long value's
                    // pages pass through libmdb's page buffers.
                    longValues.emplace_back(i, QByteArray(reinterpret_cast<const char *>(p), n));
                    break;
                default:
                    v.Type = TValueType::Binary;
                    v.Bytes = QByteArray(reinterpret_cast<const char *>(p), n);
                    break;
                }
            }
            for (const auto &[i, head] : longValues) {
                QByteArray bytes;
                QString why;
                if (!FImpl->LongValue(head, bytes, why)) {
                    Error = QStringLiteral("A value of the column %1 cannot be read: %2").arg(columns[i].Name, why);
                    return false;
                }
                TValue &v = record[i];
                if (cols[i]->col_type == MDB_MEMO) {
                    v.Type = TValueType::Text;
                    v.Text = FImpl->Text(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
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
