/*
 * Turns a request into an answer: HTML pages, a JSON API under /api/, SKOS for one class, built-in
 * assets and a health check, all read from the Catalogue. handle() parses the target, answers
 * OPTIONS, other methods, /health and /assets/ without the databases, then builds a Context with
 * the page's language and the files' version and routes it. Answers of status 200 get an ETag from
 * that version and a digest of the body and, unless they are searches, are kept in the answer
 * cache under the target, Accept and language. refusal() answers requests the server could not
 * read whole.
 */
#include "web/site.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <variant>

#include "web/answer_cache.h"
#include "web/assets.h"
#include "web/catalogue.h"
#include "explain_json.h"
#include "skos_export.h"
#include "web/skos.h"
#include "web/texts.h"

namespace veskoweb {

namespace {

using json = nlohmann::json;

// No script but the served one, no style but the served sheet, no frames, forms only
// back here.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kTurtle = "text/turtle; charset=utf-8";
constexpr const char* kJsonLd = "application/ld+json; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
// The language tag of the classification's texts in SKOS, classification-export's default.
constexpr const char* kSkosLanguage = "ru";

// ---- the request's target -------------------------------------------------------------

int hexValue(char c) {
    // Both cases of hex digit count; anything else gives -1, which decode() takes as a broken
    // escape.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; nullopt for a broken escape and for a NUL byte, which no notation,
// word or path of ours holds. plusIsSpace for a query's values.
std::optional<std::string> decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two characters must follow the '%': a lone "%" or "%4" at the end fails the whole
            // text instead of staying literal.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For "%2F": 2*16+15 = 47, a '/'. The path is decoded whole before routing, so
            // "/class/a%2Fb" and "/class/a/b" both reach the notation "a/b".
            c = static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            // Only query texts turn '+' into a space; in the path a '+' stays a plus.
            c = ' ';
        }
        // Tested after decoding, so a "%00" escape is refused as well as a raw NUL.
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

// The valid UTF-8 of text: a request's texts go into pages and JSON only when they are.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four; a continuation byte or a byte from 0xF8 up gives 0. For "é", C3 A9: 0xC3
        // >> 5 is 6, so two bytes.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            // Each following byte must have the form 10xxxxxx, and a sequence cut off by the end
            // of the text has already failed above.
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        }
        i += length;
    }
    return true;
}

// The target split at its first '?': the decoded path and the query's pairs in the order they
// came, a name repeated as often as it appears.
struct Target {
    std::string path;  // decoded
    std::vector<std::pair<std::string, std::string>> query;

    // The first pair of that name; an absent name and an empty value both give an empty text.
    std::string value(std::string_view name) const {
        for (const auto& [key, value] : query)
            if (key == name) return value;
        return {};
    }
    // Every value of that name in order, for repeated parameters such as open= and n=.
    std::vector<std::string> values(std::string_view name) const {
        std::vector<std::string> all;
        for (const auto& [key, value] : query)
            if (key == name) all.push_back(value);
        return all;
    }
};

std::optional<Target> parseTarget(std::string_view target) {
    // Only the origin form counts: an absolute URL or "*" as target gives nullopt, which handle()
    // answers with 400.
    if (target.empty() || target.front() != '/') return std::nullopt;
    Target parsed;
    const std::size_t mark = target.find('?');
    std::optional<std::string> path = decode(target.substr(0, mark), false);
    if (!path || !validUtf8(*path)) return std::nullopt;
    parsed.path = std::move(*path);
    if (mark == std::string_view::npos) return parsed;
    std::string_view query = target.substr(mark + 1);
    // Each turn takes the text up to the next '&' as one pair and leaves the rest for the next
    // turn.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t equals = pair.find('=');
        auto key = decode(pair.substr(0, equals), true);
        // A pair without '=' has an empty value, so "?q" adds q with an empty text.
        auto value = decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
        // One bad escape or byte in any pair fails the whole target, not just that pair.
        if (!key || !value || !validUtf8(*key) || !validUtf8(*value)) return std::nullopt;
        // Pairs with an empty name are dropped: "?&=x&" adds none.
        if (!key->empty()) parsed.query.emplace_back(std::move(*key), std::move(*value));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return parsed;
}

// A page number from 0; nullopt for anything but digits or a number beyond kMaxPage.
std::optional<std::size_t> pageNumber(const std::string& text) {
    // A missing or empty page parameter means the first page.
    if (text.empty()) return 0;
    std::size_t page = 0;
    // Parsing into size_t takes digits only: a sign, a space or a number too large for size_t
    // fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
    if (error != std::errc() || end != text.data() + text.size() || page > Limits::kMaxPage) return std::nullopt;
    return page;
}

// ---- writing --------------------------------------------------------------------------

