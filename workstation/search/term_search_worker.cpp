#include "search/term_search_worker.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "posting_probe.h"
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
    const auto lookUntil = std::chrono::steady_clock::now() + kLookOutFor;
    while (ended_.load(std::memory_order_acquire) <= seen && std::chrono::steady_clock::now() < lookUntil)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ended_.load(std::memory_order_acquire) > seen; });
    return ended_.load(std::memory_order_acquire);
}

TTrmMfnThread::TTrmMfnThread(const std::string& pathStem, std::int32_t mfnLimit, std::int32_t bitStep,
                             const std::string& line, StartHook hook, std::shared_ptr<Plan> plan, int planLine,
                             std::shared_ptr<WorkerEnds> ends)
    : pathStem_(pathStem),
      line_(parseTermLine(line)),
      hook_(std::move(hook)),
      plan_(std::move(plan)),
      planLine_(planLine),
      ends_(std::move(ends)),
      bits_(bitStep),
      mfnLimit_(mfnLimit) {
    threadStarted_ = WorkerThreads::start(&TTrmMfnThread::threadBody, this, thread_);
    // No thread to be had: the line finds nothing, and the window sees it finished.
    if (!threadStarted_) end();
}

void TTrmMfnThread::threadBody(void* worker) { static_cast<TTrmMfnThread*>(worker)->Execute(); }

TTrmMfnThread::~TTrmMfnThread() {
    Terminate();
    WaitFor();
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
    if (plan_) plan_->done(planLine_, bits_);
    running_.store(false, std::memory_order_release);
    if (ends_) ends_->ended();
}

bool TTrmMfnThread::wanted(std::int32_t tag) const {
    const TIntList& tags = line_.tags;
    if (tags.Count() == 0) return true;
    const std::int32_t* first = tags.Items();
    return std::find(first, first + tags.Count(), tag) != first + tags.Count();
}

void TTrmMfnThread::mark(std::int32_t mfn, std::int32_t& hits) {
    bits_.SetBit(mfn - 1, true);
    if (hits < INT32_MAX) hitCount_.store(++hits, std::memory_order_relaxed);
}

// Calls atTerm() with the reader on each term of the line in dictionary order: the term
// itself, or every term that begins with it when the line is truncated.
template <class AtTerm>
void TTrmMfnThread::forEachTerm(vesko::TermReader& reader, AtTerm atTerm) {
    const std::string& term = line_.term;
    char key[VESKO_TERM_SIZE] = {};
    std::memcpy(key, term.data(), term.size());
    const std::int32_t found = reader.find(key);
    if (found < 0 || (found == 1 && !line_.truncated)) return;
    while (!terminated_.load(std::memory_order_relaxed) && mfnLimit_.load(std::memory_order_relaxed) != 0) {
        if (std::strncmp(key, term.c_str(), term.size()) != 0) return;  // past the terms that begin with it
        atTerm();
        if (!line_.truncated || reader.next(key) != 0) return;
    }
}

// The reading differs from the exports' in four ways: the key is taken as it is (the
// window upper-cased the line), the terms keep the blanks that pad them, nothing is
// reported (a file that does not open, or damage, simply ends the search), and segments
// that hold no postings are passed over (the reader always does so). In a planned run the
// line's postings are counted first (one segment header per term), and the run may then
// ask for nothing, or for the postings of a few MFNs only.
void TTrmMfnThread::Search() {
    // An empty term would begin every term of the dictionary: it finds nothing.
    if (line_.term.empty()) {
        if (plan_) plan_->sized(planLine_, 0, terminated_);
        return;
    }
    vesko::TermReaderOptions options;
    options.upperCaseKey = false;
    options.stripTrailingBlanks = false;
    options.quiet = true;
    int opened = 0;
    std::unique_ptr<vesko::TermReader> reader = vesko::TermReader::open(pathStem_, options, &opened);
    if (!reader) {
        openResult_ = opened;
        if (plan_) plan_->sized(planLine_, 0, terminated_);
        return;
    }
    if (hook_) hook_(line_.term);

    std::shared_ptr<const std::vector<std::int32_t>> candidates;
    if (plan_) {
        std::int64_t postings = 0;
        forEachTerm(*reader, [&] { postings += std::max<std::int32_t>(reader->postingCount(), 0); });
        const Plan::Turn turn = plan_->sized(planLine_, postings, terminated_);
        if (!turn.read) return;
        candidates = turn.candidates;
    }

    std::int32_t hits = 0;
    auto goOn = [this] {
        return !terminated_.load(std::memory_order_relaxed) && mfnLimit_.load(std::memory_order_relaxed) != 0;
    };
    if (candidates) {
        const std::int32_t* mfns = candidates->data();
        forEachTerm(*reader, [&] {
            vesko::probePostings(
                *reader, mfns, candidates->size(),
                [&](std::size_t i, std::int32_t tag) {
                    if (wanted(tag)) mark(mfns[i], hits);
                },
                goOn);
        });
        return;
    }
    // The postings come in runs that lie side by side: the stop and the limit are looked
    // at, and the hit count shown, once per run.
    const bool anyField = line_.tags.Count() == 0;
    forEachTerm(*reader, [&] {
        const unsigned char* run;
        while (!terminated_.load(std::memory_order_relaxed)) {
            const std::int32_t limit = mfnLimit_.load(std::memory_order_relaxed);
            const std::int32_t count = limit == 0 ? 0 : reader->nextPostingRun(&run);
            if (count == 0) return;
            bool pastLimit = false;
            for (const unsigned char* end = run + count * vesko::TermReader::kPostingBytes; run < end;
                 run += vesko::TermReader::kPostingBytes) {
                const std::int32_t mfn = vesko::TermReader::mfnOf(run);
                if (limit > 0 && mfn > limit) {  // postings come in ascending MFN order
                    pastLimit = true;
                    break;
                }
                if (anyField || wanted(vesko::TermReader::tagOf(run))) {
                    bits_.SetBit(mfn - 1, true);
                    if (hits < INT32_MAX) ++hits;
                }
            }
            hitCount_.store(hits, std::memory_order_relaxed);
            if (pastLimit) return;
        }
    });
}

}  // namespace veskoudc
