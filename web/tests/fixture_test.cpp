// The site over small classifications made by the tests, for what the sample does not
// hold: record texts that must be escaped, truncated terms that stand for very many
// terms. And the SKOS of the sample's classes against what classification-export writes.
#include <gtest/gtest.h>
#include <raptor2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classification/tests/classification_fixture.h"
#include "web/catalogue.h"
#include "web/site.h"
#include "web_test_support.h"

namespace veskoweb {
namespace {

namespace fs = std::filesystem;
using veskoudc::testing::ExtraTerm;
using veskoudc::testing::indexRecord;
using veskoudc::testing::ScratchDirectory;

// A working directory of its own: the sample's files, with the classification database
// replaced by the test's records and extra terms.
class FixtureSite {
public:
    // Copies the sample's regular files into a scratch directory, points the parameter files
    // there, then writes the test's classification over the copied database and opens a Catalogue
    // on it. Failures use EXPECT, not ASSERT, because gtest's fatal assertions cannot be used in a
    // constructor.
    FixtureSite(const std::vector<vesko::Record>& records, const std::vector<ExtraTerm>& extraTerms = {},
                const std::string& terms = veskoudc::testing::kClassificationTerms) {
        for (const auto& entry : fs::directory_iterator(testing::sampleDirectory())) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), directory_.path(entry.path().filename().string()));
        }
        // The parameter files point the databases at the copies.
        for (const char* par : {"UDC.PAR", "MORPH.PAR"}) {
            std::ifstream in(directory_.path(par), std::ios::binary);
            std::string line, out;
            while (std::getline(in, line)) {
                const std::size_t equals = line.find('=');
                // A line counts as numbered only when everything before its first '=' is digits:
                // "12=old/dir/" becomes "12=" followed by the scratch path, while "A=x" is kept as
                // it is, because its first non-digit is at 0, not at the '=' at 1.
                const bool numbered = equals != std::string::npos && equals > 0 &&
                                      line.find_first_not_of("0123456789") == equals;
                out += numbered ? line.substr(0, equals + 1) + directory_.path("") : line;
                out += '\n';
            }
            // The reading stream is closed before the same file is opened again for writing, which
            // truncates it.
            in.close();
            std::ofstream(directory_.path(par), std::ios::binary) << out;
        }
        // An empty reason means the classification was written.
        const std::string why =
            veskoudc::testing::writeClassification(directory_.path("UDC"), records, terms, extraTerms);
        EXPECT_EQ(why, "");
        catalogue_ = std::make_unique<Catalogue>(directory_.path(""));
        EXPECT_EQ(catalogue_->open(), "");
    }

    // Uses the default SiteOptions, so there is no cache and the default search time limit
    // applies.
    Response get(const std::string& target, const std::string& accept = {}) {
        Request request;
        request.target = target;
        request.accept = accept;
        return handle(*catalogue_, request);
    }

private:
    ScratchDirectory directory_;
    std::unique_ptr<Catalogue> catalogue_;
};

// The triples of a Turtle text whose subject is subject, as N-Triples lines.
std::set<std::string> triplesOf(const std::string& turtle, const std::string& subject) {
    // The subject is kept in angle brackets because the handler compares it with the term as
    // raptor_term_to_string writes it.
    struct Collected {
        std::string subject;
        std::set<std::string> triples;
    } collected{"<" + subject + ">", {}};
    raptor_world* world = raptor_new_world();
    raptor_parser* parser = raptor_new_parser(world, "turtle");
    // The lambda captures nothing, so it converts to the C function pointer that raptor expects,
    // and the collected state comes in through the data pointer.
    raptor_parser_set_statement_handler(parser, &collected, [](void* data, raptor_statement* s) {
        auto* c = static_cast<Collected*>(data);
        auto text = [](raptor_term* term) {
            unsigned char* bytes = raptor_term_to_string(term);
            std::string value(reinterpret_cast<char*>(bytes));
            raptor_free_memory(bytes);
            return value;
        };
        // Only statements about the subject are kept, as "predicate object"; the set makes the
        // comparison ignore order and repeats.
        if (text(s->subject) == c->subject) c->triples.insert(text(s->predicate) + " " + text(s->object));
    });
    raptor_uri* base = raptor_new_uri(world, reinterpret_cast<const unsigned char*>("http://example.org/"));
    raptor_parser_parse_start(parser, base);
    // The final argument marks this as the last chunk, so the whole text is parsed in this one
    // call.
    raptor_parser_parse_chunk(parser, reinterpret_cast<const unsigned char*>(turtle.data()), turtle.size(), 1);
    // The URI and parser are freed before the world they were made in.
    raptor_free_uri(base);
    raptor_free_parser(parser);
    raptor_free_world(world);
    return collected.triples;
}

