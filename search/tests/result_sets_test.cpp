// The integer and bit lists that carry search results, and the set operations on them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "search/bit_list.h"
#include "search/int_list.h"

namespace veskoudc {
namespace {

std::vector<std::int32_t> itemsOf(const TIntList& list) {
    std::vector<std::int32_t> items;
    for (std::int32_t i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
    return items;
}

TIntList listOf(const std::vector<std::int32_t>& items) {
    TIntList list;
    for (std::int32_t v : items) list.Add(v);
    return list;
}

// A bit list holding these MFNs, made by setting their bits (its size is the highest).
TBitList bitsOf(const std::vector<std::int32_t>& mfns, std::int32_t step = 16) {
    TBitList bits(step);
    for (std::int32_t mfn : mfns) bits.SetBit(mfn - 1, true);
    return bits;
}

std::vector<std::int32_t> mfnsOf(const TBitList& bits) {
    TIntList ints;
    BitsToMfns(bits, ints);
    return itemsOf(ints);
}

TEST(IntList, GrowsByItsStepAndKeepsItsCount) {
    TIntList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 1000);
    EXPECT_EQ(list.Step(), 1000);
    for (std::int32_t i = 1; i <= 1000; ++i) ASSERT_EQ(list.Add(i * 3), 0);
    EXPECT_EQ(list.Capacity(), 1000);
    EXPECT_EQ(list.Add(7), 0);  // the 1001st
    EXPECT_EQ(list.Capacity(), 2000);
    EXPECT_EQ(list.Count(), 1001);
    EXPECT_EQ(list.Get(0), 3);
    EXPECT_EQ(list.Get(999), 3000);
    EXPECT_EQ(list.Get(1000), 7);
    EXPECT_EQ(list.Get(-1), -1);
    EXPECT_EQ(list.Get(1001), -1);  // Get(count)
}

TEST(IntList, SetCountSetCapacityAndClear) {
    TIntList list = listOf({5, 6, 7});
    list.SetCount(-1);
    EXPECT_EQ(itemsOf(list), (std::vector<std::int32_t>{5, 6, 7}));
    list.SetCount(1);
    list.SetCount(3);  // the items come back as zeros, not as they were
    EXPECT_EQ(itemsOf(list), (std::vector<std::int32_t>{5, 0, 0}));
    list.SetCount(2500);
    EXPECT_EQ(list.Capacity(), 2500);
    EXPECT_EQ(list.Get(2499), 0);
    list.SetCapacity(2000);  // below the count: refused
    EXPECT_EQ(list.Capacity(), 2500);
    list.SetCount(2);
    list.SetCapacity(2);
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(list.Add(9), 0);  // full: grows by the step
    EXPECT_EQ(list.Capacity(), 1002);
    EXPECT_EQ(itemsOf(list), (std::vector<std::int32_t>{5, 0, 9}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Add(4), 0);
    EXPECT_EQ(list.Capacity(), 1000);
    EXPECT_EQ(itemsOf(list), std::vector<std::int32_t>{4});
}

TEST(BitList, StepsSizesAndTheOrderOfBitsInAByte) {
    struct Step {
        std::int32_t asked, step;
    };
    const Step steps[] = {{0, 40008}, {-5, 40008}, {40000, 40008}, {100000, 100008}, {7, 8}, {8, 16}};
    for (Step s : steps) {
        TBitList bits(s.asked);
        EXPECT_EQ(bits.Step(), s.step) << s.asked;
        EXPECT_EQ(bits.Capacity(), s.step) << s.asked;
        EXPECT_EQ(bits.Size(), 0) << s.asked;
    }

    TBitList bits(40000);
    bits.SetBit(99, true);
    EXPECT_EQ(bits.Size(), 100);
    EXPECT_EQ(bits.Test(99), 1);
    EXPECT_EQ(bits.Test(100), 0);
    EXPECT_EQ(bits.Test(-1), 0);
    bits.SetBit(-3, true);
    EXPECT_EQ(bits.Size(), 100);

    // Most significant bit first: bit 0 is 0x80 of byte 0, bit 9 is 0x40 of byte 1.
    TBitList order(8);
    order.SetBit(0, true);
    order.SetBit(9, true);
    order.SetBit(15, true);
    EXPECT_EQ(order.Bytes()[0], 0x80);
    EXPECT_EQ(order.Bytes()[1], 0x41);
    order.SetBit(15, false);
    EXPECT_EQ(order.Bytes()[1], 0x40);
    EXPECT_EQ(order.Size(), 16);

    // Growing past the capacity: step x (n / step + 1), the bits kept.
    order.SetSize(40);
    EXPECT_EQ(order.Capacity(), 48);
    EXPECT_EQ(order.Size(), 40);
    EXPECT_EQ(mfnsOf(order), (std::vector<std::int32_t>{1, 10}));
    // Cutting keeps the capacity and drops the bits cut away for good.
    order.SetSize(9);
    EXPECT_EQ(order.Capacity(), 48);
    EXPECT_EQ(order.Test(9), 0);
    order.SetSize(16);
    EXPECT_EQ(order.Test(9), 0);
    EXPECT_EQ(mfnsOf(order), std::vector<std::int32_t>{1});
}

TEST(BitList, AssignCopiesSizeAndBits) {
    TBitList from = bitsOf({2, 30});
    TBitList to = bitsOf({1, 5, 60});
    to.Assign(from);
    EXPECT_EQ(to.Size(), 30);
    EXPECT_EQ(mfnsOf(to), (std::vector<std::int32_t>{2, 30}));
}

// Each row combines a and b (given as MFNs; a size above the highest MFN when stated) and
// checks both operands' sets and sizes afterwards.
TEST(SetOperations, CombineByteByByteAndSetTheSizes) {
    using Op = std::function<void(TBitList&, TBitList&)>;
    const Op orOp = BitsOr, andOp = BitsAnd, andNotOp = BitsAndNot;
    struct Row {
        const char* name;
        Op op;
        std::vector<std::int32_t> a, b;
        std::int32_t aSize, bSize;  // -1: the highest MFN
        std::vector<std::int32_t> result;
        std::int32_t resultSize, bSizeAfter;
    };
    const Row rows[] = {
        {"OR into an empty list copies", orOp, {}, {3, 7}, -1, -1, {3, 7}, 7, 7},
        {"OR with an empty list changes nothing", orOp, {3, 7}, {}, -1, -1, {3, 7}, 7, 0},
        {"OR grows the smaller first operand", orOp, {5}, {3, 20}, -1, -1, {3, 5, 20}, 20, 20},
        {"OR grows the smaller second operand", orOp, {3, 20}, {5}, -1, -1, {3, 5, 20}, 20, 20},
        {"OR across byte edges", orOp, {8}, {9, 16, 17}, -1, -1, {8, 9, 16, 17}, 17, 17},
        {"AND keeps the smaller size", andOp, {3, 7}, {7, 9}, -1, -1, {7}, 7, 7},
        {"AND cuts the larger first operand", andOp, {3, 9, 20}, {9}, -1, -1, {9}, 9, 9},
        {"AND of equal sizes", andOp, {1, 8, 16}, {8, 9, 16}, -1, -1, {8, 16}, 16, 16},
        {"AND with an empty list empties", andOp, {3, 7}, {}, -1, -1, {}, 0, 0},
        {"AND after a cut second operand", andOp, {2, 11}, {2, 11, 12}, -1, 10, {2}, 10, 10},
        {"AND NOT", andNotOp, {3, 7, 12}, {7}, -1, -1, {3, 12}, 12, 12},
        {"AND NOT cuts the larger second operand", andNotOp, {3}, {3, 50}, -1, -1, {}, 3, 3},
        {"AND NOT of nothing", andNotOp, {3, 9}, {}, -1, -1, {3, 9}, 9, 9},
        {"AND NOT from an empty list", andNotOp, {}, {4}, -1, -1, {}, 0, 0},
        {"AND NOT across byte edges", andNotOp, {7, 8, 9, 16, 17}, {8, 17}, -1, -1, {7, 9, 16}, 17, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each operand keeping its few bits as places, or made to take a store.
        for (int stores = 0; stores < 4; ++stores) {
            SCOPED_TRACE("stores " + std::to_string(stores));
            TBitList a = bitsOf(row.a), b = bitsOf(row.b);
            if (stores & 1) a.Bytes();
            if (stores & 2) b.Bytes();
            if (row.aSize >= 0) a.SetSize(row.aSize);
            if (row.bSize >= 0) b.SetSize(row.bSize);
            row.op(a, b);
            EXPECT_EQ(mfnsOf(a), row.result);
            EXPECT_EQ(a.Size(), row.resultSize);
            EXPECT_EQ(b.Size(), row.bSizeAfter);
        }
    }
}

// A list keeps the places of its bits until it has more than kFewBits of them, and then
// takes a store; bits set out of order, set twice or cleared read the same either way.
TEST(BitList, FewBitsAsPlacesThenAStore) {
    TBitList bits(16);
    std::set<std::int32_t> model;
    auto expectSame = [&] {
        const std::vector<std::int32_t> want(model.begin(), model.end());
        std::vector<std::int32_t> got = mfnsOf(bits);
        for (std::int32_t& mfn : got) --mfn;  // back to bit places
        EXPECT_EQ(got, want);
        EXPECT_EQ(bits.Count(), static_cast<std::int64_t>(model.size()));
        for (std::int32_t i = 0; i < bits.Size(); i += 7) EXPECT_EQ(bits.Test(i), model.count(i) ? 1 : 0) << i;
    };
    const std::int32_t many = 3 * static_cast<std::int32_t>(TBitList::kFewBits);
    for (std::int32_t i : {40, 3, 40, 17, 3, 900}) {
        bits.SetBit(i, true);
        model.insert(i);
    }
    bits.SetBit(17, false);
    model.erase(17);
    EXPECT_FALSE(bits.HasStore());
    EXPECT_EQ(bits.Size(), 901);
    expectSame();
    bits.SetSize(41);  // cut: 900 goes
    model.erase(900);
    expectSame();
    for (std::int32_t i = many; i > 0; i -= 2) {
        bits.SetBit(i, true);
        model.insert(i);
    }
    EXPECT_TRUE(bits.HasStore());
    EXPECT_EQ(bits.Size(), many + 1);
    expectSame();
}

TEST(SetOperations, MfnsToBitsAndBackSortAndDropRepeats) {
    TIntList ints = listOf({12, 3, 3, 7, 0, -5, 9});
    TBitList bits(16);
    bits.SetBit(40, true);  // what the list held before is gone
    MfnsToBits(ints, bits);
    EXPECT_EQ(bits.Size(), 12);
    TIntList back = listOf({99});
    BitsToMfns(bits, back);
    EXPECT_EQ(itemsOf(back), (std::vector<std::int32_t>{3, 7, 9, 12}));

    // Wide gaps: a set of a few MFNs among a million.
    TIntList sparse = listOf({1000000, 1, 500000});
    TBitList wide(100000);
    MfnsToBits(sparse, wide);
    EXPECT_EQ(wide.Size(), 1000000);
    EXPECT_EQ(wide.Capacity(), 100008 * 10);
    EXPECT_EQ(mfnsOf(wide), (std::vector<std::int32_t>{1, 500000, 1000000}));
}

// The count and a page of a result read from its bits, against listing them all, from
// places and from a store: pages that begin and end inside a byte, across whole words of
// clear bits, and past the end.
TEST(SetOperations, CountAndPagesOfSetBits) {
    const std::vector<std::int32_t> mfns = {1, 2, 8, 9, 64, 65, 66, 200, 777, 778, 100000, 999999};
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "store" : "places");
        TBitList bits(1000);
        MfnsToBits(listOf(mfns), bits);
        if (store) bits.Bytes();  // a list's bytes asked for make its store
        EXPECT_EQ(bits.HasStore(), store);
        EXPECT_EQ(bits.Count(), static_cast<std::int64_t>(mfns.size()));
        for (std::int32_t first = 0; first <= static_cast<std::int32_t>(mfns.size()) + 1; ++first) {
            for (std::int32_t count : {0, 1, 3, 50}) {
                SCOPED_TRACE(testing::Message() << "first " << first << ", count " << count);
                std::vector<std::int32_t> expected;
                for (std::size_t i = static_cast<std::size_t>(first); i < mfns.size() && expected.size() < static_cast<std::size_t>(count); ++i)
                    expected.push_back(mfns[i]);
                EXPECT_EQ(BitsMfnPage(bits, first, count), expected);
            }
        }
    }
    TBitList none(1000);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(BitsMfnPage(none, 0, 10).empty());
}

// A store made ready to hold a bit keeps the size and the bits it had.
TEST(BitList, ReserveGrowsTheStoreOnly) {
    TBitList bits(16);
    bits.SetBit(5, true);
    bits.Reserve(1000);
    EXPECT_EQ(bits.Size(), 6);
    EXPECT_GT(bits.Capacity(), 1000);
    EXPECT_EQ(mfnsOf(bits), (std::vector<std::int32_t>{6}));
    bits.Bytes()[999 / 8] |= 0x80u >> (999 % 8);
    bits.SetBit(999, true);
    EXPECT_EQ(bits.Size(), 1000);
    EXPECT_EQ(mfnsOf(bits), (std::vector<std::int32_t>{6, 1000}));
}

}  // namespace
}  // namespace veskoudc
