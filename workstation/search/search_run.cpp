#include "search/search_run.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "codepage.h"

namespace veskoudc {

namespace {

// A line is read whole, beside the others, when it holds at most this many percent of the
// postings of the smallest line (AND) or of line 0 (AND NOT); a larger one waits for the
// candidates. Reading side by side keeps both processors busy; probing one line after
// another pays only once the candidates are few.
constexpr std::int64_t kReadWholePercent = 400;

// When the lines read whole hold at most this many postings in all, the first line to
// probe reads them itself for the candidates instead of waiting for their workers: on a
// machine whose idle processors sleep, waking one for a worker and handing the candidates
// over takes longer than reading a few thousand postings.
constexpr std::int64_t kReadForCandidates = 4096;

// Bits w * 64 .. w * 64 + 63 of a list as one word, the lowest bit (the lowest MFN) the
// most significant, as in the bytes; bits past the list's size read as clear.
std::uint64_t wordOf(const TBitList& bits, std::int32_t w) {
    const std::int64_t first = static_cast<std::int64_t>(w) * 8, bytes = bits.ByteCount();
    std::uint64_t word = 0;
    if (first + 8 <= bytes) {
        std::memcpy(&word, bits.Bytes() + first, 8);
    } else if (first < bytes) {
        std::memcpy(&word, bits.Bytes() + first, static_cast<std::size_t>(bytes - first));
    }
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

// f(mfn) for every MFN whose bit is set in pick(w), the words w = 0 .. words - 1 (see
// wordOf), in ascending order.
template <class Pick, class F>
void forEachMfnOf(std::int32_t words, Pick pick, F f) {
    for (std::int32_t w = 0; w < words; ++w) {
        for (std::uint64_t word = pick(w); word != 0;) {
            const int bit = std::countl_zero(word);
            f(w * 64 + bit + 1);
            word &= ~(std::uint64_t{1} << (63 - bit));
        }
    }
}

std::int32_t wordsOf(const TBitList& bits) { return (bits.ByteCount() + 7) / 8; }

std::int64_t countOf(const TBitList& bits) {
    std::int64_t n = 0;
    for (std::int32_t w = 0, words = wordsOf(bits); w < words; ++w) n += std::popcount(wordOf(bits, w));
    return n;
}

}  // namespace

// What the workers of a planned AND or AND NOT run read, and when (see search_run.h). The
// workers call in from their threads; everything here but the term lines is guarded by
// the mutex.
class SearchRun::Plan final : public TTrmMfnThread::Plan {
public:
    // termLines[i]: line i as its worker reads it; a reference has none. known: for AND the
    // intersection of the references (when there are any); for AND NOT line 0 less the
    // later references when line 0 is a reference, else the union of the later references
    // (taken from line 0).
    Plan(int op, std::vector<std::optional<TermLine>> termLines, const TBitList& known, bool haveKnown)
        : op_(op), termLines_(std::move(termLines)), lines_(termLines_.size()), known_(known), haveKnown_(haveKnown) {
        for (std::size_t i = 0; i < termLines_.size(); ++i) {
            lines_[i].term = termLines_[i].has_value();
            if (lines_[i].term) ++unsized_;
        }
        knownCount_ = haveKnown ? countOf(known_) : 0;
    }

    const TermLine& termLine(int line) const override { return *termLines_[static_cast<std::size_t>(line)]; }

    void sized(int line, std::int64_t postings) override {
        std::lock_guard<std::mutex> lock(mutex_);
        setSize(line, postings);
    }

    int lineToSize(int line) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (decided_ || empty_ || stopped_) return -1;
        auto open = [&](std::size_t i) { return lines_[i].term && lines_[i].size < 0 && !lines_[i].sizing; };
        std::size_t chosen = static_cast<std::size_t>(line);
        if (!open(chosen)) {
            chosen = 0;
            while (chosen < lines_.size() && !open(chosen)) ++chosen;
            if (chosen == lines_.size()) return -1;
        }
        lines_[chosen].sizing = true;
        return static_cast<int>(chosen);
    }

