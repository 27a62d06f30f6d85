// TLoomStringGrid: balloon hints. While BalloonSettings()->Enable() is on the
// grid keeps one tip window and times it as a tip control does: the pointer
// resting on a cell for the initial delay shows that cell's balloon, the
// auto-hide delay takes it down again, and moving on from a shown balloon to
// another cell shows the next one after the (shorter) reshow delay. Moving to
// another cell, a press and leaving the grid take a shown balloon down.
//
// The delays run on the timer service, so that tests drive them with a fake.

#include "controls/grid/core/grid_text.h"
#include "controls/grid/exchange/grid_drag.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/balloon_tip.h"
#include "controls/html/html_text.h"

#include "platform/gfx/color.h"
#include "platform/services/clock_service.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

namespace {

// Where a balloon stands from the pointer: below it, clear of the cursor.
constexpr int BalloonBelowPointer = 20;

// A delay of -1 is the system's; the system's delays follow the double-click
// time, as a tip control's own defaults do.
int BalloonDelay(int Setting, int SystemDelay) { return Setting == -1 ? SystemDelay : std::max(Setting, 0); }

} // namespace

void TLoomStringGrid::BalloonInit()
{
    if (FBalloonWindow)
        return; // one tip window at most
    // The pointer passes through the tip: moving on to the cell under it must
    // reach the grid, not leave it for the tip's window.
    auto *tip = new TBalloonTip(Handle());
    tip->setObjectName(QStringLiteral("ToolTipText"));
    const int alpha = 255 - std::clamp(BalloonSettings()->Transparency(), 0, 255);
    tip->setWindowOpacity(alpha / 255.0);
    FBalloonWindow = tip;
    const TBalloonSettings *b = BalloonSettings();
    const int click = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    FBalloonInitialDelay = BalloonDelay(b->InitialDelay(), click);
    FBalloonAutoHideDelay = BalloonDelay(b->AutoHideDelay(), click * 10);
    FBalloonReshowDelay = BalloonDelay(b->ReshowDelay(), click / 5);
}

void TLoomStringGrid::BalloonDone()
{
    BalloonStopTimers();
    FBalloonCell = TPoint(-1, -1);
    FLastBalloonPos = TPoint(-1, -1);
    delete FBalloonWindow.data();
    FBalloonWindow.clear();
}

void TLoomStringGrid::ShowCellBalloon(int ACol, int ARow, const TPoint &ScreenPos)
{
    auto *tip = static_cast<TBalloonTip *>(FBalloonWindow.data());
    if (!tip || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    // The text of the cell shown at this column (hidden columns leave it elsewhere).
    const int RCol = RealColIndex(ACol);
    // The text as the cell shows it: an HTML cell without its tags, a rich
    // cell its plain text; any other cell (a wide one too) as it stands.
    QString text = Cells(RCol, ARow);
    const int textKind = IsWideCell(RCol, ARow) ? 0 : gridtext::GetCellTextKind(text, true);
    if (textKind == 1)
        text = HTMLStripTags(text);
    else if (textKind == 2) {
        QString plain;
        if (rtf::CellPlainText(text, plain))
            text = plain;
    }
    text = griddrag::BalloonText(text);
    // A cell's own balloon speaks first, then the application.
    QString title = QStringLiteral(" ");
    TBalloonIcon cellIcon = biInfo;
    IsBalloon(RCol, ARow, title, text, cellIcon);
    int icon = static_cast<int>(cellIcon);
    if (OnCellBalloon)
        OnCellBalloon(this, ACol, ARow, title, text, icon);
    // A tip with nothing to say does not show.
    if (text.isEmpty()) {
        tip->hide();
        return;
    }
    title = griddrag::BalloonTitle(title);
    QString style;
    if (BalloonSettings()->BackgroundColor() != clNone)
        style += QStringLiteral("background:%1;").arg(TColorToQColor(BalloonSettings()->BackgroundColor()).name());
    if (BalloonSettings()->TextColor() != clNone)
        style += QStringLiteral("color:%1;").arg(TColorToQColor(BalloonSettings()->TextColor()).name());
    tip->setStyleSheet(style.isEmpty() ? QString() : QStringLiteral("QLabel{%1}").arg(style));
    // An icon outside the four kinds shows none; a blank title takes no line.
    const auto kind = icon >= 0 && icon <= 3 ? static_cast<TBalloonTipIcon>(icon) : TBalloonTipIcon::None;
    tip->SetContent(title.trimmed().isEmpty() ? QString() : title, text, kind);
    tip->move(ScreenPos.X, ScreenPos.Y);
    tip->show();
}

void TLoomStringGrid::BalloonHover(int ACol, int ARow, int X, int Y)
{
    if (!BalloonActive())
        return;
    FBalloonPointer = TPoint(X, Y);
    const TPoint cell(ACol, ARow);
    if (cell != FBalloonCell) {
        const bool wasShown = FLastBalloonPos.X >= 0;
        BalloonPop();
        StopBalloonTimer(FBalloonShowTimer);
        FBalloonCell = cell;
        if (ACol >= 0 && ARow >= 0 && !FMouseDownMove)
            StartBalloonShow(wasShown ? FBalloonReshowDelay : FBalloonInitialDelay);
        return;
    }
    // The same cell: a pointer still moving has not come to rest, its wait
    // starts again. A balloon that shows, or went by itself, stays as it is.
    if (FBalloonShowTimer != 0)
        StartBalloonShow(FBalloonPendingDelay);
}

void TLoomStringGrid::BalloonPop()
{
    StopBalloonTimer(FBalloonHideTimer);
    FLastBalloonPos = TPoint(-1, -1);
    if (FBalloonWindow && FBalloonWindow->isVisible())
        FBalloonWindow->hide();
}

void TLoomStringGrid::BalloonLeave()
{
    StopBalloonTimer(FBalloonShowTimer);
    BalloonPop();
    FBalloonCell = TPoint(-1, -1);
}

void TLoomStringGrid::StartBalloonShow(int Delay)
{
    StopBalloonTimer(FBalloonShowTimer);
    FBalloonPendingDelay = Delay;
    FBalloonShowTimer = Timers().Start(Delay, false, [this] {
        FBalloonShowTimer = 0;
        BalloonRested();
    });
}

void TLoomStringGrid::BalloonRested()
{
    if (Destroying() || !BalloonActive() || FBalloonCell.X < 0 || !Visible())
        return;
    const TPoint cell = FBalloonCell;
    const TPoint at = ClientToScreen(FBalloonPointer);
    ShowCellBalloon(cell.X, cell.Y, TPoint(at.X, at.Y + BalloonBelowPointer));
    if (!FBalloonWindow || !FBalloonWindow->isVisible())
        return;
    FLastBalloonPos = cell;
    StopBalloonTimer(FBalloonHideTimer);
    FBalloonHideTimer = Timers().Start(FBalloonAutoHideDelay, false, [this] {
        FBalloonHideTimer = 0;
        BalloonPop();
    });
}

void TLoomStringGrid::StopBalloonTimer(int &Id)
{
    if (Id != 0)
        Timers().Stop(Id);
    Id = 0;
}

void TLoomStringGrid::BalloonStopTimers()
{
    StopBalloonTimer(FBalloonShowTimer);
    StopBalloonTimer(FBalloonHideTimer);
}
