// The exit status of redivu-probe, documented in the README and in --help.
#pragma once

namespace redivu::probe {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,            // anything unexpected, e.g. output could not be written
    kExitUsage = 2,              // bad arguments: the usage is printed
    kExitLibraryNotLoaded = 3,   // the system refused to load the library
    kExitExportsMissing = 4,     // the library lacks exports the request needs
};

}  // namespace redivu::probe
