/*
 * Checks runQuery against an in-memory TermSource: MapTerms answers each term or prefix with fixed
 * MFN lists, one table of well-formed queries pins the resulting lists, and a second group pins
 * the Malformed and ReadError outcomes. Each query gets a fresh MapTerms, so the failReads switch
 * set in one case never leaks into another.
 */
#include "query.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A dictionary in memory: term -> MFNs.
class MapTerms : public vesko::TermSource {
public:
    std::map<std::string, std::vector<std::int32_t>> terms = {
        {"K=BOOK", {1, 2, 3}},  {"K=BOOKS", {4}}, {"K=BOX", {3, 5}},   {"K=CAT", {2, 5, 6}},
        {"T=A B", {7}},         {"T=A+B", {8}},   {"K=BOOKCASE", {9}},
    };
    bool failReads = false;

    // Lists are appended in reverse and unmerged, so the ascending, duplicate-free results
    // expected below come from runQuery itself. With truncated set, a key matches when it starts
    // with the term: "K=BOO" takes BOOK, BOOKCASE and BOOKS but not BOX.
    bool collectMfns(const std::string& term, bool truncated, std::vector<std::int32_t>* mfns) override {
        if (failReads) return false;
        for (const auto& [key, list] : terms)
            if (truncated ? key.rfind(term, 0) == 0 : key == term) mfns->insert(mfns->end(), list.rbegin(), list.rend());
        return true;
    }
};

TEST(QueryLanguage, EvaluationTable) {
    // Worked case for precedence: K=BOX*K=CAT is {5}, and OR with K=BOOK {1,2,3} gives {1,2,3,5}.
    // ^ and + at one level go left to right: CAT^BOX is {2,6}, plus BOOK gives {1,2,3,6}.
    struct { const char* query; std::vector<std::int32_t> expected; } rows[] = {
        {"K=BOOK", {1, 2, 3}},
        {"K=BOOK+K=CAT", {1, 2, 3, 5, 6}},
        {"K=BOOK*K=CAT", {2}},
        {"K=BOOK^K=CAT", {1, 3}},
        {"K=BOOK+K=BOX*K=CAT", {1, 2, 3, 5}},      // AND binds tighter than OR
        {"(K=BOOK+K=BOX)*K=CAT", {2, 5}},
        {"K=CAT ^ K=BOX + K=BOOK", {1, 2, 3, 6}},  // (CAT ^ BOX) + BOOK
        {"K=BOO$", {1, 2, 3, 4, 9}},
        {"K=BOOK$*K=BOX", {3}},
        {"\"T=A B\"", {7}},
        {"\"T=A+B\"+\"T=A B\"", {7, 8}},
        {"K=NONE", {}},
        {"K=NONE$", {}},
        {"  K=CAT  ", {2, 5, 6}},
        {"((K=CAT))", {2, 5, 6}},
    };
    for (auto& row : rows) {
        MapTerms terms;
        std::vector<std::int32_t> mfns;
        std::string error;
        ASSERT_EQ(vesko::runQuery(row.query, terms, &mfns, &error), vesko::QueryResult::Ok) << row.query << ": " << error;
        EXPECT_EQ(mfns, row.expected) << row.query;
    }
}

// mfns starts as {99} so each case also proves a refused query empties the result and leaves an
// error text.
TEST(QueryLanguage, MalformedQueriesAreRefused) {
    for (const char* query : {"", "   ", "K=A+", "*K=A", "(K=A", "K=A)", "K=A K=B", "\"K=A", "$", "K=A$B", "K=A++K=B",
                              "()", "\"\""}) {
        MapTerms terms;
        std::vector<std::int32_t> mfns = {99};
        std::string error;
        EXPECT_EQ(vesko::runQuery(query, terms, &mfns, &error), vesko::QueryResult::Malformed) << query;
        EXPECT_FALSE(error.empty()) << query;
        EXPECT_TRUE(mfns.empty()) << query;
    }
    // Three hundred nested parentheses around a valid term are refused, so runQuery bounds its
    // nesting depth at or below that.
    std::string deep(300, '(');
    MapTerms terms;
    std::vector<std::int32_t> mfns;
    std::string error;
    EXPECT_EQ(vesko::runQuery(deep + "K=A" + std::string(300, ')'), terms, &mfns, &error), vesko::QueryResult::Malformed);
    // A source that fails to read turns a well-formed query into ReadError rather than an empty
    // result.
    terms.failReads = true;
    EXPECT_EQ(vesko::runQuery("K=A", terms, &mfns, &error), vesko::QueryResult::ReadError);
}

}  // namespace
