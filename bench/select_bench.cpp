// The select screen with all its life: the logic alone, and the software
// renderer drawing a busy moment (mice, butterflies, the cool cat, the
// roaming mouse and the rating prompt all on screen).

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/rooms.h"
#include "shell/select_life.h"

namespace {

struct BusySelectScreen {
    bench::BenchGame game{"select"};

    BusySelectScreen() {
        rt::World& w = game.world();
        game::G(w).rate = 1; // a due launch: the prompt travels too
        w.start(game::rmSelect);
        if (auto* cat = w.first<game::objCoolCat>()) cat->type = 0;
        // Past the cat's longest wait and the third mouse of a group.
        for (int i = 0; i < 400; ++i) w.runFrame();
    }
};

void BM_SelectScreenLifeLogic(benchmark::State& state) {
    BusySelectScreen s;
    rt::World& w = s.game.world();
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations());
    state.counters["instances"] = w.instanceCount();
}
BENCHMARK(BM_SelectScreenLifeLogic);

void BM_SelectScreenLifeRender(benchmark::State& state) {
    BusySelectScreen s;
    rt::SoftwareCanvas sc;
    rt::World& w = s.game.world();
    w.draw(sc.canvas()); // loads the art once
    for (auto _ : state) {
        w.step();
        w.draw(sc.canvas());
        w.endFrame();
        sc.finish();
    }
}
BENCHMARK(BM_SelectScreenLifeRender)->Unit(benchmark::kMillisecond);

} // namespace