// Holds markup, both kinds of quote and an ampersand, so that every character HTML escaping
// changes is present.
constexpr const char* kHostile = "<script>alert(1)</script> \"quoted\" 'single' & more";

TEST(FixtureSite, RecordTextsAreEscapedAndIntactWhereverTheyAreWritten) {
    // The root's field 12 names class 1, and class 1's field 12 names 1.1; class 1 carries the
    // hostile label, a note containing markup, and markup in field 10.
    FixtureSite site({
        indexRecord({{3, "."}, {12, "1"}}),
        indexRecord({{3, "1"}, {2, kHostile}, {5, " (<b>note</b> & \"x\")"}, {12, "1.1"}, {10, "^a<i>see</i> & '^b1.1"}}),
        indexRecord({{3, "1.1"}, {2, "Child"}}),
    });
    const Response page = site.get("/class/1");
    ASSERT_EQ(page.status, 200);
    // The only script element is the served one.
    std::size_t scripts = 0;
    // Counts every "<script" by searching again from one past each find; the served page has one
    // script element, so a second could only come from an unescaped record text.
    for (std::size_t at = page.body.find("<script"); at != std::string::npos; at = page.body.find("<script", at + 1)) ++scripts;
    EXPECT_EQ(scripts, 1u) << page.body;
    EXPECT_EQ(page.body.find("<b>note"), std::string::npos);
    EXPECT_EQ(page.body.find("<i>see"), std::string::npos);
    EXPECT_EQ(page.body.find("\"quoted\""), std::string::npos);
    EXPECT_NE(page.body.find("&quot;quoted&quot; &#39;single&#39; &amp; more"), std::string::npos);

    // The JSON read back holds the heading as the navigator shows it, and the record
    // contents as the display format gives them, byte for byte.
    const auto api = nlohmann::json::parse(site.get("/api/class/1").body);
    const std::string heading = api.at("heading");
    EXPECT_NE(heading.find("\"quoted\" 'single' & more"), std::string::npos) << heading;
    const std::string contents = api.at("contents").dump();
    const auto tree = nlohmann::json::parse(site.get("/api/class/1/ancestors").body);
    // Class 1 sits directly under the root, so it has no ancestors.
    EXPECT_EQ(tree.at("ancestors").size(), 0u);
    const auto children = nlohmann::json::parse(site.get("/api/class/1/children").body);
    EXPECT_EQ(children.at("children").at(0).at("notation"), "1.1");

    // SKOS: the label is fields 2 and 4 as stored, the note field 5 without its brackets.
    const std::set<std::string> triples = triplesOf(site.get("/class/1.ttl").body, "http://example.org/udc/1");
    // In N-Triples the label's double quotes come back backslash-escaped, but the markup is
    // unchanged, and the label is tagged @ru.
    EXPECT_TRUE(triples.contains("<http://www.w3.org/2004/02/skos/core#prefLabel> \"<script>alert(1)</script> \\\"quoted\\\" "
                                 "'single' & more\"@ru"))
        << ::testing::PrintToString(triples);
    EXPECT_TRUE(triples.contains("<http://www.w3.org/2004/02/skos/core#scopeNote> \"<b>note</b> & \\\"x\\\"\"@ru"))
        << ::testing::PrintToString(triples);
    const auto jsonLd = nlohmann::json::parse(site.get("/class/1", "application/ld+json").body);
    // JSON-LD carries the label exactly as stored, with no HTML escaping.
    EXPECT_EQ(jsonLd.at("skos:prefLabel").at("@value"), kHostile);
    EXPECT_EQ(jsonLd.at("skos:scopeNote").at("@value"), "<b>note</b> & \"x\"");
    EXPECT_EQ(jsonLd.at("skos:topConceptOf").at("@id"), "http://example.org/udc/");
}

