#pragma once

// The one road by which a build or an export takes values from the project's
// files: the reader the dialogs use, the checks the dialogs run on OK, and a
// refusal that names file, row and field. The images of the Modbus editions
// and the EDE export read ParGen.xml through Read_Checked_ParGen, so they can
// never take a value the Set Communication dialog would show otherwise or
// refuse; the other builders read it element by element through TParGenFile
// (pargen_file.h), whose field rules the dialog's check shares.

#include "app/project/pargen_values.h"
#include "platform/rtl/exceptions.h"

#include <QString>
#include <cstdint>

class TXmlDocument;

// A project file holds what its dialog would refuse, or is missing where it
// is needed. The message is complete: "<file>, <row>, <field>: <reason>".
class EProjectValueError : public Exception
{
public:
    explicit EProjectValueError(const QString &message) : Exception(message) {}
};

// ParGen.xml read as the dialog reads it, then checked as the dialog checks it
// on OK for the converter type. Raises EProjectValueError when the file is
// missing or holds a refused value (with the dialog's message, the element
// and the control), EXmlError when it does not parse.
TParGen_Values Read_Checked_ParGen(const QString &path, int type);

// The dialog's check on OK, on the file as it stands: raises the refusal as
// Read_Checked_ParGen does, and EXmlError or EProjectValueError for a file the
// dialog does not load. Values it would show as other items are no refusal
// here. A missing file is left to the caller.
void Check_ParGen_Accepted(const QString &path, int type);

// True when the Set Communication dialog refuses the ParGen.xml at `path` for
// the converter type, as it would on OK (or does not load it at all).
bool Dialog_Refuses_ParGen(const QString &path, int type);

// A table file read by a build or an export: raises EProjectValueError with
// Table_Root_Message when its root is not the one its dialog writes (nothing
// for a file that is no table file of a dialog).
void Check_Table_Root(const TXmlDocument &doc, const QString &path);

// ParGen.xml read as the Set Communication dialog loads it, for exports that
// take single elements of it: raises EProjectValueError, with the dialog's
// words, for a file the dialog refuses to load (none of its values) or a value
// it would show as another item; EXmlError when it does not parse. A missing
// file is left to the caller.
void Check_ParGen_Loads(const QString &path, int type);

// The element of ParGen.xml that holds a text member ("" when none).
QString ParGen_Element_Of(QString TParGen_Values::*member);

// The refusal of a table file whose root element is not the one its dialog
// writes: the dialog does not load it, and a build or an export refuses it
// with the same words.
QString Table_Root_Message(const QString &path, const QString &found, const QString &expected);
// The root element the dialog of the project's table file `path` writes; ""
// for a file that is no such table file.
QString Expected_Table_Root(const QString &path);

// "<file name>, <row>, <field>: <reason>", the form of every refusal.
QString Project_Value_Message(const QString &path, const QString &row, const QString &field, const QString &reason);

// An integer field of a project file as a byte field of the device takes it:
// the value when the text is an integer within [low, high]. A text that is no
// integer raises EConvertError, a value outside the range EProjectValueError,
// both naming file, row and field (a value that would be cut to fit its field
// is never taken).
int64_t Checked_Field(const QString &path, const QString &row, const QString &field, const QString &text,
                      int64_t low, int64_t high);
