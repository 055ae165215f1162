// Who may use the panel: the checks every request passes before the panel
// answers it, kept free of any socket so the tests can try each one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace redivu::probe {

// Random bytes in the token: 256 bits, written as 64 hexadecimal digits.
inline constexpr std::size_t kPanelTokenBytes = 32;

// The token as it appears in the panel's address.
std::string panel_token_text(std::span<const unsigned char> random_bytes);

// Equal texts, compared in a time that does not depend on where they differ.
bool same_secret(std::string_view expected, std::string_view given);

// The Host header values the panel answers: its loopback addresses with its
// port, "127.0.0.1:PORT" and "[::1]:PORT", and on port 80 also "127.0.0.1"
// and "[::1]" (a browser leaves the default port out). Any other name (one a
// foreign page could point at the loopback address) is refused.
bool is_panel_host(std::string_view host, std::uint16_t port);

// The Origin header a write must carry: the panel's own scheme, host and port,
// that is "http://" followed by the loopback address the request's (accepted)
// Host names, with ":PORT" (which may be left out when the port is 80).
bool is_panel_origin(std::string_view origin, std::string_view host, std::uint16_t port);

// The first path segment of a request target ("/TOKEN/rest"), and the rest
// after its slash; false when the target has no such form.
bool split_token(std::string_view target, std::string_view &token, std::string_view &rest);

}  // namespace redivu::probe
