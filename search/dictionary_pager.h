// The term dictionary of the search window without its widgets: the rows that the
// dictionary grid shows for a search type's prefix, refilled from a typed key and paged
// one row at a time, with the explanations of a menu file for dictionaries of kind 1.
//
// Texts: the prefix, the typed key, the rows and the menu lines are window text (code page
// 1251); terms are read in the database code page and converted by the conversion switch
// of the settings, which the pager reads at every step (and sets on when it pages forward,
// as the search window does once the reader has used it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isis32.h"

namespace veskoudc {

// A position in the term dictionary of one database: the database library's term slot.
// term is a term record of ISIS_TERM_SIZE bytes: the key going in, the term found coming
// out. Both return the term's number of postings (below 1 when it has none) or a negative
// code.
class TermSlot {
public:
    virtual ~TermSlot() = default;
    // The first term not below the key that term holds.
    virtual int32_t readMap(char* term) = 0;
    // The term after the current one.
    virtual int32_t readNext(char* term) = 0;
};

// Term slot 0 of a space of the database library, the space read at every call (it is
// opened after the window that shows the dictionary is made). A space of 0 (no database
// opened) finds nothing.
class LibraryTermSlot : public TermSlot {
public:
    explicit LibraryTermSlot(const int32_t& space) : space_(space) {}
    int32_t readMap(char* term) override { return IsisTrmReadMap(space_, 0, term); }
    int32_t readNext(char* term) override { return IsisTrmReadNext(space_, 0, term); }

private:
    const int32_t& space_;
};

// One row of the dictionary grid. A row is filled when it shows a term (its count is then
// at least 1); the text of a filled row may still be empty, for a term that is the bare
// prefix.
struct DictionaryRow {
    bool filled = false;
    int32_t count = 0;        // column 0: postings of the term
    std::string text;         // column 1: the term without its prefix
    std::string explanation;  // column 2: kind 1 only
};

// The lines of a dictionary's menu file, converted to window text: directory + file when
// that file exists, else file as it is named (relative to the working directory). Empty
// when neither can be read or file is empty.
std::vector<std::string> readMenuList(const std::string& directory, const std::string& file, bool convert);

// The explanation of text in a menu list of pairs of lines (a term and its explanation):
// the line after the first line equal to text without regard to letter case (code page
// 1251 rules), or empty when there is no such line or it is the last one.
std::string menuExplanation(const std::vector<std::string>& menu, std::string_view text);

class DictionaryPager {
public:
    // conversionSwitch is the settings' switch: read at every step, set on by pageForward.
    DictionaryPager(TermSlot& slot, bool& conversionSwitch);

    // The number of rows the grid shows below its header (at least 1). The rows are kept
    // up to the new count; a refill fills them.
    void setRowCount(int rows);
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // The search type whose dictionary is shown: its prefix (window text) and, for kind 1,
    // the menu list whose explanations fill column 2 (empty for other kinds). Empties the
    // rows and the back stack; nothing is read until refill.
    void setSearchType(std::string prefix, std::vector<std::string> menu);
    const std::string& prefix() const { return prefix_; }

    // Positions the dictionary at the first term not below the prefix followed by key and
    // fills the rows with the terms from there that have postings, up to the last term of
    // the prefix. The back stack is emptied: rows before the first cannot be paged back
    // to. The key is cut to the 30 bytes of a term record (see dictionaryKey).
    void refill(std::string_view key);

    // One row forward (NextButton): the first row goes onto the back stack and the next
    // term with postings comes in at the bottom. False, and no change, at the end of the
    // prefix; the forward button is then disabled.
    bool pageForward();
    // One row back (PrevButton): the last row goes, the row on top of the back stack comes
    // back as the first. False when the stack is empty.
    bool pageBack();

    // Page Down and Page Up: as many rows forward (back) as pageStep() tells, fewer when
    // the end of the prefix (the bottom of the back stack) comes first. Return the rows moved.
    int pageDown();
    int pageUp();
    // A page is the grid's row count less 3, the grid's row count taking in its header row.
    int pageStep() const;

    // Whether PrevButton and NextButton are enabled.
    bool canPageBack() const { return canPageBack_; }
    bool canPageForward() const { return canPageForward_; }

    const std::vector<DictionaryRow>& rows() const { return rows_; }
    // Empties every row and the back stack and disables both buttons (a search type
    // without a dictionary).
    void clear();

    // The key that positions the dictionary: prefix + key in the database code page, cut
    // to 30 bytes. Terms are made from at most 30 bytes too (a longer word is cut when it
    // is indexed), so the cut key lands on the term that the same long word gave.
    std::string dictionaryKey(std::string_view key) const;

private:
    struct Stacked {
        std::string text;
        int32_t count;
    };

    // IsisTrmReadMap with key, tried a second time when the library asks for it. Leaves
    // the term found in term_.
    int32_t readMap(const std::string& key);
    // The term in term_, when it is a term of the prefix: a result of 0 or more and a
    // term that begins with the prefix (the end of the dictionary gives no term at all).
    bool termOfPrefix(int32_t result) const;
    // The text of term_ after the prefix, as window text.
    std::string termText() const;
    std::string explanationOf(std::string_view text) const;
    void fillRow(DictionaryRow& row, int32_t count, std::string text);

    TermSlot& slot_;
    bool& conversionSwitch_;
    std::string prefix_;
    std::vector<std::string> menu_;
    std::vector<DictionaryRow> rows_;
    std::vector<Stacked> backStack_;
    bool canPageBack_ = false;
    bool canPageForward_ = false;
    char term_[ISIS_TERM_SIZE] = {};
};

}  // namespace veskoudc
