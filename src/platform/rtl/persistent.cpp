/*
 * Settles a copy between two objects by asking the source to write itself into the destination
 * when the destination's class has no Assign of its own, and reports an unsupported pair through
 * AssignError.
 */
#include "platform/rtl/persistent.h"

#include "platform/rtl/exceptions.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TObject::~TObject() = default;

void TPersistent::Assign(const TPersistent *source)
{
    // AssignError never returns, so a null source is not dereferenced below.
    if (source == nullptr)
        AssignError(nullptr);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent *dest) const
{
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

QString TPersistent::ClassName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with free.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
    // Drop namespaces: messages show the plain class name.
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}
