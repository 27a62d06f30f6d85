#pragma once

// unrtf, an independent RTF reader, as a second opinion on the RTF the
// grid writes.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace unrtftest {

// The RTF document written into `dir` and converted to HTML there by unrtf
// (it writes the pictures it finds beside the file). False when unrtf is
// not installed.
inline bool UnrtfHtml(const QByteArray &rtf, const QTemporaryDir &dir, QString &html)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        return false;
    QFile file(dir.filePath(QStringLiteral("doc.rtf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rtf);
    file.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(unrtf, {QStringLiteral("--html"), file.fileName()});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    html = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

} // namespace unrtftest
