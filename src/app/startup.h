#pragma once

// The part of the main window's start-up that needs no window. The main
// window lays itself out for Converter_Type (main_layout.h), then calls
// Start_Up_State, then applies its texts and the project labels from the
// result. Nothing here depends on the layout, so the two orders agree.

#include <QString>

struct TStartUpResult
{
    // A project is open: the labels show text 11 and Project_Name; otherwise
    // texts 9 and 10.
    bool Project_Open = false;
    // Timer_Update runs only when both internet flags are set.
    bool Update_Timer_Enabled = false;
    // Not empty when the language file could not be read: the English texts
    // are in use and the start went on. The message names the file.
    QString Language_Error;
};

// In this order: creates the shared lists (Lang_Strings, Copy_Row_List);
// sets the folders (the program's below `programFolder`, the user's below
// `userDataFolder`, or below `programFolder` too when a PROJECTS folder stands
// there) and creates MASTER, LANGUAGE, PROJECTS (and TEMPLATE for the
// template editions); clears Project_Name and
// reads the settings file; sets SW_Code, SW_Desc and Main_Caption; loads the
// language; reopens the last project when its folder exists; builds the
// project file paths.
TStartUpResult Start_Up_State(const QString &programFolder, const QString &userDataFolder);
