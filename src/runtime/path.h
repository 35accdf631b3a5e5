#pragma once
// Predefined paths: point lists in room pixels, straight or smoothed, open or
// closed. A path is sampled by its position 0..1 along its length.

#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct PathPoint {
    double x = 0, y = 0;
};

class Path {
  public:
    Path(std::string name, std::vector<PathPoint> points, bool smooth, bool closed = false);

    const std::string& name() const { return name_; }
    double length() const { return length_; }
    bool closed() const { return closed_; }
    // Position at `t` in [0, 1] (clamped), evenly spaced by distance.
    PathPoint at(double t) const;
    PathPoint start() const { return at(0); }
    PathPoint end() const { return at(1); }

  private:
    std::string name_;
    bool closed_;
    std::vector<PathPoint> samples_; // the curve as a polyline
    std::vector<double> cumulative_; // distance from the start to each sample
    double length_ = 0;
};

enum class PathEnd { Stop, Restart, Continue, Reverse };

class PathTable {
  public:
    void add(Path path);
    const Path& get(std::string_view name) const; // throws std::out_of_range
    const std::vector<Path>& all() const { return paths_; }

  private:
    std::vector<Path> paths_;
};

PathTable& paths();

} // namespace rt
