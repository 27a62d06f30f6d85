// A shown grid paints its cells when a look of it changes, and then rests:
// no paint asks for another, in any look of the painting demo grid (every
// cell kind it paints, with focus and selection). Repaint paints them at
// once, before it returns.

#include "paint_fixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>

using namespace painttest;

namespace {

// Counts the paints of the widget the grid's cells are painted in.
class TPaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// The paints of a few rounds of the event loop, each sending what is
// pending (so a paint that asks for another shows in the next round).
int PaintsOfRounds(TPaintCounter &counter, int rounds)
{
    const int before = counter.Paints;
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    return counter.Paints - before;
}

TEST_F(PaintTest, ALookChangedOnAShownGridPaintsItsCellsOnceAndRests)
{
    const TGridLook looks[] = {glStandard, glSoft, glClassic, glLoom, glXP, glListView, glVista, glWin7, glOffice2007};
    for (TGridLook look : looks) {
        SCOPED_TRACE(int(look));
        Make(look);
        Grid->SetOptions(Grid->Options() + goRowSelect);
        Form->Show();
        Grid->SetFocus();
        TPaintCounter counter;
        Grid->ScrollArea()->viewport()->installEventFilter(&counter);
        PaintsOfRounds(counter, 5);
        ASSERT_GT(counter.Paints, 0) << "the shown grid painted its cells";
        EXPECT_EQ(PaintsOfRounds(counter, 10), 0) << "a shown grid rests";
        const std::function<void()> changes[] = {
            [this] { Grid->SetSelectionColor(clRed); },
            [this] { Grid->SetHideFocusRect(true); },
            [this] { Grid->Invalidate(); },
        };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            changes[i]();
            EXPECT_EQ(PaintsOfRounds(counter, 10), 1) << "the change is painted once";
        }
        Grid->ScrollArea()->viewport()->removeEventFilter(&counter);
    }
}

// The table dialogs repaint their grid and read what it shows right after:
// Repaint paints the cells before it returns, with no round of the event
// loop, also when nothing of the grid asked for a paint before (the grid's
// own widget repainted alone leaves the cells as they were).
TEST_F(PaintTest, RepaintPaintsTheCellsBeforeItReturns)
{
    Form->Show();
    TPaintCounter counter;
    Grid->ScrollArea()->viewport()->installEventFilter(&counter);
    PaintsOfRounds(counter, 5);
    ASSERT_GT(counter.Paints, 0) << "the shown grid painted its cells";
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "a change waiting to be painted" : "nothing waiting");
        if (pending)
            Grid->SetCells(1, 1, QStringLiteral("new text"));
        const int before = counter.Paints;
        Grid->Repaint();
        EXPECT_GE(counter.Paints, before + 1) << "the cells were painted before Repaint returned";
        EXPECT_EQ(PaintsOfRounds(counter, 10), 0) << "and nothing is left to paint";
    }
    Grid->ScrollArea()->viewport()->removeEventFilter(&counter);
}

} // namespace
