// Events of a tree view with a header: advanced owner draw of header cells,
// cancelling an auto-fit, measuring a column's widest content, a double
// click in a column and the program's own expand buttons; the program's own
// formats and data objects for drags and the clipboard.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_clipboard.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace tree_test;

namespace {

// Three columns of 80 pixels with captions, the header shown, 5 nodes.
struct THeaderTree : TViewFixture
{
    THeaderTree() : TViewFixture(300, 150)
    {
        TTreeHeader &h = View->Header();
        for (const char *caption : {"One", "Two", "Three"}) {
            TNodeTreeColumn *c = h.Columns()->Add();
            c->SetWidth(80);
            c->SetText(QString::fromLatin1(caption));
        }
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
            text = QStringLiteral("row %1 column %2 with some width").arg(n->Index).arg(c);
        };
        for (int i = 0; i < 5; ++i)
            Top.push_back(Tree().AddChild(nullptr));
        View->UpdateScrollBars(false);
    }
    TTreeHeader &Header() { return View->Header(); }
};

int HeaderColorCount(const QImage &img, const QRect &r, QColor color)
{
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            if (img.pixelColor(x, y).rgb() == color.rgb())
                ++n;
    return n;
}

} // namespace

TEST(TreeHeaderAdvancedDraw, TheProgramDrawsTheElementsItAsksFor)
{
    THeaderTree f;
    TTreeHeader &h = f.Header();
    const QImage plain = f.View->RenderHeader();
    std::vector<std::pair<TColumnIndex, THeaderPaintElements>> drawn;
    h.OnHeaderDrawQueryElements = [](TTreeHeader *, THeaderPaintInfo &info, THeaderPaintElements &elements) {
        if (!info.Column)
            elements.Include(hpeBackground); // the strip behind the columns
        else if (info.Column->Index() == 1)
            elements = THeaderPaintElements{hpeBackground, hpeText};
    };
    h.OnAdvancedHeaderDraw = [&](TTreeHeader *, THeaderPaintInfo &info, THeaderPaintElements elements) {
        drawn.emplace_back(info.Column ? info.Column->Index() : NoColumn, elements);
        TCanvas &c = *info.TargetCanvas;
        c.Brush()->SetStyle(bsSolid);
        if (elements.Contains(hpeText)) {
            c.Brush()->SetColor(TColor(0x00FF00)); // green where the caption goes
            c.FillRect(info.TextRectangle);
        } else {
            c.Brush()->SetColor(TColor(0xFF00FF)); // magenta backgrounds
            c.FillRect(info.PaintRectangle);
        }
    };
    // Without hoOwnerDraw the events are not used.
    EXPECT_EQ(f.View->RenderHeader(), plain);
    EXPECT_TRUE(drawn.empty());

    h.SetOptions(h.Options() + TTreeHeaderOptions{hoOwnerDraw});
    const QImage img = f.View->RenderHeader();
    const int height = img.height();
    // The strip right of the columns: the program's background.
    EXPECT_EQ(img.pixelColor(270, height / 2), QColor(255, 0, 255));
    // Column 1: its background and its caption area are the program's; the
    // caption itself is not drawn over them.
    EXPECT_GT(HeaderColorCount(img, QRect(80, 0, 80, height), QColor(255, 0, 255)), 50);
    EXPECT_GT(HeaderColorCount(img, QRect(80, 0, 80, height), QColor(0, 255, 0)), 50);
    EXPECT_EQ(HeaderColorCount(img, QRect(80, 0, 80, height), QColor(0, 0, 0)), 0);
    // Columns 0 and 2 keep the header's own drawing.
    EXPECT_EQ(img.copy(2, 2, 76, height - 4), plain.copy(2, 2, 76, height - 4));
    EXPECT_EQ(img.copy(162, 2, 76, height - 4), plain.copy(162, 2, 76, height - 4));
    // The background first, the caption after the header drew the rest.
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], std::make_pair(TColumnIndex(NoColumn), THeaderPaintElements{hpeBackground}));
    EXPECT_EQ(drawn[1], std::make_pair(TColumnIndex(1), THeaderPaintElements{hpeBackground}));
    EXPECT_EQ(drawn[2], std::make_pair(TColumnIndex(1), THeaderPaintElements{hpeText}));
}

