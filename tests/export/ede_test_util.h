#pragma once

// Fixture of the EDE tests: a project "Plant" of a given converter type in a
// temporary program folder, with the shared project state pointing at it and
// a fixed clock, and helpers to write its files and read the export back.

#include "app/shared_state.h"
#include "support/fake_services.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ede_test {

// One row of an object table file.
struct TRow
{
    QString Data_Type;
    QString Mnemonic;
    QString Eng_Unit = QStringLiteral("95");
};

inline QString Xml_Escaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// An object table file with both sections, every attribute the dialogs write.
inline QString Object_Table(const QList<TRow> &read, const QList<TRow> &write)
{
    auto rows = [](const QList<TRow> &list) {
        QString s;
        for (const TRow &r : list)
            s += QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"%2\" Position=\"0\" Bit=\"0\" Length=\"4\" Mnemonic=\"%3\"/>")
                     .arg(Xml_Escaped(r.Data_Type), Xml_Escaped(r.Eng_Unit), Xml_Escaped(r.Mnemonic));
        return s;
    };
    return QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>") + rows(read)
           + QStringLiteral("</BACnet_in_Read><BACnet_in_Write>") + rows(write)
           + QStringLiteral("</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.805-->");
}

class TProject
{
public:
    explicit TProject(int converterType, const QDateTime &now = QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)))
        : Clock(now)
    {
        Converter_Type = converterType;
        Set_Folders(FDir.path());
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Projects_Folder + QStringLiteral("/Plant");
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
        Set_Files();
    }
    ~TProject()
    {
        Clear_Project_State();
        Converter_Type = 0;
    }

    QString Path(const QString &name) const { return Project_Folder + QLatin1Char('/') + name; }
    QString Output() const { return Path(QStringLiteral("out.csv")); }

    void Write(const QString &path, const QByteArray &bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    void Write_ParGen(const QString &xml) const { Write(ParGen_File, xml.toUtf8()); }
    void Write_Table(const QString &xml) const { Write(BACnet_SetAccess_File_2, xml.toUtf8()); }

    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
    // The lines of the written file (split at CR LF; the file ends with one).
    QStringList Output_Lines() const
    {
        const QByteArray bytes = Read(Output());
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    // The fields of object row i (after the seven header lines).
    QStringList Row_Fields(int i) const
    {
        const QStringList lines = Output_Lines();
        if (7 + i >= lines.size())
            return {};
        QStringList fields = lines[7 + i].split(QLatin1Char(';'));
        EXPECT_EQ(fields.size(), 8);
        EXPECT_TRUE(fields.last().isEmpty()) << "every field ends with ';'";
        fields.removeLast();
        return fields;
    }

    TScopedClock Clock;

private:
    QTemporaryDir FDir;
};

// A golden file beside these tests in the source tree.
inline QString Golden(const char *name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
}

} // namespace ede_test
