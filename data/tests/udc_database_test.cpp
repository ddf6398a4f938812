// The built UDC classification database answers as the navigator and the search window
// ask it: the root by "U=.", every subordinate by its "U=" term and its parent by "D=",
// the indexes by the words of their headings, references and main classes by theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "built_database.h"

namespace vesko::data_test {
namespace {

const std::string kUdc = std::string(VESKO_DATA_DIR) + "/UDC";

// Records and the dictionary are read once for the whole suite and shared through static pointers;
// SetUp checks both again before each test, so a missing database fails every test instead of
// letting it read empty data.
class UdcDatabase : public testing::Test {
protected:
    static void SetUpTestSuite() {
        records_ = new std::vector<Record>(readRecords(kUdc));
        terms_ = new Dictionary(kUdc);
    }
    static void TearDownTestSuite() {
        delete terms_;
        delete records_;
    }
    void SetUp() override {
        ASSERT_FALSE(records_->empty());
        ASSERT_TRUE(terms_->open()) << "no inverted file of " << kUdc;
    }

    // The index records: those with a notation.
    static std::vector<const Record*> indexes() {
        // The pointers point into the shared records_ vector and stay usable until
        // TearDownTestSuite deletes it.
        std::vector<const Record*> list;
        for (const Record& r : *records_)
            if (!r.first(3).empty()) list.push_back(&r);
        return list;
    }
    static const Record* byMfn(std::int32_t mfn) {
        // A linear search; null when no record with that MFN was read.
        for (const Record& r : *records_)
            if (r.mfn == mfn) return &r;
        return nullptr;
    }
    // The record that the first posting of the term leads to, as the navigator takes it.
    static const Record* lookUp(const std::string& term) {
        auto postings = terms_->postings(term);
        // Only the first posting counts, even when the term has several.
        return postings.empty() ? nullptr : byMfn(postings.front().mfn);
    }

    static std::vector<Record>* records_;
    static Dictionary* terms_;
};

// Both stay null until SetUpTestSuite runs.
std::vector<Record>* UdcDatabase::records_ = nullptr;
Dictionary* UdcDatabase::terms_ = nullptr;

// The heading as the navigator shows it: fields 2, 4, 5 joined, "<" and ">" as blanks,
// runs of blanks as one, no blanks at the ends.
std::string shownHeading(const Record& r) {
    // The parts are joined with no separator. For example, "<53>  Physics " gives "53 Physics":
    // the leading '<' becomes a blank and is dropped, the '>' becomes one blank, the following
    // blanks collapse, and the trailing blank is popped.
    std::string joined = r.first(2) + r.first(4) + r.first(5), shown;
    for (char c : joined) {
        if (c == '<' || c == '>') c = ' ';
        if (c == ' ' && (shown.empty() || shown.back() == ' ')) continue;
        shown += c;
    }
    // Blanks are already collapsed to one, so at most a single trailing blank is left.
    if (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

// The words of a text as the index definition's "words" technique takes them: runs of
// Latin or Cyrillic letters (code page 1251) and digits.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> list;
    std::string word;
    // The appended blank ends the last word, so no flush is needed after the loop.
    for (char c : text + ' ') {
        auto b = static_cast<unsigned char>(c);
        // Following the comment above, bytes from 0xC0 up, together with 0xA8 and 0xB8, count as
        // 1251 letters; "Physics, 2-nd" gives "Physics", "2" and "nd".
        bool letter = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0 ||
                      b == 0xA8 || b == 0xB8;
        if (letter) {
            word += c;
        } else if (!word.empty()) {
            list.push_back(word);
            word.clear();
        }
    }
    return list;
}

TEST_F(UdcDatabase, DescriptionFillsRecordsOneToEightAndTheRootFollows) {
    // Records 1 to 8 hold the description: a title in 900, text in 901, and no notation in 3.
    for (std::int32_t mfn = 1; mfn <= 8; ++mfn) {
        const Record* r = byMfn(mfn);
        ASSERT_NE(r, nullptr) << mfn;
        EXPECT_FALSE(r->first(900).empty()) << "record " << mfn << " has no title";
        EXPECT_FALSE(r->all(901).empty()) << "record " << mfn << " has no text";
        EXPECT_TRUE(r->first(3).empty()) << "record " << mfn << " is not an index";
    }
    ASSERT_NE(byMfn(9), nullptr);
    EXPECT_EQ(byMfn(9)->first(3), ".");
}

TEST_F(UdcDatabase, RootTermLeadsToTheRootWhichListsTheMainClassesInOrder) {
    auto postings = terms_->postings("U=.");
    // The root term must have exactly one posting.
    ASSERT_EQ(postings.size(), 1u);
    const Record* root = byMfn(postings.front().mfn);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->first(3), ".");
    // Occurrences of field 12 are compared in order, so the main classes must appear in exactly
    // this sequence.
    EXPECT_EQ(root->all(12), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "=...", "(0...)",
                                                       "(1/9)", "(=...)", "\"...\"", "-02/-05", ".00"}));
}

