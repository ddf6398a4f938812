// The dictionary pager without a display, over small inverted files built here and read
// through the database library as the search window reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "codepage.h"
#include "inverted_file_builder.h"
#include "inverted_layout.h"
#include "isis32.h"
#include "search/dictionary_pager.h"
#include "test_database.h"

namespace veskoudc {
namespace {

using vesko::test::TempDir;

std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

struct DictionaryTerm {
    std::string term;  // UTF-8; stored in code page 866
    int postings;      // 0: a term whose postings are all gone
};

// Gives term (code page 866, as stored) a posting count of 0, as a dictionary has it once
// every record that carried the term has been deleted: the builder only writes terms that
// have postings, so the first segment of the term is patched in place.
void removePostings(const std::string& path, const std::string& term) {
    namespace inv = vesko::inverted;
    const std::string control = vesko::test::fileBytes(path + ".cnt");
    const std::string extensions[2] = {".l01", ".l02"};
    for (int tree = 1; tree <= 2; ++tree) {
        const auto* record =
            reinterpret_cast<const unsigned char*>(control.data()) + (tree - 1) * inv::kControlRecordSize;
        const int order = vesko::getI16(record + inv::kControlOrder);
        const int width = inv::keyWidth(tree);
        std::string key = term;
        key.resize(static_cast<size_t>(width), ' ');
        const std::string leaves = vesko::test::fileBytes(path + extensions[tree - 1]);
        const size_t leafSize = static_cast<size_t>(inv::leafSize(tree, order));
        for (size_t leaf = 0; leaf + leafSize <= leaves.size(); leaf += leafSize) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(leaves.data()) + leaf;
            const int used = vesko::getI16(bytes + inv::kLeafUsed);
            for (int i = 0; i < used; ++i) {
                const unsigned char* entry = bytes + inv::kLeafHeaderSize + i * inv::leafEntrySize(tree);
                if (std::memcmp(entry, key.data(), key.size()) != 0) continue;
                const int block = vesko::getI32(entry + width + inv::kLeafBlockOffset);
                const int position = vesko::getI32(entry + width + inv::kLeafPositionOffset);
                std::fstream ifp(path + ".ifp", std::ios::in | std::ios::out | std::ios::binary);
                const char zero[4] = {};
                ifp.seekp(inv::placeOffset(block, position) + inv::kSegmentTotal);
                ifp.write(zero, 4);
                ifp.seekp(inv::placeOffset(block, position) + inv::kSegmentCount);
                ifp.write(zero, 4);
                return;
            }
        }
    }
    FAIL() << "no term " << term;
}

void buildDictionary(const std::string& path, const std::vector<DictionaryTerm>& terms) {
    vesko::InvertedFileBuilder builder;
    std::string error;
    for (const DictionaryTerm& t : terms) {
        for (int i = 0; i < std::max(t.postings, 1); ++i) {
            ASSERT_TRUE(builder.add(vesko::test::dos(t.term), {i + 1, 1, 1, 1}, &error)) << error;
        }
    }
    ASSERT_TRUE(builder.write(path, &error)) << error;
    for (const DictionaryTerm& t : terms) {
        if (t.postings == 0) removePostings(path, vesko::test::dos(t.term));
    }
}

// The sample: keywords W01 to W20 with three terms that lost their postings, a Cyrillic
// keyword, terms of the prefixes around K=, and notations under U=.
std::vector<DictionaryTerm> sampleTerms() {
    std::vector<DictionaryTerm> terms;
    for (int i = 1; i <= 20; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        terms.push_back({"K=W" + n, i == 5 || i == 6 || i == 13 ? 0 : i % 3 + 1});
    }
    terms.push_back({"K=ЯБЛОКО", 2});
    terms.push_back({"J=BEFORE", 1});
    terms.push_back({"L=AFTER", 1});
    terms.push_back({"U=.", 4});
    terms.push_back({"U=0", 3});
    terms.push_back({"U=01", 1});
    terms.push_back({"U=1", 2});
    terms.push_back({"C=0", 5});
    terms.push_back({"C=1", 6});
    terms.push_back({"C=7", 1});
    // 30 bytes: the longest term there is; the word it was cut from is longer.
    terms.push_back({"T=ABCDEFGHIJKLMNOPQRSTUVWXYZAB", 1});
    terms.push_back({"T=ABCDEFGHIJKLMNOPQRSTUVWXYZAC", 1});
    return terms;
}

// A dictionary of the sample opened in a space of the database library.
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(buildDictionary(dir_.path("DB"), sampleTerms()));
        application_ = IsisAppNew();
        space_ = IsisSpaNew(application_);
        ASSERT_EQ(IsisSpaIf(space_, dir_.path("DB").c_str()), 0);
    }
    void TearDown() override { IsisAppDelete(application_); }

    // The texts of column 1 of the filled rows, and whether the rows below are all empty.
    static std::vector<std::string> texts(const DictionaryPager& pager) {
        std::vector<std::string> shown;
        bool ended = false;
        for (const DictionaryRow& row : pager.rows()) {
            if (!row.filled) {
                ended = true;
                EXPECT_TRUE(row.text.empty() && row.count == 0 && row.explanation.empty());
                continue;
            }
            EXPECT_FALSE(ended) << "a filled row below an empty one";
            EXPECT_GE(row.count, 1);
            shown.push_back(row.text);
        }
        return shown;
    }

    static std::vector<std::string> words(int first, int last, std::initializer_list<int> without = {5, 6, 13}) {
        std::vector<std::string> list;
        for (int i = first; i <= last; ++i) {
            if (std::find(without.begin(), without.end(), i) != without.end()) continue;
            list.push_back((i < 10 ? "W0" : "W") + std::to_string(i));
        }
        return list;
    }

    TempDir dir_;
    int32_t application_ = 0;
    int32_t space_ = 0;
    bool convert_ = true;
};

