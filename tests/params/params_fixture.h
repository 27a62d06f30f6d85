#pragma once

// A temporary project folder, the English text table and the converter type
// restored after every test.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "platform/xml/xml_document.h"
#include "support/program_folder.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// A stored reference file of that name, beside these tests.
inline QString Golden(const char *name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
}

class ParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedType = Converter_Type;
        Set_Default_Texts();
    }
    void TearDown() override { Converter_Type = FSavedType; }

    QString Path(const QString &name = QStringLiteral("ParGen.xml")) const { return Folder.FilePath(name); }

    // Element names and texts under the root of a written file, in order.
    static std::vector<std::pair<QString, QString>> Elements_Of(const QString &path)
    {
        TXmlDocument doc;
        doc.LoadFromFile(path);
        std::vector<std::pair<QString, QString>> out;
        const TXmlNode root = doc.Root();
        for (int i = 0; i < root.ChildCount(); ++i)
            out.emplace_back(root.Child(i).NodeName(), root.Child(i).Text());
        return out;
    }
    static QStringList Names_Of(const QString &path)
    {
        QStringList names;
        for (const auto &e : Elements_Of(path))
            names << e.first;
        return names;
    }

    TTempProgramFolder Folder;

private:
    int FSavedType = 0;
};
