/*
 * Loads the classes of a classification master file into a vector of notation and cleaned heading,
 * converted from code page 1251 to UTF-8. The vector is sorted in byte order by notation, and only
 * the first entry of each notation is kept. find looks up an exact notation with a binary search.
 * longestPrefix repeatedly narrows the search to find the longest class notation that begins the
 * given text.
 */
#include "classification/class_table.h"

#include <algorithm>
#include <memory>

#include "codepage.h"
#include "mst_layout.h"

namespace vesko::classification {
namespace {

constexpr int kNotationTag = 3;
constexpr int kHeadingTags[] = {2, 4, 5};
constexpr std::string_view kRootNotation = ".";

// Example: "61.1" and "61.23" share "61.", giving 3.
std::size_t commonPrefixLength(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size()), i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

// A blank is written only before the next kept character, and only once something has been kept.
// Trace: " <a>  b " becomes "a b".
std::string cleanHeading(std::string_view text) {
    std::string cleaned;
    bool blank = false;
    for (char c : text) {
        if (c == '<' || c == '>') c = ' ';
        if (c == ' ') {
            blank = !cleaned.empty();
            continue;
        }
        if (blank) cleaned += ' ';
        blank = false;
        cleaned += c;
    }
    return cleaned;
}

ClassTable::ClassTable(std::vector<ClassEntry> entries) : entries_(std::move(entries)) { sortEntries(); }

void ClassTable::sortEntries() {
    // stable_sort keeps the input order among equal notations, so unique keeps the earliest of
    // them: from a load, the one with the lowest MFN.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ClassEntry& a, const ClassEntry& b) { return a.notation < b.notation; });
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const ClassEntry& a, const ClassEntry& b) { return a.notation == b.notation; }),
                   entries_.end());
}

bool ClassTable::load(const std::string& db, std::string* why) {
    // Emptied first, so every failed load leaves an empty table.
    entries_.clear();
    struct Closer {
        void operator()(MstHandle* h) const { isisclosemst(h); }
    };
    MstOpenOptions options;
    options.quiet = true;
    // The Closer closes the master file on every return once it has opened.
    std::unique_ptr<MstHandle, Closer> handle(openMasterFile(db.c_str(), 0, options));
    if (!handle) {
        *why = "cannot open the master file of " + db;
        return false;
    }
    const std::int32_t next = isismaxmfn(handle.get());
    if (next < 1) {
        *why = "cannot read the control record of " + db;
        return false;
    }
    // Reads MFNs 1 to next - 1; a result below 1 was refused above.
    for (std::int32_t mfn = 1; mfn < next; ++mfn) {
        std::int32_t status = isisrecord(handle.get(), mfn);
        // Deleted records are skipped. Any other status other than OK abandons the whole load and
        // discards the entries read so far.
        if (status == VESKO_LOGICALLY_DELETED || status == VESKO_PHYSICALLY_DELETED) continue;
        if (status != VESKO_OK) {
            *why = "record " + std::to_string(mfn) + " of " + db + " cannot be read (code " + std::to_string(status) + ")";
            entries_.clear();
            return false;
        }
        // Record texts come in code page 1251.
        auto firstField = [&](int tag) {
            // Only the first occurrence of a field counts; a missing field gives an empty text.
            std::int32_t index = isisfieldn(handle.get(), tag, 1);
            return index > 0 ? std::string(isisfield(handle.get(), index, nullptr)) : std::string();
        };
        std::string notation = firstField(kNotationTag);
        if (notation.empty() || notation == kRootNotation) continue;
        std::string heading;
        // The three parts are joined without a separator and cleaned while still in code page
        // 1251, then converted.
        for (int tag : kHeadingTags) heading += firstField(tag);
        entries_.push_back({win1251ToUtf8(notation), win1251ToUtf8(cleanHeading(heading))});
    }
    sortEntries();
    return true;
}

const ClassEntry* ClassTable::find(std::string_view notation) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), notation,
                               [](const ClassEntry& e, std::string_view key) { return e.notation < key; });
    return it != entries_.end() && it->notation == notation ? &*it : nullptr;
}

// The entry just below text (or equal to it) is text's longest prefix when it is a
// prefix at all; otherwise no prefix is longer than what the two share, so the search
// goes on with that much of text.
const ClassEntry* ClassTable::longestPrefix(std::string_view text) const {
    while (!text.empty()) {
        auto it = std::upper_bound(entries_.begin(), entries_.end(), text,
                                   [](std::string_view key, const ClassEntry& e) { return key < e.notation; });
        // No notation sorts at or below text, so none can be its prefix.
        if (it == entries_.begin()) return nullptr;
        const ClassEntry& below = *(it - 1);
        if (text.starts_with(below.notation)) return &below;
        // Each pass shortens text: a shared prefix as long as text would make below equal to text,
        // and that case returned above. Trace with {"5", "61.1"} and "61.2": below is "61.1", text
        // becomes "61."; then below is "5", text becomes "", giving null.
        text = text.substr(0, commonPrefixLength(text, below.notation));
    }
    return nullptr;
}

}  // namespace vesko::classification
