// Windows: the rows written with WriteFile to a file created with CREATE_NEW
// (CREATE_ALWAYS to replace it), or to the standard output handle; a closed
// pipe is a write error like any other.
#include <windows.h>

#include <filesystem>

#include "tools/probe/record/record_output.h"
#include "tools/probe/record/record_output_sync.h"
#include "tools/probe/system/os.h"

namespace redivu::probe {
namespace {

// The system's message for `code`, in UTF-8, its line break removed.
std::string error_text(DWORD code) {
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, hence
    // the cast and the LocalFree once the text is copied. IGNORE_INSERTS leaves placeholders such
    // as %1 as they are, since no arguments are passed. When the system has no text for the code,
    // the length is 0 and only the error number is reported.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string message = length != 0 ? utf8_from_path(std::filesystem::path(std::wstring(buffer, length))) : "";
    LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message + " (error " + std::to_string(code) + ")";
}

HANDLE handle_of(std::uintptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false; the mode
    // itself is not used.
    return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

RecordOutput::RecordOutput(std::uintptr_t handle, bool owned) : handle_(handle), owned_(owned) {
    // Only a disk file gets a sync thread, which includes standard output redirected to a file;
    // for a pipe or a console sync_ stays null.
    if (GetFileType(handle_of(handle_)) == FILE_TYPE_DISK) {
        sync_ = std::make_unique<OutputSync>([this] { sync_to_disk(); });
    }
}

RecordOutput::~RecordOutput() {
    // Ends the sync thread first: its last flush still uses the handle, which must not be closed
    // before then.
    sync_.reset();
    if (owned_) CloseHandle(handle_of(handle_));
}

std::unique_ptr<RecordOutput> RecordOutput::open(const std::string &path, bool replace, Opened &outcome,
                                                 std::string &reason) {
    if (path.empty()) {
        outcome = Opened::yes;
        return std::unique_ptr<RecordOutput>(
            new RecordOutput(reinterpret_cast<std::uintptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), false));
    }
    // FILE_SHARE_READ lets other programs read the file while rows are being added, but not open
    // it for writing.
    const HANDLE file = CreateFileW(path_from_utf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    replace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // With CREATE_NEW an existing file makes the call fail, and `exists` tells the caller so,
        // apart from other failures.
        outcome = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? Opened::exists : Opened::failed;
        reason = error_text(code);
        return nullptr;
    }
    outcome = Opened::yes;
    return std::unique_ptr<RecordOutput>(new RecordOutput(reinterpret_cast<std::uintptr_t>(file), true));
}

bool RecordOutput::write(std::string_view bytes, std::string &reason) {
    while (!bytes.empty()) {
        // One call may take only part of the bytes: if 60 of 100 are written, the loop goes on
        // with the last 40. On failure, what was already written stays in the output and no sync
        // is requested.
        DWORD written = 0;
        if (!WriteFile(handle_of(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            reason = error_text(GetLastError());
            return false;
        }
        bytes.remove_prefix(written);
    }
    if (sync_) sync_->written();
    return true;
}

void RecordOutput::sync_to_disk() const { FlushFileBuffers(handle_of(handle_)); }

bool RecordOutput::is_terminal() const { return is_console(handle_of(handle_)); }

bool standard_error_is_terminal() { return is_console(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace redivu::probe
