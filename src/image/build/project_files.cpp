#include "image/build/project_files.h"

#include "app/project/project_values.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"

#include <QFileInfo>

namespace image {

int Attr_Int(const TXmlNode &row, const QString &name)
{
    return StrToInt(row.Attribute(name));
}

int64_t Attr_Int64(const TXmlNode &row, const QString &name)
{
    const QString text = row.Attribute(name);
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

bool Attr_Is(const TXmlNode &row, const QString &name, const QString &upperKeyword)
{
    return row.HasAttribute(name) && AsciiUpperCase(row.Attribute(name)) == upperKeyword;
}

const TXmlDocument *TProjectFiles::Open(const QString &fileName)
{
    auto it = FDocs.find(fileName);
    if (it != FDocs.end())
        return it->second.get();
    std::unique_ptr<TXmlDocument> doc;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        doc = std::make_unique<TXmlDocument>();
        doc->LoadFromFile(fileName);
        // A table file its dialog refuses to load is refused here as well,
        // with the dialog's words: nothing is built from a file of another kind.
        Check_Table_Root(*doc, fileName);
    }
    const TXmlDocument *result = doc.get();
    FDocs.emplace(fileName, std::move(doc));
    return result;
}

} // namespace image
