// The tree's answers to window messages sent to it directly: the worker's
// state message, the tree-view queries of screen readers, font and colour
// changes, printing into a canvas and the canvas font hook.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/core/tree_messages.h"

#include "platform/grid/grid_types.h"

#include "platform/gfx/bitmap.h"

#include <QApplication>
#include <QPaintEvent>

#include <cstring>
#include <type_traits>

using namespace tree_test;

// Builds a small tree view for every case, prepares the model through f.Tree(), and then checks
// what the view reports back. For messages, Perform carries nodes, rectangles, item records and
// canvases as integers in WPARAM and LPARAM, and its result is cast back where a node is expected.
// Answers are compared with model state or with what the view computes itself, such as
// GetDisplayRect and RenderClient. The later cases call the header, font hook and scroll bar
// methods directly, or send Qt paint and key events, and read the result from the view or from
// recorded callbacks.
TEST(TreeMessages, TheStateMessageEntersAndLeavesInOneChange)
{
    TViewFixture f(200, 100);
    // Neither mask of the message names tsValidationNeeded, so it must survive; tsValidating is
    // there to be taken away.
    f.Tree().ChangeStates({tsValidating, tsValidationNeeded}, {});
    std::vector<std::pair<TNodeTreeStates, TNodeTreeStates>> changes;
    // Set after the setup call, so the change that prepared the states is not recorded.
    f.Tree().OnStateChange = [&](TBaseNodeTree *, TNodeTreeStates enter, TNodeTreeStates leave) {
        changes.emplace_back(enter, leave);
    };
    // Bits above the four known ones are ignored.
    f.View->Perform(WM_CHANGESTATE, CHANGESTATE_STOPVALIDATION | 0x100, CHANGESTATE_VALIDATING);
    // Entering and leaving must arrive in one event. Two separate events would show observers a
    // state that is neither the old nor the new one.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, TNodeTreeStates{tsStopValidation});
    EXPECT_EQ(changes[0].second, TNodeTreeStates{tsValidating});
    const TNodeTreeStates now = f.Tree().TreeStates();
    EXPECT_TRUE(now.Contains(tsStopValidation));
    EXPECT_FALSE(now.Contains(tsValidating));
    EXPECT_TRUE(now.Contains(tsValidationNeeded));
}

TEST(TreeMessages, NextItemQueries)
{
    TViewFixture f(200, 200);
    f.AddTopLevel(3);
    PTreeNode a = f.Top[0], b = f.Top[1], c = f.Top[2];
    PTreeNode b1 = f.Tree().AddChild(b);
    PTreeNode b2 = f.Tree().AddChild(b);
    // From here the visible rows are a, b, b1, b2, c. The visible-row queries depend on this: the
    // row before c is b2, although its previous sibling is b.
    f.Tree().SetExpanded(b, true);
    f.Tree().SetFocusedNode(b2);
    f.Tree().SetDropTargetNode(c);
    // The node goes in as LPARAM and the answer comes back as an integer holding a node pointer,
    // so an answer of 0 reads as nullptr.
    auto next = [&](WPARAM which, PTreeNode n) {
        return reinterpret_cast<PTreeNode>(f.View->Perform(TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(n)));
    };
    struct Row
    {
        const char *What;
        WPARAM Which;
        PTreeNode Node;
        PTreeNode Expected;
    };
    // Queries about the tree as a whole pass no node, while relative ones start from the given
    // node. A relative query without a node, or starting from the hidden root, must give null and
    // not walk on.
    const Row rows[] = {
        {"root", TVGN_ROOT, nullptr, a},
        {"next sibling", TVGN_NEXT, b1, b2},
        {"no next sibling", TVGN_NEXT, b2, nullptr},
        {"previous sibling", TVGN_PREVIOUS, b, a},
        {"parent of a child", TVGN_PARENT, b1, b},
        {"parent of a top-level node", TVGN_PARENT, a, nullptr},
        {"first child", TVGN_CHILD, b, b1},
        {"first visible", TVGN_FIRSTVISIBLE, nullptr, a},
        {"next visible goes into the children", TVGN_NEXTVISIBLE, b, b1},
        {"previous visible", TVGN_PREVIOUSVISIBLE, c, b2},
        {"drop target", TVGN_DROPHILITE, nullptr, c},
        {"focused", TVGN_CARET, nullptr, b2},
        {"last visible", TVGN_LASTVISIBLE, nullptr, c},
        {"unknown query", 11, a, nullptr},
        {"no node", TVGN_NEXT, nullptr, nullptr},
        {"the root is no item", TVGN_CHILD, f.Tree().RootNode(), nullptr},
    };
    for (const Row &row : rows)
        EXPECT_EQ(next(row.Which, row.Node), row.Expected) << row.What;
}

