#include "web/catalogue.h"

#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <thread>
#include <unordered_set>

#include "base/databases.h"
#include "base/settings.h"
#include "base/text_helpers.h"
#include "base/window_text_codec.h"
#include "classification/chosen_indexes.h"
#include "classification/classification.h"
#include "classification/navigator_tables.h"
#include "classification/record_contents.h"
#include "isis32.h"
#include "search/dictionary_pager.h"
#include "search/int_list.h"
#include "search/query_builder.h"
#include "search/search_run.h"
#include "search/search_types.h"
#include "search/word_forms.h"

namespace veskoweb {

using veskoudc::ClassificationReader;

namespace {

// A climb from a class to the top that goes deeper than this meets a damaged
// classification (a circle of "D=" terms that the look-ups cannot tell from a path).
constexpr int kMaxDepth = 64;
// How often a running search looks at its client and its time.
constexpr auto kSearchPollInterval = std::chrono::milliseconds(1);
// The fields of a class record that its SKOS is made of.
constexpr int kSkosTags[] = {2, 3, 4, 5, 10, 11, 12};
// The messages of the operator words that the query builder puts into its description.
constexpr int kFirstOperatorMessage = 37;

std::string utf8(std::string_view windowText) { return veskoudc::fromWindowText(windowText).toStdString(); }
std::string windowText(const std::string& utf8Text) { return veskoudc::toWindowText(QString::fromStdString(utf8Text)); }

// The right-truncated terms of a query in the query language, each without its "$":
// K=ФИЗ$ and "T=A B"$. A bare term runs up to a blank or a sign, a quoted one to its
// closing quote. The search lines that the query builder makes ("K=ФИЗ$", the "$" within
// the quotes) are read the same way.
std::vector<std::string> truncatedTerms(std::string_view query) {
    static constexpr std::string_view kSigns = "+*^()\"";
    std::vector<std::string> terms;
    std::size_t i = 0;
    while (i < query.size()) {
        if (query[i] == '"') {
            const std::size_t close = query.find('"', i + 1);
            if (close == std::string_view::npos) break;  // the search refuses it as malformed
            const std::string_view term = query.substr(i + 1, close - i - 1);
            if (close + 1 < query.size() && query[close + 1] == '$') terms.emplace_back(term);
            else if (term.ends_with('$')) terms.emplace_back(term.substr(0, term.size() - 1));
            i = close + 1;
        } else if (query[i] == ' ' || kSigns.find(query[i]) != std::string_view::npos) {
            ++i;
        } else {
            std::size_t end = i;
            while (end < query.size() && query[end] != ' ' && kSigns.find(query[end]) == std::string_view::npos) ++end;
            const std::string_view term = query.substr(i, end - i);
            if (term.ends_with('$')) terms.emplace_back(term.substr(0, term.size() - 1));
            i = end;
        }
    }
    return terms;
}

std::string directoryWithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

}  // namespace

struct Catalogue::State {
    veskoudc::Settings settings;
    veskoudc::Databases databases;
    veskoudc::SearchTypeList searchTypes;

    // Whether one of the truncated terms (window text) stands for more than limit terms
    // of the dictionary: the dictionary pager, asked for one row more than limit, fills
    // its last row only then.
    bool expandsBeyond(const std::vector<std::string>& truncated, std::size_t limit) {
        for (const std::string& term : truncated) {
            veskoudc::LibraryTermSlot slot(databases.space1);
            veskoudc::DictionaryPager pager(slot, settings.conversionSwitch);
            pager.setRowCount(static_cast<int>(limit + 1));
            pager.setSearchType(veskoudc::upperKey(term), {});
            pager.refill({});
            if (pager.rows().back().filled) return true;
        }
        return false;
    }

    ClassificationReader reader() const { return ClassificationReader(databases.space1, settings); }

