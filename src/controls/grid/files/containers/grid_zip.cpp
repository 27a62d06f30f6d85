// Zip packages through libzip (see grid_zip.h for the limits).

#include "controls/grid/files/containers/grid_zip.h"
#include "platform/rtl/atomic_file.h"
#include "platform/rtl/lazy_library.h"
#include "platform/rtl/library_sonames.h"

#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>
#include <sstream>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gridzip {

namespace {

// libzip is opened when the first package is read or written, not at start
// (platform/rtl/lazy_library.h): its functions are called through this table,
// typed from zip.h's own declarations.
#define LW_LIBZIP_FUNCTIONS(X)                                                                                         \
    X(zip_close)                                                                                                       \
    X(zip_discard)                                                                                                     \
    X(zip_error_fini)                                                                                                  \
    X(zip_error_init)                                                                                                  \
    X(zip_error_init_with_code)                                                                                        \
    X(zip_error_strerror)                                                                                              \
    X(zip_fclose)                                                                                                      \
    X(zip_file_add)                                                                                                    \
    X(zip_file_get_error)                                                                                              \
    X(zip_fopen_index)                                                                                                 \
    X(zip_fread)                                                                                                       \
    X(zip_get_error)                                                                                                   \
    X(zip_get_name)                                                                                                    \
    X(zip_get_num_entries)                                                                                             \
    X(zip_open)                                                                                                        \
    X(zip_open_from_source)                                                                                            \
    X(zip_set_file_compression)                                                                                        \
    X(zip_source_buffer)                                                                                               \
    X(zip_source_buffer_create)                                                                                        \
    X(zip_source_close)                                                                                                \
    X(zip_source_function)                                                                                             \
    X(zip_source_error)                                                                                                \
    X(zip_source_free)                                                                                                 \
    X(zip_source_keep)                                                                                                 \
    X(zip_source_open)                                                                                                 \
    X(zip_source_read)                                                                                                 \
    X(zip_source_zip)                                                                                                  \
    X(zip_stat_index)

struct TLibZip
{
#define LW_LIBZIP_POINTER(name) decltype(&::name) name = nullptr;
    LW_LIBZIP_FUNCTIONS(LW_LIBZIP_POINTER)
#undef LW_LIBZIP_POINTER
    QString Error; // empty when every function was found
};

const TLibZip &LoadLibZip()
{
    static const TLibZip functions = [] {
        static TLazyLibrary library(LibZip_SoName);
        TLibZip f;
#define LW_LIBZIP_RESOLVE(name)                                                                                        \
    if (f.Error.isEmpty())                                                                                             \
        library.Resolve(f.name, #name, f.Error);
        LW_LIBZIP_FUNCTIONS(LW_LIBZIP_RESOLVE)
#undef LW_LIBZIP_RESOLVE
        return f;
    }();
    return functions;
}

// The table for code that holds a libzip handle, which only a loaded libzip
// can have given.
const TLibZip &ZipApi() { return LoadLibZip(); }

// The table, or EZipError "<what>: <why libzip cannot be used>" - the message
// a package that cannot be opened gives.
const TLibZip &ZipOrThrow(const QString &what)
{
    const TLibZip &z = LoadLibZip();
    if (!z.Error.isEmpty())
        throw EZipError(QStringLiteral("%1: %2").arg(what, z.Error));
    return z;
}

struct ZipCloser {
    void operator()(zip_t *z) const
    {
        if (z)
            ZipApi().zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser {
    void operator()(zip_file_t *f) const
    {
        if (f)
            ZipApi().zip_fclose(f);
    }
};

QString ZipErrorText(zip_error_t *e) { return QString::fromLocal8Bit(ZipApi().zip_error_strerror(e)); }

std::uint64_t LittleEndianAt(const QByteArray &bytes, qsizetype at, int count)
{
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(bytes[at + i]);
    return v;
}

// The work counted for TPackageWork.
std::atomic<qint64> HeadersWalked{0}, DirectoriesRead{0}, NamesFolded{0}, EndRecordsRead{0}, LocalHeadersWeighed{0},
    BytesInflated{0}, EntriesCopied{0}, InflatedWhole{0};

// What the directories libzip may read hold, counted as their fixed headers
// are walked, against what a package may hold: every directory libzip reads
// builds its entries, so all it may read share one bound.
struct TDirectoryHeld {
    qint64 Entries = 0, NameBytes = 0, ExtraBytes = 0;
};

// Walks the fixed headers of the directory of `dirSize` bytes at `dirAt`
// as libzip reads them, counting each and what its names and extra fields
// take, and refuses the package as soon as the count passes a bound; a
// header that is not one ends the walk (libzip stops there too, refusing
// the package). libzip reads until its count of the bytes left reaches
// zero: an entry that runs past the directory's end wraps that count, and
// libzip reads on, so the walk does too. The bytes are read a window at a
// time, no more of it than the directory holds: nothing is held per entry.
// True when the walk ends where the directory does, having met as many
// headers as declared (modulo 65,536, as libzip counts): libzip reads such a
// directory, and refuses one that ends otherwise.
bool WalkDirectory(qint64 dirAt, qint64 dirSize, const std::function<QByteArray(qint64, qint64)> &read,
                   TDirectoryHeld &held, std::uint64_t declared, const QString &what)
{
    constexpr qint64 Header = 46, Window = 1 << 20;
    const QByteArray signature("PK\x01\x02", 4);
    QByteArray window;
    qint64 windowAt = 0;
    const qint64 end = dirAt + dirSize;
    qint64 walked = 0, at = dirAt;
    while (at != end) {
        if (at < windowAt || at + Header > windowAt + window.size()) {
            window = read(at, at < end ? std::clamp(end - at, Header, Window) : Window);
            windowAt = at;
        }
        if (at + Header > windowAt + window.size())
            break;
        const qsizetype h = qsizetype(at - windowAt);
        if (std::memcmp(window.constData() + h, signature.constData(), 4) != 0)
            break;
        ++walked;
        const qint64 nameBytes = qint64(LittleEndianAt(window, h + 28, 2));
        const qint64 extraBytes = qint64(LittleEndianAt(window, h + 30, 2) + LittleEndianAt(window, h + 32, 2));
        held.Entries += 1;
        held.NameBytes += nameBytes;
        held.ExtraBytes += extraBytes;
        QString why;
        if (held.Entries > MaxPackageEntries)
            why = QStringLiteral("its directory holds more than the %1 entries a package may hold (its end record "
                                 "declares %2)")
                      .arg(MaxPackageEntries)
                      .arg(declared);
        else if (held.NameBytes > MaxPackageNameBytes)
            why = QStringLiteral("the names in its directory take more than %1 bytes, the most a package's names "
                                 "may take")
                      .arg(MaxPackageNameBytes);
        else if (held.ExtraBytes > MaxPackageExtraBytes)
            why = QStringLiteral("the extra fields and comments in its directory take more than %1 bytes, the most "
                                 "a package's directory may give them")
                      .arg(MaxPackageExtraBytes);
        if (!why.isEmpty()) {
            HeadersWalked += walked;
            throw EZipError(QStringLiteral("Package %1: %2").arg(what, why));
        }
        at += Header + nameBytes + extraBytes;
    }
    HeadersWalked += walked;
    return at == end && std::uint64_t(walked) >= declared && (std::uint64_t(walked) - declared) % 65536 == 0;
}

// What libzip's comparison of one directory with the local headers of its
// entries reads: each local header's name and extra field, and the pairs of
// extra field elements it matches while it merges the local header's
// elements into the entry's (each new element against those it holds, an
// element in every 4 bytes at most). A local header that is not one ends the
// comparison, as it ends libzip's.
struct TLocalWeight {
    qint64 NameBytes = 0, ExtraBytes = 0, Matches = 0;
    TLocalWeight &operator+=(const TLocalWeight &o)
    {
        NameBytes += o.NameBytes;
        ExtraBytes += o.ExtraBytes;
        Matches += o.Matches;
        return *this;
    }
};

// The offset of an entry's local header in its Zip64 extra field, which
// holds first the sizes that did not fit the entry's own fields; none when
// the field is missing or too short (libzip then refuses the directory).
std::optional<std::uint64_t> Zip64LocalOffset(const QByteArray &extra, int sizesBefore)
{
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const qsizetype id = qsizetype(LittleEndianAt(extra, at, 2));
        const qsizetype size = qsizetype(LittleEndianAt(extra, at + 2, 2));
        if (size > extra.size() - at - 4)
            break;
        if (id == 1)
            return size >= 8 * (sizesBefore + 1) ? std::optional(LittleEndianAt(extra, at + 4 + 8 * sizesBefore, 8))
                                                 : std::nullopt;
        at += 4 + size;
    }
    return std::nullopt;
}

// Weighs the local headers of the directory of `dirSize` bytes at `dirAt`,
// one that walked whole.
TLocalWeight WeighLocalHeaders(qint64 dirAt, qint64 dirSize, const std::function<QByteArray(qint64, qint64)> &read)
{
    constexpr qint64 Header = 46, Local = 30, Window = 1 << 20;
    const QByteArray signature("PK\x03\x04", 4);
    TLocalWeight weight;
    QByteArray window;
    qint64 windowAt = 0;
    const qint64 end = dirAt + dirSize;
    for (qint64 at = dirAt; at < end;) {
        if (at < windowAt || at + Header > windowAt + window.size()) {
            window = read(at, std::clamp(end - at, Header, Window));
            windowAt = at;
        }
        if (at + Header > windowAt + window.size())
            break;
        const qsizetype h = qsizetype(at - windowAt);
        const qint64 nameBytes = qint64(LittleEndianAt(window, h + 28, 2));
        const qint64 extraBytes = qint64(LittleEndianAt(window, h + 30, 2));
        std::optional<std::uint64_t> offset = LittleEndianAt(window, h + 42, 4);
        if (*offset == 0xFFFFFFFF)
            offset = Zip64LocalOffset(read(at + Header + nameBytes, extraBytes),
                                      int(LittleEndianAt(window, h + 24, 4) == 0xFFFFFFFF) +
                                          int(LittleEndianAt(window, h + 20, 4) == 0xFFFFFFFF));
        if (!offset || *offset > std::uint64_t(std::numeric_limits<qint64>::max()))
            break;
        const QByteArray local = read(qint64(*offset), Local);
        if (local.size() < Local || !local.startsWith(signature))
            break;
        ++LocalHeadersWeighed;
        const qint64 localExtra = qint64(LittleEndianAt(local, 28, 2));
        weight.NameBytes += qint64(LittleEndianAt(local, 26, 2));
        weight.ExtraBytes += localExtra;
        weight.Matches += localExtra / 4 * ((extraBytes + localExtra) / 4);
        at += Header + nameBytes + extraBytes + qint64(LittleEndianAt(window, h + 32, 2));
    }
    return weight;
}

// Refuses a package whose end records that libzip reads (`records`, each by
// the directories it names that walked whole) are more than a package has, or
// would have libzip read more of its local headers than a package may give.
// With one record libzip reads no local header before a part is asked for;
// with more it compares each record's directory with the local headers, and
// compares the first one again for every later record while that first
// comparison has failed: the records' weights, and the heaviest once more for
// each record after the first, bound what it reads.
void CheckEndRecords(const std::vector<std::vector<std::pair<qint64, qint64>>> &records,
                     const std::function<QByteArray(qint64, qint64)> &read, const QString &what)
{
    if (records.size() < 2)
        return;
    std::map<std::pair<qint64, qint64>, TLocalWeight> weighed;
    TLocalWeight total, heaviest;
    for (const auto &directories : records) {
        TLocalWeight record;
        for (const auto &directory : directories) {
            auto it = weighed.find(directory);
            if (it == weighed.end())
                it = weighed.emplace(directory, WeighLocalHeaders(directory.first, directory.second, read)).first;
            record += it->second;
        }
        total += record;
        heaviest.NameBytes = std::max(heaviest.NameBytes, record.NameBytes);
        heaviest.ExtraBytes = std::max(heaviest.ExtraBytes, record.ExtraBytes);
        heaviest.Matches = std::max(heaviest.Matches, record.Matches);
    }
    for (std::size_t i = 1; i < records.size(); ++i)
        total += heaviest;
    const qint64 count = qint64(records.size());
    QString why;
    if (total.NameBytes > MaxPackageNameBytes)
        why = QStringLiteral("with its %1 end records the names of its local headers take %2 bytes to compare "
                             "with its directory, more than the %3 a package's names may take")
                  .arg(count)
                  .arg(total.NameBytes)
                  .arg(MaxPackageNameBytes);
    else if (total.ExtraBytes > MaxPackageExtraBytes)
        why = QStringLiteral("with its %1 end records the extra fields of its local headers take %2 bytes to "
                             "compare with its directory, more than the %3 a package's extra fields may take")
                  .arg(count)
                  .arg(total.ExtraBytes)
                  .arg(MaxPackageExtraBytes);
    else if (total.Matches > MaxExtraFieldMatches)
        why = QStringLiteral("with its %1 end records the extra fields of its local headers take %2 matches with "
                             "its directory's, more than the %3 a package may take")
                  .arg(count)
                  .arg(total.Matches)
                  .arg(MaxExtraFieldMatches);
    if (!why.isEmpty())
        throw EZipError(QStringLiteral("Package %1: %2").arg(what, why));
}

// Refuses a package larger than MaxPackageSize, or whose directory declares
// or holds more than MaxPackageEntries entries (or more name, extra field
// and comment bytes than their bounds), before libzip reads any of it:
// libzip makes room for every entry its end record declares and then reads
// as many as the directory's bytes hold. It looks for that record in the
// last 64 KB of the package and reads the directory of every candidate there
// (a comment may hold more), the Zip64 end record that a locator right
// before it names giving the directory instead; so every directory a
// candidate names is weighed, and all of them together must stay within the
// bounds. A candidate whose comment runs past the file libzip passes over
// before it reads a directory; the others whose directory walks whole are
// the end records it reads, which CheckEndRecords weighs. `read` gives the
// bytes at an offset (fewer at the end). `subject` names the package at the
// start of a sentence, `what` after "Package".
void CheckDirectoryBounds(qint64 size, const std::function<QByteArray(qint64, qint64)> &read,
                          const QString &subject, const QString &what)
{
    if (size > MaxPackageSize)
        throw EZipError(
            QStringLiteral("%1 is larger than a package may be (%2 bytes)").arg(subject).arg(MaxPackageSize));
    constexpr qint64 EndRecord = 22, Zip64Locator = 20, Zip64EndRecord = 56, MaxComment = 65535;
    const qint64 tailAt = std::max<qint64>(0, size - (MaxComment + EndRecord + Zip64Locator));
    const QByteArray tail = read(tailAt, size - tailAt);
    const QByteArray signature("PK\x05\x06", 4), locator("PK\x06\x07", 4), zip64("PK\x06\x06", 4);
    TDirectoryHeld held;
    std::vector<std::vector<std::pair<qint64, qint64>>> records;
    std::vector<std::pair<qint64, qint64>> named;
    for (qsizetype at = tail.indexOf(signature); at >= 0 && at + EndRecord <= tail.size();
         at = tail.indexOf(signature, at + 1)) {
        struct TDirectory {
            std::uint64_t Entries, Size, At;
        };
        // The entries on this disk and in all, as libzip reads both.
        TDirectory directories[2] = {{std::max(LittleEndianAt(tail, at + 8, 2), LittleEndianAt(tail, at + 10, 2)),
                                      LittleEndianAt(tail, at + 12, 4), LittleEndianAt(tail, at + 16, 4)}};
        int count = 1;
        std::uint64_t entries = directories[0].Entries;
        if (at >= Zip64Locator && tail.mid(at - Zip64Locator, 4) == locator) {
            const std::uint64_t recordAt = LittleEndianAt(tail, at - Zip64Locator + 8, 8);
            if (size >= Zip64EndRecord && recordAt <= std::uint64_t(size - Zip64EndRecord)) {
                const QByteArray record = read(qint64(recordAt), Zip64EndRecord);
                if (record.size() == Zip64EndRecord && record.startsWith(zip64)) {
                    directories[count++] = {std::max(LittleEndianAt(record, 24, 8), LittleEndianAt(record, 32, 8)),
                                            LittleEndianAt(record, 40, 8), LittleEndianAt(record, 48, 8)};
                    entries = std::max(entries, directories[1].Entries);
                }
            }
        }
        if (entries > std::uint64_t(MaxPackageEntries))
            throw EZipError(QStringLiteral("Package %1: its directory declares %2 entries, more than the %3 a "
                                           "package may hold")
                                .arg(what)
                                .arg(entries)
                                .arg(MaxPackageEntries));
        // libzip reads no directory that does not end before its end record
        // (a Zip64 package fills the end record's fields with all ones), nor
        // one that starts past the file. Which of the two it reads when both
        // are there is libzip's affair: both are weighed.
        const std::uint64_t recordAt = std::uint64_t(tailAt + at);
        if (LittleEndianAt(tail, at + 20, 2) > std::uint64_t(tail.size() - at - EndRecord))
            continue;
        std::vector<std::pair<qint64, qint64>> whole;
        bool classicWalked = false;
        for (int i = 0; i < count; ++i) {
            const TDirectory &d = directories[i];
            if (i == 0 ? d.At > recordAt || d.Size > recordAt - d.At : d.At >= std::uint64_t(size))
                continue;
            if (i == 1 && classicWalked && d.At == directories[0].At && d.Size == directories[0].Size)
                continue;
            classicWalked = i == 0;
            if (d.Size > std::uint64_t(MaxDirectorySize))
                throw EZipError(QStringLiteral("Package %1: its directory takes %2 bytes, more than the %3 a "
                                               "package's directory may take")
                                    .arg(what)
                                    .arg(d.Size)
                                    .arg(MaxDirectorySize));
            if (WalkDirectory(qint64(d.At), qint64(d.Size), read, held, d.Entries, what))
                whole.emplace_back(qint64(d.At), qint64(d.Size));
        }
        if (whole.empty())
            continue;
        ++EndRecordsRead;
        for (const auto &directory : whole)
            if (std::find(named.begin(), named.end(), directory) == named.end())
                named.push_back(directory);
        records.push_back(std::move(whole));
        if (qint64(records.size()) > MaxEndRecords)
            throw EZipError(QStringLiteral("Package %1: it holds more than the %2 end records naming a directory "
                                           "that a package may hold")
                                .arg(what)
                                .arg(MaxEndRecords));
        if (qint64(named.size()) > MaxEndRecordDirectories)
            throw EZipError(QStringLiteral("Package %1: its end records name %2 different directories, more than "
                                           "the %3 a package may name")
                                .arg(what)
                                .arg(named.size())
                                .arg(MaxEndRecordDirectories));
    }
    CheckEndRecords(records, read, what);
}

// The bounds above for a package file; a file that cannot be read is left
// to libzip, which says why.
void CheckFileBounds(const QString &fileName)
{
    QFile f(fileName);
    // Unbuffered: the weighing reads a few bytes here and there (a local
    // header for each of up to 65,536 entries), and a buffered file would
    // read its whole buffer again after every seek.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    const QString quoted = QStringLiteral("\"%1\"").arg(fileName);
    CheckDirectoryBounds(
        f.size(),
        [&f](qint64 at, qint64 count) {
            if (!f.seek(at))
                return QByteArray();
            return f.read(count);
        },
        quoted, quoted);
}

// Opens a package file; EZipError "<Verb> "<file>": <cause>" on failure.
//
// Packages are read as every other reader reads them: from the central
// directory, without libzip's consistency check, which refuses archives whose
// local headers differ from the directory in what no reader needs (times,
// extra fields) - and such archives come from common writers. What matters
// still guards each entry as it is read: its data must lie in the file,
// inflate without error, and match its checksum and declared size at the end.
zip_t *OpenZip(const QString &fileName, int flags, const char *verb)
{
    ZipOrThrow(QStringLiteral("%1 \"%2\"").arg(QLatin1String(verb), fileName));
    if (!(flags & ZIP_TRUNCATE))
        CheckFileBounds(fileName);
    int err = 0;
    if (!(flags & ZIP_TRUNCATE))
        ++DirectoriesRead;
    zip_t *z = ZipApi().zip_open(QFile::encodeName(fileName).constData(), flags, &err);
    if (!z) {
        zip_error_t e;
        ZipApi().zip_error_init_with_code(&e, err);
        const QString text = ZipErrorText(&e);
        ZipApi().zip_error_fini(&e);
        throw EZipError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(verb), fileName, text));
    }
    return z;
}

// The names of a package's entries (folders left out) with their indexes;
// EZipError for an unsafe or doubled name.
std::map<QString, zip_uint64_t> ReadDirectory(zip_t *z, const QString &what)
{
    std::map<QString, zip_uint64_t> names;
    const zip_int64_t n = ZipApi().zip_get_num_entries(z, 0);
    if (n < 0)
        throw EZipError(QStringLiteral("Damaged package %1").arg(what));
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *raw = ZipApi().zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw EZipError(QStringLiteral("Damaged package %1").arg(what));
        // The name is checked as bytes, and made a string only once it passes.
        const QByteArrayView bytes(raw);
        if (!IsSafeEntryName(bytes))
            throw EZipError(QStringLiteral("Package %1 holds an entry with an unsafe path: \"%2\"")
                                .arg(what, QString::fromUtf8(bytes)));
        if (bytes.endsWith('/'))
            continue; // a folder
        const QString name = QString::fromUtf8(bytes);
        if (!names.emplace(name, zip_uint64_t(i)).second)
            throw EZipError(QStringLiteral("Package %1 holds the entry \"%2\" twice").arg(what, name));
    }
    return names;
}

} // namespace