// Escapes a text for HTML element content and for quoted attribute values alike.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // The single quote is escaped as well, so the same text serves in attributes quoted
            // either way.
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A text as one path segment or query value: unreserved characters stand, every other
// byte is written %XX.
std::string encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // isalnum alone may accept bytes from 0x80 up under some locales; the second test keeps
        // only ASCII letters and digits unencoded.
        if (std::isalnum(byte) && byte < 0x80) {
            out += c;
        } else if (c == '-' || c == '_' || c == '~' || (c == '.' && text.find_first_not_of('.') != std::string_view::npos)) {
            // A '.' stays unless the text is only dots: "5.1" stays "5.1", while "." and ".."
            // become "%2E" and "%2E%2E", so no link carries a dot segment that a browser would
            // resolve away.
            out += c;
        } else {
            // Every other byte in upper-case hex: a space gives "%20", ':' gives "%3A", '/' gives
            // "%2F", and each byte of a Cyrillic letter is written on its own.
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// The encoded notation is one segment; the server decodes it back whole, an encoded '/' included.
std::string classHref(const std::string& notation) { return "/class/" + encode(notation); }

uint64_t digest(std::string_view text) {
    // Starts from a fixed 64-bit value and, for each byte, xors it in and multiplies by a fixed
    // constant, wrapping modulo 2^64; handle() puts the result into ETags.
    uint64_t value = 1469598103934665603ull;
    for (const char c : text) {
        value ^= static_cast<unsigned char>(c);
        value *= 1099511628211ull;
    }
    return value;
}

// What the page writers share for one request; version is the files' version read once for it, the
// value that the ETag and the cache lookup use.
struct Context {
    Catalogue& catalogue;
    const Request& request;
    const Target& target;
    const SiteOptions& options;
    Language language;
    std::string version;

    const char* t(Text which) const { return text(language, which); }
    // Links keep the language only when the page was asked for in one by ?lang=.
    std::string lang(char separator) const {
        // Only "en" and "ru" are carried on; the separator is '?' for a link without a query and
        // '&' for one with, so lang('&') is "&lang=en" for ?lang=en and empty otherwise.
        const std::string asked = target.value("lang");
        return asked == "en" || asked == "ru" ? std::string(1, separator) + "lang=" + asked : std::string();
    }
};

bool wantsJson(std::string_view path, std::string_view accept) {
    // A plain substring test: any Accept that mentions application/json counts, whatever its q
    // value or place in the list.
    return path.starts_with("/api/") || accept.find("application/json") != std::string_view::npos;
}

Response jsonResponse(int status, const json& value) {
    // Compact output; a string that is not valid UTF-8 is written with replacement characters
    // instead of making dump() throw.
    return {status, kJson, value.dump(-1, ' ', false, json::error_handler_t::replace), {}};
}

// ---- HTML pages -----------------------------------------------------------------------

std::string pageStart(const Context& c, const std::string& title) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"";
    html += languageCode(c.language);
    html += "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    html += "<title>" + escape(title) + " — " + c.t(Text::Title) + "</title>";
    html += "<link rel=\"stylesheet\" href=\"/assets/site.css\"><script src=\"/assets/tree.js\" defer></script></head><body>";
    // The switch is the relative link "?lang=..": it keeps the page's path but drops the rest of
    // its query, so a search page's q and page are not kept.
    const std::string other = c.language == Language::English ? "ru" : "en";
    html += "<header><nav><a href=\"/" + c.lang('?') + "\">" + c.t(Text::Tree) + "</a> <a href=\"/terms" + c.lang('?') + "\">" +
            c.t(Text::Dictionary) + "</a> <a href=\"/explain" + c.lang('?') + "\">" + c.t(Text::Explain) + "</a> <a href=\"?lang=" + other + "\" hreflang=\"" + other + "\">" + c.t(Text::Language) +
            "</a></nav>";
    html += "<form class=\"search\" action=\"/search\" role=\"search\"><input type=\"search\" name=\"q\" aria-label=\"" +
            std::string(c.t(Text::Search)) + "\" value=\"" + escape(c.target.value("q")) + "\">";
    const std::string type = c.target.value("type");
    html += "<select name=\"type\" aria-label=\"" + std::string(c.t(Text::Search)) + "\">";
    for (const auto& [value, label] : {std::pair{"keyword", Text::Keyword}, {"notation", Text::Notation}, {"query", Text::Query}}) {
        html += std::string("<option value=\"") + value + "\"" + (type == value ? " selected" : "") + ">" + c.t(label) + "</option>";
    }
    html += "</select>";
    // The hidden field carries the language on to the search only when it was asked for by ?lang=,
    // as c.lang() tells.
    if (!c.lang('?').empty()) html += "<input type=\"hidden\" name=\"lang\" value=\"" + escape(c.target.value("lang")) + "\">";
    html += "<button>" + std::string(c.t(Text::SearchButton)) + "</button></form></header><main>";
    return html;
}

// The chosen indexes: a form that the check boxes of the page belong to, and the panel
// where the page's script keeps the choice of the session.
std::string pageEnd(const Context& c) {
    // The form holds no input of its own but the language: the check boxes on the page join it
    // through form="chosen" and submit their n values to /line.
    std::string html = "</main><footer><form id=\"chosen\" action=\"/line\">";
    if (!c.lang('?').empty()) html += "<input type=\"hidden\" name=\"lang\" value=\"" + escape(c.target.value("lang")) + "\">";
    html += "<button id=\"chosen-submit\">" + std::string(c.t(Text::ChosenButton)) + "</button></form>";
    html += "<section id=\"chosen-panel\" hidden aria-live=\"polite\"><h2>" + std::string(c.t(Text::Chosen)) +
            "</h2><ul id=\"chosen-list\"></ul><label>" + c.t(Text::ChosenLine) +
            " <output id=\"chosen-line\"></output></label> <button type=\"button\" id=\"chosen-copy\">" + c.t(Text::Copy) +
            "</button> <button type=\"button\" id=\"chosen-clear\">" + c.t(Text::ClearChosen) + "</button></section>";
    html += "</footer></body></html>\n";
    return html;
}

std::string checkbox(const Context& c, const std::string& notation) {
    // Every box is named n with the notation as value, so submitting the chosen form asks
    // /line?n=..&n=.., which linePage() reads back by values("n").
    return "<input type=\"checkbox\" class=\"choose\" form=\"chosen\" name=\"n\" value=\"" + escape(notation) +
           "\" aria-label=\"" + escape(std::string(c.t(Text::Choose)) + " " + notation) + "\">";
}

