// The grid drop-down's table events: every event the table raises reaches
// the drop-down's OnGrid handler with the table as sender, also after the
// pop-up was closed and opened again (each opening points the table's events
// at the forwarders anew); the forwarders that give the columns' look first;
// and the settings objects copied into the table at each opening.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace dropdowntest;

namespace {

using griddropdown::TLoomColGrid;

// Calls a table event with the given sender and default values for the rest.
template <class R, class... A>
void FireDefault(const std::function<R(A...)> &Event, TObject *Sender)
{
    // Calling an empty std::function would throw. The assertion leaves only this function, so the
    // calling test goes on and fails on its hit count as well.
    ASSERT_TRUE(Event) << "the table's event is not bound";
    // Decaying the parameter types gives the tuple real values to hold, zero or null where the
    // type is a number or a pointer. The tuple is passed to std::apply as an lvalue, so parameters
    // taken by reference can bind to its elements.
    std::tuple<std::decay_t<A>...> args{};
    // Relies on the sender being the first parameter of each event, the one argument that is not
    // left at its default.
    std::get<0>(args) = Sender;
    std::apply(Event, args);
}

// One event pair with its signature hidden behind two plain functions, so that events with quite
// different parameters fit in one list and one loop can test them.
struct TEventCase
{
    const char *Name;
    // Points the drop-down's OnGrid event at a counter of calls and senders.
    std::function<void(TCustomLoomGridDropDown &, int &Hits, TObject *&Sender)> Listen;
    // Raises the table's own event.
    std::function<void(TLoomColGrid &)> Fire;
};

// Builds a row from two member pointers. Both share the type E, so pairing events of different
// signatures does not compile. The table's class is deduced because a pointer to an inherited
// member carries the class that declares it, which may be a base of the table.
template <class E, class G>
TEventCase Case(const char *Name, E TCustomLoomGridDropDown::*Handler, E G::*TableEvent)
{
    return {Name,
            [Handler](TCustomLoomGridDropDown &Edit, int &Hits, TObject *&Sender) {
                // Taking the remaining parameters as a pack lets this one lambda fit every
                // signature. It leaves them untouched, so only the call and its sender are
                // recorded.
                Edit.*Handler = [&Hits, &Sender](TObject *s, auto &&...) {
                    ++Hits;
                    Sender = s;
                };
            },
            [TableEvent](TLoomColGrid &Grid) { FireDefault(Grid.*TableEvent, &Grid); }};
}

using D = TCustomLoomGridDropDown;
using G = TLoomStringGrid;

// The list is built once, at the first call. A new table event needs one row here to be covered.
// AnchorHint, SpinClick and AutoInsertCol can be listed although the table does not raise them,
// because FireDefault calls the bound function directly and so checks the binding alone.
const std::vector<TEventCase> &EventCases()
{
    static const std::vector<TEventCase> cases = {
        Case("AnchorClick", &D::OnGridAnchorClick, &G::OnAnchorClick),
        Case("AnchorEnter", &D::OnGridAnchorEnter, &G::OnAnchorEnter),
        Case("AnchorExit", &D::OnGridAnchorExit, &G::OnAnchorExit),
        Case("ButtonClick", &D::OnGridButtonClick, &G::OnButtonClick),
        Case("CanSort", &D::OnGridCanSort, &G::OnCanSort),
        Case("ClickSort", &D::OnGridClickSort, &G::OnClickSort),
        Case("CustomCompare", &D::OnGridCustomCompare, &G::OnCustomCompare),
        Case("RawCompare", &D::OnGridRawCompare, &G::OnRawCompare),
        Case("ColumnSize", &D::OnGridColumnSize, &G::OnColumnSize),
        Case("ColumnSizing", &D::OnGridColumnSizing, &G::OnColumnSizing),
        Case("EndColumnSize", &D::OnGridEndColumnSize, &G::OnEndColumnSize),
        Case("RowSize", &D::OnGridRowSize, &G::OnRowSize),
        Case("RowSizing", &D::OnGridRowSizing, &G::OnRowSizing),
        Case("EndRowSize", &D::OnGridEndRowSize, &G::OnEndRowSize),
        Case("RowMove", &D::OnGridRowMove, &G::OnRowMove),
        Case("RowMoving", &D::OnGridRowMoving, &G::OnRowMoving),
        Case("RowMoved", &D::OnGridRowMoved, &G::OnRowMoved),
        Case("ColumnMove", &D::OnGridColumnMove, &G::OnColumnMove),
        Case("ColumnMoving", &D::OnGridColumnMoving, &G::OnColumnMoving),
        Case("ColumnMoved", &D::OnGridColumnMoved, &G::OnColumnMoved),
        Case("CustomCellDraw", &D::OnGridCustomCellDraw, &G::OnCustomCellDraw),
        Case("CustomCellBkgDraw", &D::OnGridCustomCellBkgDraw, &G::OnCustomCellBkgDraw),
        Case("CellBalloon", &D::OnGridCellBalloon, &G::OnCellBalloon),
        Case("GetAlignment", &D::OnGridGetAlignment, &G::OnGetAlignment),
        Case("GetCellColor", &D::OnGridGetCellColor, &G::OnGetCellColor),
        Case("GetCellGradient", &D::OnGridGetCellGradient, &G::OnGetCellGradient),
        Case("GetFloatFormat", &D::OnGridGetFloatFormat, &G::OnGetFloatFormat),
        Case("GetEditorType", &D::OnGridGetEditorType, &G::OnGetEditorType),
        Case("GetEditorProp", &D::OnGridGetEditorProp, &G::OnGetEditorProp),
        Case("CanEditCell", &D::OnGridCanEditCell, &G::OnCanEditCell),
        Case("EllipsClick", &D::OnGridEllipsClick, &G::OnEllipsClick),
        Case("GetDisplText", &D::OnGridGetDiplText, &G::OnGetDisplText),
        Case("GetFormat", &D::OnGridGetFormat, &G::OnGetFormat),
        Case("Hint", &D::OnGridHint, &G::OnGridHint),
        Case("MouseMove", &D::OnGridMouseMove, &G::OnMouseMove),
        Case("MouseDown", &D::OnGridMouseDown, &G::OnMouseDown),
        Case("MouseUp", &D::OnGridMouseUp, &G::OnMouseUp),
        Case("KeyDown", &D::OnGridKeyDown, &G::OnKeyDown),
        Case("KeyUp", &D::OnGridKeyUp, &G::OnKeyUp),
        Case("KeyPress", &D::OnGridKeyPress, &G::OnKeyPress),
        Case("RightClickCell", &D::OnGridRightClickCell, &G::OnRightClickCell),
        Case("ScrollHint", &D::OnGridScrollHint, &G::OnScrollHint),
        Case("TopLeftChanged", &D::OnGridTopLeftChanged, &G::OnTopLeftChanged),
        Case("SearchEditChange", &D::OnGridSearchEditChange, &G::OnSearchEditChange),
        Case("AutoAddRow", &D::OnGridAutoAddRow, &G::OnAutoAddRow),
        Case("AutoInsertRow", &D::OnGridAutoInsertRow, &G::OnAutoInsertRow),
        Case("AutoDeleteRow", &D::OnGridAutoDeleteRow, &G::OnAutoDeleteRow),
        Case("CanAddRow", &D::OnGridCanAddRow, &G::OnCanAddRow),
        Case("CanInsertRow", &D::OnGridCanInsertRow, &G::OnCanInsertRow),
        Case("CanDeleteRow", &D::OnGridCanDeleteRow, &G::OnCanDeleteRow),
        Case("CheckBoxClick", &D::OnGridCheckBoxClick, &G::OnCheckBoxClick),
        Case("AnchorHint", &D::OnGridAnchorHint, &G::OnAnchorHint),
        Case("SpinClick", &D::OnGridSpinClick, &G::OnSpinClick),
        Case("AutoInsertCol", &D::OnGridAutoInsertCol, &G::OnAutoInsertCol),
    };
    return cases;
}

// The forwarders reachable from a test, for the events the table does not raise.
class TProbeDropDown : public TCustomLoomGridDropDown
{
public:
    using TCustomLoomGridDropDown::TCustomLoomGridDropDown;
    using TCustomLoomGridDropDown::DoGridAnchorHint;
    using TCustomLoomGridDropDown::DoGridAutoInsertCol;
    using TCustomLoomGridDropDown::DoGridSpinClick;
};

// A drop-down with the columns Name and Code and two rows, on a shown form. The pop-up starts
// closed, and each test opens it when its settings are in place.
class GridDropDownEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TProbeDropDown(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        // A fixed screen of 2000 by 2000 keeps the pop-up's placement independent of the machine
        // that runs the test.
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Edit->SetLookupMethod(lmNone);
        Edit->Columns()->Add()->SetHeader(QStringLiteral("Name"));
        Edit->Columns()->Add()->SetHeader(QStringLiteral("Code"));
        Edit->Items()->AddTexts({QStringLiteral("Apple"), QStringLiteral("1")});
        Edit->Items()->AddTexts({QStringLiteral("Banana"), QStringLiteral("2")});
        Edit->EndUpdate();
        Form->Show();
    }
    void TearDown() override { delete Form; }
    // The tests also use the table after a close, so it has to outlive the pop-up's closing and be
    // the same object at the next opening.
    TLoomColGrid &Grid() const { return *Edit->Grid(); }

