/*
 * written() and the destructor only set flags under the mutex and wake the one thread; run() calls
 * sync_ with the mutex released, so written() never waits for a sync.
 */
#include "tools/probe/record/record_output_sync.h"

#include <utility>

namespace redivu::probe {

OutputSync::OutputSync(std::function<void()> sync) : sync_(std::move(sync)), thread_([this] { run(); }) {}

OutputSync::~OutputSync() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void OutputSync::written() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
    }
    wake_.notify_one();
}

void OutputSync::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return pending_ || ending_; });
        // Testing pending_, not ending_, lets a write flagged before the destructor get its sync
        // before the thread ends.
        if (!pending_) return;
        // Cleared before the sync, so a write that comes during it sets the flag again and gets
        // another pass.
        pending_ = false;
        lock.unlock();
        sync_();
        lock.lock();
    }
}

}  // namespace redivu::probe
