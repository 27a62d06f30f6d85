#pragma once

// A part of a package deflated as it is written, a block at a time: a writer
// that makes a large part (a sheet written into) holds what the part packs
// to, never the part itself. The package takes it packed as it is
// (gridzip::TZipPackage::SetPart) and writes it without deflating it again.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace gridzip {

struct TPackedPart {
    QByteArray Deflated; // the raw deflate stream, as a package entry holds it
    qint64 Size = 0;     // the part's own bytes
    quint32 Crc = 0;     // their CRC-32
};

class TPartPacker
{
public:
    TPartPacker();
    ~TPartPacker();
    TPartPacker(const TPartPacker &) = delete;
    TPartPacker &operator=(const TPartPacker &) = delete;

    void Append(QByteArrayView Bytes);
    // The bytes appended so far.
    qint64 Size() const;
    // The bytes packed so far (what the packer holds).
    qint64 PackedSize() const;
    // Ends the stream; nothing may be appended after it.
    TPackedPart Finish();

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// The part's bytes handed to `Take` a block at a time, as they were
// appended. False when the packed bytes are damaged (they never are when a
// packer made them).
bool UnpackPart(const TPackedPart &Part, const std::function<void(QByteArrayView)> &Take);

} // namespace gridzip
