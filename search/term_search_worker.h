// TTrmMfnThread: the worker of one term line of a query. It reads the inverted file of
// the searched database itself, through the engine's term reader, and marks in a bit
// list the MFNs of its term's postings (of every term that begins with it when the line
// is truncated), optionally only those in some fields.
//
// Threads: the worker's body runs on a thread of the pool (WorkerThreads), handed over by
// the constructor, unless a caller about to wait for the worker finds no thread has begun
// it yet and runs the body itself (RunHereUnlessBegun); or, made to start here, on the
// thread that calls RunHere(). The reader comes from the database's shelf (ReaderShelf)
// and goes back to it. The window's
// thread may, while it runs, read Running() and HitCount(), write the MFN limit and ask
// it to terminate; these four values are atomic. Everything else (the bits, the opening
// result) belongs to the worker until Running() has returned false: running is the last
// thing the worker writes, and reading it false makes all it wrote before visible.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search/bit_list.h"
#include "search/int_list.h"
#include "search/worker_threads.h"
#include "term_reader.h"

namespace veskoudc {

class ReaderShelf;

// A line's terms as one walk of the dictionary found them: where each term's postings
// begin, and how many postings they hold in all (as the first segment of each counts
// them). A run walks once, to size its lines, and its workers read from these places.
struct LineTerms {
    std::vector<vesko::TermReader::PostingsPlace> places;
    std::vector<std::int32_t> counts;  // each term's postings
    std::int64_t postings = 0;
};

// What a term line asks for: a line is a term in double quotes with an optional "$" of
// right truncation before the closing quote, then an optional scope "/(" tags ")":
//   "K=DOG$"/(200,210)   the term K=DOG, truncated, in fields 200 and 210 only.
// A line without the quotes is taken as it stands, up to a "/(" when it has one.
struct TermLine {
    static constexpr std::size_t kMaxTermBytes = 30;  // longer terms are cut
    std::string term;
    bool truncated = false;
    TIntList tags;  // the fields the postings must be in; empty: any field
    // The line's terms once a walk has found them; null: the reader finds them itself.
    std::shared_ptr<const LineTerms> found;
};
TermLine parseTermLine(const std::string& line);

// The line's terms and their postings, walking the dictionary with reader.
LineTerms findTerms(vesko::TermReader& reader, const TermLine& line);

// How long a thread that waits on the workers (for its turn in a planned run, or for a
// worker to end) looks out, yielding its processor to any other thread, before it
// sleeps. Hand-overs between workers often come within a hundred microseconds; seen
// while looking out they cost nothing, while waking a thread that sleeps (and the
// processor under it, gone idle) costs about as much again.
inline constexpr std::chrono::microseconds kLookOutFor{200};

// Looks out, yielding the processor, until changed() holds or the moment until has
// passed; whether changed() holds.
template <class Changed>
bool lookOut(std::chrono::steady_clock::time_point until, Changed changed) {
    while (!changed()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

// Told by each worker of a run when it has ended (Running() is false by then), so that
// whoever waits for the run can sleep until a worker ends instead of looking again and
// again.
class WorkerEnds {
public:
    void ended();
    // Waits until more than seen workers have ended (looking out a little while, then
    // asleep); the number that have.
    int waitBeyond(int seen);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<int> ended_{0};
};

// Each worker on cache lines of its own: the hit count it writes at every posting found
// would otherwise share a line with the fields the next worker reads at every posting.
class alignas(64) TTrmMfnThread {
public:
    // Called on the worker's own thread once the inverted file is open, before the term is
    // looked up (tests hold a worker there to decide what it sees next).
    using StartHook = std::function<void(const std::string& term)>;

    // The workers of a planned run (AND or AND NOT, see SearchRun) first count the
    // postings of their line, and of the lines whose workers have not come yet, then read
    // what the run gives them to read. Called on the workers' threads.
    class Plan {
    public:
        using Candidates = std::shared_ptr<const std::vector<std::int32_t>>;
        struct Turn {
            bool read = true;  // false: nothing (the result is known, or the run stops)
            // When given: only the postings of these MFNs (ascending) are wanted.
            Candidates candidates;
            // When not empty: the candidates are made of these lines (few postings in all),
            // which the worker reads itself and hands to candidatesFrom() rather than wait
            // for their workers.
            std::vector<int> candidateLines;
        };
        virtual ~Plan() = default;
        // Line line as its worker reads it.
        virtual const TermLine& termLine(int line) const = 0;
        // The line holds postings postings (0 when its file did not open); a line counted
        // already keeps its first count.
        virtual void sized(int line, std::int64_t postings) = 0;
        // A line that nobody has counted or is counting yet, which the caller is to count
        // now: line itself when it is one; -1 when there is none.
        virtual int lineToSize(int line) = 0;
        // Waits for the line's turn, or until terminated is set.
        virtual Turn turn(int line, const std::atomic<bool>& terminated) = 0;
        // The candidates made of the lines of Turn::candidateLines, whose MFNs the caller
        // marked in bits (in that order); null when none is left.
        virtual Candidates candidatesFrom(const std::vector<const TBitList*>& bits) = 0;
        // The worker is done and its bits are final. Called once, whether or not sized() was.
        virtual void done(int line, const TBitList& bits) = 0;
    };

    // Where the body runs: on a thread of the pool, handed over at once, or on the thread
    // that calls RunHere().
    enum class Start { OnThread, Here };

    // Parses line (upper-case, code page 866), makes the bit list with bitStep, and starts
    // reading the inverted file of pathStem (the database path without extension) at once.
    // mfnLimit: -1 none, 0 stop, N > 0 skip postings above MFN N.
    // With a plan, the worker is line planLine of the plan's run. ends, when given, is told
    // when the worker has ended. shelf: where the reader comes from (else the database's
    // shelf as its files are now); found: the line's terms, when a walk has found them.
    TTrmMfnThread(const std::string& pathStem, std::int32_t mfnLimit, std::int32_t bitStep, const std::string& line,
                  StartHook hook = nullptr, std::shared_ptr<Plan> plan = nullptr, int planLine = -1,
                  std::shared_ptr<WorkerEnds> ends = nullptr, std::shared_ptr<ReaderShelf> shelf = nullptr,
                  std::shared_ptr<const LineTerms> found = nullptr, Start start = Start::OnThread);
    // Asks the worker to terminate and waits for its thread.
    ~TTrmMfnThread();
    TTrmMfnThread(const TTrmMfnThread&) = delete;
    TTrmMfnThread& operator=(const TTrmMfnThread&) = delete;

    bool Running() const { return running_.load(std::memory_order_acquire); }
    std::int32_t HitCount() const { return hitCount_.load(std::memory_order_relaxed); }
    std::int32_t MfnLimit() const { return mfnLimit_.load(std::memory_order_relaxed); }
    void SetMfnLimit(std::int32_t limit) { mfnLimit_.store(limit, std::memory_order_relaxed); }
    // The worker stops at its next check, keeping what it has marked.
    void Terminate() { terminated_.store(true, std::memory_order_relaxed); }
    // Waits until the worker's thread has ended (Running() is false afterwards).
    void WaitFor();
    // For a caller that would otherwise wait for the worker: runs its body on the caller's
    // thread, to its end, when its own thread has not begun it yet; whether it did.
    bool RunHereUnlessBegun() { return threadStarted_ && thread_.runHereUnlessBegun(); }
    // A worker made to start here: runs its body on the caller's thread, to its end (once).
    void RunHere();

    // Only once Running() has returned false:
    // the MFNs found (bit MFN - 1); the window combines them and may change them.
    TBitList& Bits() { return bits_; }
    // 0, or -1 .. -6 when .cnt, .n01, .l01, .n02, .l02 or .ifp did not open (-7: a damaged
    // control file).
    int OpenResult() const { return openResult_; }

    // As parsed from the line (fixed from construction on).
    const std::string& Term() const { return line_.term; }
    bool Truncated() const { return line_.truncated; }
    const TIntList& Tags() const { return line_.tags; }

private:
    static void threadBody(void* worker);
    void Execute();
    void Search();
    void end();
    Plan::Candidates plannedCandidates(vesko::TermReader& reader, bool* read);

    const std::string pathStem_;
    std::shared_ptr<ReaderShelf> shelf_;
    const TermLine line_;
    StartHook hook_;
    const std::shared_ptr<Plan> plan_;
    const int planLine_;
    const std::shared_ptr<WorkerEnds> ends_;
    TBitList bits_;
    int openResult_ = 0;

    std::atomic<bool> running_{true};
    std::atomic<bool> terminated_{false};
    std::atomic<std::int32_t> mfnLimit_;
    std::atomic<std::int32_t> hitCount_{0};

    // The worker's thread, started last, once everything above is made.
    WorkerThreads::Ticket thread_;
    bool threadStarted_ = false;
    bool ranHere_ = false;
};

}  // namespace veskoudc