TEST_F(DictionaryTest, RefillShowsTheTermsOfThePrefixWithPostingsFromTheKey) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(6);
    pager.setSearchType("K=", {});
    pager.refill("w0");
    EXPECT_EQ(texts(pager), words(1, 8));
    EXPECT_EQ(pager.rows()[0].count, 2);  // W01: 1 % 3 + 1
    EXPECT_EQ(pager.rows()[4].count, 2);  // W07
    EXPECT_FALSE(pager.canPageBack());
    EXPECT_TRUE(pager.canPageForward());

    struct Case {
        const char* name;
        std::string prefix, key;
        std::vector<std::string> shown;
        bool forward;
    };
    const Case cases[] = {
        {"the key between terms", "K=", "W055", {"W07", "W08", "W09", "W10", "W11", "W12"}, true},
        {"the second type at 0 passes over the root", "U=", "0", {"0", "01", "1"}, false},
        {"the end of the prefix stops the rows", "K=", "W18", {"W18", "W19", "W20", win("ЯБЛОКО")}, false},
        {"the last term of the dictionary", "U=", "1", {"1"}, false},
        {"a key beyond the prefix", "K=", win("ЯЯ"), {}, false},
        {"a key beyond the last term", "Z=", "Z", {}, false},
        {"a prefix without terms", "M=", "", {}, false},
        {"no prefix: the whole dictionary", "", "", {"C=0", "C=1", "C=7", "J=BEFORE", "K=W01", "K=W02"}, true},
        {"a key below a run without postings", "K=", "W05", {"W07", "W08", "W09", "W10", "W11", "W12"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pager.setSearchType(c.prefix, {});
        pager.refill(c.key);
        EXPECT_EQ(texts(pager), c.shown);
        EXPECT_EQ(pager.canPageForward(), c.forward);
        EXPECT_FALSE(pager.canPageBack());
    }
}

TEST_F(DictionaryTest, PagingOneRowPassesOverTermsWithoutPostingsAndComesBack) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(4);
    pager.setSearchType("K=", {});
    pager.refill("");
    EXPECT_EQ(texts(pager), words(1, 4));

    ASSERT_TRUE(pager.pageForward());
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W02", "W03", "W04", "W07"}));
    EXPECT_EQ(pager.rows()[3].count, 2);
    EXPECT_TRUE(pager.canPageBack());
    ASSERT_TRUE(pager.pageForward());
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W03", "W04", "W07", "W08"}));

    ASSERT_TRUE(pager.pageBack());
    ASSERT_TRUE(pager.pageBack());
    EXPECT_EQ(texts(pager), words(1, 4));
    EXPECT_EQ(pager.rows()[0].count, 2);
    EXPECT_FALSE(pager.canPageBack());
    EXPECT_TRUE(pager.canPageForward());
    EXPECT_FALSE(pager.pageBack());
    EXPECT_EQ(texts(pager), words(1, 4));
}