    // As a member it is installed before SetUp and removed after TearDown, so the form and its
    // controls live wholly under the still clock.
    TStillClock Clock;
    TForm *Form = nullptr;
    TProbeDropDown *Edit = nullptr;
};

TEST_F(GridDropDownEvents, EveryTableEventReachesItsHandlerAtEachOpening)
{
    for (const TEventCase &c : EventCases()) {
        SCOPED_TRACE(c.Name);
        int hits = 0;
        TObject *sender = nullptr;
        c.Listen(*Edit, hits, sender);
        // The count runs on over both openings: it must be 1 after the first and 2 after the
        // second. A binding lost on reopening would leave it at 1, and an event forwarded twice
        // would overshoot.
        for (int opening = 1; opening <= 2; ++opening) {
            Edit->ShowDropDown();
            ASSERT_TRUE(Edit->DroppedDown());
            c.Fire(Grid());
            EXPECT_EQ(hits, opening);
            EXPECT_EQ(sender, &Grid()) << "the table is the sender";
            // Raising an event may itself close the pop-up, so it is closed here only if it is
            // still open.
            if (Edit->DroppedDown())
                Edit->HideDropDown(true);
        }
    }
}

TEST_F(GridDropDownEvents, AnOpeningReplacesWhatWasSetOnTheTableDirectly)
{
    int hits = 0, direct = 0;
    Edit->OnGridRightClickCell = [&hits](TObject *, int, int) { ++hits; };
    Edit->ShowDropDown();
    Edit->HideDropDown(true);
    // Set while the pop-up is closed, this handler replaces the forwarder until the next opening
    // binds the forwarder again. The single call below must therefore count in hits and not in
    // direct.
    Grid().OnRightClickCell = [&direct](TObject *, int, int) { ++direct; };
    Edit->ShowDropDown();
    Grid().OnRightClickCell(&Grid(), 1, 0);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(direct, 0);

    // Custom drawing and comparing change how the table works, so they are
    // bound only while a handler waits for them.
    Edit->HideDropDown(true);
    // What gets bound is decided at an opening, so the handlers are cleared while the pop-up is
    // closed and the table is looked at after it reopens.
    Edit->OnGridCustomCellDraw = nullptr;
    Edit->OnGridCustomCompare = nullptr;
    Edit->ShowDropDown();
    EXPECT_FALSE(Grid().OnCustomCellDraw);
    EXPECT_FALSE(Grid().OnCustomCompare);
    EXPECT_TRUE(Grid().OnGetDisplText) << "the others are always bound";
}

