// Clipboard formats, the tree data object and the tree's clipboard and drop
// operations (see tree_clipboard.h).

#include "controls/tree/exchange/tree_clipboard.h"

#include "controls/tree/base_tree.h"
#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_stream.h"
#include "platform/rtl/streams.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtEndian>
#include <algorithm>

namespace {

// A local static is built at its first use, so formats can be added even during static
// initialisation. Add and Clear may move or destroy the entries, which makes pointers from the
// lookups below invalid.
std::vector<TClipboardFormatListEntry> &Entries()
{
    static std::vector<TClipboardFormatListEntry> entries;
    return entries;
}

bool IsBaseTree(const TBaseNodeTree *tree)
{
    return tree != nullptr;
}

bool IsStringTree(const TBaseNodeTree *tree)
{
    return dynamic_cast<const TCustomNodeStringTree *>(tree) != nullptr;
}

} // namespace

// The ids start at 1: 1 gives "Plain text" and 13 gives "Unicode text", while 0 or 18 gives a null
// string.
QString StandardClipboardFormatDescription(int id)
{
    static const char *const names[17] = {
        "Plain text", "Windows bitmap", "Windows metafile", "Symbolic link", "Data interchange format",
        "Tiff image", "OEM text", "DIB image", "Palette data", "Pen data", "Riff audio data", "Wav audio data",
        "Unicode text", "Enhanced metafile image", "File name(s)", "Locale descriptor", "DIB image V5",
    };
    return id >= 1 && id <= 17 ? QString::fromLatin1(names[id - 1]) : QString();
}

// Keeps the list sorted with low priority numbers first; entries of equal priority stay in the
// order they were added. Duplicates are accepted, and the lookups settle which one counts.
void TClipboardFormatList::Add(const QString &description, bool (*supports)(const TBaseNodeTree *),
                               uint32_t priority, const QString &mimeType)
{
    auto &entries = Entries();
    entries.push_back({description, supports, priority, mimeType});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.Priority < b.Priority; });
}

void TClipboardFormatList::Clear()
{
    Entries().clear();
}

// Fills the list once per process, when a lookup or enumeration first needs it. The flag outlives
// Clear, so after a later Clear the list holds only what is added from then on.
void TClipboardFormatList::RegisterDefaultFormats()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Add(tree_clipboard::NativeFormat, IsBaseTree, 50, tree_clipboard::NativeMime);
    Add(QStringLiteral("HTML Format"), IsStringTree, 80, QStringLiteral("text/html"));
    Add(QStringLiteral("Rich Text Format Without Objects"), IsStringTree, 84, QStringLiteral("text/richtext"));
    Add(QStringLiteral("Rich Text Format"), IsStringTree, 85, QStringLiteral("text/rtf"));
    Add(QStringLiteral("CSV"), IsStringTree, 90, QStringLiteral("text/csv"));
    Add(StandardClipboardFormatDescription(13), IsStringTree, 95, QStringLiteral("text/plain;charset=utf-8"));
    Add(StandardClipboardFormatDescription(1), IsStringTree, 100, QStringLiteral("text/plain"));
}

// Gives the formats this tree supports in priority order; an empty `allowed` means no restriction.
// The results point into the shared list, so use them before the next Add or Clear.
std::vector<const TClipboardFormatListEntry *> TClipboardFormatList::EnumerateFormats(const TBaseNodeTree *tree,
                                                                                      const QStringList &allowed)
{
    RegisterDefaultFormats();
    std::vector<const TClipboardFormatListEntry *> result;
    for (const auto &e : Entries())
        if (e.Supports(tree) && (allowed.isEmpty() || allowed.contains(e.Description, Qt::CaseInsensitive)))
            result.push_back(&e);
    return result;
}

QStringList TClipboardFormatList::EnumerateFormatNames(const TBaseNodeTree *tree)
{
    QStringList names;
    for (const auto *e : EnumerateFormats(tree))
        names << e->Description;
    return names;
}

