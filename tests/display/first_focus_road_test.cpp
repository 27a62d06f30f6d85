// The first keys after a dialog opens, as a user types them without a click:
// every table dialog an edition's step buttons open takes typed keys into its
// table, and Enter right after opening neither closes it nor writes its file;
// Set Communication starts on its first field, where Enter folds nothing away.

#include "support/real_display.h"

#include "app/shared_state.h"
#include "app/project/pargen_layout.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/grid/inplace_edit.h"
#include "params/pargen_form.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// The window's keyboard is in `control` (or in a window of its own, such as
// a table's cell editor).
bool Has_Keyboard(TWinControl *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return control && focus && control->Handle() && (focus == control->Handle() || control->Handle()->isAncestorOf(focus));
}

// The project's files, to see that nothing was written.
QStringList Project_Files()
{
    return QDir(Project_Folder).entryList(QDir::Files, QDir::Name);
}

// A step button of the main window and the table dialog it opens.
struct TStep
{
    TPbButton *Button;
    TForm *Dialog;
};

// What the user types into the first cell or field, and how to see it there.
struct TTyping
{
    QString Keys;       // xdotool text
    QString Expected;   // the text the cell or field then shows
};

// A text cell takes "17"; a pick-list cell takes the first letter of an item
// that is not the cell's own and shows that item.
TTyping Typing_For(TWinControl *active)
{
    auto *grid = dynamic_cast<TLoomColumnGrid *>(active);
    if (!grid)
        return {QStringLiteral("17"), QStringLiteral("17")};
    const TGridColumnItem *column = grid->Columns()->Items(grid->RealColIndex(grid->Col()));
    if (column->Editor() != edComboList)
        return {QStringLiteral("17"), QStringLiteral("17")};
    const QString current = grid->Cells(grid->Col(), grid->Row());
    const QStringList items = column->ComboItems()->ToStringList();
    for (const QString &item : items) {
        const QChar first = item.isEmpty() ? QChar() : item[0];
        // The first item with that letter, so a search by the letter lands on it.
        const auto firstWithLetter = std::find_if(items.begin(), items.end(), [first](const QString &i) {
            return !i.isEmpty() && i[0].toUpper() == first.toUpper();
        });
        if (!item.isEmpty() && first.isLetterOrNumber() && *firstWithLetter == item && item != current &&
            !current.startsWith(first, Qt::CaseInsensitive))
            return {QString(first), item};
    }
    return {QString(), QString()};
}

// The text the user sees in the first cell or field: the cell editor's while
// it is open, else the cell's (or the field's).
QString Shown_Text(TWinControl *active)
{
    if (auto *edit = dynamic_cast<TEdit *>(active))
        return edit->Text();
    auto *grid = dynamic_cast<TLoomColumnGrid *>(active);
    if (!grid)
        return QString();
    if (grid->Editing() && (grid->EditControlKind() == edComboList || grid->EditControlKind() == edComboEdit) &&
        grid->Combobox())
        return grid->Combobox()->Text();
    if (grid->EditorMode() && grid->InplaceEditor())
        return grid->InplaceEditor()->Text();
    return grid->Cells(grid->Col(), grid->Row());
}

class DisplayFirstFocus : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

} // namespace

