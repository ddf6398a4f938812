// The HTTP server: Boost.Beast on one io_context run by a number of threads, each
// connection a chain of asynchronous reads and writes, so that a thousand idle
// keep-alive connections cost no thread each. Beast's parser holds the limits: a request
// whose header outgrows kHeaderLimit, or that carries a body, is answered and closed
// without being read further.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "web/site.h"

namespace veskoweb {

class Catalogue;

struct ServerOptions {
    // The request line with all headers: 431 beyond (414 when the request line alone is).
    static constexpr std::size_t kHeaderLimit = 16 * 1024;
    // The request target: 414 beyond.
    static constexpr std::size_t kTargetLimit = 4096;
    // A GET has no body: a larger one answers 413.
    static constexpr std::size_t kBodyLimit = 1024;

    std::string address = "127.0.0.1";
    uint16_t port = 8080;
    int workers = 1;
    // A request must arrive whole within this time (408 otherwise), and an idle
    // keep-alive connection is closed after it.
    std::chrono::milliseconds requestTimeout{15000};
    // SIGTERM and SIGINT stop the server (the program sets it; tests call stop()).
    bool stopOnSignals = false;
    SiteOptions site;
};

class Server {
public:
    Server(Catalogue& catalogue, ServerOptions options);
    ~Server();
    // Binds and listens; false with why when it cannot.
    bool listen(std::string* why);
    // The port listened on (the real one when 0 was asked).
    uint16_t port() const;
    // Runs the worker threads until stop(); returns when they have ended.
    void run();
    // May be called from any thread or a signal's handler thread.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veskoweb
