// The inverted file builder: what it writes, checked byte by byte against the layout
// tables, and read back through the reader; and the find-then-walk contract over trees
// of several orders, checked against a model computed from the sorted term list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "codepage.h"
#include "inverted_file_builder.h"
#include "inverted_file_lock.h"
#include "term_reader.h"
#include "test_database.h"

namespace vesko::test {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::int64_t le(const std::string& s, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s.at(at + static_cast<std::size_t>(i)));
    if (width == 2) return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

void build(const std::string& path, const std::vector<std::pair<std::string, Posting>>& entries,
           const InvertedFileOptions& options = {}) {
    InvertedFileBuilder builder(options);
    std::string error;
    for (const auto& [term, posting] : entries) ASSERT_TRUE(builder.add(term, posting, &error)) << error;
    ASSERT_TRUE(builder.write(path, &error)) << error;
}

class InvertedFileBuilderTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string db = dir.path("db");
};

TEST_F(InvertedFileBuilderTest, WritesTheLayoutOfTheTables) {
    build(db, {{"ab", {259, 200, 1, 5}}, {"AB", {258, 200, 1, 5}}, {"LONGER TERM", {1, 2, 3, 4}}},
          {3, 2, INT32_MAX, false});
    std::string cnt = fileBytes(db + ".cnt");
    ASSERT_EQ(cnt.size(), 52u);
    EXPECT_EQ(le(cnt, 2, 2), 3);    // short order
    EXPECT_EQ(le(cnt, 12, 4), -1);  // root: leaf 1
    EXPECT_EQ(le(cnt, 26 + 2, 2), 2);
    EXPECT_EQ(le(cnt, 26 + 12, 4), -1);
    EXPECT_EQ(fileBytes(db + ".n01").size(), 0u);

    std::string l01 = fileBytes(db + ".l01");
    ASSERT_EQ(l01.size(), 12u + 6 * 18);  // one leaf of order 3
    EXPECT_EQ(le(l01, 4, 2), 1);          // entries in use
    EXPECT_EQ(le(l01, 8, 4), 0);          // no next leaf
    EXPECT_EQ(l01.substr(12, 10), "AB        ");
    EXPECT_EQ(le(l01, 22, 4), 1);  // block
    EXPECT_EQ(le(l01, 26, 4), 0);  // position

    std::string l02 = fileBytes(db + ".l02");
    ASSERT_EQ(l02.size(), 12u + 4 * 38);
    EXPECT_EQ(l02.substr(12, 30), "LONGER TERM" + std::string(19, ' '));
    // The second term's segment follows the first's 20-byte header and 2 postings: 9 words.
    EXPECT_EQ(le(l02, 42, 4), 1);
    EXPECT_EQ(le(l02, 46, 4), 9);

    std::string ifp = fileBytes(db + ".ifp");
    ASSERT_EQ(ifp.size(), 512u);
    EXPECT_EQ(le(ifp, 4, 4), 0);   // next block
    EXPECT_EQ(le(ifp, 12, 4), 2);  // total
    EXPECT_EQ(le(ifp, 16, 4), 2);  // in this segment
    EXPECT_EQ(ifp.substr(24, 16), std::string("\x00\x01\x02\x00\xC8\x01\x00\x05\x00\x01\x03\x00\xC8\x01\x00\x05", 16));
    EXPECT_EQ(le(ifp, 4 + 36 + 8, 4), 1);  // the second term's total
}

// Leaves and nodes are B-tree full: every one but the root holds order to 2 x order
// entries; the leaves chain in order.
TEST_F(InvertedFileBuilderTest, TreesAreFilledAsBTrees) {
    std::vector<std::pair<std::string, Posting>> entries;
    for (int i = 0; i < 123; ++i) entries.push_back({"T" + std::to_string(1000 + i), {i + 1, 1, 1, 1}});
    build(db, entries, {2, 1, INT32_MAX, false});
    std::string cnt = fileBytes(db + ".cnt"), n01 = fileBytes(db + ".n01"), l01 = fileBytes(db + ".l01");
    const std::size_t leafSize = 12 + 4 * 18, nodeSize = 8 + 4 * 14;
    ASSERT_EQ(l01.size() % leafSize, 0u);
    std::size_t leaves = l01.size() / leafSize, total = 0;
    for (std::size_t i = 0; i < leaves; ++i) {
        std::int64_t used = le(l01, i * leafSize + 4, 2);
        EXPECT_GE(used, 2);
        EXPECT_LE(used, 4);
        total += static_cast<std::size_t>(used);
        EXPECT_EQ(le(l01, i * leafSize + 8, 4), i + 1 < leaves ? static_cast<std::int64_t>(i + 2) : 0);
    }
    EXPECT_EQ(total, 123u);
    std::size_t nodes = n01.size() / nodeSize;
    ASSERT_GT(nodes, 1u);
    EXPECT_EQ(le(cnt, 12, 4), static_cast<std::int64_t>(nodes));  // the root is written last
    for (std::size_t i = 0; i + 1 < nodes; ++i) {
        EXPECT_GE(le(n01, i * nodeSize + 4, 2), 2);
        EXPECT_LE(le(n01, i * nodeSize + 4, 2), 4);
    }
}

