// The web site over a Catalogue: a request in, an answer out, without any state kept
// between requests. The HTTP server (server.h) parses and writes the messages; the
// tests call handle() directly as well.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veskoweb {

class Catalogue;

// The limits of what a request may ask; each answer names the status given beyond it.
struct Limits {
    static constexpr std::size_t kMaxQueryBytes = 512;    // q of a search: 414 beyond
    static constexpr std::size_t kMaxTermLines = 16;      // words of a search: 400 beyond
    static constexpr std::size_t kMinTruncatedBytes = 1;  // characters before "$": 400 below
    static constexpr std::size_t kMaxExpansions = 1000;   // terms a truncated term stands for: 400 beyond
    static constexpr std::size_t kPageSize = 50;          // hits, terms and children of a page
    static constexpr std::size_t kMaxPage = 1000;         // page numbers from 0: 400 beyond
    static constexpr std::size_t kMaxChosen = 100;        // n of /line: 400 beyond
    static constexpr std::size_t kMaxOpen = 32;           // open branches of the tree: 400 beyond
};

struct Request {
    std::string method = "GET";
    std::string target;  // path and query as sent
    std::string accept;
    std::string acceptLanguage;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
    // The connection stays open after the answer: an answer kept from before may then be
    // given as its prepared HTTP message alone (Response::message).
    bool keepAlive = false;
    // Asked while a search runs: false once the client has gone away.
    std::function<bool()> stillWanted;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beyond the common ones
    // When set, the whole answer as sent on a kept-alive connection (status line,
    // headers, body), shared with the cache that keeps it; contentType, body and headers
    // are then left empty.
    std::shared_ptr<const std::string> message = nullptr;
};

class AnswerCache;

struct SiteOptions {
    std::chrono::milliseconds searchTimeLimit{2000};  // a search running longer is stopped: 503
    // Where rendered answers are kept for the next reader who asks the same (none: every
    // answer is rendered anew).
    AnswerCache* cache = nullptr;
};

// The answer to one request, with the headers that every answer carries
// (Content-Security-Policy, X-Content-Type-Options and the rest) among its headers.
Response handle(Catalogue& catalogue, const Request& request, const SiteOptions& options = {});

// An answer to a request that the server refused before it was read whole (status 400,
// 408, 413, 414 or 431), as HTML or JSON by what the request's target and Accept say,
// when they are known.
Response refusal(int status, const std::string& target, const std::string& accept);

}  // namespace veskoweb
