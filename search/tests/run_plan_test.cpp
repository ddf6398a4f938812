#include "search/run_plan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

namespace {

using veskoudc::RunPlan;
using veskoudc::TBitList;
using veskoudc::TermLine;

std::vector<std::optional<TermLine>> termLines(int n) {
    std::vector<std::optional<TermLine>> lines;
    for (int i = 0; i < n; ++i) lines.push_back(TermLine{"K=LINE" + std::to_string(i), false, {}, nullptr});
    return lines;
}

// AND NOT: line 1's worker counts its own line, then line 0 on its behalf; line 0's worker,
// finding its line being counted, reads it whole at once (line 0 needs no turn) and ends
// before the count comes in. The count it did not give is not an empty line: the plan
// goes on to probe line 1 with line 0's MFNs.
TEST(RunPlanTest, ALineBeingCountedByAnotherWorkerIsNotTakenForEmptyWhenItsOwnEnds) {
    const std::atomic<bool> notTerminated{false};
    RunPlan plan(true, termLines(2), TBitList(), false);

    ASSERT_EQ(plan.lineToSize(1), 1);
    plan.sized(1, 100000);
    ASSERT_EQ(plan.lineToSize(1), 0);  // line 0, counted by line 1's worker

    EXPECT_EQ(plan.lineToSize(0), -1);  // line 0's worker: nothing left to count
    const RunPlan::Turn first = plan.turn(0, notTerminated);
    ASSERT_TRUE(first.read);
    EXPECT_EQ(first.candidates, nullptr);
    TBitList lineZero;
    for (std::int32_t mfn : {5, 70, 900}) lineZero.SetBit(mfn - 1, true);
    plan.done(0, lineZero);
    EXPECT_FALSE(plan.resultEmpty());

    plan.sized(0, 3);
    EXPECT_FALSE(plan.resultEmpty());
    const RunPlan::Turn probe = plan.turn(1, notTerminated);
    ASSERT_TRUE(probe.read);
    ASSERT_NE(probe.candidates, nullptr);
    EXPECT_EQ(*probe.candidates, (std::vector<std::int32_t>{5, 70, 900}));
}

// AND: line 1's worker ends (out of memory) while it counts its line. The line counts as
// empty, which empties the result, and line 0's worker is not left waiting for a count
// that will never come.
TEST(RunPlanTest, AWorkerThatEndsWhileCountingLeavesItsLineEmpty) {
    const std::atomic<bool> notTerminated{false};
    RunPlan plan(false, termLines(2), TBitList(), false);
    ASSERT_EQ(plan.lineToSize(1), 1);
    plan.done(1, TBitList());
    ASSERT_TRUE(plan.resultEmpty());  // else the turn below would wait for the count
    EXPECT_EQ(plan.lineToSize(0), -1);  // nothing left to count
    EXPECT_FALSE(plan.turn(0, notTerminated).read);
}

}  // namespace