TEST_P(DisplayFirstFocus, EveryTableDialogTakesTypedKeysAndEnterLeavesItOpen)
{
    TDisplayWorld world(GetParam());
    Create_Application_Forms();
    // The start found no settings and opened nothing: the world's project again.
    // BACnet/IP, so the broadcast table's step is open too.
    ASSERT_TRUE(
        Open_Plant_Project("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>0</BACnet_Type></Par_Gen>"));
    // A frame each way, so the byte map dialogs have byte fields to type into.
    const std::pair<QString, const char *> frames[] = {
        {CAN_Rec_Frames_File, "<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"0x100\" Type=\"2.0A (11 bits)\" "
                              "Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/></Receive_Frames></PROFINET_to_Receive_CAN>"},
        {CAN_Send_Frames_File, "<PROFINET_to_Send_CAN><Send_Frames><row Cob_Id=\"0x100\" Type=\"2.0A (11 bits)\" "
                               "Dimension=\"8\" Send_Type=\"\" Timer_Send=\"0\" Mnemonic=\"\"/></Send_Frames>"
                               "</PROFINET_to_Send_CAN>"}};
    for (const auto &[path, text] : frames) {
        if (path.isEmpty())
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();

    std::vector<TStep> steps;
    for (int i = 0; i < main->ComponentCount(); ++i) {
        auto *button = dynamic_cast<TPbButton *>(main->Components(i));
        if (button && button->Visible() && button->Enabled())
            if (TForm *dialog = main->Table_Dialog_Of(button))
                steps.push_back({button, dialog});
    }
    ASSERT_FALSE(steps.empty());
    const QStringList filesBefore = Project_Files();

    struct TSeen
    {
        QString Name;
        // Where the keyboard was when the dialog opened (a cell editor then
        // takes it over).
        TWinControl *First = nullptr;
        bool Open_After_Enter = false;
        QStringList Files;
        QString Shown;
        TTyping Typing;
    };
    std::vector<TSeen> seen(steps.size());

    // Whatever happens, no dialog stays open past the time limit.
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [&steps] {
        for (const TStep &s : steps)
            if (s.Dialog->InModal())
                s.Dialog->SetModalResult(mrAbort);
    });
    safety.start(15000 * int(steps.size()));

    TRoad road;
    for (size_t k = 0; k < steps.size(); ++k) {
        const TStep step = steps[k];
        TSeen &s = seen[k];
        s.Name = step.Button->Name();
        road.When(s.Name + QStringLiteral(": the main window ready"),
                  [main, step] { return Exposed(main->Handle()) && !step.Dialog->Handle()->isVisible(); })
            .Do([step] { Click(step.Button); })
            .When(s.Name + QStringLiteral(": the dialog on screen with the keyboard in its table"),
                  [step] {
                      return Exposed(step.Dialog->Handle()) && step.Dialog->Handle()->isActiveWindow() &&
                             Has_Keyboard(step.Dialog->ActiveControl());
                  })
            .Do([step, &s] {
                s.First = step.Dialog->ActiveControl();
                s.Typing = Typing_For(s.First);
                Key(QStringLiteral("Return"));
                if (!s.Typing.Keys.isEmpty())
                    Type_Text(s.Typing.Keys);
            })
            // The typed keys come after Enter: once they show, Enter was handled.
            .When(s.Name + QStringLiteral(": the typed keys in the first cell"),
                  [&s] { return !s.Typing.Expected.isEmpty() && Shown_Text(s.First) == s.Typing.Expected; })
            .Do([step, &s] {
                s.Open_After_Enter = step.Dialog->Handle()->isVisible() && step.Dialog->InModal();
                s.Files = Project_Files();
                s.Shown = Shown_Text(s.First);
                step.Dialog->SetModalResult(mrCancel);
            });
    }
    road.When(QStringLiteral("the last dialog closed"), [&steps] { return !steps.back().Dialog->Handle()->isVisible(); });
    road.Start();
    const bool done = road.Run_To_End(15000 * int(steps.size()));
    if (!done) {
        // Where the keys went instead.
        const QWidget *focus = QApplication::focusWidget();
        for (size_t k = 0; k < steps.size(); ++k)
            if (road.Waiting_For().startsWith(seen[k].Name + QLatin1Char(':')))
                ADD_FAILURE() << "stopped at: " << road.Waiting_For().toStdString() << "; typed \""
                              << seen[k].Typing.Keys.toStdString() << "\", the first cell shows \""
                              << Shown_Text(seen[k].First).toStdString() << "\"; the keyboard in "
                              << (focus ? focus->metaObject()->className() : "nothing") << " "
                              << (focus ? focus->objectName().toStdString() : std::string());
        FAIL() << "stopped at: " << road.Waiting_For().toStdString();
    }
    for (const TSeen &s : seen) {
        SCOPED_TRACE(s.Name.toStdString());
        EXPECT_TRUE(s.Open_After_Enter);
        EXPECT_EQ(s.Files, filesBefore) << "a file written without OK";
        EXPECT_EQ(s.Shown, s.Typing.Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, DisplayFirstFocus, ::testing::Values(0, 7, 16));

// Set Communication: the keyboard starts on the first field of the topmost
// section (the BACnet type of edition 0, the first address octet of the BACnet
// section of edition 10); Enter there folds nothing away, and the next keys
// go into the field (the octet's shown value is replaced, not added to).
class DisplaySetCommunication : public ::testing::TestWithParam<int>
{
};

TEST_P(DisplaySetCommunication, OpensOnItsFirstFieldAndEnterFoldsNothing)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    const bool octet = GetParam() == 10;
    TDisplayWorld world(GetParam());
    FParGen = Make_Form<TFParGen>();
    auto *field = dynamic_cast<TWinControl *>(
        FParGen->Find_Control(octet ? QStringLiteral("E_IP1") : QStringLiteral("CB_BACnet_Type")));
    ASSERT_NE(field, nullptr);
    TGroupBox *box = FParGen->Box(octet ? TParGen_Box::BACnet : TParGen_Box::BACnet_Type);
    auto shown = [field, octet]() -> QString {
        return octet ? static_cast<TEdit *>(field)->Text() : static_cast<TComboBox *>(field)->Text();
    };
    int heightBefore = -1, heightAfter = -1;
    QString before, after;
    bool open = false;
    TRoad road;
    road.When(QStringLiteral("Set Communication on screen with the keyboard on its first field"),
              [field] { return Exposed(FParGen->Handle()) && FParGen->Handle()->isActiveWindow() && Has_Keyboard(field); })
        .Do([&] {
            heightBefore = box->Height();
            before = shown();
            Key(QStringLiteral("Return"));
            if (octet)
                Type_Text(QStringLiteral("10"));
            else
                Key(QStringLiteral("Down"));
        })
        .When(QStringLiteral("the keys after Enter reached the field"),
              [&] { return shown() != before && (!octet || shown() == QLatin1String("10")); })
        .Do([&] {
            heightAfter = box->Height();
            after = shown();
            open = FParGen->Handle()->isVisible();
            FParGen->SetModalResult(mrCancel);
        });
    road.Start();
    QTimer::singleShot(30000, FParGen->Handle(), [] {
        if (FParGen->InModal())
            FParGen->SetModalResult(mrAbort);
    });
    FParGen->ShowModal();
    ASSERT_TRUE(road.Done()) << "stopped at: " << road.Waiting_For().toStdString() << "; the field shows \""
                             << shown().toStdString() << "\"";
    EXPECT_TRUE(open);
    EXPECT_EQ(heightAfter, heightBefore) << "Enter folded the section";
    EXPECT_GT(heightAfter, ParGen_Folded_Height);
    EXPECT_EQ(after, octet ? QStringLiteral("10") : QStringLiteral("BACnet MS/TP"));
}

INSTANTIATE_TEST_SUITE_P(Editions, DisplaySetCommunication, ::testing::Values(0, 10));
