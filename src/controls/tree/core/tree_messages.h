#pragma once

// The tree's own window messages: the state message of the validation
// worker, and the three tree-view queries that screen readers written for
// the platform's tree view send (an item handle is a node).

#include "controls/tree/tree_types.h"

#include "platform/ui/messages.h"

#include <QChar>

// WParam: the states to enter, LParam: the states to leave, as bit masks.
inline constexpr UINT WM_CHANGESTATE = WM_APP + 0x20;
inline constexpr WPARAM CHANGESTATE_STOPVALIDATION = 1;
inline constexpr WPARAM CHANGESTATE_USECACHE = 2;
inline constexpr WPARAM CHANGESTATE_VALIDATING = 4;
inline constexpr WPARAM CHANGESTATE_VALIDATIONNEEDED = 8;

inline constexpr UINT TVM_GETITEMRECT = 0x1104;
inline constexpr UINT TVM_GETNEXTITEM = 0x110A;
inline constexpr UINT TVM_GETITEMW = 0x113E;

enum : WPARAM {
    TVGN_ROOT, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CHILD, TVGN_FIRSTVISIBLE, TVGN_NEXTVISIBLE,
    TVGN_PREVIOUSVISIBLE, TVGN_DROPHILITE, TVGN_CARET, TVGN_LASTVISIBLE,
};

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;

inline constexpr UINT TVIS_FOCUSED = 0x0001;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_CUT = 0x0004;
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_EXPANDED = 0x0020;

// The item record of TVM_GETITEMW (LParam points to it).
struct TTVItemW
{
    UINT mask = 0;
    PTreeNode hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    QChar *pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
