// Frame costs: the select screen's logic, a stress room of bouncing
// instances, and the software renderer drawing each room.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "content/rooms.h"
#include "runtime/engine.h"
#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/game.h"

namespace {

std::string benchSaveDir() {
    const auto dir = std::filesystem::temp_directory_path() / "pawplay-bench";
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct Session {
    rt::GameDefinition def = game::pawplay();
    rt::Session session{def, benchSaveDir(), 1, rt::Settings{}, nullptr};
};

void roomLogic(benchmark::State& state, game::RoomId room) {
    Session s;
    s.session.world().start(room);
    for (auto _ : state) s.session.world().runFrame();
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
    Session s;
    if (!rt::sprites().find("sprBenchBall")) {
        rt::sprites().add(rt::SpriteDef{"sprBenchBall", 1, 16, 16});
        rt::sprites().add(rt::SpriteDef{"sprBenchWall", 1, 100, 100, rt::SpriteDef::TopLeft});
    }
    rt::World& w = s.session.world();
    // A quiet room (nothing in it leaves by itself), closed by four thick walls
    // just outside the canvas as the game's play areas are.
    w.start(game::rmGame4Select);
    auto wall = [&](double x, double y, double wd, double ht) {
        auto& o = w.create<BenchWall>(x, y);
        o.xscale = wd / 100;
        o.yscale = ht / 100;
    };
    wall(-200, -200, 1424, 200);
    wall(-200, 768, 1424, 200);
    wall(-200, 0, 200, 768);
    wall(1024, 0, 200, 768);
    for (int i = 0; i < state.range(0); ++i)
        w.create<BenchBall>(w.random().real(20, 1004), w.random().real(20, 748))
            .setMotion(w.random().real(0, 360), w.random().real(2, 20));
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StressBouncers)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Complexity();

void BM_RenderRoom(benchmark::State& state) {
    Session s;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        rt::SdlCanvas canvas(renderer);
        rt::World& w = s.session.world();
        w.start(static_cast<int>(state.range(0)));
        w.runFrame();
        w.draw(canvas); // loads the art once
        for (auto _ : state) {
            w.draw(canvas);
            SDL_RenderPresent(renderer);
        }
        state.SetLabel(w.roomDef().name);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_RenderRoom)->DenseRange(0, game::kRoomCount - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
