// Strings numbered in the order first given: the same string keeps its number through the
// table's growth, every text comes back whole, and strings that share their hash's low
// bits or their beginnings stay apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "string_numbers.h"

namespace vesko::test {
namespace {

TEST(StringNumbersTest, NumbersInOrderFirstGivenThroughGrowth) {
    StringNumbers numbers;
    EXPECT_EQ(numbers.find("A"), StringNumbers::kNone);
    std::vector<std::string> given;
    // Empty, prefixes of one another, and enough of them for the table to grow many times.
    given.push_back("");
    for (int i = 0; i < 20000; ++i) given.push_back("K=" + std::string(static_cast<std::size_t>(i % 7), 'X') + std::to_string(i));
    for (std::size_t i = 0; i < given.size(); ++i) {
        bool added = false;
        ASSERT_EQ(numbers.number(given[i], &added), i);
        ASSERT_TRUE(added);
    }
    ASSERT_EQ(numbers.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        bool added = true;
        ASSERT_EQ(numbers.number(given[i], &added), i) << given[i];
        ASSERT_FALSE(added);
        ASSERT_EQ(numbers.find(given[i]), i);
        ASSERT_EQ(numbers.text(static_cast<std::uint32_t>(i)), given[i]);
    }
    EXPECT_EQ(numbers.find("K=X"), StringNumbers::kNone);
    EXPECT_EQ(numbers.find("K=XXXXXXX7"), StringNumbers::kNone);
}

}  // namespace
}  // namespace vesko::test
