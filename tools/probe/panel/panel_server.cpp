#include "tools/probe/panel/panel_server.h"

#include <exception>
#include <iterator>
#include <list>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "tools/probe/system/os.h"

namespace redivu::probe {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

constexpr std::chrono::milliseconds kStopCheckInterval{100};
// After an accept fails for want of something (descriptors, memory), the next
// one waits this long instead of failing again at once in a busy loop.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};
// With port 0 the system picks a free port for 127.0.0.1, which ::1 may have
// taken already: then both are tried again.
constexpr int kAttemptsForAFreePort = 16;
constexpr unsigned kHttpVersion11 = 11;

// One client connection: a request read within the bounds, answered, and the
// next one read while the client keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, PanelSite &site, std::size_t &open_sessions)
        : stream_(std::move(socket)), site_(site), open_sessions_(open_sessions) {
        ++open_sessions_;
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session() { --open_sessions_; }

    void read_request() {
        parser_.emplace();
        parser_->header_limit(kPanelHeaderBytes);
        parser_->body_limit(kPanelBodyBytes);
        stream_.expires_after(kPanelRequestDeadline);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code error, std::size_t) { self->on_request(error); });
    }

private:
    void on_request(error_code error) {
        if (error == http::error::header_limit) {
            return send({kHttpHeadersTooLarge, "text/plain", "request headers too large\n", {}, {}}, false);
        }
        if (error == http::error::body_limit) {
            return send({kHttpPayloadTooLarge, "text/plain", "request body too large\n", {}, {}}, false);
        }
        if (error) return close();  // the client left, stalled or sent no HTTP
        const auto &request = parser_->get();
        if (static_cast<std::size_t>(std::distance(request.begin(), request.end())) > kPanelHeaderCount) {
            return send({kHttpHeadersTooLarge, "text/plain", "too many request headers\n", {}, {}}, false);
        }
        // PanelSite::answer answers 500 itself; this catches what building
        // the request or the answer throws, for this connection alone.
        try {
            const PanelRequest panel_request{std::string(request.method_string()), std::string(request.target()),
                                             std::string(request[http::field::host]),
                                             std::string(request[http::field::origin]), request.body()};
            send(site_.answer(panel_request), request.keep_alive());
        } catch (const std::exception &) {
            send({kHttpInternalError, "text/plain", "internal error\n", {}, {}}, false);
        }
    }

    void send(const PanelResponse &answer, bool keep_alive) {
        response_ = {};
        response_.version(kHttpVersion11);
        response_.result(static_cast<http::status>(answer.status));
        response_.set(http::field::content_type, answer.content_type);
        for (const auto &[name, value] : panel_security_headers()) {
            response_.set(beast::string_view(name.data(), name.size()), beast::string_view(value.data(), value.size()));
        }
        if (!answer.allow.empty()) response_.set(http::field::allow, answer.allow);
        if (!answer.location.empty()) response_.set(http::field::location, answer.location);
        response_.body() = answer.body;
        response_.keep_alive(keep_alive);
        response_.prepare_payload();
        stream_.expires_after(kPanelRequestDeadline);
        http::async_write(stream_, response_,
                          [self = shared_from_this()](error_code error, std::size_t) { self->on_sent(error); });
    }

    void on_sent(error_code error) {
        if (error || !response_.keep_alive()) return close();
        read_request();
    }

    void close() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{kPanelHeaderBytes + kPanelBodyBytes};
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    PanelSite &site_;
    std::size_t &open_sessions_;
};

#ifdef _WIN32
using exclusive_address_use = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
#endif

