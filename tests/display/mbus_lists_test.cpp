// The wide drop-down lists of the M-Bus editor's Variables page on a real X
// server: Type of Data and VIFE open a list wider than their field, right
// edges meeting, so that it opens towards the left inside the window, and
// the screen shows each list's longest item whole.

#include "support/real_display.h"
#include "support/window_manager_run.h"

#include "app/converter_types.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "mbus/editor/meter_bus_form.h"
#include "platform/ui/stdctrls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace display;

namespace {

// What the open list of a combo box showed.
struct TWide_List_Seen
{
    const char *Name = "";
    QRect List;   // the list's window, on the screen
    QRect Combo;  // the closed field, on the screen
    QRect Window; // the editor with its frame
    QString Longest;
    int Advance = 0;   // the longest item's width in the list's font
    int Ink_Width = 0; // the width of its ink on the screen
    bool Blank_After = false; // the row's last pixels show no ink
    QString Screen_Failure;
};

QRect Wide_List_Global_Rect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

int Wide_List_Longest_Item(const QComboBox *box)
{
    const QFontMetrics fm(box->view()->font());
    int longest = 0;
    for (int i = 1; i < box->count(); ++i)
        if (fm.horizontalAdvance(box->itemText(i)) > fm.horizontalAdvance(box->itemText(longest)))
            longest = i;
    return longest;
}

// The longest item's row as the X server shows it: the columns that differ
// from the row's background (its last pixel inside the list).
void Wide_List_Look_At_Longest(QComboBox *box, TWide_List_Seen &seen)
{
    QAbstractItemView *view = box->view();
    const int longest = Wide_List_Longest_Item(box);
    seen.Longest = box->itemText(longest);
    seen.Advance = QFontMetrics(view->font()).horizontalAdvance(seen.Longest);
    const QRect row = view->visualRect(view->model()->index(longest, box->modelColumn()))
                          .intersected(view->viewport()->rect());
    const QRect onScreen(view->viewport()->mapToGlobal(row.topLeft()), row.size());
    const QImage image = Grab_Screen(onScreen).convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
    const auto inked = [&](int x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                    std::abs(qBlue(p) - qBlue(background)) > 60)
                return true;
        }
        return false;
    };
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (inked(x)) {
            if (first < 0)
                first = x;
            last = x;
        }
    seen.Ink_Width = first < 0 ? 0 : last - first + 1;
    seen.Blank_After = last >= 0 && last < image.width() - 4;
}

} // namespace

namespace {

// The editor shown, its Variables page brought up and each wide list opened
// by a click where the field shows.
void Check_Wide_Lists()
{
    TDisplayWorld world(converter::MBus);
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    TLoomPageControl *pages = form->PageControl1;
    struct TCombo
    {
        const char *Name;
        TComboBox *Combo;
    };
    const TCombo combos[] = {{"CB_VIFE", form->CB_VIFE}, {"CB_Var_ToD", form->CB_Var_ToD}};
    std::vector<TWide_List_Seen> seen(std::size(combos));
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            const TRect r = pages->PageTabRect(form->TS_Variables->PageIndex());
            Click_At(pages->Handle()->mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
        })
        .When(QStringLiteral("the Variables page up"),
              [&] { return pages->ActivePage() == form->TS_Variables && form->CB_VIFE->Widget()->isVisible(); });
    for (size_t k = 0; k < std::size(combos); ++k) {
        TComboBox *combo = combos[k].Combo;
        QComboBox *box = combo->Widget();
        const QString name = QLatin1String(combos[k].Name);
        road.Do([combo] { Click(combo); })
            .When(name + QStringLiteral(" open"),
                  [combo, box] { return combo->DroppedDown() && Exposed(box->view()->window()); })
            .Do([box] {
                QAbstractItemView *view = box->view();
                view->scrollTo(view->model()->index(Wide_List_Longest_Item(box), box->modelColumn()),
                               QAbstractItemView::PositionAtCenter);
            })
            .When(name + QStringLiteral(": its longest item in sight"),
                  [box] {
                      QAbstractItemView *view = box->view();
                      return view->viewport()->rect().contains(
                          view->visualRect(view->model()->index(Wide_List_Longest_Item(box), box->modelColumn())));
                  })
            .Do([&, k, box, name] {
                TWide_List_Seen &s = seen[k];
                s.Name = combos[k].Name;
                QWidget *list = box->view()->window();
                s.List = list->geometry();
                s.Combo = Wide_List_Global_Rect(box);
                s.Window = form->Handle()->frameGeometry();
                Wide_List_Look_At_Longest(box, s);
                s.Screen_Failure = Check_Screen(list, QStringLiteral("mbus-") + name + QStringLiteral("-list")).Failure;
                Key(QStringLiteral("Escape"));
            })
            .When(name + QStringLiteral(" closed"), [combo] { return !combo->DroppedDown(); });
    }
    road.Do([form] { form->SetModalResult(mrCancel); });
    EXPECT_EQ(Run_Modal(road, form, 30000), mrCancel) << "stopped at: " << road.Waiting_For().toStdString();
    for (const TWide_List_Seen &s : seen) {
        SCOPED_TRACE(testing::Message() << s.Name << ": list " << s.List.x() << ".." << s.List.right() << ", field "
                                        << s.Combo.x() << ".." << s.Combo.right() << ", window " << s.Window.x()
                                        << ".." << s.Window.right());
        EXPECT_GE(s.List.width(), s.Combo.width());
        EXPECT_EQ(s.List.right(), s.Combo.right()) << "the list's right edge is not the field's";
        EXPECT_GE(s.List.left(), s.Window.left()) << "the list reaches out of the window on the left";
        EXPECT_LE(s.List.right(), s.Window.right()) << "the list reaches out of the window on the right";
        EXPECT_TRUE(s.Screen_Failure.isEmpty()) << s.Screen_Failure.toStdString();
        EXPECT_GE(s.Ink_Width, s.Advance - 3) << "\"" << s.Longest.toStdString() << "\" shows " << s.Ink_Width
                                              << " of its " << s.Advance << " pixels";
        EXPECT_TRUE(s.Blank_After) << "\"" << s.Longest.toStdString() << "\" runs to the list's edge";
    }
}

} // namespace

// On the suite's server, with no window manager.
TEST(DisplayMBusLists, TheWideListsOpenTowardsTheLeftInsideTheWindowWithEachItemWhole)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    Check_Wide_Lists();
}

// Where a window manager places the editor (a private Xvfb with openbox,
// support/window_manager_run.h).
TEST(DisplayMBusLists, UnderAWindowManagerTheWideListsOpenInsideTheWindow)
{
    if (!Under_Window_Manager()) {
        if (const QString tool = Window_Manager_Missing_Tool(); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed: no window manager to place the editor";
        Run_Under_Window_Manager();
        return;
    }
    if (!Available())
        GTEST_FAIL() << "No X display in the run under the window manager: " << Unavailable_Reason().toStdString();
    Check_Wide_Lists();
}
