// Building the query from the term grid's rows: the exact search lines and description of
// each query, the references to the history, and the word-form step of keywords.
#include "search/query_builder.h"

#include <gtest/gtest.h>

#include <map>

#include "codepage.h"

namespace veskoudc {
namespace {

// Converts a UTF-8 literal to code page 1251, so rows and expectations are written readably and
// compared byte for byte with what buildQuery produces.
std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

// Only the addresses of these two matter: the history below hands them out, and the cases compare
// each line's results pointer with them.
int firstResults = 0, secondResults = 0;  // stand-ins for the result lists of two queries

// The window's state around the rows: the search types of the sample database and its
// scope qualifiers, the operator words and the scope word of the message file.
QueryInput baseInput() {
    QueryInput input;
    input.searchTypeIndex = 0;
    input.searchTypeName = win("Ключевые слова");
    // Each scope pairs its name in the description with the text appended to a term line. A row's
    // qualifier indexes this list, so qualifier "1" gives "/(2)" and "0" adds nothing.
    input.scopes = {{win("любом поле"), ""}, {win("основном заголовке"), "/(2)"}, {win("уточнении"), "/(4,5)"}};
    input.scopeIndex = 0;
    input.operatorWords[0] = win("ИЛИ");
    input.operatorWords[1] = win("И");
    input.operatorWords[2] = win("И НЕ");
    input.scopeWord = win("в");
    // Three outcomes for a reference number. A pointer keeps the reference line with that result
    // list. nullptr keeps the line with null results ("#3"). nullopt means no such query, and the
    // line is dropped ("#7", "#", "#01").
    input.history = [](const std::string& number) -> std::optional<void*> {
        if (number == "1") return &firstResults;
        if (number == "2") return &secondResults;
        if (number == "3") return nullptr;  // a row whose result list is not there
        return std::nullopt;
    };
    return input;
}

// By default a keyword row with qualifier "0", the first scope, which appends nothing to the line.
QueryRow term(const std::string& utf8, const std::string& prefix = "K=", const std::string& qualifier = "0") {
    return {win(utf8), prefix, qualifier};
}
// A reference's text is not converted; "#" and digits are the same bytes in either code page.
QueryRow reference(const std::string& text) { return {text, "K=", "0"}; }
// An empty text marks a row not in use. It yields no line but still has its place in
// BuiltQuery::texts.
QueryRow unused() { return {"", "K=", "0"}; }

// One expected search line: its text, the result list it should point at (null for term lines),
// and whether it is a history reference.
struct Line {
    std::string text;  // UTF-8
    void* results = nullptr;
    bool reference = false;
};

struct Case {
    const char* name;
    std::vector<QueryRow> rows;
    std::function<void(QueryInput&)> set;  // the window's state beyond the rows
    std::vector<Line> lines;
    std::string description;  // UTF-8
};

// For cases whose rows alone decide the outcome: the base input stays as it is.
const std::function<void(QueryInput&)> asIs = [](QueryInput&) {};

TEST(QueryBuilder, LinesAndDescriptionOfEachQuery) {
    const Case cases[] = {
        {"OR of truncated terms",
         {term("лес"), term("ПОЛЕ")},
         asIs,
         {{"\"K=лес$\""}, {"\"K=ПОЛЕ$\""}},
         "\"лес$\" ИЛИ \"ПОЛЕ$\" (Ключевые слова)"},
        {"AND of whole terms",
         {term("ЛЕС"), term("ПОЛЕ")},
         [](QueryInput& q) {
             // operatorIndex picks operatorWords[1], "И", for the lines and description.
             // truncationIndex 1 drops the "$" that index 0 adds.
             q.operatorIndex = 1;
             q.truncationIndex = 1;
         },
         {{"\"K=ЛЕС\""}, {"\"K=ПОЛЕ\""}},
         "\"ЛЕС\" И \"ПОЛЕ\" (Ключевые слова)"},
        {"AND NOT of three, unused rows between",
         {unused(), term("А"), unused(), term("Б"), term("В"), unused()},
         [](QueryInput& q) { q.operatorIndex = 2; },
         {{"\"K=А$\""}, {"\"K=Б$\""}, {"\"K=В$\""}},
         "\"А$\" И НЕ \"Б$\" И НЕ \"В$\" (Ключевые слова)"},
        {"a search type without dictionary never truncates",
         {term("621.3", "U=", "-1")},
         [](QueryInput& q) {
             // dictionaryKind 2 suppresses the "$" although truncationIndex is still 0, unlike
             // kind 1 in the next case. scopeIndex -1 leaves the scope out of the description.
             q.searchTypeIndex = 5;
             q.dictionaryKind = 2;
             q.searchTypeName = win("Индекс УДК (ввод без словаря)");
             q.scopeIndex = -1;
         },
         {{"\"U=621.3\""}},
         "\"621.3\" (Индекс УДК (ввод без словаря))"},
        {"a dictionary with explanations truncates",
         {term("5", "C=", "-1")},
         [](QueryInput& q) {
             q.searchTypeIndex = 2;
             q.dictionaryKind = 1;
             q.searchTypeName = win("Основной класс");
             q.scopeIndex = -1;
         },
         {{"\"C=5$\""}},
         "\"5$\" (Основной класс)"},
        {"a scope value follows each term; its name ends the description",
         {term("лес", "K=", "1"), term("поле", "K=", "1")},
         [](QueryInput& q) { q.scopeIndex = 1; },
         {{"\"K=лес$\"/(2)"}, {"\"K=поле$\"/(2)"}},
         "\"лес$\" ИЛИ \"поле$\" (Ключевые слова в основном заголовке)"},
        {"rows keep the scope they were taken with",
         {term("лес", "K=", "2"), term("поле", "K=", "0"), term("луг", "K=", "-1")},
         [](QueryInput& q) { q.scopeIndex = 2; },
         {{"\"K=лес$\"/(4,5)"}, {"\"K=поле$\""}, {"\"K=луг$\""}},
         "\"лес$\" ИЛИ \"поле$\" ИЛИ \"луг$\" (Ключевые слова в уточнении)"},
        {"a scope index that names no scope adds nothing",
         {term("лес", "K=", "3"), term("поле", "K=", "x"), term("луг", "K=", "")},
         asIs,
         {{"\"K=лес$\""}, {"\"K=поле$\""}, {"\"K=луг$\""}},
         "\"лес$\" ИЛИ \"поле$\" ИЛИ \"луг$\" (Ключевые слова)"},
        {"each row keeps the prefix it was taken with",
         {term("лес", "K=", "0"), term("5", "C=", "-1")},
         [](QueryInput& q) { q.operatorIndex = 1; },
         {{"\"K=лес$\""}, {"\"C=5$\""}},
         "\"лес$\" И \"5$\" (Ключевые слова)"},
        {"a reference with a term",
         {reference("#1"), term("лес")},
         [](QueryInput& q) { q.operatorIndex = 1; },
         {{"#1", &firstResults, true}, {"\"K=лес$\""}},
         "#1 И \"лес$\" (Ключевые слова)"},
        {"references alone name no search type",
         {reference("#2"), reference("#1")},
         asIs,
         {{"#2", &secondResults, true}, {"#1", &firstResults, true}},
         "#2 ИЛИ #1"},
        {"a history row without its result list is still a reference",
         {reference("#3")},
         asIs,
         {{"#3", nullptr, true}},
         "#3"},
        {"a reference to no query keeps the operator word written for it",
         {term("лес"), reference("#7"), term("поле")},
         asIs,
         {{"\"K=лес$\""}, {"\"K=поле$\""}},
         "\"лес$\" ИЛИ  ИЛИ \"поле$\" (Ключевые слова)"},
        {"a first reference to no query writes nothing",
         {reference("#7"), term("поле")},
         asIs,
         {{"\"K=поле$\""}},
         "\"поле$\" (Ключевые слова)"},
        {"only references to no query", {reference("#7"), reference("#"), reference("#01")}, asIs, {}, ""},
        {"no rows in use", {unused(), unused()}, asIs, {}, ""},
        {"the reader's bytes and case stay as typed",
         {term("a\"b$c/(Д")},
         [](QueryInput& q) { q.truncationIndex = 1; },
         {{"\"K=a\"b$c/(Д\""}},
         "\"a\"b$c/(Д\" (Ключевые слова)"},
    };
    // Each case starts from a fresh base input and sets its rows before set() runs, so a case can
    // override anything the base gives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueryInput input = baseInput();
        input.rows = c.rows;
        c.set(input);
        const BuiltQuery query = buildQuery(input);
        ASSERT_EQ(query.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // Expected texts are UTF-8 and converted here, which is why "$", quotes and "/(" typed
            // by the reader must come back unchanged.
            EXPECT_EQ(query.lines[i].text, win(c.lines[i].text));
            EXPECT_EQ(query.lines[i].results, c.lines[i].results);
            EXPECT_EQ(query.lines[i].reference, c.lines[i].reference);
        }
        EXPECT_EQ(query.description, win(c.description));
        // texts has one entry per row, used or not, in row order. This is what the window shows
        // back in its grid.
        ASSERT_EQ(query.texts.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(query.texts[i], c.rows[i].text);
    }
}

// A morphology stand-in: the forms of known words, each followed by a blank.
class FakeWordForms : public WordForms {
public:
    // Known words come back as their listed forms. Anything else comes back as itself plus "$ ",
    // so its stem is the whole text. Every call is recorded to check which rows were expanded.
    std::string expand(const std::string& text) override {
        asked.push_back(text);
        const auto found = forms.find(text);
        return found != forms.end() ? found->second : text + "$ ";
    }
    std::vector<std::string> asked;
    // Keys are lower case because the builder lower-cases each term before asking, as the first
    // row "Лесами" shows.
    std::map<std::string, std::string> forms{{win("лесами"), win("лес$ами ")},
                                             {win("полей"), win("пол$ей ")},
                                             {win("лесами полей"), win("лес$ами пол$ей ")}};
};

// Keywords (search type 0, "DeflexKW", truncated terms) are searched by their stems: the
// expansion gets each term in lower case, the part before the first "$" comes back upper-
// cased, and the rows show it. Other queries leave the terms alone.
TEST(QueryBuilder, KeywordsBecomeTheirStems) {
    FakeWordForms forms;
    QueryInput input = baseInput();
    input.expandWordForms = true;
    input.wordForms = &forms;
    // The unused row is never expanded. The reference is passed to expand like a term. "#1" is
    // unknown, comes back "#1$ ", and keeps "#1" as its stem, so it stays a reference.
    input.rows = {term("Лесами"), unused(), term("ПОЛЕЙ", "K=", "1"), term("лесами полей"), reference("#1")};
    BuiltQuery query = buildQuery(input);
    EXPECT_EQ(forms.asked, (std::vector<std::string>{win("лесами"), win("полей"), win("лесами полей"), "#1"}));
    // Stems are upper-cased and replace the typed text in the rows. The unused row stays empty, so
    // texts still lines up with rows.
    EXPECT_EQ(query.texts, (std::vector<std::string>{win("ЛЕС"), "", win("ПОЛ"), win("ЛЕС"), "#1"}));
    ASSERT_EQ(query.lines.size(), 4u);
    EXPECT_EQ(query.lines[0].text, win("\"K=ЛЕС$\""));
    // The third row's qualifier "1" survives expansion and appends the scope "/(2)".
    EXPECT_EQ(query.lines[1].text, win("\"K=ПОЛ$\"/(2)"));
    EXPECT_EQ(query.lines[3].text, "#1");
    // The description is built from the stems, not from what was typed; only one "ИЛИ" per used
    // row pair appears.
    EXPECT_EQ(query.description, win("\"ЛЕС$\" ИЛИ \"ПОЛ$\" ИЛИ \"ЛЕС$\" ИЛИ #1 (Ключевые слова)"));

    struct Untouched {
        const char* name;
        std::function<void(QueryInput&)> set;
    };
    const Untouched untouched[] = {
        {"whole terms", [](QueryInput& q) { q.truncationIndex = 1; }},
        {"another search type", [](QueryInput& q) { q.searchTypeIndex = 1; }},
        {"no DeflexKW", [](QueryInput& q) { q.expandWordForms = false; }},
        {"no expansion at hand", [](QueryInput& q) { q.wordForms = nullptr; }},
    };
    for (const Untouched& u : untouched) {
        SCOPED_TRACE(u.name);
        forms.asked.clear();
        // Each case copies the expanding input and changes exactly one thing, so any expansion
        // seen would be due to that one setting alone.
        QueryInput other = input;
        u.set(other);
        query = buildQuery(other);
        EXPECT_TRUE(forms.asked.empty());
        EXPECT_EQ(query.texts[0], win("Лесами"));
        // Six bytes in code page 1251 are the quote, "K=" and the first three letters. The typed
        // case "Лес" shows the row went unexpanded.
        EXPECT_EQ(query.lines[0].text.substr(0, 6), win("\"K=Лес"));
    }
}

// An expansion that gives no "$" or nothing at all leaves what it gave, upper-cased, as
// the term; the query is still built.
TEST(QueryBuilder, ExpansionWithoutStemStillBuilds) {
    // " " holds no "$", so the whole answer, upper-cased (still a blank), becomes the term.
    // Truncation is still on, so the line gets its "$" after it.
    struct Blank : WordForms {
        std::string expand(const std::string&) override { return " "; }
    } blank;
    struct Nothing : WordForms {
        std::string expand(const std::string&) override { return ""; }
    } nothing;
    QueryInput input = baseInput();
    input.expandWordForms = true;
    input.rows = {term("абв")};
    input.wordForms = &blank;
    BuiltQuery query = buildQuery(input);
    EXPECT_EQ(query.texts[0], " ");
    ASSERT_EQ(query.lines.size(), 1u);
    EXPECT_EQ(query.lines[0].text, "\"K= $\"");
    // An empty answer leaves an empty term, yet a line "K=$" is still built; an unused row is
    // judged by its typed text, not by its expansion.
    input.wordForms = &nothing;
    query = buildQuery(input);
    EXPECT_EQ(query.texts[0], "");
    ASSERT_EQ(query.lines.size(), 1u);
    EXPECT_EQ(query.lines[0].text, "\"K=$\"");
}

}  // namespace
}  // namespace veskoudc
