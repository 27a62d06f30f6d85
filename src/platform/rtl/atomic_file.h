#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;

// A file written beside its target and renamed over it only once every byte
// has reached the disk. A write that fails for any reason (full disk, file
// size limit, quota, I/O error) leaves the old file exactly as it was and
// removes the temporary file; Reason() then holds the system's own words for
// the failure ("No space left on device").
//
// The bytes go to the temporary file with write(2) directly, never through a
// buffer that a later close could flush without looking at the result: the
// first failing call is the one reported, with its errno.
class TAtomicFileWriter
{
public:
    explicit TAtomicFileWriter(const QString &fileName);
    // Without Commit the temporary file is removed and the target is left as it was.
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter &) = delete;
    TAtomicFileWriter &operator=(const TAtomicFileWriter &) = delete;

    // Appends bytes; false once anything failed (the bytes after a failure are dropped).
    bool Write(const char *data, qint64 count);
    bool Write(QByteArrayView bytes) { return Write(bytes.data(), bytes.size()); }
    // Every byte written and on the disk; the target is not touched yet. Lets
    // a caller stage several files and replace them only when all are whole.
    bool Finish();
    // Finish, then the temporary file replaces the target. False (and the old
    // file kept) on any failure.
    bool Commit();

    bool Failed() const { return !FReason.isEmpty(); }
    // The system's words for the first failure; empty while all went well.
    const QString &Reason() const { return FReason; }
    // "Cannot write <file>: <reason>".
    QString ErrorText() const;
    const QString &FileName() const { return FFileName; }
    // The temporary file's descriptor (-1 when it could not be made), for
    // hints to the kernel such as sync_file_range; never for writing.
    int Handle() const;
    // Bytes written to the temporary file so far (the buffer not counted).
    qint64 Written() const { return FWritten; }

private:
    bool Fail(int error);
    bool FailWith(const QString &reason);
    bool Drain();
    bool WriteOut(const char *data, qint64 count);

    QString FFileName;
    std::unique_ptr<QSaveFile> FFile;
    QByteArray FBuffer;
    qint64 FWritten = 0;
    QString FReason;
    bool FFinished = false;
    bool FCommitted = false;
};

// Writes bytes to fileName through a TAtomicFileWriter. True when the file
// now holds them; otherwise false, the old file is kept and *reason (when
// given) receives the system's words for the failure.
bool WriteFileAtomically(const QString &fileName, QByteArrayView bytes, QString *reason = nullptr);

// For callers whose own message covers only a file that cannot be made:
// `cannotCreate` runs (and throws that message) when the temporary file
// cannot be made; a failure after that (a full disk) raises EFileError with
// ErrorText(), the old file kept.
void WriteFileAtomicallyOrRaise(const QString &fileName, QByteArrayView bytes,
                                const std::function<void()> &cannotCreate);
