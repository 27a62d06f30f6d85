#pragma once

// Zip packages of the office file formats (workbooks and documents), read and
// written through libzip. Reading is bounded: an entry whose directory entry
// declares more than the limits allow is refused before it is inflated, and
// inflating counts the bytes, so an entry that gives more than it declared
// (or than the limits) fails cleanly instead of filling memory.
// Entry names that climb out of the package ("..", absolute paths) refuse the
// whole file. Part names are looked up without regard to ASCII case, as the
// package format compares them (a relationship may name "xl/workbook.xml" for
// the entry "xl/WorkBook.xml").

#include "controls/grid/files/containers/packed_part.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace pugi {
class xml_document;
}

namespace gridzip {

// A package that cannot be read or written: the message names file and cause.
class EZipError : public Exception
{
public:
    using Exception::Exception;
};

// The most bytes one entry may inflate to, and all entries together.
inline constexpr qint64 MaxEntrySize = 256LL * 1024 * 1024;
inline constexpr qint64 MaxTotalSize = 512LL * 1024 * 1024;

// The largest package read, as the largest workbook of the older format.
inline constexpr qint64 MaxPackageSize = 512LL * 1024 * 1024;
// The most entries a package's directory may declare or hold. libzip spends
// some hundreds of bytes on each entry it reads, empty or not, before any part
// is asked for; a workbook or document has at most some thousands of parts.
// Checked from the directory's end records, and by walking the fixed headers
// of its entries, before libzip reads it: libzip reads entries for as long as
// the directory's bytes last, and takes a count that matches modulo 65,536
// (old writers wrap the 16-bit count so), so the end record alone does not
// bound what it builds.
inline constexpr qint64 MaxPackageEntries = 65536;
// The most bytes the names of all entries may take together, and their extra
// fields and comments. Office writers name parts in tens of bytes and give
// them few or no extra fields: 256 bytes of name for each entry of a full
// directory is far more than a real package needs, and libzip copies every
// name (and parses every extra field) before a part is asked for.
inline constexpr qint64 MaxPackageNameBytes = 16LL * 1024 * 1024;
inline constexpr qint64 MaxPackageExtraBytes = 4LL * 1024 * 1024;
// The largest directory: the fixed 46 bytes of each entry with the most its
// names, extra fields and comments may add.
inline constexpr qint64 MaxDirectorySize = MaxPackageEntries * 46 + MaxPackageNameBytes + MaxPackageExtraBytes;
// The most end records in a package's last 64 KB that name a directory
// libzip can read, and the most directories they may name. A package has
// one; a comment may hold a second that names the same directory or another
// (the end of a zip stored last, a copy of the package's own end). libzip
// reads the directory of each, and once there are two it compares every
// directory with the local headers of its entries, reading each local
// header's name and extra field again for every record: four records leave
// room for those strays while the comparisons stay few, and records naming
// three directories are not a package any writer makes.
inline constexpr int MaxEndRecords = 4;
inline constexpr int MaxEndRecordDirectories = 2;
// What those comparisons may read together when a package has more than one
// such record: the names and extra fields of the local headers, bounded as
// the directory's own, and the pairs of extra field elements libzip matches
// while it merges each local header's elements with its entry's (each new
// element against every one it holds: a 64 KB extra field against another is
// some 500 million pairs).
inline constexpr qint64 MaxExtraFieldMatches = 64LL * 1024 * 1024;

// The work reading packages has done in this process, for tests and the fuzz
// target that weigh what a hostile directory buys.
struct TPackageWork {
    qint64 HeadersWalked = 0;   // entries' fixed headers walked before libzip was asked
    qint64 DirectoriesRead = 0; // packages libzip was asked to open (it reads their directories)
    qint64 NamesFolded = 0;     // names an entry's lookup compared without regard to case
    qint64 EndRecordsRead = 0;  // end records found to name a directory libzip can read
    qint64 LocalHeadersWeighed = 0; // local headers read to weigh libzip's comparison with them
    qint64 Inflated = 0;            // bytes inflated from package files and memory, whole or as streams
    qint64 EntriesCopied = 0;       // entries a save copied packed from the package read
    qint64 InflatedWhole = 0;       // of Inflated, the bytes of parts held whole in memory
};
TPackageWork PackageWork();

class TZipArchive;

// One part read as a stream: inflated a block at a time from the package,
// never more than the limits allow. A read that fails (damaged data, the
// limit passed) ends the stream early; Failure() then says why, and a reader
// must check it before it trusts what it read.
class TPartStream : public QIODevice
{
public:
    ~TPartStream() override;
    bool isSequential() const override { return true; }
    // Empty while nothing went wrong.
    const QString &Failure() const { return FFailure; }
    // Raises EZipError with Failure() when there is one.
    void CheckRead() const;
    // The size the part's directory entry declares (within the limits, or
    // the stream has failed): room to reserve ahead. A part never gives more.
    qint64 SizeHint() const { return FSizeHint; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    friend class TZipPackage;
    TPartStream() = default;
    QByteArray FBytes; // a part held in memory
    qint64 FAt = 0;
    std::shared_ptr<TZipArchive> FArchive; // or one inflated from the package
    void *FFile = nullptr;                 // zip_file_t
    QString FName;
    bool FCounted = true; // toward the bytes the package may give in all
    qint64 FRead = 0;
    qint64 FDeclared = -1; // by the package's directory; -1 when unknown
    qint64 FSizeHint = 0;
    QString FFailure;
};

// A package: its parts by name. Load and FromBytes read every part into
// memory; Open reads only the directory and inflates a part when it is asked
// for (Part) or streams it (OpenPart), so a large sheet never lies in memory
// whole.
class TZipPackage
{
public:
    // Reads every entry; EZipError on a damaged package, an unsafe name, an
    // entry beyond the limits, a package beyond MaxPackageSize, a
    // directory that declares or holds more than MaxPackageEntries entries
    // or more bytes than its bounds, or end records beyond theirs (as Open
    // and FromBytes).
    static TZipPackage Load(const QString &FileName, qint64 MaxEntry = MaxEntrySize, qint64 MaxTotal = MaxTotalSize);
    // The same from bytes in memory (used by the fuzz target).
    static TZipPackage FromBytes(const QByteArray &Bytes, qint64 MaxEntry = MaxEntrySize,
                                 qint64 MaxTotal = MaxTotalSize);
    // Reads the directory only (names checked as by Load); the parts are
    // inflated on demand, each within MaxEntry and all within MaxTotal.
    static TZipPackage Open(const QString &FileName, qint64 MaxEntry = MaxEntrySize, qint64 MaxTotal = MaxTotalSize);

