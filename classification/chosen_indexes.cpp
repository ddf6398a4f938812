/*
 * Keeps the chosen notations and the selected-index entries as two sorted collections that move
 * together. choose adds a notation and its entry at the same sorted place. The unchoose rules take
 * them away, locating the entry either at the notation's position in the set or by the entry's
 * text. forget works out which notations go with a deleted entry, asking the caller's
 * RecordedNotation for the notation stored in that entry's record. Every change that alters the
 * collections ends with a changed signal.
 */
#include "classification/chosen_indexes.h"

#include <algorithm>

namespace veskoudc {

// Linear scan, so it still works if entries are out of order; the first equal entry wins, and an
// empty list gives -1.
int ChosenIndexes::entryIndex(std::string_view text) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (sameText(entries_[i].text, text)) return static_cast<int>(i);
    }
    return -1;
}

std::string ChosenIndexes::notationLine() const {
    // The leading space frames every notation with spaces; with no entries the line is " ".
    std::string line = " ";
    for (const Entry& entry : entries_) {
        line += notationOf(entry.text);
        line += ' ';
    }
    return line;
}

bool ChosenIndexes::choose(std::string notation, const std::string& text, int32_t mfn) {
    // A notation that is already chosen adds nothing, so neither collection gets a duplicate and
    // no signal is sent.
    if (notations_.contains(notation)) return false;
    // After the entries equal to it, as a sorted list puts a new entry.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), text,
                                     [](const std::string& t, const Entry& e) { return compareTexts(t, e.text) < 0; });
    entries_.insert(at, Entry{text, mfn});
    notations_.insert(std::move(notation));
    emit changed();
    return true;
}

bool ChosenIndexes::unchooseAtPosition(std::string_view notation) {
    const int at = notations_.indexOf(notation);
    // A missing notation, or one whose position has no entry, leaves both collections untouched.
    if (at < 0 || at >= static_cast<int>(entries_.size())) return false;
    entries_.erase(entries_.begin() + at);
    notations_.remove(notation);
    emit changed();
    return true;
}

bool ChosenIndexes::unchooseRelated(std::string_view notation) {
    const int at = notations_.indexOf(notation);
    if (at < 0) return false;
    // Unlike unchooseAtPosition, the notation goes even when no entry stands at its position.
    if (at < static_cast<int>(entries_.size())) entries_.erase(entries_.begin() + at);
    notations_.remove(notation);
    emit changed();
    return true;
}

bool ChosenIndexes::unchooseEntryWithText(const std::string& text) {
    const int at = entryIndex(text);
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    notations_.remove(notationOf(text));
    emit changed();
    return true;
}

void ChosenIndexes::forget(int position, const RecordedNotation& recorded) {
    // The reference stays valid because every caller erases the entry only after forget returns,
    // and position is always in range here.
    const Entry& entry = entries_[static_cast<size_t>(position)];
    // The notation in the entry's record goes as well, unless another entry stands for
    // it: that other entry keeps its place among the chosen indexes.
    const std::string inRecord = recorded ? recorded(entry.mfn) : std::string();
    if (!inRecord.empty()) {
        bool another = false;
        for (size_t i = 0; i < entries_.size() && !another; ++i) {
            // The entry being forgotten is skipped, so only a different entry can keep the
            // recorded notation.
            another = static_cast<int>(i) != position && sameText(notationOf(entries_[i].text), inRecord);
        }
        if (!another) notations_.remove(inRecord);
    }
    notations_.remove(notationOf(entry.text));
    // entryRemoved fires while the entry still exists; its changed signal comes from the caller
    // afterwards.
    emit entryRemoved(entry.text);
}

void ChosenIndexes::removeEntry(int position, const RecordedNotation& recorded) {
    if (position < 0 || position >= static_cast<int>(entries_.size())) return;
    forget(position, recorded);
    entries_.erase(entries_.begin() + position);
    emit changed();
}

void ChosenIndexes::removeAll(const RecordedNotation& recorded) {
    // Entries are cleared only after the loop, so each forget still sees every entry when it
    // checks whether another one stands for a recorded notation.
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) forget(i, recorded);
    entries_.clear();
    emit changed();
}

void ChosenIndexes::clear() {
    // Nothing chosen means no changed signal.
    if (notations_.empty() && entries_.empty()) return;
    notations_.clear();
    entries_.clear();
    emit changed();
}

}  // namespace veskoudc
