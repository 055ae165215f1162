// One panel request from the client's bytes to the HTTP answer, without a
// socket: Beast's parser held to the request bounds, the refusals of the
// HTTP layer (too large, too many headers, a repeated Host or Origin), the
// site's answer and its headers. panel_server.cpp carries the bytes between
// this and the sockets; the request fuzzer feeds it bytes directly.
#pragma once

#include <cstddef>
#include <optional>

#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "tools/probe/panel/panel_site.h"

namespace redivu::probe {

// Bounds a client cannot stretch: past them the request is answered with an
// error and the connection closed.
inline constexpr std::size_t kPanelHeaderBytes = 8 * 1024;  // request line and headers together
inline constexpr std::size_t kPanelHeaderCount = 64;
inline constexpr std::size_t kPanelBodyBytes = 1024;

using PanelHttpRequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;
using PanelHttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The bytes of one connection and the parser of its current request.
class PanelRequestReader {
public:
    // A fresh parser for the next request, held to the bounds; bytes the
    // client already sent after the last request stay in the buffer.
    void next_request();

    boost::beast::flat_buffer &buffer() { return buffer_; }
    PanelHttpRequestParser &parser() { return *parser_; }

private:
    boost::beast::flat_buffer buffer_{kPanelHeaderBytes + kPanelBodyBytes};
    std::optional<PanelHttpRequestParser> parser_;
};

// The answer to a request whose reading ended with `read_error`: none when
// the connection is to be closed without one (the client left, stalled or
// sent no HTTP). Its keep-alive says whether the connection may go on. A
// request whose answer cannot be built (memory running out) gets 500.
std::optional<PanelHttpResponse> panel_http_answer(PanelSite &site, const boost::beast::error_code &read_error,
                                                   const PanelHttpRequestParser &parser);

}  // namespace redivu::probe
