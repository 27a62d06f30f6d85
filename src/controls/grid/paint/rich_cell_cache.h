#pragma once

// The documents rich cell texts were read into for painting, kept by their
// text: a cell is read again only when its text changed (or the font it is
// shown in), not at every paint. Reading a rich text costs far more than
// drawing it (its runs, tables and pictures are built, pictures decoded),
// and a table window paints the same cells at every scroll, hover and
// focus change.
//
// Bounded: at most MaxEntries documents and about MaxCost bytes of cell
// texts and pictures; the documents used least recently go first.

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>

class QTextDocument;

class TRichCellCache
{
public:
    static constexpr int MaxEntries = 128;
    static constexpr qint64 MaxCost = qint64(64) << 20;

    TRichCellCache();
    ~TRichCellCache();
    TRichCellCache(const TRichCellCache &) = delete;
    TRichCellCache &operator=(const TRichCellCache &) = delete;

    // The document kept for Text shown in Font, in its own colours (Tint
    // invalid) or with all of its text in Tint; null when none is kept. A
    // document found becomes the most recently used.
    QTextDocument *Find(const QString &Text, const QFont &Font, const QColor &Tint);
    // Keeps Doc for that key (replacing one kept for it) and drops the
    // documents used least recently while the cache is over its bounds; the
    // new one always stays. Returns Doc.
    QTextDocument *Keep(const QString &Text, const QFont &Font, const QColor &Tint,
                        std::unique_ptr<QTextDocument> Doc);
    void Clear();
    int Count() const { return int(FEntries.size()); }
    qint64 Cost() const { return FCost; }

private:
    struct TEntry;
    std::list<TEntry> FEntries; // most recently used first
    qint64 FCost = 0;
};
