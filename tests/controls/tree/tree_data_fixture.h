#pragma once

// A string tree whose nodes carry a number in their user data: the text is
// that number, a new text sets it, and the node records save and load it.
// Sorting, stream and move tests build their trees from it.

#include "tree_fixture.h"

#include "controls/tree/exchange/tree_stream.h"
#include "platform/rtl/streams.h"

#include <QStringList>
#include <vector>

namespace tree_test {

class TNumberTree : public TNodeStringTree
{
public:
    explicit TNumberTree(bool saveData = true) : TNodeStringTree(nullptr)
    {
        SetNodeDataSize(4);
        OnGetText = [](TBaseNodeTree *sender, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
            if (type == ttNormal)
                text = QString::number(*sender->GetNodeData<int>(node));
        };
        OnNewText = [](TBaseNodeTree *sender, PTreeNode node, TColumnIndex, const QString &text) {
            *sender->GetNodeData<int>(node) = text.toInt();
        };
        if (saveData) {
            OnSaveNode = [](TBaseNodeTree *sender, PTreeNode node, TStream &stream) {
                tree_stream::WriteInt32(stream, *sender->GetNodeData<int>(node));
            };
            OnLoadNode = [](TBaseNodeTree *sender, PTreeNode node, TStream &stream) {
                *sender->GetNodeData<int>(node) = tree_stream::ReadInt32(stream);
            };
        }
    }

    PTreeNode Add(PTreeNode parent, int number)
    {
        PTreeNode node = AddChild(parent);
        *GetNodeData<int>(node) = number;
        return node;
    }
    int Number(PTreeNode node) { return *GetNodeData<int>(node); }

    // The numbers of a node's children in sibling order.
    std::vector<int> Children(PTreeNode parent = nullptr)
    {
        std::vector<int> result;
        for (PTreeNode n = FirstChildOf(parent ? parent : RootNode()); n; n = NextSiblingOf(n))
            result.push_back(Number(n));
        return result;
    }
    // The whole tree as text: "1(2 3) 4" - children in parentheses.
    QString Shape(PTreeNode parent = nullptr)
    {
        QStringList parts;
        for (PTreeNode n = FirstChildOf(parent ? parent : RootNode()); n; n = NextSiblingOf(n)) {
            QString s = QString::number(Number(n));
            if (ChildCount(n) > 0)
                s += QLatin1Char('(') + Shape(n) + QLatin1Char(')');
            parts << s;
        }
        return parts.join(QLatin1Char(' '));
    }
    QByteArray Save(PTreeNode node = nullptr)
    {
        TMemoryStream stream;
        SaveToStream(stream, node);
        return stream.Data();
    }
    void Load(const QByteArray &bytes)
    {
        TMemoryStream stream(bytes);
        LoadFromStream(stream);
    }
};

} // namespace tree_test
