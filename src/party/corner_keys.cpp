/*
 * Ties each corner seat's row in kSeats to what the room shows: a button that follows its key and
 * a readout that draws its score. N picks the row at compile time. Buttons read the input each
 * step, while readouts read the scores kept in the globals.
 */
#include "party/corner_keys.h"

#include "content/tables.h"
#include "runtime/world.h"
#include "shell/hud.h"
#include "shell/rooms.h"

namespace game {

template <int N> void CornerButton<N>::onCreate() {
    rt::World& w = world();
    if (!seatPlays(N, G(w).players)) {
        destroy();
        return;
    }
    if constexpr (kSeats[N].footballSprite != nullptr)
        if (w.room() == rmFootball) setSprite(kSeats[N].footballSprite);
    imageSpeed = 0;
    imageIndex = 0;
    // Seat 0 asks for no fewest number of players, so its button passes the test above and can
    // register the keys of all four seats.
    if constexpr (N == 0)
        for (const SeatRow& seat : kSeats) w.input().addVirtualKey(seat.key, seat.square);
}

template <int N> void CornerButton<N>::onStep() {
    imageIndex = world().input().keyHeld(kSeats[N].key) ? 1 : 0;
}

template <int N> void PlayerScore<N>::onCreate() {
    // Creating a readout clears its seat's shared score, so one made in mid-match would wipe it.
    G(*this).*kSeats[N].score = 0;
    type = 0;
}

template <int N> void PlayerScore<N>::onDraw() {
    // A frame drawn nowhere, and not traced with its texts, needs no digits.
    if (!world().textSeen()) return;
    drawHudText(world(), fontPaintball, scoreText(G(*this).*kSeats[N].score), x, y,
                kSeats[N].colour, rt::HAlign::Center, rt::VAlign::Top, type == 1);
}

template struct CornerButton<0>;
template struct CornerButton<1>;
template struct CornerButton<2>;
template struct CornerButton<3>;
template struct PlayerScore<0>;
template struct PlayerScore<1>;
template struct PlayerScore<2>;
template struct PlayerScore<3>;

} // namespace game
