#include "search/run_plan.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>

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

// A probing line reads about this many postings per candidate at most: a seek looks at a
// few blocks, a merge reads what lies between the candidates.
constexpr std::int64_t kProbeCostFactor = 16;

// Bits w * 64 .. w * 64 + 63 of a list with a store as one word, the lowest bit (the
// lowest MFN) the most significant, as in the bytes; bits past the list's size read as
// clear.
std::uint64_t wordOf(const TBitList& bits, std::int32_t w) {
    const std::int64_t first = static_cast<std::int64_t>(w) * 8, bytes = bits.ByteCount();
    std::uint64_t word = 0;
    if (first + 8 <= bytes) {
        std::memcpy(&word, bits.Store() + first, 8);
    } else if (first < bytes) {
        std::memcpy(&word, bits.Store() + first, static_cast<std::size_t>(bytes - first));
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

}  // namespace

RunPlan::RunPlan(bool andNot, std::vector<std::optional<TermLine>> termLines, const TBitList& known, bool haveKnown)
    : andNot_(andNot), termLines_(std::move(termLines)), lines_(termLines_.size()), known_(known), haveKnown_(haveKnown) {
    for (std::size_t i = 0; i < termLines_.size(); ++i) {
        lines_[i].term = termLines_[i].has_value();
        if (lines_[i].term) ++unsized_;
    }
    knownCount_ = haveKnown ? known_.Count() : 0;
}

void RunPlan::sized(int line, std::int64_t postings) {
    std::lock_guard<std::mutex> lock(mutex_);
    setSize(line, postings);
}

int RunPlan::lineToSize(int line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decided_ || empty_ || stopped_) return -1;
    auto open = [&](std::size_t i) { return lines_[i].term && lines_[i].size < 0 && lines_[i].sizer < 0; };
    std::size_t chosen = static_cast<std::size_t>(line);
    if (!open(chosen)) {
        chosen = 0;
        while (chosen < lines_.size() && !open(chosen)) ++chosen;
        if (chosen == lines_.size()) return -1;
    }
    lines_[chosen].sizer = line;
    return static_cast<int>(chosen);
}

RunPlan::Turn RunPlan::turn(int line, const std::atomic<bool>& terminated) {
    std::unique_lock<std::mutex> lock(mutex_);
    Entry& e = lines_[static_cast<std::size_t>(line)];
    // Line 0 of AND NOT is read whole whatever the others hold: it need not wait.
    const bool first = andNot_ && line == 0;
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

RunPlan::Candidates RunPlan::candidatesFrom(const std::vector<const TBitList*>& bits) {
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

void RunPlan::done(int line, const TBitList& bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A line nobody counted holds nothing for the plan, and neither do the lines this
    // worker was counting when it ended (out of memory). A line another worker is counting
    // keeps the count that worker gives: line 0 of AND NOT is read without waiting for it,
    // and taking it for empty would empty the result.
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const Entry& other = lines_[static_cast<std::size_t>(i)];
        const bool uncounted = other.term && other.size < 0;
        if (uncounted && (other.sizer == line || (i == line && other.sizer < 0))) setSize(i, 0);
    }
    Entry& e = lines_[static_cast<std::size_t>(line)];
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

std::vector<int> RunPlan::readingOrder() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> order;
    if (decided_ && !empty_) {
        order = wholeLines_;
        order.insert(order.end(), probes_.begin(), probes_.end());
    } else {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].term) order.push_back(static_cast<int>(i));
    }
    return order;
}

std::int64_t RunPlan::postingsToRead() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!decided_ || empty_) return 0;
    std::int64_t whole = 0, fewestWhole = -1;
    for (int i : wholeLines_) {
        const std::int64_t size = lines_[static_cast<std::size_t>(i)].size;
        whole += size;
        if (fewestWhole < 0 || size < fewestWhole) fewestWhole = size;
    }
    if (fewestWhole < 0 || (haveKnown_ && knownCount_ < fewestWhole)) fewestWhole = knownCount_;
    if (andNot_) fewestWhole = lines_[0].term ? lines_[0].size : knownCount_;  // the candidates come of line 0
    std::int64_t probed = 0;
    for (int i : probes_) probed += std::min(lines_[static_cast<std::size_t>(i)].size, kProbeCostFactor * fewestWhole);
    return whole + probed;
}

void RunPlan::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    tellChange();
}

int RunPlan::linesProbed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return probed_;
}

bool RunPlan::resultEmpty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return empty_;
}