    Turn turn(int line, const std::atomic<bool>& terminated) override {
        std::unique_lock<std::mutex> lock(mutex_);
        Entry& e = lines_[static_cast<std::size_t>(line)];
        // Line 0 of AND NOT is read whole whatever the others hold: it need not wait.
        const bool first = op_ == AndNot && line == 0;
        // The first line to probe may make the candidates itself when they come of few
        // postings (see kReadForCandidates), rather than wait for the lines' workers.
        const auto makesCandidates = [&] { return !candidates_ && candidatesReadable_ && !candidatesTaken_ && probing(line); };
        auto ready = [&] {
            return stopped_ || empty_ || first || terminated.load(std::memory_order_relaxed) ||
                   (decided_ && (e.role == Role::Whole || (probing(line) && (candidates_ || makesCandidates()))));
        };
        // Looking out for the turn before sleeping (see kLookOutFor).
        const auto lookUntil = std::chrono::steady_clock::now() + kLookOutFor;
        while (!ready()) {
            if (std::chrono::steady_clock::now() < lookUntil) {
                const unsigned seen = changes_.load(std::memory_order_acquire);
                lock.unlock();
                lookOut(lookUntil, [&] {
                    return changes_.load(std::memory_order_acquire) != seen || terminated.load(std::memory_order_relaxed);
                });
                lock.lock();
            } else {
                changed_.wait_for(lock, std::chrono::milliseconds(2));
            }
        }
        if (stopped_ || empty_ || terminated.load(std::memory_order_relaxed)) return Turn{false, nullptr, {}};
        if (first || e.role == Role::Whole) return Turn{};
        if (candidates_) {
            ++probed_;
            return Turn{true, candidates_, {}};
        }
        candidatesTaken_ = true;
        return Turn{true, nullptr, wholeLines_};
    }

    Candidates candidatesFrom(const std::vector<const TBitList*>& bits) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!candidates_ && !empty_ && !stopped_) {
            std::vector<const TBitList*> bitsOf(lines_.size());
            for (std::size_t k = 0; k < wholeLines_.size(); ++k) bitsOf[static_cast<std::size_t>(wholeLines_[k])] = bits[k];
            takeCandidates(bitsOf);
            tellChange();
        }
        if (empty_ || stopped_) return nullptr;
        ++probed_;
        return candidates_;
    }

    void done(int line, const TBitList& bits) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry& e = lines_[static_cast<std::size_t>(line)];
        if (e.size < 0) setSize(line, 0);
        e.done = true;
        e.bits = &bits;
        if (stopped_ || empty_ || !decided_) return;
        if (e.role == Role::Whole) {
            if (--wholeLeft_ == 0 && !candidates_) takeCandidates(wholeBits());
        } else if (candidates_ && probing(line)) {
            narrow(bits);
            ++nextProbe_;
        }
        tellChange();
    }

    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        tellChange();
    }

    int linesProbed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return probed_;
    }

    // The result is known to be empty (an empty line, or no candidate left), whatever the
    // lines that then read nothing hold.
    bool resultEmpty() {
        std::lock_guard<std::mutex> lock(mutex_);
        return empty_;
    }

