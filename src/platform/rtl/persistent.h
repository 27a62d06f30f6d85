#pragma once

#include "platform/rtl/object.h"

#include <QString>

// An object whose state can be copied from another object with Assign.
// A class that knows how to copy a source overrides Assign; a class that knows
// how to copy itself into a destination overrides AssignTo. When neither side
// knows the pair, Assign raises EConvertError "Cannot assign a <source class>
// to a <destination class>".
class TPersistent : public TObject
{
public:
    virtual void Assign(const TPersistent *source);
    // The class name used in messages (the C++ class name by default).
    virtual QString ClassName() const;

protected:
    virtual void AssignTo(TPersistent *dest) const;
    [[noreturn]] void AssignError(const TPersistent *source) const;
};