TEST_F(InvertedFileBuilderTest, RefusesWhatAPostingOrTermCannotHold) {
    InvertedFileBuilder builder;
    std::string error;
    struct { std::string term; Posting posting; bool ok; } rows[] = {
        {"T", {16777215, 65535, 255, 65535}, true},
        {"T", {16777216, 1, 1, 1}, false},
        {"T", {0, 1, 1, 1}, false},
        {"T", {1, 65536, 1, 1}, false},
        {"T", {1, 1, 256, 1}, false},
        {"T", {1, 1, 1, 65536}, false},
        {"T", {1, -1, 1, 1}, false},
        {std::string(30, 'X'), {1, 1, 1, 1}, true},
        {std::string(31, 'X'), {1, 1, 1, 1}, false},
        {std::string(30, 'X') + "   ", {1, 1, 1, 1}, true},  // trailing blanks do not count
        {"   ", {1, 1, 1, 1}, false},
        {"", {1, 1, 1, 1}, false},
        {std::string("A\0B", 3), {1, 1, 1, 1}, false},
    };
    for (const auto& row : rows) {
        error.clear();
        EXPECT_EQ(builder.add(row.term, row.posting, &error), row.ok) << row.term << " " << row.posting.mfn;
        EXPECT_EQ(error.empty(), row.ok);
    }
    InvertedFileBuilder badOrder({19, 7, 10, false});
    EXPECT_FALSE(badOrder.write(db, &error));
    InvertedFileBuilder badLongOrder({18, 8, 10, false});
    EXPECT_FALSE(badLongOrder.write(db, &error));
}

// The terms and postings that sortTerms() gives (as a deep check reads them), and those
// added after it joining them in order.
TEST_F(InvertedFileBuilderTest, SortedTermsTakePostingsAddedAfterSorting) {
    InvertedFileBuilder builder;
    std::string error;
    auto packed = [](std::uint64_t mfn, std::uint64_t tag) { return mfn << 40 | tag << 24 | 1u << 16 | 1u; };
    ASSERT_TRUE(builder.add("b", {7, 2, 1, 1}, &error));
    ASSERT_TRUE(builder.add("A", {9, 2, 1, 1}, &error));
    ASSERT_TRUE(builder.add("b", {3, 2, 1, 1}, &error));
    std::vector<std::string_view> terms;
    ASSERT_TRUE(builder.sortTerms(&terms, &error));
    EXPECT_EQ(terms, (std::vector<std::string_view>{"A", "B"}));
    EXPECT_EQ(std::vector<std::uint64_t>(builder.postingsOf("B").begin(), builder.postingsOf("B").end()),
              (std::vector<std::uint64_t>{packed(3, 2), packed(7, 2)}));
    EXPECT_TRUE(builder.postingsOf("C").empty());
    ASSERT_TRUE(builder.add("B", {5, 2, 1, 1}, &error));
    ASSERT_TRUE(builder.add("B", {7, 2, 1, 1}, &error));  // again
    ASSERT_TRUE(builder.add("AA", {1, 3, 1, 1}, &error));
    ASSERT_TRUE(builder.sortTerms(&terms, &error));
    EXPECT_EQ(terms, (std::vector<std::string_view>{"A", "AA", "B"}));
    EXPECT_EQ(std::vector<std::uint64_t>(builder.postingsOf("B").begin(), builder.postingsOf("B").end()),
              (std::vector<std::uint64_t>{packed(3, 2), packed(5, 2), packed(7, 2)}));
    EXPECT_EQ(builder.postingCount(), 5u);
}

TEST_F(InvertedFileBuilderTest, TermsAreUpperCasedByTheUcdosRules) {
    std::string lower, upper;
    ASSERT_TRUE(utf8ToDos("ключ ёж", &lower));
    ASSERT_TRUE(utf8ToDos("КЛЮЧ ЁЖ", &upper));
    build(db, {{lower, {1, 1, 1, 1}}});
    TermHandle* h = isisinitterm(db.c_str());
    ASSERT_NE(h, nullptr);
    char key[VESKO_TERM_SIZE] = {};
    std::strcpy(key, lower.c_str());
    EXPECT_EQ(isisfind(h, key), 0);
    EXPECT_EQ(std::string(key), upper);
    isiscloseterm(h);
}

