// The table's balloons as the X server shows them: the balloon of a refused
// entry with its icon (information, warning, error or none) beside its title
// and text, after real typing and Enter; a cell's own balloon with its icon;
// and a balloon of the default transparency that hides nothing of itself
// behind the cells below it, on a screen with a compositing manager (which
// is what makes a window's opacity visible at all).

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/balloon_tip.h"
#include "platform/gfx/color.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/form.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace display;

namespace {

class DisplayGridBalloons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        MakeDialog();
    }
    // A dialog holding a table of 4 x 10 cells, editable.
    void MakeDialog()
    {
        delete Dialog;
        Dialog = CreateNewForm<TForm>(nullptr);
        Dialog->SetBorderStyle(bsSingle);
        Dialog->SetPosition(poScreenCenter);
        Dialog->SetClientWidth(460);
        Dialog->SetClientHeight(300);
        Grid = new TLoomStringGrid(Dialog);
        Grid->SetParent(Dialog);
        Grid->SetBounds(10, 10, 440, 280);
        Grid->SetColCount(4);
        Grid->SetRowCount(10);
        Grid->SetDefaultColWidth(100);
        Grid->SetOptions(Grid->Options() + goEditing);
    }
    void TearDown() override
    {
        delete Dialog;
        if (Compositor) {
            Compositor->terminate();
            if (!Compositor->waitForFinished(3000))
                Compositor->kill();
            Compositor->waitForFinished(3000);
        }
    }
    void Run(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    QPoint CellCentre(int c, int r) const { return Cell_Centre_On_Screen(Grid, c, r); }
    static QImage ScreenOf(const QWidget *w)
    {
        const QRect g(w->mapToGlobal(QPoint(0, 0)), w->size());
        return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    TForm *Dialog = nullptr;
    TLoomStringGrid *Grid = nullptr;
    std::unique_ptr<QProcess> Compositor;
};

// The largest channel difference of two pixels.
int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How far the screen's picture of an icon's place is from the icon itself,
// drawn over the balloon's background: the largest channel difference of any
// pixel, after a pixel of slack for where it stands.
int IconMismatch(const QImage &shot, const QRect &place, const QPixmap &icon)
{
    const QRgb background = shot.pixel(shot.width() - 3, shot.height() - 3);
    QImage expected(place.size(), QImage::Format_RGB32);
    expected.fill(background);
    {
        QPainter p(&expected);
        p.drawPixmap(QRect(QPoint(0, 0), place.size()), icon);
    }
    int best = 256;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int worst = 0;
            for (int y = 0; y < place.height(); ++y)
                for (int x = 0; x < place.width(); ++x) {
                    const QPoint at = place.topLeft() + QPoint(x + dx, y + dy);
                    if (!shot.rect().contains(at))
                        worst = 256;
                    else
                        worst = std::max(worst, Distance(shot.pixel(at), expected.pixel(x, y)));
                }
            best = std::min(best, worst);
        }
    return best;
}

