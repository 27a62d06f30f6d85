/*
 * Appends class names to the installed list, if there is one.
 */
#include "shell/set_lang_trace.h"

QStringList *Set_Lang_Trace = nullptr;

void Trace_Set_Lang(const char *className)
{
    if (Set_Lang_Trace)
        Set_Lang_Trace->append(QString::fromLatin1(className));
}
