#include "search/worker_threads.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace veskoudc {

// One pool thread's place. job counts the bodies handed over, begun those taken up (by
// the thread, or by a waiter that took one over), done those that have returned. The
// thread waits for job > begun; whoever ran the body parks the slot once it has returned.
struct WorkerThreads::Slot {
    std::mutex mutex;
    std::condition_variable handed;    // the thread waits here for a body, or to retire
    std::condition_variable returned;  // tickets wait here for their bodies
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    std::uint64_t job = 0, begun = 0, done = 0;
    bool hasThread = false;  // a thread serves the slot (it ends when too many are parked)
    bool retire = false;     // the thread is to end: a waiter ran the last body, and too many are parked
};

namespace {

// The slots, each either busy or parked (its thread waiting, or none yet made or left).
// Made once and never freed: parked threads wait on their slots until the process ends.
struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<WorkerThreads::Slot>> slots;
    std::vector<WorkerThreads::Slot*> parked;
    int parkedThreads = 0;  // parked slots that have a thread
};

Pool& pool() {
    static Pool* const shared = new Pool;
    return *shared;
}

// Back into the pool with its thread, when fewer than kParkedThreads are parked; whether
// it went back. Called with the slot's lock held, so that a start() that takes the slot
// next finds the thread there.
bool parkWithThread(WorkerThreads::Slot* slot) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.parkedThreads >= WorkerThreads::kParkedThreads) return false;
    ++p.parkedThreads;
    p.parked.push_back(slot);
    return true;
}

// Back into the pool without a thread: its thread is ending. With the slot's lock held.
void parkWithoutThread(WorkerThreads::Slot* slot) {
    slot->hasThread = false;
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.parked.push_back(slot);
}

// Runs the slot's body for job, which the caller has just taken up (its lock held on the
// way in and out, given up while the body runs), and tells the tickets that wait for it.
void runBody(WorkerThreads::Slot* slot, std::unique_lock<std::mutex>& lock, std::uint64_t job) {
    slot->begun = job;
    void (*body)(void*) = slot->body;
    void* argument = slot->argument;
    lock.unlock();
    body(argument);
    lock.lock();
    slot->done = job;
    slot->returned.notify_all();
}

void* serve(void* place) {
    auto* slot = static_cast<WorkerThreads::Slot*>(place);
    std::unique_lock<std::mutex> lock(slot->mutex);
    for (;;) {
        // A body a waiter took over is not waited for: the waiter parks the slot.
        slot->handed.wait(lock, [&] { return slot->job > slot->begun || slot->retire; });
        if (slot->retire) {
            slot->retire = false;
            parkWithoutThread(slot);
            return nullptr;
        }
        runBody(slot, lock, slot->job);
        if (!parkWithThread(slot)) {
            parkWithoutThread(slot);
            return nullptr;
        }
    }
}

}  // namespace

bool WorkerThreads::start(void (*body)(void*), void* argument, Ticket& ticket) {
    Pool& p = pool();
    Slot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.parked.empty()) {
            p.slots.push_back(std::make_unique<Slot>());
            slot = p.slots.back().get();
        } else {
            slot = p.parked.back();
            p.parked.pop_back();
        }
    }
    std::unique_lock<std::mutex> lock(slot->mutex);
    if (slot->hasThread) {
        std::lock_guard<std::mutex> poolLock(p.mutex);
        --p.parkedThreads;
    } else {
        pthread_attr_t attributes;
        pthread_t thread;
        bool made = false;
        if (pthread_attr_init(&attributes) == 0) {
            pthread_attr_setstacksize(&attributes, kStackBytes);
            pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
            made = pthread_create(&thread, &attributes, &serve, slot) == 0;
            pthread_attr_destroy(&attributes);
        }
        if (!made) {
            lock.unlock();
            std::lock_guard<std::mutex> poolLock(p.mutex);
            p.parked.push_back(slot);
            return false;
        }
        slot->hasThread = true;
    }
    slot->body = body;
    slot->argument = argument;
    ticket.slot_ = slot;
    ticket.job_ = ++slot->job;
    slot->handed.notify_one();
    return true;
}

bool WorkerThreads::Ticket::runHereUnlessBegun() {
    if (!slot_) return false;
    std::unique_lock<std::mutex> lock(slot_->mutex);
    if (slot_->begun >= job_) return false;
    runBody(slot_, lock, job_);
    // The slot's thread, waiting for its next body, stays with the slot or is told to end.
    if (!parkWithThread(slot_)) {
        slot_->retire = true;
        slot_->handed.notify_one();
    }
    return true;
}

void WorkerThreads::Ticket::wait() {
    if (!slot_) return;
    std::unique_lock<std::mutex> lock(slot_->mutex);
    slot_->returned.wait(lock, [&] { return slot_->done >= job_; });
}

}  // namespace veskoudc
