// The party games in play: the football room with four cats, the ball and
// both star chains of a win, drawn with the software renderer (budget 5 ms a
// frame), and its logic with the physics alone (at least 20,000 frames a
// second); whack-the-gnome's logic beside it.

#include <benchmark/benchmark.h>

#include <random>

#include "bench_support.h"
#include "party/football.h"
#include "party/match_result.h"
#include "pawplay.h"
#include "runtime/physics.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/rooms.h"

namespace {

// Four players pressing and letting go at random.
struct Mash {
    std::mt19937 rng{3};
    bool held[4] = {};
    void keys(rt::World& w) {
        std::uniform_real_distribution<double> chance(0, 1);
        for (int k = 0; k < 4; ++k)
            if (chance(rng) < 0.06) {
                held[k] = !held[k];
                w.input().queue({held[k] ? rt::RawEvent::KeyDown : rt::RawEvent::KeyUp, k, 0, 0});
            }
    }
};

// A four-player match whose clock is at its last seconds, with red ahead:
// the whistle comes at once, and the win's two star chains run.
void towardsAWin(rt::World& w) {
    game::G(w).players = 4;
    w.start(game::rmFootball);
    for (int i = 0; i < 40; ++i) w.runFrame();
    for (auto* c : w.all<game::objFPcontrol>()) c->minutes = 0, c->seconds = 1.5;
    game::G(w).p1score = 2;
    for (int i = 0; i < 60; ++i) w.runFrame();
}

void BM_FootballFrameWithStars(benchmark::State& state) {
    bench::BenchGame g("party");
    rt::SoftwareCanvas sc;
    rt::World& w = g.world();
    towardsAWin(w);
    sc.canvas().preloadAll([](const rt::Sprite&) { return true; });
    Mash mash;
    int stars = 0;
    for (auto _ : state) {
        mash.keys(w);
        w.runFrame(sc.canvas());
        sc.finish();
        stars = std::max(stars, w.count<game::objWinnerStar>());
    }
    state.counters["stars"] = stars;
    state.counters["instances"] = w.instanceCount();
}
BENCHMARK(BM_FootballFrameWithStars)->Unit(benchmark::kMillisecond);

void BM_FootballLogic(benchmark::State& state) {
    bench::BenchGame g("party-logic");
    rt::World& w = g.world();
    towardsAWin(w);
    Mash mash;
    for (auto _ : state) {
        mash.keys(w);
        w.runFrame();
    }
    state.counters["bodies"] = w.physics() ? w.physics()->bodyCount() : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FootballLogic);

void BM_WhackLogic(benchmark::State& state) {
    bench::BenchGame g("party-whack");
    rt::World& w = g.world();
    game::G(w).players = 4;
    w.start(game::rmHandGrab);
    Mash mash;
    long frames = 0;
    for (auto _ : state) {
        if (++frames % 3000 == 0) w.start(game::rmHandGrab);
        mash.keys(w);
        w.runFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WhackLogic);

} // namespace
