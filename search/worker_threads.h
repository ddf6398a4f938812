// The threads that run the bodies of query workers: one set for the whole process, shared
// by every run, of at most limit() threads (as many as the processors can run at once,
// and never fewer than two). A body handed over waits in line until a thread is free;
// the threads take bodies in the order they were handed over. A thread, once made, stays
// for the next body instead of ending with its body: making a thread costs more than the
// search of a rare term, while handing a body to a waiting thread only wakes it.
//
// A caller about to wait for a body may run it itself when no thread has begun it yet
// (Ticket::runHereUnlessBegun): it would only sleep meanwhile.
//
// Bodies of one run that wait for each other (a planned run's lines) must be handed over
// in the order in which they wait: a body waits only for bodies handed over before it.
// Then the bodies begun are never all waiting for bodies still in line, and every run,
// however many share the threads, comes to its end.
//
// Threads: start() and the Ticket's calls may be called from any thread; a body runs once,
// on a pool thread or on the thread that took it over.
#pragma once

#include <condition_variable>
#include <cstddef>

namespace veskoudc {

struct WorkerThreadsAccess;

class WorkerThreads {
public:
    // A body needs little stack: the workers keep their readers and bits on the heap.
    static constexpr std::size_t kStackBytes = 512 * 1024;

    // What start() hands out: waiting on it waits for the body to return. Stays in place
    // (it is neither copied nor moved) from start() until its body has returned.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        // Returns once the body has returned (at once for a ticket never started).
        void wait();
        // Runs the body here, now, when no pool thread has begun it yet; whether it did.
        // Never waits for a body begun elsewhere.
        bool runHereUnlessBegun();

    private:
        friend class WorkerThreads;
        friend struct WorkerThreadsAccess;
        enum class State { Idle, InLine, Begun, Done };
        void (*body_)(void*) = nullptr;
        void* argument_ = nullptr;
        State state_ = State::Idle;
        std::condition_variable returned_;
    };

    // The most threads that run bodies at once.
    static int limit();
    // Hands body(argument) to the threads. False when there is no thread and none could be
    // made (the body does not run).
    static bool start(void (*body)(void*), void* argument, Ticket& ticket);
};

}  // namespace veskoudc
