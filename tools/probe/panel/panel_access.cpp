#include "tools/probe/panel/panel_access.h"

namespace redivu::probe {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kLoopbackHosts[] = {"127.0.0.1", "[::1]"};
// A browser leaves the default port of http out of Host and Origin.
constexpr std::uint16_t kHttpDefaultPort = 80;
constexpr int kNoLoopback = -1;

// Which of kLoopbackHosts `host` names with `port` ("127.0.0.1:PORT", or
// "127.0.0.1" alone when the port is 80), or kNoLoopback.
int loopback_index(std::string_view host, std::uint16_t port) {
    const std::string suffix = ":" + std::to_string(port);
    for (std::size_t i = 0; i < std::size(kLoopbackHosts); ++i) {
        const std::string_view loopback = kLoopbackHosts[i];
        if (host.size() == loopback.size() + suffix.size() && host.starts_with(loopback) && host.ends_with(suffix)) {
            return static_cast<int>(i);
        }
        if (port == kHttpDefaultPort && host == loopback) return static_cast<int>(i);
    }
    return kNoLoopback;
}
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned kLowNibble = 0x0f;

}  // namespace

std::string panel_token_text(std::span<const unsigned char> random_bytes) {
    std::string text;
    text.reserve(random_bytes.size() * 2);
    for (const unsigned char byte : random_bytes) {
        text.push_back(kHexDigits[byte >> kBitsPerHexDigit]);
        text.push_back(kHexDigits[byte & kLowNibble]);
    }
    return text;
}

bool same_secret(std::string_view expected, std::string_view given) {
    // The length is no secret (every token has the same one); the content is
    // read to the end whatever differs first.
    if (expected.size() != given.size()) return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(given[i]);
    }
    return difference == 0;
}

bool is_panel_host(std::string_view host, std::uint16_t port) { return loopback_index(host, port) != kNoLoopback; }

bool is_panel_origin(std::string_view origin, std::string_view host, std::uint16_t port) {
    if (!origin.starts_with(kHttpScheme)) return false;
    origin.remove_prefix(kHttpScheme.size());
    const int index = loopback_index(origin, port);
    return index != kNoLoopback && index == loopback_index(host, port);
}

bool split_token(std::string_view target, std::string_view &token, std::string_view &rest) {
    if (!target.starts_with('/')) return false;
    target.remove_prefix(1);
    const std::size_t slash = target.find('/');
    if (slash == std::string_view::npos) return false;
    token = target.substr(0, slash);
    rest = target.substr(slash + 1);
    return true;
}

}  // namespace redivu::probe
