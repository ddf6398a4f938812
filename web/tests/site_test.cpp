// The site's answers, asked directly: routes, escaping, limits, caching and the search's
// stop, over the sample classification.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "web/answer_cache.h"
#include "web/http_message.h"
#include "web/site.h"
#include "web_test_support.h"

namespace veskoweb {
namespace {

using testing::sampleCatalogue;

// The options are taken by value with no cache by default, so each call renders its answer anew
// unless a cache is passed.
Response get(const std::string& target, const std::string& accept = {}, SiteOptions options = {}) {
    Request request;
    request.target = target;
    request.accept = accept;
    return handle(sampleCatalogue(), request, options);
}

// Returns the first header with exactly this name, compared case-sensitively, or an empty string
// when there is none.
std::string header(const Response& response, const std::string& name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return {};
}

TEST(Site, EveryAnswerCarriesTheSecurityHeadersAndACharset) {
    // The list includes error answers (/nowhere, /%ZZ), assets, /health and Turtle, so the headers
    // do not depend on the route.
    for (const char* target : {"/", "/class/53", "/api/class/53", "/search?q=x", "/nowhere", "/assets/site.css",
                               "/assets/tree.js", "/health", "/%ZZ", "/class/53.ttl"}) {
        SCOPED_TRACE(target);
        const Response response = get(target);
        EXPECT_NE(header(response, "Content-Security-Policy").find("script-src 'self'"), std::string::npos);
        EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
        EXPECT_NE(response.contentType.find("charset=utf-8"), std::string::npos);
    }
}

TEST(Site, NothingOutsideTheBuiltInAssetsIsServed) {
    struct Case {
        const char* target;
        int status;
    };
    // Traversal is tried with raw, percent-encoded and mixed dots and slashes, and each gives 404.
    // A NUL byte, bytes that are not UTF-8, a lone "%" or a target without a leading "/" give 400.
    const std::vector<Case> cases = {
        {"/assets/../../../../etc/passwd", 404},
        {"/assets/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404},
        {"/assets/..%2f..%2f..%2fetc%2fpasswd", 404},
        {"/assets/site.css%00.js", 400},
        {"/class/53%00", 400},
        {"/class/%2e%2e%2f%2e%2e%2fUDC.mst", 404},
        {"/../UDC.mst", 404},
        {"/UDC.mst", 404},
        {"/api/class/%ff%fe", 400},
        {"/search?q=%", 400},
        {"nothing", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Response response = get(c.target);
        EXPECT_EQ(response.status, c.status);
        // No answer may contain anything read from the system's password file.
        EXPECT_EQ(response.body.find("root:"), std::string::npos);
    }
    // An API request is refused in JSON, a page in HTML.
    EXPECT_EQ(get("/api/class/%00").contentType, "application/json; charset=utf-8");
    EXPECT_EQ(get("/class/%00").contentType, "text/html; charset=utf-8");
    // An Accept of application/json makes even a page route's refusal JSON.
    EXPECT_EQ(get("/class/%00", "application/json").contentType, "application/json; charset=utf-8");
}

TEST(Site, RequestTextsAreEscapedWhereTheyAreWritten) {
    const std::string hostile = "<script>alert(\"x\")</script>'&";
    // The query is decoded and then HTML-escaped in the page, while the JSON keeps the decoded
    // text unchanged.
    const Response page = get("/search?type=notation&q=%3Cscript%3Ealert(%22x%22)%3C%2Fscript%3E'%26");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39;&amp;"), std::string::npos);
    const Response api = get("/api/search?type=notation&q=%3Cscript%3Ealert(%22x%22)%3C%2Fscript%3E'%26");
    ASSERT_EQ(api.status, 200);
    EXPECT_EQ(nlohmann::json::parse(api.body).at("q"), hostile);
    const Response line = get("/api/line?n=%3Cb%3E%22");
    // An unknown number is returned in the line answer's "unknown" list exactly as given.
    EXPECT_EQ(nlohmann::json::parse(line.body).at("unknown").at(0), "<b>\"");
}

TEST(Site, LimitsAnswerWithTheirStatus) {
    struct Case {
        std::string target;
        int status;
    };
    std::string manyWords, manyChosen;
    // Each "a+" is a word followed by an encoded space, so the loop gives kMaxTermLines + 1, or
    // 17, words.
    for (size_t i = 0; i <= Limits::kMaxTermLines; ++i) manyWords += "a+";
    // Repeats n kMaxChosen + 1 times, 101 values.
    for (size_t i = 0; i <= Limits::kMaxChosen; ++i) manyChosen += "n=53&";
    const std::vector<Case> cases = {
        {"/search?q=" + std::string(Limits::kMaxQueryBytes + 1, 'a'), 414},
        {"/api/search?q=" + std::string(Limits::kMaxQueryBytes + 1, 'a'), 414},
        {"/api/search?q=" + manyWords, 400},
        {"/api/search?type=notation&q=%24", 400},
        {"/api/search?q=x&type=other", 400},
        {"/api/search?q=x&page=" + std::to_string(Limits::kMaxPage + 1), 400},
        {"/class/53?page=-1", 400},
        {"/terms?page=abc", 400},
        {"/api/line?" + manyChosen, 400},
        {"/api/search?q=" + std::string(Limits::kMaxQueryBytes, 'a'), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(get(c.target).status, c.status);
    }
}

TEST(Site, ARepeatedRequestGets304) {
    const Response first = get("/api/class/53");
    const std::string etag = header(first, "ETag");
    ASSERT_FALSE(etag.empty());
    Request again;
    again.target = "/api/class/53";
    // The ETag from the first answer is sent back as If-None-Match.
    again.ifNoneMatch = etag;
    const Response second = handle(sampleCatalogue(), again);
    EXPECT_EQ(second.status, 304);
    EXPECT_TRUE(second.body.empty());
    EXPECT_EQ(header(first, "Access-Control-Allow-Origin"), "*");
    again.target = "/api/class/531";
    // The same ETag for a different class gets a full answer, so the ETag depends on the answer.
    EXPECT_EQ(handle(sampleCatalogue(), again).status, 200);
}

// Kept answers are the answers: the same bytes and headers, a 304 for their ETag, one per
// language; a new version of the files finds none of them, and past its bounds the cache
// starts afresh.
TEST(Site, KeptAnswersAreTheAnswersOfTheirVersion) {
    AnswerCache cache;
    SiteOptions options;
    options.cache = &cache;
    const Response rendered = get("/class/53", {}, options);
    const Response kept = get("/class/53", {}, options);
    EXPECT_EQ(kept.status, 200);
    EXPECT_EQ(kept.body, rendered.body);
    // The second request is served from the cache and must match the first byte for byte, headers
    // included.
    EXPECT_EQ(kept.headers, rendered.headers);
    // On a kept-alive connection a kept answer is its prepared message, the same bytes as
    // the rendered answer written out.
    Request keptAlive;
    keptAlive.target = "/class/53";
    keptAlive.keepAlive = true;
    const Response message = handle(sampleCatalogue(), keptAlive, options);
    ASSERT_TRUE(message.message);
    EXPECT_EQ(*message.message, httpMessage(rendered, true, false));
    EXPECT_NE(message.message->find(rendered.body), std::string::npos);
    keptAlive.method = "HEAD";
    // A HEAD request gets no prepared message, even on a kept-alive connection.
    EXPECT_FALSE(handle(sampleCatalogue(), keptAlive, options).message);
    Request again;
    again.target = "/class/53";
    again.ifNoneMatch = header(kept, "ETag");
    EXPECT_EQ(handle(sampleCatalogue(), again, options).status, 304);
    EXPECT_EQ(get("/class/53", {}, options).status, 200);  // the 304 changed nothing kept
    // Different languages, and the API beside the page, are kept as separate answers.
    EXPECT_NE(get("/class/53?lang=ru", {}, options).body, get("/class/53?lang=en", {}, options).body);
    EXPECT_NE(get("/api/class/53", {}, options).body, rendered.body);

    AnswerCache versions;
    // Answers are kept under a key and a version, and a find under any other version misses.
    versions.keep("a", "v1", rendered);
    ASSERT_TRUE(versions.find("a", "v1"));
    EXPECT_FALSE(versions.find("a", "v2"));
    // Keeping an answer under a new version drops those of the old one.
    versions.keep("b", "v2", rendered);
    EXPECT_FALSE(versions.find("a", "v1"));
    // Keeps kMaxAnswers + 1 answers on top of "b". Going past the bound empties the cache, so "b"
    // is gone while the last answer kept survives.
    for (std::size_t i = 0; i <= AnswerCache::kMaxAnswers; ++i) versions.keep(std::to_string(i), "v2", rendered);
    EXPECT_FALSE(versions.find("b", "v2"));
    EXPECT_TRUE(versions.find(std::to_string(AnswerCache::kMaxAnswers), "v2"));
}

TEST(Site, ClassAnswersHoldTheNavigatorsData) {
    const auto value = nlohmann::json::parse(get("/api/class/53").body);
    EXPECT_EQ(value.at("notation"), "53");
    EXPECT_TRUE(value.at("hasChildren").get<bool>());
    EXPECT_FALSE(value.at("heading").get<std::string>().empty());
    const auto children = nlohmann::json::parse(get("/api/class/53/children").body).at("children");
    ASSERT_GE(children.size(), 3u);
    // The filing order: 53.01 before 531, not the order of numbers.
    EXPECT_EQ(children.at(0).at("notation"), "53.01");
    const auto ancestors = nlohmann::json::parse(get("/api/class/531/ancestors").body).at("ancestors");
    // Ancestors are listed from the top down, without the root: 5, then 53 for 531.
    ASSERT_EQ(ancestors.size(), 2u);
    EXPECT_EQ(ancestors.at(0).at("notation"), "5");
    EXPECT_EQ(ancestors.at(1).at("notation"), "53");
    EXPECT_EQ(get("/api/class/999999").status, 404);
    const Response turtle = get("/class/53.ttl");
    EXPECT_EQ(turtle.contentType, "text/turtle; charset=utf-8");
    EXPECT_NE(turtle.body.find("skos:notation \"53\""), std::string::npos);
    const auto jsonLd = nlohmann::json::parse(get("/api/class/53", "application/ld+json").body);
    EXPECT_EQ(jsonLd.at("skos:notation"), "53");
}

TEST(Site, ASearchPastItsTimeOrWithoutItsClientIsStopped) {
    SiteOptions noTime;
    noTime.searchTimeLimit = std::chrono::milliseconds(0);
    // A time limit of zero stops the search at once, with 503.
    EXPECT_EQ(get("/api/search?q=%D1%84%D0%B8%D0%B7", {}, noTime).status, 503);
    Request gone;
    gone.target = "/api/search?q=%D1%84%D0%B8%D0%B7";
    // A client reported as gone also stops the search with 503.
    gone.stillWanted = [] { return false; };
    EXPECT_EQ(handle(sampleCatalogue(), gone).status, 503);
    // The server goes on.
    EXPECT_EQ(get("/api/search?q=%D1%84%D0%B8%D0%B7").status, 200);
}

TEST(Site, LanguagesAreChosenApartFromTheClassification) {
    const Response english = get("/?lang=en");
    EXPECT_NE(english.body.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.body.find("Classification tree"), std::string::npos);
    const Response russian = get("/?lang=ru");
    EXPECT_NE(russian.body.find("Дерево классификации"), std::string::npos);
    EXPECT_EQ(russian.body.find("Classification tree"), std::string::npos);
    Request asked;
    asked.target = "/";
    // With German first and English second at q=0.8, the page comes in English.
    asked.acceptLanguage = "de-DE, en-GB;q=0.8";
    EXPECT_NE(handle(sampleCatalogue(), asked).body.find("<html lang=\"en\">"), std::string::npos);
}

TEST(Site, TheLineFollowsTheNavigatorsRules) {
    const auto value = nlohmann::json::parse(get("/api/line?n=531&n=53&n=531&n=nothing").body);
    // Duplicates are dropped, 53 is filed before 531, and the line has a space before and after
    // each number; "nothing" goes to the unknown list.
    EXPECT_EQ(value.at("line"), " 53 531 ");
    EXPECT_EQ(value.at("unknown").size(), 1u);
}

// A compound number's page names each part in the page's language and links the class it
// names; the API gives the parts as a tree. Wrong numbers keep their errors with columns.
TEST(Site, ACompoundNumberIsReadIntoItsParts) {
    // 94(470)"19": the main number, then place and time, each a class of the sample.
    const auto value = nlohmann::json::parse(get("/api/explain?n=94%28470%29%2219%22").body);
    EXPECT_EQ(value.at("number"), "94(470)\"19\"");
    const auto& parts = value.at("parts");
    ASSERT_EQ(parts.size(), 3u);
    const char* const kinds[] = {"main", "place", "time"};
    const char* const classes[] = {"94", "(470)", "\"19\""};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts.at(i).at("kind"), kinds[i]);
        EXPECT_EQ(parts.at(i).at("class"), classes[i]);
        EXPECT_TRUE(parts.at(i).at("exact").get<bool>());
        EXPECT_FALSE(parts.at(i).at("heading").get<std::string>().empty());
    }
    // Offsets are 0-based with an exclusive end: in 94(470)"19", "(" is at 2 and ")" at 6, so the
    // part runs from 2 to 7.
    EXPECT_EQ(parts.at(1).at("start"), 2);
    EXPECT_EQ(parts.at(1).at("end"), 7);
    EXPECT_TRUE(value.at("errors").empty());

    const Response english = get("/explain?n=94%28470%29%2219%22&lang=en");
    EXPECT_EQ(english.status, 200);
    EXPECT_NE(english.body.find("place"), std::string::npos);
    EXPECT_NE(english.body.find("href=\"/class/%28470%29?lang=en\""), std::string::npos);
    const Response russian = get("/explain?n=94%28470%29%2219%22&lang=ru");
    EXPECT_NE(russian.body.find("определитель места"), std::string::npos);
    EXPECT_EQ(russian.body.find(">place<"), std::string::npos);

    // An unbalanced bracket: an error at its column, the rest still read.
    const auto broken = nlohmann::json::parse(get("/api/explain?n=53%28470").body);
    ASSERT_FALSE(broken.at("errors").empty());
    // Columns count from 1: the unclosed "(" of 53(470 is at offset 2, which is column 3.
    EXPECT_EQ(broken.at("errors").at(0).at("column"), 3);
    EXPECT_EQ(broken.at("parts").at(0).at("class"), "53");
    const Response brokenPage = get("/explain?n=53%28470&lang=en");
    EXPECT_NE(brokenPage.body.find("class=\"errors\""), std::string::npos);
    EXPECT_NE(brokenPage.body.find("is never closed"), std::string::npos);
    // The Russian page words the same error in Russian.
    const Response brokenRussian = get("/explain?n=53%28470&lang=ru");
    EXPECT_NE(brokenRussian.body.find("скобка «(» не закрыта"), std::string::npos);

    // A number that is no class of its own names the longest class it begins with; one
    // that carries markup is escaped.
    const auto unknown = nlohmann::json::parse(get("/api/explain?n=999999").body);
    EXPECT_FALSE(unknown.at("parts").at(0).at("exact").get<bool>());
    // The part names a class that is a prefix of 999999, the longest one that exists.
    EXPECT_TRUE(std::string("999999").starts_with(unknown.at("parts").at(0).at("class").get<std::string>()));
    const Response markup = get("/explain?n=%3Cscript%3E%22%26");
    EXPECT_EQ(markup.status, 200);
    EXPECT_EQ(markup.body.find("<script>"), std::string::npos);
    EXPECT_NE(markup.body.find("&lt;script&gt;&quot;&amp;"), std::string::npos);

    // The API needs n, while the page without n shows only the form.
    EXPECT_EQ(get("/api/explain").status, 400);
    EXPECT_EQ(get("/explain").status, 200);  // the form alone
    EXPECT_EQ(get("/api/explain?n=" + std::string(Limits::kMaxQueryBytes + 1, '5')).status, 414);
    EXPECT_EQ(get("/explain?n=" + std::string(Limits::kMaxQueryBytes + 1, '5')).status, 414);
}

}  // namespace
}  // namespace veskoweb
