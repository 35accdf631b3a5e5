#pragma once
// What every benchmark needs: the real game in a session of its own, with a
// save folder that is not the player's.

#include <filesystem>
#include <string>

#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/settings.h"
#include "runtime/world.h"

namespace bench {

inline std::string saveDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("pawplay-bench-" + name);
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct BenchGame {
    explicit BenchGame(const std::string& name = "main")
        : session(def, saveDir(name), 1, {}, nullptr) {}
    rt::World& world() { return session.world(); }
    rt::GameDefinition def = game::pawplay();
    rt::Session session;
};

// The stress scenes' two pictures: a 16 px ball and a 100 px wall block.
inline void addBenchSprites() {
    if (rt::sprites().find("sprBenchBall")) return;
    rt::sprites().add(rt::SpriteDef{"sprBenchBall", 1, 16, 16});
    rt::sprites().add(rt::SpriteDef{"sprBenchWall", 1, 100, 100, rt::SpriteDef::TopLeft});
}

// Four thick walls of kind Wall (a 100 px block, top-left origin) just
// outside the canvas, closing the bouncers' room as the game's play areas are.
template <class Wall> void addBoundaryWalls(rt::World& w) {
    auto wall = [&](double x, double y, double wd, double ht) {
        auto& o = w.create<Wall>(x, y);
        o.xscale = wd / 100;
        o.yscale = ht / 100;
    };
    wall(-200, -200, 1424, 200);
    wall(-200, 768, 1424, 200);
    wall(-200, 0, 200, 768);
    wall(1024, 0, 200, 768);
}

// n instances of kind T at random places inside the walls, moving in random
// directions at up to `fastest` pixels a frame.
template <class T> void scatter(rt::World& w, int n, double fastest) {
    for (int i = 0; i < n; ++i)
        w.create<T>(w.random().real(20, 1004), w.random().real(20, 748))
            .setMotion(w.random().real(0, 360), w.random().real(2, fastest));
}

} // namespace bench
