// The grid and the X server's CLIPBOARD: cells the grid copies are read by
// another program (xclip) as text and as HTML, and text another program
// puts there pastes into the grid cell for cell. Drags of cells between grid
// windows with the real pointer: dropped, and over a grid that takes no drops
// but scrolls while a drag rests in its margin.

#include "support/real_display.h"

#include "platform/ui/ui_test_util.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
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

TEST_F(DisplayGridClipboard, OtherProgramsReadHtmlCellsWithoutTheirTags)
{
    Grid->SetCells(0, 0, QStringLiteral("<b>bold</b> text"));
    Grid->SetSelection({0, 0, 0, 0});
    const QStringList read{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    Grid->Navigation()->SetCopyHTMLTagsToClipboard(false);
    Grid->CopySelectionToClipboard();
    EXPECT_EQ(XclipOut(read), QStringLiteral("bold text"));
    Grid->Navigation()->SetCopyHTMLTagsToClipboard(true);
    Grid->CopySelectionToClipboard();
    EXPECT_EQ(XclipOut(read), QStringLiteral("<b>bold</b> text"));
}

// Wide cells copied (their encodings hold the bytes 11, 10, 8 and 0x96):
// another program (xclip) reads their characters; pasted back into the grid, the
// text pastes them as they are, and the grid-cells format, which the grid
// offers beside it, brings the cells back wide.
TEST_F(DisplayGridClipboard, OtherProgramsReadTheCharactersOfWideCells)
{
    const QString chars[] = {QStringLiteral("\u4E0B"), QStringLiteral("\u4E0A"), QStringLiteral("\u0408\u0443\u043D"),
                             QStringLiteral("\u96E8")};
    for (int c = 0; c < 4; ++c) {
        QString encoding = QStringLiteral("|\\");
        for (QChar ch : chars[c])
            encoding += QChar(ch.unicode() >> 8) + QString(QChar(ch.unicode() & 0xFF));
        Grid->SetWideCells(c, 0, encoding);
        ASSERT_TRUE(Grid->IsWideCell(c, 0));
    }
    const QString expected = chars[0] + u'\t' + chars[1] + u'\t' + chars[2] + u'\t' + chars[3];
    const QStringList read{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    for (const bool format : {false, true}) {
        SCOPED_TRACE(format ? "with the cells format" : "text alone");
        Grid->Navigation()->SetAllowFmtClipboard(format);
        Grid->SetSelection({0, 0, 3, 0});
        Grid->CopySelectionToClipboard();
        EXPECT_EQ(XclipOut(read), expected);
        const int row = format ? 2 : 1;
        Grid->SetSelection({0, row, 0, row});
        Grid->PasteSelectionFromClipboard();
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(Grid->IsWideCell(c, row), format) << c;
            EXPECT_EQ(Grid->Cells(c, row),
                      format ? Grid->Cells(c, 0) : chars[c])
                << c;
        }
    }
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

namespace {

class DisplayGridDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }

    static TLoomStringGrid *MakeGridWindow(int x, TForm *&form)
    {
        form = CreateNewForm<TForm>(nullptr);
        form->SetBounds(x, 100, 360, 200);
        auto *g = new TLoomStringGrid(form);
        g->SetParent(form);
        g->SetAlign(alClient);
        g->SetColCount(4);
        g->SetRowCount(5);
        g->SetOptions(g->Options() + goEditing);
        uitest::ShowActive(form);
        return g;
    }

    static void WaitExposed(TForm *a, TForm *b)
    {
        QElapsedTimer wait;
        wait.start();
        while ((!Exposed(a->Handle()) || !Exposed(b->Handle())) && wait.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    static QPoint CellCentre(TLoomStringGrid *g, int c, int r)
    {
        const TRect rc = g->CellRect(c, r);
        const TPoint p = g->ClientToScreen(TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        return {p.X, p.Y};
    }
};

TEST_F(DisplayGridDrag, CellsDraggedToAnotherGridWindowMoveThere)
{
    TForm *fs = nullptr, *ft = nullptr;
    TLoomStringGrid *source = MakeGridWindow(60, fs);
    TLoomStringGrid *target = MakeGridWindow(560, ft);
    source->SetCells(1, 1, QStringLiteral("m1"));
    source->SetCells(2, 1, QStringLiteral("m2"));
    source->SetSelection({1, 1, 2, 1});
    target->DragDropSettings()->SetOleDropTarget(true);
    target->UpdateDropTarget();
    WaitExposed(fs, ft);

    // The pointer goes down on the source; the drag loop then sees the
    // pointer travel to the target and the button come up there.
    const QPoint from = CellCentre(source, 1, 1);
    const QPoint to = CellCentre(target, 2, 2);
    Move_To(from);
    Button_Down(1);
    QApplication::processEvents();
    // The press made (1,1) current; the drag takes the two cells.
    source->SetSelection({1, 1, 2, 1});
    int step = 0;
    QTimer timer;
    timer.setInterval(150);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        switch (step++) {
        case 0: Move_To(from + QPoint(12, 4)); break;
        case 1: Move_To(from + QPoint(40, 8)); break;
        case 2: Move_To(to - QPoint(6, 0)); break;
        case 3: Move_To(to); break;
        case 4: Button_Up(1); break;
        case 30: Key(QStringLiteral("Escape")); break; // a drag that never ended
        default: break;
        }
    });
    timer.start();
    const int effect = source->StartCellDrag();
    timer.stop();
    EXPECT_EQ(effect, 2) << "a move";
    EXPECT_EQ(target->Cells(2, 2), QStringLiteral("m1"));
    EXPECT_EQ(target->Cells(3, 2), QStringLiteral("m2"));
    EXPECT_EQ(source->Cells(1, 1), QString());
    EXPECT_EQ(source->Cells(2, 1), QString());
    delete fs;
    delete ft;
}

// A grid that takes no drops, with drag scrolling on: the real pointer drags
// cells from another grid window and rests in its bottom margin; the grid
// scrolls a row at each tick while the drag lasts, and the release there
// drops nothing.
TEST_F(DisplayGridDrag, AGridThatTakesNoDropsScrollsWhileADragRestsInItsMargin)
{
    TForm *fs = nullptr, *ft = nullptr;
    TLoomStringGrid *source = MakeGridWindow(60, fs);
    TLoomStringGrid *target = MakeGridWindow(560, ft);
    source->SetCells(1, 1, QStringLiteral("s1"));
    source->SetSelection({1, 1, 1, 1});
    target->SetRowCount(40);
    for (int r = 1; r < 40; ++r)
        target->SetCells(1, r, QStringLiteral("t%1").arg(r));
    target->DragDropSettings()->SetOleDropTarget(false);
    TDragScrollOptions *scroll = target->DragScrollOptions();
    scroll->SetInitialDelay(100);
    scroll->SetRepeatDelay(100);
    scroll->SetActive(true);
    WaitExposed(fs, ft);
    ASSERT_EQ(target->TopRow(), target->FixedRows());

    const QPoint from = CellCentre(source, 1, 1);
    const TPoint margin = target->ClientToScreen(TPoint(target->ClientWidth() / 2, target->Height() - 20));
    const QPoint to(margin.X, margin.Y);
    Move_To(from);
    Button_Down(1);
    QApplication::processEvents();
    source->SetSelection({1, 1, 1, 1});
    int step = 0;
    int scrolledAtRelease = -1;
    QTimer timer;
    timer.setInterval(150);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        switch (step++) {
        case 0: Move_To(from + QPoint(12, 4)); break;
        case 1: Move_To(from + QPoint(40, 8)); break;
        case 2: Move_To(to - QPoint(6, 0)); break;
        case 3: Move_To(to); break;
        default:
            // Resting in the margin: the button comes up once the grid has
            // scrolled two rows (or the drag is given up).
            if (scrolledAtRelease < 0 && (target->TopRow() >= target->FixedRows() + 2 || step > 60)) {
                scrolledAtRelease = target->TopRow() - target->FixedRows();
                Button_Up(1);
            } else if (step == 80) {
                Key(QStringLiteral("Escape")); // a drag that never ended
            }
            break;
        }
    });
    timer.start();
    const int effect = source->StartCellDrag();
    timer.stop();
    EXPECT_GE(scrolledAtRelease, 2);
    EXPECT_EQ(effect, 0) << "nothing dropped";
    EXPECT_EQ(source->Cells(1, 1), QStringLiteral("s1"));
    for (int r = 1; r < 40; ++r)
        EXPECT_EQ(target->Cells(1, r), QStringLiteral("t%1").arg(r)) << r;
    EXPECT_FALSE(target->DragScrollTimerRunning()) << "the drag is over";
    delete fs;
    delete ft;
}

