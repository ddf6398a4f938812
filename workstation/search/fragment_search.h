// What the navigator asks of the search window: the search window offers it, and the
// navigator knows the search window only as this. What the queries find comes back the
// other way, by the search window's signals (queryStarted, mfnsFound), which start-up
// connects to the navigator.
#pragma once

#include <QString>

namespace veskoudc {

class FragmentSearch {
public:
    // The index of the search type in the search window's selector (-1: none).
    virtual int currentSearchType() const = 0;
    // Puts key into the key field, which shows the dictionary from it.
    virtual void setSearchKey(const QString& key) = 0;
    // Lets the reader search, modally; returns when the window closes.
    virtual void searchFragment() = 0;
    // The query of the history's current row, as the history shows it (empty when none).
    virtual QString currentQueryText() const = 0;

protected:
    ~FragmentSearch() = default;
};

}  // namespace veskoudc
