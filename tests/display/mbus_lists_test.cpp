// The wide drop-down lists of the M-Bus editor's Variables page on a real X
// server: Type of Data and VIFE open a list wider than their field, right
// edges meeting, so that it opens towards the left inside the window, and
// the screen shows each list's longest item whole. The unit field opens the
// engineering-unit picker from a real double click, as its "..." button does.

#include "support/real_display.h"
#include "support/window_manager_run.h"

#include "app/converter_types.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "mbus/editor/meter_bus_form.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/program.h"
#include "tables/points/eng_unit_form.h"

#include <QFile>
#include <QTreeWidget>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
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

// A variable's unit field holding text that names no unit ("abc") opens the
// picker with "-> unknown" beside it, both from a real double click on the
// field and from the "..." button; Escape leaves the picker and the field as
// it was. The program's own forms, wired as at its start.
TEST(DisplayMBusLists, TheUnitFieldOpensThePickerOnADoubleClickAndOnItsButton)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world(converter::MBus);
    Create_Application_Forms();
    MBus_File = world.Program_Folder_Path() + QStringLiteral("/M_Bus.xml");
    {
        QFile f(MBus_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<M-Bus_Network><Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"1\" Descrizione=\"N\">"
                "<Variabile Enable=\"1\" Desc=\"V\" Type=\"19\" Fun_Field=\"0\" Dim=\"2\" VIFE=\"70\" Position=\"1\" "
                "BACnet_EngUnits=\"101\"/></Nodo></M-Bus_Network>");
    }
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    auto *tree = form->Handle()->findChild<QTreeWidget *>();
    ASSERT_NE(tree, nullptr);
    struct TWay
    {
        const char *Name;
        std::function<void()> Open;
        QString Shown;           // the picker's name of the unit
        QString Screen_Failure = QStringLiteral("never opened");
        QString Field_After;
    };
    std::vector<TWay> ways = {
        {"double click on the field", [form] {
             QWidget *e = form->E_BACnet_EngUnit->Handle();
             Double_Click_At(e->mapToGlobal(QPoint(e->width() / 2, e->height() / 2)));
         }, QString(), QStringLiteral("never opened"), QString()},
        {"the ... button", [form] { Click(form->Btn_BACnet_Eng_Unit); }, QString(), QStringLiteral("never opened"), QString()},
    };
    auto picker = []() -> TFBACnet_Eng_Unit * {
        TFBACnet_Eng_Unit *p = FBACnet_Eng_Unit.Existing();
        return p && p->Handle()->isVisible() ? p : nullptr;
    };
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor with the keyboard on its tree"),
              [form, tree] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && tree->hasFocus(); })
        .Do([] { Key(QStringLiteral("Down")); })
        .When(QStringLiteral("the node"), [form] { return form->IND_NODO == 0 && form->IND_VAR == -1; })
        .Do([] { Key(QStringLiteral("Right")); })
        .Do([] { Key(QStringLiteral("Right")); })
        .When(QStringLiteral("the variable on its page"),
              [form] { return form->IND_VAR == 0 && form->E_BACnet_EngUnit->Handle()->isVisible(); });
    for (TWay &way : ways) {
        const QString name = QLatin1String(way.Name);
        road.Do([form] { Click(form->E_BACnet_EngUnit); })
            .When(name + QStringLiteral(": the unit field has the keyboard"),
                  [form] { return Keyboard_Control() == form->E_BACnet_EngUnit; })
            .Do([] {
                Key(QStringLiteral("ctrl+a"));
                Type_Text(QStringLiteral("abc"));
            })
            .When(name + QStringLiteral(": abc typed"),
                  [form] { return form->E_BACnet_EngUnit->Text() == QLatin1String("abc"); })
            .Do([&way] { way.Open(); })
            .When(name + QStringLiteral(": the picker shown"), [picker] { return picker() && Exposed(picker()->Handle()); })
            .Do([&way, picker] {
                way.Shown = picker()->Label5->Caption();
                way.Screen_Failure = Check_Screen(picker()->Handle(), QStringLiteral("mbus-unit-picker")).Failure;
                Key(QStringLiteral("Escape"));
            })
            .When(name + QStringLiteral(": the picker closed"), [picker] { return !picker(); })
            .Do([&way, form] { way.Field_After = form->E_BACnet_EngUnit->Text(); });
    }
    road.Do([form] { Click(form->PbButton4); });
    EXPECT_EQ(Run_Modal(road, form, 60000), mrCancel) << "stopped at: " << road.Waiting_For().toStdString();
    for (const TWay &way : ways) {
        SCOPED_TRACE(way.Name);
        EXPECT_EQ(way.Shown, QStringLiteral("-> unknown"));
        EXPECT_TRUE(way.Screen_Failure.isEmpty()) << way.Screen_Failure.toStdString();
        EXPECT_EQ(way.Field_After, QStringLiteral("abc"));
    }
}