// A class as every list shows it: notation first, then heading, linked to its page.
std::string classLink(const Context& c, const ClassItem& item, bool inTree = false) {
    // Inside the tree the link is left out of the tab order, which the tree items' own tabindex
    // governs; the href is encoded first and then escaped for the attribute.
    return "<a class=\"class\" href=\"" + escape(classHref(item.notation) + c.lang('?')) + "\"" +
           (inTree ? " tabindex=\"-1\"" : "") + "><span class=\"notation\">" + escape(item.notation) +
           "</span> <span class=\"heading\">" + escape(item.heading) + "</span></a>";
}

std::string classList(const Context& c, const std::vector<ClassItem>& items) {
    std::string html = "<ul class=\"classes\">";
    for (const ClassItem& item : items) html += "<li>" + checkbox(c, item.notation) + " " + classLink(c, item) + "</li>";
    return html + "</ul>";
}

std::string pager(const Context& c, const std::string& base, std::size_t page, bool more) {
    std::string html = "<nav class=\"pages\">";
    // The page parameter is appended with '&' when the base already has a query, else with '?'.
    const char separator = base.find('?') == std::string::npos ? '?' : '&';
    if (page > 0) html += "<a rel=\"prev\" href=\"" + escape(base + separator + "page=" + std::to_string(page - 1)) + "\">" + c.t(Text::Previous) + "</a> ";
    // Pages count from 0 in the parameter but are shown from 1: page=2 shows "3", with a previous
    // link to page=1.
    html += std::string(c.t(Text::Page)) + " " + std::to_string(page + 1);
    if (more) html += " <a rel=\"next\" href=\"" + escape(base + separator + "page=" + std::to_string(page + 1)) + "\">" + c.t(Text::Next) + "</a>";
    return html + "</nav>";
}

// A branch of the tree: items, and under each open one its first page of subordinates.
std::string treeBranch(const Context& c, const std::vector<ClassItem>& items, const std::vector<std::string>& open,
                       int level) {
    std::string html;
    int position = 0;
    for (const ClassItem& item : items) {
        // position counts from 1 for aria-posinset, and aria-setsize is the number of items this
        // call was given.
        ++position;
        const bool isOpen = item.hasChildren && std::find(open.begin(), open.end(), item.notation) != open.end();
        html += "<li role=\"treeitem\" tabindex=\"-1\" data-notation=\"" + escape(item.notation) + "\" aria-level=\"" +
                std::to_string(level) + "\" aria-setsize=\"" + std::to_string(items.size()) + "\" aria-posinset=\"" +
                std::to_string(position) + "\" aria-selected=\"false\"";
        if (item.hasChildren) html += std::string(" aria-expanded=\"") + (isOpen ? "true" : "false") + "\"";
        html += "><span class=\"row\">";
        if (item.hasChildren) {
            // Without the script the toggle is a link that opens (or closes) the branch.
            std::vector<std::string> next;
            // The toggle's link is the open list with this class removed, and appended when it was
            // closed: with open {5, 51}, the toggle of 51 links to "/?open=5#c-51" and that of 52
            // to "/?open=5&open=51&open=52#c-52".
            for (const std::string& n : open)
                if (n != item.notation) next.push_back(n);
            if (!isOpen) next.push_back(item.notation);
            std::string href = "/?";
            for (const std::string& n : next) href += "open=" + encode(n) + "&";
            // substr(1) drops the leading '&', leaving "lang=en" to follow the last "&".
            href += c.lang('&').empty() ? "" : c.lang('&').substr(1);
            // The loop leaves a trailing '&', or with nothing open and no language a bare "/?",
            // which becomes "/"; the fragment then names the span written below.
            if (href.back() == '&' || href.back() == '?') href.pop_back();
            href += "#c-" + encode(item.notation);
            html += "<a class=\"toggle\" tabindex=\"-1\" aria-hidden=\"true\" href=\"" + escape(href) + "\">" + (isOpen ? "−" : "+") + "</a>";
        } else {
            html += "<span class=\"toggle\"></span>";
        }
        html += "<span id=\"c-" + escape(encode(item.notation)) + "\"></span>";
        html += checkbox(c, item.notation) + " " + classLink(c, item, true) + "</span>";
        if (isOpen) {
            std::size_t total = 0;
            // Only the first page of subordinates is shown in the tree; the same open list goes
            // down, so an open class below an open class opens too, and a class that children()
            // does not find shows no group.
            auto children = c.catalogue.children(item.notation, 0, Limits::kPageSize, &total);
            if (children) {
                html += "<ul role=\"group\">" + treeBranch(c, *children, open, level + 1) + "</ul>";
                // More subordinates than one page: the rest are reached from the class's own page.
                if (total > Limits::kPageSize) {
                    html += "<a class=\"more\" href=\"" + escape(classHref(item.notation) + c.lang('?')) + "\">" + c.t(Text::Next) + " …</a>";
                }
            }
        }
        html += "</li>";
    }
    return html;
}

Response treePage(const Context& c, std::vector<std::string> open, const std::string& located) {
    std::string html = pageStart(c, c.t(Text::Tree));
    html += "<h1>" + std::string(c.t(Text::TreeLabel)) + "</h1>";
    html += "<ul role=\"tree\" id=\"tree\" aria-multiselectable=\"true\" aria-label=\"" + std::string(c.t(Text::TreeLabel)) + "\"";
    if (!located.empty()) html += " data-located=\"" + escape(located) + "\"";
    html += ">" + treeBranch(c, c.catalogue.topClasses(), open, 1) + "</ul>";
    return {200, kHtml, html + pageEnd(c), {}};
}

Response errorPage(const Context& c, int status, Text message) {
    // A JSON error always carries the English text, whatever the page's language.
    if (wantsJson(c.target.path, c.request.accept)) return jsonResponse(status, {{"error", text(Language::English, message)}, {"status", status}});
    std::string html = pageStart(c, c.t(message)) + "<h1>" + c.t(message) + "</h1>" + pageEnd(c);
    return {status, kHtml, html, {}};
}

