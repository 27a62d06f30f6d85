// The special cell editors of the table control driven through real keys and
// clicks: every kind opens by F2, by a typed character and by a click, takes
// typed text where it has a text, stores its value in the kind's own form on
// Enter, keeps the cell on Escape, and survives its row, column or grid
// going away while it is open.

#include "controls/grid_edit/cell_editor_fixture.h"
#include "controls/grid/core/grid_text.h"
#include "platform/grid/inplace_edit.h"

#include <QClipboard>
#include <QDateTimeEdit>
#include <QLineEdit>

#include <algorithm>

using namespace gridtest;

namespace {

class CellEditors : public celleditortest::CellEditorFixture
{};

enum class TOpen { F2, Typed, Click };

struct TKindCase {
    TEditorType Kind;
    QString Cell;   // the cell text before the edit
    QString Shows;  // the value the editor opens on, as cell text
    QString Typed;  // typed over the text (empty: the kind has no text to type into)
    QString Stored; // the cell text after Enter
};

QString S(const char *s) { return QString::fromLatin1(s); }

// Date texts follow the locale settings the tests run with.
QString DateText(int y, int m, int d) { return DateToStr(EncodeDate(y, m, d)); }
QString DateTimeText(int y, int m, int d, int h, int n)
{
    const TDateTime v = EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0);
    return FormatDateTime(FormatSettings().ShortDateFormat, v) + u' ' + FormatDateTime(FormatSettings().ShortTimeFormat, v);
}

std::vector<TKindCase> KindCases()
{
    const QString today = DateText(2025, 3, 14);
    const QString now = DateTimeText(2025, 3, 14, 9, 26);
    return {
        {edSpinEdit, S("12abc"), S("12"), S("34"), S("34")},
        {edFloatSpinEdit, S("x1.5"), S("1.5"), S("2.25"), S("2.25")},
        {edTimeSpinEdit, S("10:15"), S("10:15"), S("11:30"), S("11:30")},
        {edEditBtn, S("abc"), S("abc"), S("xyz"), S("xyz")},
        {edNumericEditBtn, S("12"), S("12"), S("345"), S("345")},
        {edFloatEditBtn, S("1.5"), S("1.5"), S("2.75"), S("2.75")},
        {edMaskEditBtn, S("a-1"), S("a-1"), S("b-2"), S("b-2")},
        {edUnitEditBtn, S("12"), S("12"), S("40"), S("40")},
        {edNumericUnitEditBtn, S("7"), S("7"), S("8"), S("8")},
        {edFloatUnitEditBtn, S("0.5"), S("0.5"), S("1.5"), S("1.5")},
        {edDateEdit, DateText(2024, 1, 2), DateText(2024, 1, 2), {}, DateText(2024, 1, 2)},
        {edDateEditUpDown, DateText(2023, 12, 31), DateText(2023, 12, 31), {}, DateText(2023, 12, 31)},
        // A value the picker cannot show opens on the current date.
        {edDateEdit, S("abc"), today, {}, today},
        {edTimeEdit, S("10:15:30"), TimeToStr(EncodeTime(10, 15, 30, 0)), {}, TimeToStr(EncodeTime(10, 15, 30, 0))},
        {edTimeEdit, S("late"), TimeToStr(EncodeTime(9, 26, 0, 0)), {}, TimeToStr(EncodeTime(9, 26, 0, 0))},
        {edDateTimeEdit, S("abc"), now, {}, now},
        {edTrackbarDropDown, S("3x"), S("3"), {}, S("3")},
        {edMemoDropDown, S("line"), S("line"), S("two"), S("two")},
        // The calculator shows and gives back its value with its precision.
        {edCalculatorDropDown, S("12"), S("12.00"), {}, S("12.00")},
        {edTimePickerDropDown, S("10:15"), S("10:15"), {}, S("10:15")},
        {edDetailDropDown, S("pump"), S("pump"), S("fan"), S("fan")},
        {edGridDropDown, S("row"), S("row"), S("col"), S("col")},
        {edLoomGridDropDown, S("row"), S("row"), S("col"), S("col")},
        // A colour the list names opens selected; its caption is stored.
        {edColorPickerDropDown, S("Teal"), S("Teal"), {}, S("Teal")},
        {edDateTimeEdit, DateTimeText(2024, 2, 3, 8, 5), DateTimeText(2024, 2, 3, 8, 5), {}, DateTimeText(2024, 2, 3, 8, 5)},
    };
}