    // The class whose own "U=" term is notation (window text): its MFN, or 0.
    int32_t classMfn(const std::string& notation) const {
        if (notation.empty() || !ClassificationReader::fitsKey(notation)) return 0;
        const ClassificationReader r = reader();
        const ClassificationReader::Found found = r.lookUpIndex(notation);
        // A look-up lands on the next term when notation has none of its own.
        if (!found.found() || !r.readRecord(ClassificationReader::RecordShelf, found.mfn)) return 0;
        if (!veskoudc::sameText(r.notation(ClassificationReader::RecordShelf), notation)) return 0;
        return found.mfn;
    }

    // The class on the record shelf as an item, with notation as the navigator names it.
    ClassItem itemOnShelf(const ClassificationReader& r, const std::string& notation) const {
        return {utf8(notation), utf8(r.shownHeading(ClassificationReader::RecordShelf)),
                r.hasSubordinates(ClassificationReader::RecordShelf)};
    }

    // The navigator's node for notation: a notation without a term of its own is shown
    // with the record its look-up lands on; none without a record or a heading.
    std::optional<ClassItem> node(const ClassificationReader& r, const std::string& notation) const {
        const ClassificationReader::Found found = r.lookUpIndex(notation);
        if (!found.found() || !r.readRecord(ClassificationReader::RecordShelf, found.mfn)) return std::nullopt;
        ClassItem item = itemOnShelf(r, notation);
        if (item.heading.empty()) return std::nullopt;
        return item;
    }

    // The subordinates' notations of the class with mfn in the navigator's order.
    std::vector<std::string> subordinateNotations(int32_t mfn) const {
        const ClassificationReader r = reader();
        std::vector<std::string> notations;
        if (r.readRecord(ClassificationReader::RecordShelf, mfn)) notations = r.subordinates(ClassificationReader::RecordShelf);
        veskoudc::sortForDisplay(notations);
        return notations;
    }

    std::vector<ClassItem> nodes(const std::vector<std::string>& notations, std::size_t offset, std::size_t limit) const {
        const ClassificationReader r = reader();
        std::vector<ClassItem> items;
        for (std::size_t i = offset; i < notations.size() && (limit == 0 || i < offset + limit); ++i) {
            if (std::optional<ClassItem> item = node(r, notations[i])) items.push_back(std::move(*item));
        }
        return items;
    }

    // The notations above notation, nearest first, by the "D=" terms as the navigator's
    // locate climbs; empty for a top class. nullopt when the climb breaks off.
    std::optional<std::vector<std::string>> parents(const std::string& notation) const {
        const ClassificationReader r = reader();
        std::vector<std::string> above;
        std::unordered_set<std::string> seen{veskoudc::upperKey(notation)};
        std::string current = notation;
        for (int depth = 0; depth < kMaxDepth; ++depth) {
            const ClassificationReader::Found found = r.lookUpParent(current);
            if (!found.found() || !r.readRecord(ClassificationReader::RecordShelf, found.mfn)) return std::nullopt;
            std::string parent = r.notation(ClassificationReader::RecordShelf);
            if (parent == ".") return above;
            if (parent.empty() || !ClassificationReader::fitsKey(parent) || !seen.insert(veskoudc::upperKey(parent)).second) {
                return std::nullopt;
            }
            above.push_back(parent);
            current = std::move(parent);
        }
        return std::nullopt;
    }

    std::vector<ClassItem> topClasses() const {
        const ClassificationReader r = reader();
        std::vector<std::string> notations;
        const ClassificationReader::Found root = r.lookUpRoot();
        if (root.found() && r.readRecord(ClassificationReader::RecordShelf, root.mfn) && root.key.compare(0, 3, "U=.") == 0) {
            notations = r.subordinates(ClassificationReader::RecordShelf);
        }
        // The top level keeps the root's order, as the navigator's tree does.
        std::vector<ClassItem> items;
        for (const std::string& notation : notations) {
            const ClassificationReader::Found found = r.lookUpIndex(notation);
            if (!found.found()) break;  // the navigator's build ends there too
            if (!r.readRecord(ClassificationReader::RecordShelf, found.mfn)) continue;
            ClassItem item = itemOnShelf(r, notation);
            if (!item.heading.empty()) items.push_back(std::move(item));
        }
        return items;
    }

