// Message boxes, file dialogs and the modal runner: the real ones are driven
// headless from a timer that answers the modal window once it is up.

#include "support/fake_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs `action` on the modal window as soon as one is active.
void WhenModal(std::function<void(QWidget *)> action)
{
    // Call this before the blocking call that opens the window, since it is that call's own event
    // loop that runs the timer. The timer has no parent and outlives this function; it goes on
    // polling until a modal window appears, so arm one for each expected window.
    auto *timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, so that a further tick cannot act a second time if
            // the action lets events through. deleteLater keeps the timer and this lambda alive
            // until the current call has returned.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

} // namespace

// ---- message boxes --------------------------------------------------------------

TEST(MessageBoxService, RealBoxOffersTheSetAndReturnsClassicCodes)
{
    struct Case
    {
        TMsgButtons Buttons;
        // Expected results in button order.
        QList<TModalResult> Results;
        // The code returned when the box is dismissed without a button being clicked.
        TModalResult OnEscape;
    };
    // Sets without a Cancel button still need an answer to a dismissal: OK gives mrOk,
    // AbortRetryIgnore gives mrAbort and YesNo gives mrNo.
    const Case cases[] = {
        {TMsgButtons::OK, {mrOk}, mrOk},
        {TMsgButtons::OKCancel, {mrOk, mrCancel}, mrCancel},
        {TMsgButtons::AbortRetryIgnore, {mrAbort, mrRetry, mrIgnore}, mrAbort},
        {TMsgButtons::YesNoCancel, {mrYes, mrNo, mrCancel}, mrCancel},
        {TMsgButtons::YesNo, {mrYes, mrNo}, mrNo},
        {TMsgButtons::RetryCancel, {mrRetry, mrCancel}, mrCancel},
    };
    // Indexed by the numeric modal result, so the order must follow the mr codes: mrYes, for
    // example, has to be 6 to find the Yes button.
    const QMessageBox::StandardButton qtButton[] = {QMessageBox::NoButton, QMessageBox::Ok, QMessageBox::Cancel,
                                                    QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore,
                                                    QMessageBox::Yes, QMessageBox::No};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Buttons));
        EXPECT_EQ(MsgButtonResults(c.Buttons), c.Results);
        // A click ends the box, so each result needs a box and an armed timer of its own.
        for (TModalResult wanted : c.Results) {
            int buttonCount = 0;
            WhenModal([&](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                ASSERT_NE(box, nullptr);
                buttonCount = int(box->buttons().size());
                box->button(qtButton[wanted])->click();
            });
            EXPECT_EQ(MessageBoxes().Show(QStringLiteral("t"), QStringLiteral("c"), TMsgIcon::None, c.Buttons), wanted);
            EXPECT_EQ(buttonCount, c.Results.size());
        }
        // Rejecting the dialog clicks no button, so the result has to come from the service's own
        // rule for a dismissed box.
        WhenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
        EXPECT_EQ(MessageBoxes().Show(QStringLiteral("t"), QStringLiteral("c"), TMsgIcon::None, c.Buttons), c.OnEscape);
    }
}

TEST(MessageBoxService, RealBoxShowsTextCaptionAndIcon)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The properties are copied while the box is open, because Show hands back only the result
    // code. The captured locals stay valid, as Show blocks until the box has been answered.
    WhenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    MessageBoxes().Show(QStringLiteral("Error! Project not Valid"), QStringLiteral("Loomwright"), TMsgIcon::Error,
                        TMsgButtons::OK);
    EXPECT_EQ(text, QStringLiteral("Error! Project not Valid"));
    EXPECT_EQ(title, QStringLiteral("Loomwright"));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(MessageBoxService, FakeRecordsCallsAndAnswersFromScript)
{
    TScopedMessageBoxes boxes;
    boxes.Answers = {mrNo};
    EXPECT_EQ(MessageBoxes().Show(QStringLiteral("Overwrite?"), QStringLiteral("Export"), TMsgIcon::Question,
                                  TMsgButtons::YesNoCancel),
              mrNo);
    // Queue used up: the first button of the set, unless a default is given.
    EXPECT_EQ(MessageBoxes().Show(QStringLiteral("a"), QString(), TMsgIcon::Warning, TMsgButtons::AbortRetryIgnore), mrAbort);
    // DefaultAnswer takes the place of the first-button rule: OKCancel would otherwise give mrOk.
    boxes.DefaultAnswer = mrCancel;
    EXPECT_EQ(MessageBoxes().Show(QStringLiteral("b"), QString(), TMsgIcon::None, TMsgButtons::OKCancel), mrCancel);

    // ASSERT and not EXPECT, because the indexing below would run out of range with fewer calls.
    ASSERT_EQ(boxes.Calls.size(), 3u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("Overwrite?"));
    EXPECT_EQ(boxes.Calls[0].Caption, QStringLiteral("Export"));
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(boxes.Calls[0].Buttons, TMsgButtons::YesNoCancel);
}

