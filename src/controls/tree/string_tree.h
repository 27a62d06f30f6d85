#pragma once

// TCustomNodeStringTree / TNodeStringTree: a tree whose cells show texts that
// the owner supplies through OnGetText (or OnGetCellText) each time they are
// needed; the tree keeps no text itself. A cell whose handler leaves the text
// alone shows DefaultText ("Node").

#include "controls/tree/base_tree.h"

#include "controls/tree/exchange/tree_export.h"

#include <QStringList>

#include "platform/gfx/types.h"

class TCustomNodeStringTree;

struct TVSTGetCellTextEventArgs
{
    PTreeNode Node = nullptr;
    TColumnIndex Column = NoColumn;
    QString CellText;
    QString StaticText;
    TTreeExportType ExportType = etNone;
    TVSTGetCellTextEventArgs() = default;
    TVSTGetCellTextEventArgs(PTreeNode node, TColumnIndex column, TTreeExportType exportType = etNone)
        : Node(node), Column(column), ExportType(exportType)
    {
    }
};

using TVSTGetTextEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TColumnIndex Column,
                                            TVSTTextType TextType, QString &CellText)>;
using TVSTGetCellTextEvent = std::function<void(TCustomNodeStringTree *Sender, TVSTGetCellTextEventArgs &E)>;
using TVSTNewTextEvent =
    std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TColumnIndex Column, const QString &NewText)>;
// Text painting and measuring (the canvas is the one the text goes to).
using TVSTPaintTextEvent = std::function<void(TBaseNodeTree *Sender, TCanvas *TargetCanvas, PTreeNode Node,
                                              TColumnIndex Column, TVSTTextType TextType)>;
using TVSTShortenStringEvent =
    std::function<void(TBaseNodeTree *Sender, TCanvas *TargetCanvas, PTreeNode Node, TColumnIndex Column,
                       const QString &S, int TextSpace, QString &Result, bool &Done)>;
using TVSTMeasureTextEvent = std::function<void(TBaseNodeTree *Sender, TCanvas *TargetCanvas, PTreeNode Node,
                                                TColumnIndex Column, const QString &Text, int &Extent)>;
using TVSTDrawTextEvent =
    std::function<void(TBaseNodeTree *Sender, TCanvas *TargetCanvas, PTreeNode Node, TColumnIndex Column,
                       const QString &Text, const TRect &CellRect, bool &DefaultDraw)>;
using TVSTGetImageTextEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TTreeImageKind Kind,
                                                 TColumnIndex Column, QString &ImageText)>;

class TCustomNodeStringTree : public TBaseNodeTree
{
public:
    explicit TCustomNodeStringTree(TComponent *owner);
    ~TCustomNodeStringTree() override;

    const QString &DefaultText() const { return FDefaultText; }
    void SetDefaultText(const QString &value);

    TCustomStringTreeOptions &TreeOptions() { return static_cast<TCustomStringTreeOptions &>(*FOptions); }
    const TCustomStringTreeOptions &TreeOptions() const
    {
        return static_cast<const TCustomStringTreeOptions &>(*FOptions);
    }

    // The cell text (DefaultText when no handler changes it).
    QString GetText(PTreeNode node, TColumnIndex column = NoColumn);
    QString Text(PTreeNode node, TColumnIndex column = NoColumn) { return GetText(node, column); }
    void SetText(PTreeNode node, TColumnIndex column, const QString &value);
    QString GetStaticText(PTreeNode node, TColumnIndex column = NoColumn);
    QString GetImageText(PTreeNode node, TTreeImageKind kind, TColumnIndex column = NoColumn);
    // The texts from the node up to (not including) the root, each followed by the delimiter.
    QString Path(PTreeNode node, TColumnIndex column, QChar delimiter);

    PTreeNode AddChild(PTreeNode parent, void *userData = nullptr) override;
    // With toRestoreSelection the texts of the selected nodes are kept, and
    // a node added later with one of those texts is selected again.
    void AddToSelection(PTreeNode node) override;
    void RemoveFromSelection(PTreeNode node) override;
    const QStringList &PreviouslySelected() const { return FPreviouslySelected; }

    // The cached width of a node's main-column text (0: not measured); nil
    // for nil and the root. The painting side fills it.
    int32_t *CachedTextWidthOf(PTreeNode node);
    void ResetCachedWidths(PTreeNode node, bool recursive);

    TVSTGetTextEvent OnGetText;
    TVSTGetCellTextEvent OnGetCellText;
    TVSTNewTextEvent OnNewText;
    TVSTGetImageTextEvent OnGetImageText;