    std::vector<Reference> references(int32_t mfn, int tag) const {
        const ClassificationReader r = reader();
        std::vector<Reference> found;
        if (!r.readRecord(ClassificationReader::RecordShelf, mfn)) return found;
        const int count = r.occurrences(ClassificationReader::RecordShelf, tag);
        struct Raw {
            std::string notation, text;
        };
        std::vector<Raw> raw;
        for (int occurrence = 1; occurrence <= count; ++occurrence) {
            const std::string b = r.subfield(ClassificationReader::RecordShelf, tag, occurrence, 'b');
            if (b.empty()) continue;
            raw.push_back({r.toWindow(b), r.subfield(ClassificationReader::RecordShelf, tag, occurrence, 'a') +
                                              r.subfield(ClassificationReader::RecordShelf, tag, occurrence, 'c')});
        }
        // As the related-indexes window: a reference without texts of its own shows the
        // referenced class's heading; one without either is left out.
        for (Raw& reference : raw) {
            if (reference.text.empty()) {
                const ClassificationReader::Found target = r.lookUpIndex(reference.notation);
                if (target.found() && r.readRecord(ClassificationReader::ReferenceShelf, target.mfn)) {
                    reference.text = r.readHeading(ClassificationReader::ReferenceShelf);
                }
            }
            if (reference.text.empty()) continue;
            found.push_back({utf8(reference.notation), utf8(r.toWindow(ClassificationReader::cleanText(reference.text)))});
        }
        return found;
    }
};

Catalogue::Catalogue(std::string workingDirectory) : state_(std::make_unique<State>()) {
    state_->settings = veskoudc::readSettings(directoryWithSlash(std::move(workingDirectory)), {});
}

Catalogue::~Catalogue() { veskoudc::closeDatabases(&state_->databases); }

std::string Catalogue::open() {
    std::lock_guard check(checkLock_);
    std::lock_guard lock(coreLock_);
    return openLocked();
}

std::string Catalogue::openLocked() {
    veskoudc::closeDatabases(&state_->databases);
    state_->databases = {};
    watched_ = watchedFiles();
    // Taken before the files are opened: a file replaced in between makes the next look
    // differ, and the databases are opened once more. A request that reads the new
    // version before the opening has ended waits for the core's lock to read the files.
    version_.store(versionOf(watched_), std::memory_order_release);
    nextCheck_.store(std::chrono::steady_clock::now().time_since_epoch().count() +
                         std::chrono::nanoseconds(kVersionCheckInterval).count(),
                     std::memory_order_relaxed);
    const veskoudc::OpeningResult result = veskoudc::openDatabases(state_->settings, &state_->databases);
    switch (result.status) {
        case veskoudc::OpeningStatus::Opened:
            break;
        case veskoudc::OpeningStatus::CatalogueMissing:
            return "the catalogue " + result.path + " cannot be read";
        case veskoudc::OpeningStatus::CatalogueEmpty:
            return "the catalogue " + result.path + " names no database";
        case veskoudc::OpeningStatus::PathTooLong:
            return "the path " + result.path + " is too long";
    }
    state_->searchTypes = veskoudc::readSearchTypes(state_->databases.searchTypeSource);
    if (state_->topClasses().empty() && state_->databases.opened()) {
        // Opened quietly with nothing in it: say which database gave nothing.
        const veskoudc::CatalogueEntry& first = state_->databases.catalogue.front();
        const bool hasRoot = state_->reader().lookUpRoot().found();
        if (!hasRoot) return "the classification " + first.masterDirectory + first.name + " holds no classes";
    }
    return {};
}

std::vector<std::string> Catalogue::watchedFiles() const {
    // Before the databases are open the parameter file tells where the files are.
    const veskoudc::Settings& s = state_->settings;
    const std::string catalogue = s.dataDirectory + s.configuration.readString("Main", "DBNNAMECAT", "dbnam3.mnu");
    std::vector<std::string> files{catalogue};
    std::vector<std::string> names;
    if (veskoudc::readCatalogue(catalogue, &names) != veskoudc::CatalogueStatus::Read) return files;
    static const char* const kExtensions[] = {".mst", ".xrf", ".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};
    for (std::size_t i = 0; i < names.size() && i < 2; ++i) {
        const auto directories = veskoudc::readParameterFile(s.dataDirectory, names[i], s.workingDirectory);
        std::string stem = names[i];
        for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        files.push_back(s.dataDirectory + names[i] + ".PAR");
        for (const char* extension : kExtensions) {
            const std::string& directory = extension[1] == 'm' || extension[1] == 'x' ? directories[1] : directories[2];
            files.push_back(directory + stem + extension);
        }
    }
    return files;
}

uint64_t Catalogue::versionOf(const std::vector<std::string>& files) {
    uint64_t digest = 1469598103934665603ull;  // FNV-1a over the files' sizes, times and inodes
    auto mix = [&digest](uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            digest ^= (value >> (8 * i)) & 0xff;
            digest *= 1099511628211ull;
        }
    };
    for (const std::string& file : files) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) {
            mix(0);
            continue;
        }
        mix(static_cast<uint64_t>(info.st_size));
        mix(static_cast<uint64_t>(info.st_mtim.tv_sec));
        mix(static_cast<uint64_t>(info.st_mtim.tv_nsec));
        mix(static_cast<uint64_t>(info.st_ino));
    }
    return digest;
}