TEST_F(DictionaryTest, PagingForwardStopsAtTheEndOfThePrefix) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(3);
    pager.setSearchType("K=", {});
    pager.refill("W19");
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W19", "W20", win("ЯБЛОКО")}));
    EXPECT_TRUE(pager.canPageForward());  // the grid is full: the end is only found by going on
    EXPECT_FALSE(pager.pageForward());
    EXPECT_FALSE(pager.canPageForward());
    EXPECT_FALSE(pager.canPageBack());
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W19", "W20", win("ЯБЛОКО")}));
}

// A grid of 12 rows (11 below its header) pages by 9 rows; the end of the prefix, or the
// bottom of the back stack, stops a page early.
TEST_F(DictionaryTest, PageDownAndUpMoveByTheRowCountLessThree) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(11);
    EXPECT_EQ(pager.pageStep(), 9);
    pager.setSearchType("K=", {});
    pager.refill("");
    const std::vector<std::string> all = [] {
        std::vector<std::string> list = words(1, 20);
        list.push_back(win("ЯБЛОКО"));
        return list;
    }();  // 18 terms with postings
    auto window = [&](size_t first) {
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                        all.begin() + static_cast<std::ptrdiff_t>(std::min(first + 11, all.size())));
    };
    EXPECT_EQ(texts(pager), window(0));
    EXPECT_EQ(pager.pageDown(), 7);  // 18 terms, 11 shown: only 7 more
    EXPECT_EQ(texts(pager), window(7));
    EXPECT_FALSE(pager.canPageForward());
    EXPECT_EQ(pager.pageUp(), 7);
    EXPECT_EQ(texts(pager), window(0));
    EXPECT_FALSE(pager.canPageBack());

    pager.setRowCount(5);  // a page of 3
    pager.refill("");
    auto five = [&](std::ptrdiff_t first) {
        return std::vector<std::string>(all.begin() + first, all.begin() + first + 5);
    };
    EXPECT_EQ(pager.pageDown(), 3);
    EXPECT_EQ(texts(pager), five(3));
    EXPECT_EQ(pager.pageDown(), 3);
    EXPECT_EQ(texts(pager), five(6));
    EXPECT_EQ(pager.pageUp(), 3);
    EXPECT_EQ(texts(pager), five(3));
}

TEST_F(DictionaryTest, RefillForgetsTheRowsPagedOver) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(3);
    pager.setSearchType("K=", {});
    pager.refill("W10");
    EXPECT_FALSE(pager.canPageBack());  // terms before W10 exist, but a refill starts afresh
    pager.pageForward();
    pager.pageForward();
    EXPECT_TRUE(pager.canPageBack());
    pager.refill("W10");
    EXPECT_FALSE(pager.canPageBack());
    EXPECT_EQ(pager.pageUp(), 0);
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W10", "W11", "W12"}));
    // Only the row paged over since is there to come back to.
    pager.pageForward();
    EXPECT_TRUE(pager.pageBack());
    EXPECT_FALSE(pager.pageBack());
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W10", "W11", "W12"}));
}

