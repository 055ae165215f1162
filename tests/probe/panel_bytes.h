// A client's bytes through the panel's request path as its connection reads
// them (tools/probe/panel/panel_http.h), from memory instead of a socket:
// requests parsed one after another from the same buffer, each answered,
// until the bytes end, an answer closes the connection or none is given.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/system/system_error.hpp>

#include "tools/probe/panel/panel_http.h"

namespace redivu::probe {

// A stream to read from (Beast's SyncReadStream) that hands out the given
// bytes, at most `chunk` at a time as a socket may, then the end of the stream.
class ByteSource {
public:
    ByteSource(std::string_view bytes, std::size_t chunk) : rest_(bytes), chunk_(chunk) {}

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers &buffers, boost::beast::error_code &error) {
        if (rest_.empty()) {
            error = boost::asio::error::eof;
            return 0;
        }
        error = {};
        const std::size_t copied =
            boost::asio::buffer_copy(buffers, boost::asio::buffer(rest_.data(), std::min(rest_.size(), chunk_)));
        rest_.remove_prefix(copied);
        return copied;
    }

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers &buffers) {
        boost::beast::error_code error;
        const std::size_t copied = read_some(buffers, error);
        if (error) throw boost::system::system_error(error);
        return copied;
    }

private:
    std::string_view rest_;
    std::size_t chunk_;
};

// What one request of the connection came to: how its reading ended, the
// parser holding what was read, and the answer (none: the connection closed).
struct ConnectionStep {
    const boost::beast::error_code &read_error;
    const PanelHttpRequestParser &parser;
    const std::optional<PanelHttpResponse> &answer;
};

// Calls `before` ahead of each request and `after` once it is answered.
inline void answer_connection(PanelSite &site, std::string_view bytes, std::size_t chunk,
                              const std::function<void()> &before,
                              const std::function<void(const ConnectionStep &)> &after) {
    ByteSource source(bytes, chunk);
    PanelRequestReader reader;
    for (;;) {
        reader.next_request();
        before();
        boost::beast::error_code read_error;
        boost::beast::http::read(source, reader.buffer(), reader.parser(), read_error);
        const std::optional<PanelHttpResponse> answer = panel_http_answer(site, read_error, reader.parser());
        after({read_error, reader.parser(), answer});
        if (!answer || !answer->keep_alive()) return;
    }
}

}  // namespace redivu::probe