TEST_F(CellEditors, EveryKindOpensTakesTypedTextAndStoresItsValueOnEnter)
{
    for (const TKindCase &k : KindCases()) {
        for (TOpen how : {TOpen::F2, TOpen::Typed, TOpen::Click}) {
            if (how == TOpen::Typed && k.Typed.isEmpty())
                continue;
            const QString what = QStringLiteral("kind %1 cell '%2' open %3").arg(int(k.Kind)).arg(k.Cell).arg(int(how));
            SCOPED_TRACE(what.toStdString());
            Kind = k.Kind;
            Log.clear();
            Grid->SetCells(1, 2, k.Cell);
            // A click on the current cell opens its editor: come from another.
            ClickCell(*Grid, 2, 2);
            ClickCell(*Grid, 1, 2);
            ASSERT_FALSE(Shown());
            switch (how) {
            case TOpen::F2: Key(Qt::Key_F2); break;
            case TOpen::Typed: TypeText(k.Typed.left(1)); break;
            case TOpen::Click: ClickCell(*Grid, 1, 2); break;
            }
            ASSERT_TRUE(Shown());
            EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible())
                << "the text editor does not show over the kind's own";
            // The memo opens with the caret before its text: the opening
            // character goes there; it replaces the text of the others.
            const bool before = k.Kind == edMemoDropDown && how == TOpen::Typed;
            const QString stored = before ? k.Typed + k.Cell : k.Stored;
            if (how == TOpen::Typed) {
                EXPECT_EQ(CellEditorsOf(*Grid).Value(k.Kind).toStdString(),
                          (before ? k.Typed.left(1) + k.Cell : k.Typed.left(1)).toStdString())
                    << "the opening character replaces the text";
            } else {
                EXPECT_EQ(CellEditorsOf(*Grid).Value(k.Kind).toStdString(), k.Shows.toStdString());
            }
            EXPECT_EQ(Grid->Cells(1, 2), k.Cell) << "nothing is stored while the editor is open";
            if (how == TOpen::Typed)
                TypeText(k.Typed.mid(1));
            else if (!k.Typed.isEmpty())
                Retype(k.Typed);
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::processEvents();
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), stored.toStdString());
            const bool changed = stored != k.Cell;
            std::vector<QString> expected;
            if (changed)
                expected.push_back(QStringLiteral("validate 1,2,%1").arg(stored));
            expected.push_back(QStringLiteral("done 1,2"));
            EXPECT_EQ(Log, expected);
            EXPECT_TRUE(Grid->Focused());
        }
    }
}

TEST_F(CellEditors, EscapeAndARefusalKeepTheCell)
{
    for (const TKindCase &k : KindCases()) {
        if (k.Typed.isEmpty())
            continue;
        SCOPED_TRACE(int(k.Kind));
        OpenWithF2(k.Kind, 3, k.Cell);
        Retype(k.Typed);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Shown());
        EXPECT_EQ(Grid->Cells(1, 3), k.Cell);

        Refuse = true;
        Key(Qt::Key_F2);
        Retype(k.Typed);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_TRUE(Shown()) << "a refused value keeps the editor on the cell";
        Refuse = false;
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Shown());
        EXPECT_EQ(Grid->Cells(1, 3), k.Cell);
    }
}

// The edit-button kinds take the characters of their text kinds: the float
// ones one decimal separator and no thousand separator, the numeric ones
// digits; the button's text is selected whole after the click.
TEST_F(CellEditors, EditButtonKindsTakeTheCharactersOfTheirTextKinds)
{
    FormatSettings().DecimalSeparator = u'.';
    FormatSettings().ThousandSeparator = u',';
    struct TCase
    {
        TEditorType Kind;
        const char *Typed;
        const char *Shown;
    } const cases[] = {
        {edFloatEditBtn, "1.2.3,4", "1.234"},
        {edFloatUnitEditBtn, "1.2.3,4", "1.234"},
        {edNumericEditBtn, "-1a2.3", "-123"},
        {edNumericUnitEditBtn, "1a2.3", "123"},
        {edEditBtn, "1.2.3,4", "1.2.3,4"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        ASSERT_TRUE(OpenWithF2(c.Kind, 2, QString()));
        TypeText(QString::fromLatin1(c.Typed));
        const auto *edit = dynamic_cast<const TEdit *>(CellEditorsOf(*Grid).Control(c.Kind));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.Shown));
        Key(Qt::Key_Escape);
    }
    // The clipboard's keys are no characters to filter.
    QApplication::clipboard()->setText(QStringLiteral("42"));
    ASSERT_TRUE(OpenWithF2(edNumericEditBtn, 2, QString()));
    Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(CellEditorsOf(*Grid).EditBtn()->Text(), QStringLiteral("42"));
    Key(Qt::Key_Escape);

    Grid->OnEllipsClick = [](TObject *, int, int, QString &v) { v = QStringLiteral("picked"); };
    ASSERT_TRUE(OpenWithF2(edEditBtn, 3, QStringLiteral("old")));
    Key(Qt::Key_F4);
    TGridEditBtn *button = CellEditorsOf(*Grid).EditBtn();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(button->SelStart(), 0);
    EXPECT_EQ(button->SelLength(), 6) << "the new text selected whole";
    TypeText(QStringLiteral("x"));
    EXPECT_EQ(button->Text(), QStringLiteral("x"));
    Key(Qt::Key_Escape);
}

