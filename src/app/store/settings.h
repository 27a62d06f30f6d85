#pragma once

// The settings file Loomwright.xml in the user data folder: last project,
// last device IP address, language and the four option flags.

#include <QString>

// Full path of the settings file in User_Data_Folder.
QString Settings_File();

// Reads the settings file into Project_Name, Last_IP_Address, Language_Name
// and the four flags. Without a file every value takes its default (and
// Project_Folder is cleared); otherwise each value is read on its own and
// falls back to its default when its element is missing. A flag is true only
// for the exact text "1". A file that is not well-formed XML counts as absent.
void Load_Setting();

// Writes all seven values to the settings file, replacing it whole (written
// to a temporary file and renamed over the old one). Raises EFileError when
// the file cannot be written; the old file then stays as it was.
void Save_Setting();
