// The classes of a classification database, read once into a table sorted by notation,
// for the number reader to look up (notation_analysis.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classification/notation_analysis.h"

namespace vesko::classification {

// A heading as the navigator shows it: "<" and ">" become blanks, runs of blanks become
// one, and blanks at the start and at the end go. Bytes in any single-byte code page.
std::string cleanHeading(std::string_view text);

class ClassTable : public ClassLookup {
public:
    ClassTable() = default;
    // A table of the given classes; of two with the same notation the first is kept.
    explicit ClassTable(std::vector<ClassEntry> entries);

    // Reads every record of the database db (its path without extension) that has a
    // notation (field 3, other than the root's "."): its heading is fields 2, 4 and 5
    // joined as the navigator shows them ("<" and ">" made blanks, runs of blanks made
    // one, blanks trimmed), all in UTF-8. False with why when the database cannot be
    // read; the table is then empty.
    bool load(const std::string& db, std::string* why);

    const ClassEntry* find(std::string_view notation) const override;
    const ClassEntry* longestPrefix(std::string_view text) const override;

    std::size_t size() const { return entries_.size(); }

private:
    void sortEntries();
    std::vector<ClassEntry> entries_;  // sorted by notation, byte order
};

}  // namespace vesko::classification
