#pragma once

// Common root of the runtime classes, so that lists can hold "any object"
// (string list objects, collection owners) and delete it polymorphically.
class TObject
{
public:
    virtual ~TObject();
};