TEST_F(GridDropDownEvents, EventsTheTableDoesNotRaiseHaveForwarders)
{
    int hint = 0, spin = 0, col = -1;
    // The anchor is passed by reference, so the text written here must come back to the caller
    // through the forwarder.
    Edit->OnGridAnchorHint = [&hint](TObject *, int, int, QString &Anchor) {
        ++hint;
        Anchor = QStringLiteral("changed");
    };
    // The value is added only when UpDown arrives as true, so a sum of 5 shows that both arguments
    // were passed on. In the same way col starts at -1, which no forwarded 3 could be mistaken
    // for.
    Edit->OnGridSpinClick = [&spin](TObject *, int, int, int AValue, bool UpDown) { spin += UpDown ? AValue : 0; };
    Edit->OnGridAutoInsertCol = [&col](TObject *, int ACol) { col = ACol; };
    QString anchor = QStringLiteral("a");
    Edit->DoGridAnchorHint(Edit, 1, 0, anchor);
    Edit->DoGridSpinClick(Edit, 0, 1, 5, true);
    Edit->DoGridAutoInsertCol(Edit, 3);
    EXPECT_EQ(hint, 1);
    EXPECT_EQ(anchor, QStringLiteral("changed"));
    EXPECT_EQ(spin, 5);
    EXPECT_EQ(col, 3);
}

