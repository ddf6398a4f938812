// The dictionary and postings readers on inverted files laid out by hand.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "inverted_fixture.h"
#include "term_reader.h"
#include "test_database.h"
#include "vesko32.h"

namespace vesko::test {
namespace {

const std::string kLong30 = "ABCDEFGHIKLMNOPQRSTUVWXYZ01234";

// The example dictionary: short terms 'ABC', 'ABCDEFGHIJ'; long terms 'ABCDEFGHIJK',
// 'ABCDEFGHIK' and a 30-byte one, each with one posting (MFN = its place in the file).
HandInvertedFile exampleFile() {
    HandInvertedFile f(2, 2);
    f.setRoot(1, -f.leaf(1, 0, {{"ABC", 1, 0}, {"ABCDEFGHIJ", 1, 7}}));
    f.setRoot(2, -f.leaf(2, 0, {{"ABCDEFGHIJK", 1, 14}, {"ABCDEFGHIK", 1, 21}, {kLong30, 1, 28}}));
    for (int i = 0; i < 5; ++i) f.segment(1, 7 * i, 0, 0, 1, 1, {HandInvertedFile::posting(i + 1, 10, 1, 1)});
    return f;
}

struct Handle {
    TermHandle* h;
    explicit Handle(const std::string& path) : h(isisinitterm(path.c_str())) {}
    ~Handle() { isiscloseterm(h); }
};

// isisfind from key, then isisnxtterm until the empty text: the found key first.
std::vector<std::string> findAndWalk(TermHandle* h, const std::string& from, int* result) {
    char key[64] = {};
    std::strcpy(key, from.c_str());
    *result = isisfind(h, key);
    std::vector<std::string> terms{key};
    for (int guard = 0; key[0] && guard < 1000; ++guard) {
        EXPECT_EQ(isisnxtterm(h, key), 0);
        terms.push_back(key);
    }
    return terms;
}

class TermReaderTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string db = dir.path("db");
};

TEST_F(TermReaderTest, WalkFromAShortTermPutsLongTermsBeginningWithAShortTermBeforeIt) {
    exampleFile().save(db);
    Handle t(db);
    ASSERT_NE(t.h, nullptr);
    int result;
    EXPECT_EQ(findAndWalk(t.h, "ABC", &result),
              (std::vector<std::string>{"ABC", "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIK", kLong30, ""}));
    EXPECT_EQ(result, 0);
    char key[VESKO_TERM_SIZE] = "x";
    EXPECT_EQ(isisnxtterm(t.h, key), 0);  // after the end it stays at the end
    EXPECT_STREQ(key, "");
}

TEST_F(TermReaderTest, FindGivesTheKeyOrTheSmallestTermAboveItAndTheWalkGoesOnFromThere) {
    exampleFile().save(db);
    Handle t(db);
    ASSERT_NE(t.h, nullptr);
    struct { std::string key; int result; std::vector<std::string> walk; } rows[] = {
        {"abc", 0, {"ABC", "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIK", kLong30, ""}},  // upper-cased
        {"", 1, {"ABC", "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIK", kLong30, ""}},
        {"AB", 1, {"ABC", "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIK", kLong30, ""}},
        {"ABC   ", 0, {"ABC", "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIK", kLong30, ""}},  // padding blanks
        {"ABCD", 1, {"ABCDEFGHIJ", "ABCDEFGHIJK", "ABCDEFGHIK", kLong30, ""}},
        // Ten characters: the short tree; the long terms that begin with them follow.
        {"ABCDEFGHIJ", 0, {"ABCDEFGHIJ", "ABCDEFGHIJK", "ABCDEFGHIK", kLong30, ""}},
        // Eleven: the long tree; the short term below it is never walked to.
        {"ABCDEFGHIJK", 0, {"ABCDEFGHIJK", "ABCDEFGHIK", kLong30, ""}},
        {"abcdefghijk", 0, {"ABCDEFGHIJK", "ABCDEFGHIK", kLong30, ""}},
        {"ABCDEFGHIJA", 1, {"ABCDEFGHIJK", "ABCDEFGHIK", kLong30, ""}},
        // Above every long term that begins with the short term: the short term is below
        // the key, so neither it nor a term before it is found.
        {"ABCDEFGHIJZ", 1, {"ABCDEFGHIK", kLong30, ""}},
        {"ABCDEFGHIK", 0, {"ABCDEFGHIK", kLong30, ""}},
        // Longer than 30: its first 30 characters count.
        {kLong30 + "56789", 0, {kLong30, ""}},
        {"ZZZ", 1, {""}},
    };
    for (const auto& row : rows) {
        int result;
        EXPECT_EQ(findAndWalk(t.h, row.key, &result), row.walk) << row.key;
        EXPECT_EQ(result, row.result) << row.key;
    }
}

TEST_F(TermReaderTest, EmptyTreesAndSingleLeaves) {
    HandInvertedFile none(5, 5);
    none.save(db);
    {
        Handle t(db);
        ASSERT_NE(t.h, nullptr);
        int result;
        EXPECT_EQ(findAndWalk(t.h, "A", &result), std::vector<std::string>{""});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(isisnposts(t.h), -1);
        EXPECT_EQ(isisnxtpost(t.h), -1);
    }
    HandInvertedFile longOnly(5, 5);
    longOnly.setRoot(2, -longOnly.leaf(2, 0, {{"LONGER THAN TEN", 1, 0}}));
    longOnly.segment(1, 0, 0, 0, 1, 1, {HandInvertedFile::posting(1, 1, 1, 1)});
    longOnly.save(db);
    Handle t(db);
    int result;
    EXPECT_EQ(findAndWalk(t.h, "", &result), (std::vector<std::string>{"LONGER THAN TEN", ""}));
    EXPECT_EQ(result, 1);
}

// Order 1: two entries a leaf. The root's second key equals a leaf's first key, so a find
// of that key descends one leaf too early and goes on along the leaf chain.
TEST_F(TermReaderTest, DeepTreeDescentFollowsTheLeafChain) {
    HandInvertedFile f(1, 1);
    int l1 = f.leaf(1, 2, {{"A", 1, 0}, {"B", 1, 0}});
    int l2 = f.leaf(1, 3, {{"C", 1, 0}, {"D", 1, 0}});
    int l3 = f.leaf(1, 0, {{"E", 1, 0}, {"F", 1, 0}});
    int n1 = f.node(1, {{"A", -l1}, {"C", -l2}});
    int n2 = f.node(1, {{"E", -l3}});
    f.setRoot(1, f.node(1, {{"A", n1}, {"E", n2}}));
    f.segment(1, 0, 0, 0, 0, 0, {});
    f.save(db);
    Handle t(db);
    ASSERT_NE(t.h, nullptr);
    for (const std::string key : {"A", "B", "C", "D", "E", "F"}) {
        int result;
        auto walk = findAndWalk(t.h, key, &result);
        EXPECT_EQ(result, 0) << key;
        EXPECT_EQ(walk.front(), key);
        EXPECT_EQ(walk.size(), static_cast<std::size_t>('F' - key[0] + 2)) << key;
    }
    int result;
    EXPECT_EQ(findAndWalk(t.h, "CC", &result), (std::vector<std::string>{"D", "E", "F", ""}));
    EXPECT_EQ(result, 1);
}

TEST_F(TermReaderTest, PostingsDecodeAndOnePosting) {
    HandInvertedFile f(5, 5);
    f.setRoot(1, -f.leaf(1, 0, {{"ONE", 1, 3}}));
    std::string example("\x00\x01\x02\x00\xC8\x01\x00\x05", 8);
    f.segment(1, 3, 0, 0, 1, 1, {example});
    f.save(db);
    Handle t(db);
    ASSERT_NE(t.h, nullptr);
    EXPECT_EQ(isisnxtpost(t.h), -1);  // no current term yet
    char key[VESKO_TERM_SIZE] = "one";
    ASSERT_EQ(isisfind(t.h, key), 0);
    EXPECT_EQ(isisposting(t.h, 1), 0);  // postings not read
    EXPECT_EQ(isisnposts(t.h), 1);
    EXPECT_EQ(isisposting(t.h, 1), 0);  // read, but no current posting yet
    EXPECT_EQ(isisnxtpost(t.h), 0);
    EXPECT_EQ(isisposting(t.h, 1), 258);
    EXPECT_EQ(isisposting(t.h, 2), 200);
    EXPECT_EQ(isisposting(t.h, 3), 1);
    EXPECT_EQ(isisposting(t.h, 4), 5);
    EXPECT_EQ(isisposting(t.h, 5), 0);
    EXPECT_EQ(isisposting(t.h, 0), 0);
    EXPECT_EQ(isisnxtpost(t.h), -1);
    EXPECT_EQ(isisnxtterm(t.h, key), 0);  // a walking step forgets the postings
    EXPECT_EQ(isisposting(t.h, 1), 0);
}

// One term over three segments: two postings; an empty segment (its total differs and is
// ignored); five postings of which the last two lie in the next block, past its 4 unread
// bytes. A second term whose first segment is empty.
HandInvertedFile chainFile() {
    using P = HandInvertedFile;
    HandInvertedFile f(5, 5);
    f.setRoot(1, -f.leaf(1, 0, {{"CHAIN", 1, 0}, {"EMPTYFIRST", 4, 0}}));
    f.segment(1, 0, 2, 10, 7, 2, {P::posting(1, 1, 1, 1), P::posting(2, 1, 1, 1)});
    f.segment(2, 10, 2, 115, 99, 0, {});
    f.segment(2, 115, 0, 0, 123, 5, {P::posting(3, 1, 1, 1), P::posting(4, 1, 1, 1), P::posting(5, 1, 1, 1)});
    f.putPostings(2 * 512, std::string(4, '\xFF') + P::posting(6, 1, 1, 1) + P::posting(7, 7, 2, 9));
    f.segment(4, 0, 4, 20, 1, 0, {});
    f.segment(4, 20, 0, 0, 0, 1, {P::posting(42, 1, 1, 1)});
    return f;
}

std::vector<int> readMfns(TermHandle* h, int* last) {
    std::vector<int> mfns;
    while ((*last = isisnxtpost(h)) == 0) mfns.push_back(isisposting(h, 1));
    return mfns;
}

TEST_F(TermReaderTest, SegmentChainsAndBlockBoundaries) {
    chainFile().save(db);
    Handle t(db);
    ASSERT_NE(t.h, nullptr);
    char key[VESKO_TERM_SIZE] = "CHAIN";
    ASSERT_EQ(isisfind(t.h, key), 0);
    EXPECT_EQ(isisnposts(t.h), 7);
    int last;
    EXPECT_EQ(readMfns(t.h, &last), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(last, -1);
    EXPECT_EQ(isisposting(t.h, 2), 7);
    EXPECT_EQ(isisposting(t.h, 3), 2);
    EXPECT_EQ(isisposting(t.h, 4), 9);
    ASSERT_EQ(isisnxtterm(t.h, key), 0);
    EXPECT_STREQ(key, "EMPTYFIRST");
    EXPECT_EQ(readMfns(t.h, &last), std::vector<int>{42});
    EXPECT_EQ(last, -1);
}

// Each row damages the example or the chain file; the reader must give a negative code
// (and its message), never crash, read outside a buffer or run on for ever.
// Keys compare as unsigned bytes, whichever byte decides: one of the first eight, one
// after them, the last of the key, or a byte of 128 or more. One tree at a time, of
// leaves of two keys under one node; every key is found, and a key cut short finds the
// first key not below it.
TEST_F(TermReaderTest, KeysOrderAsUnsignedBytesWhereverTheyDiffer) {
    const std::string base30 = "ABCDEFGHIKLMNOPQRSTUVWXYZ01234";
    auto differingAt = [&](int at, char byte) {
        std::string key = base30;
        key[static_cast<std::size_t>(at)] = byte;
        return key;
    };
    const std::vector<std::string> trees[2] = {
        {"AAAAAAAA", "AAAAAAAAA", "AAAAAAAAB", "AAAAAAAA\xC0", "AAAAAAAA\xC0\xC0", "AAAAAAAA\xFF", "AAAAAAAB", "\x7F",
         "\x80", "\xC0\xC1", std::string(9, '\xFF') + "\xFE", std::string(10, '\xFF')},
        {differingAt(29, '0'), base30, differingAt(29, '\xE0'), differingAt(22, '\xC0'), differingAt(21, '\x80'),
         differingAt(16, 'z'), differingAt(8, 'z'), differingAt(7, 'z'), "ABCDEFGHIKL", std::string(30, '\xFF')},
    };
    for (int tree = 1; tree <= 2; ++tree) {
        std::vector<std::string> keys = trees[tree - 1];
        const std::size_t width = tree == 1 ? 10 : 30;
        auto padded = [&](std::string key) { return key.append(width - key.size(), ' '); };
        auto below = [&](const std::string& a, const std::string& b) {
            const std::string x = padded(a), y = padded(b);
            return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
                return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
            });
        };
        std::sort(keys.begin(), keys.end(), below);
        SCOPED_TRACE("tree " + std::to_string(tree));
        HandInvertedFile f(8, 7);
        // Leaves numbered from 1 in order, each chained to the next.
        std::vector<NodeEntry> root;
        const int leaves = static_cast<int>(keys.size() + 1) / 2;
        for (int l = 0; l < leaves; ++l) {
            std::vector<LeafEntry> entries;
            for (std::size_t k = 2 * l; k < keys.size() && k < 2u * l + 2; ++k) entries.push_back({keys[k], 1, 0});
            f.leaf(tree, l + 1 < leaves ? l + 2 : 0, entries);
            root.push_back({keys[2 * l], -(l + 1)});
        }
        f.setRoot(tree, f.node(tree, root));
        f.segment(1, 0, 0, 0, 0, 0, {});
        f.save(db);
        TermReaderOptions options;
        options.upperCaseKey = false;
        options.quiet = true;
        int result;
        auto reader = TermReader::open(db, options, &result);
        ASSERT_NE(reader, nullptr);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            char key[VESKO_TERM_SIZE] = {};
            std::memcpy(key, keys[k].data(), keys[k].size());
            EXPECT_EQ(reader->find(key), 0) << k;
            EXPECT_EQ(std::string(key), keys[k]) << k;
            const std::string cut = keys[k].substr(0, keys[k].size() - 1);
            const std::string first = *std::lower_bound(keys.begin(), keys.end(), cut, below);
            std::memset(key, 0, sizeof key);
            std::memcpy(key, cut.data(), cut.size());
            EXPECT_EQ(reader->find(key), first == cut ? 0 : 1) << k;
            EXPECT_EQ(std::string(key), first) << k;
        }
    }
}

