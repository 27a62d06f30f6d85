/*
 * Cuts a byte stream into packets: Feed appends to FPacket and slices off full pieces, so 600
 * bytes at FMax 256 give two, leaving 88 for Flush.
 */
#include "mbus/scan/rx_packetizer.h"

std::vector<QByteArray> TRxPacketizer::Feed(const char *data, qsizetype count)
{
    std::vector<QByteArray> full;
    if (data == nullptr || count <= 0)
        return full;
    FPacket.append(data, count);
    qsizetype from = 0;
    while (FPacket.size() - from >= FMax) {
        full.push_back(FPacket.mid(from, FMax));
        from += FMax;
    }
    if (from > 0)
        FPacket.remove(0, from);
    return full;
}

QByteArray TRxPacketizer::Flush()
{
    QByteArray packet;
    packet.swap(FPacket);
    return packet;
}
