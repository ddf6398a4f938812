#include "search/term_search_worker.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#include "posting_probe.h"
#include "search/reader_shelf.h"
#include "term_reader.h"

namespace veskoudc {

namespace {

// A field tag as the line writes it: decimal digits with an optional sign, blanks around
// them allowed. Anything else, or a number beyond 32 bits, reads as 0.
std::int32_t readTag(std::string_view piece) {
    const std::size_t first = piece.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    piece = piece.substr(first, piece.find_last_not_of(' ') - first + 1);
    // from_chars takes a minus sign but not a plus sign.
    if (piece.starts_with('+')) {
        piece.remove_prefix(1);
        if (piece.starts_with('-')) return 0;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return error == std::errc() && end == piece.data() + piece.size() ? value : 0;
}

}  // namespace

TermLine parseTermLine(const std::string& line) {
    TermLine parsed;
    std::string s = line;
    std::string tagText;
    const std::size_t len = s.size();
    const std::size_t q = s.rfind('"');
    // A quoted term: the scope, when there is one, follows the closing quote at once.
    if (len > 0 && s[0] == '"' && q != std::string::npos && q > 0 &&
        (q == len - 1 || s.compare(q + 1, 2, "/(") == 0)) {
        if (q + 3 < len - 1) tagText = s.substr(q + 3, len - 1 - (q + 3));
        s = s.substr(1, q - 1);
    } else if (const std::size_t p = s.find("/("); p != std::string::npos) {
        if (p + 2 < len - 1) tagText = s.substr(p + 2, len - 1 - (p + 2));
        s.resize(p);
    }
    // The scope's closing bracket is taken on trust: the last character goes whatever it is.
    if (!s.empty() && s.back() == '$') {
        parsed.truncated = true;
        s.pop_back();
    }
    if (s.size() > TermLine::kMaxTermBytes) s.resize(TermLine::kMaxTermBytes);
    parsed.term = std::move(s);
    for (std::size_t start = 0; start <= tagText.size();) {
        std::size_t comma = tagText.find(',', start);
        if (comma == std::string::npos) comma = tagText.size();
        const std::int32_t tag = readTag(std::string_view(tagText).substr(start, comma - start));
        if (tag > 0) parsed.tags.Add(tag);
        start = comma + 1;
    }
    return parsed;
}

void WorkerEnds::ended() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_.fetch_add(1, std::memory_order_release);
    }
    changed_.notify_all();
}

int WorkerEnds::waitBeyond(int seen) {
    lookOut(std::chrono::steady_clock::now() + kLookOutFor, [&] { return ended_.load(std::memory_order_acquire) > seen; });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ended_.load(std::memory_order_acquire) > seen; });
    return ended_.load(std::memory_order_acquire);
}

namespace {

TermLine withFound(TermLine line, std::shared_ptr<const LineTerms> found) {
    line.found = std::move(found);
    return line;
}

}  // namespace

TTrmMfnThread::TTrmMfnThread(const std::string& pathStem, std::int32_t mfnLimit, std::int32_t bitStep,
                             const std::string& line, StartHook hook, std::shared_ptr<Plan> plan, int planLine,
                             std::shared_ptr<WorkerEnds> ends, std::shared_ptr<ReaderShelf> shelf,
                             std::shared_ptr<const LineTerms> found, Start start)
    : pathStem_(pathStem),
      shelf_(std::move(shelf)),
      line_(withFound(parseTermLine(line), std::move(found))),
      hook_(std::move(hook)),
      plan_(std::move(plan)),
      planLine_(planLine),
      ends_(std::move(ends)),
      bits_(bitStep),
      mfnLimit_(mfnLimit) {
    if (start == Start::Here) return;
    threadStarted_ = WorkerThreads::start(&TTrmMfnThread::threadBody, this, thread_);
    // No thread to be had: the line finds nothing, and the window sees it finished.
    if (!threadStarted_) end();
}

void TTrmMfnThread::threadBody(void* worker) { static_cast<TTrmMfnThread*>(worker)->Execute(); }

void TTrmMfnThread::RunHere() {
    if (threadStarted_ || ranHere_) return;
    ranHere_ = true;
    Execute();
}

TTrmMfnThread::~TTrmMfnThread() {
    Terminate();
    WaitFor();
    // Made to start here and never run: the plan and the run's waiter still learn its end.
    if (!threadStarted_ && !ranHere_ && Running()) end();
}

void TTrmMfnThread::WaitFor() {
    if (!threadStarted_) return;
    thread_.wait();
    threadStarted_ = false;
}

void TTrmMfnThread::Execute() {
    try {
        Search();
    } catch (const std::bad_alloc&) {
        // Out of memory for the bits or the reader: the line keeps what it has marked.
    }
    end();
}

// The bits are final: the plan learns them, the window sees the worker finished, and
// whoever waits for the run is woken.
void TTrmMfnThread::end() {
    bits_.PutInOrder();  // looked up by others from here on
    if (plan_) plan_->done(planLine_, bits_);
    running_.store(false, std::memory_order_release);
    if (ends_) ends_->ended();
}