// An open package whose parts are inflated on demand, and what has been
// inflated from it so far (all parts together stay within MaxTotal).
//
// A part is admitted before a byte of it is inflated: the size its directory
// entry declares must fit the limit of one entry and what the package may
// still give, so a bomb is refused from its directory alone. While it is
// inflated the bytes are counted, and a part that gives more than it
// declared is damaged: a directory that understates a size buys no more
// work than an honest one.
class TZipArchive
{
public:
    TZipArchive(zip_t *z, QString what, qint64 maxEntry, qint64 maxTotal)
        : Zip(z), What(std::move(what)), MaxEntry(maxEntry), MaxTotal(maxTotal)
    {
    }
    ~TZipArchive()
    {
        if (Zip)
            ZipApi().zip_discard(Zip);
    }
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    zip_file_t *OpenEntry(zip_uint64_t index, const QString &name)
    {
        zip_file_t *f = ZipApi().zip_fopen_index(Zip, index, 0);
        if (!f)
            throw EZipError(QStringLiteral("Package %1: entry \"%2\" cannot be read (%3)")
                                .arg(What, name, ZipErrorText(ZipApi().zip_get_error(Zip))));
        return f;
    }
    // The size the directory declares for an entry; -1 when it gives none.
    qint64 Declared(zip_uint64_t index) const
    {
        zip_stat_t st;
        if (ZipApi().zip_stat_index(Zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return -1;
        return st.size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                           : qint64(st.size);
    }
    // How an entry is packed; -1 when the directory does not say.
    int Method(zip_uint64_t index) const
    {
        zip_stat_t st;
        if (ZipApi().zip_stat_index(Zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_METHOD))
            return -1;
        return st.comp_method;
    }
    // The bytes an entry takes packed; -1 when the directory gives none.
    qint64 Packed(zip_uint64_t index) const
    {
        zip_stat_t st;
        if (ZipApi().zip_stat_index(Zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
            return -1;
        return st.comp_size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                : qint64(st.comp_size);
    }
    // Empty when `bytes` more (an entry's declared size, or the sum of the
    // entries a reader is about to inflate) fit the limits; else why not.
    QString Refusal(const QString &name, qint64 bytes, bool several = false, bool counted = true) const
    {
        if (!several && bytes > MaxEntry)
            return QStringLiteral("Package %1: entry \"%2\" inflates beyond %3 bytes, the limit of one entry "
                                  "(its directory entry declares %4 bytes)")
                .arg(What, name)
                .arg(MaxEntry)
                .arg(bytes);
        if (counted && bytes > MaxTotal - Total)
            return QStringLiteral("Package %1: %2 inflate beyond %3 bytes, the limit of all entries together "
                                  "(%4 bytes declared%5)")
                .arg(What, several ? name : QStringLiteral("the entries read with \"%1\"").arg(name))
                .arg(MaxTotal)
                .arg(bytes)
                .arg(Total > 0 ? QStringLiteral(", %1 already inflated").arg(Total) : QString());
        return {};
    }
    // Throws the refusal of an entry about to be inflated, if any.
    void Admit(zip_uint64_t index, const QString &name) const
    {
        const QString why = Refusal(name, std::max<qint64>(Declared(index), 0));
        if (!why.isEmpty())
            throw EZipError(why);
    }
    // Empty when `got` more bytes of an entry that gave `read` and declared
    // `declared` stay within the limits and the declaration; else why not.
    QString Overrun(const QString &name, qint64 read, qint64 got, qint64 declared, bool counted = true) const
    {
        if (declared >= 0 && got > declared - read)
            return QStringLiteral("Package %1: entry \"%2\" is damaged (it inflates to more than the %3 bytes its "
                                  "directory entry declares)")
                .arg(What, name)
                .arg(declared);
        if (got > MaxEntry - read)
            return QStringLiteral("Package %1: entry \"%2\" inflates beyond %3 bytes, the limit of one entry")
                .arg(What, name)
                .arg(MaxEntry);
        if (counted && got > MaxTotal - Total)
            return QStringLiteral("Package %1: the entries read with \"%2\" inflate beyond %3 bytes, the limit of "
                                  "all entries together")
                .arg(What, name)
                .arg(MaxTotal);
        return {};
    }
    QString Damaged(const QString &name, zip_file_t *f) const
    {
        return QStringLiteral("Package %1: entry \"%2\" is damaged (%3)")
            .arg(What, name, ZipErrorText(ZipApi().zip_file_get_error(f)));
    }

    // A whole entry, admitted first by its declared size, then read in
    // steps and counted.
    QByteArray Inflate(zip_uint64_t index, const QString &name)
    {
        Admit(index, name);
        const qint64 declared = Declared(index);
        std::unique_ptr<zip_file_t, FileCloser> f(OpenEntry(index, name));
        QByteArray bytes;
        if (declared > 0)
            bytes.reserve(qsizetype(declared) + 1);
        char buf[65536];
        for (;;) {
            const zip_int64_t got = ZipApi().zip_fread(f.get(), buf, sizeof buf);
            if (got < 0)
                throw EZipError(Damaged(name, f.get()));
            if (got == 0)
                break;
            if (const QString why = Overrun(name, bytes.size(), got, declared); !why.isEmpty())
                throw EZipError(why);
            bytes.append(buf, qsizetype(got));
            Total += got;
            BytesInflated += got;
            InflatedWhole += got;
        }
        return bytes;
    }

    zip_t *Zip;
    QString What;
    qint64 MaxEntry, MaxTotal;
    qint64 Total = 0;
};

namespace {

TZipPackage ReadAll(zip_t *z, const QString &what, qint64 maxEntry, qint64 maxTotal)
{
    TZipPackage p;
    const std::map<QString, zip_uint64_t> names = ReadDirectory(z, what);
    // Borrows the handle: the caller closes it.
    TZipArchive archive(z, what, maxEntry, maxTotal);
    try {
        // Every entry is inflated: the package is refused from its directory
        // when the entries together declare more than the limit.
        qint64 declared = 0;
        for (const auto &[name, index] : names) {
            archive.Admit(index, name);
            declared += std::max<qint64>(archive.Declared(index), 0);
        }
        if (const QString why = archive.Refusal(QStringLiteral("its entries"), declared, true); !why.isEmpty())
            throw EZipError(why);
        for (const auto &[name, index] : names)
            p.SetPart(name, archive.Inflate(index, name), archive.Packed(index));
    } catch (...) {
        archive.Zip = nullptr;
        throw;
    }
    archive.Zip = nullptr;
    return p;
}

} // namespace

namespace {

// Part names compare without regard to ASCII case (and only ASCII: other
// letters are compared as they are).
char16_t AsciiFolded(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u; }

// A hash of the name folded, without a folded copy (FNV-1a over the units).
std::size_t FoldedHash(const QString &Name)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const QChar ch : Name)
        h = (h ^ AsciiFolded(ch.unicode())) * 1099511628211ULL;
    return std::size_t(h);
}

bool EqualFolded(const QString &a, const QString &b)
{
    ++NamesFolded;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiFolded(a[i].unicode()) != AsciiFolded(b[i].unicode()))
            return false;
    return true;
}

// One walk over a name's units ('/' and '\\' both separate).
template <typename Unit> bool IsSafeName(const Unit *name, qsizetype size)
{
    if (size == 0 || name[0] == Unit('/') || name[0] == Unit('\\'))
        return false;
    qsizetype segment = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        const bool last = i == size;
        const Unit u = last ? Unit('/') : name[i];
        if (u == Unit(':') || u == Unit(0))
            return false;
        if (u == Unit('/') || u == Unit('\\')) {
            if (i - segment == 2 && name[segment] == Unit('.') && name[segment + 1] == Unit('.'))
                return false;
            segment = i + 1;
        }
    }
    return true;
}

} // namespace

