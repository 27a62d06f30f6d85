#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder standing in for the program folder (or any folder a test
// needs), removed with everything in it when the fixture dies. Relative paths
// use "/" and may contain sub-folders, which are created on demand.
class TTempProgramFolder
{
public:
    TTempProgramFolder();

    const QString &Path() const { return FPath; }
    QString FilePath(const QString &relative) const;   // Path() + "/" + relative

    // Writes the bytes/text (UTF-8, no BOM) and returns the full path; a failure fails the test.
    QString WriteFile(const QString &relative, const QByteArray &bytes) const;
    QString WriteText(const QString &relative, const QString &text) const;
    // A shell script with "#!/bin/sh" prepended, made executable.
    QString WriteScript(const QString &relative, const QString &body) const;
    QString MakeDir(const QString &relative) const;

    QByteArray ReadFile(const QString &relative) const;   // empty when missing
    QString ReadText(const QString &relative) const;      // UTF-8
    bool Exists(const QString &relative) const;

private:
    QTemporaryDir FDir;
    QString FPath;
};
