// The schedule `record` keeps: row i is due at start + i × interval on the
// monotonic clock, whenever the rows before it were read, so the error of a
// row never grows with i. A row read after its deadline is late (by more than
// a tenth of the interval, at most 1 ms); a deadline passed by more than one
// interval is missed: skipped, counted, never made up by a burst of rows.
#pragma once

#include <chrono>
#include <cstdint>

namespace redivu::probe {

class RecordSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // `due_rows` 0: no end.
    RecordSchedule(Clock::time_point start, std::chrono::nanoseconds interval, std::int64_t due_rows);

    // Every due row was read or missed.
    bool finished() const { return due_rows_ != 0 && next_ >= due_rows_; }

    Clock::time_point next_deadline() const { return start_ + next_ * interval_; }

    // At `now`, not before next_deadline(): skips the deadlines passed by more
    // than one interval, counting them missed, and takes the row due at the
    // first of the others. False when the skipped deadlines were the last due.
    bool take(Clock::time_point now);

    // Of the last row taken: its deadline's index and how late it was.
    std::int64_t row_index() const { return next_ - 1; }
    std::chrono::nanoseconds lateness() const { return lateness_; }

    std::int64_t rows() const { return rows_; }
    std::int64_t late_rows() const { return late_rows_; }
    std::int64_t missed_rows() const { return missed_rows_; }
    std::chrono::nanoseconds largest_lateness() const { return largest_lateness_; }
    std::chrono::nanoseconds late_threshold() const { return late_threshold_; }

private:
    Clock::time_point start_;
    std::chrono::nanoseconds interval_;
    std::chrono::nanoseconds late_threshold_;
    std::int64_t due_rows_;
    std::int64_t next_ = 0;
    std::int64_t rows_ = 0;
    std::int64_t late_rows_ = 0;
    std::int64_t missed_rows_ = 0;
    std::chrono::nanoseconds lateness_{0};
    std::chrono::nanoseconds largest_lateness_{0};
};

}  // namespace redivu::probe
