// The history of queries without a display: rows used from the first on, numbered when
// their query has run, owning their result lists, found by "#N" and emptied together.
#include <gtest/gtest.h>

#include <memory>

#include "search/query_history.h"

namespace veskoudc {
namespace {

std::unique_ptr<TIntList> listOf(std::initializer_list<int32_t> mfns) {
    auto list = std::make_unique<TIntList>();
    for (int32_t mfn : mfns) list->Add(mfn);
    return list;
}

TEST(QueryHistory, RowsAreNumberedWhenTheirQueryHasRunAndOwnTheirLists) {
    QueryHistory history;
    EXPECT_EQ(history.rowCount(), 99);
    EXPECT_EQ(history.firstFree(), 0);

    // A started query takes its row, but the row is not used until the query has run.
    history.begin(0, "\"LES$\"");
    EXPECT_FALSE(history.numbered(0));
    EXPECT_EQ(history.firstFree(), 0);
    EXPECT_EQ(history.results("1"), std::nullopt);

    auto list = listOf({3, 7, 9});
    TIntList* kept = list.get();
    history.finish(0, "UDC", std::move(list));
    EXPECT_EQ(history.row(0).number, "1");
    EXPECT_EQ(history.row(0).database, "UDC");
    EXPECT_EQ(history.row(0).count, 3);
    EXPECT_EQ(history.row(0).description, "\"LES$\"");
    EXPECT_EQ(history.firstFree(), 1);

    history.begin(1, "#1");
    history.finish(1, "UDC", listOf({}));
    EXPECT_EQ(history.row(1).number, "2");
    EXPECT_EQ(history.row(1).count, 0);

    // "#N" finds the list of row N; no row has an empty number or one beyond those used.
    EXPECT_EQ(history.results("1"), std::optional<TIntList*>(kept));
    ASSERT_TRUE(history.results("2").has_value());
    EXPECT_EQ((*history.results("2"))->Count(), 0);
    for (const char* number : {"", "3", "01", "99"}) EXPECT_EQ(history.results(number), std::nullopt) << number;
}

TEST(QueryHistory, AFullHistoryHasNoFreeRowAndClearingEmptiesEveryRow) {
    QueryHistory history;
    for (int row = 0; row < history.rowCount(); ++row) {
        history.begin(row, "q");
        history.finish(row, "UDC", listOf({row + 1}));
    }
    EXPECT_EQ(history.firstFree(), -1);
    EXPECT_EQ(history.row(98).number, "99");
    EXPECT_EQ((*history.results("99"))->Get(0), 99);

    history.clear();
    EXPECT_EQ(history.firstFree(), 0);
    for (int row = 0; row < history.rowCount(); ++row) {
        EXPECT_FALSE(history.numbered(row));
        EXPECT_EQ(history.row(row).description, "");
        EXPECT_EQ(history.row(row).results, nullptr);
    }
    EXPECT_EQ(history.results("1"), std::nullopt);
}

TEST(QueryHistory, AQueryStartedAgainInARowForgetsWhatWasThere) {
    QueryHistory history;
    history.begin(0, "first");
    history.finish(0, "UDC", listOf({1}));
    history.begin(0, "second");
    EXPECT_FALSE(history.numbered(0));
    EXPECT_EQ(history.row(0).results, nullptr);
    EXPECT_EQ(history.row(0).description, "second");
}

}  // namespace
}  // namespace veskoudc
