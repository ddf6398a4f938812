// The background search without a display: parsing a term line, a worker reading an
// inverted file built here, and a run combining the workers and earlier results by OR,
// AND and AND NOT.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "codepage.h"
#include "inverted_file_builder.h"
#include "inverted_fixture.h"
#include "search/search_run.h"
#include "search/worker_threads.h"
#include "test_database.h"
#include "search/tests/worker_gate.h"

namespace veskoudc {
namespace {

using vesko::InvertedFileOptions;
using vesko::Posting;
using vesko::test::MessageCatcher;
using vesko::test::TempDir;
using Mfns = std::vector<std::int32_t>;
using veskoudc::testing::OpenGateOnExit;
using veskoudc::testing::WorkerGate;

Mfns itemsOf(const TIntList& list) {
    Mfns items;
    for (std::int32_t i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
    return items;
}

Mfns mfnsOf(const TBitList& bits) {
    TIntList ints;
    BitsToMfns(bits, ints);
    return itemsOf(ints);
}

const std::string kLongTerm = "K=ABCDEFGHIJKLMNOPQRSTUVWXYZ01";  // 30 bytes
const std::string kCyrillicTerm = vesko::test::dos("К=КОТ");

// The terms of the inverted file: (term, MFN, tag). K=DOGHOUSE is a short term (10 bytes)
// that begins the long term K=DOGHOUSES, which the dictionary's walk puts before it.
const std::vector<std::tuple<std::string, int, int>> kPostings = {
    {"K=CAT", 1, 200},       {"K=CAT", 2, 200},       {"K=CAT", 3, 210},    {"K=DOG", 3, 200},
    {"K=DOG", 7, 210},       {"K=DOG", 7, 300},       {"K=DOG", 12, 200},   {"K=DOGHOUSE", 30, 200},
    {"K=DOGHOUSES", 31, 500}, {"K=DOGMA", 5, 200},     {"K=DOGMA", 20, 300}, {"K=DOT", 9, 200},
    {kLongTerm, 40, 200},    {kCyrillicTerm, 50, 200},
};

void buildInvertedFile(const std::string& stem, const InvertedFileOptions& options,
                       const std::vector<std::tuple<std::string, int, int>>& postings = kPostings) {
    vesko::InvertedFileBuilder builder(options);
    std::string error;
    int word = 0;
    for (const auto& [term, mfn, tag] : postings)
        ASSERT_TRUE(builder.add(term, Posting{mfn, tag, 1, ++word}, &error)) << error;
    ASSERT_TRUE(builder.write(stem, &error)) << error;
}

TEST(TermLine, ParsesQuotesTruncationAndScope) {
    struct Row {
        const char* line;
        std::string term;
        bool truncated;
        Mfns tags;
    };
    const Row rows[] = {
        {"\"K=DOG$\"/(200,210)", "K=DOG", true, {200, 210}},
        {"\"K=DOG\"", "K=DOG", false, {}},
        {"K=DOG$/(200)", "K=DOG", true, {200}},
        {"K=DOG", "K=DOG", false, {}},
        {"\"K=DOG\"/(x,,-3)", "K=DOG", false, {}},
        {"\"K=DOG\"/( 7 ,0,+9,99999999999,8x)", "K=DOG", false, {7, 9}},
        {"\"K=DOG\"/(200", "K=DOG", false, {20}},  // the last character is taken for the bracket
        {"\"K=DOG\"/()", "K=DOG", false, {}},
        {"\"K=DOG", "\"K=DOG", false, {}},  // unbalanced quotes: the line as it stands
        {"\"K=DOG$", "\"K=DOG", true, {}},
        {"K=DOG\"", "K=DOG\"", false, {}},
        {"\"K=DOG\"X", "\"K=DOG\"X", false, {}},
        {"\"A\"B\"", "A\"B", false, {}},
        {"\"/(200)\"", "/(200)", false, {}},
        {"\"\"", "", false, {}},
        {"\"$\"", "", true, {}},
        {"\"", "\"", false, {}},
        {"", "", false, {}},
        {"\"K=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"", "K=ABCDEFGHIJKLMNOPQRSTUVWXYZ01", false, {}},
        {"\"K=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123$\"", "K=ABCDEFGHIJKLMNOPQRSTUVWXYZ01", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const TermLine parsed = parseTermLine(row.line);
        EXPECT_EQ(parsed.term, row.term);
        EXPECT_EQ(parsed.truncated, row.truncated);
        EXPECT_EQ(itemsOf(parsed.tags), row.tags);
    }
}

// Each row runs one worker over the inverted file, once as the builder lays it out and
// once with small trees and every posting in a segment of its own behind an empty one.
class WorkerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        InvertedFileOptions options;
        if (GetParam()) options = InvertedFileOptions{1, 1, 1, true};
        buildInvertedFile(stem, options);
    }
    TempDir dir;
    std::string stem = dir.path("db");
};

TEST_P(WorkerTest, MarksTheMfnsOfItsTerm) {
    struct Row {
        const char* name;
        std::string line;
        std::int32_t limit;
        Mfns mfns;
        std::int32_t hits;
    };
    const Row rows[] = {
        {"a term", "\"K=DOG\"", -1, {3, 7, 12}, 4},
        {"an absent term", "\"K=DOGS\"", -1, {}, 0},
        {"a term that only begins others", "\"K=DO\"", -1, {}, 0},
        {"truncated over both trees", "\"K=DOG$\"", -1, {3, 5, 7, 12, 20, 30, 31}, 8},
        {"truncated without quotes", "K=DOG$", -1, {3, 5, 7, 12, 20, 30, 31}, 8},
        {"truncated from a short term that begins a long one", "\"K=DOGHOUSE$\"", -1, {30, 31}, 2},
        {"truncated from a long term", "\"K=DOGHOUSES$\"", -1, {31}, 1},
        {"truncated, nothing begins with it", "\"K=DOGZ$\"", -1, {}, 0},
        {"truncated beyond the last term", "\"Z=Z$\"", -1, {}, 0},
        {"in one field", "\"K=DOG\"/(200)", -1, {3, 12}, 2},
        {"truncated in two fields", "\"K=DOG$\"/(200,210)", -1, {3, 5, 7, 12, 30}, 5},
        {"a scope of garbage names no field", "\"K=DOG\"/(x,,-3)", -1, {3, 7, 12}, 4},
        {"a term longer than 30 bytes", "\"" + kLongTerm + "2345\"", -1, {40}, 1},
        {"a term in code page 866", "\"" + kCyrillicTerm + "\"", -1, {50}, 1},
        {"an unbalanced quote", "\"K=DOG", -1, {}, 0},
        {"an unbalanced quote, truncated", "\"K=DOG$", -1, {}, 0},
        {"an empty term", "\"\"", -1, {}, 0},
        {"an empty term, truncated", "\"$\"", -1, {}, 0},
        {"postings above the limit are not read", "\"K=DOG$\"", 10, {3, 5, 7}, 4},
        {"a limit of 0 reads nothing", "\"K=DOG$\"", 0, {}, 0},
    };
    MessageCatcher messages;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTrmMfnThread worker(stem, row.limit, 16, row.line);
        worker.WaitFor();
        ASSERT_FALSE(worker.Running());
        EXPECT_EQ(worker.OpenResult(), 0);
        EXPECT_EQ(mfnsOf(worker.Bits()), row.mfns);
        EXPECT_EQ(worker.HitCount(), row.hits);
    }
    EXPECT_TRUE(messages.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorkerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& layout) {
                             return layout.param ? "EmptySegmentsAndSmallTrees" : "AsBuilt";
                         });

class DamagedFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string stem = dir.path("db");
};

TEST_F(DamagedFilesTest, AFileThatDoesNotOpenGivesItsCodeAndNoMessage) {
    const char* extensions[] = {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};
    MessageCatcher messages;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(extensions[i]);
        buildInvertedFile(stem, {});
        std::filesystem::remove(stem + extensions[i]);
        TTrmMfnThread worker(stem, -1, 16, "\"K=DOG$\"");
        worker.WaitFor();
        EXPECT_EQ(worker.OpenResult(), -(i + 1));
        EXPECT_EQ(worker.Bits().Size(), 0);
        EXPECT_EQ(worker.HitCount(), 0);
    }
    TTrmMfnThread nowhere(dir.path("missing/db"), -1, 16, "\"K=DOG\"");
    nowhere.WaitFor();
    EXPECT_EQ(nowhere.OpenResult(), -1);
    EXPECT_TRUE(messages.messages().empty());
}

