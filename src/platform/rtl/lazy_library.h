#pragma once

// A shared library that is opened the first time one of its functions is
// needed instead of at program start. Large libraries that only a few rare
// roads use (the office file container, the wireless telegram cipher) cost
// start-up time when the loader maps them before main(); through this they
// cost it only when the user takes such a road.
//
// The library is named by its SONAME, the name the build found it under
// (library_sonames.h), so the loaded file is the one the program was built
// against. Opening and failure are decided once per process and shared by
// all threads.

#include <QString>

#include <mutex>

class TLazyLibrary
{
public:
    explicit TLazyLibrary(const char *SoName) : FSoName(SoName) {}
    TLazyLibrary(const TLazyLibrary &) = delete;
    TLazyLibrary &operator=(const TLazyLibrary &) = delete;

    const char *SoName() const { return FSoName; }

    // Opens the library on the first call; false with Error set when it
    // cannot be opened (the text names the library and the loader's reason).
    bool Load(QString &Error);

    // The address of the named function, or nullptr with Error set when the
    // library cannot be opened or lacks it.
    void *Resolve(const char *Name, QString &Error);

    // Resolve() into a pointer of the function's own type: pass
    // decltype(&::real_function) so that a signature that differs from the
    // library's header cannot compile.
    template <class FunctionPointer>
    bool Resolve(FunctionPointer &Function, const char *Name, QString &Error)
    {
        Function = reinterpret_cast<FunctionPointer>(Resolve(Name, Error));
        return Function != nullptr;
    }

private:
    const char *FSoName;
    std::once_flag FOnce;
    void *FHandle = nullptr;
    QString FLoadError;
};
