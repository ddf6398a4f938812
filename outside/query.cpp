/*
 * Parses a search query by recursive descent and evaluates it as it goes: each term becomes a
 * sorted set of MFNs without repeats, taken from a TermSource, and "+", "*" and "^" combine the
 * sets of their two sides by union, intersection and difference. The Parser keeps the cursor, the
 * nesting depth and the first failure; a failure stops the descent by returning false up every
 * level. TermReaderSource upper-cases the term and walks a TermReader for an exact term or for
 * every term with a given beginning. runQuery empties the output on any failure, so a caller never
 * sees a partial set.
 */
#include "query.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codepage.h"
#include "term_reader.h"

namespace vesko {
namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxNesting = 256;

using MfnSet = std::vector<std::int32_t>;

// The set operations below need sorted ranges, while a TermSource may give MFNs in any order with
// repeats.
void normalize(MfnSet& set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

class Parser {
public:
    Parser(const std::string& text, TermSource& terms) : text_(text), terms_(terms) {}

    // A blank query or text left over after a full parse is Malformed; error is written only in
    // that case.
    QueryResult run(MfnSet* result, std::string* error) {
        skipBlanks();
        if (at_ >= text_.size()) {
            fail("the query is empty");
        } else if (parseOr(*result)) {
            skipBlanks();
            if (at_ < text_.size()) fail("unexpected \"" + std::string(1, text_[at_]) + "\"");
        }
        if (failed_ == QueryResult::Malformed) *error = message_;
        return failed_;
    }

private:
    static bool isSign(char c) { return c == '+' || c == '*' || c == '^' || c == '(' || c == ')' || c == '"'; }

    void skipBlanks() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    }

    // Keeps only the first failure and its 1-based position (at_ 4 gives "position 5"); returning
    // false lets callers end with return fail(...).
    bool fail(const std::string& message) {
        if (failed_ == QueryResult::Ok) {
            failed_ = QueryResult::Malformed;
            message_ = message + " at position " + std::to_string(at_ + 1);
        }
        return false;
    }

    // or := and { "+" and }
    bool parseOr(MfnSet& result) {
        if (!parseAnd(result)) return false;
        for (skipBlanks(); at_ < text_.size() && text_[at_] == '+'; skipBlanks()) {
            ++at_;
            MfnSet right;
            if (!parseAnd(right)) return false;
            MfnSet merged;
            std::set_union(result.begin(), result.end(), right.begin(), right.end(), std::back_inserter(merged));
            result.swap(merged);
        }
        return true;
    }

    // and := primary { ("*" | "^") primary }
    bool parseAnd(MfnSet& result) {
        if (!parsePrimary(result)) return false;
        for (skipBlanks(); at_ < text_.size() && (text_[at_] == '*' || text_[at_] == '^'); skipBlanks()) {
            // The operator is consumed here, before its right side is parsed.
            bool andNot = text_[at_++] == '^';
            MfnSet right, combined;
            if (!parsePrimary(right)) return false;
            if (andNot)
                std::set_difference(result.begin(), result.end(), right.begin(), right.end(), std::back_inserter(combined));
            else
                std::set_intersection(result.begin(), result.end(), right.begin(), right.end(), std::back_inserter(combined));
            result.swap(combined);
        }
        return true;
    }

    // primary := "(" or ")" | term
    bool parsePrimary(MfnSet& result) {
        skipBlanks();
        if (at_ >= text_.size()) return fail("a term is missing");
        if (text_[at_] == '(') {
            // depth_ goes down only on a matched ")"; a failure leaves it raised, which is
            // harmless because the parse stops.
            if (++depth_ > kMaxNesting) return fail("parentheses nested too deep (limit is 256)");
            ++at_;
            if (!parseOr(result)) return false;
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != ')') return fail("\")\" is missing");
            ++at_;
            --depth_;
            return true;
        }
        return parseTerm(result);
    }

    // term := bare ["$"] | '"' any but '"' '"' ["$"]
    bool parseTerm(MfnSet& result) {
        std::string term;
        // A quoted term may hold blanks and signs; two quotes with nothing between them give an
        // empty term and fail below.
        if (text_[at_] == '"') {
            std::size_t close = text_.find('"', at_ + 1);
            if (close == std::string::npos) return fail("the closing quote is missing");
            term = text_.substr(at_ + 1, close - at_ - 1);
            at_ = close + 1;
        } else {
            std::size_t start = at_;
            while (at_ < text_.size() && text_[at_] != ' ' && !isSign(text_[at_]) && text_[at_] != '$') ++at_;
            term = text_.substr(start, at_ - start);
        }
        bool truncated = at_ < text_.size() && text_[at_] == '$';
        if (truncated) ++at_;
        if (term.empty()) return fail(truncated ? "\"$\" needs the beginning of a term" : "a term is missing");
        // Rejects text stuck to a term, such as "AB$C", which fails at "C".
        if (at_ < text_.size() && text_[at_] != ' ' && !isSign(text_[at_]) && text_[at_] != ')')
            return fail("a term must be followed by a blank, an operator or \")\"");
        // A read failure sets ReadError directly, without a message, and fail would no longer
        // change it.
        if (!terms_.collectMfns(term, truncated, &result)) {
            failed_ = QueryResult::ReadError;
            return false;
        }
        normalize(result);
        return true;
    }

    const std::string& text_;
    TermSource& terms_;
    std::size_t at_ = 0;
    int depth_ = 0;
    QueryResult failed_ = QueryResult::Ok;
    std::string message_;
};

}  // namespace

// The term is cut to VESKO_TERM_SIZE - 1 characters and upper-cased; the prefix is kept before
// find overwrites key with the term it reached.
bool TermReaderSource::collectMfns(const std::string& term, bool truncated, std::vector<std::int32_t>* mfns) {
    char key[VESKO_TERM_SIZE] = {};
    std::size_t n = std::min<std::size_t>(term.size(), VESKO_TERM_SIZE - 1);
    std::memcpy(key, term.data(), n);
    upperDos(key, n);
    const std::string prefix(key, n);
    std::int32_t found = reader_.find(key);
    if (found < 0) return false;
    // Without truncation, a nonzero find result appends nothing and still succeeds; a zero result
    // appends the found term's postings.
    if (!truncated) return found != 0 || appendPostings(mfns);
    // Walks forward while the current term begins with the prefix, starting with the term find
    // reached. Example: prefix "AB" over "ABC", "ABD", "AC" appends the first two.
    while (key[0] != '\0' && std::strncmp(key, prefix.c_str(), prefix.size()) == 0) {
        if (!appendPostings(mfns) || reader_.next(key) < 0) return false;
    }
    return true;
}

bool TermReaderSource::appendPostings(std::vector<std::int32_t>* mfns) {
    std::int32_t count = reader_.postingCount();
    if (count < 0) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (reader_.nextPosting() != 0) return false;
        // Only the first posting word, the MFN, is kept.
        mfns->push_back(reader_.posting(1));
    }
    return true;
}

QueryResult runQuery(const std::string& query, TermSource& terms, std::vector<std::int32_t>* mfns, std::string* error) {
    // Cleared first so the parser's sets start empty, and again on failure so no partial set is
    // returned.
    mfns->clear();
    Parser parser(query, terms);
    QueryResult result = parser.run(mfns, error);
    if (result != QueryResult::Ok) mfns->clear();
    return result;
}

}  // namespace vesko