TEST_F(DisplayGridBalloons, ARefusedEntryShowsItsBalloonWithTheChosenIcon)
{
    struct TCase
    {
        TInvalidEntryIcon Setting;
        TBalloonTipIcon Shown;
    };
    const TCase cases[] = {
        {ieInfo, TBalloonTipIcon::Info},
        {ieWarning, TBalloonTipIcon::Warning},
        {ieError, TBalloonTipIcon::Error},
        {ieNone, TBalloonTipIcon::None},
    };
    std::vector<QPixmap> seen; // the icon places as the screen showed them, for each case
    for (const TCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Setting));
        MakeDialog();
        Grid->SetInvalidEntryTitle(QStringLiteral("Wrong value"));
        Grid->SetInvalidEntryText(QStringLiteral("Digits only"));
        Grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) {
            Valid = !Value.isEmpty() && Value.toLongLong() > 0;
        };
        Grid->SetInvalidEntryIcon(c.Setting);
        QImage shot;
        QRect iconPlace;
        TRoad road;
        road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
            .Do([this] { Click_At(CellCentre(2, 2)); })
            .When(QStringLiteral("cell (2,2) current"), [this] { return Grid->Col() == 2 && Grid->Row() == 2; })
            .Do([] { Type_Text(QStringLiteral("abc")); })
            .When(QStringLiteral("the editor holding the typed text"),
                  [this] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Text() == QLatin1String("abc"); })
            .Do([] { Key(QStringLiteral("Return")); })
            .When(QStringLiteral("the balloon on screen"),
                  [this] { return Grid->InvalidEntryBalloon() && Exposed(Grid->InvalidEntryBalloon()); })
            .Do([&, this] {
                auto *tip = static_cast<TBalloonTip *>(Grid->InvalidEntryBalloon());
                const TScreenCheck check = Check_Screen(tip, QStringLiteral("invalid-entry-balloon"));
                EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
                shot = check.Screen;
                iconPlace = tip->IconRect();
                // It points at the editor from below.
                const QPoint editorBottom = Grid->InplaceEditor()->Handle()->mapToGlobal(
                    QPoint(0, Grid->InplaceEditor()->Handle()->height()));
                EXPECT_GE(tip->mapToGlobal(QPoint(0, 0)).y(), editorBottom.y() - 1);
                Key(QStringLiteral("Escape"));
            })
            .When(QStringLiteral("the balloon gone with the next key"),
                  [this] { return !Grid->InvalidEntryBalloon()->isVisible(); })
            .Do([this] { Dialog->SetModalResult(mrOk); });
        Run(road);
        ASSERT_FALSE(shot.isNull());
        const QPixmap icon = TBalloonTip::IconPixmap(c.Shown, Grid->Handle());
        // Dark (text) pixels of an area of the picture, leaving out the icon's place.
        const auto dark = [&](const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (shot.rect().contains(x, y) && !iconPlace.contains(x, y) && qGray(shot.pixel(x, y)) < 100)
                        ++n;
            return n;
        };
        if (c.Shown == TBalloonTipIcon::None) {
            EXPECT_TRUE(iconPlace.isEmpty());
            EXPECT_GT(dark(QRect(0, 0, 10, 20)), 0) << "the title starts at the edge: no room is kept for an icon";
            continue;
        }
        ASSERT_FALSE(icon.isNull());
        ASSERT_FALSE(iconPlace.isEmpty());
        EXPECT_LE(IconMismatch(shot, iconPlace, icon), 24) << "the system's icon of that kind beside the title";
        EXPECT_EQ(dark(QRect(0, 0, iconPlace.right() + 2, shot.height())), 0) << "no text left of or below the icon";
        EXPECT_GT(dark(QRect(iconPlace.right() + 2, iconPlace.top(), 40, iconPlace.height())), 0)
            << "the title on the icon's line, right of it";
        seen.push_back(QPixmap::fromImage(shot.copy(iconPlace)));
    }
    // Three kinds, three different pictures.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].toImage(), seen[1].toImage());
    EXPECT_NE(seen[1].toImage(), seen[2].toImage());
    EXPECT_NE(seen[0].toImage(), seen[2].toImage());
}

