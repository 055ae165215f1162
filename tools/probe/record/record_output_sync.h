// Syncs a file to the disk on a thread of its own after each write, so that a
// power cut loses at most the rows written while the last sync ran, and the
// writer never waits on the disk: writes that come during a sync are pushed
// by the next one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace redivu::probe {

class OutputSync {
public:
    explicit OutputSync(std::function<void()> sync);
    OutputSync(const OutputSync &) = delete;
    OutputSync &operator=(const OutputSync &) = delete;
    // Syncs what is left, then ends the thread.
    ~OutputSync();

    void written();

private:
    void run();

    std::function<void()> sync_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace redivu::probe
