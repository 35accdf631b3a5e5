#include "shell/hud.h"

#include <cstdio>

namespace game {

std::string scoreText(double score) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", score);
    return buf;
}

} // namespace game
