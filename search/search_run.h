// One run of a query's search lines: the references bring earlier results, every term
// line gets a worker, and the sets are combined by the query's operator into a list of
// MFNs in ascending order. A small run (by the dictionary's counts) runs its workers on
// the caller's thread within start(); a larger one hands them to the shared worker
// threads (search/worker_threads.h). The progress window drives it: start() when it is
// shown, poll() on every tick of its timer, stop() from its stop button. A caller without
// a timer calls wait() instead, which runs the workers whose threads have not begun yet
// on the caller's own thread.
//
// The combination: OR gives the union of all lines, AND their intersection, AND NOT line
// 0's set less the union of all other lines. For AND and AND NOT the MFN limit falls as
// soon as a smaller set is known (the smallest set for AND, line 0's for AND NOT), and
// workers still running skip the postings above it; at 0 they stop, and the result is
// empty.
//
// AND and AND NOT are planned (unless the plain evaluation is asked for): every worker
// first counts its line's postings (and those of lines whose workers have not come yet),
// and the run chooses from the counts (RunPlan, search/run_plan.h). Lines of a size near
// the smallest (for AND NOT, near line 0's) are read whole, side by side, as above; much
// larger lines wait, and then, smallest first, read only the postings of the MFNs still
// possible (the candidates: for AND those in every line read so far, for AND NOT those of
// line 0 that no line has taken away yet), seeking them in the postings rather than
// reading everything. When the lines read whole hold few postings, the first line to
// probe reads them itself for the candidates rather than wait for their workers. Once no
// candidate is left, the lines still waiting read nothing, and the result is empty. The
// result is the same either way.
//
// Where the workers run: start() first walks the dictionary once for every term line (with
// a reader kept on the database's shelf, see ReaderShelf), finding where each term's
// postings begin and how many they are; a planned run is planned from these counts, and
// the workers read from these places. A run that reads few postings in all (at most
// kHereUpTo) is run at once on the caller's thread, its workers one after another in the
// plan's order, and start() returns Finished; a larger one hands its workers to the shared
// threads (WorkerThreads) in that order. The result is the same either way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "search/bit_list.h"
#include "search/reader_shelf.h"
#include "search/term_search_worker.h"
#include "search/int_list.h"

namespace veskoudc {

class RunPlan;

class SearchRun {
public:
    enum Operator { Or = 0, And = 1, AndNot = 2 };
    enum class State { Running, Finished };
    enum class Evaluation { Planned, Plain };
    // Chosen: by the postings the run will read; Here: on the caller's thread in start();
    // Workers: on the shared threads (and a plain run then does not walk the dictionary
    // in start(): each worker finds its terms).
    enum class Placement { Chosen, Here, Workers };

    static constexpr std::int32_t kBitStep = 100000;
    // A run reading at most this many postings (about a millisecond of reading) is run on
    // the caller's thread: handing it to the workers means waking a thread and, on a busy
    // machine, waiting for a processor to run it, which costs more than two processors
    // gain on so short a run, and a server's many callers keep the processors busy anyway.
    static constexpr std::int64_t kHereUpTo = 262144;

    SearchRun() = default;
    // Stops the workers still running and waits for them.
    ~SearchRun();
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // The inputs, set before start(). A line is window text (code page 1251), in query row
    // order: a reference "#N" carries the result of query N (not owned: start() takes it
    // into the run and forgets it), anything else is a term line (parseTermLine).
    void clearLines();
    void addLine(const std::string& text, TIntList* results = nullptr);
    // The inverted file: the searched database's path without extension.
    void setPathStem(const std::string& pathStem) { pathStem_ = pathStem; }
    // Or, And or AndNot; another value is taken as Or.
    void setOperator(int op) { operator_ = op == And || op == AndNot ? op : Or; }
    void setBitStep(std::int32_t step) { bitStep_ = step; }
    // Emptied by start() and filled when the run finishes (not owned). Without one the
    // run fills a list of its own.
    void setResultList(TIntList* result) { result_ = result; }
    // For a caller that wants only the result's count and a page of it (a web page of
    // hits): the run keeps its combined bits and lists no MFN, so result() stays empty.
    void setCountOnly(bool countOnly) { countOnly_ = countOnly; }
    // Given to every worker (see TTrmMfnThread::StartHook).
    void setStartHook(TTrmMfnThread::StartHook hook) { hook_ = std::move(hook); }
    // Planned (the default) or plain reading of AND and AND NOT; OR is always plain.
    void setEvaluation(Evaluation evaluation) { evaluation_ = evaluation; }
    void setPlacement(Placement placement) { placement_ = placement; }

