// The chosen indexes: the notations the reader chose and the entries of the
// selected-index list, kept in step, with the marking rules of the navigator's tree, its
// index list, the related indexes and the selected-indexes window. It knows nothing of
// widgets: the windows change it through these rules and follow its `changed` signal.
//
// Invariant: the set of notations and the entries are both sorted by compareTexts (a
// notation never holds a space, and a space sorts below every other character of a
// notation, so ordering display texts orders their notations). A rule that adds an index
// adds its notation and its entry together, so a notation's position in the set is its
// entry's position among the entries; the rules that remove one look the entry up either
// at the notation's position or by its text, as each window always did.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "classification/navigator_tables.h"

namespace veskoudc {

class ChosenIndexes : public QObject {
    Q_OBJECT
public:
    // An entry of the selected-index list: notation, one space, heading (window text)
    // and the MFN of the index's record.
    struct Entry {
        std::string text;
        int32_t mfn = 0;
    };
    // The notation (window text) in the record with an MFN, or empty when it cannot be read.
    using RecordedNotation = std::function<std::string(int32_t mfn)>;

    const SortedTextSet& notations() const { return notations_; }
    const std::vector<Entry>& entries() const { return entries_; }
    bool contains(std::string_view notation) const { return notations_.contains(notation); }
    bool empty() const { return notations_.empty(); }
    // The line of the chosen notations to copy: a space, then each entry's notation in the
    // entries' order followed by a space (" 53 61.1 ").
    std::string notationLine() const;
    // The first entry equal to text (sameText), or -1.
    int entryIndex(std::string_view text) const;

    // Chooses an index: its notation and its entry (display text and MFN) are added
    // unless the notation is chosen already. True when they were added.
    bool choose(std::string notation, const std::string& text, int32_t mfn);
    // The tree's rule for an unmarked node: the entry at the notation's position goes
    // with the notation; nothing changes when no entry stands there.
    bool unchooseAtPosition(std::string_view notation);
    // The related indexes' rule for an unmarked index: the entry at the notation's
    // position goes if there is one, and the notation goes in any case.
    bool unchooseRelated(std::string_view notation);
    // The index list's rule for an unmarked entry: the first entry equal to text goes
    // with the text's notation; nothing changes when no entry is equal to it.
    bool unchooseEntryWithText(const std::string& text);
    // The selected-indexes window's rules: the entry at position (or every entry) goes
    // with its notation and with the notation in its record, unless another entry stands
    // for that one. Each entry's display text is reported to forgotten before it goes.
    void removeEntry(int position, const RecordedNotation& recorded);
    void removeAll(const RecordedNotation& recorded);
    // Forgets everything (no `changed` when nothing was chosen).
    void clear();

signals:
    // After every change of the notations or the entries.
    void changed();
    // An entry that the selected-indexes window deleted, before `changed`.
    void entryRemoved(const std::string& text);

private:
    // The notations that deleting the entry at position takes away.
    void forget(int position, const RecordedNotation& recorded);

    SortedTextSet notations_;
    std::vector<Entry> entries_;
};

}  // namespace veskoudc
