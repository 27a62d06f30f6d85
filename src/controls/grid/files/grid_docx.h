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

// The most the tree of a document part parsed to find where a table goes
// may take. The parser keeps a node of 64 bytes for every element, text and
// comment and 40 bytes for every attribute, however few bytes they take in
// the part: an empty paragraph is six bytes, and a package of a hundred
// kilobytes may hold a part of 64 MB of them (a gigabyte of tree), or of a
// million runs nested in one another (16 KB of package, 11 MB of part). A
// part is weighed by its '<' and '=' before it is parsed, and refused past
// this; a word processor's part weighs some 4.5 bytes a byte, so this leaves
// room for a main part of about 14 MB (a document of a thousand pages).
inline constexpr qint64 MaxDocumentTreeBytes = qint64(64) << 20;

// Opens an existing document, puts the paragraph Caption at its start and
// the table after the paragraph (or table) that holds the bookmark named
// Bookmark, or at the end of the text when there is no such bookmark; every
// other part of the document stays as it was. A document whose main part
// would take more than MaxDocumentTreeBytes to parse is refused, and the
// file kept.
void AppendToDocument(const QString &FileName, const QString &Bookmark, const QString &Caption,
                      const TDocTable &Table);

} // namespace griddocx
