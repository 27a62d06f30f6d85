/*
 * Keeps a linear list of cell changes and a level that counts how many of them are in effect. Undo
 * walks the level down and writes the old texts, Redo walks it up and writes the new ones, both
 * through Apply. Items with no column are brackets, and a bracketed group moves as one step. The
 * grid is not owned, so its pointer is cleared when the grid is removed.
 */
#include "controls/grid/core/undo_redo.h"

#include "controls/grid/core/base_grid.h"

TLoomGridUndoRedo::TLoomGridUndoRedo(TComponent *AOwner) : TComponent(AOwner) {}

TLoomGridUndoRedo::~TLoomGridUndoRedo()
{
    // Detaches from a grid that is still alive, so it does not keep a pointer to this object.
    if (FGrid)
        FGrid->SetUndoRedo(nullptr);
}

void TLoomGridUndoRedo::SetGrid(TBaseGrid *grid)
{
    if (FGrid == grid)
        return;
    // The old grid's notification is dropped before the pointer changes, as afterwards it could no
    // longer be reached.
    if (FGrid)
        RemoveFreeNotification(FGrid);
    FGrid = grid;
    if (FGrid)
        FreeNotification(FGrid);
}

void TLoomGridUndoRedo::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent == FGrid)
        FGrid = nullptr;
    TComponent::Notification(AComponent, Operation);
}

void TLoomGridUndoRedo::RegisterChange(int ACol, int ARow, const QString &OldValue, const QString &NewValue)
{
    // A limit of 0 means no limit. With a limit of 3 and three items, the oldest goes before the
    // new one is added.
    if (FMaxLevel > 0 && FItems.Count() >= FMaxLevel)
        FItems.Delete(0);
    TUndoRedoItem *item = FItems.Add();
    item->SetCol(ACol);
    item->SetRow(ARow);
    item->SetValue(NewValue);
    item->SetOrigValue(OldValue);
    FLevel = FItems.Count();
}

void TLoomGridUndoRedo::AddBracket(bool start)
{
    TUndoRedoItem *item = FItems.Add();
    item->SetSequenceStart(start);
    item->SetSequenceStop(!start);
    FLevel = FItems.Count();
}

void TLoomGridUndoRedo::StartSequence() { AddBracket(true); }

void TLoomGridUndoRedo::StopSequence() { AddBracket(false); }

void TLoomGridUndoRedo::Apply(TUndoRedoItem *item, const QString &text, bool undo)
{
    if (item->Col() < 0)
        return; // a bracket writes nothing
    const TLoomGridUndoRedoEvent &event = undo ? OnUndo : OnRedo;
    // The event runs before the write, so it can still report the cell's present text.
    if (event)
        event(this, FGrid, item->Col(), item->Row(), FGrid->Cells(item->Col(), item->Row()), text);
    FGrid->SetCells(item->Col(), item->Row(), text);
    // Items store the real column, while the grid's current column is a displayed one.
    FGrid->SetCol(FGrid->DisplColIndex(item->Col()));
    FGrid->SetRow(item->Row());
}

void TLoomGridUndoRedo::Undo()
{
    if (FGrid == nullptr || FLevel <= 0 || FLevel > FItems.Count())
        return;
    TUndoRedoItem *item = FItems.Items(FLevel - 1);
    if (item->SequenceStop()) {
        --FLevel;
        // For start, two changes, stop, the level goes from 4 to 3, the changes are undone last
        // first, and it ends at 0.
        while (FLevel > 0 && !FItems.Items(FLevel - 1)->SequenceStart()) {
            Apply(FItems.Items(FLevel - 1), FItems.Items(FLevel - 1)->OrigValue(), true);
            --FLevel;
        }
        if (FLevel > 0)
            --FLevel;
        FGrid->Invalidate();
    } else {
        Apply(item, item->OrigValue(), true);
        // Apply has just moved the grid to the changed cell, so Col() is its displayed column.
        FGrid->RepaintCell(FGrid->Col(), item->Row());
        --FLevel;
    }
}

void TLoomGridUndoRedo::Redo()
{
    if (FGrid == nullptr || FLevel >= FItems.Count())
        return;
    TUndoRedoItem *item = FItems.Items(FLevel);
    ++FLevel;
    if (item->SequenceStart()) {
        ++FLevel;
        while (FLevel < FItems.Count() && !FItems.Items(FLevel - 1)->SequenceStop()) {
            Apply(FItems.Items(FLevel - 1), FItems.Items(FLevel - 1)->Value(), false);
            ++FLevel;
        }
        // The level stands behind the stop bracket, never past the list.
        FLevel = std::min(FLevel, FItems.Count());
        FGrid->Invalidate();
    } else {
        Apply(item, item->Value(), false);
    }
}

void TLoomGridUndoRedo::Reset()
{
    FItems.Clear();
    FLevel = 0;
}
