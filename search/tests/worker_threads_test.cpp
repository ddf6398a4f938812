#include "search/worker_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using veskoudc::WorkerThreads;

// Bodies that hold their threads until let go; the most that ran at once.
struct HeldBodies {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostAtOnce = 0;
    int finished = 0;
    bool letGo = false;

    static void body(void* place) {
        auto* held = static_cast<HeldBodies*>(place);
        std::unique_lock<std::mutex> lock(held->mutex);
        held->mostAtOnce = std::max(held->mostAtOnce, ++held->running);
        held->changed.notify_all();
        held->changed.wait(lock, [&] { return held->letGo; });
        --held->running;
        ++held->finished;
    }
};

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

// More bodies than threads, twice over: the threads run limit() of them at once and the
// rest wait in line. While every thread is held, a body in line has surely not begun: its
// waiter runs it here. Once let go, every body runs once and every ticket's wait returns.
TEST(WorkerThreadsTest, AtMostTheLimitRunAtOnceAndTheRestWaitInLine) {
    const int threads = WorkerThreads::limit();
    ASSERT_GE(threads, 2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HeldBodies held;
        std::vector<WorkerThreads::Ticket> tickets(static_cast<std::size_t>(threads + 8));
        for (WorkerThreads::Ticket& ticket : tickets) ASSERT_TRUE(WorkerThreads::start(&HeldBodies::body, &held, ticket));
        CountedBody inLine;
        WorkerThreads::Ticket inLineTicket;
        ASSERT_TRUE(WorkerThreads::start(&CountedBody::body, &inLine, inLineTicket));
        {
            std::unique_lock<std::mutex> lock(held.mutex);
            held.changed.wait(lock, [&] { return held.running == threads; });
        }
        EXPECT_TRUE(inLineTicket.runHereUnlessBegun());
        EXPECT_EQ(inLine.runs.load(), 1);
        EXPECT_EQ(inLine.ranOn, std::this_thread::get_id());
        {
            std::lock_guard<std::mutex> lock(held.mutex);
            held.letGo = true;
            held.changed.notify_all();
        }
        for (WorkerThreads::Ticket& ticket : tickets) ticket.wait();
        inLineTicket.wait();
        EXPECT_EQ(inLine.runs.load(), 1);
        std::lock_guard<std::mutex> lock(held.mutex);
        EXPECT_EQ(held.finished, threads + 8);
        EXPECT_EQ(held.mostAtOnce, threads);
    }
}

// A waiter takes over a body no thread has begun: the body runs once, here when the
// waiter took it and on a pool thread otherwise, and the pool goes on serving (with more
// bodies than threads, taken over from the end of the line).
// Whether a thread has begun by then is up to the scheduler; each outcome is checked.
TEST(WorkerThreadsTest, AWaiterRunsABodyItsThreadHasNotBegunAndTheBodyRunsOnce) {
    const int bodies = WorkerThreads::limit() + 8;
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