std::string Catalogue::version() {
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now >= nextCheck_.load(std::memory_order_relaxed)) {
        // One thread looks at the files, outside the core's lock; the others go on with
        // the version last seen. Only the files found at the last opening are looked at:
        // a few stat calls, not a reading of the catalogue and the parameter files.
        std::unique_lock check(checkLock_, std::try_to_lock);
        if (check.owns_lock() && now >= nextCheck_.load(std::memory_order_relaxed)) {
            if (versionOf(watched_) != version_.load(std::memory_order_acquire)) {
                std::lock_guard lock(coreLock_);
                openLocked();
            } else {
                nextCheck_.store(now + std::chrono::nanoseconds(kVersionCheckInterval).count(), std::memory_order_relaxed);
            }
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(version_.load(std::memory_order_acquire)));
    return text;
}

std::string Catalogue::name() {
    std::lock_guard lock(coreLock_);
    return state_->databases.currentName;
}

std::vector<ClassItem> Catalogue::topClasses() {
    std::lock_guard lock(coreLock_);
    return state_->topClasses();
}

std::optional<ClassItem> Catalogue::classItem(const std::string& notation) {
    std::lock_guard lock(coreLock_);
    const std::string wanted = windowText(notation);
    const int32_t mfn = state_->classMfn(wanted);
    if (mfn == 0) return std::nullopt;
    const ClassificationReader r = state_->reader();
    r.readRecord(ClassificationReader::RecordShelf, mfn);
    return state_->itemOnShelf(r, r.notation(ClassificationReader::RecordShelf));
}

std::optional<ClassView> Catalogue::classView(const std::string& notation, std::size_t childOffset,
                                              std::size_t childLimit) {
    std::lock_guard lock(coreLock_);
    const std::string wanted = windowText(notation);
    const int32_t mfn = state_->classMfn(wanted);
    if (mfn == 0) return std::nullopt;
    ClassView view;
    const ClassificationReader r = state_->reader();
    r.readRecord(ClassificationReader::RecordShelf, mfn);
    const std::string own = r.notation(ClassificationReader::RecordShelf);
    view.self = state_->itemOnShelf(r, own);
    if (std::optional<std::vector<std::string>> above = state_->parents(own)) {
        for (auto it = above->rbegin(); it != above->rend(); ++it) {
            if (std::optional<ClassItem> item = state_->node(r, *it)) view.path.push_back(std::move(*item));
        }
    }
    const std::vector<std::string> notations = state_->subordinateNotations(mfn);
    view.childCount = notations.size();
    view.children = state_->nodes(notations, childOffset, childLimit);
    view.see = state_->references(mfn, ClassificationReader::SeeTag);
    view.synonyms = state_->references(mfn, ClassificationReader::SynonymTag);
    const veskoudc::RecordContents contents(r, state_->databases.space1,
                                            veskoudc::RecordContents::displayFormat(state_->databases));
    if (std::optional<veskoudc::RecordContents::Text> text = contents.indexRecords(own)) {
        for (const std::string& lineText : text->lines) view.contents.push_back(utf8(lineText));
    }
    return view;
}

