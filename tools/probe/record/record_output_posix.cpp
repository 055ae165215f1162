// Linux and macOS: the rows written with write(2) to a file opened with
// O_EXCL (or O_TRUNC to replace it), or to descriptor 1; a closed pipe is a
// write error (EPIPE), not the end of the process by SIGPIPE.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/probe/record/record_output.h"
#include "tools/probe/record/record_output_sync.h"

namespace redivu::probe {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask

// Pipes, terminals and a failed fstat give false, so they get no OutputSync.
bool is_regular_file(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

void sync_descriptor(int descriptor) {
#ifdef __APPLE__
    fsync(descriptor);
#else
    // fdatasync leaves out metadata that reading the data back does not need, such as the
    // modification time.
    fdatasync(descriptor);
#endif
}

}  // namespace

RecordOutput::RecordOutput(std::uintptr_t handle, bool owned) : handle_(handle), owned_(owned) {
    // Judged by the descriptor, not by owned_: standard output redirected to a file is synced too.
    // The callback holds this, so the object must stay at one address.
    if (is_regular_file(static_cast<int>(handle_))) {
        sync_ = std::make_unique<OutputSync>([this] { sync_to_disk(); });
    }
}

RecordOutput::~RecordOutput() {
    // Goes before the close because its callback uses the descriptor.
    sync_.reset();
    // Standard output is not owned and stays open.
    if (owned_) ::close(static_cast<int>(handle_));
}

std::unique_ptr<RecordOutput> RecordOutput::open(const std::string &path, bool replace, Opened &outcome,
                                                 std::string &reason) {
    signal(SIGPIPE, SIG_IGN);
    if (path.empty()) {
        outcome = Opened::yes;
        return std::unique_ptr<RecordOutput>(new RecordOutput(STDOUT_FILENO, false));
    }
    // With O_CREAT, O_EXCL checks and creates in one step, so a file that appears just before the
    // call is not overwritten.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    const int descriptor = ::open(path.c_str(), flags, kNewFileMode);
    if (descriptor < 0) {
        outcome = errno == EEXIST ? Opened::exists : Opened::failed;
        reason = std::strerror(errno);
        return nullptr;
    }
    outcome = Opened::yes;
    return std::unique_ptr<RecordOutput>(new RecordOutput(static_cast<std::uintptr_t>(descriptor), true));
}

bool RecordOutput::write(std::string_view bytes, std::string &reason) {
    const int descriptor = static_cast<int>(handle_);
    // write may take only part: if it accepts 60 of 100 bytes, the loop goes on with the other 40.
    // A result of 0 counts as a failure, or the loop might never end.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            reason = written < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (sync_) sync_->written();
    return true;
}

void RecordOutput::sync_to_disk() const { sync_descriptor(static_cast<int>(handle_)); }

bool RecordOutput::is_terminal() const { return isatty(static_cast<int>(handle_)) == 1; }

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace redivu::probe