Response homePage(const Context& c) {
    std::vector<std::string> open = c.target.values("open");
    // Each open notation costs a read of subordinates, so the number of open branches is bounded.
    if (open.size() > Limits::kMaxOpen) return errorPage(c, 400, Text::BadRequest);
    return treePage(c, open, {});
}

Response locatePage(const Context& c) {
    const std::string notation = c.target.value("n");
    // The path runs from the top class down to the class itself, so opening every member shows the
    // class with its own subordinates, and back() is the class.
    auto path = c.catalogue.ancestors(notation);
    if (!path) return errorPage(c, 404, Text::NotFound);
    std::vector<std::string> open;
    for (const ClassItem& item : *path) open.push_back(item.notation);
    return treePage(c, open, path->back().notation);
}

std::string referenceList(const Context& c, Text title, const std::vector<Reference>& references) {
    if (references.empty()) return {};
    std::string html = "<section><h2>" + std::string(c.t(title)) + "</h2><ul class=\"classes\">";
    for (const Reference& r : references) {
        html += "<li>" + checkbox(c, r.notation) + " " + classLink(c, {r.notation, r.text, false}) + "</li>";
    }
    return html + "</ul></section>";
}

Response classPage(const Context& c, const std::string& notation) {
    const auto page = pageNumber(c.target.value("page"));
    if (!page) return errorPage(c, 400, Text::BadRequest);
    // The offset counts subordinates, not pages: page 2 starts at 2 * kPageSize.
    auto view = c.catalogue.classView(notation, *page * Limits::kPageSize, Limits::kPageSize);
    // A notation that names no class gives 404 in the page's language, or in JSON when the Accept
    // asks for it.
    if (!view) return errorPage(c, 404, Text::NotFound);
    std::string html = pageStart(c, view->self.notation + " " + view->self.heading);
    html += "<nav class=\"path\" aria-label=\"" + std::string(c.t(Text::Path)) + "\"><ol><li><a href=\"/" + c.lang('?') + "\">" +
            c.t(Text::Top) + "</a></li>";
    for (const ClassItem& item : view->path) html += "<li>" + classLink(c, item) + "</li>";
    html += "</ol></nav>";
    html += "<h1>" + checkbox(c, view->self.notation) + " <span class=\"notation\">" + escape(view->self.notation) +
            "</span> <span class=\"heading\">" + escape(view->self.heading) + "</span></h1>";
    html += "<p><a href=\"" + escape("/locate?n=" + encode(view->self.notation) + c.lang('&')) + "\">" + c.t(Text::Tree) + "</a></p>";
    // A class without subordinates shows no section; a page number beyond the last shows the
    // heading with an empty list.
    if (view->childCount > 0) {
        html += "<section><h2>" + std::string(c.t(Text::Subordinates)) + " (" + std::to_string(view->childCount) + ")</h2>";
        html += classList(c, view->children);
        // With a page size of 50 and 120 subordinates, page 2 holds 100 to 119 and (2 + 1) * 50 =
        // 150 is not below 120, so there is no next link.
        const bool more = (*page + 1) * Limits::kPageSize < view->childCount;
        if (*page > 0 || more) html += pager(c, classHref(view->self.notation) + c.lang('?'), *page, more);
        html += "</section>";
    }
    html += referenceList(c, Text::SeeReferences, view->see);
    html += referenceList(c, Text::SynonymReferences, view->synonyms);
    if (!view->contents.empty()) {
        html += "<section><h2>" + std::string(c.t(Text::Contents)) + "</h2><div class=\"contents\">";
        for (const std::string& line : view->contents) html += "<p>" + escape(line) + "</p>";
        html += "</div></section>";
    }
    return {200, kHtml, html + pageEnd(c), {}};
}

// ---- search, shared by the page and the API --------------------------------------------

struct SearchAsked {
    std::string q;
    SearchType type = SearchType::Keyword;
    std::size_t page = 0;
};

// The search asked for, or the status that refuses it.
std::variant<SearchAsked, int> searchAsked(const Target& target) {
    // Returns the search or an HTTP status: 400 for an unknown type, a bad page or too many words,
    // 414 for too long a text.
    SearchAsked asked;
    asked.q = target.value("q");
    const std::string type = target.value("type");
    // An empty or absent type means keyword; any value but the three is refused.
    if (type == "notation") asked.type = SearchType::Notation;
    else if (type == "query") asked.type = SearchType::Query;
    else if (!type.empty() && type != "keyword") return 400;
    if (asked.q.size() > Limits::kMaxQueryBytes) return 414;
    std::size_t words = 0;
    bool inWord = false;
    // Counts runs of bytes between spaces: "a  b c" has 3 words; only the space separates, not a
    // tab.
    for (const char ch : asked.q) {
        if (ch == ' ') inWord = false;
        else if (!inWord) inWord = true, ++words;
    }
    if (words > Limits::kMaxTermLines) return 400;
    // Refused: a notation search of nothing but spaces and '$' that ends in '$', such as "$" or "
    // $$"; "5$" passes.
    if (asked.type == SearchType::Notation && asked.q.size() >= 1 && asked.q.back() == '$' &&
        asked.q.find_first_not_of(" $") == std::string::npos) {
        return 400;  // "$" alone would expand to every notation
    }
    const auto page = pageNumber(target.value("page"));
    if (!page) return 400;
    asked.page = *page;
    return asked;
}

Text refusalText(int status) {
    switch (status) {
        case 408: return Text::Timeout;
        case 413: return Text::TooLarge;
        case 414: return Text::UriTooLong;
        case 431: return Text::HeadersTooLarge;
        case 404: return Text::NotFound;
        case 405: return Text::NotAllowed;
        default: return Text::BadRequest;
    }
}

