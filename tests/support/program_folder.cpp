/*
 * Gives a test a temporary folder and helpers that write, read and check files in it by relative
 * path. The constructor fixes FPath once, and FilePath builds the full paths from it for the other
 * helpers. Scripts go through WriteText and text through WriteFile, so failures to write are
 * reported in one place. They are non-fatal expectations: the test goes on and still gets the
 * path.
 */
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// QTemporaryDir replaces the XXXXXX with random characters, so tests running side by side get
// separate folders.
TTempProgramFolder::TTempProgramFolder() : FDir(QDir::tempPath() + QStringLiteral("/loomwright-test-XXXXXX"))
{
    EXPECT_TRUE(FDir.isValid()) << "cannot create a temporary folder: " << FDir.errorString().toStdString();
    // Canonical, so that comparisons with paths the code derives from it hold.
    FPath = QFileInfo(FDir.path()).canonicalFilePath();
}

// An empty path gives the folder itself, without a trailing slash.
QString TTempProgramFolder::FilePath(const QString &relative) const
{
    return relative.isEmpty() ? FPath : FPath + u'/' + relative;
}

QString TTempProgramFolder::WriteFile(const QString &relative, const QByteArray &bytes) const
{
    const QString path = FilePath(relative);
    // The result is not checked, because a folder that could not be made shows up as a failed open
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    EXPECT_TRUE(ok) << "cannot write " << path.toStdString() << ": " << file.errorString().toStdString();
    return path;
}

QString TTempProgramFolder::WriteText(const QString &relative, const QString &text) const
{
    return WriteFile(relative, text.toUtf8());
}

QString TTempProgramFolder::WriteScript(const QString &relative, const QString &body) const
{
    const QString path = WriteText(relative, QStringLiteral("#!/bin/sh\n") + body);
    // Adds to the present permissions, so the read and write bits stay.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                                    | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return path;
}

QString TTempProgramFolder::MakeDir(const QString &relative) const
{
    const QString path = FilePath(relative);
    EXPECT_TRUE(QDir().mkpath(path)) << "cannot create " << path.toStdString();
    return path;
}

QByteArray TTempProgramFolder::ReadFile(const QString &relative) const
{
    QFile file(FilePath(relative));
    // A missing file and an empty one look alike here; Exists tells them apart.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString TTempProgramFolder::ReadText(const QString &relative) const
{
    return QString::fromUtf8(ReadFile(relative));
}

bool TTempProgramFolder::Exists(const QString &relative) const
{
    return QFileInfo::exists(FilePath(relative));
}