std::optional<std::vector<ClassItem>> Catalogue::children(const std::string& notation, std::size_t offset,
                                                          std::size_t limit, std::size_t* total) {
    std::lock_guard lock(coreLock_);
    const int32_t mfn = state_->classMfn(windowText(notation));
    if (mfn == 0) return std::nullopt;
    const std::vector<std::string> notations = state_->subordinateNotations(mfn);
    *total = notations.size();
    return state_->nodes(notations, offset, limit);
}

std::optional<ClassRecord> Catalogue::classRecord(const std::string& notation) {
    std::lock_guard lock(coreLock_);
    const int32_t mfn = state_->classMfn(windowText(notation));
    if (mfn == 0) return std::nullopt;
    const ClassificationReader r = state_->reader();
    auto fieldText = [&r](int tag, int occurrence) {
        return utf8(r.toWindow(r.field(ClassificationReader::RecordShelf, tag, occurrence)));
    };
    ClassRecord record;
    r.readRecord(ClassificationReader::RecordShelf, mfn);
    const std::string own = r.notation(ClassificationReader::RecordShelf);
    const std::string ownText = fieldText(ClassificationReader::NotationTag, 1);
    for (const int tag : kSkosTags) {
        if (tag == ClassificationReader::SubordinateTag) {
            // A wide class's subordinates continue in records of their own.
            for (const std::string& subordinate : r.subordinates(ClassificationReader::RecordShelf)) {
                record.fields.emplace_back(tag, utf8(subordinate));
            }
            continue;
        }
        const int count = r.occurrences(ClassificationReader::RecordShelf, tag);
        for (int occurrence = 1; occurrence <= count; ++occurrence) record.fields.emplace_back(tag, fieldText(tag, occurrence));
    }
    // The root is no class of the scheme: its subordinates are top concepts instead.
    for (const int32_t superior : r.parentPostings(own)) {
        if (!r.readRecord(ClassificationReader::RecordShelf, superior)) continue;
        std::string superiorNotation = fieldText(ClassificationReader::NotationTag, 1);
        if (superiorNotation != ".") record.superiors.push_back(std::move(superiorNotation));
    }
    // A top class is one that the root's subordinates name, as the export reads them.
    const ClassificationReader::Found root = r.lookUpRoot();
    if (root.found() && root.key.compare(0, 3, "U=.") == 0 && r.readRecord(ClassificationReader::RecordShelf, root.mfn)) {
        const std::vector<std::string> top = r.subordinates(ClassificationReader::RecordShelf);
        record.top = std::any_of(top.begin(), top.end(), [&](const std::string& n) { return utf8(n) == ownText; });
    }
    return record;
}

std::optional<std::vector<ClassItem>> Catalogue::ancestors(const std::string& notation) {
    std::lock_guard lock(coreLock_);
    const int32_t mfn = state_->classMfn(windowText(notation));
    if (mfn == 0) return std::nullopt;
    const ClassificationReader r = state_->reader();
    r.readRecord(ClassificationReader::RecordShelf, mfn);
    const std::string own = r.notation(ClassificationReader::RecordShelf);
    std::vector<ClassItem> path;
    if (std::optional<std::vector<std::string>> above = state_->parents(own)) {
        for (auto it = above->rbegin(); it != above->rend(); ++it) {
            if (std::optional<ClassItem> item = state_->node(r, *it)) path.push_back(std::move(*item));
        }
    }
    if (std::optional<ClassItem> item = state_->node(r, own)) path.push_back(std::move(*item));
    return path;
}