// A drop-down cell driven by keys: Alt+Down and Alt+Up open and close its
// list and the edit stays on its cell; with the list open, the list's own
// keys choose, Enter takes the value and stores it in one press, Escape puts
// the cell's text back and ends the edit in one press.
TEST_F(CellEditors, DropDownCellsOpenWithAltArrowsAndStoreOnOneEnter)
{
    auto *detail = CellEditorsOf(*Grid).DetailPickerDropDown();
    detail->Items()->Clear();
    for (const char *c : {"Alpha", "Bravo", "Charlie"})
        detail->Items()->Add()->SetCaption(QString::fromLatin1(c));
    struct TCase {
        TEditorType Kind;
        QString Cell;
        std::vector<int> Keys;   // typed with the list open
        QString Typed;           // typed with the list open
        QString Stored;          // after Enter
    } const cases[] = {
        {edDetailDropDown, QString(), {Qt::Key_Down, Qt::Key_Down}, QString(), S("Bravo")},
        {edColorPickerDropDown, QString(), {Qt::Key_Down}, QString(), S("Black")},
        {edCalculatorDropDown, S("12"), {}, S("+3"), S("15.00")},
        {edTrackbarDropDown, S("3"), {}, QString(), S("3")},
        {edTimePickerDropDown, S("10:15"), {}, QString(), S("10:15")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        ASSERT_TRUE(OpenWithF2(c.Kind, 2, c.Cell));
        auto *dd = dynamic_cast<TLoomCustomDropDown *>(CellEditorsOf(*Grid).Control(c.Kind));
        ASSERT_NE(dd, nullptr);
        Key(Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(dd->DroppedDown()) << "Alt+Down opens the list";
        EXPECT_TRUE(Shown());
        EXPECT_EQ(Grid->Row(), 2) << "and leaves the current cell where it is";
        Key(Qt::Key_Up, Qt::AltModifier);
        EXPECT_FALSE(dd->DroppedDown()) << "Alt+Up closes it";
        EXPECT_TRUE(Shown());
        EXPECT_EQ(Grid->Row(), 2);

        // Escape in the open list: one press restores and ends the edit.
        Key(Qt::Key_Down, Qt::AltModifier);
        for (int k : c.Keys)
            Key(k);
        TypeText(c.Typed);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(dd->DroppedDown());
        EXPECT_FALSE(Shown()) << "one Escape closes list and edit";
        EXPECT_EQ(Grid->Cells(1, 2), c.Cell);

        Log.clear();
        Key(Qt::Key_F2);
        Key(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(dd->DroppedDown());
        for (int k : c.Keys)
            Key(k);
        TypeText(c.Typed);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::processEvents();
        EXPECT_FALSE(dd->DroppedDown());
        EXPECT_FALSE(Shown()) << "one Enter takes the value and stores it";
        EXPECT_EQ(Grid->Cells(1, 2).toStdString(), c.Stored.toStdString());
        EXPECT_EQ(Grid->Row(), 2);
        EXPECT_TRUE(Grid->Focused());
    }
}

// The memo keeps Enter for its lines; closed, it stores them joined by CR LF
// with no line break after the last.
TEST_F(CellEditors, TheMemoStoresItsLinesWithoutATrailingBreak)
{
    auto *memo = CellEditorsOf(*Grid).MemoDropDown();
    OpenWithF2(edMemoDropDown, 1, QString());
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(memo->DroppedDown());
    TypeText(S("ab"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    TypeText(S("cd"));
    EXPECT_TRUE(memo->DroppedDown()) << "Enter is a new line in the memo";
    Key(Qt::Key_Up, Qt::AltModifier);
    ASSERT_FALSE(memo->DroppedDown());
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 1), S("ab\r\ncd"));
    // Opened again on that text, it shows and stores the same two lines.
    Key(Qt::Key_F2);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 1), S("ab\r\ncd"));

    // F4 gives the open memo the keyboard; an Enter that reaches the edit
    // while the memo is open (a key typed before the pop-up had the
    // keyboard) only closes it, keeping the lines, and the next Enter stores
    // them.
    Key(Qt::Key_F2);
    Key(Qt::Key_F4);
    ASSERT_TRUE(memo->DroppedDown());
    EXPECT_TRUE(memo->Memo()->Focused()) << "the lines are typed into the memo";
    Key(Qt::Key_End, Qt::ControlModifier);
    TypeText(S("ef"));
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), memo->Widget());
    QApplication::processEvents();
    EXPECT_FALSE(memo->DroppedDown());
    EXPECT_TRUE(Shown()) << "the Enter meant for the memo does not end the edit";
    EXPECT_EQ(Grid->Cells(1, 1), S("ab\r\ncd"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 1), S("ab\r\ncd\r\nef"));
}

TEST_F(CellEditors, ASpinCellStoresItsNumberAndLeavesBlankWhenAllowed)
{
    Kind = edSpinEdit;
    Grid->SetCells(1, 1, QStringLiteral("5"));
    ClickCell(*Grid, 1, 1);
    Key(Qt::Key_F2);
    Key(Qt::Key_Up);
    EXPECT_TRUE(Shown()) << "Up steps the spin and stays in the cell";
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("6"));

    CellEditorsOf(*Grid).SpinEdit()->AllowEmptyValue = true;
    Key(Qt::Key_F2);
    Retype(QString());
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 1), QString());
}