TEST(TreeMessages, ItemAndItemRectQueries)
{
    TViewFixture f(200, 200);
    f.AddTopLevel(2);
    PTreeNode a = f.Top[0], b = f.Top[1];
    PTreeNode b1 = f.Tree().AddChild(b);
    f.Tree().SetFocusedNode(a);
    f.Tree().SetSelected(a, true);

    // The rectangle: the node arrives in its first bytes.
    auto itemRect = [&](PTreeNode n, bool textOnly, TRect &r) {
        // Cleared before each query, so coordinates left by an earlier call cannot make the
        // comparison pass.
        r = TRect();
        // A rectangle is plain bytes (trivially copyable): the node's bytes
        // may be written over its first ones.
        static_assert(std::is_trivially_copyable_v<TRect>);
        // This has to follow the reset, which would otherwise wipe the node. The same buffer then
        // receives the answer, so the node bytes are gone after a successful call.
        std::memcpy(static_cast<void *>(&r), &n, sizeof n);
        return f.View->Perform(TVM_GETITEMRECT, textOnly ? 1 : 0, reinterpret_cast<LPARAM>(&r));
    };
    TRect r;
    EXPECT_EQ(itemRect(b, false, r), 1);
    EXPECT_EQ(r, f.View->GetDisplayRect(b, NoColumn, false));
    EXPECT_EQ(itemRect(b, true, r), 1);
    EXPECT_EQ(r, f.View->GetDisplayRect(b, NoColumn, true));
    // A hidden node has no rectangle to give, and the answer says so with 0. It is shown again
    // straight after because the later steps need b visible.
    f.Tree().SetIsVisible(b, false);
    EXPECT_EQ(itemRect(b, false, r), 0);
    f.Tree().SetIsVisible(b, true);

    // The item record.
    // Without TVIF_HANDLE the record is not read.
    TTVItemW item;
    item.mask = TVIF_CHILDREN | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = a;
    EXPECT_EQ(f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // Still zero: the refused query left the record as it was.
    EXPECT_EQ(item.stateMask, 0u);
    item.mask |= TVIF_HANDLE;
    // The same record is sent again with one more mask bit, which shows that TVIF_HANDLE alone
    // made the difference.
    EXPECT_EQ(f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(item.cChildren, 0);
    EXPECT_EQ(item.stateMask, 0xFF2Fu);
    // Focused and selected; no state image or overlay gives index -1 + 1 = 0.
    EXPECT_EQ(item.state, TVIS_FOCUSED | TVIS_SELECTED);
    EXPECT_EQ(item.iImage, -1);
    EXPECT_EQ(item.iSelectedImage, -1);

    f.Tree().SetExpanded(b, true);
    f.Tree().SetDropTargetNode(b);
    f.Tree().OnGetImageIndex = [&](TBaseNodeTree *, PTreeNode n, TTreeImageKind kind, TColumnIndex, bool &,
                                   TImageIndex &index) {
        if (n != b)
            return;
        // Four different numbers, so an image kind that lands in the wrong field of the record
        // shows up.
        index = kind == ikState ? 2 : kind == ikOverlay ? 1 : kind == ikSelected ? 7 : 5;
    };
    item = TTVItemW{};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = b;
    EXPECT_EQ(f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(item.cChildren, 1);
    // Image indexes are stored one higher, which leaves 0 free for none. State image 2 becomes 3
    // in the field from bit 12 (0x3000), and overlay 1 becomes 2 in the field from bit 8 (0x200).
    // Focus and selection are still on a, so their flags are absent here.
    EXPECT_EQ(item.state, TVIS_DROPHILITED | TVIS_EXPANDED | (3u << 12) | (2u << 8));
    EXPECT_EQ(item.iImage, 5);
    EXPECT_EQ(item.iSelectedImage, 7);

    // Text into buffers of several sizes: cut to fit, always terminated
    // inside; a buffer without room writes nothing at all.
    struct Row
    {
        int Capacity;
        QString Expected;
    };
    for (const Row &row : {Row{8, "N1"}, Row{2, "N"}, Row{1, ""}, Row{0, "untouched"}}) {
        std::array<QChar, 12> buffer;
        // Every slot starts as a guard character, so any write outside the allowed room can be
        // seen.
        buffer.fill(QChar('#'));
        TTVItemW text;
        text.mask = TVIF_HANDLE | TVIF_TEXT;
        text.hItem = b;
        // The buffer handed over starts one slot in, which leaves buffer[0] as a guard in front of
        // it.
        text.pszText = buffer.data() + 1;
        text.cchTextMax = row.Capacity;
        EXPECT_EQ(f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&text)), 1);
        EXPECT_EQ(buffer[0], QChar('#')) << row.Capacity;
        // No terminator is written here, so reading the buffer as a string would run on past its
        // end. The guard check replaces the string check.
        if (row.Capacity == 0) {
            EXPECT_EQ(buffer[1], QChar('#'));
            continue;
        }
        EXPECT_EQ(QString(buffer.data() + 1), row.Expected) << row.Capacity;
        // The first slot after the allowed room. For a capacity of 8 the text may use slots 1 to
        // 8, so slot 9 must still hold the guard.
        EXPECT_EQ(buffer[size_t(row.Capacity) + 1], QChar('#')) << row.Capacity;
    }
    // A child's text is its own.
    std::array<QChar, 8> childText{};
    TTVItemW child;
    child.mask = TVIF_HANDLE | TVIF_TEXT;
    child.hItem = b1;
    child.pszText = childText.data();
    child.cchTextMax = 8;
    f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&child));
    EXPECT_EQ(QString(childText.data()), "c0");
    // Another tree's node is no item of this one.
    TBaseNodeTree other(nullptr);
    // The pointer is a real node, so a null check would not catch it; the view has to find out
    // which tree the node belongs to.
    child.hItem = other.AddChild(nullptr);
    EXPECT_EQ(f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&child)), 0);

    // Copying marks the copied node for the cut-or-copy state.
    f.View->Perform(WM_COPY, 0, 0);
    // The record is emptied so that no bit from an earlier answer remains. Node a has been
    // selected since the start, so it is what the copy took.
    item = TTVItemW{};
    item.mask = TVIF_HANDLE | TVIF_STATE;
    item.hItem = a;
    f.View->Perform(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_TRUE(item.state & TVIS_CUT);
}

