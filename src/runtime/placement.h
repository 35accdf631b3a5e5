#pragma once
// Placing an instance of a kind in a room, with its instance set-up.

#include <functional>

#include "runtime/room.h"
#include "runtime/world.h"

namespace rt {

template <class T> Placement at(double x, double y, std::function<void(T&)> setup = {}) {
    Placement p;
    p.make = [](World& w, double px, double py) -> Instance& { return w.place<T>(px, py); };
    p.x = x;
    p.y = y;
    if (setup) p.setup = [setup](Instance& in) { setup(static_cast<T&>(in)); };
    return p;
}

// The common instance set-up: show one picture of the sprite.
template <class T> std::function<void(T&)> showFrame(int frame) {
    return [frame](T& t) { t.imageIndex = frame; };
}

} // namespace rt
