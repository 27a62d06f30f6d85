/*
 * Turns grid cells or one column index into drag data, and judges and reads back what is dropped.
 * On the sending side MakeDragData packs the payload and RunDrag blocks until the drag ends. On
 * the receiving side OfferedFormats reduces the MIME data to bits, Accepts and DragOverRule work
 * on those bits alone, and DragOverFinal adds the application's answer. The decoders check lengths
 * before they read, since a drop may come from another program. The rich text switch is the one
 * state kept between calls.
 */
#include "controls/grid/exchange/grid_drag.h"

#include "controls/grid/exchange/grid_clipboard.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QtEndian>

namespace griddrag {

namespace {

QString Type(const char *t) { return QString::fromLatin1(t); }

} // namespace

TDropFormats OfferedFormats(const QMimeData &data)
{
    TDropFormats f = 0;
    if (data.hasText())
        f |= dfText;
    if (data.hasFormat(Type(RtfMimeType)))
        f |= dfRTF;
    if (data.hasFormat(Type(ColumnMimeType)))
        f |= dfCol;
    if (data.hasFormat(Type(DropCellsMimeType)))
        f |= dfGridCells;
    if (data.hasUrls()) {
        f |= dfURL;
        const QList<QUrl> urls = data.urls();
        // One local file is enough for dfFile, so a mixed list carries both dfURL and dfFile.
        for (const QUrl &u : urls)
            if (u.isLocalFile()) {
                f |= dfFile;
                break;
            }
    }
    return f;
}

bool Accepts(TDropFormats offered, const TAcceptFlags &flags)
{
    // Rich text needs the switch and the Text flag together; a source that also offers plain text
    // still passes through the first test.
    return ((offered & dfText) && flags.Text) || ((offered & dfFile) && flags.Files) ||
           ((offered & dfRTF) && flags.RTFSwitch && flags.Text) || ((offered & dfCol) && flags.Cols) ||
           ((offered & dfURL) && flags.URLs) || (offered & dfGridCells);
}

TDropEffect EffectFor(bool ctrlDown, bool moveAllowed)
{
    if (ctrlDown)
        return TDropEffect::Copy;
    return moveAllowed ? TDropEffect::Move : TDropEffect::Copy;
}

namespace {
bool gRTFDragDrop = false;
} // namespace

void SetRTFDragDrop(bool on) { gRTFDragDrop = on; }
bool RTFDragDrop() { return gRTFDragDrop; }

TDragOverTarget DragOverRule(const TDragOverInput &in)
{
    TDragOverTarget t;
    t.Col = in.Col;
    t.Row = in.Row;
    const bool column = in.Formats & dfCol;
    // Only a row of -1 is redirected: with 10 rows the target becomes row 9 with Append set, a
    // real cell that passes the checks below.
    if (t.Row < 0 && !column && in.EntireRows && in.AppendRows && in.BelowLastRow) {
        t.Col = in.FixedCols;
        t.Row = in.RowCount - 1;
        t.Append = true;
    }
    t.Allow = t.Col >= 0 && t.Row >= 0;
    if (!column) {
        if (t.Allow && t.Row < in.FixedRows && !(in.FixedRowAlways && in.RowCount == 1))
            t.Allow = false;
    } else if (t.Col < 0) {
        // Right of the last column: after it.
        t.Col = in.ColCount;
        t.Row = 0;
        t.Allow = true;
    } else if (t.Allow && (t.Row >= in.FixedRows || t.Col < in.FixedCols)) {
        t.Allow = false;
    }
    // This comes last because it overrides every refusal above. Col and Row may still be -1 here;
    // DragOverFinal then lets files through but not grid cells.
    if (in.Formats & (dfFile | dfGridCells))
        t.Allow = true;
    return t;
}

bool DragOverFinal(const TDragOverTarget &target, TDropFormats formats, bool allow)
{
    return allow && ((target.Col >= 0 && target.Row >= 0) || (formats & dfFile));
}

QByteArray EncodeColumn(int col)
{
    // Little-endian on every platform: column 258 becomes the bytes 02 01 00 00.
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(col, b.data());
    return b;
}

int DecodeColumn(const QByteArray &bytes)
{
    // Bytes after the fourth are ignored. A negative index in the payload comes back as it is, so
    // callers must check the range and not only for -1.
    if (bytes.size() < 4)
        return -1;
    return qFromLittleEndian<qint32>(bytes.constData());
}

QByteArray EncodeDropCells(const QByteArray &stream)
{
    // The second four bytes stay zero; DecodeDropCells refuses anything else there.
    QByteArray b(8, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(stream.size()), b.data());
    return b + stream;
}

std::optional<QByteArray> DecodeDropCells(const QByteArray &bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData());
    const quint32 reserved = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // The length check above keeps size - 8 from going negative, and adding nothing to count
    // avoids a wrap. A 20-byte payload may claim at most 12; bytes beyond the claimed count are
    // dropped.
    if (reserved != 0 || count > static_cast<quint64>(bytes.size() - 8))
        return std::nullopt;
    QByteArray stream = bytes.mid(8, count);
    // Decoded only as a test: the caller gets the raw bytes and decodes them again.
    if (!gridclip::ReadCellsPayload(stream))
        return std::nullopt;
    return stream;
}

