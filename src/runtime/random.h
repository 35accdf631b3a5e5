#pragma once
// The game's one random generator. With a fixed start seed every run is
// repeatable, reseeding included: a reseed draws its fresh seed from the
// start seed and the number of reseeds so far.

#include <cstdint>
#include <initializer_list>
#include <random>

namespace rt {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { seed_all(seed); }
    void seed_all(std::uint64_t seed);
    std::uint64_t startSeed() const { return start_; }

    double real(double lo, double hi); // uniform in [lo, hi)
    int integer(int lo, int hi);       // uniform in [lo, hi], both included
    template <class T> T choose(std::initializer_list<T> values) {
        const int i = integer(0, static_cast<int>(values.size()) - 1);
        return *(values.begin() + i);
    }
    void reseed();

  private:
    std::uint64_t start_ = 1;
    std::uint64_t reseeds_ = 0;
    std::mt19937_64 engine_;
};

} // namespace rt