TEST(TreeMessages, SimpleAnswers)
{
    TViewFixture f(200, 100);
    // A nonzero answer tells Windows that the background needs no further erasing.
    EXPECT_EQ(f.View->Perform(WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(f.View->Perform(CM_DENYSUBCLASSING, 0, 0), 1);
    EXPECT_EQ(f.View->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    f.Tree().SetWantTabs(true);
    // The tab flag joins the two others instead of replacing them, and the change takes effect at
    // the next query.
    EXPECT_EQ(f.View->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
}

TEST(TreeMessages, AFontChangeScalesTheNodeHeightOnlyWhenAsked)
{
    for (bool scale : {false, true}) {
        TViewFixture f(200, 100);
        TTreeAutoOptions options = f.Tree().TreeOptions().AutoOptions();
        if (scale)
            options.Include(toAutoChangeScale);
        else
            options.Exclude(toAutoChangeScale);
        f.Tree().TreeOptions().SetAutoOptions(options);
        f.View->Font()->SetSize(40);
        TBitmap probe(1, 1);
        probe.Canvas()->SetFont(*f.View->Font());
        // The expected height is measured on a separate canvas with the same font, since the pixel
        // height depends on the fonts of the machine.
        const int tg = probe.Canvas()->TextHeight(QStringLiteral("Tg"));
        // If the large font were not taller than the default 18, the scaled and the unscaled case
        // could not be told apart.
        ASSERT_GT(tg, 18);
        EXPECT_EQ(int(f.Tree().DefaultNodeHeight()), scale ? tg : 18) << scale;
        // A smaller font never lowers it.
        f.View->Font()->SetSize(6);
        EXPECT_EQ(int(f.Tree().DefaultNodeHeight()), scale ? tg : 18) << scale;
    }
}

TEST(TreeMessages, PrintClientPaintsWhatTheWindowShows)
{
    TViewFixture f(160, 90);
    f.AddTopLevel(8);
    f.Tree().SetFocusedNode(f.Top[1]);
    f.Tree().SetSelected(f.Top[1], true);
    const QImage shown = f.View->RenderClient();
    TBitmap bitmap(shown.width(), shown.height()); // the scroll bar takes some of the width
    bitmap.Canvas()->SetFont(*f.View->Font());
    f.View->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Canvas()), 0);
    // Qt counts images of different pixel formats as unequal, so the bitmap is converted before
    // the comparison.
    EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_RGB32), shown);
    // With PRF_CHECKVISIBLE a hidden tree paints nothing.
    f.View->SetVisible(false);
    TBitmap blank(160, 90);
    // Lime acts as a marker: the pixel read below keeps this colour as long as nothing is painted
    // over it.
    blank.Canvas()->Brush()->SetColor(clLime);
    blank.Canvas()->FillRect(TRect(0, 0, 160, 90));
    f.View->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(blank.Canvas()), PRF_CHECKVISIBLE);
    EXPECT_EQ(Pixel(blank.Image(), 20, 5), clLime);
}