QStringList DroppedFiles(const QMimeData &data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    const QList<QUrl> urls = data.urls();
    for (const QUrl &u : urls) {
        // The limit counts names taken, so URLs that are not local files do not use it up.
        if (files.size() >= MaxDropFiles)
            break;
        if (u.isLocalFile())
            files << u.toLocalFile();
    }
    return files;
}

QMimeData *MakeDragData(const QString &text, const QString &rtf, const QByteArray &stream, int col, bool rtfSwitch)
{
    auto *d = new QMimeData;
    // A column travels alone, so a target never sees it mixed with text or cells; -1 selects the
    // cell formats.
    if (col >= 0) {
        d->setData(Type(ColumnMimeType), EncodeColumn(col));
        return d;
    }
    if (!text.isEmpty())
        d->setText(text);
    // The closing 0 byte matches ReadRtfPayload, which reads up to the first one.
    if (rtfSwitch && !rtf.isEmpty())
        d->setData(Type(RtfMimeType), rtf.toLatin1() + '\0');
    if (!stream.isEmpty())
        d->setData(Type(DropCellsMimeType), EncodeDropCells(stream));
    return d;
}

namespace {

TDropEffect RunDrag(QWidget *source, QMimeData *data, const QPixmap &picture)
{
    auto *drag = new QDrag(source);
    // The drag takes ownership of the data, so callers must not delete it.
    drag->setMimeData(data);
    if (!picture.isNull())
        drag->setPixmap(picture);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    return done == Qt::MoveAction ? TDropEffect::Move : done == Qt::CopyAction ? TDropEffect::Copy : TDropEffect::None;
}

} // namespace

TDropEffect DoTextDragDrop(QWidget *source, const QString &stxt, const QString &srtf, const QByteArray &ms,
                           const QPixmap &picture)
{
    return RunDrag(source, MakeDragData(stxt, srtf, ms, -1, RTFDragDrop()), picture);
}

TDropEffect DoColumnDragDrop(QWidget *source, int column, const QPixmap &picture)
{
    return RunDrag(source, MakeDragData(QString(), QString(), QByteArray(), column, false), picture);
}

namespace {

// A text longer than max keeps its first max - 3 characters and ends in
// "...": the tip's buffer holds max characters, the dots included.
QString CutWithDots(const QString &s, int max)
{
    return s.size() > max ? s.left(max - 3) + QStringLiteral("...") : s;
}

} // namespace

QString BalloonText(const QString &plain)
{
    // Skipped before the cut, so dropped characters do not count toward the limit. A blank ends
    // the skipping, and line breaks further in stay.
    qsizetype i = 0;
    while (i < plain.size() && (plain[i] == u'\t' || plain[i] == u'\r' || plain[i] == u'\n'))
        ++i;
    QString t = plain.mid(i);
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return CutWithDots(t, 2048);
}

QString BalloonTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral(" ") : CutWithDots(title, 100);
}

} // namespace griddrag
