// The drawing of BM_StressBouncers' scene, as the benchmarks of other engines
// in bench/peers draw it: N bouncers, each a 16 x 16 picture (the star at 0.4)
// spinning a few degrees a frame, drawn by the software canvas. Only the
// drawing and its present are timed; the frame's logic runs between them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_support.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/settings.h"
#include "runtime/world.h"

namespace {

struct PeerWall : rt::Instance {
    PeerWall() {
        setSprite("sprPeerWall");
        setSolid(true);
        visible = false;
    }
};

struct PeerBall : rt::Instance {
    PeerBall() {
        setSprite("sprStar");
        xscale = yscale = 0.4; // 40 x 40 drawn as 16 x 16, and so its box
        reactTo<PeerWall>();
    }
    void onStep() override {
        angle = std::fmod(angle + spin, 360.0);
        if (angle < 0) angle += 360;
    }
    void onCollision(rt::Instance&) override { world().bounceSolid(*this); }
    double spin = 0; // degrees a frame
};

// A game of one room without a backdrop: the peers clear the canvas to a
// colour and draw nothing else.
rt::GameDefinition peersGame() {
    rt::GameDefinition def;
    def.name = "pawplay-peers";
    def.registerContent = [] {
        game::registerContent();
        if (!rt::sprites().find("sprPeerWall"))
            rt::sprites().add(rt::SpriteDef{"sprPeerWall", 1, 100, 100, rt::SpriteDef::TopLeft});
    };
    def.rooms = [] {
        rt::RoomDef r;
        r.name = "rmPeerBouncers";
        r.background = {40, 60, 90};
        return std::vector<rt::RoomDef>{r};
    };
    return def;
}

void BM_RenderBouncers(benchmark::State& state) {
    const rt::GameDefinition def = peersGame();
    rt::Session session(def, bench::saveDir("peers"), 1, {}, nullptr);
    rt::World& w = session.world();
    w.start(0);
    bench::addBoundaryWalls<PeerWall>(w);
    for (int i = 0; i < state.range(0); ++i) {
        auto& b = w.create<PeerBall>(w.random().real(20, 1004), w.random().real(20, 748));
        b.setMotion(w.random().real(0, 360), w.random().real(2, 20));
        b.angle = w.random().real(0, 360);
        b.spin = w.random().real(-6, 6);
    }
    rt::SoftwareCanvas sc;
    w.runFrame(sc.canvas()); // loads the art once
    sc.finish();
    for (auto _ : state) {
        state.PauseTiming();
        w.step();
        state.ResumeTiming();
        w.draw(sc.canvas());
        sc.finish();
        state.PauseTiming();
        w.endFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderBouncers)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
