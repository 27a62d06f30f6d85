#pragma once

// The two entry points of "Update Device", called by the main window in this
// order:
//
//   Create_Bin_Configuration();  // builds the image of Converter_Type in memory
//   Save_Bin_Files();            // writes its bank files into <Project_Folder>/bin
//
// Errors are raised, never shown here: a bad row of a project table raises
// the conversion error (EConvertError, or EXmlError for a missing attribute or
// a malformed file), a table too large for its section raises
// EImageBuildError, and a bank file that cannot be written raises EFileError.
// All derive from Exception and carry the complete message. A failed build
// leaves nothing for Save_Bin_Files to write, so the bank files of an earlier
// build stay as they were.
//
// Converter types whose image this program does not build get no image and
// no files; both calls then return without doing anything.

void Create_Bin_Configuration();
void Save_Bin_Files();