// Postings in ascending order, duplicates stored once, a chain of small segments with
// empty ones between them, over many blocks.
TEST_F(InvertedFileBuilderTest, PostingsComeBackInOrderOverSegmentChains) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        std::vector<std::pair<std::string, Posting>> entries;
        for (int mfn = 300; mfn >= 1; --mfn) entries.push_back({"MANY", {mfn, mfn % 7, 1 + mfn % 3, mfn}});
        entries.push_back({"MANY", {5, 5, 3, 5}});  // again
        entries.push_back({"FEW", {9, 1, 1, 1}});
        build(db, entries, {5, 5, 4, empty});
        TermHandle* h = isisinitterm(db.c_str());
        ASSERT_NE(h, nullptr);
        char key[VESKO_TERM_SIZE] = "MANY";
        ASSERT_EQ(isisfind(h, key), 0);
        ASSERT_EQ(isisnposts(h), 300);
        for (int mfn = 1; mfn <= 300; ++mfn) {
            ASSERT_EQ(isisnxtpost(h), 0) << mfn;
            ASSERT_EQ(isisposting(h, 1), mfn);
            ASSERT_EQ(isisposting(h, 2), mfn % 7);
            ASSERT_EQ(isisposting(h, 3), 1 + mfn % 3);
            ASSERT_EQ(isisposting(h, 4), mfn);
        }
        EXPECT_EQ(isisnxtpost(h), -1);
        std::strcpy(key, "FEW");
        ASSERT_EQ(isisfind(h, key), 0);
        EXPECT_EQ(isisnposts(h), 1);
        EXPECT_EQ(isisnxtpost(h), 0);
        EXPECT_EQ(isisposting(h, 1), 9);
        isiscloseterm(h);
    }
}

// --- find-then-walk against a model ------------------------------------------------

std::string padded30(const std::string& term) {
    std::string k = term.substr(0, 30);
    k.resize(30, ' ');
    return k;
}

// The dictionary order of the walk: a long term sorts by its first ten characters and
// before a short term equal to them.
std::string walkKey(const std::string& term) {
    if (term.size() <= 10) return padded30(term).substr(0, 10) + '\x01';
    return padded30(term).substr(0, 10) + '\x00' + padded30(term);
}

struct Expected {
    int result;
    std::vector<std::string> terms;  // the found term, then the walk, then ""
};

// dictionary sorted in walk order.
Expected model(const std::vector<std::string>& walkOrder, std::string key) {
    upperDos(key.data(), key.size());
    const std::string sought = padded30(key);
    const std::string* found = nullptr;
    for (const std::string& t : walkOrder)
        if (padded30(t) >= sought && (!found || padded30(t) < padded30(*found))) found = &t;
    if (!found) return {1, {""}};
    Expected e{padded30(*found) == sought ? 0 : 1, {*found}};
    for (const std::string& t : walkOrder)
        if (padded30(t) > padded30(*found)) e.terms.push_back(t);
    e.terms.push_back("");
    return e;
}

// Short terms over a small alphabet, and many long terms that begin with a short term
// (padded with blanks to ten when shorter), so that the tie rule is met everywhere.
std::vector<std::string> richDictionary() {
    std::mt19937 random(7);
    auto word = [&](int length) {
        std::string w;
        for (int i = 0; i < length; ++i) w += "ABC"[random() % 3];
        return w;
    };
    std::vector<std::string> terms;
    for (int i = 0; i < 60; ++i) terms.push_back(word(10));
    for (int i = 0; i < 40; ++i) terms.push_back(word(1 + static_cast<int>(random() % 9)));
    std::vector<std::string> shorts = terms;
    for (int i = 0; i < 160; ++i) {
        std::string base = shorts[random() % shorts.size()];
        base.resize(10, ' ');
        terms.push_back(base + word(1 + static_cast<int>(random() % 20)));
    }
    for (int i = 0; i < 20; ++i) terms.push_back(word(11 + static_cast<int>(random() % 20)));
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    return terms;
}