void cutFile(const std::string& path, std::uintmax_t size) { std::filesystem::resize_file(path, size); }

void overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(DamagedFilesTest, DamageEndsTheSearchWithWhatWasReadBefore) {
    // Two terms, 500 postings over eight blocks: K=MANY with MFN 1 to 100 in the first
    // two, K=MANYMORE with MFN 101 to 500 after them. Cut to three blocks, the file holds
    // K=MANY whole, and fewer places than K=MANYMORE counts: that count is damage.
    std::vector<std::tuple<std::string, int, int>> many;
    for (int mfn = 1; mfn <= 500; ++mfn) many.emplace_back(mfn <= 100 ? "K=MANY" : "K=MANYMORE", mfn, 200);
    MessageCatcher messages;

    buildInvertedFile(stem, {}, many);
    cutFile(stem + ".ifp", 3 * 512);
    TTrmMfnThread cut(stem, -1, 16, "\"K=MANY$\"");
    cut.WaitFor();
    const Mfns found = mfnsOf(cut.Bits());
    ASSERT_FALSE(found.empty());
    EXPECT_LT(found.size(), 500u);
    for (std::size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i], static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(cut.HitCount(), static_cast<std::int32_t>(found.size()));

    struct Damage {
        const char* name;
        std::function<void()> apply;
        int openResult;
    };
    const Damage damages[] = {
        {"no postings at all", [&] { cutFile(stem + ".ifp", 0); }, 0},
        {"a leaf of garbage", [&] { overwrite(stem + ".l01", 0, std::string(64, '\xFF')); }, 0},
        {"a control file cut short", [&] { cutFile(stem + ".cnt", 10); }, -7},
        {"an order out of range", [&] { overwrite(stem + ".cnt", 2, std::string("\x40\x00", 2)); }, -7},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        buildInvertedFile(stem, {}, many);
        damage.apply();
        TTrmMfnThread worker(stem, -1, 16, "\"K=MANY$\"");
        worker.WaitFor();
        EXPECT_EQ(worker.OpenResult(), damage.openResult);
        EXPECT_EQ(worker.Bits().Size(), 0);
        EXPECT_EQ(worker.HitCount(), 0);
    }
    EXPECT_TRUE(messages.messages().empty());
}

