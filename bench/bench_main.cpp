// Frame costs: the select screen's logic, a stress room of bouncing
// instances, and the software renderer drawing each room.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench_support.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace {

void roomLogic(benchmark::State& state, game::RoomId room) {
    bench::BenchGame g;
    g.world().start(room);
    for (auto _ : state) g.world().runFrame();
    state.SetItemsProcessed(state.iterations());
}

void BM_SelectScreenLogic(benchmark::State& state) {
    roomLogic(state, game::rmSelect);
}
BENCHMARK(BM_SelectScreenLogic);

struct BenchWall : rt::Instance {
    BenchWall() {
        setSprite("sprBenchWall");
        setSolid(true);
    }
};
struct BenchBall : rt::Instance {
    BenchBall() {
        setSprite("sprBenchBall");
        reactTo<BenchWall>();
    }
    void onCollision(rt::Instance&) override { world().bounceSolid(*this); }
};

void BM_StressBouncers(benchmark::State& state) {
    bench::BenchGame g;
    if (!rt::sprites().find("sprBenchBall")) {
        rt::sprites().add(rt::SpriteDef{"sprBenchBall", 1, 16, 16});
        rt::sprites().add(rt::SpriteDef{"sprBenchWall", 1, 100, 100, rt::SpriteDef::TopLeft});
    }
    rt::World& w = g.world();
    // A quiet room (nothing in it leaves by itself), closed by four thick walls
    // just outside the canvas as the game's play areas are.
    w.start(game::rmGame4Select);
    bench::addBoundaryWalls<BenchWall>(w);
    for (int i = 0; i < state.range(0); ++i)
        w.create<BenchBall>(w.random().real(20, 1004), w.random().real(20, 748))
            .setMotion(w.random().real(0, 360), w.random().real(2, 20));
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StressBouncers)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Complexity();

void BM_RenderRoom(benchmark::State& state) {
    bench::BenchGame g;
    rt::SoftwareCanvas sc;
    rt::World& w = g.world();
    w.start(static_cast<int>(state.range(0)));
    w.runFrame();
    w.draw(sc.canvas()); // loads the art once
    for (auto _ : state) {
        w.draw(sc.canvas());
        sc.finish();
    }
    state.SetLabel(w.roomDef().name);
}
BENCHMARK(BM_RenderRoom)->DenseRange(0, game::kRoomCount - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
