#pragma once
// Players for whole football matches: the ball-chasers, who read where their
// cat and the ball stand and press or hold their key to turn towards the ball
// and run at it, and the mashers, who toggle their keys at random. And what
// a match shows: its goals, and how often the ball was under a corner key.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "party/football.h"
#include "party/party_support.h"
#include "runtime/physics.h"

namespace testing_support {

// The key squares of the four seats, as the party games lay them out:
// (x, y, width, height) (0, 528, 240, 240), (784, 0, 240, 240),
// (0, 0, 240, 240) and (784, 528, 240, 240).
inline bool underACornerKey(double x, double y) {
    const bool leftKeys = x<240, rightKeys = x> 784;
    const bool topKeys = y<240, bottomKeys = y> 528;
    return (leftKeys || rightKeys) && (topKeys || bottomKeys);
}

struct MatchFigures {
    int goals = 0;
    long frames = 0;   // sampled in play, kick-off to whistle
    long underKey = 0; // of those, with the ball's centre in a key square
    double share() const { return frames ? double(underKey) / double(frames) : 0; }
};

// Cat N (0 to 3) of the match and its player's key: U, I, O, P.
struct Seat {
    rt::Instance* cat;
    rt::Key key;
    bool held = false;
};

// The angle in degrees, 0 to 180, between where the cat faces and the ball.
inline double offAim(Game& game, const rt::Instance& cat, const rt::Instance& ball) {
    const rt::Vec2 f = game.world().physics()->facing(cat.body);
    const double dx = ball.x - cat.x, dy = ball.y - cat.y;
    const double d = std::hypot(dx, dy);
    if (d < 1) return 0;
    const double c = std::clamp((f.x * dx + f.y * dy) / d, -1.0, 1.0);
    return std::acos(c) * 180 / std::numbers::pi;
}

enum class Players { ChaseTheBall, MashTheKeys };

// Plays one whole match of four players (or two) to its result.
inline MatchFigures playMatch(Game& game, int players, Players who, unsigned seed) {
    startParty(game, game::rmFootball, players);
    game.step(1);
    rt::World& w = game.world();
    std::vector<Seat> seats{{w.first<game::objFootball1>(), rt::Key::U},
                            {w.first<game::objFootball2>(), rt::Key::I}};
    if (players == 4) {
        seats.push_back({w.first<game::objFootball3>(), rt::Key::O});
        seats.push_back({w.first<game::objFootball4>(), rt::Key::P});
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> chance(0, 1);
    MatchFigures m;
    constexpr long kKickOff = 30, kWhistle = kKickOff + 118 * 30 + 2;
    for (long f = 1; f < kWhistle + 20; ++f) {
        const auto* ball = w.first<game::objFootballPixel>();
        for (Seat& s : seats) {
            bool want = s.held;
            if (who == Players::MashTheKeys) {
                if (chance(rng) < 0.06) want = !s.held;
            } else {
                // Press once the ball is nearly ahead; hold while it stays
                // roughly ahead; let go to turn again.
                const double off = offAim(game, *s.cat, *ball);
                want = s.held ? off < 50 : off < 12;
            }
            if (want != s.held) key(game, s.key, want);
            s.held = want;
        }
        game.step();
        if (f >= kKickOff && f < kWhistle) {
            ++m.frames;
            m.underKey += underACornerKey(ball->x, ball->y);
        }
    }
    m.goals = static_cast<int>(game.g().p1score + game.g().p2score);
    return m;
}

} // namespace testing_support
