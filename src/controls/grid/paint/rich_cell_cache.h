#pragma once

// The documents rich cell texts were read into for painting, kept by their
// text: a cell is read again only when its text changed (or the font it is
// shown in), not at every paint. Reading a rich text costs far more than
// drawing it (its runs, tables and pictures are built, pictures decoded),
// and a table window paints the same cells at every scroll, hover and
// focus change.
//
// A document's pictures, and its text, are kept only as far as they show in
// the room the document was read for (see rtf::TReadLimits::ShownArea and
// CutAtLimits): a document read for a smaller room serves only rooms it
// covers, unless nothing was cut.
//
// Bounded: at most MaxEntries documents and about MaxCost bytes of cell
// texts and pictures; the documents used least recently go first. What is
// on screen stays all the same (up to MaxShownEntries documents): those
// painted in the last two paints of the screen, so that a screenful larger
// than the bounds is not read again at every paint.

#include <QColor>
#include <QFont>
#include <QSize>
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
    static constexpr int MaxShownEntries = 4096;

    // The key of one document: a text shown in a font, in its own colours
    // (Tint invalid) or with all of its text in Tint, read for a room of
    // Area (invalid: any room; a document is then read with its pictures
    // whole).
    struct TKey
    {
        const QString &Text;
        const QFont &Font;
        const QColor &Tint;
        QSize Area;
    };

    TRichCellCache();
    ~TRichCellCache();
    TRichCellCache(const TRichCellCache &) = delete;
    TRichCellCache &operator=(const TRichCellCache &) = delete;

    // The document kept for Key; null when none is kept. A document found
    // becomes the most recently used; Paint >= 0 numbers the paint of the
    // screen it is drawn in (see the class comment).
    QTextDocument *Find(const TKey &Key, int Paint = -1);
    // Keeps Doc for Key (replacing those it covers), Cut telling whether its
    // pictures were cut to Key.Area, and drops the documents used least
    // recently while the cache is over its bounds; the new one always
    // stays. Returns Doc.
    QTextDocument *Keep(const TKey &Key, bool Cut, std::unique_ptr<QTextDocument> Doc, int Paint = -1);
    // Whether Doc, kept here, was cut to the room it was read for, and that
    // room (Key.Area as kept).
    bool IsCut(const QTextDocument *Doc) const;
    QSize Area(const QTextDocument *Doc) const;
    void Clear();
    int Count() const { return int(FEntries.size()); }
    qint64 Cost() const { return FCost; }
    // The characters of texts hashed to find or keep documents, in all (of a
    // long text, its start and end).
    qint64 HashedCharacters() const { return FHashed; }

private:
    struct TEntry;
    void Used(TEntry &Entry, int Paint);
    size_t Hash(const QString &Text);
    std::list<TEntry> FEntries; // most recently used first
    qint64 FCost = 0;
    int FPaint = -1; // the latest paint of the screen
    qint64 FHashed = 0;
    // The text hashed last, and its hash: a document not found is kept
    // next, by the same text. (Holding the string keeps its characters
    // as they are: the same characters are the same text.)
    QString FHashedText;
    size_t FHashedValue = 0;
};
