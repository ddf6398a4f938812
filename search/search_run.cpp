#include "search/search_run.h"

#include <algorithm>
#include <optional>

#include "codepage.h"
#include "search/run_plan.h"

namespace veskoudc {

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
    ranHere_ = false;
    if (!result_) result_ = &ownResult_;
    result_->Clear();
    countedBits_.reset();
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
    std::vector<std::optional<TermLine>> termLines(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (isReference(lines_[i])) continue;
        keys[i] = lines_[i].text;
        vesko::upper1251(keys[i].data(), keys[i].size());
        vesko::winToDos(keys[i].data(), keys[i].size());
        termLines[i] = parseTermLine(keys[i]);
    }
    const bool planned = evaluation_ == Evaluation::Planned && operator_ != Or && lines_.size() > 1;
    // The one walk of the dictionary: every term line's terms and postings. A planned run
    // needs the counts before any worker reads; a file that does not open leaves every
    // line empty (and each worker then finds the file closed itself).
    std::shared_ptr<ReaderShelf> shelf = ReaderShelf::of(pathStem_);
    std::vector<std::shared_ptr<const LineTerms>> found(lines_.size());
    std::int64_t postings = 0;
    bool walked = false;
    if (planned || placement_ != Placement::Workers) {
        int opened = 0;
        ReaderShelf::Reader reader = shelf->take(&opened);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!termLines[i]) continue;
            found[i] = std::make_shared<const LineTerms>(reader ? findTerms(*reader, *termLines[i]) : LineTerms{});
            termLines[i]->found = found[i];
            postings += found[i]->postings;
        }
        walked = true;
    }
    order_.clear();
    if (planned) {
        plan_ = std::make_shared<RunPlan>(operator_ == AndNot, termLines, *accumulated_, references_ > 0);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (found[i]) plan_->sized(static_cast<int>(i), found[i]->postings);
        order_ = plan_->readingOrder();
        postings = plan_->postingsToRead();
    } else {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (termLines[i]) order_.push_back(static_cast<int>(i));
    }
    ranHere_ = placement_ == Placement::Here || (placement_ == Placement::Chosen && walked && postings <= kHereUpTo);
    const auto start = ranHere_ ? TTrmMfnThread::Start::Here : TTrmMfnThread::Start::OnThread;
    ends_ = std::make_shared<WorkerEnds>();
    // Handed over in the plan's order: a worker waits only for those handed over before it.
    for (int i : order_) {
        Line& line = lines_[static_cast<std::size_t>(i)];
        line.worker = std::make_unique<TTrmMfnThread>(pathStem_, mfnLimit_, bitStep_, keys[static_cast<std::size_t>(i)],
                                                      hook_, plan_, i, ends_, shelf, found[static_cast<std::size_t>(i)],
                                                      start);
        ++workersStarted_;
    }
    if (!ranHere_) return State::Running;
    // Here: one worker after another, each seeing the limit the ones before it set.
    for (int i : order_) {
        lines_[static_cast<std::size_t>(i)].worker->RunHere();
        if (poll() == State::Finished) return State::Finished;
    }
    return poll();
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
        for (Line& line : lines_) {
            if (!line.worker) continue;
            // The first set is taken over rather than copied: the workers go once combined.
            if (accumulated_->Size() == 0)
                accumulated_->Swap(line.worker->Bits());
            else
                BitsOr(*accumulated_, line.worker->Bits());
        }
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
            accumulated_->Swap(line.worker->Bits());  // taken over: the workers go once combined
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
            accumulated_->Swap(bits);
        } else if (i == 0) {
            accumulated_->Swap(bits);  // empty until line 0's set: taken over, not copied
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
    if (countOnly_)
        countedBits_ = std::move(accumulated_);
    else
        BitsToMfns(*accumulated_, *result_);
    for (Line& line : lines_) line.worker.reset();
    linesProbed_ = plan_ ? plan_->linesProbed() : 0;
    plan_.reset();
    accumulated_.reset();
    finished_ = true;
}

std::int32_t SearchRun::resultCount() const {
    return countedBits_ ? static_cast<std::int32_t>(countedBits_->Count()) : result().Count();
}

std::vector<std::int32_t> SearchRun::resultPage(std::int32_t first, std::int32_t count) const {
    if (countedBits_) return BitsMfnPage(*countedBits_, first, count);
    std::vector<std::int32_t> page;
    const TIntList& listed = result();
    for (std::int32_t i = std::max(first, 0); i < listed.Count() && static_cast<std::int32_t>(page.size()) < count; ++i)
        page.push_back(listed.Get(i));
    return page;
}

// A worker no thread has begun yet is run here rather than waited for: this thread would
// only sleep meanwhile. Taken in the order they were handed over, as the threads take
// them, so that this thread too waits only for workers begun already.
SearchRun::State SearchRun::wait() {
    if (finished_) return State::Finished;
    for (int i : order_)
        if (TTrmMfnThread* worker = lines_[static_cast<std::size_t>(i)].worker.get()) worker->RunHereUnlessBegun();
    for (int seen = 0; poll() == State::Running;) seen = ends_->waitBeyond(seen);
    return State::Finished;
}

void SearchRun::finishNow() {
    if (finished_ || !accumulated_) return;
    stop();
    for (Line& line : lines_)
        if (line.worker) line.worker->WaitFor();
    poll();
}

void SearchRun::terminate() {
    if (plan_) plan_->stop();
    for (Line& line : lines_)
        if (line.worker) line.worker->Terminate();
}

void SearchRun::stop() {
    terminate();
    for (int i : order_)
        if (TTrmMfnThread* worker = lines_[static_cast<std::size_t>(i)].worker.get()) worker->RunHereUnlessBegun();
}

}  // namespace veskoudc