SearchOutcome Catalogue::search(const std::string& text, SearchType type, std::size_t offset, std::size_t limit,
                                const std::function<bool()>& stillWanted, SearchBounds bounds) {
    SearchOutcome outcome;
    std::vector<int32_t> page;  // the MFNs of the hits shown
    if (type == SearchType::Query) {
        // The query language of the database library: one call, bounded by the caller's
        // limits on the query's length.
        std::lock_guard lock(coreLock_);
        if (state_->expandsBeyond(truncatedTerms(windowText(text)), bounds.expansions)) {
            outcome.status = SearchOutcome::Status::TooBroad;
            return outcome;
        }
        const std::string query = veskoudc::toDatabaseText(windowText(text), state_->settings.conversionSwitch);
        int32_t header[ISIS_SEARCH_HEADER_SIZE / 4] = {};
        const int32_t found = IsisSrcSearch(state_->databases.space1, 0, query.c_str(), header);
        if (found < 0) {
            outcome.status = SearchOutcome::Status::Malformed;
            return outcome;
        }
        outcome.total = static_cast<std::size_t>(found);
        if (offset < outcome.total) {
            const std::size_t shown = std::min(limit, outcome.total - offset);
            page.resize(shown);
            IsisSrcMfnMap(state_->databases.application, 0, 0, static_cast<int32_t>(offset + 1),
                          static_cast<int32_t>(offset + shown), page.data());
        }
    } else {
        // The search window's query of one search type: one row a word, joined by AND.
        veskoudc::SearchRun run;
        run.setCountOnly(true);  // the count and one page are shown, not every hit
        {
            std::lock_guard lock(coreLock_);
            veskoudc::QueryInput input;
            const bool keyword = type == SearchType::Keyword;
            std::string words = windowText(text);
            bool truncated = keyword;
            if (!keyword && !words.empty() && words.back() == '$') {
                words.pop_back();
                truncated = true;
            }
            const int typeIndex = keyword ? 0 : 1;
            const auto& types = state_->searchTypes.types;
            const std::string prefix = typeIndex < static_cast<int>(types.size()) ? types[typeIndex].prefix : (keyword ? "K=" : "U=");
            std::size_t start = 0;
            while (start < words.size()) {
                const std::size_t end = std::min(words.find(' ', start), words.size());
                if (end > start) input.rows.push_back({words.substr(start, end - start), prefix, "-1"});
                start = end + 1;
            }
            input.operatorIndex = veskoudc::OperatorAnd;
            input.truncationIndex = truncated ? 0 : 1;
            input.searchTypeIndex = typeIndex;
            input.expandWordForms = state_->searchTypes.expandWordForms;
            for (int i = 0; i < 3; ++i) input.operatorWords[i] = state_->settings.messages.text(kFirstOperatorMessage + i);
            std::optional<veskoudc::DeflexWordForms> wordForms;
            if (state_->databases.space2 != 0) {
                wordForms.emplace(state_->databases.application, state_->databases.space2, state_->settings.conversionSwitch);
                input.wordForms = &*wordForms;
            }
            const veskoudc::BuiltQuery query = veskoudc::buildQuery(input);
            std::vector<std::string> expanded;
            for (const veskoudc::SearchLine& line : query.lines) {
                for (std::string& term : truncatedTerms(line.text)) expanded.push_back(std::move(term));
            }
            if (state_->expandsBeyond(expanded, bounds.expansions)) {
                outcome.status = SearchOutcome::Status::TooBroad;
                return outcome;
            }
            for (const veskoudc::SearchLine& line : query.lines) run.addLine(line.text);
            const veskoudc::CatalogueEntry& searched = state_->databases.catalogue.front();
            run.setPathStem(searched.invertedDirectory + searched.name);
            run.setOperator(veskoudc::SearchRun::And);
        }
        // The run's workers read the inverted file themselves: no lock while they run.
        const auto deadline = std::chrono::steady_clock::now() + bounds.time;
        auto pastOrUnwanted = [&] {
            return std::chrono::steady_clock::now() >= deadline || (stillWanted && !stillWanted());
        };
        veskoudc::SearchRun::State state = run.start();
        bool stopped = false;
        while (state == veskoudc::SearchRun::State::Running) {
            if (!stopped && pastOrUnwanted()) {
                run.stop();
                stopped = true;
            }
            std::this_thread::sleep_for(kSearchPollInterval);
            state = run.poll();
        }
        // A small run is done within start(), on this thread: it is held to the same bounds.
        if (!stopped && pastOrUnwanted()) stopped = true;
        if (stopped) {
            outcome.status = SearchOutcome::Status::Stopped;
            return outcome;
        }
        outcome.total = static_cast<std::size_t>(run.resultCount());
        if (offset < outcome.total) page = run.resultPage(static_cast<int32_t>(offset), static_cast<int32_t>(limit));
    }
    std::lock_guard lock(coreLock_);
    const ClassificationReader r = state_->reader();
    for (const int32_t mfn : page) {
        if (!r.readRecord(ClassificationReader::RecordShelf, mfn)) continue;
        const std::string notation = r.notation(ClassificationReader::RecordShelf);
        outcome.hits.push_back(state_->itemOnShelf(r, notation));
    }
    return outcome;
}

