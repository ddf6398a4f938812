// The search language of the outside library (documented in docs/query-language.md):
//   query   := or
//   or      := and { "+" and }                 union
//   and     := primary { ("*" | "^") primary } intersection, difference ("AND NOT")
//   primary := "(" or ")" | term
//   term    := bare ["$"] | '"' any but '"' '"' ["$"]
// A bare term runs to the next blank or sign (+ * ^ ( ) "); "$" after a term asks for
// every term that begins with it (right truncation). Terms are compared with the
// dictionary after upper-casing; blanks between tokens are passed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesko {

// Where a query's terms come from.
class TermSource {
public:
    virtual ~TermSource() = default;
    // Appends the MFNs of the postings of term (or, when truncated, of every term that
    // begins with it), in any order and with repeats. False when the dictionary or the
    // postings cannot be read.
    virtual bool collectMfns(const std::string& term, bool truncated, std::vector<std::int32_t>* mfns) = 0;
};

class TermReader;

// The terms of an inverted file, read through a reader that the source uses alone (the
// search moves its position).
class TermReaderSource : public TermSource {
public:
    explicit TermReaderSource(TermReader& reader) : reader_(reader) {}
    bool collectMfns(const std::string& term, bool truncated, std::vector<std::int32_t>* mfns) override;

private:
    bool appendPostings(std::vector<std::int32_t>* mfns);
    TermReader& reader_;
};

enum class QueryResult { Ok = 0, Malformed = -1, ReadError = -2 };

// Parses and evaluates query; on Ok, *mfns holds the MFNs found in ascending order
// without repeats. On Malformed, *error says what and where.
QueryResult runQuery(const std::string& query, TermSource& terms, std::vector<std::int32_t>* mfns, std::string* error);

}  // namespace vesko
