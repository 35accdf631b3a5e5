#pragma once
// A room: a screen of the game with its placed instances, their instance
// set-ups and the room set-up, run in that order when the room starts.

#include <functional>
#include <string>
#include <vector>

#include "runtime/types.h"

namespace rt {

class Instance;
class World;

struct Placement {
    std::function<Instance&(World&, double x, double y)> make;
    double x = 0, y = 0;
    std::function<void(Instance&)> setup; // the instance set-up, may be empty
};

struct RoomDef {
    std::string name;
    std::string backdrop; // a sprite drawn behind everything, may be empty
    Color background{0, 0, 0};
    int speed = 30; // frames per second
    int width = kCanvasWidth, height = kCanvasHeight;
    bool physics = false;
    std::vector<Placement> placed;
    std::function<void(World&)> setup; // the room set-up, may be empty
};

} // namespace rt