SearchOutcome runSearch(const Context& c, const SearchAsked& asked) {
    // The offset is in hits, the time bound comes from the options and the expansion bound is
    // fixed; stillWanted is the request's own test of whether the client is still there.
    return c.catalogue.search(asked.q, asked.type, asked.page * Limits::kPageSize, Limits::kPageSize, c.request.stillWanted,
                              {c.options.searchTimeLimit, Limits::kMaxExpansions});
}

Response searchPage(const Context& c) {
    const auto asked = searchAsked(c.target);
    if (const int* status = std::get_if<int>(&asked)) return errorPage(c, *status, refusalText(*status));
    const SearchAsked& a = std::get<SearchAsked>(asked);
    std::string html = pageStart(c, std::string(c.t(Text::Search)) + (a.q.empty() ? "" : ": " + a.q));
    html += "<h1>" + std::string(c.t(Text::Search)) + "</h1>";
    if (!a.q.empty()) {
        const SearchOutcome outcome = runSearch(c, a);
        // A search stopped while running answers 503; a malformed query and a too broad truncation
        // answer 400, each with its own text.
        if (outcome.status == SearchOutcome::Status::Stopped) return errorPage(c, 503, Text::SearchStopped);
        if (outcome.status == SearchOutcome::Status::Malformed) return errorPage(c, 400, Text::MalformedQuery);
        if (outcome.status == SearchOutcome::Status::TooBroad) return errorPage(c, 400, Text::TooManyExpansions);
        html += "<p id=\"count\">" + std::string(c.t(Text::Found)) + ": <output>" + std::to_string(outcome.total) + "</output></p>";
        html += classList(c, outcome.hits);
        const bool more = (a.page + 1) * Limits::kPageSize < outcome.total;
        if (a.page > 0 || more) {
            // The page links repeat q and type as they came, so an empty type stays empty and
            // still means keyword.
            html += pager(c, "/search?q=" + encode(a.q) + "&type=" + encode(c.target.value("type")) + c.lang('&'), a.page, more);
        }
    }
    return {200, kHtml, html + pageEnd(c), {}};
}

// The dictionary of keywords, or of notations with type=notation.
std::string termPrefix(const Target& target) { return target.value("type") == "notation" ? "U=" : "K="; }

Response termsPage(const Context& c) {
    const auto page = pageNumber(c.target.value("page"));
    if (!page) return errorPage(c, 400, Text::BadRequest);
    const std::string from = c.target.value("from");
    // The start key is bounded like a search text, with 414 for more.
    if (from.size() > Limits::kMaxQueryBytes) return errorPage(c, 414, Text::UriTooLong);
    bool more = false;
    // skip counts terms from the key, so page n skips n * kPageSize of them; more tells whether
    // the pager offers a next link.
    const auto entries = c.catalogue.terms(termPrefix(c.target), from, *page * Limits::kPageSize, Limits::kPageSize, &more);
    std::string html = pageStart(c, c.t(Text::Dictionary)) + "<h1>" + c.t(Text::Dictionary) + "</h1>";
    html += "<form action=\"/terms\"><label>" + std::string(c.t(Text::From)) + " <input name=\"from\" value=\"" + escape(from) +
            "\"></label><input type=\"hidden\" name=\"type\" value=\"" + escape(c.target.value("type")) + "\"><button>" +
            c.t(Text::SearchButton) + "</button></form>";
    html += "<table class=\"terms\"><thead><tr><th>" + std::string(c.t(Text::Term)) + "</th><th>" + c.t(Text::Count) +
            "</th></tr></thead><tbody>";
    // Notation terms link to their class, keywords to a keyword search for the term.
    const bool notations = termPrefix(c.target) == "U=";
    for (const TermEntry& e : entries) {
        const std::string href = notations ? classHref(e.term) + c.lang('?')
                                           : "/search?q=" + encode(e.term) + "&type=keyword" + c.lang('&');
        html += "<tr><td><a href=\"" + escape(href) + "\">" + escape(e.term) + "</a></td><td>" + std::to_string(e.count) + "</td></tr>";
    }
    html += "</tbody></table>";
    // The pager is written on every page of the dictionary, even the first with nothing after it.
    html += pager(c, "/terms?from=" + encode(from) + "&type=" + encode(c.target.value("type")) + c.lang('&'), *page, more);
    return {200, kHtml, html + pageEnd(c), {}};
}

Response linePage(const Context& c) {
    const std::vector<std::string> notations = c.target.values("n");
    // The number of chosen notations is bounded before the catalogue reads any of them.
    if (notations.size() > Limits::kMaxChosen) return errorPage(c, 400, Text::BadRequest);
    const ChosenLine chosen = c.catalogue.line(notations);
    std::string html = pageStart(c, c.t(Text::Chosen)) + "<h1>" + c.t(Text::Chosen) + "</h1>";
    html += classList(c, chosen.chosen);
    html += "<p><label>" + std::string(c.t(Text::ChosenLine)) + " <input id=\"line\" readonly value=\"" + escape(chosen.line) +
            "\"></label></p>";
    if (!chosen.unknown.empty()) {
        html += "<p>" + std::string(c.t(Text::Unknown)) + ":";
        for (const std::string& n : chosen.unknown) html += " <span class=\"notation\">" + escape(n) + "</span>";
        html += "</p>";
    }
    return {200, kHtml, html + pageEnd(c), {}};
}

// ---- reading a compound number ------------------------------------------------------------

