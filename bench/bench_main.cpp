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
    bench::addBenchSprites();
    rt::World& w = g.world();
    // A quiet room (nothing in it leaves by itself), closed by four thick walls
    // just outside the canvas as the game's play areas are.
    w.start(game::rmGame4Select);
    bench::addBoundaryWalls<BenchWall>(w);
    bench::scatter<BenchBall>(w, static_cast<int>(state.range(0)), 20);
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StressBouncers)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Complexity();

// Bouncers that also meet each other: every pair whose boxes overlap has an
// event, which turns both round. 16 px boxes spread over the canvas, so each
// meets a few others a frame.
struct BenchFlock : rt::Instance {
    BenchFlock() {
        setSprite("sprBenchBall");
        reactTo<BenchWall>();
        reactTo<BenchFlock>();
    }
    void onCollision(rt::Instance& other) override {
        if (other.solid())
            world().bounceSolid(*this);
        else
            ++meetings;
    }
    static inline long meetings = 0;
};

void BM_SelfReacting(benchmark::State& state) {
    bench::BenchGame g;
    bench::addBenchSprites();
    rt::World& w = g.world();
    w.start(game::rmGame4Select);
    bench::addBoundaryWalls<BenchWall>(w);
    bench::scatter<BenchFlock>(w, static_cast<int>(state.range(0)), 8);
    BenchFlock::meetings = 0;
    for (auto _ : state) w.runFrame();
    state.counters["meetings/frame"] =
        benchmark::Counter(double(BenchFlock::meetings) / double(state.iterations()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelfReacting)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

// 1000 bouncers in a room whose border is built of small bricks (16 px, a
// band of 1000 just outside the canvas) instead of four big walls: with the
// broad phase each bouncer tests the bricks near it, not all of them. With a
// second argument of 0 the bricks are mere pictures that nothing meets: the
// same instances without collision work, which tells what the grid costs.
struct BenchBrick : rt::Instance {
    BenchBrick() { setSprite("sprBenchWall"); }
};
void BM_BouncersAmongWalls(benchmark::State& state) {
    bench::BenchGame g;
    bench::addBenchSprites();
    rt::World& w = g.world();
    w.start(game::rmGame4Select);
    bench::addBoundaryWalls<BenchWall>(w);
    const int bricks = static_cast<int>(state.range(0));
    int laid = 0;
    // Rings of bricks round the canvas, from the inside out.
    for (int ring = 0; laid < bricks; ++ring) {
        const int cols = 64 + 2 * (ring + 1), rows = 48 + 2 * (ring + 1);
        const double left = -16.0 * (ring + 1), top = -16.0 * (ring + 1);
        for (int i = 0; i < cols * rows && laid < bricks; ++i) {
            const int cx = i % cols, cy = i / cols;
            if (cx != 0 && cx != cols - 1 && cy != 0 && cy != rows - 1) continue;
            const double bx = left + 16.0 * cx, by = top + 16.0 * cy;
            rt::Instance& b = state.range(1)
                                  ? static_cast<rt::Instance&>(w.create<BenchWall>(bx, by))
                                  : w.create<BenchBrick>(bx, by);
            b.xscale = b.yscale = 0.16;
            ++laid;
        }
    }
    bench::scatter<BenchBall>(w, 1000, 20);
    for (auto _ : state) w.runFrame();
    state.SetLabel(state.range(1)
                       ? std::to_string(bricks + 4) + " walls"
                       : "4 walls, " + std::to_string(bricks) + " bricks that nothing meets");
}
BENCHMARK(BM_BouncersAmongWalls)->Args({0, 1})->Args({1000, 1})->Args({1000, 0});

// A crowd of one kind that reacts to its own kind and moves in its handler:
// each one that meets another steps a pixel aside, one way then the other,
// so every event moves something and the crowd stays where it is. Packed:
// the crowd stands in a square eight boxes wide whatever its number, so the
// meetings grow with the square of the crowd; the figure to watch is the
// time a meeting takes.
struct BenchCrowd : rt::Instance {
    BenchCrowd() {
        setSprite("sprBenchBall");
        reactTo<BenchWall>();
        reactTo<BenchCrowd>();
    }
    void onCollision(rt::Instance& other) override {
        if (other.solid()) {
            world().bounceSolid(*this);
            return;
        }
        ++meetings;
        x += flip ? 1 : -1;
        flip = !flip;
    }
    bool flip = false;
    static inline long meetings = 0;
};

void BM_PackedCrowd(benchmark::State& state) {
    bench::BenchGame g;
    bench::addBenchSprites();
    rt::World& w = g.world();
    w.start(game::rmGame4Select);
    bench::addBoundaryWalls<BenchWall>(w);
    const double side = 128;
    for (int i = 0; i < state.range(0); ++i)
        w.create<BenchCrowd>(512 + w.random().real(-side, side) / 2,
                             384 + w.random().real(-side, side) / 2);
    BenchCrowd::meetings = 0;
    for (auto _ : state) w.runFrame();
    state.counters["meetings/frame"] =
        benchmark::Counter(double(BenchCrowd::meetings) / double(state.iterations()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PackedCrowd)->Arg(200)->Arg(400)->Arg(800)->Complexity();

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
