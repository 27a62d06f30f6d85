/*
 * Moves bytes between callers, memory and files through one positioned interface. Read and Write
 * of the concrete streams may stop short; ReadBuffer, WriteBuffer and CopyFrom build on them and
 * turn a short count into an exception. The memory stream holds its position itself, whereas the
 * file stream leaves it to the open descriptor. Loading a memory stream from a file drains a
 * temporary file stream, and saving hands the whole array to WriteFileAtomically.
 */
#include "platform/rtl/streams.h"

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- TStream

void TStream::ReadBuffer(void *buffer, int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EFileError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EFileError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream &source, int64_t count)
{
    // The count is fixed here, before the loop; a source that ends early makes ReadBuffer throw,
    // with the chunks already written left in place.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char buffer[64 * 1024];
    int64_t copied = 0;
    while (copied < count) {
        // 150,000 bytes go as 65,536, 65,536 and 18,928.
        const int64_t chunk = std::min<int64_t>(count - copied, sizeof buffer);
        source.ReadBuffer(buffer, chunk);
        WriteBuffer(buffer, chunk);
        copied += chunk;
    }
    return copied;
}

QByteArray TStream::ReadRest()
{
    // A position past the end gives a negative difference, which counts as nothing left.
    const int64_t rest = std::max<int64_t>(0, Size() - Position());
    QByteArray bytes(rest, Qt::Uninitialized);
    // Cuts the array to what was really read, so no uninitialized bytes remain after a short read.
    bytes.resize(Read(bytes.data(), rest));
    return bytes;
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    if (count <= 0 || FPosition < 0 || FPosition >= FData.size())
        return 0;
    const int64_t n = std::min<int64_t>(count, FData.size() - FPosition);
    std::memcpy(buffer, FData.constData() + FPosition, n);
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    const int64_t end = FPosition + count;
    if (end > FData.size()) {
        // With 4 bytes held and the position at 10, writing 2 bytes first zeroes bytes 4 to 9 and
        // then grows the array to 12.
        if (FPosition > FData.size())
            FData.resize(FPosition, '\0'); // the gap a seek past the end left
        FData.resize(end);               // written over at once below
    }
    std::memcpy(FData.data() + FPosition, buffer, count);
    FPosition = end;
    return count;
}

void TMemoryStream::WriteBytes(const QByteArray &bytes)
{
    // Only an empty stream at position 0 may take the array over, since at a later position the
    // gap before it must be zero filled.
    if (FData.isEmpty() && FPosition == 0) {
        FData = bytes;
        FPosition = FData.size();
        return;
    }
    WriteBuffer(bytes);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    case TSeekOrigin::soEnd: FPosition = FData.size() + offset; break;
    }
    // The result is not clamped: Read returns 0 beyond the data or below zero, and Write returns 0
    // at a negative position.
    return FPosition;
}

void TMemoryStream::SetSize(int64_t size)
{
    FData.resize(std::max<int64_t>(0, size), '\0');
    // Shrinking pulls the position back to the new end; growing leaves it where it was.
    FPosition = std::min<int64_t>(FPosition, FData.size());
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    FData = file.ReadRest();
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const QString &fileName) const
{
    // Written beside the target and renamed over it, so a failure never leaves
    // a half-written file behind.
    QString reason;
    if (!WriteFileAtomically(fileName, FData, &reason))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

// ---- TFileStream

TFileStream::TFileStream(const QString &fileName, uint16_t mode) : FFileName(fileName)
{
    int flags;
    // The second test also accepts fmCreate combined with a share flag, such as 0xFF20.
    const bool create = mode == fmCreate || (mode & 0xFF00) == 0xFF00;
    if (create)
        flags = O_RDWR | O_CREAT | O_TRUNC;
    else if ((mode & 0x3) == fmOpenWrite)
        flags = O_WRONLY;
    else if ((mode & 0x3) == fmOpenReadWrite)
        flags = O_RDWR;
    else
        flags = O_RDONLY;
    const QByteArray path = QFile::encodeName(fileName);
    FHandle = ::open(path.constData(), flags | O_CLOEXEC, 0666);
    if (FHandle >= 0) {
        // Opening a folder succeeds on Linux but every read then fails.
        struct stat st;
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            // Set after close, which may itself change errno; the block below builds its message
            // from it.
            errno = EISDIR;
        }
    }
    if (FHandle < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw EFileError(QStringLiteral("Cannot %1 file \"%2\". %3")
                             .arg(create ? QStringLiteral("create") : QStringLiteral("open"), fileName, reason));
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

int64_t TFileStream::Read(void *buffer, int64_t count)
{
    int64_t total = 0;
    auto *p = static_cast<char *>(buffer);
    while (total < count) {
        const ssize_t n = ::read(FHandle, p + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a negative count an error; both end the loop with the
        // bytes read so far.
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    int64_t total = 0;
    const auto *p = static_cast<const char *>(buffer);
    while (total < count) {
        const ssize_t n = ::write(FHandle, p + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t result = ::lseek(FHandle, offset, whence);
    if (result < 0)
        throw EFileError(QStringLiteral("Cannot seek in file \"%1\"").arg(FFileName));
    return result;
}

int64_t TFileStream::Size() const
{
    struct stat st;
    return ::fstat(FHandle, &st) == 0 ? st.st_size : 0;
}

void TFileStream::SetSize(int64_t size)
{
    if (::ftruncate(FHandle, size) != 0)
        throw EFileError(QStringLiteral("Stream write error"));
    // ftruncate leaves the file offset alone, so a position beyond the new end is moved back to
    // it.
    if (Position() > size)
        Seek(size, TSeekOrigin::soBeginning);
}

int64_t TFileStream::Position() const
{
    return ::lseek(FHandle, 0, SEEK_CUR);
}
