#pragma once

// The one cache-validation thread of the process.
//
// Trees with more than CacheThreshold visible nodes have their position cache
// rebuilt here after a structural change, while the tree goes on without the
// cache (it walks the visible nodes instead). The thread lives while at least
// one tree holds a reference to it; the last tree to go ends it.
//
// Sharing rules (the tree's side is in base_tree.h):
// - The worker only reads node records and builds a cache of its own; it never
//   writes the tree. The finished cache waits in the tree's hand-over slot
//   (under the worker's lock) until the main thread takes it.
// - Before anything changes a node record, the tree calls ReleaseFromWorker:
//   it takes the tree out of the waiting list and, when the worker is busy
//   with that very tree, asks it to stop and waits until it has let go. So
//   the worker never reads a record while the main thread writes it.
// - A tree is queued only from the main thread, between two changes (when the
//   window's event loop is idle, or by an explicit StartBackgroundValidation).

#include <cstdint>

class TBaseNodeTree;

namespace tree_worker {

// Counted references of the trees (constructor and destructor of every tree).
void AddWorkerReference();
void ReleaseWorkerReference(TBaseNodeTree *tree);
// True while a worker thread exists.
bool WorkerRunning();

// Appends the tree to the waiting list (once) and wakes the thread.
// `generation` identifies the tree's state the cache is built for.
void AddTree(TBaseNodeTree *tree, uint32_t generation);
// Takes the tree out of the waiting list and waits until the worker lets go of it.
void RemoveTree(TBaseNodeTree *tree);
// Waits until the worker is no longer busy with the tree (asking it to stop).
void WaitForTreeRelease(TBaseNodeTree *tree);

// How the finished build reaches the main thread: called on the worker thread
// with the tree's serial number. The default, PostResultToEventLoop, has the
// main thread's event loop take the result; nil: nobody is told (the tree
// takes the result at its next TakeWorkerResult).
using TResultNotifier = void (*)(uint64_t treeSerial);
void SetResultNotifier(TResultNotifier notifier);
void PostResultToEventLoop(uint64_t treeSerial);

} // namespace tree_worker