    bool Has(const QString &Name) const { return Find(Name) != FEntries.end(); }
    // The name the package holds the part under (the very name when it holds
    // one, else one equal to it without regard to ASCII case); empty when the
    // package has no such part.
    QString Actual(const QString &Name) const;
    // The bytes of a part; EZipError naming the part when it is missing, or
    // when it cannot be inflated within the limits.
    const QByteArray &Part(const QString &Name) const;
    // The part as a stream (see TPartStream); EZipError when it is missing.
    std::unique_ptr<TPartStream> OpenPart(const QString &Name) const;
    // The same for a reader that lets each block go once it has looked at
    // it: within the limit of one entry, but not counted toward what all
    // entries together may give (that bounds what is held). The caller
    // weighs what it scans.
    std::unique_ptr<TPartStream> ScanPart(const QString &Name) const;
    // Sets the part of exactly this name (a writer that replaces a part
    // passes the name Actual gives); with the bytes it took packed in the
    // package it was read from, where it was.
    void SetPart(const QString &Name, const QByteArray &Bytes);
    void SetPart(const QString &Name, const QByteArray &Bytes, qint64 Packed);
    // Sets the part packed as it was written (see packed_part.h): it goes
    // into the package file as it is, and is unpacked only when a reader
    // asks for it.
    void SetPart(const QString &Name, TPackedPart Packed);
    // The bytes the part takes packed in the package it was read from; -1
    // for a part set in memory, or missing.
    qint64 PackedSize(const QString &Name) const;
    void RemovePart(const QString &Name);
    QStringList Names() const;
    // Refuses (EZipError naming the limit) when the named parts that are not
    // yet inflated declare more than one entry or the package may still
    // give: a reader weighs what it is about to read before it reads any of
    // it. Parts that are missing or already in memory count nothing.
    void CheckBudget(const QStringList &Names) const;
    // The file the package was read from (by Load or Open); empty for one
    // read from memory or made in it.
    const QString &FileName() const { return FFileName; }
    // The bytes inflated from the package file so far (parts read by Open).
    qint64 Inflated() const;
    // What the parts parsed whole from the package have cost so far (see
    // gridxml::ChargePart): a package is read or saved into by one road,
    // whose budget holds for all the parts it parses together.
    struct TParsedCost {
        qint64 Weight = 0, Nodes = 0;
    };
    TParsedCost &ParsedCost() const { return FParsedCost; }