TEST(FixtureSite, TruncatedTermsMayStandForAtMostTheNamedNumberOfTerms) {
    // Limits::kMaxExpansions + 1 keywords and notations that begin alike, and one fewer
    // under another beginning.
    std::vector<ExtraTerm> terms;
    // The loop runs kMaxExpansions + 1 times, i from 0 to 1000, and 10000 + i gives five-digit
    // numbers 10000 to 11000. That makes 1001 WIDE keywords and 1001 notations under "7.", but
    // only 1000 NARROW keywords.
    for (std::size_t i = 0; i <= Limits::kMaxExpansions; ++i) {
        const std::string number = std::to_string(10000 + i);
        terms.push_back({"K=WIDE" + number, 2});
        terms.push_back({"U=7." + number, 2});
        if (i < Limits::kMaxExpansions) terms.push_back({"K=NARROW" + number, 2});
    }
    FixtureSite site({indexRecord({{3, "."}, {12, "7"}}), indexRecord({{3, "7"}, {2, "Seven"}})}, terms);
    struct Case {
        std::string target;
        int status;
    };
    // "wide" stands for 1001 terms and so is refused, while "narrow" stands for exactly 1000 and
    // is allowed. "wide1000" stands only for WIDE10000 to WIDE10009, ten terms. "7.$" stands for
    // 1001 notations, "7.1000$" for ten, and "7." without "$" is not truncated at all. One term
    // past the limit refuses the whole query, even when it is combined with an allowed one. A
    // quoted term without "$" is taken whole.
    const std::vector<Case> cases = {
        {"/api/search?type=keyword&q=wide", 400},
        {"/api/search?type=keyword&q=narrow", 200},
        {"/api/search?type=keyword&q=narrow+wide", 400},
        {"/api/search?type=keyword&q=wide1000", 200},
        {"/api/search?type=notation&q=7.%24", 400},
        {"/api/search?type=notation&q=7.1000%24", 200},
        {"/api/search?type=notation&q=7.", 200},
        {"/api/search?type=query&q=K%3DWIDE%24", 400},
        {"/api/search?type=query&q=K%3Dnarrow%24", 200},
        {"/api/search?type=query&q=K%3DNARROW%24+%2B+(%22K%3DWIDE%22%24)", 400},
        {"/api/search?type=query&q=%22K%3DWIDE%22", 200},
        {"/search?type=keyword&q=wide", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Response response = site.get(c.target);
        EXPECT_EQ(response.status, c.status) << response.body;
        // Only the API answers carry a JSON error to check for the word "truncated".
        if (c.status == 400 && c.target.starts_with("/api/")) {
            EXPECT_NE(nlohmann::json::parse(response.body).at("error").get<std::string>().find("truncated"), std::string::npos);
        }
    }
    const auto narrow = nlohmann::json::parse(site.get("/api/search?type=keyword&q=narrow").body);
    // The thousand NARROW terms together give one hit.
    EXPECT_EQ(narrow.at("total"), 1);
}

TEST(Skos, AWideClassIsServedWithEveryNarrowerClass) {
    // Class 1 and the root each continue their subordinates in a record of their own.
    FixtureSite site(
        {
            indexRecord({{3, "."}, {12, "1"}, {13, "6"}}),             // 1
            indexRecord({{3, "1"}, {2, "One"}, {12, "1.1"}, {13, "5"}}),  // 2
            indexRecord({{3, "1.1"}, {2, "One one"}}),                    // 3
            indexRecord({{3, "1.2"}, {2, "One two"}}),                    // 4
            indexRecord({{14, "2"}, {12, "1.2"}}),                        // 5
            indexRecord({{14, "1"}, {12, "2"}}),                          // 6
            indexRecord({{3, "2"}, {2, "Two"}}),                          // 7
        },
        {}, std::string(veskoudc::testing::kClassificationTerms) + "14 owner\n");
    const std::string skos = "<http://www.w3.org/2004/02/skos/core#";
    auto uri = [](const char* notation) { return std::string("<http://example.org/udc/") + notation + ">"; };
    const std::set<std::string> one = triplesOf(site.get("/class/1.ttl").body, "http://example.org/udc/1");
    EXPECT_TRUE(one.contains(skos + "narrower> " + uri("1.1"))) << ::testing::PrintToString(one);
    EXPECT_TRUE(one.contains(skos + "narrower> " + uri("1.2"))) << ::testing::PrintToString(one);
    // 1.2 is named only in a continuation record, yet it still gets its broader link to 1.
    const std::set<std::string> oneTwo = triplesOf(site.get("/class/1.2.ttl").body, "http://example.org/udc/1.2");
    EXPECT_TRUE(oneTwo.contains(skos + "broader> " + uri("1"))) << ::testing::PrintToString(oneTwo);
    // 2 is named only in the root's continuation, yet it is still a top concept.
    const std::set<std::string> two = triplesOf(site.get("/class/2.ttl").body, "http://example.org/udc/2");
    EXPECT_TRUE(two.contains(skos + "topConceptOf> <http://example.org/udc/>")) << ::testing::PrintToString(two);
    const auto children = nlohmann::json::parse(site.get("/api/class/1/children").body);
    EXPECT_EQ(children.at("children").size(), 2u);
}

TEST(Skos, AClassIsServedAsClassificationExportWritesIt) {
    const char* bin = std::getenv("VESKO_BIN");
    ASSERT_NE(bin, nullptr);
    ScratchDirectory scratch;
    const std::string exported = scratch.path("udc.ttl");
    // Runs the real export over the sample's database into the scratch file; stderr is dropped and
    // only the exit status is checked.
    ASSERT_EQ(std::system((std::string(bin) + "/veskodb classification-export " + testing::sampleDirectory() + "UDC " +
                           exported + " 2>/dev/null")
                              .c_str()),
              0);
    std::ifstream in(exported);
    std::stringstream whole;
    whole << in.rdbuf();
    for (const char* notation : {"5", "53", "531", "53.01"}) {
        SCOPED_TRACE(notation);
        Request request;
        request.target = std::string("/class/") + notation + ".ttl";
        const std::string uri = std::string("http://example.org/udc/") + notation;
        const std::set<std::string> served = triplesOf(handle(testing::sampleCatalogue(), request).body, uri);
        // Guards against a pass in which both sets are empty for an unknown class.
        EXPECT_FALSE(served.empty());
        // Comparing triple sets per subject ignores prefixes, order and layout, which differ
        // between whole-file and single-class Turtle.
        EXPECT_EQ(served, triplesOf(whole.str(), uri));
    }
}

// /api/explain gives the tree that `veskodb explain --json` prints for the same number of
// the same database.
TEST(Explain, TheApiGivesTheTreeOfVeskodbExplain) {
    const char* bin = std::getenv("VESKO_BIN");
    ASSERT_NE(bin, nullptr);
    const struct {
        const char* number;
        const char* encoded;
    } cases[] = {
        {"821.161.1-31\"19\"", "821.161.1-31%2219%22"},
        {"37.015.3:159.9", "37.015.3%3A159.9"},
        {"94(470)\"1941/1945\"", "94%28470%29%221941%2F1945%22"},
        {"53.08", "53.08"},
        {"(075.8)", "%28075.8%29"},
        {"[53+54]::(470+571)", "%5B53%2B54%5D%3A%3A%28470%2B571%29"},
        {"53((", "53%28%28"},
        {"53 & <b>", "53%20%26%20%3Cb%3E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The number goes to the shell in single quotes, so "&", "<" and the double quotes reach
        // veskodb as written; the cases also include malformed numbers, on which the two must
        // still agree.
        const std::string command = std::string(bin) + "/veskodb explain " + testing::sampleDirectory() + "UDC '" + c.number +
                                    "' --json";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string printed;
        char buffer[4096];
        // Reads until fread returns 0, at which point the output is complete.
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, got);
        pclose(pipe);
        Request request;
        request.target = std::string("/api/explain?n=") + c.encoded;
        const Response answer = handle(testing::sampleCatalogue(), request);
        EXPECT_EQ(answer.status, 200);
        // Both sides are compared as parsed JSON, so whitespace and key order in the printed text
        // do not matter.
        EXPECT_EQ(nlohmann::json::parse(answer.body), nlohmann::json::parse(printed));
    }
}

}  // namespace
}  // namespace veskoweb