private:
    enum class Role { Undecided, Whole, Probe };
    struct Entry {
        bool term = false;
        std::int64_t size = -1;
        bool sizing = false;  // a worker is counting it
        Role role = Role::Undecided;
        bool done = false;
        const TBitList* bits = nullptr;  // the worker's, once done
    };

    bool probing(int line) const { return nextProbe_ < probes_.size() && probes_[nextProbe_] == line; }

    // An empty line empties an AND at once, and so does an empty line 0 an AND NOT. A line
    // counted already keeps its count.
    void setSize(int line, std::int64_t postings) {
        Entry& e = lines_[static_cast<std::size_t>(line)];
        if (e.size >= 0) return;
        e.size = postings;
        --unsized_;
        if (postings == 0 && (op_ == And || line == 0)) empty_ = true;
        if (!decided_ && !empty_ && unsized_ == 0) decide();
        tellChange();
    }

    void decide() {
        decided_ = true;
        std::int64_t smallest = -1;
        if (op_ == And) {
            if (haveKnown_) smallest = knownCount_;
            for (const Entry& e : lines_)
                if (e.term && (smallest < 0 || e.size < smallest)) smallest = e.size;
        } else {
            smallest = lines_[0].term ? lines_[0].size : knownCount_;
        }
        if (smallest == 0) {
            empty_ = true;
            return;
        }
        std::int64_t wholePostings = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            Entry& e = lines_[i];
            if (!e.term) continue;
            const bool whole = (op_ == AndNot && i == 0) || 100 * e.size <= kReadWholePercent * smallest;
            e.role = whole ? Role::Whole : Role::Probe;
            if (whole) {
                wholeLines_.push_back(static_cast<int>(i));
                wholePostings += e.size;
                if (!e.done) ++wholeLeft_;
            } else {
                probes_.push_back(static_cast<int>(i));
            }
        }
        std::stable_sort(probes_.begin(), probes_.end(), [&](int a, int b) {
            return lines_[static_cast<std::size_t>(a)].size < lines_[static_cast<std::size_t>(b)].size;
        });
        candidatesReadable_ = !wholeLines_.empty() && wholePostings <= kReadForCandidates;
        if (wholeLeft_ == 0) takeCandidates(wholeBits());
    }

    // The workers' bits of the lines read whole (all of them done).
    std::vector<const TBitList*> wholeBits() const {
        std::vector<const TBitList*> bits(lines_.size());
        for (int i : wholeLines_) bits[static_cast<std::size_t>(i)] = lines_[static_cast<std::size_t>(i)].bits;
        return bits;
    }

    // The lines read whole are known (bitsOf[i] for line i): the candidates are what they
    // leave possible.
    void takeCandidates(const std::vector<const TBitList*>& bitsOf) {
        if (probes_.empty()) return;
        auto candidates = std::make_shared<std::vector<std::int32_t>>();
        std::vector<const TBitList*> others;
        const TBitList* from = nullptr;
        if (op_ == And) {
            for (int i : wholeLines_) others.push_back(bitsOf[static_cast<std::size_t>(i)]);
            if (haveKnown_) others.push_back(&known_);
            from = others.back();  // there is one: a line read whole or the references
            others.pop_back();
            forEachMfnOf(
                wordsOf(*from),
                [&](std::int32_t w) {
                    std::uint64_t word = wordOf(*from, w);
                    for (auto other = others.begin(); word != 0 && other != others.end(); ++other)
                        word &= wordOf(**other, w);
                    return word;
                },
                [&](std::int32_t mfn) { candidates->push_back(mfn); });
        } else {
            from = lines_[0].term ? bitsOf[0] : &known_;
            for (int i : wholeLines_)
                if (i != 0) others.push_back(bitsOf[static_cast<std::size_t>(i)]);
            if (lines_[0].term && haveKnown_) others.push_back(&known_);
            forEachMfnOf(
                wordsOf(*from),
                [&](std::int32_t w) {
                    std::uint64_t word = wordOf(*from, w);
                    for (auto other = others.begin(); word != 0 && other != others.end(); ++other)
                        word &= ~wordOf(**other, w);
                    return word;
                },
                [&](std::int32_t mfn) { candidates->push_back(mfn); });
        }
        if (candidates->empty()) empty_ = true;
        candidates_ = std::move(candidates);
    }

    // A probing line is done: AND keeps the candidates it holds, AND NOT those it does not.
    void narrow(const TBitList& bits) {
        auto narrowed = std::make_shared<std::vector<std::int32_t>>();
        for (std::int32_t mfn : *candidates_)
            if ((bits.Test(mfn - 1) != 0) == (op_ == And)) narrowed->push_back(mfn);
        if (narrowed->empty()) empty_ = true;
        candidates_ = std::move(narrowed);
    }

    // Under the mutex: wakes the lines waiting for their turn, looking out or asleep.
    void tellChange() {
        changes_.fetch_add(1, std::memory_order_release);
        changed_.notify_all();
    }

    const int op_;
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

