#pragma once
// The time a fast run's frames take, for the browser's figures against the
// native program's: only the frames from a given one on, in all and by
// stretches of kStretch frames counted from the run's first frame. A run is
// timed in laps (from one reading of the clock to the next); a lap lies in
// one stretch when the clock is read at least at every stretch's border.
// A stretch that the rest of the machine disturbed in one run is quicker in
// another: the measure takes each stretch's least over several runs. A
// stretch is long (8 to 16 ms of a light room's frames) against the page's
// clock, which counts in steps of a tenth of a millisecond: the least of a
// few short stretches would be that of their clock's errors.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace rt {

class LogicTimes {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr long kStretch = 16384;

    explicit LogicTimes(long from = 0) : from_(from) {}
    long from() const { return from_; }

    // A lap starts: `frames` frames are done by `t`.
    void start(long frames, Clock::time_point t) {
        lapFrames_ = frames;
        lapStart_ = t;
        started_ = true;
    }
    // The lap ends with `frames` frames done at `t`, and the next one starts
    // (the first call only starts one).
    void lap(long frames, Clock::time_point t) {
        const long n = frames - lapFrames_;
        if (started_ && lapFrames_ >= from_ && n > 0) {
            const double ms = std::chrono::duration<double, std::milli>(t - lapStart_).count();
            ms_ += ms;
            frames_ += n;
            const auto k = static_cast<std::size_t>(lapFrames_ / kStretch);
            if (stretches_.size() <= k) stretches_.resize(k + 1);
            stretches_[k].ms += ms;
            stretches_[k].frames += n;
        }
        start(frames, t);
    }

    double ms() const { return ms_; }
    long frames() const { return frames_; }
    // "K:MS:N" for each stretch K with frames timed, by spaces.
    std::string stretches() const {
        std::string out;
        for (std::size_t k = 0; k < stretches_.size(); ++k) {
            if (stretches_[k].frames == 0) continue;
            if (!out.empty()) out += ' ';
            char buf[64];
            std::snprintf(buf, sizeof buf, "%zu:%.4f:%ld", k, stretches_[k].ms,
                          stretches_[k].frames);
            out += buf;
        }
        return out;
    }

  private:
    struct Stretch {
        double ms = 0;
        long frames = 0;
    };
    long from_;
    bool started_ = false;
    long lapFrames_ = 0;
    Clock::time_point lapStart_{};
    double ms_ = 0;
    long frames_ = 0;
    std::vector<Stretch> stretches_;
};

} // namespace rt
