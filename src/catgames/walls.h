#pragma once
// The solid edge that closes a play area: mice and laser dots bounce off it.

#include "runtime/instance.h"

namespace game {

struct objWall : rt::Instance {
    objWall() {
        setSprite("sprWall");
        setSolid(true);
        visible = false;
    }
};

} // namespace game
