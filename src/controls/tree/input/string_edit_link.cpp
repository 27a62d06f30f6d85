// TStringEditLink and its edit control.

#include "controls/tree/input/string_edit_link.h"

#include "controls/tree/string_tree.h"

#include "platform/ui/application.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

// The edit control: keys and focus loss end the edit through the tree.
class TTreeEdit : public QLineEdit
{
public:
    TTreeEdit(TStringEditLink *link, QWidget *parent) : QLineEdit(parent), FLink(link)
    {
        setFrame(true);
        // Sized by the link: the text row sets the height.
        setGeometry(0, 0, 0, 0);
        hide();
        // Every change of the text the user sees fits the editor to it (the
        // text given while the edit is prepared, still hidden, does not).
        connect(this, &QLineEdit::textChanged, this, [this] {
            if (FLink && !isHidden())
                GuardedCall(FLink->FTree, [this] { FLink->AdjustEditSize(); });
        });
    }
    // The link is gone: keys and focus no longer reach a tree.
    void Unlink() { FLink = nullptr; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        TNodeTreeView *tree = FLink ? FLink->FTree : nullptr;
        if (!tree) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            GuardedCall(tree, [tree] {
                tree->FinishEditing();
                if (tree->CanFocus())
                    tree->SetFocus();
            });
            return;
        case Qt::Key_Escape:
            GuardedCall(tree, [tree] {
                tree->CancelEditing();
                if (tree->CanFocus())
                    tree->SetFocus();
            });
            return;
        case Qt::Key_Tab: {
            // The edit moves on: this one ends and the next visible node is
            // edited when the tree lets it be. The link and this control go
            // with the end of the edit, so nothing of them is used after it.
            PTreeNode node = FLink->FNode;
            GuardedCall(tree, [tree, node] {
                TBaseNodeTree &t = tree->Tree();
                if (!tree->IsEditing() || !t.IsNodeOf(node))
                    return;
                tree->InvalidateNode(node);
                PTreeNode next = t.GetNextVisible(node, true);
                if (!tree->EndEditNode())
                    return;
                if (next && t.IsNodeOf(next)) {
                    t.SetFocusedNode(next);
                    if (t.FocusedNode() == next && tree->CanEdit(next, t.FocusedColumn()))
                        tree->BeginEditing();
                }
                // Without a new editor the keys go back to the tree.
                if (!tree->IsEditing() && tree->CanFocus())
                    tree->SetFocus();
            });
            return;
        }
        case Qt::Key_Backtab:
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The editor keeps its arrows: they never reach the tree. A
            // single-line node has no line to go up or down to, so Up and
            // Down move the caret as Left and Right do.
            const bool multiLine = tree->Tree().IsNodeOf(FLink->FNode) && tree->Tree().MultiLine(FLink->FNode);
            if (!multiLine) {
                QKeyEvent sideways(e->type(), e->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right, e->modifiers(),
                                   e->nativeScanCode(), e->nativeVirtualKey(), e->nativeModifiers(), QString(),
                                   e->isAutoRepeat(), ushort(e->count()));
                QLineEdit::keyPressEvent(&sideways);
            } else {
                QLineEdit::keyPressEvent(e);
            }
            e->accept();
            return;
        }
        default:
            QLineEdit::keyPressEvent(e);
        }
    }

    // Tab belongs to the edit (keyPressEvent), not to the focus chain.
    bool focusNextPrevChild(bool next) override { return FLink ? false : QLineEdit::focusNextPrevChild(next); }

    void focusOutEvent(QFocusEvent *e) override
    {
        QLineEdit::focusOutEvent(e);
        TNodeTreeView *tree = FLink && !FLink->FStopping ? FLink->FTree : nullptr;
        if (!tree)
            return;
        auto *strings = dynamic_cast<TCustomNodeStringTree *>(&tree->Tree());
        const bool accept = strings && strings->TreeOptions().StringOptions().Contains(toAutoAcceptEditChange);
        GuardedCall(tree, [tree, accept] {
            if (accept)
                tree->EndEditNode();
            else
                tree->CancelEditNode();
        });
    }

private:
    TStringEditLink *FLink;
};

