// The server over real connections: the limits that Beast's parser holds, a slow
// client, and the server answering on after each.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <string>
#include <thread>
#include <vector>

#include "web/server.h"
#include "web_test_support.h"

namespace veskoweb {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

class RunningServer {
public:
    // Port 0 lets the system pick a free port, and the 300 ms request timeout lets the slow-client
    // case finish quickly. run() blocks, so it gets a thread of its own.
    RunningServer() {
        ServerOptions options;
        options.address = "127.0.0.1";
        options.port = 0;
        options.workers = 2;
        options.requestTimeout = std::chrono::milliseconds(300);
        server_ = std::make_unique<Server>(testing::sampleCatalogue(), options);
        std::string why;
        EXPECT_TRUE(server_->listen(&why)) << why;
        thread_ = std::thread([this] { server_->run(); });
    }
    ~RunningServer() {
        // stop() must come first: joining first would wait on a run() that never returns.
        server_->stop();
        thread_.join();
    }
    uint16_t port() const { return server_->port(); }

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
};

// Sends raw bytes and reads the one answer.
http::response<http::string_body> exchange(uint16_t port, const std::string& bytes) {
    // Each call opens a fresh connection, so every exchange stands alone.
    net::io_context io;
    tcp::socket socket(io);
    socket.connect({net::ip::make_address("127.0.0.1"), port});
    net::write(socket, net::buffer(bytes));
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    boost::system::error_code ec;
    http::read(socket, buffer, response, ec);
    EXPECT_FALSE(ec) << ec.message();
    return response;
}

std::string get(const std::string& target, const std::string& headers = {}) {
    // The extra headers must each end in CRLF; the final CRLF ends the header block.
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n";
}

TEST(Http, EachLimitAnswersAndTheServerGoesOn) {
    RunningServer server;
    struct Case {
        const char* name;
        std::string bytes;
        unsigned status;
    };
    // A request line longer than the header limit is answered with 414 as well, not 431. The slow
    // client sends half a header and then waits, so only the 300 ms timeout can end the exchange,
    // with 408.
    const std::vector<Case> cases = {
        {"target beyond its limit", get("/class/" + std::string(ServerOptions::kTargetLimit, '1')), 414},
        {"request line beyond the header limit", get("/" + std::string(ServerOptions::kHeaderLimit, 'a')), 414},
        {"headers beyond their limit", get("/", "X-Long: " + std::string(ServerOptions::kHeaderLimit, 'a') + "\r\n"), 431},
        {"a body", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(ServerOptions::kBodyLimit + 1) +
                       "\r\n\r\n" + std::string(ServerOptions::kBodyLimit + 1, 'b'), 413},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400},
        {"a slow client", "GET / HTTP/1.1\r\nHost: loc", 408},
        {"a method that writes", "DELETE /class/53 HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"an API request beyond the target limit",
         get("/api/class/" + std::string(ServerOptions::kTargetLimit, '1'), "Accept: application/json\r\n"), 414},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = exchange(server.port(), c.bytes);
        EXPECT_EQ(response.result_int(), c.status);
        EXPECT_EQ(response["X-Content-Type-Options"], "nosniff");
        EXPECT_NE(response[http::field::content_type].find("charset=utf-8"), beast::string_view::npos);
        // After every refusal, a fresh /health request must still succeed, which shows the server
        // is still serving.
        const auto health = exchange(server.port(), get("/health"));
        EXPECT_EQ(health.result_int(), 200u);
        EXPECT_EQ(health.body(), "ok\n");
    }
}

TEST(Http, KeepAliveServesSeveralRequestsOnOneConnection) {
    RunningServer server;
    net::io_context io;
    tcp::socket socket(io);
    socket.connect({net::ip::make_address("127.0.0.1"), server.port()});
    // One buffer serves the whole connection, because a read may take in bytes that belong to the
    // next answer.
    beast::flat_buffer buffer;
    for (const char* target : {"/api/class/53", "/api/class/53/children", "/class/53"}) {
        net::write(socket, net::buffer(get(target)));
        http::response<http::string_body> response;
        http::read(socket, buffer, response);
        EXPECT_EQ(response.result_int(), 200u) << target;
    }
}

}  // namespace
}  // namespace veskoweb
