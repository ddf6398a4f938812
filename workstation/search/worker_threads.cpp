#include "search/worker_threads.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace veskoudc {

// One pool thread's place. job counts the bodies handed over, done those that have
// returned; the thread waits for job > done, runs the body and raises done.
struct WorkerThreads::Slot {
    std::mutex mutex;
    std::condition_variable changed;
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    std::uint64_t job = 0, done = 0;
    bool hasThread = false;  // a thread serves the slot (it ends when too many are parked)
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

// Back into the pool once its body has returned: true when the thread stays for another.
bool park(WorkerThreads::Slot* slot) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    const bool stays = p.parkedThreads < WorkerThreads::kParkedThreads;
    if (stays) ++p.parkedThreads;
    p.parked.push_back(slot);
    return stays;
}

void* serve(void* place) {
    auto* slot = static_cast<WorkerThreads::Slot*>(place);
    std::unique_lock<std::mutex> lock(slot->mutex);
    for (;;) {
        slot->changed.wait(lock, [&] { return slot->job > slot->done; });
        void (*body)(void*) = slot->body;
        void* argument = slot->argument;
        lock.unlock();
        body(argument);
        lock.lock();
        slot->done = slot->job;
        slot->changed.notify_all();
        // Parked before the slot's lock is given up, so that a start() that takes it next
        // finds the thread still there when it stays, and no thread when it ends.
        if (!park(slot)) {
            slot->hasThread = false;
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
    slot->changed.notify_all();
    return true;
}

void WorkerThreads::Ticket::wait() {
    if (!slot_) return;
    std::unique_lock<std::mutex> lock(slot_->mutex);
    slot_->changed.wait(lock, [&] { return slot_->done >= job_; });
}

}  // namespace veskoudc
