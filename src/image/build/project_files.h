#pragma once

// Reading the project files the image is built from. Two disciplines:
//  - table rows are read strictly: a missing attribute raises EXmlError and a
//    text that is no integer raises EConvertError; either ends the build;
//  - ParGen.xml is read element by element with a default for each element.

#include "platform/xml/xml_document.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>

namespace image {

// Strict integer attribute ("'<text>' is not a valid integer value" when it is no number).
int Attr_Int(const TXmlNode &row, const QString &name);
// Strict 64-bit integer attribute, for fields stored as their low 32 bits.
int64_t Attr_Int64(const TXmlNode &row, const QString &name);
// Upper-cased attribute text compared with a keyword; a missing attribute never matches.
bool Attr_Is(const TXmlNode &row, const QString &name, const QString &upperKeyword);

// The project files read during one build. Each file is parsed once even when
// several passes read it (the K64 and ESP32 object tables read the same file).
class TProjectFiles
{
public:
    // The parsed document, or nullptr when the file does not exist. A file
    // that exists but cannot be read or parsed raises EXmlError.
    const TXmlDocument *Open(const QString &fileName);

private:
    std::map<QString, std::unique_ptr<TXmlDocument>> FDocs;
};

// The elements of ParGen.xml, each read with its own default.
class TParGenFile
{
public:
    explicit TParGenFile(const TXmlDocument *doc) : FRoot(doc ? doc->Root() : TXmlNode()) {}

    bool Exists() const { return !FRoot.IsNull(); }
    // True when the element is present (whatever its text).
    bool Has(const char *element) const;
    // The element's integer value; the default when it is missing or no integer.
    int Int(const char *element, int defaultValue) const;
    // On only when the text is exactly "1".
    bool Flag(const char *element) const;
    // The element's text; the default when the element is missing.
    QString Text(const char *element, const QString &defaultValue) const;
    // True when the element exists and its text equals the given text.
    bool Text_Is(const char *element, const char *text) const;

private:
    TXmlNode FRoot;
};

} // namespace image
