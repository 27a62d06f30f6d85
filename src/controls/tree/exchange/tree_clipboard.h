#pragma once

// The clipboard formats trees offer, and the data object that carries nodes
// and their texts on Qt's QMimeData (clipboard and drag and drop).
//
// Every format has a description (its name in the tree's ClipboardFormats
// list), the tree class that offers it, a priority (smaller first) and the
// MIME type it travels as. The tree's own format "Node Tree Data" holds a
// 32-bit byte count followed by that many bytes of node records (see
// tree_stream.h); a second private type names the tree the nodes came from
// (process id and the tree's serial number, 64 bits wide), so that a tree of
// the same process can move the nodes directly.

#include "controls/tree/tree_types.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TBaseNodeTree;

struct TClipboardFormatListEntry
{
    QString Description;
    // The tree class that offers the format (derived classes offer it too).
    bool (*Supports)(const TBaseNodeTree *tree) = nullptr;
    uint32_t Priority = 0;
    QString MimeType;
};

class TClipboardFormatList
{
public:
    TClipboardFormatList() = delete;
    // Adds an entry and keeps the list sorted by priority.
    static void Add(const QString &description, bool (*supports)(const TBaseNodeTree *), uint32_t priority,
                    const QString &mimeType);
    static void Clear();
    // The formats `tree` offers, in priority order, narrowed to the names in
    // `allowed` (compared without case) unless that list is empty.
    static std::vector<const TClipboardFormatListEntry *> EnumerateFormats(const TBaseNodeTree *tree,
                                                                           const QStringList &allowed = {});
    static QStringList EnumerateFormatNames(const TBaseNodeTree *tree);
    // The last entry with this description (case ignored); nil when none.
    static const TClipboardFormatListEntry *FindFormat(const QString &description);
    static const TClipboardFormatListEntry *FindFormatByMime(const QString &mimeType);
    // Registers the trees' formats once per process.
    static void RegisterDefaultFormats();
};

// The fixed descriptions of the 17 standard formats ("Plain text" for 1 ...
// "DIB image V5" for 17); empty for other numbers.
QString StandardClipboardFormatDescription(int id);

namespace tree_clipboard {

inline const QString NativeFormat = QStringLiteral("Node Tree Data");
inline const QString NativeMime = QStringLiteral("application/x-loomwright-node-tree-data");
inline const QString ReferenceMime = QStringLiteral("application/x-loomwright-node-tree-reference");

// The reference of a tree: process id (32 bits) and serial (64 bits).
QByteArray TreeReference(const TBaseNodeTree *tree);
// The live tree of this process a reference names; nil for foreign data.
TBaseNodeTree *TreeFromReference(const QByteArray &reference);
// The node records of native data (after the byte count); empty when the
// data is missing or its byte count does not match.
QByteArray NativeRecords(const QMimeData *data);

} // namespace tree_clipboard

// The data a tree puts on the clipboard or into a drag: rendered when it is
// made, so it outlives the tree.
class TTreeDataObject : public QMimeData
{
public:
    TTreeDataObject() = default;
    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;
    // The format descriptions offered, in priority order.
    const QStringList &Descriptions() const { return FDescriptions; }
    void AddFormat(const QString &description, const QString &mimeType, const QByteArray &data);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QStringList FDescriptions;
    QStringList FMimeTypes;
    std::vector<QByteArray> FData;
};