// Polls the run (a millisecond apart) until done() holds; false when it never does within
// half a minute, so that a fault fails the test instead of hanging it.
template <class Done>
bool pollUntil(SearchRun& run, Done done) {
    for (int i = 0; i < 30000 && !done(); ++i) {
        run.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Started and waited for as a caller without a timer waits.
bool runToEnd(SearchRun& run) {
    if (run.start() == SearchRun::State::Running) run.wait();
    return run.finished();
}

class SearchRunTest : public ::testing::Test {
protected:
    void SetUp() override { buildInvertedFile(stem, {}); }

    TempDir dir;
    std::string stem = dir.path("db");
};

TEST_F(SearchRunTest, CombinesTermsAndReferencesByTheOperator) {
    // Results of earlier queries, referred to as #1 to #4.
    TIntList earlier[4];
    const Mfns earlierItems[4] = {{3, 9, 50}, {}, {7, 30, 31}, {3, 7}};
    for (int i = 0; i < 4; ++i)
        for (std::int32_t mfn : earlierItems[i]) earlier[i].Add(mfn);
    struct Line {
        std::string text;
        int reference;  // 1 to 4: carries that earlier result; 0: none
    };
    struct Row {
        const char* name;
        int op;
        std::vector<Line> lines;
        Mfns result;
        int workers, references;
    };
    const std::string cat = "\"K=CAT\"", dot = "\"K=DOT\"", dogs = "\"K=DOG$\"";
    const Row rows[] = {
        {"OR of two terms", 0, {{cat, 0}, {dot, 0}}, {1, 2, 3, 9}, 2, 0},
        {"OR of a term and a reference", 0, {{cat, 0}, {"#1", 1}}, {1, 2, 3, 9, 50}, 1, 1},
        {"OR of a term in lower-case window text", 0, {{"\"" + vesko::win1251FromUtf8Literal("к=кот") + "\"", 0}},
         {50}, 1, 0},
        {"AND of two terms", 1, {{dogs, 0}, {cat, 0}}, {3}, 2, 0},
        {"AND of a reference and a term", 1, {{"#1", 1}, {"\"K=DO$\"", 0}}, {3, 9}, 1, 1},
        {"AND NOT of three terms", 2, {{dogs, 0}, {cat, 0}, {"\"K=DOGMA\"", 0}}, {7, 12, 30, 31}, 3, 0},
        {"AND NOT of a term less a reference", 2, {{dogs, 0}, {"#3", 3}}, {3, 5, 12, 20}, 1, 1},
        {"AND NOT of a reference less a term", 2, {{"#1", 1}, {dot, 0}}, {3, 50}, 1, 1},
        {"AND NOT of an empty reference starts no worker", 2, {{"#2", 2}, {dot, 0}}, {}, 0, 1},
        {"AND with an empty reference starts no worker", 1, {{cat, 0}, {"#2", 2}}, {}, 0, 1},
        {"OR of references only", 0, {{"#1", 1}, {"#3", 3}}, {3, 7, 9, 30, 31, 50}, 0, 2},
        {"AND of references only", 1, {{"#1", 1}, {"#4", 4}}, {3}, 0, 2},
        {"AND NOT of references only", 2, {{"#1", 1}, {"#4", 4}, {"#3", 3}}, {9, 50}, 0, 3},
        {"a reference to no query adds nothing", 0, {{"#7", 0}, {cat, 0}}, {1, 2, 3}, 1, 0},
        {"no lines", 1, {}, {}, 0, 0},
        {"an operator out of range is OR", 5, {{cat, 0}, {dot, 0}}, {1, 2, 3, 9}, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (SearchRun::Placement placement : {SearchRun::Placement::Here, SearchRun::Placement::Workers}) {
            SCOPED_TRACE(placement == SearchRun::Placement::Here ? "here" : "on the workers");
            SearchRun run;
            TIntList result;
            result.Add(999);  // emptied by the run
            for (const Line& line : row.lines)
                run.addLine(line.text, line.reference ? &earlier[line.reference - 1] : nullptr);
            run.setPathStem(stem);
            run.setOperator(row.op);
            run.setBitStep(16);
            run.setResultList(&result);
            run.setPlacement(placement);
            ASSERT_TRUE(runToEnd(run));
            EXPECT_EQ(itemsOf(result), row.result);
            EXPECT_EQ(run.workersStarted(), row.workers);
            EXPECT_EQ(run.referenceCount(), row.references);
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(itemsOf(earlier[i]), earlierItems[i]) << "#" << i + 1;
}

// The K=CAT worker is held where it starts while an empty line's worker finishes: the run
// lowers the MFN limit to 0, the held worker, let go, stops without reading a posting, and
// the result is empty whatever the references brought.
TEST_F(SearchRunTest, AnEmptyLineStopsTheOtherWorkers) {
    TIntList earlier;
    for (std::int32_t mfn : {1, 3, 9}) earlier.Add(mfn);
    struct Row {
        const char* name;
        int op;
        std::vector<std::string> lines;  // "#1" carries the earlier result
        int held;                        // the line of K=CAT
    };
    const Row rows[] = {
        {"AND", SearchRun::And, {"\"K=NONE\"", "\"K=CAT\""}, 1},
        {"AND after a reference", SearchRun::And, {"#1", "\"K=NONE\"", "\"K=CAT\""}, 2},
        {"AND NOT from an empty line 0", SearchRun::AndNot, {"\"K=NONE\"", "#1", "\"K=CAT\""}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=CAT"});
        SearchRun run;
        OpenGateOnExit opener{gate};
        run.setStartHook(WorkerGate::hookOf(gate));
        run.setPlacement(SearchRun::Placement::Workers);  // held workers need threads of their own
        for (const std::string& line : row.lines) run.addLine(line, line == "#1" ? &earlier : nullptr);
        run.setPathStem(stem);
        run.setOperator(row.op);
        ASSERT_EQ(run.start(), SearchRun::State::Running);
        ASSERT_TRUE(pollUntil(run, [&] { return run.mfnLimit() == 0; }));
        ASSERT_NE(run.worker(row.held), nullptr);
        EXPECT_EQ(run.worker(row.held)->MfnLimit(), 0);
        EXPECT_EQ(run.hitCount(row.held), -1);  // still running
        gate->open();
        ASSERT_TRUE(pollUntil(run, [&] { return run.finished(); }));
        EXPECT_EQ(run.hitCount(row.held), 0);  // K=CAT has three postings
        EXPECT_EQ(run.result().Count(), 0);
        EXPECT_EQ(run.mfnLimit(), 0);
    }
}

// A smaller set, once known, bounds what the held worker reads (in the plain evaluation:
// a planned run waits for the held line's size before reading any other).
TEST_F(SearchRunTest, TheLimitFallsToTheSmallerSet) {
    struct Row {
        const char* name;
        int op;
        std::string free, held;  // line 0 and line 1
        std::int32_t limit;      // once the free line has finished
        std::int32_t heldHits;   // 8 without a limit
        Mfns result;
    };
    const Row rows[] = {
        {"AND: the smallest set's highest MFN", SearchRun::And, "\"K=DOGMA\"", "\"K=DOG$\"", 20, 6, {5, 20}},
        {"AND NOT: line 0's highest MFN", SearchRun::AndNot, "\"K=DOT\"", "\"K=DOG$\"", 9, 4, {9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=DOG"});
        SearchRun run;
        OpenGateOnExit opener{gate};
        run.setStartHook(WorkerGate::hookOf(gate));
        run.setPlacement(SearchRun::Placement::Workers);  // held workers need threads of their own
        run.addLine(row.free);
        run.addLine(row.held);
        run.setPathStem(stem);
        run.setOperator(row.op);
        run.setEvaluation(SearchRun::Evaluation::Plain);
        ASSERT_EQ(run.start(), SearchRun::State::Running);
        ASSERT_TRUE(pollUntil(run, [&] { return run.mfnLimit() == row.limit; }));
        EXPECT_EQ(run.worker(1)->MfnLimit(), row.limit);
        gate->open();
        ASSERT_TRUE(pollUntil(run, [&] { return run.finished(); }));
        EXPECT_EQ(run.hitCount(1), row.heldHits);
        EXPECT_EQ(itemsOf(run.result()), row.result);
    }
}

TEST_F(SearchRunTest, StoppingKeepsWhatTheWorkersHaveFound) {
    {
        // At once: the held workers have found nothing.
        auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=CAT", "K=DOG"});
        SearchRun run;
        OpenGateOnExit opener{gate};
        run.setStartHook(WorkerGate::hookOf(gate));
        run.setPlacement(SearchRun::Placement::Workers);  // held workers need threads of their own
        run.addLine("\"K=CAT\"");
        run.addLine("\"K=DOG$\"");
        run.setPathStem(stem);
        ASSERT_EQ(run.start(), SearchRun::State::Running);
        run.terminate();
        gate->open();
        ASSERT_TRUE(pollUntil(run, [&] { return run.finished(); }));
        EXPECT_EQ(run.hitCount(0), 0);
        EXPECT_EQ(run.hitCount(1), 0);
        EXPECT_EQ(run.result().Count(), 0);
    }
    {
        // After line 0 has finished: its set is the partial result.
        auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=DOG"});
        SearchRun run;
        OpenGateOnExit opener{gate};
        run.setStartHook(WorkerGate::hookOf(gate));
        run.setPlacement(SearchRun::Placement::Workers);  // held workers need threads of their own
        run.addLine("\"K=CAT\"");
        run.addLine("\"K=DOG$\"");
        run.setPathStem(stem);
        ASSERT_EQ(run.start(), SearchRun::State::Running);
        ASSERT_TRUE(pollUntil(run, [&] { return run.hitCount(0) >= 0; }));
        run.terminate();
        gate->open();
        ASSERT_TRUE(pollUntil(run, [&] { return run.finished(); }));
        EXPECT_EQ(run.hitCount(1), 0);
        EXPECT_EQ(itemsOf(run.result()), (Mfns{1, 2, 3}));
    }
}

// The stop button while every worker thread is taken: the lines still in line are ended
// by stop() itself, not left waiting for a thread to come free.
TEST_F(SearchRunTest, StoppingEndsAtOnceTheWorkersStillInLine) {
    const int threads = WorkerThreads::limit();
    auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=CAT"});
    SearchRun run;
    OpenGateOnExit opener{gate};
    run.setStartHook(WorkerGate::hookOf(gate));
    run.setPlacement(SearchRun::Placement::Workers);
    for (int i = 0; i < threads; ++i) run.addLine("\"K=CAT\"");
    run.addLine("\"K=DOG$\"");
    run.addLine("\"K=DOT\"");
    run.setPathStem(stem);
    ASSERT_EQ(run.start(), SearchRun::State::Running);
    gate->waitUntilHeld(threads);
    run.stop();
    for (int i = threads; i < run.lineCount(); ++i) EXPECT_FALSE(run.worker(i)->Running()) << "line " << i;
    gate->open();
    ASSERT_TRUE(pollUntil(run, [&] { return run.finished(); }));
    EXPECT_EQ(run.result().Count(), 0);
}

TEST_F(SearchRunTest, MissingFilesGiveAnEmptyResultAndNoMessage) {
    MessageCatcher messages;
    SearchRun run;
    run.addLine("\"K=CAT\"");
    run.addLine("\"K=DOG$\"");
    run.setPathStem(dir.path("nowhere"));
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(run.result().Count(), 0);
    EXPECT_EQ(run.hitCount(0), 0);
    EXPECT_EQ(run.hitCount(1), 0);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(SearchRunTest, FinishingNowStopsAndCombines) {
    auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=DOG"});
    SearchRun run;
    run.setStartHook(WorkerGate::hookOf(gate));
    run.setPlacement(SearchRun::Placement::Workers);  // held workers need threads of their own
    run.addLine("\"K=CAT\"");
    run.addLine("\"K=DOG$\"");
    run.setPathStem(stem);
    ASSERT_EQ(run.start(), SearchRun::State::Running);
    ASSERT_TRUE(pollUntil(run, [&] { return run.hitCount(0) >= 0; }));
    // The held worker is let go from another thread while finishNow() waits for it.
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate->open();
    });
    run.finishNow();
    opener.join();
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.hitCount(1), 0);
    EXPECT_EQ(itemsOf(run.result()), (Mfns{1, 2, 3}));
}

// The planned evaluation of AND and AND NOT against the plain one, on lines of very
// different sizes, in two layouts: as built, and in segments of 70 postings (across
// blocks) each behind an empty segment.
class PlannedRunTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::vector<std::tuple<std::string, int, int>> postings;
        auto add = [&](const std::string& term, int mfn, int tag) { postings.emplace_back(term, mfn, tag); };
        for (int mfn = 1; mfn <= 3000; ++mfn) {
            add("K=BIG", mfn, 200);
            if (mfn % 3 == 0) add("K=BIG", mfn, 210);  // a second posting of the record
            add("K=HUGEA", mfn, 200);
            if (mfn % 2 == 0) add("K=HUGEB", mfn, 200);
            if (mfn % 5 == 0) add("K=HUGEC", mfn, 210);
            if (mfn % 10 == 0) add("K=MID", mfn, mfn % 20 == 0 ? 200 : 210);
            if (mfn <= 600) add(mfn % 2 ? "K=ODD" : "K=EVEN", mfn, 200);
        }
        for (int mfn = 3001; mfn <= 4000; ++mfn) add("K=HUGED", mfn, 200);
        for (int mfn = 3500; mfn <= 3600; ++mfn) add("K=LATE", mfn, 200);
        for (const std::string term : {"K=FEW", "K=SAME"}) {
            for (int mfn : {7, 700, 1500, 2999, 5000}) add(term, mfn, 200);
            add(term, 1500, 210);
        }
        add("K=ONE", 1234, 300);
        buildInvertedFile(stem, GetParam() ? InvertedFileOptions{18, 7, 70, true} : InvertedFileOptions{}, postings);
    }
    // Starts a run of lines whose workers of a held term wait at their start until the
    // gate opens; false when the run did not start.
    bool startHeld(SearchRun& run, const std::shared_ptr<WorkerGate>& gate, const std::vector<std::string>& lines,
                   int op, SearchRun::Evaluation evaluation = SearchRun::Evaluation::Planned) {
        run.setStartHook(WorkerGate::hookOf(gate));
        run.setPlacement(SearchRun::Placement::Workers);  // held workers need threads of their own
        for (const std::string& line : lines) run.addLine(line);
        run.setPathStem(stem);
        run.setOperator(op);
        run.setEvaluation(evaluation);
        return run.start() == SearchRun::State::Running;
    }

    TempDir dir;
    std::string stem = dir.path("db");
};

TEST_P(PlannedRunTest, FindsWhatThePlainScanFinds) {
    TIntList earlier;  // #1
    for (std::int32_t mfn : {7, 1234, 2999, 4500}) earlier.Add(mfn);
    const std::string big = "\"K=BIG\"", huge = "\"K=HUGE$\"", few = "\"K=FEW\"", mid = "\"K=MID\"";
    Mfns tens, oddTensOfThree, late, bigLessFew;
    for (int mfn = 10; mfn <= 3000; mfn += 10) tens.push_back(mfn);
    for (int mfn = 30; mfn <= 3000; mfn += 60) oddTensOfThree.push_back(mfn);
    for (int mfn = 3500; mfn <= 3600; ++mfn) late.push_back(mfn);
    for (int mfn = 1; mfn <= 3000; ++mfn)
        if (mfn != 7 && mfn != 700 && mfn != 1500 && mfn != 2999 && mfn != 1234) bigLessFew.push_back(mfn);
    struct Row {
        const char* name;
        int op;
        std::vector<std::string> lines;
        Mfns result;
        int probed;  // lines that the planned run reads for the candidates only
    };
    const SearchRun::Operator And = SearchRun::And, AndNot = SearchRun::AndNot;
    const Row rows[] = {
        {"a line of one record", And, {"\"K=ONE\"", big}, {1234}, 1},
        {"one record, not in the other line", And, {"\"K=ONE\"", mid}, {}, 1},
        {"a few records against a truncated line", And, {few, huge}, {7, 700, 1500, 2999}, 1},
        {"merging where the candidates are many", And, {mid, huge}, tens, 1},
        {"several large lines, smallest first", And, {huge, big, few, mid}, {700, 1500}, 3},
        {"disjoint lines", And, {"\"K=ODD\"", "\"K=EVEN\"", big}, {}, 0},
        {"disjoint by their ranges", And, {"\"K=LATE\"", big}, {}, 1},
        {"identical lines", And, {few, "\"K=SAME\"", big}, {7, 700, 1500, 2999}, 1},
        {"the same line twice", And, {few, few, huge}, {7, 700, 1500, 2999}, 1},
        {"an absent term", And, {"\"K=NONE\"", big}, {}, 0},
        {"an empty term", And, {"\"\"", few, big}, {}, 0},
        {"tags: the record's second posting", And, {few, "\"K=BIG\"/(210)"}, {1500}, 1},
        {"tags on both lines", And, {"\"K=MID\"/(210)", "\"K=BIG\"/(210)", huge}, oddTensOfThree, 2},
        {"a scope that leaves nothing", And, {"\"K=FEW\"/(300)", big}, {}, 0},
        {"the limit of a reference", And, {"#1", big, huge}, {7, 1234, 2999}, 2},
        {"AND NOT: a few records less a large line", AndNot, {few, big}, {5000}, 1},
        {"AND NOT: one record less two lines", AndNot, {"\"K=ONE\"", "\"K=HUGEC\"", mid}, {1234}, 2},
        {"AND NOT: less lines in tags", AndNot, {few, "\"K=BIG\"/(210)", "\"K=HUGEC\"/(200)"}, {7, 700, 2999, 5000}, 2},
        {"AND NOT: candidates used up", AndNot, {"\"K=ONE\"", huge, big, "\"K=HUGED\""}, {}, 2},
        {"AND NOT: merging where the candidates are many", AndNot, {mid, "\"K=HUGEC\"/(200)", huge}, {}, 1},
        {"AND NOT: identical lines", AndNot, {few, "\"K=SAME\"", big}, {}, 0},
        {"AND NOT: disjoint lines", AndNot, {"\"K=LATE\"", big, "\"K=ODD\""}, late, 1},
        {"AND NOT: an empty line 0", AndNot, {"\"K=NONE\"", big}, {}, 0},
        {"AND NOT: an empty line to take away", AndNot, {few, "\"K=NONE\"", big}, {5000}, 1},
        {"AND NOT: a large line 0", AndNot, {big, few, "\"K=ONE\""}, bigLessFew, 0},
        {"AND NOT: a reference less lines", AndNot, {"#1", big, "\"K=HUGED\""}, {4500}, 2},
    };
    MessageCatcher messages;
    // The plain scan on the workers; the planned run on the caller's thread and on the
    // workers.
    const std::pair<SearchRun::Evaluation, SearchRun::Placement> ways[] = {
        {SearchRun::Evaluation::Plain, SearchRun::Placement::Workers},
        {SearchRun::Evaluation::Planned, SearchRun::Placement::Here},
        {SearchRun::Evaluation::Planned, SearchRun::Placement::Workers},
    };
    const char* const wayNames[] = {"plain", "planned here", "planned on the workers"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(wayNames[way]);
            auto prepare = [&](SearchRun& run) {
                for (const std::string& line : row.lines) run.addLine(line, line == "#1" ? &earlier : nullptr);
                run.setPathStem(stem);
                run.setOperator(row.op);
                run.setBitStep(16);
                run.setEvaluation(ways[way].first);
                run.setPlacement(ways[way].second);
            };
            SearchRun run;
            prepare(run);
            ASSERT_TRUE(runToEnd(run));
            EXPECT_EQ(run.ranHere(), ways[way].second == SearchRun::Placement::Here);
            EXPECT_EQ(itemsOf(run.result()), row.result);
            EXPECT_EQ(run.linesProbed(), way == 0 ? 0 : row.probed);

            // Counted only, as a page of hits wants it: the same count and pages.
            SearchRun counted;
            prepare(counted);
            counted.setCountOnly(true);
            ASSERT_TRUE(runToEnd(counted));
            EXPECT_EQ(counted.result().Count(), 0);
            EXPECT_EQ(counted.resultCount(), static_cast<std::int32_t>(row.result.size()));
            EXPECT_EQ(counted.resultPage(0, 100000), row.result);
            const Mfns tail(row.result.begin() + std::min<std::size_t>(row.result.size(), 2), row.result.end());
            EXPECT_EQ(counted.resultPage(2, 100000), tail);
            EXPECT_EQ(run.resultPage(2, 100000), tail);
        }
    }
    EXPECT_TRUE(messages.messages().empty());
}

// The candidates are made by the workers of the lines read whole, or, when those lines
// hold few postings, by the first line to probe reading them itself: whichever comes
// first, the result is the same. Held at its start, a line's worker leaves it to the
// others to count its postings, and a probing line does not wait for a held line of few
// postings; the run finishes once the held worker is let go.
TEST_P(PlannedRunTest, TheCandidatesAreTheSameWhicheverWorkerMakesThem) {
    struct Row {
        const char* name;
        int op;
        std::vector<std::string> lines;
        std::string whole, probing;  // a term read whole, the term that probes
        Mfns result;
        int probed;
    };
    const Row rows[] = {
        {"AND", SearchRun::And, {"\"K=FEW\"", "\"K=HUGE$\""}, "K=FEW", "K=HUGE", {7, 700, 1500, 2999}, 1},
        {"AND NOT", SearchRun::AndNot, {"\"K=FEW\"", "\"K=BIG\""}, "K=FEW", "K=BIG", {5000}, 1},
        {"AND NOT, no candidate left", SearchRun::AndNot, {"\"K=FEW\"", "\"K=SAME\"", "\"K=BIG\""}, "K=SAME", "K=BIG",
         {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::string& held : {row.probing, row.whole}) {
            SCOPED_TRACE("held: " + held);
            auto gate = std::make_shared<WorkerGate>(std::set<std::string>{held});
            SearchRun run;
            OpenGateOnExit opener{gate};
            ASSERT_TRUE(startHeld(run, gate, row.lines, row.op));
            // Every worker but the held one finishes without it.
            ASSERT_TRUE(pollUntil(run, [&] {
                for (int i = 0; i < run.lineCount(); ++i)
                    if (run.worker(i) && run.worker(i)->Term() != held && run.hitCount(i) < 0) return false;
                return true;
            }));
            gate->open();
            run.wait();
            EXPECT_EQ(itemsOf(run.result()), row.result);
            EXPECT_EQ(run.linesProbed(), row.probed);
        }
    }
}

// Stopped while a worker is held at its start, both evaluations finish with the same
// partial result: nothing for AND, line 0's set for AND NOT (line 0 reads at once). The
// planned run may meanwhile have probed with the line that is not held, which counts the
// held line's postings itself.
TEST_P(PlannedRunTest, StoppingMidwayKeepsTheSameResult) {
    struct Row {
        const char* name;
        int op;
        std::vector<std::string> lines;
        std::string held;
        Mfns result;
    };
    const Row rows[] = {
        {"AND, the large line held", SearchRun::And, {"\"K=FEW\"", "\"K=BIG\""}, "K=BIG", {}},
        {"AND, the small line held", SearchRun::And, {"\"K=FEW\"", "\"K=BIG\""}, "K=FEW", {}},
        {"AND NOT, a line to take away held", SearchRun::AndNot, {"\"K=FEW\"", "\"K=BIG\""}, "K=BIG",
         {7, 700, 1500, 2999, 5000}},
        {"AND NOT, line 0 held", SearchRun::AndNot, {"\"K=FEW\"", "\"K=BIG\""}, "K=FEW", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (SearchRun::Evaluation evaluation : {SearchRun::Evaluation::Plain, SearchRun::Evaluation::Planned}) {
            SCOPED_TRACE(evaluation == SearchRun::Evaluation::Plain ? "plain" : "planned");
            auto gate = std::make_shared<WorkerGate>(std::set<std::string>{row.held});
            SearchRun run;
            OpenGateOnExit opener{gate};
            ASSERT_TRUE(startHeld(run, gate, row.lines, row.op, evaluation));
            // Line 0 of AND NOT, when not held, finishes first (the planned run does not hold it).
            if (row.op == SearchRun::AndNot && row.held != "K=FEW") {
                ASSERT_TRUE(pollUntil(run, [&] { return run.hitCount(0) >= 0; }));
            }
            run.terminate();
            gate->open();
            ASSERT_TRUE(pollUntil(run, [&] { return run.finished(); }));
            EXPECT_EQ(itemsOf(run.result()), row.result);
        }
        // On the caller's thread the held line's start is where the run is stopped: the
        // lines before it in the plan have been read, and nothing more is.
        SCOPED_TRACE("planned here");
        SearchRun run;
        run.setStartHook([&](const std::string& term) {
            if (term == row.held) run.terminate();
        });
        for (const std::string& line : row.lines) run.addLine(line);
        run.setPathStem(stem);
        run.setOperator(row.op);
        run.setPlacement(SearchRun::Placement::Here);
        EXPECT_EQ(run.start(), SearchRun::State::Finished);
        EXPECT_EQ(itemsOf(run.result()), row.result);
    }
}

// Many runs at once from many callers, as a server makes them, on the threads shared by
// all: runs on the callers' threads, runs handed over and waited for (the caller taking
// over workers not begun), runs handed over and only polled (as the window and the web
// server do), and runs stopped at once. Every run finishes, and every run not stopped
// with its own result. Built under ThreadSanitizer too.
TEST_P(PlannedRunTest, ManyRunsAtOnceAllFinishWithTheirResults) {
    struct Row {
        int op;
        std::vector<std::string> lines;
        Mfns result;
    };
    Mfns tens, late;
    for (int mfn = 10; mfn <= 3000; mfn += 10) tens.push_back(mfn);
    for (int mfn = 3500; mfn <= 3600; ++mfn) late.push_back(mfn);
    const std::string big = "\"K=BIG\"", huge = "\"K=HUGE$\"", few = "\"K=FEW\"", mid = "\"K=MID\"";
    const Row rows[] = {
        {SearchRun::And, {few, huge}, {7, 700, 1500, 2999}},
        {SearchRun::And, {mid, huge}, tens},
        {SearchRun::And, {huge, big, few, mid}, {700, 1500}},
        {SearchRun::AndNot, {few, big}, {5000}},
        {SearchRun::AndNot, {"\"K=LATE\"", big, "\"K=ODD\""}, late},
        {SearchRun::Or, {"\"K=ONE\"", "\"K=LATE\""}, [&] {
             Mfns m{1234};
             m.insert(m.end(), late.begin(), late.end());
             return m;
         }()},
    };
    constexpr int kCallers = 8, kRunsEach = 24;
    std::atomic<int> finished{0}, wrong{0};
    auto caller = [&](int c) {
        for (int k = 0; k < kRunsEach; ++k) {
            const Row& row = rows[static_cast<std::size_t>(c + k) % std::size(rows)];
            const int way = (c * 7 + k) % 4;  // here, waited for, polled, stopped
            SearchRun run;
            for (const std::string& line : row.lines) run.addLine(line);
            run.setPathStem(stem);
            run.setOperator(row.op);
            run.setBitStep(16);
            run.setPlacement(way == 0 ? SearchRun::Placement::Here : SearchRun::Placement::Workers);
            SearchRun::State state = run.start();
            if (way == 3) run.terminate();
            if (way == 2) {
                while (state == SearchRun::State::Running) {
                    std::this_thread::yield();
                    state = run.poll();
                }
            } else if (state == SearchRun::State::Running) {
                run.wait();
            }
            if (!run.finished()) continue;
            ++finished;
            if (way != 3 && itemsOf(run.result()) != row.result) ++wrong;
        }
    };
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) callers.emplace_back(caller, c);
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(finished.load(), kCallers * kRunsEach);
    EXPECT_EQ(wrong.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlannedRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& layout) {
                             return layout.param ? "SegmentsOf70BehindEmptyOnes" : "AsBuilt";
                         });

}  // namespace
}  // namespace veskoudc