TEST_F(CellEditors, AUnitCellSplitsItsUnitAndStoresTextAndUnit)
{
    Kind = edUnitEditBtn;
    TGridUnitEditBtn *u = CellEditorsOf(*Grid).UnitEditBtn();
    TStringList units;
    units.Add(QStringLiteral("mm"));
    units.Add(QStringLiteral("cm"));
    u->SetUnits(&units);
    Grid->SetCells(1, 1, QStringLiteral("12mm"));
    ClickCell(*Grid, 1, 1);
    Key(Qt::Key_F2);
    EXPECT_EQ(u->Text(), QStringLiteral("12"));
    EXPECT_EQ(u->UnitID(), QStringLiteral("mm"));
    Retype(QStringLiteral("40"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("40mm"));
}

TEST_F(CellEditors, TheEditButtonAsksTheGridAndCanEndTheEdit)
{
    Kind = edEditBtn;
    Grid->OnEllipsClick = [this](TObject *, int c, int r, QString &v) {
        Log.push_back(QStringLiteral("ellips %1,%2,%3").arg(c).arg(r).arg(v));
        v = QStringLiteral("picked");
    };
    Grid->SetCells(1, 1, QStringLiteral("old"));
    ClickCell(*Grid, 1, 1);
    Key(Qt::Key_F2);
    Key(Qt::Key_F4);
    EXPECT_TRUE(Shown()) << "the edit goes on after the button";
    EXPECT_EQ(CellEditorsOf(*Grid).Value(Kind), QStringLiteral("picked"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("picked"));

    Log.clear();
    CellEditorsOf(*Grid).EditBtn()->StopEditAfterClick = true;
    Grid->SetCells(1, 1, QStringLiteral("old"));
    Key(Qt::Key_F2);
    Key(Qt::Key_F4);
    EXPECT_FALSE(Shown()) << "StopEditAfterClick ends the edit with the button";
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("picked"));
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("ellips 1,1,old"), QStringLiteral("validate 1,1,picked"),
                                         QStringLiteral("done 1,1")}));
}

TEST_F(CellEditors, LeavingTheEditorForTheGridStoresItsValue)
{
    Kind = edEditBtn;
    Grid->SetCells(1, 1, QStringLiteral("old"));
    ClickCell(*Grid, 1, 1);
    Key(Qt::Key_F2);
    Retype(QStringLiteral("new"));
    Grid->SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("new"));
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("validate 1,1,new"), QStringLiteral("done 1,1")}));
    EXPECT_TRUE(Grid->Focused()) << "the focus lands on the grid";
}

TEST_F(CellEditors, SortingWithAnEditorOpenStoresIntoTheEditedRowFirst)
{
    for (TEditorType kind : {edEditBtn, edSpinEdit, edMemoDropDown}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        const QStringList before{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")};
        for (int r = 1; r <= 3; ++r)
            Grid->SetCells(1, r, before[r - 1]);
        Grid->SetRowCount(4);
        ClickCell(*Grid, 2, 1);
        ClickCell(*Grid, 1, 1);
        Key(Qt::Key_F2);
        Retype(QStringLiteral("9"));
        Grid->SortByColumn(1);
        QApplication::processEvents();
        EXPECT_FALSE(Shown());
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QStringList after;
        for (int r = 1; r <= 3; ++r)
            after << Grid->Cells(1, r);
        EXPECT_EQ(after, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")}));
    }
}

// An editor open while its row is deleted, its column hidden, the rows
// sorted or the grid destroyed: ASan sees no dangling pointer and no other
// cell receives the value.
TEST_F(CellEditors, AnOpenEditorOutlivesWhatHappensToItsCell)
{
    for (TEditorType kind : TGridCellEditors::Kinds()) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        for (int r = 1; r < 6; ++r)
            Grid->SetCells(1, r, QStringLiteral("%1").arg(r));
        ClickCell(*Grid, 1, 4);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown());
        Grid->RemoveRows(4, 1);
        QApplication::processEvents();
        Grid->SetFocus();
        QApplication::processEvents();
        EXPECT_FALSE(Shown());
        Grid->SetRowCount(6);

        ClickCell(*Grid, 1, 2);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown());
        Grid->HideColumn(1);
        QApplication::processEvents();
        Grid->SetFocus();
        QApplication::processEvents();
        Grid->UnHideColumnsAll();
        ClickCell(*Grid, 1, 2);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown());
        Grid->SortByColumn(1);
        QApplication::processEvents();
        EXPECT_FALSE(Shown()) << "sorting ends the edit";
        EXPECT_TRUE(Grid->Focused()) << "the focus goes back to the grid";
    }
    ClickCell(*Grid, 1, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Shown());
    delete Form;
    Form = nullptr;
    QApplication::processEvents();
}

} // namespace

namespace {

// Logs, in order, the changes of date and time and of text the grid is told of.
void LogDateChanges(TLoomStringGrid &grid, QStringList &log)
{
    grid.OnDateTimeChange = [&log](TObject *, int c, int r, double v) {
        log << QStringLiteral("datetime %1,%2 %3").arg(c).arg(r).arg(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), v));
    };
    grid.OnEditChange = [&log](TObject *, int c, int r, const QString &v) {
        log << QStringLiteral("text %1,%2 %3").arg(c).arg(r).arg(v);
    };
}

