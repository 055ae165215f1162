// Where `record` writes its rows: a new file (an existing one only when asked
// to replace it), or standard output. Each write goes straight to the system,
// whole, with no buffer of the program's own in between, so a crash of the
// probe loses at most the row being written; a file on disk is also synced on
// a thread of its own (record_output_sync.cpp), so the schedule never waits on
// the disk. One source file per system: record_output_posix.cpp (Linux and
// macOS), record_output_windows.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace redivu::probe {

class OutputSync;

class RecordOutput {
public:
    enum class Opened { yes, exists, failed };

    // `path` in UTF-8; empty: standard output. `reason`: the system's, on failure.
    static std::unique_ptr<RecordOutput> open(const std::string &path, bool replace, Opened &outcome,
                                              std::string &reason);

    RecordOutput(const RecordOutput &) = delete;
    RecordOutput &operator=(const RecordOutput &) = delete;
    ~RecordOutput();

    // All of `bytes`, or false with the system's reason.
    bool write(std::string_view bytes, std::string &reason);

    // An interactive terminal (a console on Windows).
    bool is_terminal() const;

private:
    RecordOutput(std::uintptr_t handle, bool owned);
    // Pushes what was written to the disk: called on the sync thread.
    void sync_to_disk() const;

    std::uintptr_t handle_;
    bool owned_;
    std::unique_ptr<OutputSync> sync_;  // for a file on disk only
};

// True when standard error is an interactive terminal.
bool standard_error_is_terminal();

}  // namespace redivu::probe