TEST(TreeHeaderAutoFit, CancellingTheOperationStopsTheRemainingColumns)
{
    THeaderTree f;
    TTreeHeader &h = f.Header();
    std::vector<TTreeOperationKind> started;
    f.Tree().OnStartOperation = [&](TBaseNodeTree *, TTreeOperationKind kind) { started.push_back(kind); };
    h.OnAfterAutoFitColumn = [&](TTreeHeader *, TColumnIndex column) {
        if (column == 0)
            f.Tree().CancelOperation();
    };
    h.AutoFitColumns(false, smaNoColumn);
    EXPECT_NE(h.Columns()->Items(0)->Width(), 80) << "the first column was fitted";
    EXPECT_EQ(h.Columns()->Items(1)->Width(), 80);
    EXPECT_EQ(h.Columns()->Items(2)->Width(), 80);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), okAutoFitColumns);
    EXPECT_EQ(f.Tree().OperationCount(), 0u);

    // Not cancelled: every column is fitted.
    h.OnAfterAutoFitColumn = nullptr;
    h.AutoFitColumns(false, smaNoColumn);
    EXPECT_EQ(h.Columns()->Items(1)->Width(), f.View->GetMaxColumnWidth(1));
    EXPECT_EQ(h.Columns()->Items(2)->Width(), f.View->GetMaxColumnWidth(2));
}

TEST(TreeHeaderAutoFit, MaxColumnWidthEventsBracketTheMeasuring)
{
    THeaderTree f;
    TTreeHeader &h = f.Header();
    const int measured = f.View->GetMaxColumnWidth(1);
    EXPECT_GT(measured, 80);
    std::vector<QString> log;
    h.OnBeforeGetMaxColumnWidth = [&](TTreeHeader *, TColumnIndex column, bool &smart) {
        log.push_back(QStringLiteral("before %1 %2").arg(column).arg(smart));
        smart = true; // only the rows in view
    };
    h.OnAfterGetMaxColumnWidth = [&](TTreeHeader *, TColumnIndex column, int &width) {
        log.push_back(QStringLiteral("after %1 %2").arg(column).arg(width == measured));
        width = 123;
    };
    EXPECT_EQ(f.View->GetMaxColumnWidth(1, false), 123);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("before 1 0"), QStringLiteral("after 1 1")}));
    // The auto-fit takes the handler's word.
    h.AutoFitColumns(false, smaNoColumn);
    EXPECT_EQ(h.Columns()->Items(2)->Width(), 123);
}

TEST(TreeViewEvents, DoubleClickInAColumnAndTheProgramsExpandButtons)
{
    THeaderTree f;
    std::vector<TColumnIndex> clicked;
    f.View->OnColumnDblClick = [&](TNodeTreeView *, TColumnIndex column, TShiftState) { clicked.push_back(column); };
    f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 5));
    f.View->Perform(WM_LBUTTONUP, 0, MAKELPARAM(100, 5));
    f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 5));
    f.View->Perform(WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(clicked, (std::vector<TColumnIndex>{1, 2}));

    // Buttons of the program's own drawing and size.
    int calls = 0;
    f.View->OnPrepareButtonBitmaps = [&](TNodeTreeView *, TBitmap *plus, TBitmap *, TBitmap *, TBitmap *minus,
                                         TBitmap *, TBitmap *, TSize &size) {
        ++calls;
        EXPECT_EQ(size.cx, 9);
        EXPECT_EQ(size.cy, 9);
        EXPECT_EQ(plus->Width(), 9);
        (void)minus;
        size = TSize{11, 13};
    };
    f.View->BuildButtonBitmaps(true, false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.View->PlusBM().Width(), 11);
    EXPECT_EQ(f.View->MinusBM().Height(), 13);
}

