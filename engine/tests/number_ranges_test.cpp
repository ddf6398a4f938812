/*
 * Tests DECUMMULATION, which expands a comma-separated list of numbers and ranges into every
 * number it covers, using a table of inputs and two checks on the limit on the result's size.
 * Ranges it cannot expand are kept as written.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared_text_helpers.h"
#include "vesko32.h"

namespace {

using vesko::test::SharedText;

// The list goes in as SharedText, and adopt takes over the returned text so it is released after
// str() copies it.
std::string expand(const std::string& list) {
    SharedText text(list);
    return SharedText::adopt(DECUMMULATION(text.get())).str();
}

TEST(Decummulation, ExpansionTable) {
    struct { const char* list; const char* expected; } rows[] = {
        {"1-3,5,7-9", "1,2,3,5,7,8,9"},
        {"1 - 3, 5", "1,2,3,5"},
        {"T1-T3", "T1,T2,T3"},
        {"T01-T03", "T1,T2,T3"},
        {"T05-T5", "T05"},
        {"T1-3", "T1-3"},
        {"T1-S3", "T1-S3"},
        {"3-1", "3-1"},
        {"5-5", "5"},
        {"A-A", "A"},
        {"A-B", "A-B"},
        {"1-2-3", "1-2-3"},
        {"-5", "-5"},
        {"5-", "5-"},
        {"1a-3a", "1a-3a"},
        {",,1,,2,", "1,2"},
        {"   ", ""},
        {"", ""},
        {"1-2147483648", "1-2147483648"},  // beyond 32 bits: kept
        {"2147483646-2147483647", "2147483646,2147483647"},
        {"1-1000001", "1-1000001"},  // more than 1,000,000 numbers: kept
    };
    for (auto& row : rows) EXPECT_EQ(expand(row.list), row.expected) << row.list;
}

TEST(Decummulation, LimitCountsTheWholeResult) {
    // The first range expands and uses most of the limit. "5-6" still fits, "7-8" does not and
    // stays as written.
    std::string result = expand("1-999998,5-6,7-8");
    EXPECT_EQ(result.substr(result.size() - 15), ",999998,5,6,7-8");  // room for one range, not both
    // The size works out as 9 + 90×2 + 900×3 + 9000×4 + 90000×5 + 900000×6 + 7 = 5888896 digits,
    // plus 999999 commas, giving 6888895.
    EXPECT_EQ(expand("1-1000000").size(), 6888895u);  // exactly at the limit: expanded
}

}  // namespace