    // Takes in the references and starts a worker per term line. Finished when no worker
    // is needed: no lines, only references, or a result known to be empty already.
    State start();
    // One look at the workers: records the hit counts of those that have finished, lowers
    // the MFN limit, and once none runs combines the sets into the result list.
    State poll();
    // Runs here the workers whose threads have not begun yet, then sleeps until a worker
    // ends and polls again, until the run has finished: for a caller without a timer of
    // its own.
    State wait();
    // Asks every worker to stop at its next check; each keeps what it has found, and the
    // run finishes with that at a later poll().
    void terminate();
    // terminate(), and ends here, at once, the workers no thread has begun yet, rather
    // than leaving them in line until a thread comes free. For the run's owner: not from
    // a worker's hook.
    void stop();
    // Stops the workers, waits for them and finishes with what they found: for a window
    // that goes away before the run has finished.
    void finishNow();

    bool finished() const { return finished_; }
    int op() const { return operator_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const std::string& lineText(int line) const { return lines_[static_cast<std::size_t>(line)].text; }
    // The hit count of the line's worker once poll() has seen it finished; -1 before that
    // and for lines without a worker.
    std::int32_t hitCount(int line) const { return lines_[static_cast<std::size_t>(line)].hits; }
    // The line's worker while the run has it (null for references and after finishing).
    const TTrmMfnThread* worker(int line) const { return lines_[static_cast<std::size_t>(line)].worker.get(); }
    std::int32_t mfnLimit() const { return mfnLimit_; }
    int referenceCount() const { return references_; }
    int workersStarted() const { return workersStarted_; }
    // Whether the last start() ran the run on the caller's thread.
    bool ranHere() const { return ranHere_; }
    // The lines of a planned run that read only the candidates' postings (once finished).
    int linesProbed() const { return linesProbed_; }
    const TIntList& result() const { return result_ ? *result_ : ownResult_; }
    // Once finished, listed or counted only: the number of MFNs in the result, and at
    // most count of them, ascending, from the one numbered first (from 0) on.
    std::int32_t resultCount() const;
    std::vector<std::int32_t> resultPage(std::int32_t first, std::int32_t count) const;

private:
    struct Line {
        std::string text;
        TIntList* results = nullptr;
        std::unique_ptr<TTrmMfnThread> worker;
        std::int32_t hits = -1;
    };
    static bool isReference(const Line& line) { return !line.text.empty() && line.text[0] == '#'; }
    void takeReference(std::size_t i, const TIntList& results);
    void lowerLimit(std::int32_t limit);
    void combineAnd();
    void combineAndNot();
    void finish();

    std::vector<Line> lines_;
    std::string pathStem_;
    int operator_ = Or;
    std::int32_t bitStep_ = kBitStep;
    TIntList* result_ = nullptr;
    TIntList ownResult_;
    bool countOnly_ = false;
    std::unique_ptr<TBitList> countedBits_;  // the result of a count-only run
    TTrmMfnThread::StartHook hook_;
    Evaluation evaluation_ = Evaluation::Planned;
    Placement placement_ = Placement::Chosen;
    std::vector<int> order_;  // the term lines in the order their workers were handed over
    bool ranHere_ = false;

    std::int32_t mfnLimit_ = -1;
    int references_ = 0;
    int workersStarted_ = 0;
    int linesProbed_ = 0;
    std::unique_ptr<TBitList> accumulated_;
    std::shared_ptr<RunPlan> plan_;
    std::shared_ptr<WorkerEnds> ends_;
    bool finished_ = false;
};

}  // namespace veskoudc