// What the date editors tell the grid: nothing while the cell's value is
// loaded; each change the user makes as date and time (the date picker,
// then its text, for the cell being edited; the date-and-time picker its
// date and time); F4 drops the calendar down and Escape closes it, each
// told; with DirectDateClose the close-up ends the edit.
TEST_F(CellEditors, TheDateEditorsTellTheGridOfTheUsersChangesAndOfTheirCalendar)
{
    QStringList log;
    LogDateChanges(*Grid, log);
    Grid->OnDatePickerDropDown = [&log](TObject *, int r, int c) { log << QStringLiteral("drop %1,%2").arg(c).arg(r); };
    Grid->OnDatePickerCloseUp = [&log](TObject *, int r, int c) { log << QStringLiteral("close %1,%2").arg(c).arg(r); };

    Kind = edDateEdit;
    Grid->SetCells(1, 3, S("5/3/2024"));
    ClickCell(*Grid, 1, 3);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(log.isEmpty()) << "loading the cell's date tells nothing: " << log.join(u'|').toStdString();
    TGridDatePicker *picker = CellEditorsOf(*Grid).DatePicker();
    picker->Widget()->setDate(QDate(2024, 5, 9));
    EXPECT_EQ(log.join(u'|'), S("datetime 1,3 2024-05-09 00:00|text 1,3 5/9/2024"));

    // A validation that refuses and puts another date in the editor: the
    // editor shows it, and that is no change of the user's.
    log.clear();
    const auto validate = Grid->OnCellValidate;
    Grid->OnCellValidate = [](TObject *, int, int, QString &v, bool &valid) {
        v = S("5/20/2024");
        valid = false;
    };
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(picker->Widget()->date(), QDate(2024, 5, 20));
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    Grid->OnCellValidate = validate;

    log.clear();
    Key(Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_TRUE(picker->CalendarDropped()) << "F4 drops the calendar down";
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(picker->CalendarDropped());
    EXPECT_TRUE(Shown()) << "without DirectDateClose the editor stays";
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), S("drop 1,3"));
    EXPECT_EQ(log.last(), S("close 1,3"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 3), S("5/3/2024"));

    // DirectDateClose: the calendar closing ends the edit, storing its day.
    Grid->MouseActions()->SetDirectDateClose(true);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Shown());
    picker->Widget()->setDate(QDate(2024, 5, 10));
    Key(Qt::Key_F4);
    QApplication::processEvents();
    ASSERT_TRUE(picker->CalendarDropped());
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(Shown()) << "the close-up ended the edit";
    EXPECT_EQ(Grid->Cells(1, 3), S("5/10/2024"));
    Grid->MouseActions()->SetDirectDateClose(false);

    // The date-and-time picker tells its date and time, for its date and
    // for its time part alike.
    log.clear();
    Kind = edDateTimeEdit;
    Grid->SetCells(1, 4, S("5/3/2024 10:15"));
    ClickCell(*Grid, 1, 4);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    TGridDateTimePicker *both = CellEditorsOf(*Grid).DateAndTimePicker();
    both->Widget()->setDate(QDate(2024, 6, 1));
    ASSERT_NE(both->TimePart(), nullptr);
    both->TimePart()->Widget()->setTime(QTime(11, 30));
    EXPECT_EQ(log.join(u'|'), S("datetime 1,4 2024-06-01 10:15|datetime 1,4 2024-06-01 11:30"));
    Key(Qt::Key_Escape);
}

