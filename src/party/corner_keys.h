#pragma once
// The party games' seats: each player holds one screen corner as a key. The
// corner buttons show when a key is held; the readouts show the scores,
// turned for the players at the far side of the tablet.

#include "runtime/input.h"
#include "runtime/instance.h"
#include "shell/globals.h"

namespace game {

// One row per seat. Players 1 and 4 sit at the near (bottom) edge, 2 and 3
// at the far edge.
struct SeatRow {
    const char* button;
    const char* readout;
    rt::Key key;
    rt::Rect square; // the key's square on the canvas
    const char* sprite;
    const char* footballSprite; // players 3 and 4 wear their team's look in football
    int fewestPlayers;          // the seat plays when `players` is at least this (1 and 2 always)
    double Globals::*score;
    rt::Color colour;
};
inline constexpr SeatRow kSeats[] = {
    {"butPlayer1",
     "objP1Score",
     rt::Key::U,
     {0, 528, 240, 768},
     "sprPlayer1",
     nullptr,
     0,
     &Globals::p1score,
     {255, 0, 0}},
    {"butPlayer2",
     "objP2Score",
     rt::Key::I,
     {784, 0, 1024, 240},
     "sprPlayer2",
     nullptr,
     0,
     &Globals::p2score,
     {0, 0, 255}},
    {"butPlayer3",
     "objP3Score",
     rt::Key::O,
     {0, 0, 240, 240},
     "sprPlayer3",
     "sprPlayer3F",
     4,
     &Globals::p3score,
     {255, 255, 0}},
    {"butPlayer4",
     "objP4Score",
     rt::Key::P,
     {784, 528, 1024, 768},
     "sprPlayer4",
     "sprPlayer4F",
     3,
     &Globals::p4score,
     {0, 128, 0}},
};

// Whether seat N plays with this many players.
inline bool seatPlays(int seat, double players) {
    return players >= kSeats[seat].fewestPlayers;
}

// The corner button of a seat: frame 1 while its key is held. Player 1's
// button registers all four corner keys.
template <int N> struct CornerButton : rt::Instance {
    static constexpr const char* kName = kSeats[N].button;
    CornerButton() { setSprite(kSeats[N].sprite); }
    void onCreate() override;
    void onStep() override;
};
using butPlayer1 = CornerButton<0>;
using butPlayer2 = CornerButton<1>;
using butPlayer3 = CornerButton<2>;
using butPlayer4 = CornerButton<3>;

// A score readout: upright with `type` 0, turned for the far side with 1.
template <int N> struct PlayerScore : rt::Instance {
    static constexpr const char* kName = kSeats[N].readout;
    double type = 0;
    PlayerScore() { depth = -100; }
    void onCreate() override;
    void onDraw() override;
};
using objP1Score = PlayerScore<0>;
using objP2Score = PlayerScore<1>;
using objP3Score = PlayerScore<2>;
using objP4Score = PlayerScore<3>;

} // namespace game
