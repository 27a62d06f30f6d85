#pragma once

// Accessibility of the tree control on Qt's accessibility interfaces: the
// two accessible objects this system provides - one for the tree (role:
// tree) and one for its focused node (role: tree item) - made by providers
// in the process-wide provider registry (TTreeAccessibilityFactory), which
// the tree asks on WM_GETOBJECT; and the hook through which Qt's
// accessibility (screen readers, QAccessible::queryAccessibleInterface)
// asks the tree for them.

#include "controls/tree/core/tree_accessibility_providers.h"
#include "controls/tree/header/tree_header_popup.h"

// Lets Qt's accessibility ask trees for their objects (idempotent).
void InstallTreeAccessibilityHook();

// The Windows accessibility event codes the tree raises.
enum TTreeAccessibleEventCode : unsigned {
    EVENT_OBJECT_FOCUS = 0x8005,
    EVENT_OBJECT_SELECTION = 0x8006,
    EVENT_OBJECT_STATECHANGE = 0x800A,
    EVENT_OBJECT_LOCATIONCHANGE = 0x800B,
    EVENT_OBJECT_NAMECHANGE = 0x800C,
    EVENT_OBJECT_VALUECHANGE = 0x800E,
};
