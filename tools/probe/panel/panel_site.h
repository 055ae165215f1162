// What the panel answers: its page, the apparatus as JSON, the inputs' current
// values and the writes, each request first passed through the checks of
// panel_access.h. No socket here: panel_server.cpp carries the requests in.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tools/probe/library_calls.h"

namespace redivu::probe {

// Channels 0 to kPanelChannels - 1 of each kind are shown, named or not (the
// library answers every channel number; other ones are written through the
// page's own channel field).
inline constexpr std::int32_t kPanelChannels = 8;

// The inputs are read at most once in this time, however many pages ask:
// at most ten readings a second of each channel.
inline constexpr std::chrono::milliseconds kShortestReadingInterval{100};

enum HttpStatus : int {
    kHttpOk = 200,
    kHttpPermanentRedirect = 308,
    kHttpBadRequest = 400,
    kHttpForbidden = 403,
    kHttpNotFound = 404,
    kHttpMethodNotAllowed = 405,
    kHttpPayloadTooLarge = 413,
    kHttpHeadersTooLarge = 431,
    kHttpInternalError = 500,
};

struct PanelRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // as sent, never decoded
    std::string host;    // the Host header, empty when missing
    std::string origin;  // the Origin header, empty when missing
    std::string body;
};

struct PanelResponse {
    int status = kHttpOk;
    std::string content_type;
    std::string body;
    std::string allow;     // for 405: the one method the path takes
    std::string location;  // for 308: where the page is
};

// Headers every answer carries: nothing cached, nothing framed, nothing
// loaded from elsewhere, no address handed on in a Referer.
std::span<const std::pair<std::string_view, std::string_view>> panel_security_headers();

class PanelSite {
public:
    PanelSite(const StandardFamily &family, std::string library, std::string token, std::uint16_t port);

    // Never throws: a request whose answer fails gets 500.
    PanelResponse answer(const PanelRequest &request);

    // Counts the library's input readings so far (each one reads every shown input).
    std::uint64_t readings() const { return readings_; }

private:
    PanelResponse checked_answer(const PanelRequest &request);
    PanelResponse apparatus() const;
    PanelResponse inputs();
    PanelResponse write(const PanelRequest &request);

    const StandardFamily &family_;
    std::string library_;
    std::string token_;
    std::uint16_t port_;
    Snapshot inputs_;
    std::chrono::steady_clock::time_point last_reading_{};
    std::int64_t last_reading_time_ms_ = 0;
    std::uint64_t readings_ = 0;
};

}  // namespace redivu::probe