TEST_F(InvertedFileBuilderTest, FindThenWalkGivesExactlyTheTermsAboveTheFoundOneInDictionaryOrder) {
    const std::vector<std::string> dictionary = richDictionary();
    // Keys: every term, and keys between terms (one character more or less, the first
    // ten characters with a character below and above the alphabet), lower-cased too.
    std::vector<std::string> keys{"", "Z", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"};
    for (const std::string& t : dictionary) {
        keys.push_back(t);
        if (t.size() < 30) keys.push_back(t + "B");
        std::string less = t;
        less.back() = static_cast<char>(less.back() - 1);
        keys.push_back(less);
        keys.push_back(t.substr(0, 10) + "0");
        keys.push_back(t.substr(0, 10) + "D");
    }
    for (std::size_t i = 0; i < keys.size(); i += 9) {
        std::string lower = keys[i];
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keys.push_back(lower);
    }
    std::vector<std::string> walkOrder = dictionary;
    std::sort(walkOrder.begin(), walkOrder.end(),
              [](const std::string& a, const std::string& b) { return walkKey(a) < walkKey(b); });
    std::vector<Expected> expectations;
    for (const std::string& k : keys) expectations.push_back(model(walkOrder, k));

    struct { int shortOrder, longOrder; } orders[] = {{1, 1}, {2, 3}, {3, 1}, {5, 5}, {18, 7}};
    for (const auto& order : orders) {
        SCOPED_TRACE(std::to_string(order.shortOrder) + "/" + std::to_string(order.longOrder));
        std::vector<std::pair<std::string, Posting>> entries;
        for (std::size_t i = 0; i < dictionary.size(); ++i)
            entries.push_back({dictionary[i], {static_cast<std::int64_t>(i + 1), 1, 1, 1}});
        build(db, entries, {order.shortOrder, order.longOrder, INT32_MAX, false});
        TermHandle* h = isisinitterm(db.c_str());
        ASSERT_NE(h, nullptr);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string& k = keys[i];
            const Expected& expected = expectations[i];
            char key[64] = {};
            std::strcpy(key, k.c_str());
            int result = isisfind(h, key);
            std::vector<std::string> walk{key};
            bool postingsMatch = true;
            while (key[0] && walk.size() <= dictionary.size() + 1) {
                // The first terms' one posting: the term's place in the sorted list.
                if (walk.size() <= 3) {
                    auto at = std::find(dictionary.begin(), dictionary.end(), std::string(key));
                    postingsMatch &= isisnxtpost(h) == 0 && isisposting(h, 1) == at - dictionary.begin() + 1;
                }
                ASSERT_EQ(isisnxtterm(h, key), 0);
                walk.push_back(key);
            }
            ASSERT_EQ(result, expected.result) << "key \"" << k << "\"";
            ASSERT_EQ(walk, expected.terms) << "key \"" << k << "\"";
            ASSERT_TRUE(postingsMatch) << "key \"" << k << "\"";
        }
        isiscloseterm(h);
    }
}

// --- rebuilding beside readers -------------------------------------------------------

TEST_F(InvertedFileBuilderTest, ARebuildLeavesOpenHandlesOnTheOldFiles) {
    build(db, {{"OLD", {1, 1, 1, 1}}});
    TermHandle* before = isisinitterm(db.c_str());
    ASSERT_NE(before, nullptr);
    build(db, {{"NEW", {2, 1, 1, 1}}, {"NEWER TERM THAN TEN", {3, 1, 1, 1}}});
    TermHandle* after = isisinitterm(db.c_str());
    ASSERT_NE(after, nullptr);
    char key[VESKO_TERM_SIZE] = "";
    EXPECT_EQ(isisfind(before, key), 1);
    EXPECT_STREQ(key, "OLD");
    EXPECT_EQ(isisnxtpost(before), 0);
    EXPECT_EQ(isisposting(before, 1), 1);
    key[0] = '\0';
    EXPECT_EQ(isisfind(after, key), 1);
    EXPECT_STREQ(key, "NEW");
    EXPECT_EQ(isisnxtpost(after), 0);
    EXPECT_EQ(isisposting(after, 1), 2);
    isiscloseterm(before);
    isiscloseterm(after);
    for (const char* ext : {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"})
        EXPECT_FALSE(std::filesystem::exists(db + ext + std::string(".new"))) << ext;
}

// While a rebuild holds the .cnt file's exclusive lock, opening waits, and then opens the
// new files.
TEST_F(InvertedFileBuilderTest, OpeningWaitsForTheSwap) {
    build(db, {{"OLD", {1, 1, 1, 1}}});
    std::unique_ptr<ByteRangeLock> lock;
    int fd = openLockedControlFile(db + ".cnt", ByteRangeLock::Kind::Exclusive, &lock);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(lock->held());
    std::atomic<bool> opened{false};
    std::string first;
    std::thread reader([&] {
        TermHandle* h = isisinitterm(db.c_str());
        opened = true;
        char key[VESKO_TERM_SIZE] = "";
        if (h) isisfind(h, key);
        first = key;
        isiscloseterm(h);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(opened.load());
    // Swap in new files by hand while holding the lock, as the builder does.
    std::string other = dir.path("other");
    build(other, {{"NEW", {2, 1, 1, 1}}});
    for (const char* ext : {".n01", ".l01", ".n02", ".l02", ".ifp", ".cnt"})
        std::filesystem::rename(other + ext, db + ext);
    lock.reset();
    reader.join();
    ::close(fd);
    EXPECT_TRUE(opened.load());
    EXPECT_EQ(first, "NEW");
}

}  // namespace
}  // namespace vesko::test
