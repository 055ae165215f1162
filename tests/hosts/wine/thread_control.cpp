/*
 * Starts kTestThreads threads on the same wrapping multiply-and-add loop, each storing into its
 * own slot, and waits for them together; 1 means a thread could not be created or the wait did not
 * return WAIT_OBJECT_0.
 */
#include "tests/hosts/wine/thread_control.h"

#include <windows.h>

#include <vector>

namespace redivu::wine {
namespace {

constexpr long kIterations = 200000;

DWORD WINAPI integer_work(void *sink) {
    unsigned long sum = 0;
    for (long i = 0; i < kIterations; ++i) sum += static_cast<unsigned long>(i) * 2654435761u;
    *static_cast<volatile unsigned long *>(sink) = sum;
    return 0;
}

}  // namespace

int run_thread_control() {
    std::vector<HANDLE> handles;
    // Sized in full before the first thread starts: growing it later would move the slots the
    // threads write to.
    std::vector<unsigned long> sinks(kTestThreads);
    for (unsigned long &sink : sinks) {
        HANDLE handle = CreateThread(nullptr, 0, integer_work, &sink, 0, nullptr);
        if (handle == nullptr) return 1;
        handles.push_back(handle);
    }
    const DWORD waited = WaitForMultipleObjects(kTestThreads, handles.data(), TRUE, INFINITE);
    return waited == WAIT_OBJECT_0 ? 0 : 1;
}

}  // namespace redivu::wine