namespace {

// The line asks for postings in this field (every field when it names none).
bool inScope(const TermLine& line, std::int32_t tag) {
    const TIntList& tags = line.tags;
    if (tags.Count() == 0) return true;
    const std::int32_t* first = tags.Items();
    return std::find(first, first + tags.Count(), tag) != first + tags.Count();
}

// Calls atTerm() with the reader on each term of the line in dictionary order, while
// goOn() holds: the term itself, or every term that begins with it when the line is
// truncated. An empty term would begin every term of the dictionary: it has none.
template <class GoOn, class AtTerm>
void forEachTerm(vesko::TermReader& reader, const TermLine& line, GoOn goOn, AtTerm atTerm) {
    const std::string& term = line.term;
    if (term.empty()) return;
    if (line.found) {
        for (const vesko::TermReader::PostingsPlace& place : line.found->places) {
            if (!goOn()) return;
            if (reader.readPostingsAt(place) >= 0) atTerm();
        }
        return;
    }
    char key[VESKO_TERM_SIZE] = {};
    std::memcpy(key, term.data(), term.size());
    const std::int32_t found = reader.find(key);
    if (found < 0 || (found == 1 && !line.truncated)) return;
    while (goOn()) {
        if (std::strncmp(key, term.c_str(), term.size()) != 0) return;  // past the terms that begin with it
        atTerm();
        if (!line.truncated || reader.next(key) != 0) return;
    }
}

// The postings of the line's terms, as the first segment of each counts them.
template <class GoOn>
std::int64_t postingsOf(vesko::TermReader& reader, const TermLine& line, GoOn goOn) {
    if (line.found) return line.found->postings;
    std::int64_t postings = 0;
    forEachTerm(reader, line, goOn, [&] { postings += std::max<std::int32_t>(reader.postingCount(), 0); });
    return postings;
}

// Marks in bits the MFN of every posting of the line in its fields, up to limit() (-1:
// none, 0: nothing more), in ascending order. The postings come in runs that lie side by
// side: goOn() and limit() are asked, and afterRun(marked so far) told, once per run.
template <class GoOn, class Limit, class AfterRun>
void markPostings(vesko::TermReader& reader, const TermLine& line, TBitList& bits, GoOn goOn, Limit limit,
                  AfterRun afterRun) {
    const bool anyField = line.tags.Count() == 0;
    std::int32_t marked = 0;
    forEachTerm(reader, line, goOn, [&] {
        const unsigned char* run;
        while (goOn()) {
            const std::int32_t upTo = limit();
            const std::int32_t count = upTo == 0 ? 0 : reader.nextPostingRun(&run);
            if (count == 0) return;
            bool pastLimit = false;
            // A line of few postings keeps them as places (SetBit). Beyond those the bits
            // are set straight in the store, made to hold them first, and the size is
            // raised once a run, to the highest MFN marked.
            const bool inStore = bits.HasStore() || count > static_cast<std::int32_t>(TBitList::kFewBits);
            std::uint8_t* store = inStore ? bits.Bytes() : nullptr;
            std::int64_t room = inStore ? bits.Capacity() : 0;
            std::int32_t highest = 0, markedInRun = 0;
            auto mark = [&](std::int32_t mfn) {
                if (mfn < 1) return;
                const std::int32_t bit = mfn - 1;
                if (!store) {
                    bits.SetBit(bit, true);
                    ++markedInRun;
                    return;
                }
                if (bit >= room) {
                    bits.Reserve(bit);
                    store = bits.Bytes();
                    room = bits.Capacity();
                }
                store[bit >> 3] |= static_cast<std::uint8_t>(0x80u >> (bit & 7));
                highest = std::max(highest, mfn);
                ++markedInRun;
            };
            const unsigned char* const end = run + count * vesko::TermReader::kPostingBytes;
            if (anyField && upTo < 0) {
                // The common case: every posting marked, nothing asked of each but its MFN.
                for (; run < end; run += vesko::TermReader::kPostingBytes) mark(vesko::TermReader::mfnOf(run));
            } else {
                for (; run < end; run += vesko::TermReader::kPostingBytes) {
                    const std::int32_t mfn = vesko::TermReader::mfnOf(run);
                    if (upTo > 0 && mfn > upTo) {  // postings come in ascending MFN order
                        pastLimit = true;
                        break;
                    }
                    if (anyField || inScope(line, vesko::TermReader::tagOf(run))) mark(mfn);
                }
            }
            if (highest > bits.Size()) bits.SetBit(highest - 1, true);
            marked = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, std::int64_t{marked} + markedInRun));
            afterRun(marked);
            if (pastLimit) return;
        }
    });
}

