// The cache-validation thread: one per process, shared by every tree.

#include "controls/tree/core/tree_worker.h"

#include "controls/tree/base_tree.h"
#include "platform/rtl/thread_handover.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The worker's access to the tree's shared fields.
struct TTreeWorkerAccess
{
    // Execute reads this flag only under FMutex to choose whether a finished cache is kept, and
    // RemoveTree and AddTree write it under the same lock.
    static std::atomic<bool> &Holds(TBaseNodeTree *t) { return t->FWorkerHolds; }
    static std::atomic<bool> &Stop(TBaseNodeTree *t) { return t->FWorkerStop; }
    static bool Build(const TBaseNodeTree *t, uint32_t visibleCount, TCache &cache)
    {
        return t->BuildCacheForWorker(visibleCount, cache);
    }
    // Called with FMutex held. The cache is moved into the slot, not copied, and the ready flag is
    // set after the cache and its generation.
    static void Deliver(TBaseNodeTree *t, TCache &&cache, uint32_t generation)
    {
        t->FWorkerCache = std::move(cache);
        t->FWorkerCacheGeneration = generation;
        t->FWorkerResultReady = true;
    }
    static uint64_t Serial(const TBaseNodeTree *t) { return t->FSerial; }
};

namespace tree_worker {
namespace {

struct TJob
{
    TBaseNodeTree *Tree;
    uint32_t Generation;
    // Read from the tree by the thread that queues it, so the worker gets a fixed number and
    // needn't ask a tree that has moved on.
    uint32_t VisibleCount;
};

} // namespace

// Runs on the worker thread. Only the serial crosses over, not a pointer: the tree is looked up
// when the queued call runs, and if no tree is found the result is dropped.
void PostResultToEventLoop(uint64_t serial)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    Post_Queued(app, [serial] {
        if (TBaseNodeTree *tree = TBaseNodeTree::TreeFromSerial(serial))
            tree->TakeWorkerResult();
    });
}

