// Random bytes as a request target, answered by the site over the sample classification:
// the target is parsed into its path and parameters, the query is built and the search
// run, the number read. The answer must be a known status with a charset, JSON for /api/ must parse, and
// no answer may carry a raw <script> but the served one.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "web/answer_cache.h"
#include "web/catalogue.h"
#include "web/site.h"

namespace {

veskoweb::Catalogue& catalogue() {
    static veskoweb::Catalogue* opened = [] {
        auto* c = new veskoweb::Catalogue(VESKO_DATA_DIR);
        if (!c->open().empty()) std::abort();
        return c;
    }();
    return *opened;
}

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the page or the API and the search type (its low four
    // bits), and whether the client wants JSON and keeps the connection (the next two);
    // the rest follows the chosen start of the target.
    if (size == 0) return 0;
    static const char* const kPaths[] = {"/api/search?type=keyword&q=", "/api/search?type=notation&q=",
                                         "/api/search?type=query&q=",   "/search?type=query&q=",
                                         "/api/terms?from=",            "/api/line?n=",
                                         "/class/",                     "",
                                         "/api/explain?n=",             "/explain?n=",
                                         "/api/class/",                 "/search?type=keyword&q=",
                                         "/terms?type=notation&from=",  "/locate?n=",
                                         "/?open=",                     "/line?n="};
    const std::string target = kPaths[data[0] % 16] + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    veskoweb::Request request;
    request.target = target;
    if (data[0] & 16) request.accept = "application/json";
    request.keepAlive = (data[0] & 32) != 0;
    static veskoweb::AnswerCache answers;
    veskoweb::SiteOptions options;
    options.cache = &answers;
    options.searchTimeLimit = std::chrono::milliseconds(500);
    const veskoweb::Response response = veskoweb::handle(catalogue(), request, options);
    require(response.status == 200 || response.status == 304 || (response.status >= 400 && response.status < 600));
    if (response.message) {
        // A kept answer's prepared message: the same checks were made when it was kept.
        require(response.message->starts_with("HTTP/1.1 200 OK\r\n"));
        require(response.message->find("charset=utf-8\r\n") != std::string::npos);
        return 0;
    }
    require(response.contentType.find("charset=utf-8") != std::string::npos);
    if (response.contentType.starts_with("application/json")) {
        require(nlohmann::json::accept(response.body));
    } else if (response.contentType.starts_with("text/html")) {
        std::size_t scripts = 0;
        for (std::size_t at = response.body.find("<script"); at != std::string::npos; at = response.body.find("<script", at + 1)) {
            ++scripts;
        }
        require(scripts <= 1);
    }
    return 0;
}
