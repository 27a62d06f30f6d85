#pragma once

// Work that must not hold up the windows (a network request that may wait
// for its time-out) runs on a worker thread; its answer is handed to the GUI
// thread through the event loop, where windows may be touched.
//
//   Run_In_Background(form->Handle(),
//                     [] { return Check_Version(); },          // worker thread
//                     [form](bool newer) { ...show it... });   // GUI thread
//
// The work must not touch windows and reports its failures in its result; an
// exception it throws ends it without an answer. The answer is dropped when
// `context` is gone by then. An exception of `done` goes to the error box.

#include <functional>
#include <utility>

class QObject;

// The core: `work` runs on a worker thread and returns what runs on the GUI
// thread afterwards.
void Run_Off_Gui_Thread(QObject *context, std::function<std::function<void()>()> work);

template <class Work, class Done>
void Run_In_Background(QObject *context, Work work, Done done)
{
    Run_Off_Gui_Thread(context, [work = std::move(work), done = std::move(done)]() -> std::function<void()> {
        auto result = work();
        return [done, result] { done(result); };
    });
}

// Background work started and not yet answered (tests wait for 0).
int Background_Work_Pending();
