// Zip packages through libzip (see grid_zip.h for the limits).

#include "controls/grid/files/grid_zip.h"

#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>
#include <sstream>
#include <zip.h>

#include <memory>

namespace gridzip {

namespace {

// Deleter for archives opened for reading. Discarding frees the handle without writing, where
// zip_close would commit pending changes. Save does not use it, since a finished save has to end
// in zip_close.
struct ZipCloser {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Closes an entry's read handle at the end of each loop pass in ReadAll, also when an exception
// leaves it, so the entry is closed before the caller's ZipPtr discards the archive.
struct FileCloser {
    void operator()(zip_file_t *f) const
    {
        if (f)
            zip_fclose(f);
    }
};

QString ZipErrorText(zip_error_t *e) { return QString::fromLocal8Bit(zip_error_strerror(e)); }

// Opens a package file; EZipError "<Verb> "<file>": <cause>" on failure.
zip_t *OpenZip(const QString &fileName, int flags, const char *verb)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), flags, &err);
    if (!z) {
        // With no archive to ask, the bare code is turned into an error object. Its text is copied
        // into a QString before zip_error_fini releases the object.
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        const QString text = ZipErrorText(&e);
        zip_error_fini(&e);
        throw EZipError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(verb), fileName, text));
    }
    return z;
}

// Shared by Load and FromBytes, which keep ownership of z. The package is returned only when every
// entry passed; the first bad one throws and drops what was read so far.
TZipPackage ReadAll(zip_t *z, const QString &what, qint64 maxEntry, qint64 maxTotal)
{
    TZipPackage p;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0)
        throw EZipError(QStringLiteral("Damaged package %1").arg(what));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw EZipError(QStringLiteral("Damaged package %1").arg(what));
        const QString name = QString::fromUtf8(raw);
        // Checked before folders are skipped, so a folder entry with a refused name refuses the
        // package too.
        if (!IsSafeEntryName(name))
            throw EZipError(QStringLiteral("Package %1 holds an entry with an unsafe path: \"%2\"").arg(what, name));
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder
        // SetPart would silently replace the earlier bytes, so a repeated name has to be caught
        // here.
        if (p.Has(name))
            throw EZipError(QStringLiteral("Package %1 holds the entry \"%2\" twice").arg(what, name));
        std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(z, zip_uint64_t(i), 0));
        if (!f)
            throw EZipError(QStringLiteral("Package %1: entry \"%2\" cannot be read (%3)")
                                .arg(what, name, ZipErrorText(zip_get_error(z))));
        // Read in steps and stop at the limit: the sizes in the headers are
        // not trusted.
        QByteArray bytes;
        // An entry gets its own bound or what is left of the total, whichever is less: with the
        // default bounds and 400 MiB already read, the next one may take 112 MiB.
        const qint64 limit = std::min(maxEntry, maxTotal - total);
        zip_stat_t st;
        // The claimed size only serves to reserve room and is capped by the limit, so a false
        // header cannot ask for more than limit + 1 bytes.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            bytes.reserve(qsizetype(std::min<zip_uint64_t>(st.size, zip_uint64_t(limit)) + 1));
        char buf[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(f.get(), buf, sizeof buf);
            if (got < 0)
                throw EZipError(QStringLiteral("Package %1: entry \"%2\" is damaged (%3)")
                                    .arg(what, name, ZipErrorText(zip_file_get_error(f.get()))));
            if (got == 0)
                break;
            // Tested before appending, so bytes never grows past the limit; an entry of exactly
            // limit bytes still passes.
            if (bytes.size() + got > limit)
                throw EZipError(QStringLiteral("Package %1: entry \"%2\" inflates beyond %3 bytes")
                                    .arg(what, name)
                                    .arg(limit));
            bytes.append(buf, qsizetype(got));
        }
        // The total cannot exceed maxTotal, which keeps the next limit at zero or above. At zero,
        // only empty entries still pass.
        total += bytes.size();
        p.SetPart(name, bytes);
    }
    return p;
}

} // namespace

bool IsSafeEntryName(const QString &Name)
{
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('/')) || Name.startsWith(QLatin1Char('\\')) ||
        Name.contains(QLatin1Char(':')) || Name.contains(QChar(0)))
        return false;
    // Both slashes count as separators, and only a whole ".." component is refused: "a\..\b"
    // fails, "a..b" passes.
    const QStringList parts = QString(Name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString &s : parts)
        if (s == QLatin1String(".."))
            return false;
    return true;
}

