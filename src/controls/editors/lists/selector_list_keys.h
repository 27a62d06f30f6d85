#pragma once

// The keys of a drop-down whose pop-up is an item selector list (the colour
// and image pickers): paging by the visible count, first and last, stepping
// by the column count while open, and the incremental search that ends
// 500 ms after its first key. Moves made here set InternalCall, so that the
// list's select handler knows not to close the pop-up.

#include "controls/editors/lists/item_selector.h"

#include <functional>

class TSelectorListKeys
{
public:
    ~TSelectorListKeys();

    struct TContext
    {
        TLoomCustomItemSelector *List = nullptr;
        bool Open = false;
        bool EditorEnabled = false;
        int Columns = 1;
        int ItemCount = 0;
        std::function<void()> RefreshList;              // when the list's count differs
        std::function<void(bool Last)> SelectOwnEnd;    // closed: first or last item
        std::function<void(bool Next)> SelectOwnStep;   // closed: previous or next item
    };
    void KeyDown(WORD Key, TShiftState Shift, const TContext &C);
    void SelectByKey(TLoomCustomItemSelector *List, int Index);
    QString CurrentSearch() const { return FSearch; }

    bool InternalCall = false;

private:
    QString FSearch;
    int FTimer = 0;
};
