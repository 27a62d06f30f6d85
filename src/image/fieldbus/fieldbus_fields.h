#pragma once

// Reading the numbers of the field-bus editions' table files into the
// fixed-width fields of the image. Every number goes through the one integer
// rule; a number that does not fit the field it is stored in stops the build
// with a message naming the file, the row (or element) and the field, instead
// of being cut into the field without a word.

#include "image/build/project_files.h"
#include "platform/xml/xml_document.h"

#include <QString>
#include <cstdint>

namespace image {

// The values a field can hold. Numbers of the project files are signed 32-bit
// (the integer rule), so an unsigned 32-bit field takes 0 to 2^31-1.
struct TFieldRange
{
    int64_t Min;
    int64_t Max;
};

inline constexpr TFieldRange U8_Field{0, 0xFF};
inline constexpr TFieldRange U16_Field{0, 0xFFFF};
inline constexpr TFieldRange U32_Field{0, 0x7FFFFFFF};

// Raises EImageBuildError: "<where>: <value> does not fit its field (<min> to <max>)."
[[noreturn]] void Refuse_Field_Value(const QString &where, int64_t value, TFieldRange range);

// Checks a value against its field's range; `where` names it in the message.
int64_t Fit_Range(int64_t value, TFieldRange range, const QString &where);

// The file's name without its folder, as the messages name it.
QString File_Name(const QString &path);

// One row of a table file. `fileName` is the name the messages give the file
// (File_Name of its path, taken once per file); `number` counts from 1.
class TTableRow
{
public:
    TTableRow(const QString &fileName, int number, const TXmlNode &node)
        : FFile(fileName), FNumber(number), FNode(node)
    {
    }

    const TXmlNode &Node() const { return FNode; }
    QString Where(const char *attribute) const;

    bool Has(const char *attribute) const;
    // The attribute's text; a missing attribute raises EXmlError naming the row.
    QString Text(const char *attribute) const;
    QString Text_Def(const char *attribute, const QString &defaultValue) const;
    // Upper-cased text equals the keyword; a missing attribute never matches.
    bool Is(const char *attribute, const char *upperKeyword) const;

    // Strict: a missing attribute raises EXmlError, a text that is no integer
    // EConvertError, a number outside the field EImageBuildError.
    int64_t Int(const char *attribute, TFieldRange range) const;
    // Guarded: a missing attribute or a text that is no integer gives the
    // default; a number outside the field still stops the build.
    int64_t Int_Def(const char *attribute, int64_t defaultValue, TFieldRange range) const;

private:
    QString FFile;
    int FNumber;
    TXmlNode FNode;
};

} // namespace image
