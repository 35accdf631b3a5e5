#pragma once
// Boots the real game headless: the same runtime and content, a temporary
// save folder, a fixed seed and a trace kept in memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/rooms.h"

namespace testing_support {

// A fresh, empty folder that is removed again with the object.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("pawplay-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

class Game {
  public:
    explicit Game(std::string saveDir, std::uint64_t seed = 7, bool textTrace = false)
        : def_(game::pawplay()), traceFile_(std::tmpfile()), trace_(traceFile_, textTrace),
          session_(def_, saveDir, seed, rt::Settings{}, &trace_) {}
    ~Game() { std::fclose(traceFile_); }

    rt::World& world() { return session_.world(); }
    game::Globals& g() { return game::G(world()); }
    rt::Mixer& mixer() { return session_.mixer(); }

    void launch() { world().start(game::rmIntro); }
    // As --room does: the globals as start-up leaves them, the counter untouched.
    void startIn(game::RoomId room) {
        def_.directStart(world());
        world().start(room);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world().runFrame();
    }
    void down(int point, double x, double y) {
        world().input().queue({rt::RawEvent::Down, point, x, y});
    }
    void move(int point, double x, double y) {
        world().input().queue({rt::RawEvent::Move, point, x, y});
    }
    void up(int point) { world().input().queue({rt::RawEvent::Up, point, 0, 0}); }
    // Press in one frame, release in the next (when the tap's event runs).
    void tap(double x, double y) {
        down(0, x, y);
        step();
        up(0);
        step();
    }
    int room() const { return const_cast<Game*>(this)->world().room(); }

    std::vector<nlohmann::json> trace() {
        std::fflush(traceFile_);
        std::rewind(traceFile_);
        std::vector<nlohmann::json> lines;
        char buf[4096];
        std::string line;
        while (std::fgets(buf, sizeof buf, traceFile_)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                lines.push_back(nlohmann::json::parse(line));
                line.clear();
            }
        }
        std::fseek(traceFile_, 0, SEEK_END);
        return lines;
    }
    std::vector<nlohmann::json> traceOf(const std::string& event) {
        std::vector<nlohmann::json> out;
        for (auto& e : trace())
            if (e.value("event", "") == event) out.push_back(std::move(e));
        return out;
    }

  private:
    rt::GameDefinition def_;
    std::FILE* traceFile_;
    rt::Trace trace_;
    rt::Session session_;
};

// Names the cases of a test parameterised over rooms after their rooms
// (".../rmGame3"), as the fourth argument of INSTANTIATE_TEST_SUITE_P.
inline std::string roomCaseName(const ::testing::TestParamInfo<game::RoomId>& info) {
    return std::string(game::kRoomNames.at(static_cast<std::size_t>(info.param)));
}

// Frames of the trace's create events of one kind.
inline std::vector<long> createdFrames(Game& game, const std::string& kind) {
    std::vector<long> frames;
    for (const auto& e : game.traceOf("create"))
        if (e["kind"] == kind) frames.push_back(e["frame"].get<long>());
    return frames;
}

// Reads one saved value as a fresh launch would.
inline double savedValue(const std::string& dir, const std::string& file,
                         const std::string& section, const std::string& key,
                         double fallback = -999) {
    rt::IniStorage ini(dir);
    ini.open(file);
    const double v = ini.read(section, key, fallback);
    ini.close();
    return v;
}

} // namespace testing_support

namespace game {
// GoogleTest prints a room parameter by its name.
inline void PrintTo(RoomId room, std::ostream* os) {
    *os << kRoomNames.at(static_cast<std::size_t>(room));
}
} // namespace game
