#pragma once

// A program-wide form reference that creates its form the first time it is
// used, not at start-up.
//
// Creating all of a program's dialogs before its main window shows costs the
// user most of the start-up wait, although a session opens only a few of
// them. A reference of this kind reads like the plain form pointer it
// replaces (`FDialog->ShowModal()`, `FDialog->Caption()`, passing `FDialog`
// where a form pointer is expected): each of these creates the form through
// Application->CreateForm (owned by the application, FormCreate run, hidden)
// when it does not exist yet.
//
// What never creates a form: comparing the reference (`FDialog == this`,
// `FDialog == nullptr`), assigning it (the form's destructor sets it back to
// nullptr) and Existing(), for code that must only touch forms that are
// already there (relabelling after a language change, shutting down).

#include "platform/ui/application.h"

#include <cstddef>
#include <functional>

template <class T>
class TFormOnDemand
{
public:
    TFormOnDemand() = default;
    // A copy would create a second form of its own: refused.
    TFormOnDemand(const TFormOnDemand &) = delete;
    TFormOnDemand &operator=(const TFormOnDemand &) = delete;

    // The form; created first when it does not exist.
    T *Get() const
    {
        if (!FForm)
            Create();
        return FForm;
    }
    T *operator->() const { return Get(); }
    T &operator*() const { return *Get(); }
    operator T *() const { return Get(); }
    // In a test of availability the form is there: it is made when asked for.
    explicit operator bool() const { return Get() != nullptr; }

    // The form when it exists, nullptr otherwise; never creates it.
    T *Existing() const { return FForm; }

    // Creates a new form now (also when one exists, as Application->CreateForm
    // does) and runs OnCreated for it.
    void Create() const
    {
        Application->CreateForm(FForm);
        if (OnCreated && FForm)
            OnCreated(FForm);
    }

    // Hands back the form, so that `return FDialog = form;` reads as it did
    // with a plain pointer.
    T *operator=(T *form)
    {
        FForm = form;
        return form;
    }

    friend bool operator==(const TFormOnDemand &a, T *b) { return a.FForm == b; }
    friend bool operator==(const TFormOnDemand &a, const T *b) { return a.FForm == b; }
    friend bool operator==(const TFormOnDemand &a, std::nullptr_t) { return a.FForm == nullptr; }

    // Runs once for every form this reference creates, right after its
    // FormCreate: the wiring the program gives a form from outside.
    std::function<void(T *)> OnCreated;

private:
    mutable T *FForm = nullptr;
};