TEST(TreeMessages, HeaderRectAndCanvasFontHook)
{
    TViewFixture f(200, 100);
    f.View->UpdateHeaderRect();
    EXPECT_EQ(f.View->HeaderRect().Height(), 0);
    // Adds hoVisible to the present options. Assigning a set with that flag alone would drop the
    // others.
    f.View->Header().SetOptions(f.View->Header().Options() + TTreeHeaderOptions{hoVisible});
    f.View->UpdateHeaderRect();
    EXPECT_EQ(f.View->HeaderRect().Height(), f.View->Header().Height());
    EXPECT_EQ(f.View->HeaderRect().Top, f.View->HeaderRect().Left);

    TBitmap bitmap(10, 10);
    TCanvas &canvas = *bitmap.Canvas();
    int earlier = 0;
    // Installed before the hook, so the hook must keep this handler and pass each change on to it.
    canvas.Font()->OnChange = [&] { ++earlier; };
    f.View->HookFontChange(canvas);
    f.View->HookFontChange(canvas); // hooked once only
    EXPECT_FALSE(f.View->FontChanged());
    canvas.Font()->SetSize(20);
    EXPECT_TRUE(f.View->FontChanged());
    EXPECT_EQ(earlier, 1); // the handler from before still hears it
    // The flag stays set until it is cleared, so without this line the check after unhooking would
    // see the earlier change.
    f.View->SetFontChanged(false);
    f.View->UnhookFontChange(canvas);
    canvas.Font()->SetSize(22);
    EXPECT_FALSE(f.View->FontChanged());
    // The size change after unhooking reaches the first handler again, which brings its count from
    // 1 to 2.
    EXPECT_EQ(earlier, 2);
}

TEST(TreeMessages, ShowingAndHidingAScrollBarIsReported)
{
    TViewFixture f(200, 100);
    std::vector<std::pair<int, bool>> reports;
    f.View->OnShowScrollBar = [&](TNodeTreeView *, int bar, bool show) { reports.emplace_back(bar, show); };
    f.AddTopLevel(3); // fits: no bar
    EXPECT_TRUE(reports.empty());
    for (int i = 0; i < 10; ++i)
        f.Tree().AddChild(nullptr);
    // Thirteen rows of 18 make 234 pixels, more than the 100 of the view, while the first three
    // needed 54.
    f.View->UpdateScrollBars(false);
    f.View->UpdateScrollBars(false); // no change, no report
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{SB_VERT, true}}));
    f.Tree().Clear();
    f.View->UpdateScrollBars(false);
    EXPECT_EQ(reports.back(), std::make_pair(int(SB_VERT), false));
}

TEST(TreeMessages, PaintKeepsItsUpdateRectAndTabFocusesANode)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(4);
    QPaintEvent paint(QRect(10, 18, 50, 36));
    QApplication::sendEvent(f.View->ClientWidget(), &paint);
    // QRect takes a width and a height, TRect a right and a bottom edge: 10 + 50 = 60 and 18 + 36
    // = 54.
    EXPECT_EQ(f.View->UpdateRect(), TRect(10, 18, 60, 54));

    // Tab's release focuses a node when none is: the first selected one,
    // else the first visible one.
    ASSERT_EQ(f.Tree().FocusedNode(), nullptr);
    f.KeyUpOnly(VK_TAB);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[0]);
    // Focus must be empty again, as the release acts when no node has it. The selected third node
    // then wins over the first visible one.
    f.Tree().SetFocusedNode(nullptr);
    f.Tree().SetSelected(f.Top[2], true);
    f.KeyUpOnly(VK_TAB);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]);
}
