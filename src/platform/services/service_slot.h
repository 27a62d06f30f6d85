#pragma once

#include <atomic>

// Holds the implementation of one replaceable service: the real one by default,
// or whatever a test installed. Every service exposes the same pair of free
// functions built on this slot:
//     IFoo &Foo();                  // the current implementation
//     IFoo *SetFoo(IFoo *service);  // installs `service` (nullptr = the real one)
//                                   // and returns the one it replaced
// The setter returns the previous implementation so that a guard can put it back;
// restoring the real one through its returned pointer works like any other.
template <class Interface>
class TServiceSlot
{
public:
    explicit TServiceSlot(Interface &real) : FReal(real) {}
    TServiceSlot(const TServiceSlot &) = delete;
    TServiceSlot &operator=(const TServiceSlot &) = delete;

    Interface &Get() const
    {
        Interface *current = FCurrent.load(std::memory_order_acquire);
        return current ? *current : FReal;
    }

    Interface *Set(Interface *service)
    {
        Interface *previous = FCurrent.exchange(service, std::memory_order_acq_rel);
        return previous ? previous : &FReal;
    }

    Interface &Real() const { return FReal; }

private:
    Interface &FReal;
    std::atomic<Interface *> FCurrent{nullptr};
};
