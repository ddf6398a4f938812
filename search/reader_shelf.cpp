#include "search/reader_shelf.h"

#include <algorithm>

#include "shared_file.h"
#include "term_reader.h"

namespace veskoudc {

namespace {

// The control file's: a rebuild renames the six new files over the old ones, the .cnt
// file last (under the lock that readers open under), so a new .cnt file means new files.
// Empty when it is missing: such a database keeps no shelf.
ReaderShelf::Identity identityOf(const std::string& pathStem) { return vesko::fileIdentity(pathStem + ".cnt"); }

// The shelves kept, the most recently asked for last.
std::mutex shelvesMutex;
std::vector<std::shared_ptr<ReaderShelf>>& shelves() {
    static auto* const kept = new std::vector<std::shared_ptr<ReaderShelf>>;
    return *kept;
}

}  // namespace

std::shared_ptr<ReaderShelf> ReaderShelf::of(const std::string& pathStem) {
    ReaderShelf::Identity identity = identityOf(pathStem);
    std::lock_guard<std::mutex> lock(shelvesMutex);
    std::vector<std::shared_ptr<ReaderShelf>>& kept = shelves();
    auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& shelf) { return shelf->pathStem_ == pathStem; });
    if (it != kept.end() && (*it)->identity_ == identity && !identity.empty()) {
        std::rotate(it, it + 1, kept.end());
        return kept.back();
    }
    if (it != kept.end()) kept.erase(it);
    auto shelf = std::make_shared<ReaderShelf>(pathStem, std::move(identity));
    if (shelf->identity_.empty()) return shelf;  // files missing: nothing to keep
    if (kept.size() >= kShelvesKept) kept.erase(kept.begin());
    kept.push_back(shelf);
    return shelf;
}

ReaderShelf::~ReaderShelf() {
    for (vesko::TermReader* reader : kept_) delete reader;
}

ReaderShelf::Reader ReaderShelf::take(int* opened) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!kept_.empty()) {
            vesko::TermReader* reader = kept_.back();
            kept_.pop_back();
            *opened = 0;
            return Reader(reader, GiveBack{shared_from_this()});
        }
    }
    vesko::TermReaderOptions options;
    options.upperCaseKey = false;
    options.stripTrailingBlanks = false;
    options.quiet = true;
    std::unique_ptr<vesko::TermReader> reader = vesko::TermReader::open(pathStem_, options, opened);
    if (!reader) return Reader(nullptr, GiveBack{});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++opened_;
    }
    return Reader(reader.release(), GiveBack{shared_from_this()});
}

int ReaderShelf::readersOpened() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

void ReaderShelf::giveBack(vesko::TermReader* reader) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.size() < kReadersKept && !identity_.empty()) {
            kept_.push_back(reader);
            return;
        }
    }
    delete reader;
}

void ReaderShelf::GiveBack::operator()(vesko::TermReader* reader) const {
    if (shelf)
        shelf->giveBack(reader);
    else
        delete reader;
}

}  // namespace veskoudc
