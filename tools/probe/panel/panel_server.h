// The panel's HTTP server: listens on the loopback addresses only, bounds the
// connections and the time each request takes, and hands the bytes of each
// one to panel_http.h (which bounds the request itself and asks a PanelSite).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/probe/panel/panel_site.h"

namespace redivu::probe {

// Bounds a client cannot stretch: past them the connection is closed (the
// request's own bounds are in panel_http.h).
inline constexpr std::size_t kPanelConnections = 32;
// From the first byte of a request (or the end of the last answer) to its
// last byte, and for each answer to be taken: a client that sends nothing, or
// a byte now and then, is cut off after this.
inline constexpr std::chrono::seconds kPanelRequestDeadline{5};

class PanelServer {
public:
    PanelServer();
    PanelServer(const PanelServer &) = delete;
    PanelServer &operator=(const PanelServer &) = delete;
    ~PanelServer();

    // Listens on 127.0.0.1 and ::1 at `port`, 0 for a free one (the same on
    // both). A system without IPv6 gets 127.0.0.1 alone. On failure returns
    // false with `error` set.
    bool listen(std::uint16_t port, std::string &error);
    std::uint16_t port() const;
    bool listens_on_ipv6() const;

    // Answers requests with `site` until `keep_running` (asked a few times a
    // second) says no.
    void serve(PanelSite &site, const std::function<bool()> &keep_running);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace redivu::probe
