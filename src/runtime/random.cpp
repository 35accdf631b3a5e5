#include "runtime/random.h"

namespace rt {
namespace {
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

double Random::real(double lo, double hi) {
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<double>(lo, hi)(engine_);
}

int Random::integer(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
}

void Random::reseed() {
    engine_.seed(splitmix(start_ ^ splitmix(++reseeds_)));
}

} // namespace rt