SearchRun::~SearchRun() {
    terminate();
    for (Line& line : lines_) line.worker.reset();  // each waits for its thread
}

void SearchRun::clearLines() {
    terminate();
    lines_.clear();
}

void SearchRun::addLine(const std::string& text, TIntList* results) {
    Line line;
    line.text = text;
    line.results = results;
    lines_.push_back(std::move(line));
}

// Reference line i brings its result in: OR collects it; AND intersects the references
// and limits the workers to the smallest; AND NOT takes line 0 as the set to subtract
// from (and its size as the limit), and gathers the union of the later references when
// line 0 is a term line, whose worker will lose it at the end.
void SearchRun::takeReference(std::size_t i, const TIntList& results) {
    ++references_;
    TBitList scratch(bitStep_);
    MfnsToBits(results, scratch);
    TBitList& accumulated = *accumulated_;
    switch (operator_) {
    case Or:
        BitsOr(accumulated, scratch);
        break;
    case And:
        if (mfnLimit_ == -1 || scratch.Size() < mfnLimit_) mfnLimit_ = scratch.Size();
        if (references_ == 1)
            accumulated.Assign(scratch);
        else
            BitsAnd(accumulated, scratch);
        break;
    case AndNot:
        if (i == 0) {
            mfnLimit_ = scratch.Size();
            BitsOr(accumulated, scratch);
        } else if (isReference(lines_[0])) {
            BitsAndNot(accumulated, scratch);
        } else {
            BitsOr(accumulated, scratch);
        }
        break;
    }
}

SearchRun::State SearchRun::start() {
    mfnLimit_ = -1;
    references_ = 0;
    linesProbed_ = 0;
    workersStarted_ = 0;
    finished_ = false;
    if (!result_) result_ = &ownResult_;
    result_->Clear();
    accumulated_ = std::make_unique<TBitList>(bitStep_);
    if (lines_.empty()) {
        finish();
        return State::Finished;
    }
    bool onlyReferences = true;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        line.hits = -1;
        if (!isReference(line)) {
            onlyReferences = false;
            continue;
        }
        if (line.results) takeReference(i, *line.results);
        line.results = nullptr;  // the earlier query keeps its list
    }
    const bool emptyAlready = mfnLimit_ == 0 || (operator_ == And && references_ > 0 && accumulated_->Size() == 0) ||
                              (operator_ == AndNot && isReference(lines_[0]) && accumulated_->Size() == 0);
    if (onlyReferences || emptyAlready) {
        finish();
        return State::Finished;
    }
    // A worker gets its line upper-cased and in code page 866, as the inverted file holds its
    // terms, whatever the conversion switch says.
    plan_.reset();
    std::vector<std::string> keys(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (isReference(lines_[i])) continue;
        keys[i] = lines_[i].text;
        vesko::upper1251(keys[i].data(), keys[i].size());
        vesko::winToDos(keys[i].data(), keys[i].size());
    }
    if (evaluation_ == Evaluation::Planned && operator_ != Or && lines_.size() > 1) {
        std::vector<std::optional<TermLine>> termLines(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!isReference(lines_[i])) termLines[i] = parseTermLine(keys[i]);
        plan_ = std::make_shared<Plan>(operator_, std::move(termLines), *accumulated_, references_ > 0);
    }
    ends_ = std::make_shared<WorkerEnds>();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (isReference(line)) continue;
        line.worker = std::make_unique<TTrmMfnThread>(pathStem_, mfnLimit_, bitStep_, keys[i], hook_, plan_,
                                                      static_cast<int>(i), ends_);
        ++workersStarted_;
    }
    return State::Running;
}

