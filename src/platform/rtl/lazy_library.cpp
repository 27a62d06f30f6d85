#include "platform/rtl/lazy_library.h"

#include <dlfcn.h>

namespace {

QString LoaderError()
{
    const char *e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QStringLiteral("unknown reason");
}

} // namespace

bool TLazyLibrary::Load(QString &Error)
{
    std::call_once(FOnce, [this] {
        // Never closed: function pointers handed out stay valid for the
        // process's life, and a library that failed once is not retried on
        // every cell of a file.
        FHandle = dlopen(FSoName, RTLD_NOW | RTLD_LOCAL);
        if (!FHandle)
            FLoadError = QStringLiteral("Cannot load the library %1: %2").arg(QLatin1String(FSoName), LoaderError());
    });
    if (!FHandle)
        Error = FLoadError;
    return FHandle != nullptr;
}

void *TLazyLibrary::Resolve(const char *Name, QString &Error)
{
    if (!Load(Error))
        return nullptr;
    // dlsym may rightly answer nullptr without an error; clear the old one
    // so that the text below belongs to this look-up.
    dlerror();
    void *f = dlsym(FHandle, Name);
    if (!f)
        Error = QStringLiteral("The library %1 lacks the function %2: %3")
                    .arg(QLatin1String(FSoName), QLatin1String(Name), LoaderError());
    return f;
}