// The parts of a number as nested lists: each with its kind, its text, and the class it
// names (linked) or that it names none; a combined class below the part where it begins.
std::string explainedParts(const Context& c, const std::vector<vesko::classification::NotationPart>& parts) {
    namespace notation = vesko::classification;
    std::string html = "<ol class=\"parts\">";
    for (const notation::NotationPart& part : parts) {
        // data-kind keeps the kind's name as the analysis gives it; the visible label is that
        // name's text in the page's language.
        html += "<li data-kind=\"" + std::string(notation::kindName(part.kind)) + "\"><span class=\"kind\">" +
                escape(partKindText(c.language, notation::kindName(part.kind))) + "</span> <code class=\"notation\">" +
                escape(part.text) + "</code>";
        // A part that names a class links to it; a part that stands for a class but matches none
        // is marked as not in the classification, and any other part gets neither.
        if (part.matched) {
            html += " — " + classLink(c, {part.matched->notation, part.matched->heading, false});
        } else if (notation::standsForClass(part)) {
            html += " — <em class=\"unknown\">" + std::string(c.t(Text::NotInClassification)) + "</em>";
        }
        // A combined class is shown under the part where it begins, as a paragraph inside that
        // part's item, before any nested parts.
        if (part.combined) {
            html += "<p class=\"combined\">" + std::string(c.t(Text::Combined)) + ": " +
                    classLink(c, {part.combined->notation, part.combined->heading, false}) + "</p>";
        }
        if (!part.parts.empty()) html += explainedParts(c, part.parts);
        html += "</li>";
    }
    return html + "</ol>";
}

std::string explainedMessages(const Context& c, Text title, const char* kind,
                              const std::vector<vesko::classification::NotationMessage>& messages) {
    if (messages.empty()) return {};
    // kind becomes the section's class, "errors" or "warnings"; each message shows its column and
    // its text in the page's language.
    std::string html = "<section class=\"" + std::string(kind) + "\"><h2>" + c.t(title) + "</h2><ul>";
    for (const auto& m : messages) {
        html += "<li>" + std::string(c.t(Text::Column)) + " " + std::to_string(m.column) + ": " + escape(problemText(c.language, m)) + "</li>";
    }
    return html + "</ul></section>";
}

Response explainPage(const Context& c) {
    const std::string number = c.target.value("n");
    if (number.size() > Limits::kMaxQueryBytes) return errorPage(c, 414, Text::UriTooLong);
    std::string html = pageStart(c, c.t(Text::Explain)) + "<h1>" + c.t(Text::Explain) + "</h1>";
    html += "<form action=\"/explain\"><label>" + std::string(c.t(Text::ExplainLabel)) +
            " <input name=\"n\" autocomplete=\"off\" spellcheck=\"false\" value=\"" + escape(number) + "\"></label>";
    if (!c.lang('?').empty()) html += "<input type=\"hidden\" name=\"lang\" value=\"" + escape(c.target.value("lang")) + "\">";
    html += "<button>" + std::string(c.t(Text::ExplainButton)) + "</button></form>";
    if (!number.empty()) {
        // explained owns the table that its analysis points into, so it lives to the end of this
        // block while the parts are written.
        const Explained explained = c.catalogue.explain(number);
        html += "<section id=\"explained\"><h2>" + std::string(c.t(Text::Number)) + " <code class=\"notation\">" +
                escape(number) + "</code></h2>";
        html += explainedParts(c, explained.analysis.parts);
        const auto& a = explained.analysis;
        html += explainedMessages(c, Text::Errors, "errors", a.errors);
        html += explainedMessages(c, Text::Warnings, "warnings", a.warnings);
        html += "</section>";
    }
    return {200, kHtml, html + pageEnd(c), {}};
}

// ---- the API ----------------------------------------------------------------------------

json classJson(const ClassItem& item) {
    return {{"notation", item.notation}, {"heading", item.heading}, {"hasChildren", item.hasChildren}};
}

json classesJson(const std::vector<ClassItem>& items) {
    json list = json::array();
    for (const ClassItem& item : items) list.push_back(classJson(item));
    return list;
}

Response apiClass(const Context& c, const std::string& notation) {
    // The JSON gives the class, its ancestors, references, contents and childCount, but no list of
    // children; /children pages through those.
    auto view = c.catalogue.classView(notation, 0, 0);
    if (!view) return errorPage(c, 404, Text::NotFound);
    json value = classJson(view->self);
    value["ancestors"] = classesJson(view->path);
    value["childCount"] = view->childCount;
    auto references = [](const std::vector<Reference>& list) {
        json array = json::array();
        for (const Reference& r : list) array.push_back({{"notation", r.notation}, {"text", r.text}});
        return array;
    };
    value["see"] = references(view->see);
    value["synonyms"] = references(view->synonyms);
    value["contents"] = view->contents;
    return jsonResponse(200, value);
}

Response apiChildren(const Context& c, const std::string& notation) {
    const auto page = pageNumber(c.target.value("page"));
    if (!page) return errorPage(c, 400, Text::BadRequest);
    std::size_t total = 0;
    // The same paging as the class page: offset page * kPageSize, with total set to the count of
    // all subordinates.
    auto children = c.catalogue.children(notation, *page * Limits::kPageSize, Limits::kPageSize, &total);
    if (!children) return errorPage(c, 404, Text::NotFound);
    return jsonResponse(200, {{"notation", notation},
                              {"total", total},
                              {"page", *page},
                              {"pageSize", Limits::kPageSize},
                              {"children", classesJson(*children)}});
}

Response apiAncestors(const Context& c, const std::string& notation) {
    auto path = c.catalogue.ancestors(notation);
    if (!path) return errorPage(c, 404, Text::NotFound);
    path->pop_back();  // the class itself
    return jsonResponse(200, {{"notation", notation}, {"ancestors", classesJson(*path)}});
}

