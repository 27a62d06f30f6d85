#pragma once

// Undo and redo of cell texts for one grid: every registered change keeps the
// text before and after it; sequence brackets make one step of a group of
// changes (a cut or a paste).

#include "controls/grid/core/grid_props.h"

#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"

#include <functional>

class TBaseGrid;

class TUndoRedoItem : public TCollectionItem
{
public:
    GRID_PROP(int, Row, -1)
    GRID_PROP(int, Col, -1) // real column
    GRID_PROP(QString, Value, QString())
    GRID_PROP(QString, OrigValue, QString())
    GRID_PROP(bool, SequenceStart, false)
    GRID_PROP(bool, SequenceStop, false)
};

class TUndoRedoCollection : public TCollection
{
public:
    TUndoRedoCollection() : TCollection(TCollection::ItemClass<TUndoRedoItem>()) {}
    TUndoRedoItem *Items(int i) const { return static_cast<TUndoRedoItem *>(TCollection::Items(i)); }
    TUndoRedoItem *Add() { return static_cast<TUndoRedoItem *>(TCollection::Add()); }
};

// OrigValue is the cell's present text, NewValue the text about to be written.
using TLoomGridUndoRedoEvent = std::function<void(TObject *Sender, TBaseGrid *Grid, int Col, int Row,
                                                  const QString &OrigValue, const QString &NewValue)>;

class TLoomGridUndoRedo : public TComponent
{
public:
    explicit TLoomGridUndoRedo(TComponent *AOwner);
    ~TLoomGridUndoRedo() override;

    virtual void RegisterChange(int ACol, int ARow, const QString &OldValue, const QString &NewValue);
    virtual void StartSequence();
    virtual void StopSequence();

    bool CanUndo() const { return FLevel > 0; }
    bool CanRedo() const { return FLevel < FItems.Count(); }
    void Undo();
    void Redo();
    void Reset();

    int Level() const { return FLevel; }
    int MaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int value) { FMaxLevel = value; }
    TUndoRedoCollection *Items() { return &FItems; }
    TBaseGrid *Grid() const { return FGrid; }

    TLoomGridUndoRedoEvent OnUndo;
    TLoomGridUndoRedoEvent OnRedo;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TBaseGrid;
    void SetGrid(TBaseGrid *grid);
    void Apply(TUndoRedoItem *item, const QString &text, bool undo);
    void AddBracket(bool start);

    TUndoRedoCollection FItems;
    TBaseGrid *FGrid = nullptr;
    int FLevel = 0;
    int FMaxLevel = 0;
};