TStringEditLink::~TStringEditLink()
{
    if (FEdit) {
        FEdit->Unlink();
        FEdit->hide();
        // Released later: this may run inside one of the edit's own handlers.
        FEdit->deleteLater();
    }
}

QWidget *TStringEditLink::Edit() const
{
    return FEdit.data();
}

bool TStringEditLink::PrepareEdit(TNodeTreeView *Tree, PTreeNode Node, TColumnIndex Column)
{
    auto *strings = Tree ? dynamic_cast<TCustomNodeStringTree *>(&Tree->Tree()) : nullptr;
    if (!strings || !Node)
        return false;
    FTree = Tree;
    FNode = Node;
    FColumn = Column;
    if (!FEdit)
        FEdit = new TTreeEdit(this, Tree->ClientWidget());
    FTextBounds = Tree->GetDisplayRect(Node, Column, true, true);
    FEdit->setFont(Tree->ClientWidget()->font());
    // The cell's alignment, read as the cell reads.
    const bool column = Tree->UseColumns() && Tree->Header().Columns()->IsValidColumn(Column);
    FAlignment = column ? Tree->Header().Columns()->Items(Column)->Alignment() : taLeftJustify;
    if (Tree->CellBiDiMode(column ? Column : NoColumn) != bdLeftToRight && FAlignment != taCenter)
        FAlignment = FAlignment == taLeftJustify ? taRightJustify : taLeftJustify;
    FEdit->setText(strings->GetText(Node, Column));
    FEdit->setModified(false);
    return true;
}

bool TStringEditLink::BeginEdit()
{
    if (FStopping || !FEdit)
        return false;
    FEdit->show();
    FEdit->selectAll();
    FEdit->setFocus(Qt::OtherFocusReason);
    AdjustEditSize();
    return true;
}

void TStringEditLink::AdjustEditSize()
{
    if (FStopping || !FEdit || !FTree || !FTree->Tree().IsNodeOf(FNode) || FTree->Tree().MultiLine(FNode) ||
        FTree->Tree().TreeOptions().MiscOptions().Contains(toGridExtensions))
        return;
    const QFontMetrics metrics(FEdit->font());
    const QString text = FEdit->text() + QStringLiteral("yG");
    const int margin = FTree->Tree().TextMargin();
    const int width = metrics.horizontalAdvance(text) + 2 * margin;
    const int height = metrics.height() + 2 * margin;
    const QRect g = FEdit->geometry();
    const int newHeight = std::max(g.height(), height);
    // A narrower editor leaves what it covered to be painted again.
    if (width < g.width())
        FTree->Invalidate();
    TRect r(g.left(), g.top(), g.left() + width, g.top() + newHeight);
    if (FAlignment == taRightJustify) {
        r.Right = g.left() + g.width();
        r.Left = r.Right - width;
    }
    SetBounds(r);
}

bool TStringEditLink::CancelEdit()
{
    if (FStopping)
        return false;
    FStopping = true;
    if (FEdit)
        FEdit->hide();
    return true;
}

bool TStringEditLink::EndEdit()
{
    if (FStopping)
        return false;
    FStopping = true;
    if (FEdit && FEdit->isModified() && FTree && FTree->Tree().IsNodeOf(FNode)) {
        auto *strings = dynamic_cast<TCustomNodeStringTree *>(&FTree->Tree());
        try {
            if (strings)
                strings->SetText(FNode, FColumn, FEdit->text());
        } catch (...) {
            FStopping = false;
            throw;
        }
    }
    if (FEdit)
        FEdit->hide();
    return true;
}

TRect TStringEditLink::GetBounds()
{
    if (!FEdit)
        return TRect();
    const QRect g = FEdit->geometry();
    return TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void TStringEditLink::ProcessMessage(TMessage &Message)
{
    (void)Message;
}

void TStringEditLink::SetBounds(const TRect &R)
{
    if (FStopping || !FEdit || !FTree)
        return;
    TRect r = R;
    if (r.Left < 0)
        r.Left = 0;
    if (r.Width() < 30) {
        if (FAlignment == taRightJustify)
            r.Left = r.Right - 30;
        else
            r.Right = r.Left + 30;
    }
    const int clientWidth = FTree->ClientRect().Width();
    if (r.Right > clientWidth)
        r.Right = clientWidth;
    FEdit->setGeometry(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}
