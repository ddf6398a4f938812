#include "search/run_plan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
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

// The candidates that the lines read whole leave for a probing line, whether each of them
// (and the references) keeps its MFNs as places, set out of order, or in a store.
TEST(RunPlanTest, TheCandidatesAreTheSameFromPlacesAndFromStores) {
    const std::atomic<bool> notTerminated{false};
    struct Row {
        const char* name;
        bool andNot;
        std::vector<std::int32_t> line0, line1, known, candidates;
    };
    const Row rows[] = {
        {"AND", false, {4000, 5, 70, 900}, {900, 70, 1500, 4000}, {}, {70, 900, 4000}},
        {"AND with references", false, {4000, 5, 70, 900}, {900, 70, 1500, 4000}, {900, 4000, 7000}, {900, 4000}},
        {"AND NOT", true, {4000, 5, 70, 900}, {1500, 70}, {}, {5, 900, 4000}},
        {"AND NOT, references taken from line 0", true, {4000, 5, 70, 900}, {1500, 70}, {900}, {5, 4000}},
    };
    auto bitsOf = [](const std::vector<std::int32_t>& mfns, bool store) {
        TBitList bits(16);
        for (std::int32_t mfn : mfns) bits.SetBit(mfn - 1, true);
        if (store) bits.Bytes();
        return bits;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int stores = 0; stores < 8; ++stores) {
            SCOPED_TRACE("stores " + std::to_string(stores));
            const TBitList zero = bitsOf(row.line0, stores & 1), one = bitsOf(row.line1, stores & 2);
            RunPlan plan(row.andNot, termLines(3), bitsOf(row.known, stores & 4), !row.known.empty());
            plan.sized(0, static_cast<std::int64_t>(row.line0.size()));
            plan.sized(1, static_cast<std::int64_t>(row.line1.size()));
            plan.sized(2, 1000000);  // probes
            plan.done(0, zero);
            plan.done(1, one);
            const RunPlan::Turn probe = plan.turn(2, notTerminated);
            ASSERT_TRUE(probe.read);
            ASSERT_NE(probe.candidates, nullptr);
            EXPECT_EQ(*probe.candidates, row.candidates);
        }
    }
}

}  // namespace