Response apiSearch(const Context& c) {
    const auto asked = searchAsked(c.target);
    if (const int* status = std::get_if<int>(&asked)) return errorPage(c, *status, refusalText(*status));
    const SearchAsked& a = std::get<SearchAsked>(asked);
    if (a.q.empty()) return errorPage(c, 400, Text::BadRequest);
    const SearchOutcome outcome = runSearch(c, a);
    if (outcome.status == SearchOutcome::Status::Stopped) return errorPage(c, 503, Text::SearchStopped);
    if (outcome.status == SearchOutcome::Status::Malformed) return errorPage(c, 400, Text::MalformedQuery);
    if (outcome.status == SearchOutcome::Status::TooBroad) return errorPage(c, 400, Text::TooManyExpansions);
    return jsonResponse(200, {{"q", a.q},
                              {"total", outcome.total},
                              {"page", a.page},
                              {"pageSize", Limits::kPageSize},
                              {"hits", classesJson(outcome.hits)}});
}

Response apiTerms(const Context& c) {
    const auto page = pageNumber(c.target.value("page"));
    const std::string from = c.target.value("from");
    if (!page) return errorPage(c, 400, Text::BadRequest);
    if (from.size() > Limits::kMaxQueryBytes) return errorPage(c, 414, Text::UriTooLong);
    bool more = false;
    const auto entries = c.catalogue.terms(termPrefix(c.target), from, *page * Limits::kPageSize, Limits::kPageSize, &more);
    json terms = json::array();
    for (const TermEntry& e : entries) terms.push_back({{"term", e.term}, {"count", e.count}});
    // more tells the client whether another page follows, as the pager's next link does on the
    // page.
    return jsonResponse(200, {{"from", from}, {"page", *page}, {"more", more}, {"terms", terms}});
}

Response apiLine(const Context& c) {
    const std::vector<std::string> notations = c.target.values("n");
    if (notations.size() > Limits::kMaxChosen) return errorPage(c, 400, Text::BadRequest);
    const ChosenLine chosen = c.catalogue.line(notations);
    return jsonResponse(200, {{"line", chosen.line}, {"chosen", classesJson(chosen.chosen)}, {"unknown", chosen.unknown}});
}

Response apiExplain(const Context& c) {
    const std::string number = c.target.value("n");
    if (number.empty()) return errorPage(c, 400, Text::BadRequest);
    if (number.size() > Limits::kMaxQueryBytes) return errorPage(c, 414, Text::UriTooLong);
    // The analysis is written while explained still holds the table it points into.
    const Explained explained = c.catalogue.explain(number);
    return {200, kJson,
            vesko::tool::explainJson(explained.analysis).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
            {}};
}

// ---- SKOS -------------------------------------------------------------------------------

enum class Skos { None, Turtle, JsonLd };

Skos skosAsked(std::string* notation, std::string_view accept) {
    // A ".ttl" suffix asks for Turtle and is cut off: "5.1.ttl" names the class 5.1, while the
    // text ".ttl" alone is kept as a notation.
    if (notation->size() > 4 && notation->ends_with(".ttl")) {
        notation->resize(notation->size() - 4);
        return Skos::Turtle;
    }
    // The suffix wins over Accept; an Accept that names both forms gets Turtle, and one naming
    // neither gets the page or the API's JSON.
    if (accept.find("text/turtle") != std::string_view::npos) return Skos::Turtle;
    if (accept.find("application/ld+json") != std::string_view::npos) return Skos::JsonLd;
    return Skos::None;
}

Response skosClass(const Context& c, const std::string& notation, Skos form) {
    const std::optional<ClassRecord> record = c.catalogue.classRecord(notation);
    if (!record) return errorPage(c, 404, Text::NotFound);
    // The scheme's URI as classification-export makes it without --base.
    std::string stem = c.catalogue.name();
    // The catalogue's name lowercased, "UDC" giving "udc", then made a URI segment for the
    // scheme's URI.
    for (char& ch : stem) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string base = "http://example.org/" + vesko::classification::uriSegment(stem) + "/";
    // Both forms come from the same record and base; JSON-LD is dumped with replacement characters
    // for any invalid UTF-8.
    if (form == Skos::Turtle) return {200, kTurtle, skosTurtle(*record, base, kSkosLanguage), {}};
    return {200, kJsonLd, skosJsonLd(*record, base, kSkosLanguage).dump(-1, ' ', false, json::error_handler_t::replace), {}};
}

// ---- routing ----------------------------------------------------------------------------

Response route(const Context& c) {
    const std::string& path = c.target.path;
    if (path == "/") return homePage(c);
    if (path == "/locate") return locatePage(c);
    if (path == "/search") return searchPage(c);
    if (path == "/terms") return termsPage(c);
    if (path == "/line") return linePage(c);
    if (path == "/explain") return explainPage(c);
    if (path == "/api/explain") return apiExplain(c);
    if (path == "/api/search") return apiSearch(c);
    if (path == "/api/terms") return apiTerms(c);
    if (path == "/api/line") return apiLine(c);
    if (path.starts_with("/class/")) {
        // Everything after "/class/" is the notation, '/' included: "/class/5.1.ttl" becomes
        // Turtle of 5.1 and "/class/5.1" its page.
        std::string notation = path.substr(7);
        const Skos form = skosAsked(&notation, c.request.accept);
        if (form != Skos::None) return skosClass(c, notation, form);
        return classPage(c, notation);
    }
    if (path.starts_with("/api/class/")) {
        std::string rest = path.substr(11);
        // The suffixes are taken off before SKOS is looked for: "/api/class/5/children" lists the
        // subordinates of 5.
        if (rest.ends_with("/children")) return apiChildren(c, rest.substr(0, rest.size() - 9));
        if (rest.ends_with("/ancestors")) return apiAncestors(c, rest.substr(0, rest.size() - 10));
        const Skos form = skosAsked(&rest, c.request.accept);
        if (form != Skos::None) return skosClass(c, rest, form);
        return apiClass(c, rest);
    }
    return errorPage(c, 404, Text::NotFound);
}