TEST_F(DisplayGridDrag, TheMouseDragsSelectedCellsIntoAnotherGridWindow)
{
    TForm *fs = nullptr, *ft = nullptr;
    TLoomStringGrid *source = MakeGridWindow(60, fs);
    TLoomStringGrid *target = MakeGridWindow(560, ft);
    source->SetOptions(source->Options() - goEditing);
    source->SetCells(1, 1, QStringLiteral("d1"));
    source->SetCells(2, 1, QStringLiteral("d2"));
    source->DragDropSettings()->SetOleDropSource(true);
    source->SetSelection({1, 1, 2, 1});
    target->DragDropSettings()->SetOleDropTarget(true);
    int stopped = 0;
    source->OnOleDragStop = [&](TObject *, int effect) { stopped = effect; };
    WaitExposed(fs, ft);

    // Everything goes through the X server: the press on the selection arms
    // the drag, the first moves start it, the release over the target drops.
    const QPoint from = CellCentre(source, 2, 1);
    const QPoint to = CellCentre(target, 1, 3);
    Move_To(from);
    int step = 0;
    QTimer timer;
    timer.setInterval(150);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        switch (step++) {
        case 0: Button_Down(1); break;
        case 1: Move_To(from + QPoint(6, 2)); break;
        case 2: Move_To(from + QPoint(40, 8)); break;
        case 3: Move_To(to - QPoint(6, 0)); break;
        case 4: Move_To(to); break;
        case 5: Button_Up(1); break;
        case 40: Key(QStringLiteral("Escape")); break; // a drag that never ended
        default: break;
        }
    });
    timer.start();
    QElapsedTimer wait;
    wait.start();
    while ((step < 6 || stopped == 0) && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    timer.stop();
    EXPECT_EQ(stopped, 2) << "a move";
    EXPECT_EQ(target->Cells(1, 3), QStringLiteral("d1"));
    EXPECT_EQ(target->Cells(2, 3), QStringLiteral("d2"));
    EXPECT_EQ(source->Cells(1, 1), QString());
    EXPECT_EQ(source->Cells(2, 1), QString());
    EXPECT_EQ(source->GridState(), gsNormal);
    delete fs;
    delete ft;
}

} // namespace
