#include "web/server.h"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "web/catalogue.h"
#include "web/http_message.h"

namespace veskoweb {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Catalogue& catalogue, const ServerOptions& options)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), catalogue_(catalogue), options_(options) {}

    void start() { readRequest(); }

private:
    // Every handler of a session runs on its strand (the socket's executor), so the
    // timer's cancel never meets a read or write on another thread.
    void armTimer() {
        timedOut_ = false;
        timer_.expires_after(options_.requestTimeout);
        timer_.async_wait([weak = weak_from_this()](error_code ec) {
            if (ec) return;
            if (auto self = weak.lock()) {
                self->timedOut_ = true;
                error_code ignored;
                self->socket_.cancel(ignored);
            }
        });
    }

    void readRequest() {
        parser_.emplace();
        parser_->header_limit(ServerOptions::kHeaderLimit);
        parser_->body_limit(ServerOptions::kBodyLimit);
        armTimer();
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->onRead(ec); });
    }

    // The parser takes the request line as soon as it is whole; when the header limit
    // was reached without one, the line itself was too long.
    bool requestLineTooLong() const {
        const auto target = parser_->get().target();
        return target.empty() || target.size() > ServerOptions::kTargetLimit;
    }

    void onRead(error_code ec) {
        timer_.cancel();
        const bool partial = parser_->got_some() || buffer_.size() > 0;
        if (timedOut_) {
            if (partial) return refuse(408, {});
            return close();
        }
        if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset) return close();
        if (ec == http::error::header_limit) return refuse(requestLineTooLong() ? 414 : 431, {});
        if (ec == http::error::body_limit) return refuse(413, {});
        if (ec) return partial ? refuse(400, {}) : close();

        const auto& message = parser_->get();
        const std::string target(message.target());
        if (target.size() > ServerOptions::kTargetLimit) return refuse(414, std::string(message[http::field::accept]));
        Request request;
        request.method = std::string(message.method_string());
        request.target = target;
        request.accept = std::string(message[http::field::accept]);
        request.acceptLanguage = std::string(message[http::field::accept_language]);
        request.ifNoneMatch = std::string(message[http::field::if_none_match]);
        request.ifModifiedSince = std::string(message[http::field::if_modified_since]);
        request.keepAlive = message.keep_alive();
        const int native = socket_.native_handle();
        // A client that has closed its end reads as the end of the stream.
        request.stillWanted = [native] {
            char byte;
            const ssize_t got = ::recv(native, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            return got != 0;
        };
        Response response = handle(catalogue_, request, options_.site);
        write(std::move(response), message.keep_alive(), message.method() == http::verb::head);
    }

    void refuse(int status, const std::string& accept) {
        std::string target;
        if (parser_->is_header_done()) target = std::string(parser_->get().target());
        write(refusal(status, target.size() <= ServerOptions::kTargetLimit ? target : std::string(), accept), false, false);
    }

    void write(Response answer, bool keepAlive, bool head) {
        // An answer kept from before comes as its prepared message, shared; any other is
        // written out here.
        kept_ = std::move(answer.message);
        if (!kept_) written_ = httpMessage(answer, keepAlive, head);
        armTimer();
        net::async_write(socket_, net::buffer(kept_ ? *kept_ : written_), [self = shared_from_this(), keepAlive](error_code ec, std::size_t) {
            self->timer_.cancel();
            self->kept_.reset();
            if (ec || !keepAlive || self->timedOut_) return self->close();
            self->readRequest();
        });
    }

    void close() {
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        socket_.close(ignored);
    }

    tcp::socket socket_;
    net::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<const std::string> kept_;  // a kept answer's message being sent
    std::string written_;                       // any other answer being sent
    Catalogue& catalogue_;
    const ServerOptions& options_;
    bool timedOut_ = false;
};

}  // namespace

struct Server::Impl {
    Impl(Catalogue& c, ServerOptions o) : catalogue(c), options(std::move(o)), io(options.workers), acceptor(io), signals(io) {}

    // Every connection waiting is taken at once, not one per turn of the io_context: a
    // turn may come only after every request in line has been answered, and a burst of
    // new clients would then wait for one turn each.
    void accept() {
        acceptor.async_accept(net::make_strand(io), [this](error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted) return;
            if (!ec) startSession(std::move(socket));
            for (;;) {
                error_code more;
                tcp::socket next = acceptor.accept(net::make_strand(io), more);
                if (more) break;  // would_block: none waits now
                startSession(std::move(next));
            }
            accept();
        });
    }

    void startSession(tcp::socket socket) {
        // An answer goes out as soon as it is written, not held back for the client's
        // acknowledgement of the one before it.
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Session>(std::move(socket), catalogue, options)->start();
    }

    Catalogue& catalogue;
    ServerOptions options;
    net::io_context io;
    tcp::acceptor acceptor;
    net::signal_set signals;
};

Server::Server(Catalogue& catalogue, ServerOptions options) : impl_(std::make_unique<Impl>(catalogue, std::move(options))) {}

Server::~Server() = default;

bool Server::listen(std::string* why) {
    error_code ec;
    const net::ip::address address = net::ip::make_address(impl_->options.address, ec);
    if (ec) {
        *why = "not an address: " + impl_->options.address;
        return false;
    }
    const tcp::endpoint endpoint(address, impl_->options.port);
    tcp::acceptor& acceptor = impl_->acceptor;
    if (acceptor.open(endpoint.protocol(), ec) || acceptor.set_option(net::socket_base::reuse_address(true), ec) ||
        acceptor.bind(endpoint, ec) || acceptor.listen(net::socket_base::max_listen_connections, ec) ||
        acceptor.non_blocking(true, ec)) {
        *why = "cannot listen on " + impl_->options.address + ":" + std::to_string(impl_->options.port) + ": " + ec.message();
        return false;
    }
    return true;
}

uint16_t Server::port() const {
    error_code ec;
    return impl_->acceptor.local_endpoint(ec).port();
}

void Server::run() {
    if (impl_->options.stopOnSignals) {
        impl_->signals.add(SIGINT);
        impl_->signals.add(SIGTERM);
        impl_->signals.async_wait([this](error_code ec, int) {
            if (!ec) stop();
        });
    }
    impl_->accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < impl_->options.workers; ++i) threads.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (std::thread& thread : threads) thread.join();
}

void Server::stop() { impl_->io.stop(); }

}  // namespace veskoweb
