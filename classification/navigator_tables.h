// The navigator's tables and the rules by which the navigator compares texts.
//
// Every text in these tables is window text (code page 1251 bytes). Notations read from
// the classification pass through fromDatabaseText before they enter a table, at the top
// level of the tree as below it, so that a notation with national letters is one and the
// same text in the tables, in the tree and in the lists; it goes back through
// toDatabaseText only when a term key is built from it.
//
// Comparison:
// - Two texts are the same entry when they are equal after the 1251 upper-casing of the
//   system (Latin, Cyrillic, Ё and the other letters of the code page). A look-up ignores
//   letter case and finds the first equal entry. The upper-cased text also keys a hash
//   index, so that a look-up costs as little in a table of 100,000 entries as in one of
//   ten.
// - A sorted set (SortedTextSet, the chosen notations) orders texts by the unsigned bytes
//   of their upper-cased forms, which agrees with that equality, so a binary search finds
//   an entry. The chosen entries are sorted by the same order (ChosenIndexes), so that a
//   notation's position among the chosen ones is its entry's position.
// - The subordinates of a node are shown in the order of the reader's locale, without
//   regard to letter case (sortForDisplay): that order is only seen, never searched.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTreeWidgetItem;

namespace veskoudc {

// The 1251 upper-cased form of a window text: the key by which texts are compared.
std::string upperKey(std::string_view text);
// True when a and b are equal without regard to letter case.
bool sameText(std::string_view a, std::string_view b);
// Orders texts by the bytes of their upper-cased forms: below 0, 0 or above 0.
int compareTexts(std::string_view a, std::string_view b);
// The notation of a display text (notation, one space, heading): the text before the
// first space, or the whole text when it has none.
std::string_view notationOf(std::string_view displayText);
// Sorts window texts in the order of the reader's locale without regard to letter case;
// texts that the locale holds equal keep the order of compareTexts, then of their bytes,
// so the order never depends on where the texts stood before.
void sortForDisplay(std::vector<std::string>& texts);

// An ordered list of text entries, each carrying a value. Entries are appended and never
// removed one by one; a look-up finds the first entry equal to a text (sameText).
template <class Value>
class TextTable {
public:
    struct Entry {
        std::string text;
        Value value;
    };

    // Appends an entry; returns its position.
    int add(std::string text, Value value) {
        const int position = count();
        first_.try_emplace(upperKey(text), position);
        entries_.push_back({std::move(text), value});
        return position;
    }
    // The position of the first entry equal to text, or -1.
    int indexOf(std::string_view text) const {
        auto found = first_.find(upperKey(text));
        return found == first_.end() ? -1 : found->second;
    }
    bool contains(std::string_view text) const { return indexOf(text) >= 0; }
    // Makes room for more entries at once, so that adding many moves those before once
    // at most (growing at least twofold, as adding one by one would).
    void reserve(int more) {
        const size_t wanted = entries_.size() + static_cast<size_t>(std::max(more, 0));
        if (wanted <= entries_.capacity()) return;
        const size_t room = std::max(wanted, 2 * entries_.capacity());
        entries_.reserve(room);
        first_.reserve(room);
    }
    bool validPosition(int64_t position) const { return position >= 0 && position < count(); }

    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // Callers check the position first (validPosition).
    const std::string& text(int position) const { return entries_[static_cast<size_t>(position)].text; }
    Value value(int position) const { return entries_[static_cast<size_t>(position)].value; }
    void setValue(int position, Value value) { entries_[static_cast<size_t>(position)].value = value; }
    const std::vector<Entry>& entries() const { return entries_; }

    void clear() {
        entries_.clear();
        first_.clear();
    }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> first_;  // upper-cased text -> first position
};

// A set of texts kept sorted by compareTexts, without two equal entries.
class SortedTextSet {
public:
    // The position of the entry equal to text, or -1 (a binary search).
    int indexOf(std::string_view text) const;
    bool contains(std::string_view text) const { return indexOf(text) >= 0; }
    // Adds text at its place unless an equal entry is there; returns the entry's position.
    int insert(std::string text);
    // Removes the entry equal to text; false when there is none.
    bool remove(std::string_view text);

    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const std::string& text(int position) const { return entries_[static_cast<size_t>(position)].text; }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::string key;  // upperKey(text)
        std::string text;
    };
    // The first position whose key is not below key's.
    size_t lowerBound(const std::string& key) const;

    std::vector<Entry> entries_;
};

// A top-level node as BuildTree made it, for TreeInitBitBtnClick to make it again.
struct StartNode {
    std::string text;  // the node's text as shown
    int32_t data = 0;  // its position in IndexTable
    int image = -1;    // its reference marker: -1, 4, 5 or 6
    int state = 3;     // its state image: 1 (with subordinates, closed) or 3 (none)
};

// The tables of the navigator. They belong to the main window; BuildTree empties them.
class NavigatorTables {
public:
    // Notations with the MFN of their index records: the top level in the root's order,
    // then the subordinates of each node in the order in which they were first loaded. A
    // tree node's data is a position here.
    TextTable<int32_t> IndexTable;
    // IndexTable as BuildTree left it: TreeInitBitBtnClick goes back to it.
    TextTable<int32_t> StartIndexTable;
    // Notation -> the tree node made for it; the first node of a notation wins a look-up.
    TextTable<QTreeWidgetItem*> NodeMap;
    // The top-level nodes of BuildTree with their texts, data, images and state images.
    std::vector<StartNode> StartNodes;
    // The texts of the index list's entries, at the entries' positions, with their
    // reference markers.
    TextTable<int32_t> IndexKinds;
    // The MFNs that the last search found, for FillIndexList, which empties it.
    std::vector<int32_t> FoundMfnList;
    // The notations offered in the related-indexes window.
    TextTable<int32_t> RelatedIndexes;

    // The MFN of the record of a node whose data is position: the value of the first
    // entry whose text is the text at position. 0 when position lies outside the table.
    int32_t mfnOfNode(int64_t position) const;

    // Empties every table.
    void clear();
};

}  // namespace veskoudc
