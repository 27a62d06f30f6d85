/*
 * Gathers output in one contiguous Qt string, of UTF-16 units or of bytes. Both ways of appending
 * make room through Grow first, so the tracked capacity never falls below the text size.
 */
#pragma once

// Growing text buffers for the exports: appending is amortised linear, the
// buffer grows in steps of 4096 units and never shrinks.

#include <QByteArray>
#include <QString>

template <typename Text, typename Unit>
class TBufferedText
{
public:
    void Add(const Text &s)
    {
        const qsizetype length = s.size();
        if (length == 0)
            return;
        // An exact fit also grows. The added length is rounded up, not the total: 5000 units raise
        // the capacity by 8192.
        if (length >= FCapacity - FText.size())
            Grow((length + 4095) / 4096 * 4096);
        FText.append(s);
    }
    void AddNewLine()
    {
        if (FCapacity - FText.size() <= NewLineReserve)
            Grow(4096);
        FText.append(Unit(13));
        FText.append(Unit(10));
    }
    const Text &Text_() const { return FText; }
    // Units allocated so far.
    qsizetype Capacity() const { return FCapacity; }

protected:
    static constexpr qsizetype NewLineReserve = sizeof(Unit) == 1 ? 2 : 4;
    void Grow(qsizetype by)
    {
        FCapacity += by;
        FText.reserve(FCapacity);
    }
    Text FText;
    qsizetype FCapacity = 0;
};

class TBufferedString : public TBufferedText<QString, QChar>
{
public:
    using TBufferedText::Add;
    // Without the using-declaration this overload would hide the base Add, and the inner call with
    // a QString would not compile.
    void Add(const char *latin1) { Add(QString::fromLatin1(latin1)); }
    QString Text() const { return FText; }
};

class TBufferedRawByteString : public TBufferedText<QByteArray, char>
{
public:
    using TBufferedText::Add;
    QByteArray Text() const { return FText; }
};
