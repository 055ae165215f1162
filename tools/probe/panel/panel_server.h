// The panel's HTTP server: listens on the loopback addresses only, bounds every
// request and connection, and hands each request to a PanelSite.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/probe/panel/panel_site.h"

namespace redivu::probe {

// Bounds a client cannot stretch: past them the connection is answered with
// an error or closed.
inline constexpr std::size_t kPanelHeaderBytes = 8 * 1024;  // request line and headers together
inline constexpr std::size_t kPanelHeaderCount = 64;
inline constexpr std::size_t kPanelBodyBytes = 1024;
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