TEST_F(GridDropDownEvents, ColumnsGiveAlignmentColourAndAnEmptyFloatFormatFirst)
{
    Edit->Columns()->Items(1)->SetAlignment(taRightJustify);
    Edit->Columns()->Items(1)->SetColor(clYellow);
    Edit->ShowDropDown();
    // A column with the alignment and brush colour expected from it. Column 0 keeps the defaults,
    // left and white, and column 1 has the two settings made above.
    struct Row
    {
        int Col;
        TAlignment Alignment;
        TColor Brush;
    };
    // Column 5 does not exist: what the table had stays.
    for (const Row &r : {Row{0, taLeftJustify, clWhite}, Row{1, taRightJustify, clYellow}, Row{5, taCenter, clRed}}) {
        // Centre and red are the values the table passes in, and no existing column gives either.
        // Columns 0 and 1 must replace them, while for the missing column 5 they must come back
        // unchanged.
        TAlignment h = taCenter;
        TVAlignment v = vtaTop;
        Grid().OnGetAlignment(&Grid(), 1, r.Col, h, v);
        EXPECT_EQ(h, r.Alignment) << r.Col;
        TBrush brush;
        brush.SetColor(clRed);
        Grid().OnGetCellColor(&Grid(), 1, r.Col, TGridDrawState(), &brush, nullptr);
        EXPECT_EQ(brush.Color(), r.Brush) << r.Col;
    }
    // The handler sees the column's look and may still change it.
    Edit->HideDropDown(true);
    TAlignment seen = taCenter;
    // The column's look is applied before the handler runs. For column 1 the alignment starts at
    // left, the column makes it right, which is what seen records, and the handler's centre is the
    // final result.
    Edit->OnGridGetAlignment = [&seen](TObject *, int, int, TAlignment &H, TVAlignment &) {
        seen = H;
        H = taCenter;
    };
    Edit->ShowDropDown();
    TAlignment h = taLeftJustify;
    TVAlignment v = vtaTop;
    Grid().OnGetAlignment(&Grid(), 1, 1, h, v);
    EXPECT_EQ(seen, taRightJustify);
    EXPECT_EQ(h, taCenter);

    // Column 1 was given no float format, and its empty one still replaces the "%.2f" passed in.
    bool isFloat = false;
    QString format = QStringLiteral("%.2f");
    Grid().OnGetFloatFormat(&Grid(), 1, 1, isFloat, format);
    EXPECT_EQ(format, QString());
}

