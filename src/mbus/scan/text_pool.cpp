#include "mbus/scan/text_pool.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters per shared block: room for the texts of a few dozen records.
constexpr qsizetype kBlockChars = 1024;
// References added to a block at a time.
constexpr int kChargeBatch = 256;

} // namespace

TTextPool::~TTextPool()
{
    Release_Block();
}

void TTextPool::Release_Block()
{
    if (FHeader == nullptr)
        return;
    // Give back the references no string took, then the pool's own.
    if (FCharged > 0)
        FHeader->ref_.fetchAndSubRelease(FCharged);
    FCharged = 0;
    if (!FHeader->deref())
        QTypedArrayData<char16_t>::deallocate(FHeader);
    FHeader = nullptr;
    FFree = nullptr;
    FRoom = 0;
}

void TTextPool::New_Block(qsizetype minimum)
{
    Release_Block();
    const qsizetype capacity = std::max(kBlockChars, minimum);
    auto block = QTypedArrayData<char16_t>::allocate(capacity);
    if (block.first == nullptr)
        qBadAlloc();
    FHeader = block.first;
    FFree = block.second;
    FRoom = capacity;
}

void TTextPool::Charge()
{
    FHeader->ref_.fetchAndAddRelaxed(kChargeBatch);
    FCharged = kChargeBatch;
}

QString TTextPool::Latin1(const char *text, qsizetype length)
{
    char16_t *d = Reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        d[i] = char16_t(uchar(text[i]));
    return Take(length);
}