// Changes made with the keys reach the grid as the calendar's do: each Up
// or Down in the first field of an open date or time cell tells the new date
// and time, then the value as text; in a date-and-time cell its date and
// time, for the date part and the time part alike. Each change once, in the
// order made; Enter stores the last and tells nothing more.
TEST_F(CellEditors, DatesChangedByKeysReachTheGridOnceEachAsTheCalendarsDo)
{
    QStringList log;
    LogDateChanges(*Grid, log);
    const auto told = [&log] {
        const std::string s = log.join(u'|').toStdString();
        log.clear();
        return s;
    };
    const auto time = [](int h, int n, int s) { return TimeToStr(EncodeTime(h, n, s, 0)).toStdString(); };

    struct TCase {
        TEditorType Kind;
        QString Cell;
        std::string Told; // after Up, Down, Down
        std::string Stored;
    } const cases[] = {
        {edDateEdit, S("5/3/2024"),
         "datetime 1,3 2024-05-04 00:00|text 1,3 5/4/2024|datetime 1,3 2024-05-03 00:00|text 1,3 5/3/2024|"
         "datetime 1,3 2024-05-02 00:00|text 1,3 5/2/2024",
         "5/2/2024"},
        {edDateEditUpDown, S("6/15/2024"),
         "datetime 1,3 2024-06-16 00:00|text 1,3 6/16/2024|datetime 1,3 2024-06-15 00:00|text 1,3 6/15/2024|"
         "datetime 1,3 2024-06-14 00:00|text 1,3 6/14/2024",
         "6/14/2024"},
        {edTimeEdit, S("10:15:30"),
         "datetime 1,3 1899-12-30 11:15|text 1,3 " + time(11, 15, 30) + "|datetime 1,3 1899-12-30 10:15|text 1,3 "
             + time(10, 15, 30) + "|datetime 1,3 1899-12-30 09:15|text 1,3 " + time(9, 15, 30),
         time(9, 15, 30)},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(int(k.Kind));
        ASSERT_TRUE(OpenWithF2(k.Kind, 3, k.Cell));
        // The caret into the first field: the day, or the hours.
        Key(Qt::Key_Home);
        EXPECT_EQ(told(), "") << "opening tells nothing";
        Key(Qt::Key_Up);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        EXPECT_EQ(told(), k.Told);
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_FALSE(Shown());
        EXPECT_EQ(Grid->Cells(1, 3).toStdString(), k.Stored);
        EXPECT_EQ(told(), "") << "Enter is no change";
    }

    // A day picked in the calendar with its keys, once; the picker, which
    // edited a time just now, edits dates again.
    Kind = edDateEdit;
    Grid->SetCells(1, 3, S("5/3/2024"));
    Key(Qt::Key_F2);
    TGridDatePicker *picker = CellEditorsOf(*Grid).DatePicker();
    ASSERT_EQ(picker->Widget()->date(), QDate(2024, 5, 3));
    Key(Qt::Key_F4);
    QApplication::processEvents();
    ASSERT_TRUE(picker->CalendarDropped());
    Key(Qt::Key_Right);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_FALSE(picker->CalendarDropped());
    EXPECT_EQ(told(), "datetime 1,3 2024-05-04 00:00|text 1,3 5/4/2024");
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 3).toStdString(), "5/4/2024");
    EXPECT_EQ(told(), "");

    Kind = edDateTimeEdit;
    Grid->SetColWidths(1, 240);
    Grid->SetCells(1, 4, S("5/3/2024 10:15"));
    ClickCell(*Grid, 1, 4);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Shown());
    TGridDateTimePicker *both = CellEditorsOf(*Grid).DateAndTimePicker();
    ASSERT_NE(both->TimePart(), nullptr);
    Key(Qt::Key_Home);
    Key(Qt::Key_Up);
    EXPECT_EQ(told(), "datetime 1,4 2024-05-04 10:15");
    // The time part, reached with the mouse (a press the window system
    // delivers gives the focus; one a test sends does not): its hours.
    QWidget *timePart = both->TimePart()->Widget();
    timePart->setFocus(Qt::MouseFocusReason);
    Click(timePart, QPoint(4, timePart->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(both->TimePart()->Focused());
    ASSERT_TRUE(Shown()) << "the time part belongs to the edit";
    Key(Qt::Key_Home);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(told(), "datetime 1,4 2024-05-04 11:15|datetime 1,4 2024-05-04 12:15");
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Shown()) << "Enter in the time part stores as in the date part";
    EXPECT_EQ(Grid->Cells(1, 4).toStdString(), "5/4/2024 12:15");
    EXPECT_EQ(told(), "");
    EXPECT_TRUE(Grid->Focused());
}

// Up right after F2, the caret where opening left it (no Home first): the
// date moves on by a day and the grid hears that once, in every date cell.
TEST_F(CellEditors, UpRightAfterF2TellsTheGridOnce)
{
    QStringList log;
    LogDateChanges(*Grid, log);
    Grid->SetColWidths(1, 240);
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        std::string Told;
        QString Stored; // the start of the stored text
    } const cases[] = {
        {edDateEdit, S("5/3/2024"), "datetime 1,3 2024-05-04 00:00|text 1,3 5/4/2024", S("5/4/2024")},
        {edDateEditUpDown, S("5/3/2024"), "datetime 1,3 2024-05-04 00:00|text 1,3 5/4/2024", S("5/4/2024")},
        {edDateTimeEdit, S("5/3/2024 10:15"), "datetime 1,3 2024-05-04 10:15", S("5/4/2024 10:15")},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(int(k.Kind));
        ASSERT_TRUE(OpenWithF2(k.Kind, 3, k.Cell));
        log.clear();
        Key(Qt::Key_Up);
        EXPECT_EQ(log.join(u'|').toStdString(), k.Told);
        log.clear();
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(Grid->Cells(1, 3).startsWith(k.Stored)) << Grid->Cells(1, 3).toStdString();
        EXPECT_TRUE(log.isEmpty()) << "Enter is no change";
    }
}

// In an open date cell a plain Down steps the date and leaves the calendar
// closed; Alt+Down (or F4) drops the calendar.
TEST_F(CellEditors, PlainDownStepsAnOpenDateAndOnlyAltDownDropsTheCalendar)
{
    Kind = edDateEdit;
    Grid->SetCells(1, 2, S("5/3/2024"));
    ClickCell(*Grid, 1, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Shown());
    TGridDatePicker *picker = CellEditorsOf(*Grid).DatePicker();
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_FALSE(picker->CalendarDropped()) << "a plain Down drops nothing";
    EXPECT_EQ(picker->Widget()->date(), QDate(2024, 5, 2)) << "it steps the day";
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Grid->Row(), 2) << "and stays in the cell";
    Key(Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(picker->CalendarDropped()) << "Alt+Down drops the calendar";
    EXPECT_EQ(picker->Widget()->date(), QDate(2024, 5, 2));
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(picker->CalendarDropped());
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 2), S("5/2/2024"));
}

