#pragma once

// Reading the project files the image is built from. Table rows are read
// strictly: a missing attribute raises EXmlError and a text that is no integer
// raises EConvertError; either ends the build. ParGen.xml is read through
// TParGenFile, element by element with a default for each element.

#include "app/project/pargen_file.h"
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

} // namespace image