    // ---- text painting (the window calls these while it paints a cell)
    TVSTPaintTextEvent OnPaintText;
    TVSTShortenStringEvent OnShortenString;
    TVSTMeasureTextEvent OnMeasureTextWidth;
    TVSTMeasureTextEvent OnMeasureTextHeight;
    TVSTDrawTextEvent OnDrawText;
    // The owner may change the canvas font of a text about to be painted.
    virtual void DoPaintText(PTreeNode node, TCanvas &canvas, TColumnIndex column, TVSTTextType textType);
    // The text cut to `width` pixels with an ellipsis (OnShortenString may
    // do it instead); `ellipsisWidth` 0 measures the ellipsis again.
    virtual QString DoShortenString(TCanvas &canvas, PTreeNode node, TColumnIndex column, const QString &text,
                                    int width, int ellipsisWidth);
    // Draws the text into `cellRect` with the DrawText `format` unless
    // OnDrawText draws it itself.
    virtual void DoDrawText(TCanvas &canvas, PTreeNode node, TColumnIndex column, const QString &text,
                            const TRect &cellRect, unsigned format);
    // The size of a text in the canvas font (a multi-line node's width as its
    // lines wrap), then OnMeasureTextWidth and OnMeasureTextHeight.
    virtual TSize DoMeasureText(TCanvas &canvas, PTreeNode node, TColumnIndex column, const QString &text);

    // ---- hints
    // The hint (and tooltip) text of a cell; without a handler the tooltip
    // is the cell's text and the hint the control's own.
    using TVSTGetHintEvent = std::function<void(TBaseNodeTree *Sender, PTreeNode Node, TColumnIndex Column,
                                                TTreeTooltipLineBreakStyle &LineBreakStyle, QString &HintText)>;
    TVSTGetHintEvent OnGetHint;
    // ---- end of hints

protected:
    virtual void DoGetText(TVSTGetCellTextEventArgs &args);
    virtual void DoNewText(PTreeNode node, TColumnIndex column, const QString &text);
    void NodeContentChanged(PTreeNode node) override;

public:
    // Without a handler: the text in the focused column starts with `text`
    // (case counts).
    int DoIncrementalSearch(PTreeNode node, const QString &text) override;

public:
    // ==== Content export (tree_export.cpp)
    QString ContentToText(TVSTTextSourceType source, const QString &separator);
    QString ContentToText(TVSTTextSourceType source, QChar separator) { return ContentToText(source, QString(separator)); }
    QString ContentToUnicode(TVSTTextSourceType source, QChar separator) { return ContentToText(source, QString(separator)); }
    QString ContentToHTML(TVSTTextSourceType source, const QString &caption = QString());
    QByteArray ContentToRTF(TVSTTextSourceType source);
    void ContentToCustom(TVSTTextSourceType source);
    // The block of a clipboard format (with its terminating zero); empty for
    // a format the tree does not render.
    QByteArray ContentToClipboard(const QString &format, TVSTTextSourceType source);
    bool SaveToCSVFile(const QString &fileNameWithPath, bool includeHeading);
    // Fonts, colours and sizes the exports write (the window fills them in).
    TTreeExportStyle &ExportStyle() { return FExportStyle; }
    // The text of a cell as an export sees it (static text added when shown).
    QString ExportCellText(PTreeNode node, TColumnIndex column, TTreeExportType type, QString *staticText = nullptr);

    TTreeExportEvent OnBeforeTreeExport;
    TTreeExportEvent OnAfterTreeExport;
    TTreeExportEvent OnBeforeHeaderExport;
    TTreeExportEvent OnAfterHeaderExport;
    TTreeColumnExportEvent OnBeforeColumnExport;
    TTreeColumnExportEvent OnColumnExport;
    TTreeColumnExportEvent OnAfterColumnExport;
    TTreeNodeExportEvent OnBeforeNodeExport;
    TTreeNodeExportEvent OnNodeExport;
    TTreeNodeExportEvent OnAfterNodeExport;

protected:
    using TBaseNodeTree::TEventGuard;
    void RenderFormats(TTreeDataObject &data, const TNodeArray &nodes, bool forClipboard) override;
    TTreeExportStyle FExportStyle;
    friend class TTreeExporter;
    friend class TNodeTreeView;
    // ==== end of content export

    // ==== Tree streams: the caption chunk (tree_stream_captions.cpp)
    void WriteNodeChunks(TStream &stream, PTreeNode node) override;
    bool ReadChunk(TStream &stream, int version, PTreeNode node, int chunkType, int chunkSize) override;
    // ==== end of tree streams

    uint32_t FInternalDataOffset = 0;
    QString FDefaultText = QStringLiteral("Node");
    // Texts of the selected nodes (sorted, case-insensitive, no duplicates).
    QStringList FPreviouslySelected;
};

class TNodeStringTree : public TCustomNodeStringTree
{
public:
    using TCustomNodeStringTree::TCustomNodeStringTree;
};
