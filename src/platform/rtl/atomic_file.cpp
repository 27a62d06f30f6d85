#include "platform/rtl/atomic_file.h"

#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Small pieces (a compound file's sectors, one XML chunk) are gathered to
// this size before they go to the disk.
constexpr qint64 BufferSize = qint64(64) << 10;

// Why a save could not even start. For a file that exists, the platform's
// words blame the file ("Existing file ... is not writable") also when the
// file's own permissions allow writing and it is the file system under its
// folder that refuses every write: that is said instead, in the words a new
// file in the same folder gets.
QString Open_Failure(const QString &fileName, const QString &platformReason)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    struct statvfs fs {};
    if (::statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return QString::fromLocal8Bit(std::strerror(EROFS));
    return platformReason;
}

} // namespace

TAtomicFileWriter::TAtomicFileWriter(const QString &fileName)
    : FFileName(fileName), FFile(std::make_unique<QSaveFile>(fileName))
{
    // Unbuffered: nothing ever goes through Qt's write buffer, whose flush at
    // commit would not be checked. The bytes are written to the handle below.
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        FailWith(Open_Failure(fileName, FFile->errorString()));
        return;
    }
    FBuffer.reserve(BufferSize);
}

TAtomicFileWriter::~TAtomicFileWriter() = default;

int TAtomicFileWriter::Handle() const
{
    return FFile ? FFile->handle() : -1;
}

QString TAtomicFileWriter::ErrorText() const
{
    return QStringLiteral("Cannot write %1: %2").arg(FFileName, FReason);
}

bool TAtomicFileWriter::FailWith(const QString &reason)
{
    if (FReason.isEmpty())
        FReason = reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
    // The temporary file goes at once (it may be what filled the disk); the
    // target was never touched.
    FFile.reset();
    FBuffer.clear();
    return false;
}

bool TAtomicFileWriter::Fail(int error)
{
    return FailWith(QString::fromLocal8Bit(std::strerror(error)));
}

bool TAtomicFileWriter::WriteOut(const char *data, qint64 count)
{
    const int fd = FFile->handle();
    while (count > 0) {
        const ssize_t n = ::write(fd, data, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(errno);
        if (n == 0)
            return Fail(EIO);
        data += n;
        count -= n;
        FWritten += n;
    }
    return true;
}

bool TAtomicFileWriter::Drain()
{
    if (FBuffer.isEmpty())
        return true;
    const bool ok = WriteOut(FBuffer.constData(), FBuffer.size());
    FBuffer.clear();
    return ok;
}

bool TAtomicFileWriter::Write(const char *data, qint64 count)
{
    if (Failed() || FCommitted)
        return false;
    if (count <= 0)
        return true;
    FFinished = false;
    if (FBuffer.size() + count <= BufferSize) {
        FBuffer.append(data, count);
        return true;
    }
    if (!Drain())
        return false;
    if (count >= BufferSize)
        return WriteOut(data, count);
    FBuffer.append(data, count);
    return true;
}

bool TAtomicFileWriter::Finish()
{
    if (Failed() || FCommitted)
        return !Failed();
    if (FFinished)
        return true;
    if (!Drain())
        return false;
    // A file system may report a full disk or an I/O error only when the
    // data is flushed (network and copy-on-write file systems do); the
    // rename must not happen before that answer.
    int rc;
    do
        rc = ::fdatasync(FFile->handle());
    while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINVAL)
        return Fail(errno);
    FFinished = true;
    return true;
}

bool TAtomicFileWriter::Commit()
{
    if (FCommitted)
        return true;
    if (!Finish())
        return false;
    if (!FFile->commit())
        return FailWith(FFile->errorString());
    FCommitted = true;
    FFile.reset();
    return true;
}

bool WriteFileAtomically(const QString &fileName, QByteArrayView bytes, QString *reason)
{
    TAtomicFileWriter file(fileName);
    if (file.Write(bytes) && file.Commit())
        return true;
    if (reason)
        *reason = file.Reason();
    return false;
}

void WriteFileAtomicallyOrRaise(const QString &fileName, QByteArrayView bytes,
                                const std::function<void()> &cannotCreate)
{
    TAtomicFileWriter file(fileName);
    if (file.Failed() && cannotCreate)
        cannotCreate();
    if (!file.Write(bytes) || !file.Commit())
        throw EFileError(file.ErrorText());
}