// Searches from the back, so among entries with the same description the one with the highest
// priority number wins, and among equal numbers the one added last. Upper and lower case don't
// matter.
const TClipboardFormatListEntry *TClipboardFormatList::FindFormat(const QString &description)
{
    RegisterDefaultFormats();
    const auto &entries = Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->Description.compare(description, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

// Same search order as FindFormat, but the MIME type must match exactly.
const TClipboardFormatListEntry *TClipboardFormatList::FindFormatByMime(const QString &mimeType)
{
    RegisterDefaultFormats();
    const auto &entries = Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->MimeType == mimeType)
            return &*it;
    return nullptr;
}

// ---------------------------------------------------------------------------

namespace tree_clipboard {

// Twelve bytes, little endian: the process id in the first four, the tree's serial in the other
// eight. A serial means something only inside its own process, hence the id.
QByteArray TreeReference(const TBaseNodeTree *tree)
{
    QByteArray reference(12, '\0');
    qToLittleEndian<uint32_t>(uint32_t(QCoreApplication::applicationPid()), reference.data());
    qToLittleEndian<uint64_t>(tree->Serial(), reference.data() + 4);
    return reference;
}

TBaseNodeTree *TreeFromReference(const QByteArray &reference)
{
    // The size is tested first, so the reads below stay inside the block. A reference from another
    // process gives nil, and the caller then has to work from the streamed records alone.
    if (reference.size() != 12 ||
        qFromLittleEndian<uint32_t>(reference.constData()) != uint32_t(QCoreApplication::applicationPid()))
        return nullptr;
    return TBaseNodeTree::TreeFromSerial(qFromLittleEndian<uint64_t>(reference.constData() + 4));
}

// Checks and strips the length that RenderNativeData puts in front: a block of 24 bytes must
// announce 20. A missing format, a short block or a wrong length gives an empty array, just as a
// block without records does.
QByteArray NativeRecords(const QMimeData *data)
{
    if (!data || !data->hasFormat(NativeMime))
        return QByteArray();
    const QByteArray block = data->data(NativeMime);
    if (block.size() < 4)
        return QByteArray();
    const uint32_t count = qFromLittleEndian<uint32_t>(block.constData());
    if (count != uint64_t(block.size()) - 4)
        return QByteArray();
    return block.mid(4);
}

} // namespace tree_clipboard

QStringList TTreeDataObject::formats() const
{
    return FMimeTypes;
}

bool TTreeDataObject::hasFormat(const QString &mimeType) const
{
    return FMimeTypes.contains(mimeType);
}

// FMimeTypes and FData run in parallel, so both grow together. A MIME type already present only
// has its data replaced and keeps its place and description. FDescriptions can be shorter, as an
// empty description is not listed.
void TTreeDataObject::AddFormat(const QString &description, const QString &mimeType, const QByteArray &data)
{
    const qsizetype at = FMimeTypes.indexOf(mimeType);
    if (at >= 0) {
        FData[size_t(at)] = data;
        return;
    }
    if (!description.isEmpty())
        FDescriptions << description;
    FMimeTypes << mimeType;
    FData.push_back(data);
}

QVariant TTreeDataObject::retrieveData(const QString &mimeType, QMetaType type) const
{
    const qsizetype at = FMimeTypes.indexOf(mimeType);
    if (at < 0)
        return QMimeData::retrieveData(mimeType, type);
    const QByteArray &data = FData[size_t(at)];
    // A request for a string from a text type is decoded as UTF-8, the encoding RenderFormats uses
    // for HTML, CSV and plain text. Other requests get the raw bytes.
    if (type.id() == QMetaType::QString) {
        if (mimeType.startsWith(QLatin1String("text/")))
            return QString::fromUtf8(data);
    }
    return data;
}

// ---------------------------------------------------------------------------
// The tree's side

QByteArray TBaseNodeTree::RenderNativeData(const TNodeArray &nodes)
{
    TMemoryStream stream;
    // Holds the place of the length, which is known only once the nodes are written. With 20 bytes
    // of nodes the stream ends at 24, and 20 is written over the zero.
    tree_stream::WriteUInt32(stream, 0);
    for (PTreeNode n : nodes)
        WriteNodeToStream(stream, n);
    stream.SetPosition(0);
    tree_stream::WriteUInt32(stream, uint32_t(stream.Size() - 4));
    return stream.Data();
}

// Adds the native records and whatever the owner offers. Other registered formats are passed over
// here; the string tree renders its own.
void TBaseNodeTree::RenderFormats(TTreeDataObject &data, const TNodeArray &nodes, bool forClipboard)
{
    for (const auto *format : TClipboardFormatList::EnumerateFormats(this, FClipboardFormats))
        if (format->MimeType == tree_clipboard::NativeMime) {
            data.AddFormat(format->Description, format->MimeType, RenderNativeData(nodes));
            // Which tree the nodes came from (only useful with the nodes).
            data.AddFormat(QString(), tree_clipboard::ReferenceMime, tree_clipboard::TreeReference(this));
        }
    if (!OnGetUserClipboardFormats)
        return;
    QStringList userFormats;
    Fire(OnGetUserClipboardFormats, this, userFormats);
    for (const QString &format : userFormats) {
        // The tree's own formats keep their own data.
        if (format.isEmpty() || data.hasFormat(format))
            continue;
        QByteArray block;
        // Stays false unless a handler says it has rendered the block, so a format nobody renders
        // is not offered.
        bool rendered = false;
        Fire(OnRenderOLEData, this, format, block, forClipboard, rendered);
        if (rendered)
            data.AddFormat(format, format, block);
    }
}

TTreeDataObject *TBaseNodeTree::CreateDataObject(bool forClipboard)
{
    // Owned here while rendering runs, so an exception doesn't leak it. The caller becomes the
    // owner on return.
    auto data = std::make_unique<TTreeDataObject>();
    RenderFormats(*data, GetSortedSelection(true), forClipboard);
    return data.release();
}

// An object supplied by the OnCreateDataObject handler is handed on as it is, and the tree then
// renders nothing itself.
QMimeData *TBaseNodeTree::DataObjectFor(bool forClipboard)
{
    QMimeData *own = nullptr;
    Fire(OnCreateDataObject, this, own);
    return own ? own : CreateDataObject(forClipboard);
}

void TBaseNodeTree::MarkCutOrCopy()
{
    // Old marks go first: otherwise a node marked earlier but no longer selected would be deleted
    // along with the cut.
    for (PTreeNode n = GetFirstNoInit(); n; n = GetNextNoInit(n))
        n->States.Exclude(vsCutOrCopy);
    for (PTreeNode n : GetSortedSelection(false))
        n->States.Include(vsCutOrCopy);
}

namespace {

// The system clipboard; nil without a GUI application.
QClipboard *SystemClipboard()
{
    // The cast also fails for a plain QCoreApplication, which has no clipboard to offer.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

bool TBaseNodeTree::HandToClipboard()
{
    QClipboard *clipboard = SystemClipboard();
    // Tested before the data object is made, because the clipboard takes ownership of it in
    // setMimeData and without one nobody would.
    if (!clipboard)
        return false;
    clipboard->setMimeData(DataObjectFor(true));
    return true;
}

// The selection on the clipboard, marked as cut (a read-only tree gives
// nothing away) or copied.
void TBaseNodeTree::SelectionToClipboard(bool cut)
{
    // HandToClipboard stands last because it has an effect: an empty selection, or a cut in a
    // read-only tree, leaves the clipboard as it was. If it fails, the earlier marks and states
    // stay too.
    if (FSelectionCount == 0 || (cut && FOptions->MiscOptions().Contains(toReadOnly)) || !HandToClipboard())
        return;
    // Ends the earlier cut or copy before the new marks are set. The other way round it would wipe
    // them.
    CancelCutOrCopy();
    MarkCutOrCopy();
    const TNodeTreeStates pending{cut ? tsCutPending : tsCopyPending};
    // Cut and copy exclude each other, so setting one state always removes the other.
    const TNodeTreeStates other{cut ? tsCopyPending : tsCutPending};
    ChangeStates(pending, other);
    InvalidateAll();
}

void TBaseNodeTree::CopyToClipboard() { SelectionToClipboard(false); }

void TBaseNodeTree::CutToClipboard() { SelectionToClipboard(true); }

void TBaseNodeTree::CancelCutOrCopy()
{
    // Without a pending cut or copy the walk over the whole tree and the repaint are saved.
    if (FStates.Contains(tsCutPending) || FStates.Contains(tsCopyPending)) {
        for (PTreeNode n = GetFirstNoInit(); n; n = GetNextNoInit(n))
            n->States.Exclude(vsCutOrCopy);
        InvalidateAll();
    }
    ChangeStates({}, {tsCutPending, tsCopyPending});
}

// Deletes the nodes marked by a cut. After a copy, or with nothing pending, it does nothing, so
// callers needn't tell the cases apart.
void TBaseNodeTree::FinishCutOrCopy()
{
    if (!FStates.Contains(tsCutPending))
        return;
    CheckCanFreeNodes();
    {
        TUpdateScope update(this);
        PTreeNode n = GetFirstNoInit();
        while (n) {
            if (n->States.Contains(vsCutOrCopy)) {
                // Fetched before the deletion, since the node and everything below it are gone
                // afterwards. If A with child B is cut and C follows A, the walk goes on at C and
                // never touches B.
                PTreeNode next = NextAfterSubtree(n);
                DeleteNodeEx(n, true, false);
                n = next;
            } else
                n = GetNextNoInit(n);
        }
    }
    ChangeStates({}, {tsCutPending});
}

void TBaseNodeTree::FlushClipboard()
{
    if (!FStates.Contains(tsCutPending) && !FStates.Contains(tsCopyPending))
        return;
    // The data object was rendered when it was made: nothing ties it to the
    // tree any more.
    ChangeStates({tsClipboardFlushing}, {});
    CancelCutOrCopy();
    ChangeStates({}, {tsClipboardFlushing});
}

bool TBaseNodeTree::PasteFromClipboard()
{
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return false;
    QClipboard *clipboard = SystemClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        RaiseTreeError(QStringLiteral("Clipboard operation failed."), 2007);
    // Data without a reference yields an empty array, which TreeFromReference turns into nil; the
    // paste then works from the records.
    TBaseNodeTree *source = tree_clipboard::TreeFromReference(data->data(tree_clipboard::ReferenceMime));
    // With the source tree in this process and its cut still pending, the nodes can be moved
    // instead of being written out and read back.
    const bool optimized = source && source->FStates.Contains(tsCutPending);
    const bool result = ProcessOLEData(source, data, FFocusedNode, FDefaultPasteMode, optimized);
    if (source) {
        if (optimized) {
            // The nodes moved themselves; a node that stayed (the move was
            // refused, or the target lies inside it) keeps its place and
            // only loses its cut mark.
            source->CancelCutOrCopy();
        } else
            source->FinishCutOrCopy();
    }
    return result;
}

// Takes nodes in by one of two ways: `optimized` moves the source's own nodes, otherwise new nodes
// are built from the native records. False means nothing was taken, and ProcessDrop relies on that
// to keep the dragging side from deleting.
bool TBaseNodeTree::ProcessOLEData(TBaseNodeTree *source, const QMimeData *data, PTreeNode targetNode,
                                   TTreeNodeAttachMode mode, bool optimized)
{
    CheckNode(targetNode, true, true);
    if (!data || !data->hasFormat(tree_clipboard::NativeMime))
        return false;
    // A read-only tree takes nothing, and says so: a dragging side that
    // is told "taken" would delete its nodes.
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return false;
    CheckCanAddNodes();
    TUpdateScope update(this);
    if (!targetNode)
        targetNode = FRoot;
    // The root has no siblings, so before it becomes its first child and after it becomes its
    // last.
    if (targetNode == FRoot) {
        if (mode == amInsertBefore)
            mode = amAddChildFirst;
        else if (mode == amInsertAfter)
            mode = amAddChildLast;
    }
    if (optimized && source) {
        TNodeArray nodes = source->FStates.Contains(tsOLEDragging) && !source->FDragSelection.empty()
                               ? source->FDragSelection
                               : source->GetSortedCutCopySet(true);
        // The target stays fixed, so in the other modes each node lands in front of the one moved
        // before it. Moving A, B, C as C, B, A leaves them as A, B, C.
        if (!(mode == amInsertBefore || mode == amAddChildLast))
            std::reverse(nodes.begin(), nodes.end());
        for (PTreeNode n : nodes) {
            // Looked up afresh for each node, as the list was made before the moves began and a
            // node may have left the source since.
            if (!source->IsNodeOf(n))
                continue;
            // A node can't be moved into itself or below itself, so it is left where it is.
            if (source == this && (targetNode == n || HasAsParent(targetNode, n)))
                continue;
            source->MoveTo(n, targetNode, mode, false);
        }
        return true;
    }
    const TChangeReason reason = source == this ? crNodeCopied : crNodeAdded;
    const QByteArray records = tree_clipboard::NativeRecords(data);
    // Covers a damaged block as well as an empty one.
    if (records.isEmpty())
        return false;
    TMemoryStream stream(records);
    PTreeNode target = targetNode;
    bool inserted = false;
    // Each pass reads one top-level node. It is linked before its data is read, and the copying
    // handler is asked only once it is filled, so a refusal means deleting it again.
    while (stream.Position() < stream.Size()) {
        PTreeNode node = NewNodeRecord();
        LinkNode(node, target, mode);
        InsertStreamNode(stream, tree_stream::FormatVersion, node);
        // Handlers see nil rather than the hidden root as the target.
        if (DoNodeCopying(node, target == FRoot ? nullptr : target)) {
            DoNodeCopied(node);
            NoteStructureChange(node, reason);
            inserted = true;
            // The next node goes after this one, not after the original target: A and B dropped
            // after T give T, A, B. A refused node never becomes the target, so it can be deleted.
            if (mode == amInsertAfter)
                target = node;
        } else
            DeleteNodeEx(node, true, false);
    }
    // Every node refused: nothing was taken.
    return inserted;
}

// On return `effect` tells the dragging side what is left for it to do; empty means it must not
// delete its nodes.
bool TBaseNodeTree::ProcessDrop(const QMimeData *data, PTreeNode targetNode, TDragOperations &effect,
                                TTreeNodeAttachMode mode)
{
    if (mode == amNoWhere) {
        effect = {};
        return false;
    }
    try {
        TBaseNodeTree *source = data ? tree_clipboard::TreeFromReference(data->data(tree_clipboard::ReferenceMime))
                                     : nullptr;
        // One scope for each tree concerned; the second gets nil when there is no source or it is
        // this tree.
        TUpdateScope update(this), sourceUpdate(source && source != this ? source : nullptr);
        if (effect.Contains(TDragOperation::doMove) && source) {
            // A pure move takes the nodes out of the source directly. If copying is allowed as
            // well, the nodes are inserted from the records and the source keeps its own. In both
            // cases the effect is emptied, so the dragging side doesn't delete.
            const bool result =
                ProcessOLEData(source, data, targetNode, mode, !effect.Contains(TDragOperation::doCopy));
            effect = {};
            return result;
        }
        // Reached for a copy, or for a move whose source tree is not found in this process. On
        // success the effect is left standing, so the dragging side can complete a move.
        if (effect.Contains(TDragOperation::doCopy) || effect.Contains(TDragOperation::doMove)) {
            const bool result = ProcessOLEData(source, data, targetNode, mode, false);
            // Nothing taken: the dragging side must not delete anything.
            if (!result)
                effect = {};
            return result;
        }
        effect = {};
        return false;
    } catch (const std::exception &) {
        // A failure is reported as a refused drop instead of travelling on into the drag service.
        effect = {};
        return false;
    }
}

// The string tree adds its text formats.
void TCustomNodeStringTree::RenderFormats(TTreeDataObject &data, const TNodeArray &nodes, bool forClipboard)
{
    // The native and user formats go in first. A text format below with the same MIME type as a
    // user format replaces that block, because AddFormat overwrites.
    TBaseNodeTree::RenderFormats(data, nodes, forClipboard);
    const TVSTTextSourceType source = forClipboard ? tstCutCopySet : tstSelected;
    // The texts are rendered from the nodes being handed over: for the
    // clipboard they are flagged only after the data object exists, so the
    // selection stands in for the cut/copy set here.
    const TVSTTextSourceType rendered = source == tstCutCopySet ? tstSelected : source;
    // Formats that share a rendering (the two RTF forms, the two text
    // forms) render it once.
    QByteArray rtf, text;
    // Flags of their own, since an empty rendering is a valid result and must not be rendered
    // again.
    bool haveRtf = false, haveText = false;
    for (const auto *format : TClipboardFormatList::EnumerateFormats(this, FClipboardFormats)) {
        // The description decides how the block is rendered, not the MIME type. A format with a
        // description not listed here adds nothing.
        const QString &d = format->Description;
        QByteArray block;
        if (d == QLatin1String("HTML Format"))
            block = ContentToHTML(rendered).toUtf8();
        else if (d.startsWith(QLatin1String("Rich Text Format"))) {
            if (!haveRtf) {
                rtf = ContentToRTF(rendered);
                haveRtf = true;
            }
            block = rtf;
        } else if (d == QLatin1String("CSV"))
            block = ContentToText(rendered, FExportStyle.ListSeparator).toUtf8();
        else if (d == StandardClipboardFormatDescription(13) || d == StandardClipboardFormatDescription(1)) {
            if (!haveText) {
                text = ContentToText(rendered, QStringLiteral("\t")).toUtf8();
                haveText = true;
            }
            block = text;
        } else
            continue;
        data.AddFormat(d, format->MimeType, block);
    }
}
