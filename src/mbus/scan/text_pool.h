#pragma once

#include <QString>
#include <cstdint>

// Hands out the short texts of decoded records (data bytes in hex, values,
// extension bytes, the decoding date and time) from one reference-counted
// block shared by many strings, so that a telegram's texts cost one heap
// allocation instead of one each. Every string holds a reference on the block:
// the block lives until its last string is gone, and a string that is changed
// later is copied first, as any shared QString is. The pool writes only into
// the part of the block that no string uses yet; it belongs to one decoder and
// is used by one thread at a time.
class TTextPool
{
public:
    TTextPool() = default;
    // A copy starts with a block of its own: two pools never write into one.
    TTextPool(const TTextPool &) {}
    TTextPool &operator=(const TTextPool &) { return *this; }
    ~TTextPool();

    // Room for `length` characters; fill them, then call Take(length). Texts
    // longer than a block get a block of their own.
    char16_t *Reserve(qsizetype length)
    {
        // One more for the terminating zero that QString keeps after its text.
        if (length + 1 > FRoom)
            New_Block(length + 1);
        return FFree;
    }

    // The `length` characters written after the last Reserve, as a string.
    QString Take(qsizetype length)
    {
        char16_t *text = FFree;
        text[length] = u'\0';
        FFree += length + 1;
        FRoom -= length + 1;
        return Share(text, length);
    }

    QString Latin1(const char *text, qsizetype length);

private:
    void New_Block(qsizetype minimum);
    void Release_Block();
    void Charge();

    // A string over the block's characters. The references the strings take
    // are added to the block in batches, so that making a string costs no
    // atomic operation; the unused rest is given back with the block.
    QString Share(const char16_t *text, qsizetype length)
    {
        if (FCharged == 0)
            Charge();
        --FCharged;
        return QString(QString::DataPointer(FHeader, const_cast<char16_t *>(text), length));
    }

    QTypedArrayData<char16_t> *FHeader = nullptr; // the pool's own reference plus FCharged
    char16_t *FFree = nullptr;
    qsizetype FRoom = 0;      // characters left after FFree
    int FCharged = 0;         // references added to the block and not yet handed out
};