// An empty line empties an AND at once, and so does an empty line 0 an AND NOT. A line
// counted already keeps its count.
void RunPlan::setSize(int line, std::int64_t postings) {
    Entry& e = lines_[static_cast<std::size_t>(line)];
    if (e.size >= 0) return;
    e.size = postings;
    --unsized_;
    if (postings == 0 && (!andNot_ || line == 0)) empty_ = true;
    if (!decided_ && !empty_ && unsized_ == 0) decide();
    tellChange();
}

void RunPlan::decide() {
    decided_ = true;
    std::int64_t smallest = -1;
    if (!andNot_) {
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
        const bool whole = (andNot_ && i == 0) || 100 * e.size <= kReadWholePercent * smallest;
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
std::vector<const TBitList*> RunPlan::wholeBits() const {
    std::vector<const TBitList*> bits(lines_.size());
    for (int i : wholeLines_) bits[static_cast<std::size_t>(i)] = lines_[static_cast<std::size_t>(i)].bits;
    return bits;
}

// The lines read whole are known (bitsOf[i] for line i): the candidates are what they
// leave possible. For AND those in every line read whole and in the references; for AND
// NOT those of line 0 (or of the references when it is one) that no other line read whole
// holds, nor the references taken from line 0.
void RunPlan::takeCandidates(const std::vector<const TBitList*>& bitsOf) {
    if (probes_.empty()) return;
    std::vector<const TBitList*> within, without;
    if (!andNot_) {
        for (int i : wholeLines_) within.push_back(bitsOf[static_cast<std::size_t>(i)]);
        if (haveKnown_) within.push_back(&known_);  // there is one: a line read whole or the references
    } else {
        within.push_back(lines_[0].term ? bitsOf[0] : &known_);
        for (int i : wholeLines_)
            if (i != 0) without.push_back(bitsOf[static_cast<std::size_t>(i)]);
        if (lines_[0].term && haveKnown_) without.push_back(&known_);
    }
    auto candidates = std::make_shared<std::vector<std::int32_t>>();
    const auto none = [&](std::int32_t place) {
        return std::none_of(without.begin(), without.end(), [&](const TBitList* b) { return b->Test(place) != 0; });
    };
    // A list kept as places is walked place by place, the fewest, each looked up in the
    // others; else the stores are combined word by word, and any list of places among those
    // to leave out is looked up for what remains.
    const TBitList* few = nullptr;
    for (const TBitList* b : within)
        if (!b->HasStore() && (!few || b->Places().size() < few->Places().size())) few = b;
    if (few) {
        std::vector<std::int32_t> places = few->Places();
        if (!few->InOrder()) {
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
        }
        for (std::int32_t place : places) {
            const bool inAll =
                std::all_of(within.begin(), within.end(), [&](const TBitList* b) { return b == few || b->Test(place) != 0; });
            if (inAll && none(place)) candidates->push_back(place + 1);
        }
    } else {
        const TBitList* from = within.back();
        within.pop_back();
        std::vector<const TBitList*> stores;
        for (auto it = without.begin(); it != without.end();)
            if ((*it)->HasStore()) {
                stores.push_back(*it);
                it = without.erase(it);
            } else {
                ++it;
            }
        forEachMfnOf(
            wordsOf(*from),
            [&](std::int32_t w) {
                std::uint64_t word = wordOf(*from, w);
                for (auto other = within.begin(); word != 0 && other != within.end(); ++other) word &= wordOf(**other, w);
                for (auto other = stores.begin(); word != 0 && other != stores.end(); ++other) word &= ~wordOf(**other, w);
                return word;
            },
            [&](std::int32_t mfn) {
                if (none(mfn - 1)) candidates->push_back(mfn);
            });
    }
    if (candidates->empty()) empty_ = true;
    candidates_ = std::move(candidates);
}

// A probing line is done: AND keeps the candidates it holds, AND NOT those it does not.
void RunPlan::narrow(const TBitList& bits) {
    auto narrowed = std::make_shared<std::vector<std::int32_t>>();
    for (std::int32_t mfn : *candidates_)
        if ((bits.Test(mfn - 1) != 0) == (!andNot_)) narrowed->push_back(mfn);
    if (narrowed->empty()) empty_ = true;
    candidates_ = std::move(narrowed);
}

// Under the mutex: wakes the lines waiting for their turn, looking out or asleep.
void RunPlan::tellChange() {
    changes_.fetch_add(1, std::memory_order_release);
    changed_.notify_all();
}

}  // namespace veskoudc