std::vector<TermEntry> Catalogue::terms(const std::string& prefix, const std::string& from, std::size_t skip,
                                        std::size_t limit, bool* more) {
    std::lock_guard lock(coreLock_);
    veskoudc::LibraryTermSlot slot(state_->databases.space1);
    veskoudc::DictionaryPager pager(slot, state_->settings.conversionSwitch);
    // One row more than shown tells whether another page follows.
    pager.setRowCount(static_cast<int>(limit + 1));
    pager.setSearchType(windowText(prefix), {});
    pager.refill(windowText(from));
    for (std::size_t i = 0; i < skip && pager.pageForward(); ++i) {
    }
    std::vector<TermEntry> entries;
    for (const veskoudc::DictionaryRow& row : pager.rows()) {
        if (!row.filled) break;
        entries.push_back({utf8(row.text), row.count});
    }
    *more = entries.size() > limit;
    if (*more) entries.resize(limit);
    return entries;
}

ChosenLine Catalogue::line(const std::vector<std::string>& notations) {
    std::lock_guard lock(coreLock_);
    veskoudc::ChosenIndexes chosen;
    ChosenLine result;
    const ClassificationReader r = state_->reader();
    for (const std::string& notation : notations) {
        const std::string wanted = windowText(notation);
        const int32_t mfn = state_->classMfn(wanted);
        if (mfn == 0) {
            result.unknown.push_back(notation);
            continue;
        }
        r.readRecord(ClassificationReader::RecordShelf, mfn);
        const std::string own = r.notation(ClassificationReader::RecordShelf);
        // As a mark in the tree chooses it: the notation with its node's text.
        chosen.choose(own, ClassificationReader::treeText(own, r.shownHeading(ClassificationReader::RecordShelf)), mfn);
    }
    for (const veskoudc::ChosenIndexes::Entry& entry : chosen.entries()) {
        const std::string own(veskoudc::notationOf(entry.text));
        const std::size_t space = entry.text.find(' ');
        result.chosen.push_back({utf8(own), utf8(space == std::string::npos ? std::string() : entry.text.substr(space + 1)),
                                 false});
    }
    result.line = utf8(chosen.notationLine());
    return result;
}

Explained Catalogue::explain(const std::string& number) {
    const std::string current = version();
    std::shared_ptr<const vesko::classification::ClassTable> table;
    {
        std::lock_guard guard(tableLock_);
        if (!table_ || tableVersion_ != current) {
            std::string database;
            {
                std::lock_guard lock(coreLock_);
                if (!state_->databases.catalogue.empty()) {
                    const veskoudc::CatalogueEntry& entry = state_->databases.catalogue.front();
                    database = entry.masterDirectory + entry.name;
                }
            }
            // The table reads the master file through the engine, apart from the outside
            // library: no core lock while it reads. A database that cannot be read gives
            // an empty table, and every part is then "not in the classification".
            auto loaded = std::make_shared<vesko::classification::ClassTable>();
            std::string why;
            if (!database.empty() && !loaded->load(database, &why)) *loaded = {};
            table_ = std::move(loaded);
            tableVersion_ = current;
        }
        table = table_;
    }
    vesko::classification::NotationAnalysis analysis = vesko::classification::analyseNotation(number, table.get());
    return {std::move(table), std::move(analysis)};
}

}  // namespace veskoweb
