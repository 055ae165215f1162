/*
 * Turns the outcome of reading one HTTP request into a complete response, or into none when the
 * connection should just close. The caller prepares a fresh parser with next_request, reads into
 * it, then passes the read error and the parser to panel_http_answer. Requests within the bounds
 * go to the site, and both its answers and the refusals here are built by http_response, so they
 * carry the same security headers.
 */
#include "tools/probe/panel/panel_http.h"

#include <exception>
#include <iterator>
#include <string>

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

namespace redivu::probe {
namespace {

namespace http = boost::beast::http;

constexpr unsigned kHttpVersion11 = 11;

PanelHttpResponse http_response(const PanelResponse &answer, bool keep_alive) {
    PanelHttpResponse response;
    response.version(kHttpVersion11);
    response.result(static_cast<http::status>(answer.status));
    response.set(http::field::content_type, answer.content_type);
    for (const auto &[name, value] : panel_security_headers()) {
        response.set(boost::beast::string_view(name.data(), name.size()),
                     boost::beast::string_view(value.data(), value.size()));
    }
    if (!answer.allow.empty()) response.set(http::field::allow, answer.allow);
    if (!answer.location.empty()) response.set(http::field::location, answer.location);
    response.body() = answer.body;
    response.keep_alive(keep_alive);
    // Derives Content-Length from the body, so it has to come after the body is set.
    response.prepare_payload();
    return response;
}

PanelHttpResponse refusal(int status, const char *text) {
    // Keep-alive is off because a request cut short by a limit leaves unread bytes, which would
    // otherwise be parsed as the next request.
    return http_response({status, "text/plain", std::string(text) + "\n", {}, {}}, false);
}

}  // namespace

void PanelRequestReader::next_request() {
    // The limits belong to the parser object, so each new one needs them set again.
    parser_.emplace();
    parser_->header_limit(kPanelHeaderBytes);
    parser_->body_limit(kPanelBodyBytes);
}

std::optional<PanelHttpResponse> panel_http_answer(PanelSite &site, const boost::beast::error_code &read_error,
                                                   const PanelHttpRequestParser &parser) {
    if (read_error == http::error::header_limit) return refusal(kHttpHeadersTooLarge, "request headers too large");
    if (read_error == http::error::body_limit) return refusal(kHttpPayloadTooLarge, "request body too large");
    // Must follow the two limit checks, since those are read errors too but get an answer.
    if (read_error) return std::nullopt;
    const auto &request = parser.get();
    // Counts every header line, repeated names included: 64 pass, 65 are refused.
    if (static_cast<std::size_t>(std::distance(request.begin(), request.end())) > kPanelHeaderCount) {
        return refusal(kHttpHeadersTooLarge, "too many request headers");
    }
    // Two of them would leave open which one was checked.
    if (request.count(http::field::host) > 1) return refusal(kHttpBadRequest, "more than one Host header");
    if (request.count(http::field::origin) > 1) return refusal(kHttpBadRequest, "more than one Origin header");
    // PanelSite::answer answers 500 itself; this catches what building the
    // request or the answer throws, for this connection alone.
    try {
        const PanelRequest panel_request{std::string(request.method_string()), std::string(request.target()),
                                         std::string(request[http::field::host]),
                                         std::string(request[http::field::origin]), request.body()};
        // A 403 or 404 from the site can still keep the connection, as the request was read whole.
        return http_response(site.answer(panel_request), request.keep_alive());
    } catch (const std::exception &) {
        return refusal(kHttpInternalError, "internal error");
    }
}

}  // namespace redivu::probe