TZipPackage TZipPackage::Load(const QString &FileName, qint64 MaxEntry, qint64 MaxTotal)
{
    ZipPtr z(OpenZip(FileName, ZIP_RDONLY | ZIP_CHECKCONS, "Cannot open"));
    return ReadAll(z.get(), QStringLiteral("\"%1\"").arg(FileName), MaxEntry, MaxTotal);
}

TZipPackage TZipPackage::FromBytes(const QByteArray &Bytes, qint64 MaxEntry, qint64 MaxTotal)
{
    zip_error_t e;
    zip_error_init(&e);
    // The source reads straight from Bytes without a copy (the 0 also leaves freeing to the
    // caller). The archive is gone before this function returns, so Bytes outlives it.
    zip_source_t *src = zip_source_buffer_create(Bytes.constData(), zip_uint64_t(Bytes.size()), 0, &e);
    if (!src) {
        zip_error_fini(&e);
        throw EZipError(QStringLiteral("Cannot read package from memory"));
    }
    ZipPtr z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e));
    if (!z) {
        // The archive takes over the source only when opening succeeds; after a failure it is
        // still ours to free.
        zip_source_free(src);
        const QString text = ZipErrorText(&e);
        zip_error_fini(&e);
        throw EZipError(QStringLiteral("Cannot read package: %1").arg(text));
    }
    zip_error_fini(&e);
    return ReadAll(z.get(), QStringLiteral("in memory"), MaxEntry, MaxTotal);
}

const QByteArray &TZipPackage::Part(const QString &Name) const
{
    // The reference points into the map: adding other parts leaves it valid, removing this part
    // does not.
    const auto it = FEntries.find(Name);
    if (it == FEntries.end())
        throw EZipError(QStringLiteral("The package lacks its part \"%1\"").arg(Name));
    return it->second;
}

QStringList TZipPackage::Names() const
{
    QStringList l;
    for (const auto &e : FEntries)
        l << e.first;
    return l;
}

void TZipPackage::Save(const QString &FileName) const
{
    // libzip writes into a temporary file beside FileName and renames it over
    // the old one only when complete: a failure leaves the old file as it was.
    zip_t *z = OpenZip(FileName, ZIP_CREATE | ZIP_TRUNCATE, "Cannot write");
    // Always throws, so the code after a call can rely on the step having succeeded. It also frees
    // z, which no ZipPtr holds here.
    auto fail = [&](const QString &why) {
        zip_discard(z);
        throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, why));
    };
    // "[Content_Types].xml" goes first, as office programs expect.
    QStringList order = Names();
    order.removeAll(QStringLiteral("[Content_Types].xml"));
    if (Has(QStringLiteral("[Content_Types].xml")))
        order.prepend(QStringLiteral("[Content_Types].xml"));
    for (const QString &name : order) {
        const QByteArray &b = FEntries.at(name);
        // The bytes are not copied: libzip reads them during zip_close, so the parts must stay
        // unchanged until then.
        zip_source_t *s = zip_source_buffer(z, b.constData(), zip_uint64_t(b.size()), 0);
        if (!s)
            fail(ZipErrorText(zip_get_error(z)));
        const zip_int64_t idx = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(s);
            fail(ZipErrorText(zip_get_error(z)));
        }
        // Fast deflate: the parts are repetitive XML, level 1 keeps most of the gain.
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here. A failed zip_close leaves the archive open, so fail may
    // still read its error and discard it.
    if (zip_close(z) < 0)
        fail(ZipErrorText(zip_get_error(z)));
}

void AppendXmlText(QByteArray &Out, const QString &Text)
{
    // The scan stops at the first character that needs care, so ascii means something only while
    // plain is true.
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
    // Bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so none can match a case below.
    for (char ch : Text.toUtf8()) {
        switch (ch) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        default:
            // Without the cast, a signed char would make the bytes of "é" negative and drop them.
            // A carriage return is dropped: "a\r\n" becomes "a\n".
            if (uchar(ch) < 0x20 && ch != '\t' && ch != '\n')
                break;
            Out += ch;
        }
    }
}

QByteArray XmlBytes(const pugi::xml_document &Doc)
{
    std::ostringstream s;
    // Raw format adds no indentation or line breaks; pugixml puts an XML declaration in front when
    // the document has none.
    Doc.save(s, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(s.str());
}

} // namespace gridzip
