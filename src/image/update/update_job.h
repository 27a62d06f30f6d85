#pragma once

// This folder is the device update that follows a build: the Ethernet
// update dialog and the serial update wizard, and the job file
// Ethernet_Update.xml or command line handed to the updater programs. It
// reads ParGen.xml and M_Bus_Custom_RV.xml only for the device's address and
// the board variant; the bank files it sends are the build's.

// What the Ethernet update hands to the updater programs: the job file
// Ethernet_Update.xml for the job-driven updaters, or a command line for the
// model-specific ones. Everything here only builds texts and documents; the
// update dialog writes the file and starts the program.
//
// Paths in the job and on the command lines are joined with "/":
//   firmware   Master_Folder + "/" + file name
//   bank file  Project_Folder + "/bin/" + file name

#include <QString>

class TXmlDocument;

// The four transfer choices of the dialog's second page.
struct TUpdateChoices
{
    bool Firmware = true;             // write the firmware
    bool Read_Firmware = true;        // read the firmware back when done
    bool Configuration = true;        // write the configuration (bank files)
    bool Read_Configuration = true;   // read the configuration back when done
};

// How a converter type is updated over Ethernet.
enum class TUpdaterForm {
    None,             // the type has no Ethernet updater: the update does nothing
    Job_210,          // job file in the layout of the first wired M-Bus edition (type 1)
    Job,              // job file in the layout of every other job-driven type
    Bank_Command,     // model updater with the firmware and bank1.bin on its command line
    Folder_Command,   // model updater with the firmware and the bin folder on its command line
};

struct TUpdaterAction
{
    TUpdaterForm Form = TUpdaterForm::None;
    QString Program;   // file name of the updater in the program folder; empty with None
};

TUpdaterAction Updater_Action(int converterType);

// Program_Folder + "/Ethernet_Update.xml".
QString Update_Job_File();

// Clears `doc` and builds the job of `converterType` in it. `bacnetType` is the
// project's BACnet type (1 = MS/TP picks the MS/TP identity codes); `address` is
// the device address exactly as typed. Types 1001 to 1003 read the variant index
// from MBus_Custom_RV_File, type 1001 also the BACnet/IP address from
// ParGen_File; missing or unreadable files give the documented defaults.
// A type without a job layout gets the root element and its fixed children only.
void Build_Update_Job(TXmlDocument &doc, int converterType, int bacnetType, const QString &address,
                      const TUpdateChoices &choices);

// The command line of the model-specific updaters (types 9, 10, 13, 14, 18);
// empty for any other type.
QString Updater_Command_Line(int converterType, int bacnetType, const QString &address,
                             const TUpdateChoices &choices);
