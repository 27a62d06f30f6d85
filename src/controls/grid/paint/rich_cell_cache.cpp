// The rich cell documents kept for painting.

#include "controls/grid/paint/rich_cell_cache.h"

#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>

struct TRichCellCache::TEntry
{
    size_t Hash = 0;
    QString Text;
    QFont Font;
    QColor Tint;
    QSize Area;
    bool Cut = false;
    int Paint = -1; // the last paint of the screen that drew it
    std::unique_ptr<QTextDocument> Doc;
    qint64 Cost = 0;

    // The same string (the grid hands out one shared copy of a large text
    // while no cell changes): equal without reading a character of it.
    bool SameText(const TKey &key) const
    {
        return Text.size() == key.Text.size() && Text.constData() == key.Text.constData() && Tint == key.Tint
               && Font == key.Font;
    }
    bool Reads(size_t hash, const TKey &key) const
    {
        return Hash == hash && Tint == key.Tint && Text.size() == key.Text.size() && Font == key.Font
               && Text == key.Text;
    }
    // Whether this document shows all that a room of Area shows.
    bool Covers(const QSize &area) const
    {
        return !area.isValid() || !Cut || (Area.width() >= area.width() && Area.height() >= area.height());
    }
};

namespace {

// What a document holds beyond its text: the pictures it shows.
qint64 PictureBytes(const QTextDocument &doc)
{
    qint64 bytes = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                bytes += doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                             .value<QImage>()
                             .sizeInBytes();
        }
    return bytes;
}

// A text's hash, of its length, its start and its end: a cell may hold
// megabytes, and a document is found or kept at its first paint. Texts the
// same there are told apart by comparing them (which a hit costs anyway).
// Four thousand characters at either end tell apart what differs in its
// header, its first words or its last (hashing more cost a first paint as
// much as reading what it shows).
constexpr qsizetype HashedEnds = qsizetype(1) << 12;
size_t TextHash(const QString &text, qint64 &hashed)
{
    if (text.size() <= 2 * HashedEnds) {
        hashed += text.size();
        return qHash(text);
    }
    hashed += 2 * HashedEnds;
    const QStringView view(text);
    return qHashMulti(0, text.size(), view.first(HashedEnds), view.last(HashedEnds));
}

} // namespace

TRichCellCache::TRichCellCache() = default;
TRichCellCache::~TRichCellCache() = default;

size_t TRichCellCache::Hash(const QString &Text)
{
    if (Text.isEmpty() || Text.constData() != FHashedText.constData() || Text.size() != FHashedText.size()) {
        FHashedValue = TextHash(Text, FHashed);
        FHashedText = Text;
    }
    return FHashedValue;
}

void TRichCellCache::Used(TEntry &Entry, int Paint)
{
    if (Paint >= 0) {
        Entry.Paint = Paint;
        FPaint = std::max(FPaint, Paint);
    }
}

QTextDocument *TRichCellCache::Find(const TKey &Key, int Paint)
{
    // A repaint of a cell comes with the same string as the last one: found
    // at no cost in its length. Other texts are hashed and compared.
    if (!Key.Text.isEmpty())
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            if (it->SameText(Key) && it->Covers(Key.Area)) {
                FEntries.splice(FEntries.begin(), FEntries, it);
                Used(FEntries.front(), Paint);
                return FEntries.front().Doc.get();
            }
    const size_t hash = Hash(Key.Text);
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
        if (it->Covers(Key.Area) && it->Reads(hash, Key)) {
            // The same text in another string (the cell was read again after
            // a change elsewhere): that one is kept, so that the next repaint
            // finds it by the string again, and the old copy can go.
            it->Text = Key.Text;
            FEntries.splice(FEntries.begin(), FEntries, it);
            Used(FEntries.front(), Paint);
            return FEntries.front().Doc.get();
        }
    return nullptr;
}

QTextDocument *TRichCellCache::Keep(const TKey &Key, bool Cut, std::unique_ptr<QTextDocument> Doc, int Paint)
{
    const size_t hash = Hash(Key.Text);
    for (auto it = FEntries.begin(); it != FEntries.end();)
        if ((!Cut || (it->Cut && Key.Area.width() >= it->Area.width() && Key.Area.height() >= it->Area.height()))
            && it->Reads(hash, Key)) {
            FCost -= it->Cost;
            it = FEntries.erase(it);
        } else {
            ++it;
        }
    TEntry e;
    e.Hash = hash;
    e.Text = Key.Text;
    e.Font = Key.Font;
    e.Tint = Key.Tint;
    e.Area = Key.Area;
    e.Cut = Cut;
    e.Cost = qint64(Key.Text.size()) * 2 + PictureBytes(*Doc);
    e.Doc = std::move(Doc);
    FCost += e.Cost;
    FEntries.push_front(std::move(e));
    Used(FEntries.front(), Paint);
    // Least recently used first; what the last two paints of the screen drew
    // stays while it is not more than MaxShownEntries.
    const auto over = [this] { return int(FEntries.size()) > MaxEntries || FCost > MaxCost; };
    const auto shown = [this](const TEntry &e) {
        return FPaint >= 0 && e.Paint >= FPaint - 1 && int(FEntries.size()) <= MaxShownEntries;
    };
    for (auto it = FEntries.end(); over() && it != FEntries.begin();) {
        --it;
        if (it == FEntries.begin())
            break; // the new one always stays
        if (shown(*it))
            continue;
        FCost -= it->Cost;
        it = FEntries.erase(it);
    }
    return FEntries.front().Doc.get();
}

bool TRichCellCache::IsCut(const QTextDocument *Doc) const
{
    for (const TEntry &e : FEntries)
        if (e.Doc.get() == Doc)
            return e.Cut;
    return false;
}

QSize TRichCellCache::Area(const QTextDocument *Doc) const
{
    for (const TEntry &e : FEntries)
        if (e.Doc.get() == Doc)
            return e.Area;
    return QSize();
}

void TRichCellCache::Clear()
{
    FHashedText.clear();
    FEntries.clear();
    FCost = 0;
}
