/*
 * Writes an answer as the bytes of an HTTP/1.1 response through a Beast message: status, server
 * and content type, then the answer's own headers, keep-alive, and a Content-Length from the body,
 * which a HEAD answer then drops.
 */
#include "web/http_message.h"

#include <boost/beast/http.hpp>
#include <sstream>

namespace veskoweb {

namespace http = boost::beast::http;

std::string httpMessage(const Response& answer, bool keepAlive, bool head) {
    http::response<http::string_body> message;
    message.version(11);
    message.result(static_cast<unsigned>(answer.status));
    message.set(http::field::server, "veskoweb");
    if (!answer.contentType.empty()) message.set(http::field::content_type, answer.contentType);
    // set() replaces any earlier field of that name.
    for (const auto& [name, value] : answer.headers) message.set(name, value);
    message.keep_alive(keepAlive);
    message.body() = answer.body;
    message.prepare_payload();
    if (head) message.body().clear();  // the length stays that of the body not sent
    std::ostringstream out;
    out << message;
    return std::move(out).str();
}

}  // namespace veskoweb
