#pragma once

// The two entry points of "Update Device", called by the main window in this
// order:
//
//   Create_Bin_Configuration();  // builds the image of Converter_Type in memory
//   Save_Bin_Files();            // writes its bank files into <Project_Folder>/bin
//
// Errors are raised, never shown here. Before anything is built, ParGen.xml
// is read and checked as the Set Communication dialog checks it on OK: a
// missing file or a value the dialog would refuse raises EProjectValueError
// with the dialog's message naming file, element and control. A table value
// that is no integer or does not fit its field of the image raises
// EProjectValueError naming file, row and field; a missing attribute or a
// malformed file raises EXmlError, a table too large for its section
// EImageBuildError, and a bank file that cannot be written EFileError.
// All derive from Exception and carry the complete message. A failed build
// leaves nothing for Save_Bin_Files to write, so the bank files of an earlier
// build stay as they were.
//
// Converter types whose image this program does not build get no image and
// no files; both calls then return without doing anything.

void Create_Bin_Configuration();
void Save_Bin_Files();
