/*
 * Runs the panel from start to stop: it draws a random token, opens the server, prints an address
 * holding the token, and serves the site until the console reports an interrupt. The token and the
 * port go both to the site and into the printed address, so the two agree. A failure before
 * serving returns kExitFailure.
 */
#include "tools/probe/panel/panel.h"

#include <array>

#include "tools/probe/command_line.h"
#include "tools/probe/panel/panel_access.h"
#include "tools/probe/panel/panel_server.h"
#include "tools/probe/panel/panel_site.h"

namespace redivu::probe {

int run_panel(const StandardFamily &family, const std::string &library, const PanelSettings &settings,
              ConsoleSession &console, std::ostream &out, std::ostream &errors) {
    std::array<unsigned char, kPanelTokenBytes> random_bytes{};
    if (!system_random_bytes(random_bytes)) {
        errors << "redivu-probe: panel: the system's random source cannot be read\n";
        return kExitFailure;
    }
    const std::string token = panel_token_text(random_bytes);

    PanelServer server;
    std::string error;
    if (!server.listen(settings.port, error)) {
        errors << "redivu-probe: panel: " << error << '\n';
        return kExitFailure;
    }
    // The port is asked of the server, so it must be listening by now.
    PanelSite site(family, library, token, server.port());
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/" + token + "/";
    // Set up before the address is shown, so a Ctrl-C from then on ends serving in order.
    console.catch_interrupts();
    // The address alone on its line, for copying; then how to stop.
    out << address << '\n';
    if (server.listens_on_ipv6()) {
        out << "redivu-probe panel: also at http://[::1]:" << server.port() << "/" << token << "/ ; Ctrl-C stops it\n";
    } else {
        out << "redivu-probe panel: 127.0.0.1 only (this system has no IPv6 loopback); Ctrl-C stops it\n";
    }
    // Serving blocks, so the address must be out before it.
    out << std::flush;
    if (settings.open_browser && !open_in_browser(address)) {
        errors << "redivu-probe: panel: no browser could be opened; open the address above\n";
    }
    server.serve(site, [&console] { return !console.interrupted(); });
    out << "redivu-probe panel: stopped\n" << std::flush;
    console.stopped();  // a closed console (Windows) has waited for this line
    return kExitSuccess;
}

}  // namespace redivu::probe
