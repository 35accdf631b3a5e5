// The house defence in play: every level's frame with the software renderer
// (budget 5 ms, a sixth of a frame at 30 frames per second) and its logic
// alone (at least 50,000 frames per second), the boss with rockets in flight,
// strikes, its chain of explosions and the balloons of the completion panel.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "bench_support.h"
#include "defence/boss.h"
#include "defence/outcomes.h"
#include "pawplay.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace {

// Paws resting on the road and near the house: mice are caught along the
// way and every rocket is sent back, so strikes and explosions keep coming.
void restPaws(rt::World& w) {
    const double paws[][2] = {{320, 450}, {620, 650}, {860, 300}};
    for (int p = 0; p < 3; ++p) w.input().queue({rt::RawEvent::Down, p, paws[p][0], paws[p][1]});
}

// Starts the level afresh, with paws down, once it has ended or run a while.
struct Level {
    rt::World& w;
    int room;
    long started = -1;
    void keepGoing(long longest) {
        if (w.room() == room && started >= 0 && w.frame() - started < longest) return;
        w.input().reset();
        w.start(room);
        started = w.frame();
        restPaws(w);
    }
};

void BM_DefenceLevelFrame(benchmark::State& state) {
    bench::BenchGame g("defence");
    rt::SoftwareCanvas sc;
    rt::World& w = g.world();
    g.def.directStart(w);
    Level level{w, static_cast<int>(state.range(0))};
    level.keepGoing(0);
    for (int i = 0; i < 200; ++i) w.runFrame();
    w.runFrame(sc.canvas()); // loads the art once
    int peak = 0;
    for (auto _ : state) {
        if (w.room() != level.room || w.frame() - level.started > 1500) {
            state.PauseTiming();
            level.keepGoing(0);
            for (int i = 0; i < 200; ++i) w.runFrame();
            state.ResumeTiming();
        }
        w.runFrame(sc.canvas());
        sc.finish();
        peak = std::max(peak, w.instanceCount());
    }
    state.SetLabel(w.roomDef().name);
    state.counters["peak_instances"] = peak;
}
BENCHMARK(BM_DefenceLevelFrame)
    ->DenseRange(game::rmGame4Select, game::rmGame4lvl5)
    ->Unit(benchmark::kMillisecond);

// The boss from its first rocket to the completion panel and its balloons:
// every frame of the fight, the strikes, the nine explosions and the panel.
void BM_BossFightToTheEnd(benchmark::State& state) {
    bench::BenchGame g("defence-boss");
    rt::SoftwareCanvas sc;
    rt::World& w = g.world();
    g.def.directStart(w);
    w.start(game::rmGame4lvl5);
    // As in the window, every picture is ready before play: the slowest
    // frame is then a frame of the fight, not a first rasterisation.
    sc.canvas().preloadAll([](const rt::Sprite&) { return true; });
    long frames = 0, explosions = 0;
    double worst = 0; // ms, the slowest frame
    for (auto _ : state) {
        state.PauseTiming();
        w.input().reset();
        w.start(game::rmGame4lvl5);
        restPaws(w);
        state.ResumeTiming();
        int after = 0;
        while (after < 200 && w.frame() < 5000) {
            const auto t0 = std::chrono::steady_clock::now();
            w.runFrame(sc.canvas());
            sc.finish();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - t0)
                                        .count());
            ++frames;
            explosions += w.count<game::objSmoke1>();
            if (w.exists<game::objGameComplete>()) ++after;
        }
        if (!w.exists<game::objGameComplete>()) state.SkipWithError("the boss was not beaten");
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["ms_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_ms"] = worst;
    state.counters["blast_frames"] =
        benchmark::Counter(static_cast<double>(explosions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BossFightToTheEnd)->Unit(benchmark::kMillisecond);

// The level logic alone, under restless paws.
void BM_DefenceLogic(benchmark::State& state) {
    bench::BenchGame g("defence-logic");
    rt::World& w = g.world();
    g.def.directStart(w);
    Level level{w, static_cast<int>(state.range(0))};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> chance(0, 1), x(0, 1024), y(0, 768);
    for (auto _ : state) {
        level.keepGoing(3000);
        if (chance(rng) < 0.05) w.input().queue({rt::RawEvent::Down, 3, x(rng), y(rng)});
        if (chance(rng) < 0.05) w.input().queue({rt::RawEvent::Up, 3, 0, 0});
        w.runFrame();
    }
    state.SetLabel(w.roomDef().name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DefenceLogic)->DenseRange(game::rmGame4lvl1, game::rmGame4lvl5);

} // namespace