// A kind 1 dictionary explains its terms from a menu file of pairs of lines in the database
// code page; letter case does not matter, and a term on the last line has no explanation.
TEST_F(DictionaryTest, MenuFileExplainsTheTermsOfAKindOneDictionary) {
    std::ofstream(dir_.path("CLASS.MNU"), std::ios::binary)
        << vesko::test::dos("0\r\nОбщий отдел\r\n1\r\nФилософия\r\nx7\r\nx7 lower case\r\n7");
    const std::vector<std::string> menu = readMenuList(dir_.path(""), "class.mnu", true);
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[1], win("Общий отдел"));
    EXPECT_EQ(menuExplanation(menu, "X7"), "x7 lower case");
    EXPECT_EQ(menuExplanation(menu, win("общий отдел")), "1");  // any line, as a term
    EXPECT_EQ(menuExplanation(menu, "7"), "");                  // the last line
    EXPECT_EQ(menuExplanation(menu, "2"), "");

    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(4);
    pager.setSearchType("C=", menu);
    pager.refill("");
    ASSERT_EQ(texts(pager), (std::vector<std::string>{"0", "1", "7"}));
    EXPECT_EQ(pager.rows()[0].explanation, win("Общий отдел"));
    EXPECT_EQ(pager.rows()[1].explanation, win("Философия"));
    EXPECT_EQ(pager.rows()[2].explanation, "");

    // Named relative to the working directory when the database directory lacks it; empty
    // when neither has it.
    EXPECT_EQ(readMenuList(dir_.path("nowhere/"), dir_.path("CLASS.MNU"), true).size(), 7u);
    EXPECT_TRUE(readMenuList(dir_.path(""), "MISSING.MNU", true).empty());
    EXPECT_TRUE(readMenuList(dir_.path(""), "", true).empty());
}

// The key goes to a term record of 30 bytes with the prefix; a longer key is cut there, as
// the word was cut when its term was made, so it finds that term and not the one after.
TEST_F(DictionaryTest, KeyIsCutToATermRecord) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(2);
    pager.setSearchType("T=", {});
    const std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXYZABLONGER";
    EXPECT_EQ(pager.dictionaryKey(word), "T=" + word.substr(0, 28));
    pager.refill(word);
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWXYZAB", "ABCDEFGHIJKLMNOPQRSTUVWXYZAC"}));
    EXPECT_EQ(pager.dictionaryKey(std::string(1000, 'A')).size(), 30u);
}

// Keys of any bytes position the dictionary without harm: quotes, "$", "/(", a zero byte
// (the key ends there), bytes that code page 1251 lacks, and very long keys.
TEST_F(DictionaryTest, KeysOfAnyBytesAreSafe) {
    LibraryTermSlot slot(space_);
    DictionaryPager pager(slot, convert_);
    pager.setRowCount(3);
    pager.setSearchType("K=", {});
    const std::string keys[] = {"\"W1",
                                "W1$",
                                "/(2)",
                                std::string("W1\0ZZ", 5),
                                "\x98\xff\x01",
                                std::string(5000, '\xff'),
                                std::string(40, '"')};
    for (const std::string& key : keys) {
        pager.refill(key);
        for (const std::string& text : texts(pager)) EXPECT_FALSE(text.empty());
    }
    pager.refill(std::string("W1\0ZZ", 5));
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W10", "W11", "W12"}));
    EXPECT_EQ(pager.dictionaryKey(std::string("W1\0ZZ", 5)), "K=W1");
}

// Terms are shown as window text when the conversion switch is on, and as the database
// has them while it is off; paging forward turns the switch on for good.
TEST_F(DictionaryTest, ConversionSwitchDecidesTheCodePageAndPagingSetsItOn) {
    LibraryTermSlot slot(space_);
    bool convert = false;
    DictionaryPager pager(slot, convert);
    pager.setRowCount(2);
    pager.setSearchType("K=", {});
    pager.refill("W20");
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W20", vesko::test::dos("ЯБЛОКО")}));
    pager.refill("W19");
    EXPECT_TRUE(pager.pageForward());
    EXPECT_TRUE(convert);
    EXPECT_EQ(texts(pager), (std::vector<std::string>{"W20", win("ЯБЛОКО")}));
}

