// The plan of an AND or AND NOT run (see SearchRun): what each line's worker reads, and
// when. Every worker first counts its line's postings (and those of lines whose workers
// have not come yet); once every line is counted, the lines near the smallest (for AND
// NOT, near line 0) are read whole, side by side, and the larger ones then read, smallest
// first, only the postings of the candidates: the MFNs still possible.
//
// Threads: the workers call in from their own threads; everything but the term lines is
// guarded by the plan's mutex.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "search/bit_list.h"
#include "search/term_search_worker.h"

namespace veskoudc {

class RunPlan final : public TTrmMfnThread::Plan {
public:
    // andNot: AND NOT, else AND. termLines[i]: line i as its worker reads it; a reference
    // has none. known: for AND the intersection of the references (when there are any); for
    // AND NOT line 0 less the later references when line 0 is a reference, else the union
    // of the later references (taken from line 0).
    RunPlan(bool andNot, std::vector<std::optional<TermLine>> termLines, const TBitList& known, bool haveKnown);

    const TermLine& termLine(int line) const override { return *termLines_[static_cast<std::size_t>(line)]; }
    void sized(int line, std::int64_t postings) override;
    int lineToSize(int line) override;
    Turn turn(int line, const std::atomic<bool>& terminated) override;
    Candidates candidatesFrom(const std::vector<const TBitList*>& bits) override;
    void done(int line, const TBitList& bits) override;

    // Once every line is sized: the term lines in the order their workers are to be handed
    // over or run, so that a worker waits only for those before it (the lines read whole,
    // then the probing lines, smallest first); line order when the result is known empty.
    std::vector<int> readingOrder();
    // Once every line is sized: about how many postings the run will read (a probing line
    // reads at most a few per candidate).
    std::int64_t postingsToRead();

    // The run stops: lines still waiting read nothing.
    void stop();
    // The lines that were given candidates to probe.
    int linesProbed();
    // The result is known to be empty (an empty line, or no candidate left), whatever the
    // lines that then read nothing hold.
    bool resultEmpty();

private:
    enum class Role { Undecided, Whole, Probe };
    struct Entry {
        bool term = false;
        std::int64_t size = -1;
        int sizer = -1;  // the line whose worker is counting it
        Role role = Role::Undecided;
        bool done = false;
        const TBitList* bits = nullptr;  // the worker's, once done
    };

    bool probing(int line) const { return nextProbe_ < probes_.size() && probes_[nextProbe_] == line; }
    void setSize(int line, std::int64_t postings);
    void decide();
    std::vector<const TBitList*> wholeBits() const;
    void takeCandidates(const std::vector<const TBitList*>& bitsOf);
    void narrow(const TBitList& bits);
    void tellChange();

    const bool andNot_;
    const std::vector<std::optional<TermLine>> termLines_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<unsigned> changes_{0};
    std::vector<Entry> lines_;
    const TBitList known_;
    const bool haveKnown_;
    std::int64_t knownCount_ = 0;
    int unsized_ = 0;
    bool decided_ = false, empty_ = false, stopped_ = false;
    std::vector<int> wholeLines_;  // the lines read whole, in line order
    int wholeLeft_ = 0;
    std::vector<int> probes_;  // the probing lines, smallest first
    std::size_t nextProbe_ = 0;
    int probed_ = 0;
    bool candidatesReadable_ = false, candidatesTaken_ = false;
    Candidates candidates_;
};

}  // namespace veskoudc
