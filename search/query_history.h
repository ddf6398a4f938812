// The history of queries of the search window: kRows rows, used from the first on. A row
// in use is a query that has run: its number (the row's position + 1, as window text),
// the name of the database it ran on, the count it found, its description and its result
// list, which the row owns. A later query refers to a row by its number ("#N"). Deleting
// empties the whole history, freeing the lists.
//
// A query takes its row in two steps: the row gets its description when the query
// starts (begin) and its number, count and list when the search has run (finish); a row
// counts as used (a query may start in a later row) only once it is numbered.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/int_list.h"

namespace veskoudc {

class QueryHistory {
public:
    static constexpr int kRows = 99;

    struct Row {
        std::string number;  // empty while the row is not in use
        std::string database;
        int count = 0;
        std::string description;
        std::unique_ptr<TIntList> results;  // null while the row is not in use
    };

    QueryHistory() : rows_(kRows) {}

    int rowCount() const { return kRows; }
    const Row& row(int position) const { return rows_[static_cast<size_t>(position)]; }
    bool numbered(int position) const { return !row(position).number.empty(); }

    // The first row that is not numbered, or -1 when every row is.
    int firstFree() const;
    // A query starts in the row at position: it gets the description, and loses what a
    // query left there before.
    void begin(int position, std::string description);
    // The query of the row at position has run on database and found results.
    void finish(int position, std::string database, std::unique_ptr<TIntList> results);
    // Empties every row, freeing the result lists.
    void clear();

    // The result list of the row numbered number; nullopt when no row has that number
    // (an empty number names no row).
    std::optional<TIntList*> results(std::string_view number);

private:
    std::vector<Row> rows_;
};

}  // namespace veskoudc