bool open_acceptor(tcp::acceptor &acceptor, const tcp::endpoint &endpoint, error_code &error) {
    acceptor.open(endpoint.protocol(), error);
    if (!error && endpoint.address().is_v6()) acceptor.set_option(asio::ip::v6_only(true), error);
#ifdef _WIN32
    // No other program may bind this port while the panel holds it, not even
    // one that asks for SO_REUSEADDR (which on Windows would take it over).
    if (!error) acceptor.set_option(exclusive_address_use(true), error);
#else
    // Lets a panel restarted at once take its port again; on Windows the same
    // option would let another program take a port in use.
    if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(static_cast<int>(kPanelConnections), error);
    if (!error) keep_socket_from_children(static_cast<std::uintptr_t>(acceptor.native_handle()));
    return !error;
}

bool ipv6_is_missing(const error_code &error) {
    return error == asio::error::address_family_not_supported || error == boost::system::errc::address_not_available;
}

}  // namespace

// One listening socket, and the timer that spaces its accepts after an error.
struct Listener {
    explicit Listener(asio::io_context &context) : acceptor(context), retry(context) {}
    tcp::acceptor acceptor;
    asio::steady_timer retry;
};

struct PanelServer::State {
    std::size_t open_sessions = 0;
    std::uint16_t port = 0;
    bool ipv6 = false;
    asio::io_context context{1};
    std::list<Listener> listeners;  // a list: each one stays where it is while the others come and go
    asio::steady_timer stop_check{context};

    void accept(Listener &listener, PanelSite &site) {
        listener.acceptor.async_accept([this, &listener, &site](error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted) return;
            if (error) {
                // Out of descriptors (EMFILE) or the like: the waiting client
                // stays queued, so accepting again at once would fail again.
                listener.retry.expires_after(kAcceptRetryDelay);
                listener.retry.async_wait([this, &listener, &site](error_code waited) {
                    if (!waited) accept(listener, site);
                });
                return;
            }
            if (open_sessions >= kPanelConnections) {
                socket.close(error);  // full: this client is turned away at once
            } else {
                std::make_shared<Session>(std::move(socket), site, open_sessions)->read_request();
            }
            accept(listener, site);
        });
    }

    void check_stop(const std::function<bool()> &keep_running) {
        stop_check.expires_after(kStopCheckInterval);
        stop_check.async_wait([this, &keep_running](error_code error) {
            if (error) return;
            if (keep_running()) return check_stop(keep_running);
            for (Listener &listener : listeners) {
                listener.retry.cancel();
                listener.acceptor.close(error);
            }
            context.stop();
        });
    }
};

PanelServer::PanelServer() : state_(std::make_unique<State>()) {}
PanelServer::~PanelServer() = default;

bool PanelServer::listen(std::uint16_t port, std::string &error_text) {
    const asio::ip::address_v4 ipv4 = asio::ip::address_v4::loopback();
    const asio::ip::address_v6 ipv6 = asio::ip::address_v6::loopback();
    error_code error;
    for (int attempt = 0; attempt < (port == 0 ? kAttemptsForAFreePort : 1); ++attempt) {
        state_->listeners.clear();
        tcp::acceptor &first = state_->listeners.emplace_back(state_->context).acceptor;
        if (!open_acceptor(first, {ipv4, port}, error)) break;
        const std::uint16_t chosen = first.local_endpoint(error).port();
        tcp::acceptor &second = state_->listeners.emplace_back(state_->context).acceptor;
        if (open_acceptor(second, {ipv6, chosen}, error)) {
            state_->port = chosen;
            state_->ipv6 = true;
            return true;
        }
        if (ipv6_is_missing(error)) {
            state_->listeners.pop_back();
            state_->port = chosen;
            state_->ipv6 = false;
            return true;
        }
    }
    state_->listeners.clear();
    error_text = "cannot listen on port " + std::to_string(port) + " of the loopback addresses: " + error.message();
    return false;
}

std::uint16_t PanelServer::port() const { return state_->port; }

bool PanelServer::listens_on_ipv6() const { return state_->ipv6; }

void PanelServer::serve(PanelSite &site, const std::function<bool()> &keep_running) {
    for (Listener &listener : state_->listeners) state_->accept(listener, site);
    state_->check_stop(keep_running);
    state_->context.run();
}

}  // namespace redivu::probe