TEST_F(TermReaderTest, DamagedFilesGiveNegativeCodes) {
    using P = HandInvertedFile;
    struct Row {
        const char* what;
        std::function<void(HandInvertedFile&)> damage;
        const char* key;
        int findResult;      // expected isisfind result
        int postingsResult;  // expected first failing postings call result (0: not checked)
    };
    Row rows[] = {
        {"node with no entries", [](P& f) { f.setRoot(1, f.node(1, {{"A", -1}}, 0)); }, "ABC", -2, 0},
        {"node pointing to itself", [](P& f) { f.setRoot(1, f.node(1, {{"A", 1}})); }, "ABC", -2, 0},
        {"node with more entries than room", [](P& f) { f.setRoot(1, f.node(1, {{"A", -1}}, 5)); }, "ABC", -2, 0},
        {"node pointer 0", [](P& f) { f.setRoot(1, f.node(1, {{"A", 0}})); }, "ABC", -2, 0},
        {"root node beyond the file", [](P& f) { f.setRoot(1, 9); }, "ABC", -2, 0},
        {"root leaf beyond the file", [](P& f) { f.setRoot(2, -9); }, "ABCD", -4, 0},
        {"leaf keys not ascending",
         [](P& f) { f.setRoot(1, -f.leaf(1, 0, {{"B", 1, 0}, {"A", 1, 0}})); }, "A", -4, 0},
        {"leaf keys not ascending in their last byte",
         [](P& f) { f.setRoot(1, -f.leaf(1, 0, {{"ABCDEFGHIK", 1, 0}, {"ABCDEFGHIJ", 1, 0}})); }, "A", -4, 0},
        {"long leaf keys equal",
         [](P& f) { f.setRoot(2, -f.leaf(2, 0, {{kLong30, 1, 0}, {kLong30, 1, 0}})); }, "ABCDEFGHIJKL", -4, 0},
        {"leaf chain that loops",
         [](P& f) { f.setRoot(1, -f.leaf(1, 2, {{"A", 1, 0}})); f.leaf(1, 2, {{"B", 1, 0}}); }, "Z", -4, 0},
        {"leaf with entries beyond its room", [](P& f) { f.setRoot(1, -f.leaf(1, 0, {{"A", 1, 0}}, 9)); }, "A", -4, 0},
        {"postings in block 0", [](P& f) { f.setRoot(1, -f.leaf(1, 0, {{"ABC", 0, 0}})); }, "ABC", 0, -1},
        {"postings at position 123", [](P& f) { f.setRoot(1, -f.leaf(1, 0, {{"ABC", 1, 123}})); }, "ABC", 0, -1},
        {"postings beyond the file", [](P& f) { f.setRoot(1, -f.leaf(1, 0, {{"ABC", 50, 0}})); }, "ABC", 0, -1},
        {"negative total", [](P& f) { f.segment(1, 0, 0, 0, -5, 1, {}); }, "ABC", 0, -1},
        // Counts above what the postings file holds (one block: 63 postings at most).
        {"total of 2^31 - 1", [](P& f) { f.segment(1, 0, 0, 0, INT32_MAX, 1, {}); }, "ABC", 0, -1},
        {"total one above the file's room", [](P& f) { f.segment(1, 0, 0, 0, 64, 1, {}); }, "ABC", 0, -1},
        {"first segment count of 2^31 - 1", [](P& f) { f.segment(1, 0, 0, 0, 1, INT32_MAX, {}); }, "ABC", 0, -1},
        {"later segment count one above the rest of the file (11)",
         [](P& f) { f.segment(1, 0, 1, 100, 3, 0, {}); f.segment(1, 100, 0, 0, 3, 12, {}); }, "ABC", 0, -4},
        {"segment chain that loops",
         [](P& f) { f.segment(1, 0, 1, 0, 3, 0, {}); }, "ABC", 0, -4},
        {"segment chain that loops over two segments",
         [](P& f) { f.segment(1, 0, 3, 0, 3, 0, {}); f.segment(3, 0, 1, 0, 3, 0, {}); }, "ABC", 0, -4},
        {"chain ending before the total",
         [](P& f) { f.segment(1, 0, 0, 0, 3, 1, {P::posting(1, 1, 1, 1)}); }, "ABC", 0, -4},
        {"segment count negative", [](P& f) { f.segment(1, 0, 3, 0, 3, 0, {}); f.segment(3, 0, 0, 0, 3, -2, {}); },
         "ABC", 0, -4},
        {"postings cut off by the file's end",
         [](P& f) { f.segment(3, 120, 0, 0, 3, 3, {P::posting(1, 1, 1, 1)}); f.segment(1, 0, 3, 120, 3, 0, {});
                    f.truncatePostings(3 * 512); }, "ABC", 0, -4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HandInvertedFile f = exampleFile();
        row.damage(f);
        f.save(db);
        MessageCatcher catcher;
        Handle t(db);
        ASSERT_NE(t.h, nullptr);
        char key[VESKO_TERM_SIZE] = {};
        std::strcpy(key, row.key);
        int found = isisfind(t.h, key);
        EXPECT_EQ(found, row.findResult);
        if (found < 0) {
            EXPECT_STREQ(key, "");
            EXPECT_EQ(isisnxtterm(t.h, key), 0);  // the walk ended with the error
            EXPECT_STREQ(key, "");
        } else {
            int r = 0;
            if (row.postingsResult == -1) r = isisnposts(t.h);
            else for (int guard = 0; guard < 100 && r == 0; ++guard) r = isisnxtpost(t.h);
            EXPECT_EQ(r, row.postingsResult);
            EXPECT_LT(isisnxtpost(t.h), 0);  // and it stays refused
        }
        auto messages = catcher.messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), std::make_pair(std::string("Ошибка"), std::string("Ошибка в файле словаря")));
    }
    // A key found in its own tree leaves the other tree to the walk, which meets the damage.
    HandInvertedFile f = exampleFile();
    f.setRoot(2, -9);
    f.save(db);
    MessageCatcher catcher;
    Handle t(db);
    char key[VESKO_TERM_SIZE] = "ABC";
    EXPECT_EQ(isisfind(t.h, key), 0);
    EXPECT_EQ(isisnxtterm(t.h, key), -4);
    EXPECT_STREQ(key, "");
    EXPECT_EQ(catcher.messages().size(), 1u);
}

