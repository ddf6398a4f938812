#include "search/search_run.h"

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
        plan_ = std::make_shared<RunPlan>(operator_ == AndNot, std::move(termLines), *accumulated_, references_ > 0);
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

// A worker whose thread has not begun yet is run here rather than waited for: this thread
// would only sleep meanwhile, and a thread handed a body may be placed on a processor
// that has first to wake, which can take longer than a rare term's whole search. The
// threads begin in the order they were handed their bodies; this one takes them from the
// other end.
SearchRun::State SearchRun::wait() {
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line)
        if (line->worker) line->worker->RunHereUnlessBegun();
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
