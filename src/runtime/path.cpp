/*
 * The constructor flattens a path once into a polyline with the running distance to each sample.
 * at() only reads these: it scales 0..1 to a distance, finds the piece holding it by binary search
 * and interpolates along it. The table keeps finished paths under unique names; a reference from
 * get() holds only until the next add(), which may move the vector's elements.
 */
#include "runtime/path.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {
namespace {

// Smooth paths pass near their control points on a uniform Catmull-Rom curve,
// which keeps the shape an artist drew as a point list.
PathPoint catmullRom(const PathPoint& p0, const PathPoint& p1, const PathPoint& p2,
                     const PathPoint& p3, double t) {
    const double t2 = t * t, t3 = t2 * t;
    auto axis = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                      (-a + 3 * b - 3 * c + d) * t3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

constexpr int kStepsPerSegment = 24;

} // namespace

Path::Path(std::string name, std::vector<PathPoint> points, bool smooth, bool closed)
    : name_(std::move(name)), closed_(closed) {
    if (points.empty()) throw std::invalid_argument("path without points: " + name_);
    // Repeating the first point makes the leg back count in the length: a 10 by 10 square measures
    // 40, not 30.
    if (closed && points.size() > 1) points.push_back(points.front());
    if (!smooth || points.size() < 3) {
        samples_ = points;
    } else {
        const int n = static_cast<int>(points.size());
        auto point = [&](int i) {
            if (closed) {
                // The duplicated first point closes the loop; wrap over the originals.
                const int m = n - 1;
                // % keeps the sign of i, hence the added m: with m = 4, i = -1 gives 3.
                return points[((i % m) + m) % m];
            }
            return points[std::clamp(i, 0, n - 1)];
        };
        // Each segment stops short of t = 1, which is the next one's t = 0. Three open points give
        // 2 * 24 + 1 = 49 samples.
        for (int i = 0; i + 1 < n; ++i)
            for (int s = 0; s < kStepsPerSegment; ++s)
                samples_.push_back(catmullRom(point(i - 1), point(i), point(i + 1), point(i + 2),
                                              s / double(kStepsPerSegment)));
        samples_.push_back(points.back());
    }
    cumulative_.resize(samples_.size());
    for (std::size_t i = 1; i < samples_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + std::hypot(samples_[i].x - samples_[i - 1].x,
                                                         samples_[i].y - samples_[i - 1].y);
    length_ = cumulative_.back();
}

PathPoint Path::at(double t) const {
    if (samples_.size() == 1 || length_ <= 0) return samples_.front();
    const double d = std::clamp(t, 0.0, 1.0) * length_;
    // cumulative_ starts at 0, so the first entry beyond d has index 1 or more. With distances 0,
    // 10, 30 and t = 0.5, d is 15, i is 2 and f is 5 / 20 = 0.25.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
    if (it == cumulative_.end()) return samples_.back();
    const std::size_t i = static_cast<std::size_t>(it - cumulative_.begin());
    const double span = cumulative_[i] - cumulative_[i - 1];
    const double f = span > 0 ? (d - cumulative_[i - 1]) / span : 0;
    return {samples_[i - 1].x + (samples_[i].x - samples_[i - 1].x) * f,
            samples_[i - 1].y + (samples_[i].y - samples_[i - 1].y) * f};
}

void PathTable::add(Path path) {
    for (const Path& p : paths_)
        if (p.name() == path.name()) throw std::invalid_argument("path defined twice: " + p.name());
    paths_.push_back(std::move(path));
}

const Path& PathTable::get(std::string_view name) const {
    for (const Path& p : paths_)
        if (p.name() == name) return p;
    throw std::out_of_range("unknown path: " + std::string(name));
}

PathTable& paths() {
    static PathTable table;
    return table;
}

} // namespace rt
