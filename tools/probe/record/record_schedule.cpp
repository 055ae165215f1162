/*
 * Compares the times the caller passes in with fixed deadlines; nothing here waits or reads the
 * clock. take() first moves next_ past the missed deadlines, then measures the row it keeps, so
 * next_ always equals rows_ + missed_rows_.
 */
#include "tools/probe/record/record_schedule.h"

#include <algorithm>

namespace redivu::probe {
namespace {

constexpr std::chrono::nanoseconds kLongestLateThreshold = std::chrono::milliseconds(1);
constexpr int kLateThresholdDivisor = 10;

}  // namespace

RecordSchedule::RecordSchedule(Clock::time_point start, std::chrono::nanoseconds interval, std::int64_t due_rows)
    : start_(start),
      interval_(interval),
      late_threshold_(std::min(interval / kLateThresholdDivisor, kLongestLateThreshold)),
      due_rows_(due_rows) {}

bool RecordSchedule::take(Clock::time_point now) {
    const std::chrono::nanoseconds since_start = now - start_;
    if (since_start - next_ * interval_ > interval_) {
        // The deadlines j with since_start - j × interval > interval are missed;
        // the first kept is the least j with j ≥ since_start / interval - 1.
        const std::int64_t first_kept = (since_start - std::chrono::nanoseconds(1)) / interval_;
        // Deadlines past the last due row do not count as missed.
        const std::int64_t last_missed = due_rows_ != 0 ? std::min(first_kept, due_rows_) : first_kept;
        missed_rows_ += last_missed - next_;
        next_ = last_missed;
        if (finished()) return false;
    }
    lateness_ = since_start - next_ * interval_;
    ++next_;
    ++rows_;
    if (lateness_ > late_threshold_) ++late_rows_;
    largest_lateness_ = std::max(largest_lateness_, lateness_);
    return true;
}

}  // namespace redivu::probe