TEST_F(GridDropDownEvents, HandlersWithDialogsKeepThePopUpOpen)
{
    // Each entry raises one table event the way the table would. autoHandle and s are local
    // variables because those events take them by reference.
    const std::vector<std::pair<const char *, std::function<void()>>> clicks = {
        {"anchor",
         [this] {
             bool autoHandle = true;
             Grid().OnAnchorClick(&Grid(), 1, 0, QStringLiteral("x"), autoHandle);
         }},
        {"button", [this] { Grid().OnButtonClick(&Grid(), 0, 1); }},
        {"ellipsis",
         [this] {
             QString s;
             Grid().OnEllipsClick(&Grid(), 0, 1, s);
         }},
    };
    bool blocked = false;
    // Runs inside each handler: it notes whether the block is set at that moment, then reports the
    // activation as lost, which must not close the pop-up while the block holds.
    auto dialog = [this, &blocked] {
        blocked = Edit->DropDownForm()->BlockActivate;
        // What a modal dialog does to the pop-up: it takes the activation.
        Edit->DropDownForm()->ActivationLost(nullptr);
    };
    Edit->OnGridAnchorClick = [&](TObject *, int, int, const QString &, bool &) { dialog(); };
    Edit->OnGridEllipsClick = [&](TObject *, int, int, QString &) { dialog(); };
    Edit->OnGridButtonClick = [&](TObject *, int, int) { dialog(); };
    Edit->ShowDropDown();
    // The three clicks share one opening, so a pop-up closed by one of them would fail the later
    // ones too. Clearing blocked before each click keeps an earlier success from hiding a block
    // that was not set.
    for (const auto &[name, click] : clicks) {
        blocked = false;
        click();
        EXPECT_TRUE(blocked) << name;
        EXPECT_TRUE(Edit->DroppedDown()) << name;
        EXPECT_FALSE(Edit->DropDownForm()->BlockActivate) << name << ": the block ends with the handler";
    }
}

TEST_F(GridDropDownEvents, SettingsReachTheTableAtEachOpening)
{
    Edit->SetHoverRow(true);
    Edit->SetHoverRowColor(clLime);
    Edit->SetHoverRowColorTo(clAqua);
    // A sorting mode with the two table settings it should lead to: whether the sort indicator
    // shows and whether its index does.
    struct Sorting
    {
        TGridSorting Value;
        bool Indicator, Index;
    };
    // The index shows only when sorting by several columns, and no sorting turns both off. The
    // modes run from most to least shown, so each opening has to clear what the one before had
    // set.
    for (const Sorting &s : {Sorting{gsMultiColumn, true, true}, Sorting{gsSingleColumn, true, false},
                             Sorting{gsNone, false, false}}) {
        Edit->SetSorting(s.Value);
        Edit->ShowDropDown();
        EXPECT_EQ(Grid().SortSettings()->Show(), s.Indicator) << int(s.Value);
        EXPECT_EQ(Grid().SortSettings()->IndexShow(), s.Index) << int(s.Value);
        Edit->HideDropDown(true);
    }
    // Read after the pop-up has closed: the hover settings given to the drop-down before the first
    // opening stay in the table.
    EXPECT_TRUE(Grid().HoverRow());
    EXPECT_EQ(Grid().HoverRowColor(), clLime);
    EXPECT_EQ(Grid().HoverRowColorTo(), clAqua);

    // The drop-down's own default, checked before anything changes it. The table must show the
    // same value after the opening below, next to the setting that was changed.
    EXPECT_EQ(Edit->Navigation()->HomeEndKey(), heFirstLastRow);
    // These go to the drop-down's own settings objects while the pop-up is closed. The table has
    // separate ones, which take the values over when ShowDropDown runs.
    Edit->SearchFooter()->SetVisible(true);
    Edit->Bands()->SetActive(true);
    Edit->Navigation()->SetAllowInsertRow(true);
    Edit->MouseActions()->SetAllColumnSize(true);
    Edit->ShowDropDown();
    EXPECT_TRUE(Grid().SearchFooter()->Visible());
    EXPECT_TRUE(Grid().Bands()->Active());
    EXPECT_TRUE(Grid().Navigation()->AllowInsertRow());
    EXPECT_EQ(Grid().Navigation()->HomeEndKey(), heFirstLastRow);
    EXPECT_TRUE(Grid().MouseActions()->AllColumnSize());
    Edit->HideDropDown(true);

    // Direct changes to the table last until the next opening.
    Grid().Bands()->SetActive(false);
    // The drop-down's value is already true from above, so this changes nothing in it. The table
    // gets its bands back because an opening copies the settings whether or not they changed since
    // the last one.
    Edit->Bands()->SetActive(true);
    Edit->ShowDropDown();
    EXPECT_TRUE(Grid().Bands()->Active());
}

} // namespace