    // Writes the package whole through the atomic writer (platform/rtl/
    // atomic_file.h): made in memory, written beside FileName, flushed, and
    // renamed over it only when all of it is on the disk. A part read from
    // the package file (by Open) and not set since is copied packed as its
    // entry stands, never inflated; the others are packed afresh. EZipError on
    // failure, naming the cause (the system's words for a full disk or a
    // failed flush); the old file is then kept as it was.
    void Save(const QString &FileName) const;

private:
    struct TEntry {
        QByteArray Bytes;
        qint64 Index = -1;  // in FArchive while the part is as read from it, else -1
        qint64 Packed = -1; // see PackedSize; while in FArchive, asked of it
        bool Held = false;  // Bytes hold the part of FArchive (or of Deflated) inflated
        std::shared_ptr<const TPackedPart> Deflated; // a part set packed
    };
    std::unique_ptr<TPartStream> Stream(const QString &Name, bool Counted) const;
    using TEntries = std::map<QString, TEntry>;
    // The entry of that name, or of a name equal to it without regard to
    // ASCII case (the least such name, as the names sort); end() when there
    // is none.
    TEntries::iterator Find(const QString &Name) const;
    // Keep FFolded in step with FEntries: a name added, a name removed.
    void AddFolded(const QString &Name);
    void RemoveFolded(const QString &Name);
    mutable TEntries FEntries;
    // The names that fold to one form (lower case, ASCII only): the least, the
    // one a lookup in another case takes, and the others, the least of which
    // takes its place when it is removed. Least in code units, as FEntries
    // sorts ("A.xml" before "a.xml"); names that fold alike differ only in
    // ASCII letters, so their UTF-8 bytes sort the same way.
    struct TFoldedForm {
        QString Least;
        std::set<QString> Others;
    };
    // The forms by a hash of the folded name, computed as it goes without a
    // folded copy: a name in another case is found by comparing the one form
    // of its hash (a few when hashes collide), however many names fold alike,
    // not by folding every name.
    std::unordered_multimap<std::size_t, TFoldedForm> FFolded;
    std::shared_ptr<TZipArchive> FArchive;
    QString FFileName;
    mutable TParsedCost FParsedCost;
};

// True for a name that stays inside the package: not empty, not absolute,
// without ':' or NUL, no ".." between the separators ('/' or '\\'). The
// bytes are a name as UTF-8; both walk the name once, without copies.
bool IsSafeEntryName(const QString &Name);
bool IsSafeEntryName(QByteArrayView Name);

// The longest name an entry can hold: the zip format stores its length in
// 16 bits (a longer name would be written cut, and its part lost).
inline constexpr qint64 MaxEntryNameBytes = 65535;
// The bytes a name takes as UTF-8 (counted, not converted).
qint64 EntryNameBytes(const QString &Name);
// True for a name a package can be written with and read back by: safe (as
// above) and at most MaxEntryNameBytes bytes of UTF-8. Save refuses a package
// holding a longer name, or more entries or name bytes than a package may
// hold (MaxPackageEntries, MaxPackageNameBytes), before the file is touched.
bool IsWritableEntryName(const QString &Name);

// Text escaped for the content or an attribute of an XML part; characters
// XML cannot hold are dropped (line feeds and tabs stay).
void AppendXmlText(QByteArray &Out, const QString &Text);
// A parsed part written back as compact UTF-8.
QByteArray XmlBytes(const pugi::xml_document &Doc);

} // namespace gridzip
