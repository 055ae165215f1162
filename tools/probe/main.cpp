// redivu-probe: a small console host for redivu_syst_Kv driver libraries.
// It loads the library by path at run time, as a measurement host does, so it
// shows what any host would see.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/probe/command_line.h"
#include "tools/probe/export_check.h"
#include "tools/probe/library_calls.h"
#include "tools/probe/panel/panel.h"
#include "tools/probe/report.h"
#include "tools/probe/system/os.h"
#include "tools/probe/watch.h"

namespace redivu::probe {
namespace {

constexpr char kProgram[] = "redivu-probe";

void print_lines(const std::vector<std::string> &lines) {
    for (const std::string &line : lines) std::cout << line << '\n';
}

// The library beside the program (dist/, Windows installs), else the one in the
// library folder of the installed tree the program is in (bin/../lib), by its
// plain name or, where only the runtime files are installed, by its SONAME.
std::filesystem::path default_library() {
    // The non-throwing form of exists is used, so a folder that cannot be examined counts as one
    // without the library and the search moves on.
    const std::filesystem::path beside = executable_directory() / default_library_file_name();
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside;
    const std::filesystem::path installed = executable_directory() / REDIVU_INSTALLED_LIBRARY_FOLDER;
#ifdef REDIVU_INSTALLED_LIBRARY_SONAME
    // The SONAME is taken only when the plain name is absent and the SONAME is there. With neither
    // present the plain name is returned below unchecked, so the load error in run names that
    // path.
    if (!std::filesystem::exists(installed / default_library_file_name(), error) &&
        std::filesystem::exists(installed / REDIVU_INSTALLED_LIBRARY_SONAME, error)) {
        return installed / REDIVU_INSTALLED_LIBRARY_SONAME;
    }
#endif
    return installed / default_library_file_name();
}

std::filesystem::path library_path(const Options &options) {
    const std::filesystem::path chosen = options.library.empty() ? default_library() : path_from_utf8(options.library);
    // Absolute, so that a bare file name is never looked up in system folders.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(chosen, error);
    // If no absolute path can be formed, the path goes on as it was chosen, and loading it
    // decides. Otherwise "." and ".." are folded by text alone, without looking at the disk:
    // /a/bin/../lib/x becomes /a/lib/x.
    return error ? chosen : absolute.lexically_normal();
}

int report_missing(const std::string &library, const std::vector<std::string> &missing) {
    std::cerr << kProgram << ": " << library << " lacks " << missing.size() << " export(s) this needs:";
    for (const std::string &name : missing) std::cerr << ' ' << name;
    std::cerr << "\n(is it a redivu_syst_Kv driver library? --check lists all 44)\n";
    return kExitExportsMissing;
}

// Works on the loaded library itself, not on a bound family, so a library that lacks exports still
// gets a full report. The exit status depends only on the exports found: one short of the report's
// list gives kExitExportsMissing, in JSON and in text alike.
int run_check_mode(const DynamicLibrary &library, const std::string &path, const Options &options) {
    const CheckReport report = run_check(library, path, options.allow_tray);
    if (options.json) {
        std::cout << json_check(report) << '\n';
    } else {
        print_lines(render_check(report));
    }
    return report.found_count() == report.exports.size() ? kExitSuccess : kExitExportsMissing;
}

// Resolves the path, loads the library, then binds the calls the remaining modes share. Each
// failure ends the run with its own exit status. The library object lives until this function
// returns, so it outlasts every use of the family bound from it.
int run(const Options &options, ConsoleSession &console) {
    const std::filesystem::path path = library_path(options);
    const std::string shown_path = utf8_from_path(path);
    std::string reason;
    const auto library = DynamicLibrary::open(path, reason);
    if (!library) {
        std::cerr << kProgram << ": cannot load " << shown_path << ": " << reason << '\n';
        return kExitLibraryNotLoaded;
    }
    // This must come before the binding: a missing export ends the run there, and the check's
    // report would never be printed.
    if (options.mode == Mode::check) return run_check_mode(*library, shown_path, options);

    std::vector<std::string> missing;
    const StandardFamily family = bind_standard_family(*library, missing);
    if (!missing.empty()) return report_missing(shown_path, missing);

    switch (options.mode) {
        case Mode::set: {
            const WriteOutcome outcome = write_output(family, options.write);
            std::cout << (options.json ? json_write(outcome) : render_write(outcome)) << '\n';
            // The status is not taken from the outcome; what the call returned is for the printed
            // line to tell.
            return kExitSuccess;
        }
        case Mode::watch:
            // The snapshot is taken first and handed to the watch, as its arguments are evaluated
            // before it starts.
            watch_inputs(family, take_snapshot(family, shown_path, options.max_channels), console, options.watch,
                         std::cout);
            return kExitSuccess;
        case Mode::panel: {
            const PanelSettings settings{options.panel.port, options.panel.open_browser};
            return run_panel(family, shown_path, settings, console, std::cout, std::cerr);
        }
        // View is the mode that goes on below the switch; check has already returned above.
        case Mode::view:
        case Mode::check: break;
    }
    const Snapshot snapshot = take_snapshot(family, shown_path, options.max_channels);
    if (options.json) {
        std::cout << json_view(snapshot) << '\n';
    } else {
        print_lines(render_view(snapshot));
    }
    return kExitSuccess;
}

}  // namespace
}  // namespace redivu::probe

int main(int argc, char **argv) {
    using namespace redivu::probe;
    std::vector<std::string> arguments = utf8_arguments(argc, argv);
    std::vector<char *> argument_pointers;
    // The pointers lead into the strings of `arguments`, which must not be changed or resized
    // while they are in use. Unlike argv, this array has no null pointer at its end, so the count
    // passed with it is its only bound.
    for (std::string &argument : arguments) argument_pointers.push_back(argument.data());
    Options options;
    std::string text;
    switch (parse_command_line(static_cast<int>(argument_pointers.size()), argument_pointers.data(), options, text)) {
        case ParseOutcome::show_help: std::cout << text; return kExitSuccess;
        case ParseOutcome::bad_usage: std::cerr << kProgram << ": " << text; return kExitUsage;
        case ParseOutcome::run: break;
    }
    ConsoleSession console;
    int status = kExitFailure;
    try {
        status = run(options, console);
    } catch (const std::exception &error) {
        std::cerr << kProgram << ": " << error.what() << '\n';
        return kExitFailure;
    }
    // Cleared so that a value found after the flush comes from the flush and not from some earlier
    // call. If the stream had already failed, the flush does nothing, errno stays 0 and the
    // message falls back to "write failed".
    errno = 0;
    std::cout.flush();
    // Buffered output may fail only now, so this check comes last and overrides the status from
    // run, even a successful one.
    if (!std::cout.good()) {
        // A full disk, a closed file: the output is not what it should be.
        const int error = errno;
        std::cerr << kProgram << ": cannot write the output: " << (error != 0 ? std::strerror(error) : "write failed")
                  << '\n';
        return kExitFailure;
    }
    return status;
}