TEST_F(TermReaderTest, OpeningRefusesMissingFilesAndOrdersWhoseNodesExceed512Bytes) {
    exampleFile().save(db);
    struct { const char* remove; const char* caption; } missing[] = {
        {".cnt", "Ошибка при открытии файла .CNT"}, {".n01", "Ошибка при открытии файла .N01"},
        {".l01", "Ошибка при открытии файла .L01"}, {".n02", "Ошибка при открытии файла .N02"},
        {".l02", "Ошибка при открытии файла .L02"}, {".ifp", "Ошибка при открытии файла .IFP"},
    };
    for (const auto& row : missing) {
        exampleFile().save(db);
        std::filesystem::remove(db + row.remove);
        MessageCatcher catcher;
        EXPECT_EQ(isisinitterm(db.c_str()), nullptr) << row.remove;
        EXPECT_EQ(catcher.messages(), (std::vector<std::pair<std::string, std::string>>{{row.caption, db + row.remove}}));
    }
    struct { int shortOrder, longOrder; bool opens; } orders[] = {
        {18, 7, true}, {19, 7, false}, {18, 8, false}, {0, 5, false}, {5, -1, false}, {1, 1, true},
    };
    for (const auto& row : orders) {
        HandInvertedFile f(5, 5);
        f.setOrder(1, row.shortOrder);
        f.setOrder(2, row.longOrder);
        f.save(db);
        MessageCatcher catcher;
        TermHandle* h = isisinitterm(db.c_str());
        EXPECT_EQ(h != nullptr, row.opens) << row.shortOrder << " " << row.longOrder;
        EXPECT_EQ(catcher.messages().empty(), row.opens);
        isiscloseterm(h);
    }
    std::filesystem::resize_file(db + ".cnt", 40);  // shorter than the two control records
    MessageCatcher catcher;
    EXPECT_EQ(isisinitterm(db.c_str()), nullptr);
    EXPECT_EQ(catcher.messages().size(), 1u);
    EXPECT_EQ(isiscloseterm(nullptr), 0);
}

