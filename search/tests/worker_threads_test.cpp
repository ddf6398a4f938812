#include "search/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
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

// Where a body ran, and how often.
struct CountedBody {
    std::atomic<int> runs{0};
    std::thread::id ranOn;

    static void body(void* place) {
        auto* counted = static_cast<CountedBody*>(place);
        counted->ranOn = std::this_thread::get_id();
        counted->runs.fetch_add(1);
    }
};

// A waiter takes over a body its thread has not begun: the body runs once, here when the
// waiter took it and on its pool thread otherwise, and the pool goes on serving (with
// more bodies at once than threads are kept, so that some threads taken over from end).
// Whether a thread has begun by then is up to the scheduler; each outcome is checked.
TEST(WorkerThreadsTest, AWaiterRunsABodyItsThreadHasNotBegunAndTheBodyRunsOnce) {
    const int bodies = WorkerThreads::kParkedThreads + 8;
    for (int round = 0; round < 4; ++round) {
        std::vector<CountedBody> counted(static_cast<std::size_t>(bodies));
        std::vector<WorkerThreads::Ticket> tickets(static_cast<std::size_t>(bodies));
        for (int i = 0; i < bodies; ++i)
            ASSERT_TRUE(WorkerThreads::start(&CountedBody::body, &counted[static_cast<std::size_t>(i)],
                                             tickets[static_cast<std::size_t>(i)]));
        for (int i = bodies - 1; i >= 0; --i) {
            CountedBody& c = counted[static_cast<std::size_t>(i)];
            WorkerThreads::Ticket& ticket = tickets[static_cast<std::size_t>(i)];
            const bool here = ticket.runHereUnlessBegun();
            ticket.wait();
            EXPECT_EQ(c.runs.load(), 1);
            EXPECT_EQ(c.ranOn == std::this_thread::get_id(), here);
            EXPECT_FALSE(ticket.runHereUnlessBegun());  // done: never run again
        }
    }
}

// A body its thread has begun is not run again by a waiter, which leaves it to its thread.
TEST(WorkerThreadsTest, AWaiterLeavesABegunBodyToItsThread) {
    HeldBodies held;
    WorkerThreads::Ticket ticket;
    ASSERT_TRUE(WorkerThreads::start(&HeldBodies::body, &held, ticket));
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        held.changed.wait(lock, [&] { return held.running == 1; });
    }
    EXPECT_FALSE(ticket.runHereUnlessBegun());
    {
        std::lock_guard<std::mutex> lock(held.mutex);
        held.letGo = true;
        held.changed.notify_all();
    }
    ticket.wait();
    std::lock_guard<std::mutex> lock(held.mutex);
    EXPECT_EQ(held.finished, 1);
}

}  // namespace
