// Holds the search workers of chosen terms where they start, until it is opened: tests
// use it to decide what a run sees while a worker still runs, without relying on timing.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "search/term_search_worker.h"

namespace veskoudc::testing {

class WorkerGate {
public:
    explicit WorkerGate(std::set<std::string> held) : held_(std::move(held)) {}

    // The workers' start hook; it shares the gate, which so lives as long as any worker.
    static TTrmMfnThread::StartHook hookOf(const std::shared_ptr<WorkerGate>& gate) {
        return [gate](const std::string& term) { gate->pass(term); };
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Returns once this many workers wait at the closed gate.
    void waitUntilHeld(int workers) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= workers; });
    }

private:
    void pass(const std::string& term) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (open_ || held_.count(term) == 0) return;
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        --waiting_;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> held_;
    bool open_ = false;
    int waiting_ = 0;
};

// Opens the gate when the scope ends, before a run declared earlier waits for its workers.
struct OpenGateOnExit {
    std::shared_ptr<WorkerGate> gate;
    ~OpenGateOnExit() { gate->open(); }
};

}  // namespace veskoudc::testing
