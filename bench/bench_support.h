#pragma once
// What every benchmark needs: the real game in a session of its own, with a
// save folder that is not the player's.

#include <filesystem>
#include <string>

#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/settings.h"

namespace bench {

inline std::string saveDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("pawplay-bench-" + name);
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct BenchGame {
    explicit BenchGame(const std::string& name = "main")
        : session(def, saveDir(name), 1, {}, nullptr) {}
    rt::World& world() { return session.world(); }
    rt::GameDefinition def = game::pawplay();
    rt::Session session;
};

} // namespace bench
