// The threads that run the bodies of query workers. A thread, once made, is kept parked
// for the next worker instead of ending with its body: making a thread costs more than
// the search of a rare term (the kernel places it on a processor that may first have to
// be woken, and the C library lays out and later gives back its stack), while handing a
// body to a parked thread only wakes it. At most kParkedThreads stay parked; a thread that
// finishes while that many wait ends.
//
// A caller about to wait for a body may run it itself when its thread has not begun it
// yet (Ticket::runHereUnlessBegun): waking a parked thread whose processor has gone idle
// can take longer than a rare term's whole search.
//
// Threads: start() and the Ticket's calls may be called from any thread; a body runs once,
// on its pool thread or on the thread that took it over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veskoudc {

class WorkerThreads {
public:
    static constexpr int kParkedThreads = 16;
    // A body needs little stack: the workers keep their readers and bits on the heap.
    static constexpr std::size_t kStackBytes = 512 * 1024;

    struct Slot;  // a pool thread's hand-over place; kept for the life of the process
    // What start() hands out: waiting on it waits for the body to return.
    class Ticket {
    public:
        // Returns once the body has returned (at once for a ticket never started).
        void wait();
        // Runs the body here, now, when its pool thread has not begun it yet (that thread
        // then only parks again); whether it did. Never waits for a body begun elsewhere.
        bool runHereUnlessBegun();

    private:
        friend class WorkerThreads;
        Slot* slot_ = nullptr;
        std::uint64_t job_ = 0;
    };

    // Runs body(argument) on a parked thread, or on a new one when none is parked.
    // False when no thread could be made (the body does not run).
    static bool start(void (*body)(void*), void* argument, Ticket& ticket);
};

}  // namespace veskoudc
