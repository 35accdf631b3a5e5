#include "runtime/random.h"

#include <cmath>

namespace rt {
namespace {
__extension__ typedef unsigned __int128 Wide; // both compilers have it; pedantic C++ does not

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

void Random::seed_all(std::uint64_t seed) {
    start_ = seed;
    reseeds_ = 0;
    engine_.seed(splitmix(seed));
}

// The standard distributions leave their algorithms to each C++ library, and
// the browser's library picks other numbers from the same engine than the
// desktop's. These are the desktop library's algorithms (GCC's) written out,
// so that a seed plays the same game everywhere and recorded runs replay.

double Random::real(double lo, double hi) {
    if (!(hi > lo)) return lo;
    // One 64-bit draw scaled into [0, 1), never reaching 1.
    double unit = static_cast<double>(engine_()) / 18446744073709551616.0;
    if (unit >= 1) unit = std::nextafter(1.0, 0.0);
    return unit * (hi - lo) + lo;
}

int Random::integer(int lo, int hi) {
    if (hi <= lo) return lo;
    // Lemire's multiply-and-reject: the high half of draw × range, drawing
    // again while the low half falls in the biased sliver.
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    Wide product = static_cast<Wide>(engine_()) * range;
    auto low = static_cast<std::uint64_t>(product);
    if (low < range) {
        const std::uint64_t threshold = -range % range;
        while (low < threshold) {
            product = static_cast<Wide>(engine_()) * range;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) +
                            static_cast<std::int64_t>(product >> 64));
}

void Random::reseed() {
    engine_.seed(splitmix(start_ ^ splitmix(++reseeds_)));
}

} // namespace rt