namespace {

class TWorkerThread
{
public:
    TWorkerThread() : FThread([this] { Execute(); }) {}
    // Execute tests FTerminated before it takes a job, so trees still waiting are not built. The
    // join does wait for a build already under way.
    ~TWorkerThread()
    {
        {
            std::lock_guard lock(FMutex);
            FTerminated = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    uint32_t FRefCount = 0; // main thread only

    void AddTree(TBaseNodeTree *tree, uint32_t generation, uint32_t visibleCount)
    {
        {
            std::lock_guard lock(FMutex);
            TTreeWorkerAccess::Stop(tree).store(false, std::memory_order_relaxed);
            // A tree has at most one waiting job. Queued as generation 4 and again as 5, it keeps
            // its place in the list and is built once, for 5.
            auto it = std::find_if(FWaiters.begin(), FWaiters.end(), [tree](const TJob &j) { return j.Tree == tree; });
            if (it != FWaiters.end())
                *it = TJob{tree, generation, visibleCount};
            else
                FWaiters.push_back(TJob{tree, generation, visibleCount});
            TTreeWorkerAccess::Holds(tree).store(true, std::memory_order_release);
        }
        FWake.notify_all();
    }

    // On return the tree is neither waiting nor current, so the caller may change or destroy its
    // nodes. The waiting job goes first; otherwise the worker could pick the same tree up again
    // after letting go.
    void RemoveTree(TBaseNodeTree *tree)
    {
        std::unique_lock lock(FMutex);
        FWaiters.erase(std::remove_if(FWaiters.begin(), FWaiters.end(), [tree](const TJob &j) { return j.Tree == tree; }),
                       FWaiters.end());
        if (FCurrent == tree) {
            TTreeWorkerAccess::Stop(tree).store(true, std::memory_order_relaxed);
            // The wait gives FMutex up while it sleeps. Execute needs that lock to clear FCurrent,
            // so holding on to it here would block both threads.
            FReleased.wait(lock, [&] { return FCurrent != tree; });
        }
        TTreeWorkerAccess::Holds(tree).store(false, std::memory_order_release);
    }

    void WaitForTreeRelease(TBaseNodeTree *tree)
    {
        std::unique_lock lock(FMutex);
        FReleased.wait(lock, [&] { return FCurrent != tree; });
    }

private:
    void Execute()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [&] { return FTerminated || !FWaiters.empty(); });
            if (FTerminated)
                return;
            const TJob job = FWaiters.front();
            FWaiters.pop_front();
            // Set under the same lock as the pop, so RemoveTree finds the tree either in the list
            // or here, never in between.
            FCurrent = job.Tree;
            // Read now because the tree may be destroyed as soon as it is released below, while
            // the notifier still needs its serial.
            const uint64_t serial = TTreeWorkerAccess::Serial(job.Tree);
            lock.unlock();

            TCache cache;
            bool complete = false;
            // An exception that left the thread function would end the process, so a failed build
            // counts as an incomplete one.
            try {
                complete = TTreeWorkerAccess::Build(job.Tree, job.VisibleCount, cache);
            } catch (...) {
                complete = false;
            }

            lock.lock();
            if (complete && !TTreeWorkerAccess::Stop(job.Tree).load(std::memory_order_relaxed))
                TTreeWorkerAccess::Deliver(job.Tree, std::move(cache), job.Generation);
            else
                complete = false;
            FCurrent = nullptr;
            // The tree may have been queued again during the build. AddTree has then set the flag
            // for the new job, and clearing it here would deny that job.
            const bool queuedAgain = std::any_of(FWaiters.begin(), FWaiters.end(),
                                                 [&](const TJob &j) { return j.Tree == job.Tree; });
            if (!queuedAgain)
                TTreeWorkerAccess::Holds(job.Tree).store(false, std::memory_order_release);
            FReleased.notify_all();
            if (complete && FNotifier) {
                // Called without the lock, so a notifier that gets back into this module can't
                // deadlock on FMutex. From here on the tree itself is not touched.
                const TResultNotifier notify = FNotifier;
                lock.unlock();
                notify(serial);
                lock.lock();
            }
        }
    }

public:
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FReleased;
    std::deque<TJob> FWaiters;
    TBaseNodeTree *FCurrent = nullptr;
    bool FTerminated = false;
    TResultNotifier FNotifier = &PostResultToEventLoop;
    std::thread FThread; // last: starts once the rest is built
};

TWorkerThread *Worker = nullptr;
// Kept apart from the worker, so a notifier chosen while no thread runs is handed to the next one
// started.
TResultNotifier Notifier = &PostResultToEventLoop;

} // namespace

void AddWorkerReference()
{
    if (!Worker) {
        Worker = new TWorkerThread();
        // The thread is already running at this point, so even this first assignment needs the
        // lock.
        std::lock_guard lock(Worker->FMutex);
        Worker->FNotifier = Notifier;
    }
    ++Worker->FRefCount;
}

void ReleaseWorkerReference(TBaseNodeTree *tree)
{
    if (!Worker)
        return;
    Worker->RemoveTree(tree);
    if (--Worker->FRefCount == 0) {
        TWorkerThread *worker = Worker;
        // Cleared before the join, so WorkerRunning already answers false while the thread winds
        // down.
        Worker = nullptr;
        delete worker; // ends and joins the thread
    }
}

bool WorkerRunning()
{
    return Worker != nullptr;
}

void AddTree(TBaseNodeTree *tree, uint32_t generation)
{
    if (!tree)
        throw ETreeAssertion(QStringLiteral("Tree must not be nil."));
    if (Worker)
        Worker->AddTree(tree, generation, tree->VisibleCount());
}

void RemoveTree(TBaseNodeTree *tree)
{
    if (!tree)
        throw ETreeAssertion(QStringLiteral("Tree must not be nil."));
    if (Worker)
        Worker->RemoveTree(tree);
}

void WaitForTreeRelease(TBaseNodeTree *tree)
{
    if (Worker)
        Worker->WaitForTreeRelease(tree);
}

void SetResultNotifier(TResultNotifier notifier)
{
    Notifier = notifier;
    if (Worker) {
        std::lock_guard lock(Worker->FMutex);
        Worker->FNotifier = Notifier;
    }
}

} // namespace tree_worker
