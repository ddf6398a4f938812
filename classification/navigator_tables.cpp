/*
 * Implements the navigator tables' text rules. The 1251 upper-cased key decides when two texts are
 * equal, a byte-wise comparison agrees with that equality, and a locale order is used only for
 * display. SortedTextSet's indexOf, insert and remove all go through lowerBound on the upper-cased
 * key, so the set stays sorted and free of duplicates. NavigatorTables adds a node-to-MFN look-up
 * and a reset of each of its tables.
 */
#include "classification/navigator_tables.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "codepage.h"
#include "base/window_text_codec.h"

namespace veskoudc {

// Works on a copy, so the caller's text keeps its letter case; the key has the same length as
// text.
std::string upperKey(std::string_view text) {
    std::string key(text);
    vesko::upper1251(key.data(), key.size());
    return key;
}

// Upper-cases each byte as unsigned, so bytes above 127 sort after ASCII. When one text is a
// prefix of the other, the shorter comes first: "AB" against "abc" matches two bytes, then 2 < 3
// gives -1.
int compareTexts(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = vesko::upper1251(static_cast<unsigned char>(a[i]));
        const unsigned char y = vesko::upper1251(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && compareTexts(a, b) == 0; }

// "53.02 Heading" gives "53.02"; a text that starts with a space gives an empty view. The view
// points into displayText, so it must not outlive it.
std::string_view notationOf(std::string_view displayText) {
    const size_t space = displayText.find(' ');
    return space == std::string_view::npos ? displayText : displayText.substr(0, space);
}

void sortForDisplay(std::vector<std::string>& texts) {
    // Sort keys once per text: a node may have hundreds of subordinates.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) keys.push_back(collator.sortKey(fromWindowText(text)));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Texts the locale holds equal fall back to compareTexts and then to raw bytes, so the result
    // does not depend on the input order even though std::sort is not stable.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (int c = keys[a].compare(keys[b])) return c < 0;
        if (int c = compareTexts(texts[a], texts[b])) return c < 0;
        return texts[a] < texts[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // Rebuilds the vector by moving the texts in permutation order; the moved-from originals are
    // dropped by the assignment.
    for (size_t i : order) sorted.push_back(std::move(texts[i]));
    texts = std::move(sorted);
}

size_t SortedTextSet::lowerBound(const std::string& key) const {
    auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                  [](const Entry& entry, const std::string& k) { return entry.key < k; });
    return static_cast<size_t>(found - entries_.begin());
}

// Keys are compared as std::string, whose char_traits compare bytes as unsigned values:
// the order of compareTexts.
int SortedTextSet::indexOf(std::string_view text) const {
    const std::string key = upperKey(text);
    const size_t at = lowerBound(key);
    return at < entries_.size() && entries_[at].key == key ? static_cast<int>(at) : -1;
}

int SortedTextSet::insert(std::string text) {
    std::string key = upperKey(text);
    const size_t at = lowerBound(key);
    // An equal entry keeps its stored text; the new text's letter case is dropped and the existing
    // position is returned.
    if (at < entries_.size() && entries_[at].key == key) return static_cast<int>(at);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {std::move(key), std::move(text)});
    return static_cast<int>(at);
}

bool SortedTextSet::remove(std::string_view text) {
    const int at = indexOf(text);
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    return true;
}

int32_t NavigatorTables::mfnOfNode(int64_t position) const {
    if (!IndexTable.validPosition(position)) return 0;
    // The text is looked up again, so when several entries share it (ignoring case) the MFN comes
    // from the first of them, not necessarily from position itself.
    return IndexTable.value(IndexTable.indexOf(IndexTable.text(static_cast<int>(position))));
}

void NavigatorTables::clear() {
    IndexTable.clear();
    StartIndexTable.clear();
    NodeMap.clear();
    StartNodes.clear();
    IndexKinds.clear();
    FoundMfnList.clear();
    RelatedIndexes.clear();
}

}  // namespace veskoudc
