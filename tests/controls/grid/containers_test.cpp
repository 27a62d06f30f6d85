// The table control's helpers: integer and sort-key lists, the line list,
// undo and redo, settings objects, the cell checker and cell graphic records.

#include "grid_fixture.h"

#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_module.h"
#include "controls/grid/core/int_list.h"
#include "controls/grid/core/undo_redo.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/form.h"

#include <memory>

using namespace cgridtest;

namespace {

// Exercises the table control's helper classes, mostly on objects that stand alone, by changing
// them and reading back their text form, counts and events. The undo tests tie an undo object to
// the fixture's grid with SetUndoRedo; the caller then registers a change with its old and new
// text and writes the cell itself, while Undo and Redo write to the grid. Several tests also check
// who frees or forgets an object when one of a pair goes first. The module test works on shared
// state and therefore measures against the count it finds at its start.
TEST(IntList, ChangeEventsAndTextForm)
{
    // The two numbers given here come back as the column and row arguments of the change event.
    TIntList list(3, 4);
    int events = 0;
    list.OnChange = [&](TObject *, int c, int r) {
        EXPECT_EQ(c, 3);
        EXPECT_EQ(r, 4);
        ++events;
    };
    list.Add(1);
    list.Add(2);
    list.Insert(2, 3); // no event
    EXPECT_EQ(events, 2);
    EXPECT_EQ(list.StrValue(), QStringLiteral("1,2,3"));
    events = 0;
    // Setting the text replaces the old numbers and raises one event for each number read, two
    // here; the blank after the comma is accepted.
    list.SetStrValue(QStringLiteral("4, 5"));
    EXPECT_EQ(list.StrValue(), QStringLiteral("4,5"));
    EXPECT_EQ(events, 2);
    list.DeleteValue(4);
    // 99 is not in the list, so nothing is removed and no event follows: two events from the text
    // and one from removing 4 make three.
    list.DeleteValue(99);
    EXPECT_EQ(events, 3);
    // The text is read from left to right and the old contents are gone by then, so the failure at
    // "x" leaves the 7 already read.
    EXPECT_THROW(list.SetStrValue(QStringLiteral("7,x")), EConvertError);
    EXPECT_EQ(list.StrValue(), QStringLiteral("7"));
    EXPECT_THROW((void)list.Items(5), EListError);
}

// An entry is written as u or d for the direction, followed by the column, with semicolons between
// entries.
TEST(SortIndexList, TextForm)
{
    TSortIndexList list(0, 0);
    list.AddIndex(3, true);
    list.AddIndex(1, false);
    EXPECT_EQ(list.SaveToString(), QStringLiteral("u3;d1"));
    EXPECT_FALSE(list.SortDirections(1));
    EXPECT_EQ(list.SortColumns(1), 1);
    struct Case
    {
        const char *text;
        const char *back;
    };
    // A closing semicolon is accepted, only a small u means ascending, a letter without a number
    // gives no entry, and a number that cannot be read becomes column 0.
    for (Case c : {Case{"u3;d1;", "u3;d1"}, Case{"U3", "d3"}, Case{"u", ""}, Case{"", ""}, Case{"u2;dx", "u2;d0"}}) {
        list.LoadFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(list.SaveToString(), QString::fromLatin1(c.back)) << c.text;
    }
    list.LoadFromString(QStringLiteral("u5"));
    // Toggling turns the direction of the entry already there, so u5 becomes d5 and no second
    // entry appears.
    list.ToggleIndex(5);
    EXPECT_EQ(list.SaveToString(), QStringLiteral("d5"));
    EXPECT_EQ(list.FindIndex(9), -1);
}

TEST(FileStringList, PendingLineAndCursor)
{
    TFileStringList list;
    // Write leaves its line open, so the text of the WriteLn that follows is joined to it: "a" and
    // "b" become "ab".
    list.Write(QStringLiteral("a"));
    list.WriteLn(QStringLiteral("b"));
    EXPECT_EQ(list.Get(list.Count() - 1), QStringLiteral("ab"));
    list.Reset();
    QString s;
    list.ReadLn(s);
    EXPECT_EQ(s, QStringLiteral("ab"));
    EXPECT_TRUE(list.Eof());
    // Reading past the last line throws, so callers have to ask Eof first.
    EXPECT_THROW(list.ReadLn(s), EListError);
}

TEST(ControlList, FirstMatchAndHandles)
{
    TControlList list;
    list.AddControl(1, 2, nullptr);
    // A second entry for the same cell is allowed, and the search returns the index of the earlier
    // one.
    list.AddControl(1, 2, nullptr);
    EXPECT_EQ(list.ControlIndex(1, 2), 0);
    EXPECT_EQ(list.ControlIndex(2, 1), -1);
    EXPECT_FALSE(list.HasHandle(&list));
}

using UndoRedo = GridTest<TLoomStringGrid>;

TEST_F(UndoRedo, LevelsAndOldTexts)
{
    TLoomGridUndoRedo undo(nullptr);
    Grid->SetUndoRedo(&undo);
    // The change must be registered before the cell is written, because its old text is read from
    // the grid at that moment.
    auto change = [&](int col, const QString &v) {
        undo.RegisterChange(col, 1, Grid->Cells(col, 1), v);
        Grid->SetCells(col, 1, v);
    };
    change(1, QStringLiteral("A"));
    change(2, QStringLiteral("B"));
    change(3, QStringLiteral("C"));
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(undo.Level(), 1);
    EXPECT_EQ(Grid->Cells(2, 1), QString());
    EXPECT_EQ(Grid->Cells(3, 1), QString());
    // A new change after two undos does not drop the undone entries: B and C stay in the list, D
    // becomes the fourth, and the level goes from 1 to 4.
    change(4, QStringLiteral("D"));
    EXPECT_EQ(undo.Items()->Count(), 4);
    EXPECT_EQ(undo.Level(), 4);
    undo.Undo();
    EXPECT_EQ(Grid->Cells(4, 1), QString());
    undo.Undo(); // C again: its old text (empty) is written
    EXPECT_EQ(Grid->Cells(3, 1), QString());
    EXPECT_EQ(undo.Level(), 2);
    undo.Reset();
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(UndoRedo, ASequenceIsOneStep)
{
    TLoomGridUndoRedo undo(nullptr);
    Grid->SetUndoRedo(&undo);
    // These texts are written without being registered, so the undo list is still empty when the
    // sequence starts.
    for (int c = 1; c <= 3; ++c)
        Grid->SetCells(c, 2, QStringLiteral("v%1").arg(c));
    undo.StartSequence();
    for (int c = 1; c <= 3; ++c) {
        undo.RegisterChange(c, 2, Grid->Cells(c, 2), QString());
        Grid->SetCells(c, 2, QString());
    }
    undo.StopSequence();
    // The three changes are enclosed by a start and a stop entry, which makes five. One Undo runs
    // back over them from level 5 to 0, and one Redo goes forward again.
    EXPECT_EQ(undo.Items()->Count(), 5);
    undo.Undo();
    EXPECT_EQ(undo.Level(), 0);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(Grid->Cells(c, 2), QStringLiteral("v%1").arg(c));
    undo.Redo();
    EXPECT_EQ(undo.Level(), 5);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(Grid->Cells(c, 2), QString());
}

TEST(UndoRedoAlone, MaxLevelAndNoGrid)
{
    TLoomGridUndoRedo undo(nullptr);
    undo.SetMaxLevel(2);
    undo.RegisterChange(1, 1, QStringLiteral("a"), QStringLiteral("b"));
    undo.RegisterChange(2, 1, QStringLiteral("c"), QStringLiteral("d"));
    // With room for two entries, the third pushes out the oldest, so the entry for column 2 moves
    // to index 0.
    undo.RegisterChange(3, 1, QStringLiteral("e"), QStringLiteral("f"));
    ASSERT_EQ(undo.Items()->Count(), 2);
    EXPECT_EQ(undo.Items()->Items(0)->Col(), 2);
    undo.Undo(); // no grid: nothing happens
    EXPECT_EQ(undo.Level(), 2);
}

// Whichever of the two is destroyed first must clear the other's pointer to it, or the survivor
// would hold a dangling one.
TEST_F(UndoRedo, EitherSideMayGoFirst)
{
    auto *undo = new TLoomGridUndoRedo(nullptr);
    Grid->SetUndoRedo(undo);
    delete undo;
    EXPECT_EQ(Grid->UndoRedo(), nullptr);
    TLoomGridUndoRedo other(nullptr);
    {
        // The inner grid ends with this block while the undo object lives on, the reverse of the
        // case above.
        TLoomStringGrid grid(nullptr);
        grid.SetUndoRedo(&other);
        EXPECT_EQ(other.Grid(), &grid);
    }
    EXPECT_EQ(other.Grid(), nullptr);
}

TEST(Settings, CopyRulesAndNotifications)
{
    TNavigation a, b;
    a.SetAdvanceDirection(adLeftRight);
    a.SetTabAdvanceDirection(adTopBottom);
    a.SetKeepScrollOnSort(true);
    b.Assign(&a);
    EXPECT_EQ(b.AdvanceDirection(), adLeftRight);
    EXPECT_EQ(b.TabAdvanceDirection(), adTopBottom);
    // The two directions were copied but this flag was not: it is true in a and still false in b.
    EXPECT_FALSE(b.KeepScrollOnSort());

    TSearchFooter footer(nullptr, true);
    EXPECT_EQ(footer.FindNextCaption(), QStringLiteral("Find &next"));
    int changes = 0;
    footer.OnChange = [&](TObject *) { ++changes; };
    footer.SetShowClose(true);
    footer.SetShowFindNext(true);
    // Of the two setters above only one raises the event, hence 1 and not 2.
    EXPECT_EQ(changes, 1);

    TBands bands;
    int bandChanges = 0;
    bands.OnChange = [&](TObject *) { ++bandChanges; };
    bands.SetPrimaryColor(clRed);
    // While the bands are inactive a new colour raises no event. Activating them raises the first,
    // and the colour set after that the second.
    EXPECT_EQ(bandChanges, 0);
    bands.SetActive(true);
    bands.SetPrimaryColor(clBlue);
    EXPECT_EQ(bandChanges, 2);

    TPrintSettings print(nullptr);
    EXPECT_EQ(print.PageNumSep(), QStringLiteral("/"));
    EXPECT_EQ(print.DateFormat(), QStringLiteral("dd/mm/yyyy"));

    TCellNode node(nullptr);
    TColumnSize size(nullptr);
    node.SetNodeIndent(30);
    node.Assign(&size); // another class: nothing changes
    EXPECT_EQ(node.NodeIndent(), 30);

    THTMLSettings h1, h2;
    h1.SetExportImages(false);
    h1.SetWidth(50);
    h2.Assign(&h1);
    // The image flag stays out of the copy, so h2 keeps its true although h1 has false; the width
    // is copied.
    EXPECT_TRUE(h2.ExportImages());
    EXPECT_EQ(h2.Width(), 50);
}

// The base class hands the text back as it came, even a misspelt word.
TEST(CellChecker, TheBaseChangesNothing)
{
    TLoomStringGridCheck check(nullptr);
    EXPECT_EQ(check.Correct(1, 1, QStringLiteral("teh")), QStringLiteral("teh"));
    EXPECT_EQ(check.MarkError(1, 1, QStringLiteral("x")), QStringLiteral("x"));
}

TEST(CellGraphic, AnglesButtonsAndOwnership)
{
    TCellGraphic g;
    struct Case
    {
        int in, out;
    };
    // Full turns are added or taken off: -30 + 360 = 330 and 725 - 720 = 5. The upper end belongs
    // to the range, so 360 stays and 720 becomes 360, not 0.
    for (Case c : {Case{-30, 330}, Case{725, 5}, Case{360, 360}, Case{720, 360}}) {
        g.SetAngle(c.in);
        EXPECT_EQ(g.CellAngle(), c.out) << c.in;
    }
    g.SetButton(40, 20, QStringLiteral("Go"), haLeft, vaTop);
    // A button keeps its size in the cell index, the width in the low 16 bits and the height above
    // them: 20 * 65536 + 40 = 1310760.
    EXPECT_EQ(g.CellIndex() & 0xFFFF, 40);
    EXPECT_EQ(g.CellIndex() >> 16, 20);

    TBitmap lent;
    {
        TCellGraphic added;
        added.SetBitmap(&lent, false, haLeft, vaTop); // not created: stays the caller's
    }
    EXPECT_EQ(lent.Width(), 0);
    {
        TCellGraphic created;
        created.SetBitmap(new TBitmap(), false, haLeft, vaTop);
        created.SetCellCreated(true); // freed with the record (leak checker)
        TCellGraphic copy;
        // Assign takes over the type and the created flag but not the bitmap pointer, so the
        // bitmap keeps a single owner.
        copy.Assign(&created);
        EXPECT_EQ(copy.CellType(), ctBitmap);
        EXPECT_TRUE(copy.CellCreated());
        EXPECT_EQ(copy.CellBitmap(), nullptr);
        copy.SetCellCreated(false);
    }
}

TEST(CellGraphic, PictureSizes)
{
    TBitmap bmp;
    bmp.SetSize(100, 50);
    auto *picture = new TPicture();
    picture->SetGraphic(bmp);
    TCellGraphic g;
    struct Case
    {
        TStretchMode mode;
        int cw, rh, w, h;
    };
    // The picture is 100 by 50. Fitted to a width of 60 with its ratio kept, it becomes 50 * 60 /
    // 100 = 30 high. In a 200 by 200 cell the shrinking mode leaves it alone, and without
    // stretching it keeps its size even in a 10 by 10 cell.
    for (Case c : {Case{StretchWithAspectRatio, 60, 60, 60, 30}, Case{ShrinkWithAspectRatio, 200, 200, 100, 50},
                   Case{Shrink, 60, 60, 60, 60}, Case{Stretch, 70, 10, 70, 10}, Case{noStretch, 10, 10, 100, 50}}) {
        g.SetPicture(picture, false, c.mode, 0, haLeft, vaTop);
        EXPECT_EQ(g.GetPictureSize(c.cw, c.rh, false), TPoint(c.w, c.h)) << int(c.mode);
    }
    // Set only after the loop, because the same picture is handed to the record five times and
    // must be freed once, at the end.
    g.SetCellCreated(true); // the record owns the picture now
}

TEST(GridModule, InitialisesOnce)
{
    // The test program has set the module up as the program does at start.
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    auto *grid = new TLoomStringGrid(form.get());
    const int started = gridmodule::InitCount();
    gridmodule::InitializeStringGridModule();
    // What the first initialisation set up, and what the program changed
    // since: a repeated one leaves it all (it would forget the grid whose
    // focus frame is shown, or register the events anew).
    gridmodule::SetFocusFrameGrid(grid);
    const int editDone = gridmodule::GridEditDoneEvent();
    const int shiftFocus = gridmodule::DTPShiftFocusEvent();
    gridmodule::InitializeStringGridModule();
    gridmodule::InitializeColumnGridModule();
    gridmodule::InitializeColumnGridModule();
    EXPECT_EQ(gridmodule::FocusFrameGrid(), grid) << "a repeated initialisation does nothing";
    EXPECT_EQ(gridmodule::GridEditDoneEvent(), editDone);
    EXPECT_EQ(gridmodule::DTPShiftFocusEvent(), shiftFocus);
    // The module must let go of the grid before the form destroys it, or it would keep a dangling
    // pointer.
    gridmodule::SetFocusFrameGrid(nullptr);
    // The count is compared with the starting value, as the program may have initialised the
    // module before. The four calls above raise it by two, which the two finalisations below take
    // back.
    EXPECT_EQ(gridmodule::InitCount(), started + 2);
    EXPECT_TRUE(gridmodule::HookInstalled());
    EXPECT_TRUE(gridmodule::IsClassRegistered(QStringLiteral("TLoomColumnGrid")));
    EXPECT_NE(gridmodule::GridEditDoneEvent(), gridmodule::DTPShiftFocusEvent());
    gridmodule::FinalizeStringGridModule();
    EXPECT_TRUE(gridmodule::HookInstalled());
    gridmodule::FinalizeStringGridModule();
    EXPECT_EQ(gridmodule::HookInstalled(), started > 0) << "only the last finalisation removes the hook";
}

// Undo works on real columns; with a column hidden to the left, the current
// cell lands on the display column that shows the undone cell.
TEST_F(UndoRedo, UndoWithAHiddenColumnMovesToTheDisplayColumn)
{
    Fill(6, 4);
    TLoomGridUndoRedo undo(nullptr);
    Grid->SetUndoRedo(&undo);
    Grid->HideColumn(1);
    undo.RegisterChange(4, 2, Grid->AllCells(4, 2), QStringLiteral("new"));
    Grid->SetAllCells(4, 2, QStringLiteral("new"));
    // Moves the current cell away from the changed one, so that the move made by Undo can be seen.
    Grid->SetCol(1);
    Grid->SetRow(1);
    undo.Undo();
    EXPECT_EQ(Grid->AllCells(4, 2), QStringLiteral("c4r2"));
    // With real column 1 hidden, display column 3 shows real column 4, the one that was changed.
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 2);
    undo.Redo();
    EXPECT_EQ(Grid->AllCells(4, 2), QStringLiteral("new"));
    EXPECT_EQ(Grid->Col(), 3);
}

} // namespace