TEST_F(DisplayGridBalloons, ACellsOwnBalloonShowsItsIcon)
{
    Grid->SetCells(1, 3, QStringLiteral("look"));
    Grid->AddBalloon(1, 3, QStringLiteral("Careful"), QStringLiteral("Hot surface"), biError);
    Grid->SetCells(2, 3, QStringLiteral("plain"));
    Grid->BalloonSettings()->SetEnable(true);
    auto *tip = static_cast<TBalloonTip *>(Grid->BalloonWindow());
    ASSERT_NE(tip, nullptr);
    QImage ownShot, plainShot;
    QRect ownPlace, plainPlace;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Grid->ShowCellBalloon(1, 3, TPoint(CellCentre(1, 5).x(), CellCentre(1, 5).y())); })
        .When(QStringLiteral("the cell's balloon on screen"), [tip] { return Exposed(tip); })
        .Do([&, this] {
            ownShot = Check_Screen(tip, QStringLiteral("cell-balloon")).Screen;
            ownPlace = tip->IconRect();
            EXPECT_TRUE(tip->text().contains(QStringLiteral("Careful")));
            EXPECT_TRUE(tip->text().contains(QStringLiteral("Hot surface")));
            tip->hide();
            // A cell without a balloon of its own: its text, and the information icon.
            Grid->ShowCellBalloon(2, 3, TPoint(CellCentre(2, 5).x(), CellCentre(2, 5).y()));
        })
        .When(QStringLiteral("the plain cell's balloon on screen"),
              [tip] { return Exposed(tip) && tip->text().contains(QStringLiteral("plain")); })
        .Do([&, this] {
            plainShot = Check_Screen(tip, QStringLiteral("plain-cell-balloon")).Screen;
            plainPlace = tip->IconRect();
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    ASSERT_FALSE(ownShot.isNull());
    ASSERT_FALSE(plainShot.isNull());
    ASSERT_FALSE(ownPlace.isEmpty());
    ASSERT_FALSE(plainPlace.isEmpty());
    EXPECT_LE(IconMismatch(ownShot, ownPlace, TBalloonTip::IconPixmap(TBalloonTipIcon::Error, Grid->Handle())), 24);
    EXPECT_LE(IconMismatch(plainShot, plainPlace, TBalloonTip::IconPixmap(TBalloonTipIcon::Info, Grid->Handle())), 24);
}

// A cell's balloon whose title stays the blank it starts with is its text
// alone, as the screen shows it: one line of text on the balloon's first
// line, and the balloon a line lower than the same text with a title.
// The real pointer resting on each cell asks for its balloon.
TEST_F(DisplayGridBalloons, ABalloonWithoutATitleIsItsTextAloneOnTheScreen)
{
    // White balloons over yellow cells: the balloon's extent is its white.
    Grid->SetColor(clYellow);
    for (int r = 1; r < Grid->RowCount(); ++r)
        for (int c = 1; c < Grid->ColCount(); ++c)
            Grid->SetCells(c, r, QStringLiteral("-"));
    Grid->SetCells(1, 3, QStringLiteral("words"));
    Grid->SetCells(2, 3, QStringLiteral("words"));
    Grid->AddBalloon(2, 3, QStringLiteral("Title"), QStringLiteral("words"), biInfo);
    TBalloonSettings *b = Grid->BalloonSettings();
    b->SetBackgroundColor(clWhite);
    b->SetTextColor(clBlack);
    b->SetInitialDelay(100);
    b->SetReshowDelay(100);
    b->SetAutoHideDelay(60000); // it stays while a busy machine grabs it
    b->SetEnable(true);
    auto *tip = static_cast<TBalloonTip *>(Grid->BalloonWindow());
    ASSERT_NE(tip, nullptr);

    // The balloon as the screen shows it, with the yellow around it.
    struct TShown
    {
        QImage Shot;
        QRect Tip;  // the balloon's place in the shot, as the program put it
        QRect Icon; // its icon's place in the shot
    };
    const auto grab = [tip] {
        TShown s;
        const QRect g(tip->mapToGlobal(QPoint(0, 0)), tip->size());
        const QRect area = g.adjusted(-4, -4, 4, 40);
        s.Shot = Grab_Screen(area).convertToFormat(QImage::Format_RGB32);
        s.Tip = g.translated(-area.topLeft());
        s.Icon = tip->IconRect().translated(s.Tip.topLeft());
        return s;
    };
    const auto shownWith = [tip](const char *text) {
        return [tip, text] { return Exposed(tip) && tip->text().contains(QLatin1String(text)); };
    };
    TShown plain, titled;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Move_To(CellCentre(1, 3)); })
        .When(QStringLiteral("the balloon of the cell without a title on screen"), shownWith("words"))
        .Do([&] { plain = grab(); })
        .Do([this] { Move_To(CellCentre(2, 3)); })
        .When(QStringLiteral("the balloon with a title on screen"), shownWith("Title"))
        .Do([&] { titled = grab(); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    ASSERT_FALSE(plain.Shot.isNull());
    ASSERT_FALSE(titled.Shot.isNull());

    // How tall the white is at the balloon's right edge (its margin, clear of
    // the text), counted down from the balloon's top.
    const auto height = [](const TShown &s) {
        const int x = s.Tip.right();
        int y = s.Tip.top() + 1;
        while (y < s.Shot.height() && Distance(s.Shot.pixel(x, y), qRgb(255, 255, 255)) <= 24)
            ++y;
        return y - s.Tip.top();
    };
    // The bands of rows holding text (dark pixels), the icon left out, as
    // (first row, last row) from the balloon's top.
    const auto lines = [](const TShown &s) {
        std::vector<std::pair<int, int>> bands;
        bool inBand = false;
        for (int y = s.Tip.top(); y <= s.Tip.bottom() && y < s.Shot.height(); ++y) {
            bool ink = false;
            for (int x = s.Tip.left(); x <= s.Tip.right() && !ink; ++x)
                ink = !s.Icon.contains(x, y) && qGray(s.Shot.pixel(x, y)) < 100;
            if (ink && !inBand)
                bands.push_back({y - s.Tip.top(), y - s.Tip.top()});
            else if (ink)
                bands.back().second = y - s.Tip.top();
            inBand = ink;
        }
        return bands;
    };
    const int line = tip->fontMetrics().lineSpacing();
    const auto plainLines = lines(plain), titledLines = lines(titled);
    ASSERT_EQ(titledLines.size(), 2u) << "the title's line and the text's";
    EXPECT_EQ(plainLines.size(), 1u) << "the text alone, no other line";
    ASSERT_FALSE(plainLines.empty());
    EXPECT_LT(plainLines[0].first + line / 2, titledLines[1].first)
        << "the text stands on the first line, not below an empty one where a title's text stands (from "
        << plainLines[0].first << ", under a title from " << titledLines[1].first << ")";
    EXPECT_LE(height(plain) + line / 2, height(titled))
        << "a line lower than the balloon with a title: " << height(plain) << " against " << height(titled);
}

// Red cells below the balloon: any translucency shows as red in its white.
TEST_F(DisplayGridBalloons, ABalloonOfTheDefaultTransparencyIsOpaque)
{
    const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (xcompmgr.isEmpty())
        GTEST_SKIP() << "xcompmgr (scripts/debian-packages.txt) is not installed: without a compositing manager "
                        "no window is ever translucent on the screen";
    Compositor = std::make_unique<QProcess>();
    Compositor->setProcessChannelMode(QProcess::ForwardedChannels);
    Compositor->start(xcompmgr, {QStringLiteral("-n")});
    ASSERT_TRUE(Compositor->waitForStarted(5000)) << Compositor->errorString().toStdString();

    Grid->SetColor(clRed);
    TBalloonSettings *b = Grid->BalloonSettings();
    b->SetBackgroundColor(clWhite);
    b->SetTextColor(clBlack);
    for (int r = 1; r < Grid->RowCount(); ++r)
        Grid->SetCells(1, r, QStringLiteral("A balloon with some words in it, row %1").arg(r));
    const auto showOver = [this] {
        Grid->ShowCellBalloon(1, 2, TPoint(CellCentre(1, 3).x() - 40, CellCentre(1, 3).y()));
        return static_cast<TBalloonTip *>(Grid->BalloonWindow());
    };
    // How many pixels of the balloon the screen shows otherwise than the
    // balloon draws itself; polled until the compositor has caught up.
    const auto differing = [](QWidget *tip) {
        const QImage screen = ScreenOf(tip);
        const QImage own = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (screen.size() != own.size())
            return tip->width() * tip->height();
        int n = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (Distance(screen.pixel(x, y), own.pixel(x, y)) > 16)
                    ++n;
        return n;
    };
    int translucentDiffer = 0, opaqueDiffer = -1, opaqueTotal = 0;
    int settled = 0;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([&] {
            // First a balloon that is meant to be translucent: this screen must
            // show it so, or the check of the opaque one would prove nothing.
            b->SetTransparency(128);
            b->SetEnable(true);
            showOver();
        })
        .When(QStringLiteral("a translucent balloon shown translucent (the compositor at work)"),
              [&] {
                  QWidget *tip = Grid->BalloonWindow();
                  if (!tip || !Exposed(tip))
                      return false;
                  translucentDiffer = differing(tip);
                  return translucentDiffer * 4 > tip->width() * tip->height();
              })
        .Do([&] {
            b->SetEnable(false);
            b->SetTransparency(0);
            b->SetEnable(true);
            showOver();
        })
        .When(QStringLiteral("the default balloon on screen, settled"),
              [&] {
                  QWidget *tip = Grid->BalloonWindow();
                  if (!tip || !Exposed(tip))
                      return false;
                  const int d = differing(tip);
                  settled = d == opaqueDiffer ? settled + 1 : 0;
                  opaqueDiffer = d;
                  opaqueTotal = tip->width() * tip->height();
                  return settled >= 3;
              })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    ASSERT_GT(opaqueTotal, 0);
    // A blinking caret's worth at most: nothing of the red cells shows through.
    EXPECT_LE(opaqueDiffer * 200, opaqueTotal) << opaqueDiffer << " of " << opaqueTotal
                                               << " pixels of the balloon show what lies below it";
}

} // namespace
