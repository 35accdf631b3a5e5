#pragma once
// The solid edge that closes a play area: mice and laser dots bounce off it.

#include <vector>

#include "runtime/instance.h"
#include "runtime/room.h"

namespace game {

struct objWall : rt::Instance {
    objWall() {
        setSprite("sprWall");
        setSolid(true);
        visible = false;
    }
};

// Four walls just outside the canvas, thicker than the fastest prey moves in
// a frame (60 px), so nothing can pass through between two frames.
void addBoundaryWalls(std::vector<rt::Placement>& placed);

} // namespace game