bool IsSafeEntryName(const QString &Name) { return IsSafeName(Name.utf16(), Name.size()); }

bool IsSafeEntryName(QByteArrayView Name) { return IsSafeName(Name.data(), Name.size()); }

qint64 EntryNameBytes(const QString &Name)
{
    qint64 bytes = 0;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t u = Name[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < Name.size() && Name[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3; // a lone surrogate is written as the replacement character
    }
    return bytes;
}

bool IsWritableEntryName(const QString &Name)
{
    return IsSafeEntryName(Name) && EntryNameBytes(Name) <= MaxEntryNameBytes;
}

TZipPackage TZipPackage::Load(const QString &FileName, qint64 MaxEntry, qint64 MaxTotal)
{
    ZipPtr z(OpenZip(FileName, ZIP_RDONLY, "Cannot open"));
    TZipPackage p = ReadAll(z.get(), QStringLiteral("\"%1\"").arg(FileName), MaxEntry, MaxTotal);
    p.FFileName = FileName;
    return p;
}

TZipPackage TZipPackage::Open(const QString &FileName, qint64 MaxEntry, qint64 MaxTotal)
{
    ZipPtr z(OpenZip(FileName, ZIP_RDONLY, "Cannot open"));
    const QString what = QStringLiteral("\"%1\"").arg(FileName);
    const std::map<QString, zip_uint64_t> names = ReadDirectory(z.get(), what);
    TZipPackage p;
    p.FFileName = FileName;
    p.FArchive = std::make_shared<TZipArchive>(z.release(), what, MaxEntry, MaxTotal);
    for (const auto &[name, index] : names) {
        p.FEntries.emplace_hint(p.FEntries.end(), name, TEntry{QByteArray(), qint64(index), -1, false, nullptr});
        p.AddFolded(name);
    }
    return p;
}

TZipPackage TZipPackage::FromBytes(const QByteArray &Bytes, qint64 MaxEntry, qint64 MaxTotal)
{
    ZipOrThrow(QStringLiteral("Cannot read package"));
    CheckDirectoryBounds(
        Bytes.size(), [&Bytes](qint64 at, qint64 count) { return Bytes.mid(qsizetype(at), qsizetype(count)); },
        QStringLiteral("The package in memory"), QStringLiteral("in memory"));
    zip_error_t e;
    ZipApi().zip_error_init(&e);
    zip_source_t *src = ZipApi().zip_source_buffer_create(Bytes.constData(), zip_uint64_t(Bytes.size()), 0, &e);
    if (!src) {
        ZipApi().zip_error_fini(&e);
        throw EZipError(QStringLiteral("Cannot read package from memory"));
    }
    ++DirectoriesRead;
    ZipPtr z(ZipApi().zip_open_from_source(src, ZIP_RDONLY, &e));
    if (!z) {
        ZipApi().zip_source_free(src);
        const QString text = ZipErrorText(&e);
        ZipApi().zip_error_fini(&e);
        throw EZipError(QStringLiteral("Cannot read package: %1").arg(text));
    }
    ZipApi().zip_error_fini(&e);
    return ReadAll(z.get(), QStringLiteral("in memory"), MaxEntry, MaxTotal);
}

TPackageWork PackageWork()
{
    return {HeadersWalked.load(), DirectoriesRead.load(), NamesFolded.load(), EndRecordsRead.load(),
            LocalHeadersWeighed.load(), BytesInflated.load(), EntriesCopied.load(), InflatedWhole.load()};
}

TZipPackage::TEntries::iterator TZipPackage::Find(const QString &Name) const
{
    const auto it = FEntries.find(Name);
    if (it != FEntries.end())
        return it;
    for (auto [at, end] = FFolded.equal_range(FoldedHash(Name)); at != end; ++at)
        if (EqualFolded(at->second.Least, Name))
            return FEntries.find(at->second.Least);
    return FEntries.end();
}

void TZipPackage::AddFolded(const QString &Name)
{
    const std::size_t hash = FoldedHash(Name);
    for (auto [at, end] = FFolded.equal_range(hash); at != end; ++at)
        if (EqualFolded(at->second.Least, Name)) {
            TFoldedForm &form = at->second;
            form.Others.insert(Name < form.Least ? std::exchange(form.Least, Name) : Name);
            return;
        }
    FFolded.emplace(hash, TFoldedForm{Name, {}});
}

void TZipPackage::RemoveFolded(const QString &Name)
{
    for (auto [at, end] = FFolded.equal_range(FoldedHash(Name)); at != end; ++at)
        if (EqualFolded(at->second.Least, Name)) {
            TFoldedForm &form = at->second;
            if (form.Least != Name)
                form.Others.erase(Name);
            else if (form.Others.empty())
                FFolded.erase(at);
            else
                form.Least = std::move(form.Others.extract(form.Others.begin()).value());
            return;
        }
}

QString TZipPackage::Actual(const QString &Name) const
{
    const auto it = Find(Name);
    return it == FEntries.end() ? QString() : it->first;
}

void TZipPackage::SetPart(const QString &Name, const QByteArray &Bytes) { SetPart(Name, Bytes, -1); }

void TZipPackage::SetPart(const QString &Name, const QByteArray &Bytes, qint64 Packed)
{
    if (FEntries.insert_or_assign(Name, TEntry{Bytes, -1, Packed, false, nullptr}).second)
        AddFolded(Name);
}

void TZipPackage::SetPart(const QString &Name, TPackedPart Packed)
{
    const qint64 packed = Packed.Deflated.size();
    if (FEntries.insert_or_assign(Name, TEntry{QByteArray(), -1, packed, false,
                                               std::make_shared<const TPackedPart>(std::move(Packed))})
            .second)
        AddFolded(Name);
}

void TZipPackage::RemovePart(const QString &Name)
{
    const auto it = Find(Name);
    if (it == FEntries.end())
        return;
    RemoveFolded(it->first);
    FEntries.erase(it);
}

const QByteArray &TZipPackage::Part(const QString &Name) const
{
    const auto it = Find(Name);
    if (it == FEntries.end())
        throw EZipError(QStringLiteral("The package lacks its part \"%1\"").arg(Name));
    TEntry &e = it->second;
    if (e.Index >= 0 && !e.Held) {
        e.Bytes = FArchive->Inflate(zip_uint64_t(e.Index), Name);
        e.Held = true;
    }
    if (e.Deflated && !e.Held) {
        QByteArray bytes;
        bytes.reserve(qsizetype(e.Deflated->Size));
        if (!UnpackPart(*e.Deflated, [&bytes](QByteArrayView b) { bytes.append(b); }))
            throw EZipError(QStringLiteral("The part \"%1\" is damaged").arg(Name));
        InflatedWhole += bytes.size();
        e.Bytes = std::move(bytes);
        e.Held = true;
    }
    return e.Bytes;
}

qint64 TZipPackage::PackedSize(const QString &Name) const
{
    const auto it = Find(Name);
    if (it == FEntries.end())
        return -1;
    return it->second.Index >= 0 ? FArchive->Packed(zip_uint64_t(it->second.Index)) : it->second.Packed;
}

std::unique_ptr<TPartStream> TZipPackage::OpenPart(const QString &Name) const { return Stream(Name, true); }

std::unique_ptr<TPartStream> TZipPackage::ScanPart(const QString &Name) const { return Stream(Name, false); }

std::unique_ptr<TPartStream> TZipPackage::Stream(const QString &Name, bool Counted) const
{
    const auto it = Find(Name);
    if (it == FEntries.end())
        throw EZipError(QStringLiteral("The package lacks its part \"%1\"").arg(Name));
    if (it->second.Deflated && !it->second.Held)
        Part(Name);
    std::unique_ptr<TPartStream> s(new TPartStream);
    s->FName = Name;
    s->FCounted = Counted;
    if (it->second.Index >= 0 && !it->second.Held) {
        const auto index = zip_uint64_t(it->second.Index);
        s->FArchive = FArchive;
        s->FDeclared = FArchive->Declared(index);
        // Refused by its declared size, the part is a stream that fails at
        // once: nothing is inflated.
        s->FFailure = FArchive->Refusal(Name, std::max<qint64>(s->FDeclared, 0), false, Counted);
        if (s->FFailure.isEmpty()) {
            s->FFile = FArchive->OpenEntry(index, Name);
            s->FSizeHint = std::max<qint64>(s->FDeclared, 0);
        }
    } else {
        s->FBytes = it->second.Bytes;
        s->FSizeHint = s->FBytes.size();
    }
    s->open(QIODevice::ReadOnly);
    return s;
}

QStringList TZipPackage::Names() const
{
    QStringList l;
    for (const auto &e : FEntries)
        l << e.first;
    return l;
}

TPartStream::~TPartStream()
{
    if (FFile)
        ZipApi().zip_fclose(static_cast<zip_file_t *>(FFile));
}

qint64 TPartStream::readData(char *data, qint64 maxSize)
{
    if (!FFailure.isEmpty())
        return -1;
    if (!FFile) {
        const qint64 n = std::min(maxSize, qint64(FBytes.size()) - FAt);
        std::memcpy(data, FBytes.constData() + FAt, size_t(n));
        FAt += n;
        return n;
    }
    auto *f = static_cast<zip_file_t *>(FFile);
    const zip_int64_t got = ZipApi().zip_fread(f, data, zip_uint64_t(maxSize));
    if (got < 0) {
        FFailure = FArchive->Damaged(FName, f);
        return -1;
    }
    if (QString why = FArchive->Overrun(FName, FRead, got, FDeclared, FCounted); !why.isEmpty()) {
        FFailure = std::move(why);
        return -1;
    }
    FRead += got;
    if (FCounted)
        FArchive->Total += got;
    BytesInflated += got;
    return qint64(got);
}

void TPartStream::CheckRead() const
{
    if (!FFailure.isEmpty())
        throw EZipError(FFailure);
}

void TZipPackage::CheckBudget(const QStringList &Names) const
{
    if (!FArchive)
        return;
    qint64 declared = 0;
    QStringList weighed;
    for (const QString &name : Names) {
        const auto it = Find(name);
        if (it == FEntries.end() || it->second.Index < 0 || it->second.Held)
            continue;
        const zip_uint64_t index = zip_uint64_t(it->second.Index);
        FArchive->Admit(index, name);
        declared += std::max<qint64>(FArchive->Declared(index), 0);
        weighed << name;
    }
    if (weighed.isEmpty())
        return;
    const QString why = FArchive->Refusal(
        weighed.size() == 1
            ? QStringLiteral("the entry \"%1\"").arg(weighed.front())
            : QStringLiteral("the %1 entries \"%2\"").arg(weighed.size()).arg(weighed.join(QStringLiteral("\", \""))),
        declared, true);
    if (!why.isEmpty())
        throw EZipError(why);
}

qint64 TZipPackage::Inflated() const { return FArchive ? FArchive->Total : 0; }

namespace {

// Why a package holding these names could not be written whole or would
// not read back: the first name longer than an entry holds, or names beyond
// the reader's bounds on a directory; empty when they all fit. (Unsafe names
// are the writers' affair: they never write one, and tests make packages
// holding them to try the reader.)
QString UnwritableNames(const QStringList &names)
{
    if (names.size() > MaxPackageEntries)
        return QStringLiteral("%1 parts are more than the %2 a package may hold")
            .arg(names.size())
            .arg(MaxPackageEntries);
    qint64 total = 0;
    for (const QString &name : names) {
        const qint64 bytes = EntryNameBytes(name);
        if (bytes > MaxEntryNameBytes)
            return QStringLiteral("the part name \"%1...\" takes %2 bytes, more than the %3 a package entry's name "
                                  "may take")
                .arg(name.left(60))
                .arg(bytes)
                .arg(MaxEntryNameBytes);
        total += bytes;
    }
    if (total > MaxPackageNameBytes)
        return QStringLiteral("the part names take %1 bytes, more than the %2 a package's names may take")
            .arg(total)
            .arg(MaxPackageNameBytes);
    return {};
}

// A part set packed, as libzip reads it: the deflated bytes, with the sizes
// and the CRC that say they are deflated already (libzip then copies them as
// they are).
struct TPackedSource {
    std::shared_ptr<const TPackedPart> Part;
    qint64 At;
};

zip_int64_t PackedSourceRead(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *s = static_cast<TPackedSource *>(state);
    const QByteArray &bytes = s->Part->Deflated;
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->At = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = std::min<qint64>(qint64(len), bytes.size() - s->At);
        std::memcpy(data, bytes.constData() + s->At, size_t(n));
        s->At += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (len < sizeof(zip_stat_t))
            return -1;
        auto *st = static_cast<zip_stat_t *>(data);
        std::memset(st, 0, sizeof *st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(s->Part->Size);
        st->comp_size = zip_uint64_t(bytes.size());
        st->crc = s->Part->Crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = std::time(nullptr);
        return zip_int64_t(sizeof *st);
    }
    case ZIP_SOURCE_ERROR: {
        if (len < 2 * sizeof(int))
            return -1;
        auto *e = static_cast<int *>(data);
        e[0] = ZIP_ER_INTERNAL;
        e[1] = 0;
        return zip_int64_t(2 * sizeof(int));
    }
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        return -1;
    }
}

// An empty package: its end record alone (libzip writes no package without
// entries).
QByteArray EmptyPackage() { return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'); }

} // namespace

void TZipPackage::Save(const QString &FileName) const
{
    const auto refuse = [&FileName](const QString &why) {
        throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, why));
    };
    // A part as it was read from the package file goes into the new one as
    // it stands there, packed: a copy of its entry, never inflated, so a
    // save holds only the parts it changed. The file may be the one read
    // from: the package is made in memory before the file is touched.
    // A name longer than an entry can hold would be cut to its low 16 bits
    // of length, and the part lost: a package the reader would refuse is
    // refused here, before the file is touched.
    if (const QString why = UnwritableNames(Names()); !why.isEmpty())
        refuse(why);
    const TLibZip &zip = ZipOrThrow(QStringLiteral("Cannot write \"%1\"").arg(FileName));
    // The package is made in memory and goes to the disk through the atomic
    // writer, as every other save: its bytes are flushed before the rename,
    // so a full disk or an error the file system reports at the flush keeps
    // the old file and says why. (libzip's own temporary file is renamed
    // over the target without a flush.)
    if (FEntries.empty()) {
        TAtomicFileWriter file(FileName);
        if (!file.Write(EmptyPackage()) || !file.Commit())
            refuse(file.Reason());
        return;
    }
    zip_error_t e;
    zip.zip_error_init(&e);
    zip_source_t *buffer = zip.zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!buffer) {
        const QString text = ZipErrorText(&e);
        zip.zip_error_fini(&e);
        refuse(text);
    }
    const std::unique_ptr<zip_source_t, void (*)(zip_source_t *)> held(
        buffer, [](zip_source_t *s) { ZipApi().zip_source_free(s); });
    zip_t *z = zip.zip_open_from_source(buffer, ZIP_TRUNCATE, &e);
    if (!z) {
        const QString text = ZipErrorText(&e);
        zip.zip_error_fini(&e);
        refuse(text);
    }
    zip.zip_error_fini(&e);
    // The archive owns the buffer now; a reference of our own keeps it past
    // zip_close, which writes the package into it.
    zip.zip_source_keep(buffer);
    auto fail = [&](const QString &why) {
        zip.zip_discard(z);
        refuse(why);
    };
    // "[Content_Types].xml" goes first, as office programs expect.
    QStringList order = Names();
    order.removeAll(QStringLiteral("[Content_Types].xml"));
    if (Has(QStringLiteral("[Content_Types].xml")))
        order.prepend(QStringLiteral("[Content_Types].xml"));
    for (const QString &name : order) {
        const TEntry &entry = Find(name)->second;
        const bool copied = entry.Index >= 0;
        zip_source_t *s = nullptr;
        if (copied) {
            s = zip.zip_source_zip(z, FArchive->Zip, zip_uint64_t(entry.Index), ZIP_FL_COMPRESSED, 0, -1);
            ++EntriesCopied;
        } else if (entry.Deflated) {
            auto *source = new TPackedSource{entry.Deflated, 0};
            s = zip.zip_source_function(z, PackedSourceRead, source);
            if (!s)
                delete source;
        } else {
            s = zip.zip_source_buffer(z, entry.Bytes.constData(), zip_uint64_t(entry.Bytes.size()), 0);
        }
        if (!s)
            fail(ZipErrorText(zip.zip_get_error(z)));
        const zip_int64_t idx = zip.zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip.zip_source_free(s);
            fail(ZipErrorText(zip.zip_get_error(z)));
        }
        // Fast deflate: the parts are repetitive XML, level 1 keeps most of
        // the gain. A copied entry keeps the packing it had; a stored one is
        // said to be so (left to choose, libzip would deflate it afresh). A
        // part set packed is deflated already.
        if (!copied && !entry.Deflated)
            zip.zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
        else if (copied && FArchive->Method(zip_uint64_t(entry.Index)) == ZIP_CM_STORE)
            zip.zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    if (zip.zip_close(z) < 0)
        fail(ZipErrorText(zip.zip_get_error(z)));
    // The package's bytes go from libzip's buffer to the file a piece at a
    // time: no second copy of the whole package.
    if (zip.zip_source_open(buffer) < 0)
        refuse(ZipErrorText(zip.zip_source_error(buffer)));
    TAtomicFileWriter file(FileName);
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    QString why;
    for (;;) {
        const zip_int64_t got = zip.zip_source_read(buffer, piece.data(), zip_uint64_t(piece.size()));
        if (got < 0) {
            why = ZipErrorText(zip.zip_source_error(buffer));
            break;
        }
        if (got == 0 || !file.Write(piece.constData(), qint64(got)))
            break;
    }
    zip.zip_source_close(buffer);
    if (!why.isEmpty())
        refuse(why);
    if (!file.Commit())
        refuse(file.Reason());
}

void AppendXmlText(QByteArray &Out, const QString &Text)
{
    bool plain = true, ascii = true;
    for (QChar ch : Text) {
        const char16_t u = ch.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"' || (u < 0x20 && u != u'\t' && u != u'\n') ||
            u == 0xFFFE || u == 0xFFFF) {
            plain = false;
            break;
        }
        ascii = ascii && u < 0x80;
    }
    if (plain && ascii) {
        // The common case, without a converted copy per text.
        const qsizetype at = Out.size();
        Out.resize(at + Text.size());
        char *d = Out.data() + at;
        for (QChar ch : Text)
            *d++ = char(ch.unicode());
        return;
    }
    if (plain) {
        Out += Text.toUtf8();
        return;
    }
    for (char ch : Text.toUtf8()) {
        switch (ch) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        default:
            if (uchar(ch) < 0x20 && ch != '\t' && ch != '\n')
                break;
            Out += ch;
        }
    }
}

QByteArray XmlBytes(const pugi::xml_document &Doc)
{
    std::ostringstream s;
    Doc.save(s, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(s.str());
}

} // namespace gridzip
