#pragma once

#include "mbus/scan/scan_records.h"

#include <QString>

// The scan report files: everything a scan found, written whole to `fileName`
// (replacing it). Raise the XML document's error when the file cannot be written.
void Save_XML_File_DLL(const QString &fileName, const TSlaveMBusList &slaves);
void Save_Wireless_XML_File_DLL(const QString &fileName, const TSlaveWMBusList &slaves);
