// The rich cell documents kept for painting.

#include "controls/grid/paint/rich_cell_cache.h"

#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

struct TRichCellCache::TEntry
{
    size_t Hash = 0;
    QString Text;
    QFont Font;
    QColor Tint;
    std::unique_ptr<QTextDocument> Doc;
    qint64 Cost = 0;

    bool Holds(size_t hash, const QString &text, const QFont &font, const QColor &tint) const
    {
        return Hash == hash && Tint == tint && Text.size() == text.size() && Font == font && Text == text;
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

} // namespace

TRichCellCache::TRichCellCache() = default;
TRichCellCache::~TRichCellCache() = default;

QTextDocument *TRichCellCache::Find(const QString &Text, const QFont &Font, const QColor &Tint)
{
    const size_t hash = qHash(Text);
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
        if (it->Holds(hash, Text, Font, Tint)) {
            FEntries.splice(FEntries.begin(), FEntries, it);
            return FEntries.front().Doc.get();
        }
    return nullptr;
}

QTextDocument *TRichCellCache::Keep(const QString &Text, const QFont &Font, const QColor &Tint,
                                    std::unique_ptr<QTextDocument> Doc)
{
    const size_t hash = qHash(Text);
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
        if (it->Holds(hash, Text, Font, Tint)) {
            FCost -= it->Cost;
            FEntries.erase(it);
            break;
        }
    TEntry e;
    e.Hash = hash;
    e.Text = Text;
    e.Font = Font;
    e.Tint = Tint;
    e.Cost = qint64(Text.size()) * 2 + PictureBytes(*Doc);
    e.Doc = std::move(Doc);
    FCost += e.Cost;
    FEntries.push_front(std::move(e));
    while (FEntries.size() > 1 && (int(FEntries.size()) > MaxEntries || FCost > MaxCost)) {
        FCost -= FEntries.back().Cost;
        FEntries.pop_back();
    }
    return FEntries.front().Doc.get();
}

void TRichCellCache::Clear()
{
    FEntries.clear();
    FCost = 0;
}
