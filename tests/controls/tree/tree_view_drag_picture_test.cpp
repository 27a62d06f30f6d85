// The picture a node drag shows: the selected rows only, taken from a
// rectangle of DragWidth x DragHeight around the pointer, only the main
// column with diMainColumnOnly, and see-through wherever the tree shows its
// background. Checked on what the picture's window shows over a screen that
// is all green.

#include "tree_view_fixture.h"

#include "controls/tree/exchange/tree_drag_image.h"
#include "controls/tree/string_tree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace tree_test;

namespace {

constexpr TColor SelectionBlue = TColor(0x00FF8000);

void SendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void ClickAt(TNodeTreeView &view, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *w = view.ClientWidget();
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::processEvents();
}

bool IsGreen(const QImage &img, int x, int y)
{
    return (img.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
}

bool IsSelection(const QImage &img, int x, int y)
{
    return ColorToRGB(Pixel(img, x, y)) == ColorToRGB(SelectionBlue);
}

int Count(const QImage &img, const QRect &r, bool (*test)(const QImage &, int, int))
{
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            n += test(img, x, y) ? 1 : 0;
    return n;
}

// Eight rows "N0".."N7" of 18, multi-selection, a 120 x 90 picture shown
// opaque without fading; the screen under it reads green.
struct TDragPictureFixture : TViewFixture
{
    std::function<QImage(const QRect &)> SavedGrab = TTreeDragImage::GrabScreen;
    TDragPictureFixture() : TViewFixture(240, 160)
    {
        AddTopLevel(8);
        Tree().TreeOptions().SetSelectionOptions(Tree().TreeOptions().SelectionOptions() +
                                                 TTreeSelectionOptions{toMultiSelect});
        Tree().Colors().StoreColor(TTreeColorIndex::FocusedSelectionColor, SelectionBlue);
        Tree().Colors().StoreColor(TTreeColorIndex::UnfocusedSelectionColor, SelectionBlue);
        Tree().Colors().StoreColor(TTreeColorIndex::FocusedSelectionBorderColor, SelectionBlue);
        Tree().Colors().StoreColor(TTreeColorIndex::UnfocusedSelectionBorderColor, SelectionBlue);
        Tree().SetDragWidth(120);
        Tree().SetDragHeight(90);
        TTreeDragImage::GrabScreen = [](const QRect &r) {
            QImage green(r.size(), QImage::Format_RGB32);
            green.fill(QColor(0, 255, 0));
            return green;
        };
        TTreeDragImage &picture = View->DragImageObject();
        picture.SetTransparency(255);
        picture.SetFade(false);
    }
    ~TDragPictureFixture()
    {
        View->DragImageObject().EndDrag();
        TTreeDragImage::GrabScreen = SavedGrab;
    }
    // Selects rows 1 and 3 as a user does: a click, then a Ctrl click.
    void SelectRowsOneAndThree()
    {
        ClickAt(*View, QPoint(30, 18 + 9));
        ClickAt(*View, QPoint(30, 3 * 18 + 9), Qt::ControlModifier);
        ASSERT_TRUE(Tree().Selected(Top[1]));
        ASSERT_TRUE(Tree().Selected(Top[3]));
        ASSERT_FALSE(Tree().Selected(Top[2]));
    }
    QImage Shown(TPoint hotSpot)
    {
        View->DragImageObject().EndDrag();
        View->PrepareDragImage(hotSpot, nullptr);
        TTreeDragImage &picture = View->DragImageObject();
        if (!picture.States().Contains(disPrepared))
            return QImage();
        picture.ShowDragImage();
        return picture.AlphaImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST(TreeDragPicture, ShowsTheSelectedRowsAroundThePointerAndNotTheRowsBetween)
{
    TDragPictureFixture f;
    f.SelectRowsOneAndThree();
    // The pointer at (70, 50): the picture covers client (10, 5) to (130, 95).
    const QImage shown = f.Shown(TPoint(70, 50));
    ASSERT_EQ(shown.size(), QSize(120, 90));
    EXPECT_EQ(f.View->DragImageObject().ImagePosition(),
              TPoint(f.View->ClientWidget()->mapToGlobal(QPoint(10, 5)).x(),
                     f.View->ClientWidget()->mapToGlobal(QPoint(10, 5)).y()));
    // Rows in the picture: row 0 ends at y 12, row 1 is 13..30, row 2 31..48,
    // row 3 49..66, row 4 67..84.
    EXPECT_GT(Count(shown, QRect(0, 13, 120, 18), IsSelection), 100) << "row 1 is dragged";
    EXPECT_GT(Count(shown, QRect(0, 49, 120, 18), IsSelection), 100) << "row 3 is dragged";
    for (const auto &[top, what] : {std::pair{0, "row 0"}, std::pair{31, "row 2, between them"},
                                    std::pair{67, "rows below"}}) {
        const QRect band(0, top, 120, top == 0 ? 13 : 18);
        EXPECT_EQ(Count(shown, band, IsGreen), band.width() * band.height()) << what << " shows what lies below";
    }
}

TEST(TreeDragPicture, APointerNearTheTopLeftKeepsTheRowsInPlace)
{
    TDragPictureFixture f;
    f.SelectRowsOneAndThree();
    // The pointer at (20, 9): the picture starts 40 left of and 36 above the
    // tree, which it does not paint; row 1 stands at picture y 54..71.
    const QImage shown = f.Shown(TPoint(20, 9));
    ASSERT_EQ(shown.size(), QSize(120, 90));
    EXPECT_EQ(Count(shown, QRect(0, 0, 120, 54), IsSelection), 0);
    EXPECT_EQ(Count(shown, QRect(0, 0, 40 + 22, 90), IsSelection), 0) << "no label left of its place";
    EXPECT_GT(Count(shown, QRect(0, 54, 120, 18), IsSelection), 100);
    EXPECT_EQ(Count(shown, QRect(0, 72, 120, 18), IsSelection), 0) << "row 2 is not dragged";
}

TEST(TreeDragPicture, MainColumnOnlyLeavesTheOtherColumnsOut)
{
    TDragPictureFixture f;
    TTreeHeader &h = f.View->Header();
    for (int w : {100, 100})
        h.Columns()->Add()->SetWidth(w);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    f.Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
        text = QStringLiteral("r%1 c%2").arg(n->Index).arg(c);
    };
    f.Tree().SetDragWidth(200);
    f.Tree().TreeOptions().SetSelectionOptions(f.Tree().TreeOptions().SelectionOptions() +
                                               TTreeSelectionOptions{toExtendedFocus});
    // A click in column 1 selects row 2 and focuses that column, where the
    // selection then shows.
    ClickAt(*f.View, QPoint(130, 2 * 18 + 9));
    ASSERT_TRUE(f.Tree().Selected(f.Top[2]));
    ASSERT_EQ(f.Tree().FocusedColumn(), 1);
    // The picture spans client x 0..199 and y 0..89.
    {
        const QImage whole = f.Shown(TPoint(100, 45));
        EXPECT_GT(Count(whole, QRect(100, 36, 100, 18), IsSelection), 50);
        EXPECT_LT(Count(whole, QRect(0, 36, 100, 18), IsGreen), 100 * 18) << "column 0's text";
    }
    f.Tree().SetDragImageKind(TTreeDragImageKind::diMainColumnOnly);
    {
        const QImage main = f.Shown(TPoint(100, 45));
        EXPECT_EQ(Count(main, QRect(100, 36, 100, 18), IsGreen), 100 * 18) << "column 1 left out";
        EXPECT_LT(Count(main, QRect(0, 36, 100, 18), IsGreen), 100 * 18) << "column 0's text";
    }
    f.Tree().SetDragImageKind(TTreeDragImageKind::diNoImage);
    EXPECT_TRUE(f.Shown(TPoint(100, 45)).isNull());
}