TEST_F(UdcDatabase, EverySubordinateHasItsOwnTermAndLeadsBackToItsParent) {
    std::set<std::string> listed;
    for (const Record* parent : indexes()) {
        for (const std::string& notation : parent->all(12)) {
            // insert().second is false for a notation already seen, which would mean it has two
            // parents.
            EXPECT_TRUE(listed.insert(notation).second) << notation << " is listed under two indexes";
            auto own = terms_->postings("U=" + notation);
            ASSERT_EQ(own.size(), 1u) << "U=" << notation;
            const Record* child = byMfn(own.front().mfn);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->first(3), notation);
            auto up = terms_->postings("D=" + notation);
            ASSERT_EQ(up.size(), 1u) << "D=" << notation;
            EXPECT_EQ(up.front().mfn, parent->mfn) << "D=" << notation << " does not lead to " << parent->first(3);
            // The "D=" posting must come from the parent's field 12, the list that names the
            // child.
            EXPECT_EQ(up.front().tag, 12);
        }
    }
    // Every index but the root hangs in the tree, so the navigator reaches all of them.
    for (const Record* r : indexes()) {
        // The root is the only index without a parent.
        if (r->first(3) == ".") continue;
        EXPECT_TRUE(listed.count(r->first(3))) << r->first(3) << " is nobody's subordinate";
    }
}

TEST_F(UdcDatabase, ClassificationIsLargeAndDeepEnough) {
    std::map<std::string, const Record*> byNotation;
    for (const Record* r : indexes()) byNotation[r->first(3)] = r;
    std::map<std::string, int> level{{".", 0}};
    int deepest = 0;
    // Depth-first walk from the root with an explicit stack; each child is one level below its
    // parent, so root "." is 0, "5" is 1, "53" is 2. at() throws, and the test fails, when a
    // listed child has no index record.
    std::vector<std::string> open{"."};
    while (!open.empty()) {
        std::string notation = open.back();
        open.pop_back();
        for (const std::string& child : byNotation.at(notation)->all(12)) {
            level[child] = level[notation] + 1;
            deepest = std::max(deepest, level[child]);
            open.push_back(child);
        }
    }
    // At least 611 notations: 1 + 10 + 600.
    EXPECT_GE(byNotation.size(), 1u + 10u + 600u) << "the root, the main classes and 600 indexes";
    EXPECT_GE(deepest, 4);
}

TEST_F(UdcDatabase, NotationsFitTheTermKeyAndHeadingsShowText) {
    // Besides digits, only these signs may appear in a notation.
    const std::string signs = ".()-=:+/'*\"";
    for (const Record* r : indexes()) {
        const std::string notation = r->first(3);
        EXPECT_LE(notation.size(), 28u) << notation;
        for (char c : notation)
            EXPECT_TRUE((c >= '0' && c <= '9') || signs.find(c) != std::string::npos) << notation;
        // An empty shown heading would leave the node without text.
        EXPECT_FALSE(shownHeading(*r).empty()) << notation << " would get no node";
        EXPECT_FALSE(r->first(2).empty()) << notation;
    }
}

TEST_F(UdcDatabase, HeadingsCarryMarksAndRunsOfBlanksThatTheDisplayCleans) {
    int marked = 0, blankRuns = 0, withField5 = 0;
    for (const Record* r : indexes()) {
        std::string joined = r->first(2) + r->first(4) + r->first(5);
        // Each comparison adds 0 or 1, so these count records rather than occurrences.
        marked += joined.find('<') != std::string::npos;
        blankRuns += joined.find("  ") != std::string::npos;
        withField5 += !r->first(5).empty();
    }
    EXPECT_GE(marked, 10);
    EXPECT_GE(blankRuns, 5);
    EXPECT_GE(withField5, 5);
}