// A cell in the wide form (set so through the wide accessors) is validated
// by the wide validation when a special editor leaves it, by its keys, by the
// focus going or by the current cell moving; any other cell by the plain one.
TEST_F(CellEditors, LeavingAWideCellValidatesWithTheWideEvent)
{
    Grid->OnCellValidateWide = [this](TObject *, int c, int r, QString &v, bool &valid) {
        Log.push_back(QStringLiteral("wide %1,%2,%3").arg(c).arg(r).arg(v));
        valid = !Refuse;
    };
    const QString wide = gridtext::EncodeWideText(QStringLiteral("Gr\u00FC\u00DFe"));
    enum class TLeave { Enter, Focus, Move };
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        TLeave Leave;
        QString Told;
    } const cases[] = {
        {edEditBtn, wide, TLeave::Enter, S("wide 1,2,xyz")},
        {edComboEdit, wide, TLeave::Enter, S("wide 1,2,xyz")},
        {edEditBtn, wide, TLeave::Focus, S("wide 1,2,xyz")},
        {edEditBtn, wide, TLeave::Move, S("wide 1,2,xyz")},
        {edEditBtn, S("plain"), TLeave::Enter, S("validate 1,2,xyz")},
        {edComboEdit, S("plain"), TLeave::Enter, S("validate 1,2,xyz")},
    };
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 320, 100, 21);
    Grid->AddComboString(QStringLiteral("one"));
    // The combo editor is not among the kinds' own controls.
    auto open = [this] {
        return Kind == edComboEdit ? CellEditorsOf(*Grid).Combo()->Visible() : Shown();
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " leave " << int(k.Leave));
        OpenWithF2(k.Kind, 2, k.Cell, true);
        ASSERT_TRUE(open());
        Log.clear();
        Retype(S("xyz"));
        switch (k.Leave) {
        case TLeave::Enter: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
        case TLeave::Focus: other->SetFocus(); break;
        case TLeave::Move: Grid->SetRow(3); break;
        }
        QApplication::processEvents();
        EXPECT_FALSE(open());
        ASSERT_FALSE(Log.empty());
        EXPECT_EQ(Log.front(), k.Told);
        EXPECT_EQ(std::count_if(Log.begin(), Log.end(), [](const QString &l) {
                      return l.startsWith(QStringLiteral("wide")) || l.startsWith(QStringLiteral("validate"));
                  }),
                  1) << "one validation";
        // A wide cell keeps its form.
        EXPECT_EQ(Grid->Cells(1, 2), k.Cell == wide ? gridtext::EncodeWideText(S("xyz")) : S("xyz"));
        EXPECT_EQ(Grid->IsWideCell(1, 2), k.Cell == wide);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    // A refused wide value keeps the editor on the cell.
    ASSERT_TRUE(OpenWithF2(edEditBtn, 2, wide, true));
    Retype(S("bad"));
    Refuse = true;
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(Shown());
    // Nor does the current cell move away from it.
    Log.clear();
    Grid->SetRow(3);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Log, (std::vector<QString>{S("wide 1,2,bad")}));
    Refuse = false;
    Key(Qt::Key_Escape);
    EXPECT_EQ(Grid->Cells(1, 2), wide);
}

