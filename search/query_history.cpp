/*
 * Keeps the history rows: begin resets a row and sets its description, finish numbers it and takes
 * its list, and results finds a list by number.
 */
#include "search/query_history.h"

namespace veskoudc {

int QueryHistory::firstFree() const {
    for (int position = 0; position < rowCount(); ++position) {
        if (!numbered(position)) return position;
    }
    return -1;
}

void QueryHistory::begin(int position, std::string description) {
    Row& row = rows_[static_cast<size_t>(position)];
    // Resetting the whole row frees any old list and drops its number, so the row stays free until
    // finish.
    row = Row{};
    row.description = std::move(description);
}

void QueryHistory::finish(int position, std::string database, std::unique_ptr<TIntList> results) {
    Row& row = rows_[static_cast<size_t>(position)];
    row.number = std::to_string(position + 1);
    row.database = std::move(database);
    // The count is read before the move empties results.
    row.count = results ? results->Count() : 0;
    row.results = std::move(results);
}

void QueryHistory::clear() {
    for (Row& row : rows_) row = Row{};
}

std::optional<TIntList*> QueryHistory::results(std::string_view number) {
    // Unused rows have empty numbers, so an empty number would otherwise match them.
    if (number.empty()) return std::nullopt;
    for (const Row& row : rows_) {
        // A numbered row without a list gives a null pointer, not nullopt.
        if (row.number == number) return row.results.get();
    }
    return std::nullopt;
}

}  // namespace veskoudc
