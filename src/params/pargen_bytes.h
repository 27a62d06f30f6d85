#pragma once

// The PROFINET output size of the PROFINET / M-Bus edition, counted from the
// project's M-Bus devices and their templates.

#include <QString>

// Counts 4 bytes for every device's exchanged node state and identification
// number, and 4 for every variable of its template that is sent in a frame
// (FrameNumber other than "0") with object type 2, 13 or 23.
//  - No device file: 0. A device whose template file is missing, or whose
//    template name is not a plain file name, adds nothing.
//  - A missing List_Devices or List_Variables element counts as empty; a missing
//    element of a device or variable counts as its "no" value.
//  - A device file or template that cannot be parsed raises EXmlError naming it,
//    so a wrong size is never taken silently.
int Used_Bytes_Configuration(const QString &deviceFile, const QString &templateFolder);