TEST_F(TermReaderTest, UpperCaseFileNamesAreFound) {
    exampleFile().save(db);
    for (const char* ext : {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"}) {
        std::string upper = ext;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::filesystem::rename(db + ext, db + upper);
    }
    Handle t(db);
    EXPECT_NE(t.h, nullptr);
    EXPECT_EQ(t.h->database_name[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.h->database_name + 1), 2), "DB");
}

// The workstation's reading: the key as given, terms padded, no messages, and the code
// of the file that did not open.
TEST_F(TermReaderTest, WorkstationOptions) {
    exampleFile().save(db);
    TermReaderOptions options;
    options.upperCaseKey = false;
    options.stripTrailingBlanks = false;
    options.quiet = true;
    int result = 1;
    auto reader = TermReader::open(db, options, &result);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(result, 0);
    char key[VESKO_TERM_SIZE] = "abc";
    EXPECT_EQ(reader->find(key), 1);  // lower case lies above every upper-case term
    EXPECT_STREQ(key, "");
    std::strcpy(key, "ABC");
    EXPECT_EQ(reader->find(key), 0);
    EXPECT_STREQ(key, "ABC       ");
    EXPECT_EQ(reader->next(key), 0);
    EXPECT_EQ(std::string(key), "ABCDEFGHIJK" + std::string(19, ' '));
    EXPECT_EQ(reader->postingCount(), 1);

    MessageCatcher catcher;
    std::filesystem::remove(db + ".n02");
    EXPECT_EQ(TermReader::open(db, options, &result), nullptr);
    EXPECT_EQ(result, -4);
    HandInvertedFile f = exampleFile();
    f.setRoot(1, 7);
    f.save(db);
    reader = TermReader::open(db, options, &result);
    ASSERT_NE(reader, nullptr);
    std::strcpy(key, "ABC");
    EXPECT_EQ(reader->find(key), -2);
    EXPECT_TRUE(catcher.messages().empty());
}