// An inverted file that does not open, a damaged one and a space that was never opened
// all show an empty dictionary that cannot be paged.
TEST_F(DictionaryTest, MissingOrDamagedInvertedFileShowsNothing) {
    const int32_t missing = IsisSpaNew(application_);
    EXPECT_NE(IsisSpaIf(missing, dir_.path("NONE").c_str()), 0);

    ASSERT_NO_FATAL_FAILURE(buildDictionary(dir_.path("BAD"), sampleTerms()));
    for (const char* extension : {".l01", ".l02"}) {
        std::string leaves = vesko::test::fileBytes(dir_.path("BAD") + extension);
        std::fill(leaves.begin(), leaves.end(), '\xff');
        std::ofstream(dir_.path("BAD") + extension, std::ios::binary) << leaves;
    }
    std::ofstream(dir_.path("BAD.ifp"), std::ios::binary | std::ios::trunc);
    const int32_t damaged = IsisSpaNew(application_);
    IsisSpaIf(damaged, dir_.path("BAD").c_str());

    const int32_t spaces[] = {missing, damaged, 0};
    for (const int32_t& space : spaces) {
        SCOPED_TRACE(space);
        LibraryTermSlot slot(space);
        DictionaryPager pager(slot, convert_);
        pager.setRowCount(5);
        for (const char* prefix : {"K=", ""}) {
            pager.setSearchType(prefix, {});
            pager.refill("");
            EXPECT_TRUE(texts(pager).empty());
            EXPECT_FALSE(pager.canPageForward());
            EXPECT_FALSE(pager.pageForward());
            EXPECT_EQ(pager.pageDown(), 0);
        }
    }
}

// A term slot in memory that answers the first read with "read again" after spoiling the
// record, as a library does whose files were being swapped.
class BusyOnceSlot : public TermSlot {
public:
    explicit BusyOnceSlot(int busyAnswers) : busyAnswers_(busyAnswers) {}

    int32_t readMap(char* term) override {
        keys.emplace_back(term);
        if (busyAnswers_ > 0) {
            --busyAnswers_;
            std::strcpy(term, "GARBAGE");
            return -702;
        }
        current_ = terms_.lower_bound(term);
        return put(term);
    }
    int32_t readNext(char* term) override {
        if (current_ != terms_.end()) ++current_;
        return put(term);
    }

    std::vector<std::string> keys;

private:
    int32_t put(char* term) {
        if (current_ == terms_.end()) {
            term[0] = '\0';
            return 0;
        }
        std::strcpy(term, current_->first.c_str());
        return current_->second;
    }

    int busyAnswers_;
    std::map<std::string, int32_t> terms_{{"K=A", 1}, {"K=B", 0}, {"K=C", 3}, {"L=A", 1}};
    std::map<std::string, int32_t>::iterator current_ = terms_.end();
};

TEST(DictionaryRetry, AReadThatAsksToBeRepeatedIsRepeatedOnceWithTheSameKey) {
    bool convert = true;
    BusyOnceSlot once(1);
    DictionaryPager pager(once, convert);
    pager.setRowCount(3);
    pager.setSearchType("K=", {});
    pager.refill("A");
    EXPECT_EQ(once.keys, (std::vector<std::string>{"K=A", "K=A"}));
    ASSERT_TRUE(pager.rows()[1].filled);
    EXPECT_EQ(pager.rows()[0].text, "A");
    EXPECT_EQ(pager.rows()[1].text, "C");
    EXPECT_EQ(pager.rows()[1].count, 3);
    EXPECT_FALSE(pager.rows()[2].filled);

    BusyOnceSlot twice(2);
    DictionaryPager stubborn(twice, convert);
    stubborn.setRowCount(3);
    stubborn.setSearchType("K=", {});
    stubborn.refill("A");
    EXPECT_EQ(twice.keys.size(), 2u);
    EXPECT_FALSE(stubborn.rows()[0].filled);
}

}  // namespace
}  // namespace veskoudc
