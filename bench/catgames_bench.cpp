// The mouse chase as the headless mode runs it: a whole ten-minute game under
// a restless cat's paws, up to its results table, must simulate in a second.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <random>

#include "bench_support.h"
#include "catgames/results.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/rooms.h"

namespace {

// Five paws that land, slide and lift at random, repeatably.
class Paws {
  public:
    explicit Paws(unsigned seed) : rng_(seed) {}
    void move(rt::Input& in) {
        std::uniform_real_distribution<double> chance(0, 1), x(0, 1024), y(0, 768), slide(-30, 30);
        for (int p = 0; p < 5; ++p) {
            Paw& paw = paws_[static_cast<std::size_t>(p)];
            if (!paw.down) {
                if (chance(rng_) < 0.04) {
                    paw = {true, x(rng_), y(rng_)};
                    in.queue({rt::RawEvent::Down, p, paw.x, paw.y});
                }
            } else if (chance(rng_) < 0.08) {
                paw.down = false;
                in.queue({rt::RawEvent::Up, p, 0, 0});
            } else if (chance(rng_) < 0.5) {
                paw.x += slide(rng_);
                paw.y += slide(rng_);
                in.queue({rt::RawEvent::Move, p, paw.x, paw.y});
            }
        }
    }

  private:
    struct Paw {
        bool down = false;
        double x = 0, y = 0;
    };
    std::array<Paw, 5> paws_{};
    std::mt19937 rng_;
};

constexpr int kTenMinutes = 10 * 60 * 30; // frames at 30 per second

void BM_MouseChaseTenMinutes(benchmark::State& state) {
    bench::BenchGame g("catgames");
    rt::World& w = g.world();
    game::G(w).playtime = 3; // ten minutes
    double catches = 0;
    int peak = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        Paws paws(seed++);
        w.start(game::rmGame1);
        for (int f = 0; f < kTenMinutes; ++f) {
            paws.move(w.input());
            w.runFrame();
            peak = std::max(peak, w.instanceCount());
        }
        if (!w.exists<game::objTable>()) state.SkipWithError("the game did not end");
        catches += game::G(w).current_score / 10;
        w.input().reset();
    }
    state.counters["catches"] =
        benchmark::Counter(catches / static_cast<double>(state.iterations()));
    state.counters["peak_instances"] = peak;
    state.SetItemsProcessed(state.iterations() * kTenMinutes);
}
BENCHMARK(BM_MouseChaseTenMinutes)->Unit(benchmark::kMillisecond);

// Headless logic of each cat-game room: a two-minute round under the paws
// and half a minute of its results table, as frames a second (items/s).
void BM_CatRoomLogic(benchmark::State& state) {
    bench::BenchGame g("catrooms");
    rt::World& w = g.world();
    g.def.directStart(w);
    game::G(w).playtime = 1;
    const auto room = static_cast<int>(state.range(0));
    constexpr int kCycle = (120 + 30) * 30;
    Paws paws(7);
    int f = 0;
    w.start(room);
    for (auto _ : state) {
        paws.move(w.input());
        w.runFrame();
        if (++f == kCycle) {
            state.PauseTiming();
            f = 0;
            w.input().reset();
            w.start(room);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(w.roomDef().name);
}
BENCHMARK(BM_CatRoomLogic)
    ->Arg(game::rmGame1)
    ->Arg(game::rmGame2)
    ->Arg(game::rmGame3)
    ->Arg(game::rmGame3big);

} // namespace