void SearchRun::lowerLimit(std::int32_t limit) {
    mfnLimit_ = limit;
    for (Line& line : lines_)
        if (line.worker && line.hits < 0) line.worker->SetMfnLimit(limit);
}

SearchRun::State SearchRun::poll() {
    if (finished_ || !accumulated_) return State::Finished;  // finished, or never started
    // One look at every worker; a worker seen finished here is finished for the whole tick.
    bool anyRunning = false;
    for (Line& line : lines_) {
        if (!line.worker) continue;
        if (line.worker->Running())
            anyRunning = true;
        else if (line.hits < 0)
            line.hits = line.worker->HitCount();
    }
    switch (operator_) {
    case Or:
        if (anyRunning) return State::Running;
        for (Line& line : lines_)
            if (line.worker) BitsOr(*accumulated_, line.worker->Bits());
        break;
    case And: {
        // The intersection lies within the smallest set known; an empty one empties it.
        std::int32_t bound = mfnLimit_;
        for (Line& line : lines_) {
            if (!line.worker || line.hits < 0 || bound == 0) continue;
            const std::int32_t size = line.worker->Bits().Size();
            if (line.hits == 0)
                bound = 0;
            else if (bound == -1 || size < bound)
                bound = size;
        }
        if (anyRunning) {
            if (bound != mfnLimit_) lowerLimit(bound);
            return State::Running;
        }
        combineAnd();
        break;
    }
    case AndNot: {
        // Line 0's set bounds the result as soon as it is known.
        const Line& first = lines_[0];
        if (first.worker && first.hits >= 0 && mfnLimit_ == -1) lowerLimit(first.worker->Bits().Size());
        if (anyRunning) return State::Running;
        combineAndNot();
        break;
    }
    }
    finish();
    return State::Finished;
}

void SearchRun::combineAnd() {
    if (mfnLimit_ == 0) return;
    bool first = true;
    for (Line& line : lines_) {
        if (!line.worker) continue;
        if (first && references_ == 0)
            BitsOr(*accumulated_, line.worker->Bits());
        else
            BitsAnd(*accumulated_, line.worker->Bits());
        first = false;
        if (accumulated_->Size() == 0) break;
    }
}

void SearchRun::combineAndNot() {
    if (mfnLimit_ == 0) return;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].worker) continue;
        TBitList& bits = lines_[i].worker->Bits();
        if (i == 0 && references_ > 0) {
            // The references gathered so far are the later lines: line 0 loses them.
            BitsAndNot(bits, *accumulated_);
            accumulated_->Assign(bits);
        } else if (i == 0) {
            BitsOr(*accumulated_, bits);
        } else {
            BitsAndNot(*accumulated_, bits);
        }
        if (accumulated_->Size() == 0) break;
    }
}

// A limit of 0 means that no MFN can be in the result, whatever the references brought
// in before a term line turned out empty; so does a plan that found the result empty
// (the lines it then let read nothing have nothing to take away from line 0 of AND NOT).
void SearchRun::finish() {
    if (mfnLimit_ == 0 || (plan_ && plan_->resultEmpty())) accumulated_->SetSize(0);
    BitsToMfns(*accumulated_, *result_);
    for (Line& line : lines_) line.worker.reset();
    linesProbed_ = plan_ ? plan_->linesProbed() : 0;
    plan_.reset();
    accumulated_.reset();
    finished_ = true;
}

SearchRun::State SearchRun::wait() {
    for (int seen = 0; poll() == State::Running;) seen = ends_->waitBeyond(seen);
    return State::Finished;
}

void SearchRun::finishNow() {
    if (finished_ || !accumulated_) return;
    terminate();
    for (Line& line : lines_)
        if (line.worker) line.worker->WaitFor();
    poll();
}

void SearchRun::terminate() {
    if (plan_) plan_->stop();
    for (Line& line : lines_)
        if (line.worker) line.worker->Terminate();
}

}  // namespace veskoudc