// ---- file dialogs ---------------------------------------------------------------

TEST(FileDialogService, ClassicFilterBecomesQtNameFilters)
{
    struct Case
    {
        // Descriptions and pattern lists in turn, separated by bars, with semicolons between the
        // patterns of one list.
        QString Classic;
        // One entry for each pair, with the patterns in parentheses and separated by blanks.
        QStringList Qt;
    };
    // In the untidy Logs row the blanks around patterns, the empty pattern and the closing bar all
    // vanish. A last description with no bar after it is dropped, but one followed by an empty
    // pattern list matches everything, as "Any|" shows. With an empty description the pattern
    // serves as the label.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("Text|*.txt"), {QStringLiteral("Text (*.txt)")}},
        // A description that already names its patterns keeps them once.
        {QStringLiteral("EDE file (*.csv)|*.csv|All files|*.*"),
         {QStringLiteral("EDE file (*.csv)"), QStringLiteral("All files (*.*)")}},
        {QStringLiteral("CSV (MS-DOS) (*.csv)|*.csv"), {QStringLiteral("CSV (MS-DOS) (*.csv)")}},
        // Other patterns in the description: Qt's patterns are added.
        {QStringLiteral("EDE file (*.csv)|*.txt"), {QStringLiteral("EDE file (*.csv) (*.txt)")}},
        {QStringLiteral("Logs|*.txt;*.log"), {QStringLiteral("Logs (*.txt *.log)")}},
        {QStringLiteral("Logs| *.txt ; ;*.log |"), {QStringLiteral("Logs (*.txt *.log)")}},
        {QStringLiteral("Text|*.txt|Dangling"), {QStringLiteral("Text (*.txt)")}},
        {QStringLiteral("Any|"), {QStringLiteral("Any (*)")}},
        {QStringLiteral("|*.xml"), {QStringLiteral("*.xml (*.xml)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Classic.toStdString());
        EXPECT_EQ(ConvertFileFilter(c.Classic), c.Qt);
    }
}

TEST(FileDialogService, RealSaveDialogGetsOptionsAndReportsChoice)
{
    TFileDialogOptions options;
    options.Title = QStringLiteral("Save EDE");
    options.InitialDir = QDir::tempPath();
    options.DefaultExt = QStringLiteral("csv");
    options.Filter = QStringLiteral("Text|*.txt|EDE|*.csv");
    // Counted from 1, so 2 preselects the EDE filter; the result reports its index in the same
    // way.
    options.FilterIndex = 2;

    QStringList filters;
    QString selected, suffix, title;
    // Starts at the value the test rejects, so a callback that never ran cannot pass unnoticed.
    bool confirms = true;
    WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        title = dialog->windowTitle();
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // The name has no extension on purpose: the default suffix has to turn it into the .csv
        // name expected below.
        dialog->selectFile(QDir::tempPath() + QStringLiteral("/loomwright-dialog-test"));
        // accept() is protected in QFileDialog but public in QDialog; the cast allows the call,
        // and as the method is virtual the file dialog's version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    const TFileDialogResult result = FileDialogs().Save(options);
    EXPECT_EQ(filters, QStringList({QStringLiteral("Text (*.txt)"), QStringLiteral("EDE (*.csv)")}));
    EXPECT_EQ(selected, QStringLiteral("EDE (*.csv)"));
    EXPECT_EQ(suffix, QStringLiteral("csv"));
    EXPECT_EQ(title, QStringLiteral("Save EDE"));
    EXPECT_FALSE(confirms);
    ASSERT_TRUE(result.Accepted);
    EXPECT_EQ(result.FilterIndex, 2);
    EXPECT_EQ(result.FileName, QDir::tempPath() + QStringLiteral("/loomwright-dialog-test.csv"));

    WhenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_FALSE(FileDialogs().Open(options).Accepted);
}

TEST(FileDialogService, FakeRecordsOptionsAndAnswersInOrder)
{
    TScopedFileDialogs dialogs;
    dialogs.Choose(QStringLiteral("/tmp/a.csv"));
    // Save and Open draw on one queue of answers: the choice goes to Save and this cancel to the
    // first Open.
    dialogs.Cancel();
    TFileDialogOptions options;
    options.Filter = QStringLiteral("CSV|*.csv");
    options.FilterIndex = 1;
    const TFileDialogResult first = FileDialogs().Save(options);
    EXPECT_TRUE(first.Accepted);
    EXPECT_EQ(first.FileName, QStringLiteral("/tmp/a.csv"));
    EXPECT_EQ(first.FilterIndex, 1);
    EXPECT_FALSE(FileDialogs().Open(options).Accepted);
    EXPECT_FALSE(FileDialogs().Open(options).Accepted);   // nothing scripted: cancel
    ASSERT_EQ(dialogs.Calls.size(), 3u);
    EXPECT_TRUE(dialogs.Calls[0].Save);
    EXPECT_FALSE(dialogs.Calls[1].Save);
    EXPECT_EQ(dialogs.Calls[0].Options.Filter, QStringLiteral("CSV|*.csv"));
}

// ---- modal runner ---------------------------------------------------------------

TEST(ModalRunnerService, RealRunnerEndsWhenResultIsSet)
{
    QWidget window;
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &window);
    TModalResult modalResult = mrNone;
    QObject::connect(ok, &QPushButton::clicked, [&] { modalResult = mrOk; });
    int vetoes = 1;   // the first close request is refused, as a close query may do
    WhenModal([&](QWidget *w) {
        EXPECT_EQ(w, &window);
        ok->click();
        // The second click comes later from the event loop, so that the runner can ask for the
        // result and meet the veto in between.
        QTimer::singleShot(10, ok, [ok] { ok->click(); });
    });
    // The runner keeps going while this function returns mrNone. The first click sets mrOk, but
    // the veto turns it back into mrNone and the window stays up; after the second click no veto
    // is left and mrOk ends the run.
    const TModalResult result = ModalRunner().Run(&window, [&]() -> TModalResult {
        if (modalResult != mrNone && vetoes > 0) {
            --vetoes;
            modalResult = mrNone;
        }
        return modalResult;
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(vetoes, 0);
    EXPECT_TRUE(window.isVisible());   // hiding is the caller's part
    window.hide();
}

TEST(ModalRunnerService, RealRunnerTreatsClosedOrDeletedWindowAsCancel)
{
    QWidget window;
    // The result function stays at mrNone throughout, so mrCancel has to come from the runner
    // noticing that the window was closed.
    WhenModal([](QWidget *w) { w->close(); });
    EXPECT_EQ(ModalRunner().Run(&window, [] { return mrNone; }), mrCancel);

    // QPointer turns null when the widget is destroyed, so the last check can tell without
    // touching freed memory.
    QPointer<QWidget> doomed = new QWidget();
    // The window is destroyed while the runner's event loop is active, so the runner must not use
    // its pointer afterwards.
    WhenModal([](QWidget *w) { delete w; });
    EXPECT_EQ(ModalRunner().Run(doomed.data(), [] { return mrNone; }), mrCancel);
    EXPECT_TRUE(doomed.isNull());
}

TEST(ModalRunnerService, FakeRunnerHandsTheWindowToScripts)
{
    TScopedModalRunner runner;
    QWidget first, second, third;
    TModalResult result = mrNone;
    runner.Scripts.push_back([&](QWidget *w) {
        EXPECT_EQ(w, &first);
        EXPECT_TRUE(w->isVisible());
        result = mrYes;
    });
    // Entries in Scripts are used up first, one per run; Script then answers the runs that find
    // the queue empty.
    runner.Script = [&](QWidget *) { result = mrIgnore; };
    EXPECT_EQ(ModalRunner().Run(&first, [&] { return result; }), mrYes);
    EXPECT_EQ(ModalRunner().Run(&second, [&] { return result; }), mrIgnore);
    runner.Script = nullptr;
    // Without this reset the third run would still see mrIgnore from the second. With no script
    // and no result, the fake gives mrCancel.
    result = mrNone;
    EXPECT_EQ(ModalRunner().Run(&third, [&] { return result; }), mrCancel);
    EXPECT_EQ(runner.Windows, (std::vector<QWidget *>{&first, &second, &third}));
}
