// Edition 2's BDT dialog under a window manager, with real keys: a Mnemonic
// typed as "|\AB" (a text of an even length whose characters are all below
// 256 reads like the table's wide form, two characters per character) is
// written as typed; the dialog opened again shows it as typed in the cell's
// editor (F2), and End, a character and Enter change it as they would any
// text: OK writes exactly what the cell then shows, with no box. (A
// character above U+0100 is typed in the headless road of the same dialog:
// the test's X server sends no key for it.)

#include "support/real_display.h"
#include "support/window_manager_fixture.h"
#include "support/window_manager_run.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "shell/main_form.h"
#include "shell/program.h"
#include "tables/points/bdt_form.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace display;

namespace {

TWinControl *Wide_Look_Keyboard()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? dynamic_cast<TWinControl *>(FindControl(focus)) : nullptr;
}

QString Wide_Look_File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class DisplayTypedWideLook : public TUnderWindowManager<>
{
};

} // namespace

TEST_F(DisplayTypedWideLook, BdtMnemonicTypedLikeTheWideFormIsWrittenShownAndEditedAsTyped)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::Modbus_RTU_Slave);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen></Par_Gen>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFBACnet_BDT *form = nullptr;
    TLoomColumnGrid *grid = nullptr;
    const QString typed = QStringLiteral("|\\AB");
    // What F2 shows at each later edit, the file after each OK.
    QStringList shown, files;
    auto mnemonic = [&] { return grid->AllCells(5, 1); };
    auto mnemonicCurrent = [&] { return grid->Col() == grid->DisplColIndex(5) && grid->Row() == 1; };
    auto dialog = [&]() -> QWidget * {
        form = FBACnet_BDT;
        grid = form ? form->ACG() : nullptr;
        return form ? form->Handle() : nullptr;
    };
    auto keyboardInTable = [&] { return Wide_Look_Keyboard() == grid; };
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_BACnet_BDT_Access); })
        .Arrive(QStringLiteral("the dialog with the keyboard in its table"), dialog, keyboardInTable)
        .Do([&] {
            // A valid row but for its Mnemonic (the last column), which is typed.
            const char *row[] = {"Y", "192.168.1.125", "255.255.255.0", "47808"};
            for (int c = 0; c < 4; ++c)
                grid->SetAllCells(c + 1, 1, QLatin1String(row[c]));
            Key(QStringLiteral("End"));
        })
        .When(QStringLiteral("the Mnemonic cell current"), mnemonicCurrent)
        .Do([&] {
            Type_Text(typed);
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the Mnemonic typed"), [&] { return !grid->EditorMode() && mnemonic() == typed; })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); });
    // The dialog opened again, F2 on the Mnemonic, End, a character typed,
    // Enter, OK; and once more to see what F2 then shows.
    for (const QString &added : {QStringLiteral("C"), QStringLiteral("D")}) {
        road.Do([&] {
                files << Wide_Look_File_Text(BACnet_BDT_File);
                Click(main->Btn_BACnet_BDT_Access);
            })
            .Arrive(QStringLiteral("the dialog again with the keyboard in its table"), dialog, keyboardInTable)
            .Do([] { Key(QStringLiteral("End")); })
            .When(QStringLiteral("the Mnemonic cell current again"), mnemonicCurrent)
            .Do([] { Key(QStringLiteral("F2")); })
            .When(QStringLiteral("its editor open"),
                  [&] { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); })
            .Do([&, added] {
                shown << grid->InplaceEditor()->Text();
                Key(QStringLiteral("End"));
                Type_Text(added);
                Key(QStringLiteral("Return"));
            })
            .When(QStringLiteral("the character typed"),
                  [&, added] { return !grid->EditorMode() && mnemonic().endsWith(added); })
            .Do([&] { Click(form->Btn_OK); })
            .When(QStringLiteral("closed by OK again"), [&] { return !form->Handle()->isVisible(); });
    }
    road.Do([&] { files << Wide_Look_File_Text(BACnet_BDT_File); });
    QTimer safety;
    // A dialog left open once the road failed or spent its own time is closed.
    QObject::connect(&safety, &QTimer::timeout, [&road] {
        if ((!road.Failure().isEmpty() || road.Own_Elapsed_Ms() >= 120000) && FBACnet_BDT && FBACnet_BDT->InModal())
            FBACnet_BDT->SetModalResult(mrAbort);
    });
    safety.start(500);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(150000))
        << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
        << (Wide_Look_Keyboard() ? Wide_Look_Keyboard()->Name() : QString()).toStdString() << "; boxes: "
        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString() << "; the Mnemonic "
        << (grid ? mnemonic() : QString()).toStdString();
    const QStringList saved = {typed, typed + u'C', typed + QStringLiteral("CD")};
    ASSERT_EQ(files.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(files[i].contains(QStringLiteral("Mnemonic=\"") + saved[i] + u'"')) << files[i].toStdString();
    EXPECT_EQ(shown.join(u'|').toStdString(), (saved[0] + u'|' + saved[1]).toStdString())
        << "the editor shows the text as it was saved";
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}
