#include "search/worker_threads.h"

#include <pthread.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

namespace veskoudc {

namespace {

// The bodies in line and the threads that take them. Made once and never freed: the
// threads wait here for bodies until the process ends.
struct Pool {
    std::mutex mutex;
    std::condition_variable handed;  // threads wait here for a body
    std::deque<WorkerThreads::Ticket*> line;
    int threads = 0;
    int waiting = 0;  // threads waiting for a body
};

Pool& pool() {
    static Pool* const shared = new Pool;
    return *shared;
}

}  // namespace

// Everything of the pool and of the tickets is guarded by the pool's mutex: a ticket is
// touched only a few times in its life, and one lock keeps the states simple.
struct WorkerThreadsAccess {
    using State = WorkerThreads::Ticket::State;
    // Runs the ticket's body, which the caller has just taken up (the pool's lock held on
    // the way in and out, given up while the body runs), and tells its waiters.
    static void run(WorkerThreads::Ticket* ticket, std::unique_lock<std::mutex>& lock) {
        ticket->state_ = State::Begun;
        void (*body)(void*) = ticket->body_;
        void* argument = ticket->argument_;
        lock.unlock();
        body(argument);
        lock.lock();
        ticket->state_ = State::Done;
        // Under the lock: the waiter cannot return, and free the ticket, before this ends.
        ticket->returned_.notify_all();
    }

    static void* serve(void*) {
        Pool& p = pool();
        std::unique_lock<std::mutex> lock(p.mutex);
        for (;;) {
            ++p.waiting;
            p.handed.wait(lock, [&] { return !p.line.empty(); });
            --p.waiting;
            WorkerThreads::Ticket* ticket = p.line.front();
            p.line.pop_front();
            run(ticket, lock);
        }
    }
};

int WorkerThreads::limit() {
    static const int threads = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    return threads;
}

bool WorkerThreads::start(void (*body)(void*), void* argument, Ticket& ticket) {
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    ticket.body_ = body;
    ticket.argument_ = argument;
    ticket.state_ = Ticket::State::InLine;
    p.line.push_back(&ticket);
    // A thread more while fewer than the limit exist and none waits for this body.
    if (p.waiting < static_cast<int>(p.line.size()) && p.threads < limit()) {
        pthread_attr_t attributes;
        pthread_t thread;
        bool made = false;
        if (pthread_attr_init(&attributes) == 0) {
            pthread_attr_setstacksize(&attributes, kStackBytes);
            pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
            made = pthread_create(&thread, &attributes, &WorkerThreadsAccess::serve, nullptr) == 0;
            pthread_attr_destroy(&attributes);
        }
        if (made) ++p.threads;
        if (!made && p.threads == 0) {  // nobody would ever take it
            p.line.pop_back();
            ticket.state_ = Ticket::State::Idle;
            return false;
        }
    }
    p.handed.notify_one();
    return true;
}

bool WorkerThreads::Ticket::runHereUnlessBegun() {
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    if (state_ != State::InLine) return false;
    p.line.erase(std::find(p.line.begin(), p.line.end(), this));
    WorkerThreadsAccess::run(this, lock);
    return true;
}

void WorkerThreads::Ticket::wait() {
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    returned_.wait(lock, [&] { return state_ == State::Idle || state_ == State::Done; });
}

}  // namespace veskoudc