TEST(TreeDataObjects, TheProgramsFormatsAndItsOwnDataObject)
{
    TNodeStringTree tree(nullptr);
    tree.OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = QStringLiteral("Meter %1").arg(n->Index);
    };
    PTreeNode a = tree.AddChild(nullptr);
    tree.AddChild(nullptr);
    tree.AddToSelection(a);
    tree.OnGetUserClipboardFormats = [](TBaseNodeTree *, QStringList &formats) {
        formats << QStringLiteral("application/x-meter-list") << QStringLiteral("application/x-refused");
    };
    std::vector<bool> forClipboard;
    tree.OnRenderOLEData = [&](TBaseNodeTree *sender, const QString &format, QByteArray &data, bool clipboard,
                               bool &rendered) {
        forClipboard.push_back(clipboard);
        if (format != QLatin1String("application/x-meter-list"))
            return; // left out
        data = QByteArray::number(sender->SelectedCount()) + " meter";
        rendered = true;
    };
    std::unique_ptr<QMimeData> data(tree.DataObjectFor(false));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("application/x-meter-list")), QByteArray("1 meter"));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("application/x-refused")));
    EXPECT_TRUE(data->hasFormat(tree_clipboard::NativeMime)) << "the tree's own formats stay";
    EXPECT_EQ(forClipboard, (std::vector<bool>{false, false}));

    // The clipboard gets them too.
    tree.CopyToClipboard();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->data(QStringLiteral("application/x-meter-list")), QByteArray("1 meter"));
    EXPECT_TRUE(forClipboard.back());

    // A data object of the program's own replaces the tree's.
    tree.OnCreateDataObject = [](TBaseNodeTree *, QMimeData *&object) {
        object = new QMimeData;
        object->setText(QStringLiteral("own"));
    };
    data.reset(tree.DataObjectFor(true));
    EXPECT_EQ(data->text(), QStringLiteral("own"));
    EXPECT_FALSE(data->hasFormat(tree_clipboard::NativeMime));
}

TEST(TreeRightToLeft, ColumnsStandMirroredAndAreHitThere)
{
    THeaderTree f;
    TTreeAutoOptions ao = f.Tree().TreeOptions().AutoOptions();
    f.Tree().TreeOptions().SetAutoOptions(ao + TTreeAutoOptions{toAutoBidiColumnOrdering});
    TNodeTreeColumns &cols = *f.Header().Columns();
    f.View->SetBiDiMode(bdRightToLeft);
    // The first column stands at the right, the last at the left; the
    // columns (240 wide) stand at the window's right edge (300).
    EXPECT_EQ(cols.Items(2)->Position(), 0u);
    EXPECT_EQ(cols.Items(0)->Position(), 2u);
    EXPECT_EQ(cols.Items(2)->Left(), 60);
    EXPECT_EQ(cols.Items(0)->Left(), 220);
    EXPECT_TRUE(cols.Items(1)->UseRightToLeftReading());
    THitInfo hit;
    f.View->GetHitTestInfoAt(80, 9, true, hit);
    EXPECT_EQ(hit.HitColumn, 2);
    f.View->GetHitTestInfoAt(280, 9, true, hit);
    EXPECT_EQ(hit.HitColumn, 0);
    // The room left of them is no column, in the rows and in the header.
    f.View->GetHitTestInfoAt(20, 9, true, hit);
    EXPECT_EQ(hit.HitNode, nullptr);
    EXPECT_TRUE(hit.HitPositions.Contains(hiNowhere));
    EXPECT_EQ(cols.ColumnFromPosition(TPoint(20, f.Header().Height() / 2), true), InvalidColumn);
    EXPECT_EQ(cols.ColumnFromPosition(TPoint(80, f.Header().Height() / 2), true), 2);
    // The header and the rows paint them there: the header's left room is
    // plain, the cell borders stand at 60, 140 and 220.
    const QImage strip = f.View->RenderHeader();
    EXPECT_EQ(strip.pixel(10, strip.height() / 2), strip.pixel(30, strip.height() / 2));
    // The exports write what the window shows, read right to left.
    const QString html = f.Strings->ContentToHTML(tstAll);
    const qsizetype three = html.indexOf(QStringLiteral(">Three</th>"));
    const qsizetype one = html.indexOf(QStringLiteral(">One</th>"));
    ASSERT_GE(three, 0);
    EXPECT_LT(three, one);
    EXPECT_TRUE(html.contains(QStringLiteral("align=right dir=\"rtl\"")));

    // Back to left-to-right: the first column at the left again.
    f.View->SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(cols.Items(0)->Left(), 0);
    EXPECT_FALSE(cols.Items(1)->UseRightToLeftReading());
}
