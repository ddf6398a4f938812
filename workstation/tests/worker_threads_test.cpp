#include "search/worker_threads.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using veskoudc::WorkerThreads;

// Bodies that hold their threads until let go, so that all of them are running at once.
struct HeldBodies {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int finished = 0;
    bool letGo = false;

    static void body(void* place) {
        auto* held = static_cast<HeldBodies*>(place);
        std::unique_lock<std::mutex> lock(held->mutex);
        ++held->running;
        held->changed.notify_all();
        held->changed.wait(lock, [&] { return held->letGo; });
        ++held->finished;
    }
};

// More bodies at once than threads are kept parked, twice over: every body gets a thread
// of its own while the others hold theirs, and a ticket's wait returns once its body has.
TEST(WorkerThreadsTest, EveryBodyRunsOnAThreadOfItsOwnAndTicketsWaitForThem) {
    const int bodies = WorkerThreads::kParkedThreads + 8;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HeldBodies held;
        std::vector<WorkerThreads::Ticket> tickets(static_cast<std::size_t>(bodies));
        for (WorkerThreads::Ticket& ticket : tickets) ASSERT_TRUE(WorkerThreads::start(&HeldBodies::body, &held, ticket));
        {
            std::unique_lock<std::mutex> lock(held.mutex);
            held.changed.wait(lock, [&] { return held.running == bodies; });
            EXPECT_EQ(held.finished, 0);
            held.letGo = true;
            held.changed.notify_all();
        }
        for (WorkerThreads::Ticket& ticket : tickets) ticket.wait();
        std::lock_guard<std::mutex> lock(held.mutex);
        EXPECT_EQ(held.finished, bodies);
    }
}

}  // namespace
