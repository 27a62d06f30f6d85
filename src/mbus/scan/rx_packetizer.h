#pragma once

#include <QByteArray>
#include <vector>

// Gathers the bytes that arrive on a serial line into packets (one answer
// each). A packet ends when the line goes quiet (Flush) or when it reaches
// the largest size; the bytes after that start the next one. No byte is lost,
// reordered or counted twice.
class TRxPacketizer
{
public:
    explicit TRxPacketizer(int maxPacket) : FMax(maxPacket > 0 ? maxPacket : 1) {}

    // Appends received bytes; returns the packets that reached the largest size.
    std::vector<QByteArray> Feed(const char *data, qsizetype count);
    // The line went quiet: the packet gathered so far (empty when none).
    QByteArray Flush();
    void Clear() { FPacket.clear(); }
    bool Empty() const { return FPacket.isEmpty(); }
    int Max_Packet() const { return FMax; }

private:
    int FMax;
    QByteArray FPacket;
};
