#pragma once
// A restless cat for long runs: five paws that land anywhere on the screen,
// slide about and lift again, at random but repeatably.

#include <algorithm>
#include <array>
#include <random>

#include "catgames/results.h"
#include "support/game_fixture.h"

namespace testing_support {

class MonkeyPaws {
  public:
    explicit MonkeyPaws(unsigned seed) : rng_(seed) {}

    // Queues this frame's paw events; call before each step.
    void move(Game& game) {
        std::uniform_real_distribution<double> chance(0, 1), x(0, 1024), y(0, 768), slide(-30, 30);
        for (int p = 0; p < static_cast<int>(paws_.size()); ++p) {
            Paw& paw = paws_[static_cast<std::size_t>(p)];
            if (!paw.down) {
                if (chance(rng_) < 0.04) {
                    paw = {true, x(rng_), y(rng_)};
                    game.down(p, paw.x, paw.y);
                }
            } else if (chance(rng_) < 0.08) {
                paw.down = false;
                game.up(p);
            } else if (chance(rng_) < 0.5) {
                paw.x = std::clamp(paw.x + slide(rng_), 0.0, 1023.0);
                paw.y = std::clamp(paw.y + slide(rng_), 0.0, 767.0);
                game.move(p, paw.x, paw.y);
            }
        }
    }

    // Lifts every paw, for instance before the room is entered anew.
    void lift(Game& game) {
        for (int p = 0; p < static_cast<int>(paws_.size()); ++p) {
            if (paws_[static_cast<std::size_t>(p)].down) game.up(p);
            paws_[static_cast<std::size_t>(p)].down = false;
        }
    }

  private:
    struct Paw {
        bool down = false;
        double x = 0, y = 0;
    };
    std::array<Paw, 5> paws_{};
    std::mt19937 rng_;
};

// An hour of play at 30 frames per second.
inline constexpr int kHourOfFrames = 108000;

struct MonkeyHour {
    int games = 0;    // results tables that came up
    int leftRoom = 0; // times the paws found a way out of the game room
    int peakInstances = 0;
};

// Runs the game in `room` for an hour of paws. A results table that stands
// for 20 seconds gets a tap on play again, and a game room the paws leave is
// entered again, so the hour is spent playing. `check` runs after every frame.
template <class Table, class Check>
MonkeyHour monkeyHour(Game& game, game::RoomId room, unsigned seed, Check&& check) {
    MonkeyHour run;
    MonkeyPaws paws(seed);
    game.startIn(room);
    int tableFrames = 0;
    auto frame = [&] {
        game.step();
        check();
        run.peakInstances = std::max(run.peakInstances, game.world().instanceCount());
    };
    for (int f = 0; f < kHourOfFrames; ++f) {
        if (game.room() != room) {
            paws.lift(game);
            game.world().goTo(room);
            ++run.leftRoom;
            frame();
            continue;
        }
        if (!game.world().exists<Table>()) {
            tableFrames = 0;
        } else if (tableFrames++ == 0) {
            ++run.games;
        } else if (tableFrames > 600) {
            const game::butPlay* play = game.world().first<game::butPlay>();
            if (play) {
                paws.lift(game);
                game.down(0, play->x, play->y);
                frame();
                game.up(0);
                ++f;
            }
        }
        paws.move(game);
        frame();
    }
    return run;
}

} // namespace testing_support
