// Word-form expansion over a morphology database read through the outside library: the
// test words of the sample database's README, and a database made here for the rules that
// the sample does not reach.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "codepage.h"
#include "index_definition.h"
#include "isis32.h"
#include "search/word_forms.h"
#include "test_database.h"

namespace veskoudc {
namespace {

// Turns a UTF-8 literal into code page 1251, the window text that DeflexText takes and gives back,
// so that expected forms compare byte for byte.
std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

// Strips only blanks, not tabs; an empty or all-blank text gives an empty string. For example, "
// ab " has first 2 and last 3, which gives substr(2, 2), that is "ab".
std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The morphology database of path opened in a space of a new application.
class MorphologySpace {
public:
    // opened holds only when both the master file and the inverted file open with 0; every test
    // asserts it before using the space.
    explicit MorphologySpace(const std::string& path) {
        application = IsisAppNew();
        space = IsisSpaNew(application);
        opened = IsisSpaMf(space, path.c_str()) == 0 && IsisSpaIf(space, path.c_str()) == 0;
    }
    ~MorphologySpace() { IsisAppDelete(application); }
    std::int32_t application = 0, space = 0;
    bool opened = false;
};

// One row of the README's table of test words (UTF-8).
struct TestWord {
    std::string word, form;
    std::vector<std::string> found;
};

// Keeps only lines starting "| '" that split into exactly four cells. The first two cells are
// unquoted into word and form, and the third is split on commas, with blank items dropped. A
// README that does not open gives an empty list, which the test then rejects.
std::vector<TestWord> readmeWords() {
    std::vector<TestWord> words;
    std::ifstream in(VESKO_MORPH_README);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| '", 0) != 0) continue;
        std::vector<std::string> cells;
        // The scan starts after the leading bar and each cell ends at the next bar. Text after the
        // last bar is not a cell, so "| a | b | c | d |" gives four cells.
        for (std::size_t at = 1, bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
            cells.push_back(trim(line.substr(at, bar - at)));
        if (cells.size() != 4) continue;
        auto unquote = [](const std::string& s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : s; };
        TestWord word{unquote(cells[0]), unquote(cells[1]), {}};
        // A missing comma ends the item at the cell's end, and setting at one past it ends the
        // loop. An empty cell leaves found empty.
        for (std::size_t at = 0; at < cells[2].size();) {
            std::size_t comma = cells[2].find(',', at);
            if (comma == std::string::npos) comma = cells[2].size();
            if (std::string term = trim(cells[2].substr(at, comma - at)); !term.empty()) word.found.push_back(term);
            at = comma + 1;
        }
        words.push_back(word);
    }
    return words;
}

// The expansion records its keys in code page 866, the database text. Converting them to UTF-8
// lets them be compared with the README's strings.
std::vector<std::string> foundInUtf8(const WordFormExpansion& expansion) {
    std::vector<std::string> found;
    for (const std::string& key : expansion.found()) found.push_back(vesko::dosToUtf8(key));
    return found;
}

TEST(WordForms, TheSampleDatabaseExpandsTheReadmeWords) {
    MorphologySpace morph(std::string(VESKO_DATA_DIR) + "/MORPH");
    ASSERT_TRUE(morph.opened);
    const std::vector<TestWord> words = readmeWords();
    ASSERT_FALSE(words.empty());
    // With the conversion switch on, the 1251 text goes to the database's code page for analysis
    // and comes back as 1251.
    WordFormExpansion expansion(morph.application, morph.space, true);
    std::string allWords, allForms;
    for (const TestWord& w : words) {
        SCOPED_TRACE(w.word);
        std::string text = win(w.word);
        expansion.DeflexText(text);
        // A single word yields its form followed by exactly one blank.
        EXPECT_EQ(text, win(w.form) + " ");
        EXPECT_EQ(foundInUtf8(expansion), w.found);
        allWords += win(w.word) + " ";
        allForms += win(w.form) + " ";
    }
    // All of them as one text: the forms in order, each followed by one blank.
    expansion.DeflexText(allWords);
    EXPECT_EQ(allWords, allForms);
}

// A morphology database of our own: endings of classes without a rule, of rules that the
// sample has no ending for, and a few plain ones. Field 1 is the key that the index makes
// a term of, 607 the class, 608 the mark, 602 a word part.
class TailoredMorphologyTest : public ::testing::Test {
protected:
    // Builds the database once for the whole suite. Each record carries the key in field 1 and,
    // where given, fields 607 and 608. The "1 field" definition indexes field 1 whole, so a key
    // such as "fl.2=ба" is a single searchable term.
    static void SetUpTestSuite() {
        dir_ = new vesko::test::TempDir;
        const std::string path = dir_->path("MORPH");
        struct Entry {
            const char* key;
            const char* cls;  // nullptr: no field 607
            const char* mark;
        };
        // The first row's endings carry classes with no rule, or no usable class, and so give an
        // empty form. fl.32=зов of class 8 stands beside fl.31=зов to show that fl.31 is asked
        // first.
        const Entry entries[] = {
            {"fl.2=ба", "8", nullptr},   {"fl.2=бв", "19", nullptr},  {"fl.2=бг", "23", nullptr},
            {"fl.2=бд", "30", nullptr},  {"fl.2=бе", "33", nullptr},  {"fl.2=бж", "48", nullptr},
            {"fl.2=бз", "7a", nullptr},  {"fl.2=би", nullptr, nullptr}, {"fl.2=бк", "00", nullptr},
            {"fl.1=т", "00", "V"},       {"fl.31=кот", "00", "V"},    {"fl.31=ный", "00", "V"},
            {"fl.31=зов", "00", "V"},    {"fl.32=зов", "8", nullptr},
            {"sj.3=ить", nullptr, nullptr}, {"sj.2=ет", nullptr, nullptr},
            {"fl.2=ан", "4", nullptr},   {"d.4=баран", "4", nullptr}, {"fl.2=ир", "28", nullptr},
            {"d.28=мир", "28", nullptr}, {"fl.2=ес", "39", nullptr},  {"d.39=лес", "39", nullptr},
            {"fl.2=ок", "47", nullptr},  {"d.47=сок", "47", nullptr}, {"fl.2=ух", "46", nullptr},
            {"d.46=слух", "46", nullptr},
        };
        std::vector<vesko::Record> records;
        for (const Entry& e : entries) {
            std::vector<std::pair<int, std::string>> fields = {{1, e.key}};
            // Without a class there is no field 607, which reads as empty. Empty is neither above
            // "00" nor equal to it, so no form is composed.
            if (e.cls) fields.emplace_back(607, e.cls);
            if (e.mark) fields.emplace_back(608, e.mark);
            records.push_back(vesko::test::makeRecord(fields));
        }
        vesko::test::writeDatabase(path, records);
        vesko::IndexDefinition definition;
        std::string error;
        ASSERT_TRUE(vesko::IndexDefinition::parse("1 field\n", &definition, &error)) << error;
        std::uint64_t postings = 0;
        ASSERT_TRUE(vesko::buildInvertedFile(path, definition, {}, nullptr, &postings, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(morph_.opened); }

    static vesko::test::TempDir* dir_;
    // This initializer runs when the fixture is made, after SetUpTestSuite, so dir_ already points
    // at the built database.
    MorphologySpace morph_{dir_->path("MORPH")};
};

vesko::test::TempDir* TailoredMorphologyTest::dir_ = nullptr;

TEST_F(TailoredMorphologyTest, EachStepAndClassRule) {
    struct Row {
        const char* why;
        const char* word;  // UTF-8
        const char* form;
        std::vector<std::string> found;
    };
    // Trace of "баран": fl.2=ан hits with class 4. Then d.4=баран hits, take(1) gives ending "н"
    // and stem "бара", and the form is "бара$н". Trace of "кот": a word of three letters misses
    // fl.2=от, and fl.1=т of class "00" cuts W to "ко", giving "ко$т". A class such as "7a"
    // compares above "00" as a string, but it is not a number, so the form stays empty.
    const Row rows[] = {
        {"two letters", "ты", "ты$", {}},
        {"one letter", "я", "я$", {}},
        {"Latin letters", "ab", "ab$", {}},
        {"a digit at the end", "книга1", "книга1$", {}},
        {"a Latin letter at the end", "книгаx", "книгаx$", {}},
        {"ё is not among the letters", "ежё", "ежё$", {}},
        {"no ending at all: the whole word", "щщщщ", "щщщщ$", {}},
        {"three letters: only the endings of two and one", "кот", "ко$т", {"fl.1=т"}},
        {"three letters in ся: not reflexive", "мся", "мся$", {}},
        {"the nouns' three-letter endings before the verbs'", "призов", "при$зов", {"fl.31=зов"}},
        {"a hyphen keeps what stands before the last one", "северо-западный", "северо-запад$ный", {"fl.31=ный"}},
        {"reflexive, a stem of three letters", "вился", "вилС$Я", {}},
        {"reflexive, an ending of three letters", "учиться", "уч$ить$ся", {"sj.3=ить"}},
        {"reflexive, an ending of two letters", "умеется", "уме$ет$ся", {"sj.2=ет"}},
        {"reflexive, no ending", "смеялся", "смеялС$Я", {}},
        {"class 4, an exception loses one letter", "баран", "бара$н", {"fl.2=ан", "d.4=баран"}},
        {"class 4, the ending goes", "караван", "карав$ан", {"fl.2=ан"}},
        {"class 28, an exception of three letters", "мир", "ми$р", {"fl.2=ир", "d.28=мир"}},
        {"class 28, three letters", "пир", "п$ир", {"fl.2=ир"}},
        {"class 39, an exception stays whole", "лес", "лес$", {"fl.2=ес", "d.39=лес"}},
        {"class 39, the ending goes", "вес", "в$ес", {"fl.2=ес"}},
        {"class 47, an exception stays whole", "сок", "сок$", {"fl.2=ок", "d.47=сок"}},
        {"class 47, the ending goes", "бок", "б$ок", {"fl.2=ок"}},
        {"class 46, an exception loses the ending", "слух", "сл$слух", {"fl.2=ух", "d.46=слух"}},
        {"class 46, the word stays whole", "пастух", "пастух$", {"fl.2=ух"}},
        {"class 8 has no rule", "кукба", "", {"fl.2=ба"}},
        {"class 19 has no rule", "кукбв", "", {"fl.2=бв"}},
        {"class 23 has no rule", "кукбг", "", {"fl.2=бг"}},
        {"class 30 has no rule", "кукбд", "", {"fl.2=бд"}},
        {"class 33 has no rule", "кукбе", "", {"fl.2=бе"}},
        {"a class above 47", "кукбж", "", {"fl.2=бж"}},
        {"a class that is not a number", "кукбз", "", {"fl.2=бз"}},
        {"an ending without a class", "кукби", "", {"fl.2=би"}},
        {"a plain ending without its mark", "кукбк", "", {"fl.2=бк"}},
    };
    // One expansion is shared by all rows. Analysing a word clears found first, so found() shows
    // only the look-ups of the last word.
    WordFormExpansion expansion(morph_.application, morph_.space, true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::string text = win(row.word);
        expansion.DeflexText(text);
        EXPECT_EQ(text, win(row.form) + " ");
        EXPECT_EQ(foundInUtf8(expansion), row.found);
    }
}

TEST_F(TailoredMorphologyTest, TextsOfSeveralWords) {
    WordFormExpansion expansion(morph_.application, morph_.space, true);
    struct Row {
        const char* text;
        const char* forms;
    };
    // Blanks at the ends or in runs separate like one. A word whose form is empty still adds its
    // blank, and empty or all-blank text gives an empty result.
    const Row rows[] = {
        {"кот баран", "ко$т бара$н "},
        {"кукба кот", " ко$т "},  // an empty form leaves its blank
        {"  кот   вился ", "ко$т вилС$Я "},
        {"", ""},
        {"   ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string text = win(row.text);
        expansion.DeflexText(text);
        EXPECT_EQ(text, win(row.forms));
    }
}

// With application and space 0 the test expects no look-up to hit. "книгами" then gets "$" with an
// empty ending, and the reflexive "вился" takes the fallback "С$Я".
TEST(WordForms, WithoutADatabaseNoEndingIsFound) {
    WordFormExpansion expansion(0, 0, true);
    std::string text = win("книгами вился");
    expansion.DeflexText(text);
    EXPECT_EQ(text, win("книгами$ вилС$Я "));
    EXPECT_TRUE(expansion.found().empty());
}

}  // namespace
}  // namespace veskoudc
