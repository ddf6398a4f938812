/*
 * Pages through a term dictionary for one search prefix, a fixed number of rows at a time, with
 * explanations for the terms taken from a menu text file. refill positions the dictionary at a key
 * and fills the rows with the following terms that start with the prefix and have postings.
 * pageForward shifts the rows up one, reads the term after the last row, and pushes the dropped
 * first row onto a back stack that pageBack pops. The reads and their readers share term_: readMap
 * and readNext leave the current term there, and termOfPrefix and termText interpret it, so each
 * must follow the read it refers to.
 */
#include "search/dictionary_pager.h"

#include <algorithm>
#include <cstring>

#include "codepage.h"
#include "shared_file.h"
#include "base/text_helpers.h"
#include "base/messages.h"

namespace veskoudc {

namespace {

// The database library's answer to a dictionary read that met the files in a passing
// state: the same read, made once more, succeeds.
constexpr int32_t kReadAgain = -702;

// A term record holds at most this many bytes of key before its zero.
constexpr size_t kTermKeyBytes = ISIS_TERM_SIZE - 1;

// Each byte is compared after upper1251, so strings of different lengths never match.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (vesko::upper1251(static_cast<unsigned char>(a[i])) != vesko::upper1251(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// The file is tried under directory first, then by the name as given; an empty name or two failed
// reads give an empty menu.
std::vector<std::string> readMenuList(const std::string& directory, const std::string& file, bool convert) {
    std::vector<std::string> menu;
    if (file.empty()) return menu;
    std::string text;
    if (!vesko::readWholeFile(directory + file, &text) && !vesko::readWholeFile(file, &text)) return menu;
    for (const std::string& line : splitLines(text)) menu.push_back(fromDatabaseText(line, convert));
    return menu;
}

// The explanation is the line after the first line equal to text, ignoring case; it is empty when
// that line is the last one or when no line matches.
std::string menuExplanation(const std::vector<std::string>& menu, std::string_view text) {
    for (size_t i = 0; i < menu.size(); ++i) {
        if (equalIgnoringCase(menu[i], text)) return i + 1 < menu.size() ? menu[i + 1] : std::string();
    }
    return {};
}

DictionaryPager::DictionaryPager(TermSlot& slot, bool& conversionSwitch)
    : slot_(slot), conversionSwitch_(conversionSwitch), rows_(1) {}

// Fewer than one row counts as one, so rows_.front() and rows_.back() always exist.
void DictionaryPager::setRowCount(int rows) { rows_.resize(static_cast<size_t>(std::max(rows, 1))); }

void DictionaryPager::setSearchType(std::string prefix, std::vector<std::string> menu) {
    prefix_ = std::move(prefix);
    menu_ = std::move(menu);
    clear();
}

void DictionaryPager::clear() {
    std::fill(rows_.begin(), rows_.end(), DictionaryRow{});
    backStack_.clear();
    canPageBack_ = canPageForward_ = false;
}

std::string DictionaryPager::dictionaryKey(std::string_view key) const {
    std::string bytes = toDatabaseText(prefix_ + std::string(key), conversionSwitch_);
    // The key is cut to kTermKeyBytes so that it fits a term record together with its zero.
    if (bytes.size() > kTermKeyBytes) bytes.resize(kTermKeyBytes);
    // A zero byte would end the key there: the key is what comes before it.
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

int32_t DictionaryPager::readMap(const std::string& key) {
    // The copy is made again before the second attempt, because the first read may have replaced
    // term_ with whatever it found.
    std::memcpy(term_, key.c_str(), key.size() + 1);
    int32_t result = slot_.readMap(term_);
    if (result == kReadAgain) {
        std::memcpy(term_, key.c_str(), key.size() + 1);
        result = slot_.readMap(term_);
    }
    return result;
}

bool DictionaryPager::termOfPrefix(int32_t result) const {
    // A failed read may leave the key in the record; it is not a term of the dictionary.
    if (result < 0) return false;
    const std::string prefix = toDatabaseText(prefix_, conversionSwitch_);
    // strnlen bounds the length in case term_ holds no zero. An empty term never counts.
    const size_t length = ::strnlen(term_, sizeof term_);
    if (length == 0) return false;
    return length >= prefix.size() && compareBytes(std::string_view(term_, length), prefix, prefix.size()) == 0;
}

std::string DictionaryPager::termText() const {
    const size_t length = ::strnlen(term_, sizeof term_);
    const size_t prefix = std::min(prefix_.size(), length);
    return fromDatabaseText(std::string_view(term_ + prefix, length - prefix), conversionSwitch_);
}

std::string DictionaryPager::explanationOf(std::string_view text) const { return menuExplanation(menu_, text); }

void DictionaryPager::fillRow(DictionaryRow& row, int32_t count, std::string text) {
    row.filled = true;
    row.count = count;
    row.explanation = explanationOf(text);
    row.text = std::move(text);
}

void DictionaryPager::refill(std::string_view key) {
    backStack_.clear();
    canPageBack_ = false;
    size_t filled = 0;
    int32_t result = readMap(dictionaryKey(key));
    // Terms without postings are passed over: the rows stay contiguous.
    while (filled < rows_.size() && termOfPrefix(result)) {
        if (result >= 1) fillRow(rows_[filled++], result, trimRightBlanks(termText()));
        // No read follows the last row filled, so term_ stays at that row's term.
        if (filled < rows_.size()) result = slot_.readNext(term_);
    }
    std::fill(rows_.begin() + static_cast<std::ptrdiff_t>(filled), rows_.end(), DictionaryRow{});
    // Rows past the filled ones are emptied, and forward paging is offered only when the last row
    // has text.
    canPageForward_ = !rows_.back().text.empty();
}

bool DictionaryPager::pageForward() {
    // conversionSwitch_ is a reference, so this also sets the caller's switch before the keys are
    // converted.
    conversionSwitch_ = true;
    // Paging needs a last row to go on from; without one the button is disabled anyway.
    if (!rows_.back().filled) {
        canPageForward_ = false;
        return false;
    }
    // The read repositions at the last row's text and steps one past it. Terms with no postings
    // (result 0) are then skipped until one has postings or a term falls outside the prefix.
    int32_t result = readMap(dictionaryKey(rows_.back().text));
    if (result >= 0) result = slot_.readNext(term_);
    for (;;) {
        if (!termOfPrefix(result)) {
            canPageForward_ = false;
            return false;
        }
        if (result >= 1) break;
        result = slot_.readNext(term_);
    }
    // The first row is saved before the rows shift up, so pageBack can restore it with its count.
    backStack_.push_back({rows_.front().text, rows_.front().count});
    canPageBack_ = true;
    std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
    // Unlike a refill, paging keeps the term's trailing blanks.
    fillRow(rows_.back(), result, termText());
    return true;
}

bool DictionaryPager::pageBack() {
    if (backStack_.empty()) {
        canPageBack_ = false;
        return false;
    }
    // The rows shift down one, dropping the last row, and the popped entry becomes the first row.
    std::move_backward(rows_.begin(), rows_.end() - 1, rows_.end());
    Stacked top = std::move(backStack_.back());
    backStack_.pop_back();
    fillRow(rows_.front(), top.count, std::move(top.text));
    canPageBack_ = !backStack_.empty();
    canPageForward_ = true;
    return true;
}

// This is rowCount() - 2: 10 rows move 8 terms per page, and with 1 or 2 rows the step is at most
// 0, so nothing moves.
int DictionaryPager::pageStep() const { return rowCount() + 1 - 3; }

int DictionaryPager::pageDown() {
    int moved = 0;
    // Each successful pageForward adds 1; the loop stops early once no further term exists.
    for (int i = 0; i < pageStep() && canPageForward_; ++i) moved += pageForward();
    return moved;
}

int DictionaryPager::pageUp() {
    int moved = 0;
    for (int i = 0; i < pageStep() && canPageBack_; ++i) moved += pageBack();
    return moved;
}

}  // namespace veskoudc