TEST_F(UdcDatabase, KeywordTermsFindEveryIndexByEachWordOfItsHeading) {
    for (const Record* r : indexes()) {
        for (int tag : {2, 4, 5}) {
            for (const std::string& word : words(r->first(tag))) {
                // The word must find this record from the very field it was taken from, not only
                // from some field of it.
                auto postings = terms_->postings("K=" + word);
                bool here = std::any_of(postings.begin(), postings.end(),
                                        [&](const Posting& p) { return p.mfn == r->mfn && p.tag == tag; });
                EXPECT_TRUE(here) << "K=" << word << " does not find " << r->first(3) << " in field " << tag;
            }
        }
    }
}

TEST_F(UdcDatabase, KeywordsFindTheIndexesAReaderExpects) {
    // Words inside marks, in the third heading part and in the first: each names the
    // index it must find, in the field it stands in.
    struct Case {
        const char* term;
        const char* notation;
        int tag;
    };
    // The terms are UTF-8 literals, so cp1251 converts them before the lookup.
    const Case cases[] = {
        {"K=ГИДРОМЕХАНИКА", "532", 4},
        {"K=ПСИХИКЕ", "159.9", 5},
        {"K=ФИЗИКА", "53", 2},
        {"K=БИБЛИОТЕКОВЕДЕНИЕ", "02", 2},
        {"K=ИНТЕРНЕТ", "004.738.5", 2},
        {"K=ШАХМАТЫ", "794.1", 2},
    };
    for (const Case& c : cases) {
        auto postings = terms_->postings(cp1251(c.term));
        bool found = std::any_of(postings.begin(), postings.end(), [&](const Posting& p) {
            const Record* r = byMfn(p.mfn);
            // byMfn gives null for an MFN that readRecords did not return, and that posting does
            // not count.
            return r && r->first(3) == c.notation && p.tag == c.tag;
        });
        EXPECT_TRUE(found) << c.term << " does not find " << c.notation;
    }
}

TEST_F(UdcDatabase, ReferencesAndMainClassesHaveTheirTerms) {
    int see = 0, synonyms = 0, withText = 0, withoutText = 0;
    for (const Record* r : indexes()) {
        for (int tag : {10, 11}) {
            for (const std::string& reference : r->all(tag)) {
                (tag == 10 ? see : synonyms)++;
                // A reference has text when it carries subfield ^a or ^c.
                bool text = reference.find("^a") != std::string::npos || reference.find("^c") != std::string::npos;
                (text ? withText : withoutText)++;
                auto b = reference.find("^b");
                ASSERT_NE(b, std::string::npos) << r->first(3);
                // The target runs from after "^b" to the next '^' or to the end: "^b621.01^a..."
                // gives "621.01". When there is no further '^', npos makes the length huge and
                // substr takes the rest.
                std::string target = reference.substr(b + 2, reference.find('^', b + 2) - b - 2);
                // The target must itself be an index that the navigator can open by its "U=" term.
                EXPECT_NE(lookUp("U=" + target), nullptr) << r->first(3) << " refers to " << target;
                // The "R=" term must lead back to the referring record, in the field the reference
                // stands in.
                auto postings = terms_->postings("R=" + target);
                EXPECT_TRUE(std::any_of(postings.begin(), postings.end(),
                                        [&](const Posting& p) { return p.mfn == r->mfn && p.tag == tag; }))
                    << "R=" << target;
            }
        }
        // The root has no main class of its own.
        if (r->first(3) == ".") continue;
        // Field 6 names the record's main class.
        auto postings = terms_->postings("C=" + r->first(6));
        EXPECT_TRUE(std::any_of(postings.begin(), postings.end(), [&](const Posting& p) { return p.mfn == r->mfn; }))
            << r->first(3) << " is not found by its main class";
        // The main class is the ancestor right under the root (for an auxiliary, its table).
        std::string ancestor = r->first(3);
        // Climbs through "D=" terms one parent at a time and stops below the root, at most 64
        // steps. If 531.1 lies under 531, 531 under 53 and 53 under 5, the climb ends at "5".
        for (int climbed = 0; climbed < 64; ++climbed) {
            auto up = terms_->postings("D=" + ancestor);
            ASSERT_EQ(up.size(), 1u) << "D=" << ancestor;
            const Record* parent = byMfn(up.front().mfn);
            ASSERT_NE(parent, nullptr);
            if (parent->first(3) == ".") break;
            ancestor = parent->first(3);
        }
        EXPECT_EQ(ancestor, r->first(6)) << r->first(3) << " under main class " << r->first(6);
    }
    // These minimums make the sample contain both kinds of reference, with text and without.
    EXPECT_GE(see, 10);
    EXPECT_GE(synonyms, 3);
    EXPECT_GT(withText, 0);
    EXPECT_GT(withoutText, 0);
}

}  // namespace
}  // namespace vesko::data_test