// The kinds with a text tell the grid of each change the user makes to it,
// as the text editor does: OnEditChange from the grid, for the current cell
// by its display column (a hidden column left of it here: display column 1
// shows real column 2), with the editor's text; the character that opened
// the edit too, and each key after it. A drop-down edit swallows its own
// notice of a character typed over its whole text, so the grid first hears
// of the second key there (the memo opens with nothing selected). Loading
// the cell's value into the editor (F2) tells nothing.
TEST_F(CellEditors, TheKindsWithATextTellTheGridOfEachChange)
{
    QStringList told;
    Grid->OnEditChange = [&](TObject *Sender, int c, int r, const QString &v) {
        told << QStringLiteral("%1%2,%3 %4").arg(Sender == Grid ? "" : "(not the grid) ").arg(c).arg(r).arg(v);
    };
    Grid->HideColumn(1);
    Grid->OnGetEditorType = [this](TObject *, int c, int, TEditorType &kind) {
        if (c == 2)
            kind = Kind;
    };
    TGridCellEditors &eds = CellEditorsOf(*Grid);
    eds.TrackbarDropDown()->SetEditorEnabled(true);
    eds.ColorPickerDropDown()->SetEditorEnabled(true);
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        QString Typed;
        QString Told;
    } const cases[] = {
        {edSpinEdit, S("12"), S("34"), S("1,2 3|1,2 34")},
        {edFloatSpinEdit, S("1.5"), S("25"), S("1,2 2|1,2 25")},
        {edTimeSpinEdit, S("10:15"), S("34"), S("1,2 3|1,2 34")},
        {edEditBtn, S("ab"), S("xy"), S("1,2 x|1,2 xy")},
        {edNumericEditBtn, S("12"), S("34"), S("1,2 3|1,2 34")},
        {edFloatEditBtn, S("1.5"), S("25"), S("1,2 2|1,2 25")},
        {edMaskEditBtn, S("ab"), S("xy"), S("1,2 x|1,2 xy")},
        {edUnitEditBtn, S("12"), S("34"), S("1,2 3|1,2 34")},
        {edNumericUnitEditBtn, S("12"), S("34"), S("1,2 3|1,2 34")},
        {edFloatUnitEditBtn, S("1.5"), S("25"), S("1,2 2|1,2 25")},
        {edTrackbarDropDown, S("3"), S("10"), S("1,2 10")},
        {edMemoDropDown, S("ab"), S("xy"), S("1,2 xab|1,2 xyab")},
        {edCalculatorDropDown, S("12"), S("34"), S("1,2 34")},
        {edDetailDropDown, S("ab"), S("xy"), S("1,2 xy")},
        {edGridDropDown, S("ab"), S("xy"), S("1,2 xy")},
        {edLoomGridDropDown, S("ab"), S("xy"), S("1,2 xy")},
        {edColorPickerDropDown, S("ab"), S("xy"), S("1,2 xy")},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind));
        Kind = k.Kind;
        Grid->SetCells(2, 2, k.Cell);
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        ASSERT_FALSE(Shown());
        told.clear();
        TypeText(k.Typed);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(told.join(u'|').toStdString(), k.Told.toStdString());
        Key(Qt::Key_Escape);
        ASSERT_FALSE(Shown());
        EXPECT_EQ(Grid->Cells(2, 2), k.Cell);
        told.clear();
        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(told.join(u'|').toStdString(), "") << "loading the cell is no change";
        Key(Qt::Key_Escape);
    }
}

// Enter, Tab and the arrows that leave the cell write the editor's text into
// the cell before they ask the validation: a handler reading the cell sees
// what was typed, and an accepted value stays there. A refused value leaves
// the cell with its old text and the editor open with the handler's value,
// the spin and unit editors with the cell's own text.
TEST_F(CellEditors, TheKeysThatLeaveWriteTheCellBeforeItIsValidated)
{
    QString seen;
    Grid->OnCellValidate = [&](TObject *, int c, int r, QString &v, bool &valid) {
        seen = Grid->Cells(c, r);
        if (Refuse) {
            v = S("56");
            valid = false;
        }
    };
    Grid->SetOptions(Grid->Options() + goTabs);
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        QString Typed;
        bool LeavesByUp;
        QString AfterRefusal; // the editor's text once the value was refused
    } const cases[] = {
        {edEditBtn, S("ab"), S("xyz"), true, S("56")},
        {edNumericEditBtn, S("12"), S("34"), true, S("56")},
        {edUnitEditBtn, S("12"), S("34"), true, S("12")},
        {edSpinEdit, S("12"), S("34"), false, S("12")},
        {edTimeSpinEdit, S("10:15"), S("11:30"), false, S("10:15")},
        {edDetailDropDown, S("ab"), S("xyz"), true, S("56")},
        {edGridDropDown, S("ab"), S("xyz"), true, S("56")},
        {edMemoDropDown, S("ab"), S("xyz"), true, S("56")},
    };
    for (const TCase &k : cases) {
        for (int key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Up}) {
            if (key == Qt::Key_Up && !k.LeavesByUp)
                continue;
            SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " key " << key);
            Refuse = false;
            ASSERT_TRUE(OpenWithF2(k.Kind, 2, k.Cell));
            Retype(k.Typed);
            const QString value = CellEditorsOf(*Grid).Value(k.Kind);
            ASSERT_NE(value, k.Cell);
            seen.clear();
            Key(key, Qt::NoModifier, key == Qt::Key_Return ? S("\r") : key == Qt::Key_Tab ? S("\t") : QString());
            EXPECT_FALSE(Shown() && Grid->Col() == 1 && Grid->Row() == 2);
            EXPECT_EQ(seen.toStdString(), value.toStdString()) << "the cell the validation read";
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), value.toStdString());
            Grid->SetFocus();
        }
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " refused");
        ASSERT_TRUE(OpenWithF2(k.Kind, 2, k.Cell));
        Retype(k.Typed);
        const QString value = CellEditorsOf(*Grid).Value(k.Kind);
        Refuse = true;
        seen.clear();
        Key(Qt::Key_Return, Qt::NoModifier, S("\r"));
        EXPECT_TRUE(Shown()) << "a refused value keeps the editor on the cell";
        EXPECT_EQ(seen.toStdString(), value.toStdString()) << "the cell the validation read";
        EXPECT_EQ(Grid->Cells(1, 2).toStdString(), k.Cell.toStdString()) << "the cell keeps its text";
        EXPECT_EQ(CellEditorsOf(*Grid).Value(k.Kind).toStdString(), k.AfterRefusal.toStdString());
        Refuse = false;
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Shown());
        EXPECT_EQ(Grid->Cells(1, 2), k.Cell);
    }
}

} // namespace
