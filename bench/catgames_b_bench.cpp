// Frame costs of butterfly touch and the laser dot in play: the software
// renderer drawing each room with its prey in the air. The budget is 5 ms a
// frame, a sixth of the 33 ms a frame lasts at 30 frames per second.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/mixer.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace {

// Plays the room for a while with paws resting on the floor, so that the
// butterflies are up, dots are caught and flashes fade, then times each frame:
// the game's events and the drawing, as a real frame has both.
void BM_CatGameInPlay(benchmark::State& state) {
    bench::BenchGame g("catgames-b");
    rt::SoftwareCanvas sc;
    rt::World& w = g.world();
    g.def.directStart(w);
    w.start(static_cast<int>(state.range(0)));
    const double paws[][2] = {{300, 300}, {512, 384}, {724, 450}};
    for (int p = 0; p < 3; ++p) w.input().queue({rt::RawEvent::Down, p, paws[p][0], paws[p][1]});
    for (int i = 0; i < 400; ++i) w.runFrame();
    w.runFrame(sc.canvas()); // loads the art once
    for (auto _ : state) {
        w.runFrame(sc.canvas());
        sc.finish();
    }
    state.SetLabel(w.roomDef().name + ", " + std::to_string(w.instanceCount()) + " instances");
}
BENCHMARK(BM_CatGameInPlay)
    ->Arg(game::rmGame2)
    ->Arg(game::rmGame3)
    ->Arg(game::rmGame3big)
    ->Unit(benchmark::kMillisecond);

} // namespace
