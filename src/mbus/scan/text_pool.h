#pragma once

#include <QString>
#include <cstdint>

// Hands out the short texts of decoded records (data bytes in hex, values,
// extension bytes) from one reference-counted block shared by many strings, so
// that a telegram's texts cost one heap allocation instead of one each. Every
// string holds a reference on the block: the block lives until its last string
// is gone, and a string that is changed later is copied first, as any shared
// QString is. The pool writes only into the part of the block that no string
// uses yet; it belongs to one decoder and is used by one thread at a time.
class TTextPool
{
public:
    TTextPool() = default;
    // A copy starts with a block of its own: two pools never write into one.
    TTextPool(const TTextPool &) {}
    TTextPool &operator=(const TTextPool &) { return *this; }

    // Room for `length` characters; fill them, then call Take(length). Texts
    // longer than a block get a block of their own.
    char16_t *Reserve(qsizetype length);
    // The `length` characters written after the last Reserve, as a string.
    QString Take(qsizetype length);

    QString Latin1(const char *text, qsizetype length);

private:
    QString FBlock;           // holds the pool's own reference on the current block
    char16_t *FFree = nullptr;
    qsizetype FRoom = 0;      // characters left after FFree
};
