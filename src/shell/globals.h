#pragma once
// The game's global variables: numbers that outlive a room, none of them saved.

#include <functional>

#include "runtime/game_state.h"
#include "runtime/settings.h"
#include "runtime/world.h"

namespace game {

struct Globals : rt::GameState {
    double playtime = 0;       // 1, 2 or 3: games of 2, 5 or 10 minutes
    double current_score = 0;  // mouse chase
    double current_score2 = 0; // butterfly touch
    double current_score3 = 0; // laser dot
    double speedo = 0;         // speed of each new mouse
    double mouseblack = 0;     // 1 black mice, 0 grey mice
    double lives = 0;          // butterfly lives
    double players = 0;        // party player count
    double p1score = 0, p2score = 0, p3score = 0, p4score = 0;
    double gnomeplay = 0;
    double rate = 0;   // 1 when the rating prompt is due in this launch
    double rating = 0; // the launch counter as start-up left it

    rt::Settings settings;

    void forEachGlobal(const std::function<void(const char*, double)>& f) const override {
        f("playtime", playtime);
        f("current_score", current_score);
        f("current_score2", current_score2);
        f("current_score3", current_score3);
        f("speedo", speedo);
        f("mouseblack", mouseblack);
        f("lives", lives);
        f("players", players);
        f("p1score", p1score);
        f("p2score", p2score);
        f("p3score", p3score);
        f("p4score", p4score);
        f("gnomeplay", gnomeplay);
        f("rate", rate);
        f("rating", rating);
    }
};

inline Globals& G(rt::World& world) {
    return world.state<Globals>();
}
inline const Globals& G(const rt::World& world) {
    return world.state<Globals>();
}
inline Globals& G(const rt::Instance& in) {
    return G(in.world());
}

} // namespace game
