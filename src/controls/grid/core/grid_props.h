#pragma once

// A stored value behind a getter and a setter that only stores, for the many
// plain settings of the table control's settings objects:
//     GRID_PROP(bool, AutoSearch, true)
// gives  bool AutoSearch() const;  void SetAutoSearch(bool);  and the field FAutoSearch.
#define GRID_PROP(Type, Name, Default)                                                                             \
public:                                                                                                            \
    Type Name() const { return F##Name; }                                                                          \
    void Set##Name(Type value) { F##Name = value; }                                                                \
                                                                                                                   \
private:                                                                                                           \
    Type F##Name = Default;                                                                                        \
                                                                                                                   \
public:

// The same for a value whose setter is written by hand (declared, not defined here).
#define GRID_PROP_SET(Type, Name, Default)                                                                         \
public:                                                                                                            \
    Type Name() const { return F##Name; }                                                                          \
    void Set##Name(Type value);                                                                                    \
                                                                                                                   \
private:                                                                                                           \
    Type F##Name = Default;                                                                                        \
                                                                                                                   \
public:
