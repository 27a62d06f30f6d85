#include "mbus/scan/text_pool.h"

#include <algorithm>

namespace {

// Characters per shared block: room for the texts of a few dozen records.
constexpr qsizetype kBlockChars = 1024;

} // namespace

char16_t *TTextPool::Reserve(qsizetype length)
{
    // One more for the terminating zero that QString keeps after its text.
    if (length + 1 > FRoom) {
        const qsizetype capacity = std::max(kBlockChars, length + 1);
        auto block = QTypedArrayData<char16_t>::allocate(capacity);
        if (block.first == nullptr)
            qBadAlloc();
        FBlock = QString(QString::DataPointer(block, 0));
        FFree = block.second;
        FRoom = capacity;
    }
    return FFree;
}

QString TTextPool::Take(qsizetype length)
{
    Q_ASSERT(length + 1 <= FRoom);
    auto *header = FBlock.data_ptr().d_ptr();
    header->ref();
    char16_t *text = FFree;
    text[length] = u'\0';
    FFree += length + 1;
    FRoom -= length + 1;
    return QString(QString::DataPointer(header, text, length));
}

QString TTextPool::Latin1(const char *text, qsizetype length)
{
    char16_t *d = Reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        d[i] = char16_t(uchar(text[i]));
    return Take(length);
}