// The line with the terms a walk has found in the order of their postings, the most
// first: probed in this order, the candidates are found soonest.
TermLine withLargestFirst(const TermLine& line) {
    TermLine sorted = line;
    if (!line.found || line.found->places.size() < 2) return sorted;
    const LineTerms& terms = *line.found;
    std::vector<std::size_t> order(terms.places.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return terms.counts[a] > terms.counts[b]; });
    auto largestFirst = std::make_shared<LineTerms>();
    for (std::size_t k : order) {
        largestFirst->places.push_back(terms.places[k]);
        largestFirst->counts.push_back(terms.counts[k]);
    }
    largestFirst->postings = terms.postings;
    sorted.found = std::move(largestFirst);
    return sorted;
}

}  // namespace

LineTerms findTerms(vesko::TermReader& reader, const TermLine& line) {
    LineTerms terms;
    forEachTerm(reader, line, [] { return true; }, [&] {
        const std::int32_t postings = reader.postingCount();
        if (postings <= 0) return;  // nothing to read there
        terms.places.push_back(reader.postingsPlace());
        terms.counts.push_back(postings);
        terms.postings += postings;
    });
    return terms;
}

// A planned run's sizing and turn: the line's postings counted (unless another worker has
// counted them), and those of lines whose workers have not come yet; then the wait for
// the turn. *read false: nothing is to be read. The candidates, when only theirs are
// wanted, read by this worker itself from the lines that make them when the run says so.
TTrmMfnThread::Plan::Candidates TTrmMfnThread::plannedCandidates(vesko::TermReader& reader, bool* read) {
    auto goOn = [this] { return !terminated_.load(std::memory_order_relaxed); };
    for (int line; goOn() && (line = plan_->lineToSize(planLine_)) >= 0;)
        plan_->sized(line, postingsOf(reader, plan_->termLine(line), goOn));
    Plan::Turn turn = plan_->turn(planLine_, terminated_);
    *read = turn.read;
    if (!turn.read || turn.candidateLines.empty()) return turn.candidates;
    std::vector<std::unique_ptr<TBitList>> lines;
    std::vector<const TBitList*> bits;
    for (int other : turn.candidateLines) {
        lines.push_back(std::make_unique<TBitList>(bits_.Step()));
        markPostings(reader, plan_->termLine(other), *lines.back(), goOn, [] { return -1; }, [](std::int32_t) {});
        bits.push_back(lines.back().get());
    }
    // Lines read only in part make no candidates.
    if (!goOn()) {
        *read = false;
        return nullptr;
    }
    Plan::Candidates candidates = plan_->candidatesFrom(bits);
    *read = candidates != nullptr;
    return candidates;
}

// The reading differs from the exports' in four ways: the key is taken as it is (the
// window upper-cased the line), the terms keep the blanks that pad them, nothing is
// reported (a file that does not open, or damage, simply ends the search), and segments
// that hold no postings are passed over (the reader always does so). In a planned run the
// line's postings are counted first (one segment header per term), and the run may then
// ask for nothing, or for the postings of a few MFNs only.
void TTrmMfnThread::Search() {
    int opened = 0;
    if (!shelf_ && !line_.term.empty()) shelf_ = ReaderShelf::of(pathStem_);
    ReaderShelf::Reader reader = line_.term.empty() ? ReaderShelf::Reader(nullptr, {}) : shelf_->take(&opened);
    if (!reader) {
        openResult_ = opened;
        if (plan_) plan_->sized(planLine_, 0);
        return;
    }
    if (hook_) hook_(line_.term);

    Plan::Candidates candidates;
    if (plan_) {
        bool read = true;
        candidates = plannedCandidates(*reader, &read);
        if (!read) return;
    }
    auto goOn = [this] {
        return !terminated_.load(std::memory_order_relaxed) && mfnLimit_.load(std::memory_order_relaxed) != 0;
    };
    if (candidates) {
        // A candidate found in one of the line's terms is not sought in the later ones.
        const TermLine largestFirst = withLargestFirst(line_);
        if (largestFirst.found) reader->prefetchTerms(largestFirst.found->places.data(), largestFirst.found->places.size());
        std::int32_t hits = 0;
        std::vector<std::int32_t> left(candidates->begin(), candidates->end());
        std::vector<char> found;
        forEachTerm(*reader, largestFirst, [&] { return !left.empty() && goOn(); }, [&] {
            found.assign(left.size(), 0);
            vesko::probePostings(
                *reader, left.data(), left.size(),
                [&](std::size_t i, std::int32_t tag) {
                    if (!inScope(line_, tag)) return;
                    found[i] = 1;
                    bits_.SetBit(left[i] - 1, true);
                    if (hits < INT32_MAX) hitCount_.store(++hits, std::memory_order_relaxed);
                },
                goOn);
            std::size_t kept = 0;
            for (std::size_t i = 0; i < left.size(); ++i)
                if (!found[i]) left[kept++] = left[i];
            left.resize(kept);
        });
        return;
    }
    markPostings(
        *reader, line_, bits_, goOn, [this] { return mfnLimit_.load(std::memory_order_relaxed); },
        [this](std::int32_t hits) { hitCount_.store(hits, std::memory_order_relaxed); });
}

}  // namespace veskoudc
