// Building a query from the rows of the term grid: the search lines that the background
// search runs, one per term or query reference, and the readable description that the
// history keeps. Texts are window text (code page 1251) throughout: search lines keep the
// reader's letter case and code page; the search upper-cases and converts them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veskoudc {

// Word-form expansion of keywords: turns a lower-case text into the forms of its words,
// each a stem, "$" and an ending, followed by a blank.
class WordForms {
public:
    virtual ~WordForms() = default;
    virtual std::string expand(const std::string& lowerCaseText) = 0;
};

// A row of the term grid: column 0 (a term, or "#" and a query number), column 2 (the
// prefix of the search type it was taken with) and column 3 (the scope qualifier index in
// decimal, "-1" for none).
struct QueryRow {
    std::string text;
    std::string prefix;
    std::string qualifier;
};

// What a query reference "#N" stands for: the result list that the history row numbered N
// holds, handed on untouched (null while the row has none); nullopt when no row of the
// history is numbered N.
using HistoryLookup = std::function<std::optional<void*>(const std::string& number)>;

struct SearchLine {
    std::string text;
    // A query reference: the result list of the history row it names.
    bool reference = false;
    void* results = nullptr;
};

struct QueryScope {
    std::string name;
    std::string value;  // "/(" tags separated by "," ")"; restricts a term to those fields
};

struct QueryInput {
    std::vector<QueryRow> rows;  // the grid's rows in order; those with an empty text are unused
    int operatorIndex = 0;       // 0 OR, 1 AND, 2 AND NOT
    int truncationIndex = 0;     // 0 right-truncated terms, 1 whole terms
    int searchTypeIndex = -1;    // the selected search type; 0 is the keywords
    int dictionaryKind = 0;      // of the selected search type
    std::string searchTypeName;
    bool expandWordForms = false;  // "DeflexKW"
    std::vector<QueryScope> scopes;
    int scopeIndex = -1;             // the scope qualifier selected for the query (-1: none)
    std::string operatorWords[3];    // messages 37, 38, 39
    std::string scopeWord;           // message 637, between search type and scope
    HistoryLookup history;           // may be empty: no query can then be referred to
    WordForms* wordForms = nullptr;  // may be null (see buildQuery)
};

struct BuiltQuery {
    std::vector<SearchLine> lines;
    std::string description;
    // Column 0 of every input row as the query used it: keywords become their stems when
    // word forms are expanded, and the grid shows them so.
    std::vector<std::string> texts;
};

// The search lines and the description of the query in input:
// - a term row gives the line: double quote, its prefix, the term, "$" when terms are
//   truncated (never for a search type without dictionary, kind 2), double quote, and the
//   value of its scope qualifier when it has one; the description gets the term in double
//   quotes with the same "$";
// - a row "#N" gives the line "#N" with the history row's result list, and "#N" in the
//   description; when no history row is numbered N it gives nothing;
// - rows after the first that gave something are preceded in the description by the
//   operator word between blanks;
// - when a term row was taken, the description ends in the search type's name in
//   brackets, with the scope word and the scope's name when a scope beyond the first is
//   selected.
// Keywords (search type 0, "DeflexKW" on, truncated terms) are first turned into their
// stems by input.wordForms.
BuiltQuery buildQuery(const QueryInput& input);

}  // namespace veskoudc
