#pragma once

// The check run on OK of the Set Communication dialog: every field the type
// shows, in a fixed order, against its range. Works on the values as typed; the
// dialog shows the refusal in its error box and writes nothing.

#include "app/project/pargen_values.h"

#include <QString>
#include <optional>

struct TParGen_Refusal
{
    int Text_Index = -1;    // the message's entry of the text table (the first one for composed messages)
    QString Message;        // the full message as shown
    QString Control;        // the control whose value is refused
};

// The first refusal in checking order; nullopt when every check of the type
// passes. Fields that the dialog does not show for the type and its current
// choices are not range-checked (their values are kept and saved as they
// are); last, every number must fit its field of the configuration image
// (Check_ParGen_Fields), shown or not.
std::optional<TParGen_Refusal> Validate_ParGen(const TParGen_Values &values, int type = Converter_Type);

// True when the name holds a character other than 0-9, A-Z and a-z (the name is
// then not valid); false for a good name and for the empty text.
bool Check_Device_Name(const QString &text);
