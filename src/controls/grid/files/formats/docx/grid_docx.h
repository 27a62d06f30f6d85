#pragma once

// Word-processing documents (.docx) holding a table of cell texts, without a
// word processor: a new document, or a table added to an existing one at a
// bookmark or at its end. The package layer is grid_zip.

#include "platform/rtl/exceptions.h"

#include <QString>
#include <vector>

namespace griddocx {

// A document that cannot be written or whose parts do not fit together.
class EDocxError : public Exception
{
public:
    using Exception::Exception;
};

enum class TParaAlign { Left, Center, Right };

// Rows × Cols cells, row by row.
struct TDocTable {
    int Rows = 0, Cols = 0;
    std::vector<QString> Texts;
    std::vector<TParaAlign> Aligns;
};

// A new document: the table at its start, followed by the paragraph Caption
// (as when the caption is typed first and the table then put at position 0).
void WriteDocument(const QString &FileName, const QString &Caption, const TDocTable &Table);

// Opens an existing document, puts the paragraph Caption at its start and
// the table after the paragraph (or table) that holds the bookmark named
// Bookmark, or at the end of the text when there is no such bookmark; every
// other part of the document stays as it was. A document whose main part
// would take more to parse than a part may take (xml_part_weight.h: its
// tree and six copies of its bytes) is refused, and the file kept.
void AppendToDocument(const QString &FileName, const QString &Bookmark, const QString &Caption,
                      const TDocTable &Table);

} // namespace griddocx
