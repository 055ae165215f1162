#include "tools/probe/panel/panel_site.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "tools/probe/command_line.h"
#include "tools/probe/panel/panel_access.h"
#include "tools/probe/panel/panel_files.h"
#include "tools/probe/report.h"

namespace redivu::probe {
namespace {

using nlohmann::json;

constexpr std::string_view kGet = "GET";
constexpr std::string_view kPost = "POST";
constexpr std::string_view kJsonType = "application/json; charset=utf-8";
constexpr std::string_view kTextType = "text/plain; charset=utf-8";
constexpr std::string_view kApparatusPath = "api/apparatus";
constexpr std::string_view kInputsPath = "api/inputs";
constexpr std::string_view kWritePath = "api/write";

constexpr std::pair<std::string_view, std::string_view> kSecurityHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy",
     "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'; form-action 'none'"},
};

PanelResponse text_answer(int status, std::string_view text) {
    return {status, std::string(kTextType), std::string(text) + "\n", {}, {}};
}

PanelResponse wrong_method(std::string_view allowed) {
    PanelResponse response = text_answer(kHttpMethodNotAllowed, "only " + std::string(allowed) + " is taken here");
    response.allow = allowed;
    return response;
}

const PanelFile *find_file(std::string_view name) {
    for (const PanelFile &file : panel_files()) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

// Every channel from 0 to kPanelChannels - 1, with or without a name.
Snapshot panel_snapshot(const StandardFamily &family, const std::string &library) {
    return list_channels(family, library, kPanelChannels, ListingEnd::channel_limit);
}

std::int64_t wall_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The three texts of a write as the page sends them: {"kind", "channel", "value"}.
bool read_write_body(const std::string &body, WriteRequest &request, std::string &error) {
    const json document = json::parse(body, nullptr, false);
    const char *fields[] = {"kind", "channel", "value"};
    std::string texts[std::size(fields)];
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (!document.is_object() || !document.contains(fields[i]) || !document[fields[i]].is_string()) {
            error = R"(expected {"kind": "analog-out" or "binary-out", "channel": "N", "value": "V"}, all texts)";
            return false;
        }
        texts[i] = document[fields[i]].get<std::string>();
    }
    return read_write_request(texts[0], texts[1], texts[2], request, error);
}

}  // namespace

std::span<const std::pair<std::string_view, std::string_view>> panel_security_headers() { return kSecurityHeaders; }

PanelSite::PanelSite(const StandardFamily &family, std::string library, std::string token, std::uint16_t port)
    : family_(family), library_(std::move(library)), token_(std::move(token)), port_(port) {}

PanelResponse PanelSite::answer(const PanelRequest &request) {
    // One request that fails (a library text that cannot be written, memory
    // that runs out) gets 500; the panel goes on answering the others.
    try {
        return checked_answer(request);
    } catch (const std::exception &error) {
        return text_answer(kHttpInternalError, std::string("internal error: ") + error.what());
    } catch (...) {
        return text_answer(kHttpInternalError, "internal error");
    }
}

PanelResponse PanelSite::checked_answer(const PanelRequest &request) {
    // Refused before anything else, and before any call into the library: a
    // name that is not the panel's (a rebound DNS name), then a missing or
    // wrong token.
    if (!is_panel_host(request.host, port_)) return text_answer(kHttpForbidden, "forbidden: unknown host");
    std::string_view token;
    std::string_view path;
    // The token alone, without the slash that starts the page's own folder:
    // sent on to that folder (the page's relative addresses need it).
    if (request.target.size() == token_.size() + 1 && request.target.starts_with('/') &&
        same_secret(token_, std::string_view(request.target).substr(1))) {
        PanelResponse response = text_answer(kHttpPermanentRedirect, "the panel is at " + request.target + "/");
        response.location = request.target + "/";
        return response;
    }
    if (!split_token(request.target, token, path) || !same_secret(token_, token)) {
        return text_answer(kHttpForbidden, "forbidden: the address lacks the panel's token");
    }
    const bool is_api = path == kApparatusPath || path == kInputsPath || path == kWritePath;
    const PanelFile *file = is_api ? nullptr : find_file(path);
    if (!is_api && file == nullptr) return text_answer(kHttpNotFound, "not found");

    if (path == kWritePath) {
        if (request.method != kPost) return wrong_method(kPost);
        if (!is_panel_origin(request.origin, request.host, port_)) {
            return text_answer(kHttpForbidden, "forbidden: a write must come from the panel's own page");
        }
        return write(request);
    }
    if (request.method != kGet) return wrong_method(kGet);
    if (path == kApparatusPath) return apparatus();
    if (path == kInputsPath) return inputs();
    return {kHttpOk, std::string(file->content_type), std::string(file->body), {}, {}};
}

PanelResponse PanelSite::apparatus() const {
    json document = json::parse(json_view(panel_snapshot(family_, library_)));
    for (const ChannelKindInfo &kind : channel_kinds()) {
        for (json &row : document[std::string(kind.json_key)]) row.erase("value");
    }
    document["reading_interval_ms"] = kShortestReadingInterval.count();
    // Parsed from json_view's text, which wrote any byte that is not UTF-8 as
    // U+FFFD: every string in it is UTF-8, and dump() cannot throw.
    return {kHttpOk, std::string(kJsonType), document.dump(), {}, {}};
}

PanelResponse PanelSite::inputs() {
    const auto now = std::chrono::steady_clock::now();
    if (readings_ == 0 || now - last_reading_ >= kShortestReadingInterval) {
        if (readings_ == 0) inputs_ = panel_snapshot(family_, library_);
        refresh_inputs(family_, inputs_);
        last_reading_ = now;
        last_reading_time_ms_ = wall_clock_ms();
        ++readings_;
    }
    std::string body =
        R"({"time_ms":)" + std::to_string(last_reading_time_ms_) + R"(,"values":)" + json_inputs_line(inputs_) + "}";
    return {kHttpOk, std::string(kJsonType), std::move(body), {}, {}};
}

PanelResponse PanelSite::write(const PanelRequest &request) {
    WriteRequest write_request;
    std::string error;
    if (!read_write_body(request.body, write_request, error)) return text_answer(kHttpBadRequest, error);
    return {kHttpOk, std::string(kJsonType), json_write(write_output(family_, write_request)), {}, {}};
}

}  // namespace redivu::probe