// Readers on several threads share nothing: each walks the whole dictionary with its
// postings and gets what one reader alone gets.
TEST_F(TermReaderTest, ReadersOnSeveralThreads) {
    chainFile().save(db);
    auto readAll = [&] {
        std::vector<int> seen;
        TermReaderOptions options;
        options.quiet = true;
        int result;
        auto reader = TermReader::open(db, options, &result);
        if (!reader) return seen;
        char key[VESKO_TERM_SIZE] = "";
        for (reader->find(key); key[0]; reader->next(key))
            while (reader->nextPosting() == 0) seen.push_back(reader->posting(1));
        return seen;
    };
    const std::vector<int> alone = readAll();
    ASSERT_EQ(alone, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 42}));
    std::vector<std::vector<int>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back([&r, &readAll] { for (int i = 0; i < 50; ++i) r = readAll(); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, alone);
}

// The shared library exports the dictionary and postings functions by name.
TEST_F(TermReaderTest, SharedLibraryExportsTheTermFunctions) {
    const char* bin = std::getenv("VESKO_BIN");
    ASSERT_NE(bin, nullptr);
    void* library = dlopen((std::string(bin) + "/../lib/libvesko32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"isisinitterm", "isiscloseterm", "isisfind", "isisnxtterm", "isisnposts", "isisnxtpost",
                             "isisposting"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    exampleFile().save(db);
    auto init = reinterpret_cast<TermHandle* (*)(const char*)>(dlsym(library, "isisinitterm"));
    auto find = reinterpret_cast<int32_t (*)(TermHandle*, char*)>(dlsym(library, "isisfind"));
    auto close = reinterpret_cast<int32_t (*)(TermHandle*)>(dlsym(library, "isiscloseterm"));
    TermHandle* h = init(db.c_str());
    ASSERT_NE(h, nullptr);
    char key[VESKO_TERM_SIZE] = "abcdefghijb";
    EXPECT_EQ(find(h, key), 1);
    EXPECT_STREQ(key, "ABCDEFGHIJK");
    close(h);
    dlclose(library);
}

}  // namespace
}  // namespace vesko::test
