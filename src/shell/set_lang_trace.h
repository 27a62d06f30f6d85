#pragma once

// A record of the dialogs that re-applied their texts, in call order. Nothing
// is recorded unless a list is installed (tests install one to watch a
// language change reach the dialogs).

#include <QStringList>

extern QStringList *Set_Lang_Trace;

// Appends the class name when a list is installed.
void Trace_Set_Lang(const char *className);
