// The grid and the X server's CLIPBOARD: cells the grid copies are read by
// another program (xclip) as text and as HTML, and text another program
// puts there pastes into the grid cell for cell.

#include "support/real_display.h"

#include "platform/ui/ui_test_util.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayGridClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip missing";
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetClientWidth(400);
        Form->SetClientHeight(200);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        Grid->SetColCount(4);
        Grid->SetRowCount(5);
        Grid->SetOptions(Grid->Options() + goEditing);
        uitest::ShowActive(Form);
    }
    void TearDown() override { delete Form; }

    // Runs xclip while the program keeps serving the X server (it owns the
    // selection and must answer xclip's request).
    static QString XclipOut(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("xclip"), args);
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(20);
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEST_F(DisplayGridClipboard, OtherProgramsReadCopiedCellsAsTextAndHtml)
{
    Grid->SetCells(0, 0, QStringLiteral("a"));
    Grid->SetCells(1, 0, QStringLiteral("b & c"));
    Grid->SetCells(0, 1, QStringLiteral("d"));
    Grid->SetCells(1, 1, QStringLiteral("é"));
    Grid->SetSelection({0, 0, 1, 1});
    Grid->CopySelectionToClipboard();
    EXPECT_EQ(XclipOut({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}),
              QStringLiteral("a\tb & c\r\nd\té\r\n"));
    const QString html = XclipOut({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                   QStringLiteral("-t"), QStringLiteral("text/html")});
    EXPECT_TRUE(html.contains(QStringLiteral("<td>b &amp; c</td>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>é</td>"))) << html.toStdString();
}

TEST_F(DisplayGridClipboard, TextPutByOtherProgramsPastesCellForCell)
{
    // xclip stays in the foreground (-quiet) and owns the selection until the
    // grid takes it back; it is ended by its own process object.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("1\tone\n2\ttwo\n3\tthree\n");
    xclip.closeWriteChannel();
    QClipboard *cb = QApplication::clipboard();
    QElapsedTimer t;
    t.start();
    while (!cb->text().startsWith(QStringLiteral("1\tone")) && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    Grid->SetSelection({1, 1, 1, 1});
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("1"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("one"));
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("3"));
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("three"));
    EXPECT_EQ(Grid->Cells(1, 4), QString()); // the final line break adds no text

    cb->setText(QStringLiteral("taken back"));
    if (!xclip.waitForFinished(3000)) {
        xclip.kill();
        xclip.waitForFinished();
    }
}

} // namespace
