#pragma once

// A tree view on a window of a fixed client size, with helpers that send the
// window messages a user's mouse and keys produce.

#include "tree_fixture.h"

#include "controls/tree/tree_view.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <QImage>
#include <memory>

namespace tree_test {

// A string tree view whose client area is `clientWidth` x `clientHeight`
// (only a vertical scroll bar may appear; it counts in the width).
struct TViewFixture
{
    std::unique_ptr<TNodeTreeView> View;
    TNodeStringTree *Strings = nullptr;
    std::vector<PTreeNode> Top; // top-level nodes in order

    TViewFixture(int clientWidth, int clientHeight)
    {
        auto tree = std::make_unique<TNodeStringTree>(nullptr);
        Strings = tree.get();
        View = std::make_unique<TNodeTreeView>(nullptr, std::move(tree));
        Strings->ScrollBarOptions().SetScrollBars(TScrollStyle::ssVertical);
        SetClientSize(clientWidth, clientHeight);
    }
    ~TViewFixture()
    {
        View.reset();
        Application->Reset();
    }

    TBaseNodeTree &Tree() { return View->Tree(); }

    void SetClientSize(int w, int h)
    {
        // The frame is the difference between the control and its client area.
        View->SetBounds(0, 0, 400, 400);
        const int fw = View->Width() - View->ClientRect().Width() - (View->ScrollBarShown(true) ? 0 : 0);
        const int fh = View->Height() - View->ClientRect().Height();
        View->SetBounds(0, 0, w + fw, h + fh);
        View->UpdateScrollBars(false);
    }

    // `count` top-level nodes named "N0".. through OnGetText.
    void AddTopLevel(int count)
    {
        Strings->OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = QStringLiteral("N%1").arg(n->Index);
            if (t->GetNodeLevel(n) > 0)
                text = QStringLiteral("c%1").arg(n->Index);
        };
        for (int i = 0; i < count; ++i)
            Top.push_back(Tree().AddChild(nullptr));
        View->UpdateScrollBars(false);
    }

    void Key(WORD vk, TShiftState shift = {})
    {
        Qt::KeyboardModifiers mods;
        if (shift.Contains(ssShift))
            mods |= Qt::ShiftModifier;
        if (shift.Contains(ssCtrl))
            mods |= Qt::ControlModifier;
        NoteInputState(mods, Qt::NoButton);
        View->KeyStroke(vk, 0, QChar(), nullptr);
        View->KeyRelease(vk, 0, nullptr);
        NoteInputState(Qt::NoModifier, Qt::NoButton);
    }
    void KeyDownOnly(WORD vk) { View->KeyStroke(vk, 0, QChar(), nullptr); }
    void KeyUpOnly(WORD vk) { View->KeyRelease(vk, 0, nullptr); }

    void Press(int x, int y, WPARAM keys = 0) { View->Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y)); }
    void Release(int x, int y, WPARAM keys = 0) { View->Perform(WM_LBUTTONUP, keys, MAKELPARAM(x, y)); }
    void Move(int x, int y, WPARAM keys = MK_LBUTTON) { View->Perform(WM_MOUSEMOVE, keys, MAKELPARAM(x, y)); }
    void Click(int x, int y, WPARAM keys = 0)
    {
        Press(x, y, keys);
        Release(x, y, keys);
    }

    int IndexOf(PTreeNode node) const
    {
        for (size_t i = 0; i < Top.size(); ++i)
            if (Top[i] == node)
                return int(i);
        return -1;
    }
};

// The view holding the family the paint tests probe: A (expanded: a1, a2),
// B (two children, collapsed), C. Rows: A 0, a1 1, a2 2, B 3, C 4.
struct TFamilyView : TViewFixture
{
    TImageList Images{16, 16};
    PTreeNode A = nullptr, A1 = nullptr, A2 = nullptr, B = nullptr, C = nullptr;

    using TViewFixture::TViewFixture;

    void AddFamily()
    {
        AddTopLevel(3);
        A = Top[0];
        B = Top[1];
        C = Top[2];
        Tree().SetChildCount(A, 2);
        Tree().SetChildCount(B, 2);
        Tree().SetExpanded(A, true);
        A1 = Tree().GetFirstChild(A);
        A2 = Tree().GetLastChild(A);
    }

    // The family with a check box on every node and, as every node's
    // image, image 0 of a red 16 x 16 list.
    void AddCheckedFamilyWithRedImages()
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        TBitmap bitmap;
        bitmap.LoadFromImage(red);
        Images.Add(bitmap);
        Tree().SetImages(&Images);
        Tree().TreeOptions().SetMiscOptions(Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
        Tree().OnGetImageIndex = [](TBaseNodeTree *, PTreeNode, TTreeImageKind kind, TColumnIndex, bool &,
                                    TImageIndex &index) {
            if (kind == ikNormal || kind == ikSelected)
                index = 0;
        };
        AddFamily();
        for (PTreeNode n : {A, A1, A2, B, C})
            Tree().SetCheckType(n, TCheckType::ctCheckBox);
    }
};

inline TColor Pixel(const QImage &image, int x, int y)
{
    return QColorToTColor(image.pixelColor(x, y));
}

} // namespace tree_test
