#pragma once

// Zip packages of the office file formats (workbooks and documents), read and
// written through libzip. Reading is bounded: every entry is inflated into at
// most a fixed number of bytes, whatever its header claims, so a tiny entry
// that would inflate to gigabytes fails cleanly instead of filling memory.
// Entry names that climb out of the package ("..", absolute paths) refuse the
// whole file.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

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

// A package read whole into memory (name → bytes), or an empty one to fill.
class TZipPackage
{
public:
    // Reads every entry; EZipError on a damaged package, an unsafe name or an
    // entry beyond the limits.
    static TZipPackage Load(const QString &FileName, qint64 MaxEntry = MaxEntrySize, qint64 MaxTotal = MaxTotalSize);
    // The same from bytes in memory (used by the fuzz target).
    static TZipPackage FromBytes(const QByteArray &Bytes, qint64 MaxEntry = MaxEntrySize,
                                 qint64 MaxTotal = MaxTotalSize);

    bool Has(const QString &Name) const { return FEntries.count(Name) != 0; }
    // The bytes of a part; EZipError naming the part when it is missing.
    const QByteArray &Part(const QString &Name) const;
    void SetPart(const QString &Name, const QByteArray &Bytes) { FEntries[Name] = Bytes; }
    void RemovePart(const QString &Name) { FEntries.erase(Name); }
    QStringList Names() const;

    // Writes the package whole: a temporary file beside FileName, renamed over
    // it only when complete. EZipError on failure.
    void Save(const QString &FileName) const;

private:
    std::map<QString, QByteArray> FEntries;
};

// True for a name that stays inside the package.
bool IsSafeEntryName(const QString &Name);

// Text escaped for the content or an attribute of an XML part; characters
// XML cannot hold are dropped (line feeds and tabs stay).
void AppendXmlText(QByteArray &Out, const QString &Text);
// A parsed part written back as compact UTF-8.
QByteArray XmlBytes(const pugi::xml_document &Doc);

} // namespace gridzip
