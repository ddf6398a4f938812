// The built morphology database holds, as terms, exactly the query texts that the
// word-form expansion searches: every record's key leads to the record, and a second
// list's name leads to all of its word parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "built_database.h"

namespace vesko::data_test {
namespace {

// A path without extension, as readRecords and Dictionary take it.
const std::string kMorph = std::string(VESKO_DATA_DIR) + "/MORPH";

TEST(MorphDatabase, EveryKeyIsATermThatFindsExactlyItsRecords) {
    auto records = readRecords(kMorph);
    ASSERT_FALSE(records.empty());
    Dictionary terms(kMorph);
    ASSERT_TRUE(terms.open());
    // Records arrive by ascending MFN, so each list is ascending and the comparison with the
    // postings also checks their order.
    std::map<std::string, std::vector<std::int32_t>> byKey;
    for (const Record& r : records) {
        // More than one field 1 would hide keys, since first(1) returns only the first occurrence.
        ASSERT_EQ(r.all(1).size(), 1u) << "record " << r.mfn;
        byKey[r.first(1)].push_back(r.mfn);
    }
    for (const auto& [key, mfns] : byKey) {
        std::vector<std::int32_t> found;
        for (const Posting& p : terms.postings(key)) found.push_back(p.mfn);
        EXPECT_EQ(found, mfns) << key;
    }
}

TEST(MorphDatabase, RecordsCarryWhatTheExpansionReadsOfThem) {
    auto records = readRecords(kMorph);
    std::map<std::string, int> secondLists;
    int endings = 0, reflexive = 0, exceptions = 0;
    for (const Record& r : records) {
        const std::string key = r.first(1);
        // For a key without '=', find gives npos and substr keeps the whole key.
        const std::string list = key.substr(0, key.find('='));
        // rfind with start 0 is a prefix test.
        if (list.rfind("fl.", 0) == 0) {
            ++endings;
            ASSERT_FALSE(r.first(607).empty()) << key;
            // Field 608 must be "V" exactly when field 607 is "00", and empty otherwise.
            EXPECT_EQ(r.first(608), r.first(607) == "00" ? "V" : "") << key;
        } else if (list.rfind("sj.", 0) == 0) {
            ++reflexive;
        } else if (key.find('=') != std::string::npos) {
            ++exceptions;
            // The class is the list name without its first two characters: for "ab12=word" field
            // 607 must be "12".
            EXPECT_EQ(r.first(607), list.substr(2)) << key << ": an exception word carries its class";
        } else {
            // Keys with no '=' and neither prefix are second-list names.
            ++secondLists[key];
            EXPECT_FALSE(r.first(602).empty()) << key;
        }
    }
    EXPECT_GT(endings, 0);
    EXPECT_GT(reflexive, 0);
    EXPECT_GT(exceptions, 0);
    for (const char* list : {"d.8", "d.19", "d.23", "d.30", "d.33"}) EXPECT_GT(secondLists[list], 0) << list;
    // Together with the loop above, exactly these five second lists exist and no others.
    EXPECT_EQ(secondLists.size(), 5u);
}

}  // namespace
}  // namespace vesko::data_test
