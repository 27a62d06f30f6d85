/*
 * Turns one key press into a move in an item selector, using the state its caller packs into a
 * context. While the pop-up is open the moves go to the list; while it is closed, Home, End, Up
 * and Down go back to the owner through callbacks. Paging and the typed search act on the list in
 * both states. A timer ends the search.
 */
#include "controls/editors/lists/selector_list_keys.h"

#include "platform/services/clock_service.h"
#include "platform/ui/keys.h"

#include <algorithm>

namespace {
constexpr int kSearchPauseMs = 500;
}

TSelectorListKeys::~TSelectorListKeys()
{
    // The timer's callback captures this object, so it must not outlive it.
    if (FTimer)
        Timers().Stop(FTimer);
}

void TSelectorListKeys::SelectByKey(TLoomCustomItemSelector *List, int Index)
{
    // An index out of range is ignored, not clamped; the Up and Down keys rely on this at the
    // list's edges.
    if (!List || Index < 0 || Index >= List->Items()->Count())
        return;
    InternalCall = true;
    List->SetItemIndex(Index);
    List->ScrollItemInView(Index);
    InternalCall = false;
}

void TSelectorListKeys::KeyDown(WORD Key, TShiftState Shift, const TContext &C)
{
    TLoomCustomItemSelector *list = C.List;
    if (!list)
        return;
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
        if (list->Items()->Count() != C.ItemCount && C.RefreshList)
            C.RefreshList();
        const int n = list->GetVisibleItemCount();
        if (n >= 1) {
            const int cur = list->ItemIndex();
            // With 25 items and 10 visible, Page Down from 20 gives min(30, 24) = 24, and Page Up
            // from 3 gives max(0, -7) = 0.
            SelectByKey(list, Key == VK_PRIOR ? std::max(0, cur - n) : std::min(cur + n, C.ItemCount - 1));
        }
        break;
    }
    case VK_END:
    case VK_HOME:
        if (C.Open) {
            InternalCall = true;
            Key == VK_END ? list->SelectLast() : list->SelectFirst();
            InternalCall = false;
        } else if (C.SelectOwnEnd) {
            C.SelectOwnEnd(Key == VK_END);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (C.Open && !C.EditorEnabled) {
            InternalCall = true;
            Key == VK_LEFT ? list->SelectPrevious() : list->SelectNext();
            InternalCall = false;
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (C.Open) {
            const int cur = list->ItemIndex();
            // With 4 columns, Up from item 2 gives -2, which SelectByKey drops, so the selection
            // stays. With nothing selected, either key starts at item 0.
            SelectByKey(list, cur < 0 ? 0 : (Key == VK_UP ? cur - C.Columns : cur + C.Columns));
        } else if (C.SelectOwnStep) {
            C.SelectOwnStep(Key == VK_DOWN);
        }
        break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU: break;
    default:
        if (!Shift.Contains(ssCtrl)) {
            FSearch += QChar(Key);
            InternalCall = true;
            list->LookupItem(FSearch);
            InternalCall = false;
            // A running search is not restarted: it ends 500 ms after its first key.
            if (!FTimer || !Timers().IsActive(FTimer))
                FTimer = Timers().Start(kSearchPauseMs, false, [this] {
                    // Zero marks the timer as gone, so the next key starts both a new text and a
                    // new timer.
                    FTimer = 0;
                    FSearch.clear();
                });
        }
        break;
    }
}
