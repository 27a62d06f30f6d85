// libzip is opened when the first workbook or document is read or written.
// Where it cannot be opened, every such road must fail with a message that
// names the library and the loader's reason - never a crash, a half-written
// file or an emptied grid - and the program goes on. The loader decides once
// per process, so the case runs in a child of this test program whose library
// path offers a damaged copy of libzip first.

#include "grid_files_fixture.h"

#include "controls/grid/files/containers/grid_zip.h"
#include "platform/rtl/library_sonames.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

namespace gridfilestest {
namespace {

const char *const kChildMark = "LW_TEST_CHILD_WITHOUT_LIBZIP";

class OfficeWithoutLibZip : public GridFiles
{
};

TEST_F(OfficeWithoutLibZip, WorkbooksAndDocumentsFailWithAMessageNamingTheLibrary)
{
    if (qEnvironmentVariableIsSet(kChildMark)) {
        // The child: libzip cannot be loaded here.
        const QString book = qEnvironmentVariable(kChildMark);
        const QByteArray bookBytes = ReadBytes(book);
        Fill(*Grid, {{QStringLiteral("keep"), QStringLiteral("me")}});
        const QList<QStringList> before = CellsOf(*Grid);
        const QString why = QStringLiteral("Cannot load the library %1: ").arg(QLatin1String(LibZip_SoName));
        const struct
        {
            const char *Name;
            std::function<void()> Road;
            QString Expect;
        } cases[] = {
            {"load a workbook", [&] { Grid->LoadFromXLS(book); }, QStringLiteral("Cannot open \"%1\": ").arg(book) + why},
            {"save over it", [&] { Grid->SaveToXLS(book); }, QStringLiteral("Cannot write \"%1\": ").arg(book) + why},
            {"save a new one", [&] { Grid->SaveToXLS(Path(QStringLiteral("new.xlsx"))); },
             QStringLiteral("Cannot write \"%1\": ").arg(Path(QStringLiteral("new.xlsx"))) + why},
            {"append to a document", [&] { Grid->AppendToDoc(Path(QStringLiteral("d.docx")), QString()); },
             QStringLiteral("Cannot open \"%1\": ").arg(Path(QStringLiteral("d.docx"))) + why},
            {"a package in memory", [&] { gridzip::TZipPackage::FromBytes(bookBytes); },
             QStringLiteral("Cannot read package: ") + why},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Name);
            try {
                c.Road();
                ADD_FAILURE() << "no error";
            } catch (const gridzip::EZipError &e) {
                EXPECT_TRUE(e.Message().startsWith(c.Expect)) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QLatin1String("file too short"))) << e.Message().toStdString();
            }
            EXPECT_EQ(CellsOf(*Grid), before);
            EXPECT_EQ(Screen->Cursor(), crDefault);
        }
        EXPECT_EQ(ReadBytes(book), bookBytes);
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.xlsx"))));
        return;
    }
    // The parent: a good workbook, and a library folder whose libzip is damaged.
    const QString book = Path(QStringLiteral("book.xlsx"));
    Fill(*Grid, {{QStringLiteral("a"), QStringLiteral("b")}});
    Grid->SaveToXLS(book);
    const QString libs = Path(QStringLiteral("lib"));
    ASSERT_TRUE(QDir().mkpath(libs));
    WriteBytes(libs + QLatin1Char('/') + QLatin1String(LibZip_SoName), "not a library");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), libs);
    env.insert(QLatin1String(kChildMark), book);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OfficeWithoutLibZip.WorkbooksAndDocumentsFailWithAMessageNamingTheLibrary")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    // And here, with the library at hand, the same workbook reads.
    Grid->LoadFromXLS(book);
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
}

} // namespace
} // namespace gridfilestest
