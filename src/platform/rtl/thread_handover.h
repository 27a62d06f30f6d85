#pragma once

// Calls handed from one thread to another through Qt's event queue.
//
// Qt comes from the system and is not built with ThreadSanitizer. The lock
// that guards its event queue is a futex in uninstrumented code, so TSan does
// not see that everything a thread did before posting a call happens before
// the call runs on the receiving thread; every such hand-over would be
// reported as a race in our own frames. The calls posted here carry a mark
// that says so to TSan (its acquire/release annotations on the mark's own
// address), and nothing more: shared state that is not handed over by the
// call itself is still checked. Outside a TSan build the marks are empty.
//
//   Post_Queued(qApp, [result] { Show(result); });      // runs later, on qApp's thread
//   Invoke_Blocking(portContext, [&] { Open(); });      // runs there, the caller waits

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define LW_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LW_TSAN 1
#endif
#endif

#ifdef LW_TSAN
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

// A point of synchronisation between two threads. Release on one thread,
// Acquire on the other: what came before Release happens before what comes
// after Acquire.
class THandOverMark
{
public:
    THandOverMark() { Release(); }
    // A mark is copied or moved on the posting side, as the last member of
    // the call it travels in: its construction is the poster's last write.
    THandOverMark(const THandOverMark &) { Release(); }
    THandOverMark(THandOverMark &&) noexcept { Release(); }
    THandOverMark &operator=(const THandOverMark &) = delete;
    // Whoever frees the call, the receiver or (Qt holding a second reference
    // until the post returns) the poster, frees it after the call has run;
    // a call dropped unrun is freed after its posting.
    ~THandOverMark() { Acquire(); }

    void Release() const
    {
#ifdef LW_TSAN
        __tsan_release(const_cast<THandOverMark *>(this));
#endif
    }
    void Acquire() const
    {
#ifdef LW_TSAN
        __tsan_acquire(const_cast<THandOverMark *>(this));
#endif
    }
};

// Runs fn later on the thread of context, through its event loop (a queued
// call: dropped when context is gone by then).
template <class F>
void Post_Queued(QObject *context, F fn)
{
    QMetaObject::invokeMethod(
        context,
        [fn = std::move(fn), mark = THandOverMark()]() mutable {
            mark.Acquire();
            fn();
            mark.Release();
        },
        Qt::QueuedConnection);
}

// Runs fn on the thread of context and waits until it has run (never from
// that thread itself: it would wait for itself).
template <class F>
void Invoke_Blocking(QObject *context, F &&fn)
{
    THandOverMark back;
    QMetaObject::invokeMethod(
        context,
        [&fn, &back, mark = THandOverMark()] {
            mark.Acquire();
            fn();
            back.Release();
            // The last touch of the call's captures, before Qt frees it.
            mark.Release();
        },
        Qt::BlockingQueuedConnection);
    back.Acquire();
}