void addCommonHeaders(Response& response, bool api) {
    response.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    // API answers may be read from any origin; pages carry no such header.
    if (api) response.headers.emplace_back("Access-Control-Allow-Origin", "*");
}

}  // namespace

Response refusal(int status, const std::string& target, const std::string& accept) {
    // Only the path counts here, as the target may be all the server could read of the request.
    const std::string path = target.substr(0, target.find('?'));
    Response response;
    response.status = status;
    const Text message = refusalText(status);
    // JSON for an API path or an Accept that names JSON, otherwise a small page with no
    // stylesheet.
    if (wantsJson(path, accept)) {
        response = jsonResponse(status, {{"error", text(Language::English, message)}, {"status", status}});
    } else {
        // Both languages: the request that would choose one was not read.
        response.contentType = kHtml;
        response.body = std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + std::to_string(status) +
                        "</title></head><body><h1>" + text(Language::Russian, message) + "</h1><p lang=\"en\">" +
                        text(Language::English, message) + "</p></body></html>\n";
    }
    addCommonHeaders(response, path.starts_with("/api/"));
    return response;
}

Response handle(Catalogue& catalogue, const Request& request, const SiteOptions& options) {
    const std::optional<Target> target = parseTarget(request.target);
    // A target that does not parse is refused with its path part only, so refusal() can still
    // choose between JSON and HTML.
    if (!target) return refusal(400, request.target.substr(0, request.target.find('?')), request.accept);
    const bool api = target->path.starts_with("/api/");
    Response response;
    // The preflight is answered only under /api/; OPTIONS elsewhere falls to the 405 below.
    if (request.method == "OPTIONS" && api) {
        // A cross-origin read asks first; only reads are offered.
        response = {204, {}, {}, {{"Access-Control-Allow-Methods", "GET, HEAD"}, {"Access-Control-Allow-Headers", "Accept, If-None-Match"}}};
        addCommonHeaders(response, true);
        return response;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        Context c{catalogue, request, *target, options, Language::English, {}};
        response = errorPage(c, 405, Text::NotAllowed);
        response.headers.emplace_back("Allow", "GET, HEAD");
        addCommonHeaders(response, api);
        return response;
    }
    // The health check and the assets come before catalogue.version(), so they never make the
    // catalogue look at its files or reopen them.
    if (target->path == "/health") {
        response = {200, kPlain, "ok\n", {}};
        addCommonHeaders(response, false);
        return response;
    }
    if (target->path.starts_with("/assets/")) {
        // Only the assets built into the program: the name is looked up, never opened.
        const Asset* asset = findAsset(target->path.substr(8));
        if (!asset) {
            response = refusal(404, target->path, request.accept);
            response.status = 404;
            return response;
        }
        response = {200, asset->contentType, std::string(asset->bytes), {{"Cache-Control", "public, max-age=3600"}}};
        addCommonHeaders(response, api);
        return response;
    }
    // The language comes from ?lang= and Accept-Language; version() here may reopen the databases
    // when their files have changed.
    Context c{catalogue, request, *target, options, chooseLanguage(target->value("lang"), request.acceptLanguage),
              catalogue.version()};
    // What the answer depends on besides the files: the target, the form asked for and
    // the page's language.
    const bool search = target->path == "/search" || target->path == "/api/search";
    // The key holds the raw target, so the same query in another order is kept apart; searches are
    // never kept, and with no cache the key stays empty.
    const std::string key = options.cache && !search
                                ? request.target + '\n' + request.accept + '\n' + std::to_string(static_cast<int>(c.language))
                                : std::string();
    std::shared_ptr<const KeptAnswer> kept;
    if (!key.empty()) kept = options.cache->find(key, c.version);
    std::string etag;
    if (kept) {
        // A kept answer brings its ETag, made with the version it was kept under; response stays
        // empty until the 304 below needs kept->response.
        etag = kept->etag;
    } else {
        response = route(c);
        response.headers.emplace_back("Vary", "Accept, Accept-Language");
        if (response.status == 200) {
            // The ETag is the version and the body's digest as 16 hex digits, quoted: a changed
            // body under the same files, or the same body under new files, gets a new tag.
            char made[48];
            std::snprintf(made, sizeof made, "\"%s-%016llx\"", c.version.c_str(),
                          static_cast<unsigned long long>(digest(response.body)));
            etag = made;
            response.headers.emplace_back("ETag", etag);
            // no-cache lets a client keep the answer but makes it ask each time, and the ETag
            // turns an unchanged answer into a 304.
            response.headers.emplace_back("Cache-Control", "no-cache");
        }
        addCommonHeaders(response, api);
        if (response.status != 200) return response;
        // keep() takes the response itself, so from here a kept answer is read only through kept;
        // response is not read again but to be overwritten.
        if (!key.empty()) kept = options.cache->keep(key, c.version, std::move(response));
    }
    // A substring test: the tag found anywhere in If-None-Match, in a list or behind a W/, counts
    // as a match.
    if (!request.ifNoneMatch.empty() && request.ifNoneMatch.find(etag) != std::string::npos) {
        if (kept) response = kept->response;
        response.status = 304;
        response.body.clear();
        return response;
    }
    // No cache or a search: the answer just made goes out as it is.
    if (!kept) return response;
    // The shared bytes go only to a keep-alive GET; a HEAD or a closing connection gets the
    // response, which the server writes with its own keepAlive and head.
    if (request.method == "GET" && request.keepAlive) {
        // The prepared message, shared: nothing of the answer is copied.
        return {200, {}, {}, {}, std::shared_ptr<const std::string>(kept, &kept->message)};
    }
    // Returning it by value copies the kept response, which stays unchanged in the cache.
    return kept->response;
}

}  // namespace veskoweb
