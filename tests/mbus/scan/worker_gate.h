#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Holds a scan's worker thread at a point the test chooses, so that what the
// test does next (Start again, Stop, Abort, closing the window) meets the
// scan there, however busy the machine and however the threads are scheduled.
// A test that only waited for the progress it saw would let the worker run
// on meanwhile: on a loaded machine it may have finished the whole scan by
// the time the test acts.
//
// The fake clock's sleep hook runs on the worker between its steps; there
// the gate checks the test's condition and, once it holds, stays until the
// test lets the worker go on.
class TWorkerGate
{
public:
    TWorkerGate() = default;
    TWorkerGate(const TWorkerGate &) = delete;
    TWorkerGate &operator=(const TWorkerGate &) = delete;
    ~TWorkerGate() { Release(); }

    // The worker stops at its first sleep at which `reached` is true (it runs
    // on the worker, under the gate's lock).
    void Hold_When(std::function<bool()> reached)
    {
        std::lock_guard<std::mutex> hold(FLock);
        FReached = std::move(reached);
        FHeld = false;
    }

    // Test thread: waits (real time, bounded) until the worker stands at the gate.
    bool Wait_Held(int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> hold(FLock);
        return FChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return FHeld; });
    }

    // Lets the worker go on; the gate holds nothing more until the next Hold_When.
    void Release()
    {
        {
            std::lock_guard<std::mutex> hold(FLock);
            FReached = nullptr;
            FHeld = false;
        }
        FChanged.notify_all();
    }

    // Worker thread, from the clock's sleep hook.
    void At_Sleep()
    {
        std::unique_lock<std::mutex> hold(FLock);
        if (!FReached || !FReached())
            return;
        FHeld = true;
        FChanged.notify_all();
        FChanged.wait(hold, [this] { return !FHeld; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::function<bool()> FReached;
    bool FHeld = false;
};
