#pragma once
// Runs the game: in a window with a real-time clock, or headless frame by
// frame with scripted input, a trace, screenshots and statistics. The game
// itself reaches the engine only through a GameDefinition.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/room.h"
#include "runtime/room_art.h"
#include "runtime/room_sounds.h"
#include "runtime/sdl/renderer_choice.h"
#include "runtime/trace.h"

namespace rt {

class IniStorage;
class Mixer;
class World;
struct Settings;

struct GameDefinition {
    std::string name = "pawplay";                        // names the save folder (SDL_GetPrefPath)
    std::string title = "Pawplay";                       // the window's title
    std::function<void()> registerContent;               // sprites, fonts, paths
    std::function<void(Mixer&)> registerSounds;          // the sound table
    std::function<std::vector<RoomDef>()> rooms;         // in room order; the first starts
    std::function<void(World&, const Settings&)> attach; // gives the world the game's state
    // Starting in a room other than the first: the globals as start-up leaves them.
    std::function<void(World&)> directStart;
    // Which art each room draws and where it leads; a window without it keeps
    // every picture it has made.
    const ArtPlan* art = nullptr;
    // Which sounds each room plays; a window without it makes every sound.
    const SoundPlan* sounds = nullptr;
};

struct EngineOptions {
    bool headless = false;
    long frames = -1; // stop after this many frames; -1 runs until the window closes
    std::string room; // start here instead of the first room
    std::string saveDir;
    std::optional<std::uint64_t> seed;
    std::string settingsFile;
    std::string inputFile;
    std::string traceFile; // "-" for standard output
    bool traceText = false;
    long tracePositions = 0; // a "positions" event every this many frames; 0: none
    std::vector<std::pair<long, std::string>> screenshots;
    double screenshotScale = 1; // window pixels per canvas pixel of the screenshots
    bool stats = false;
    long logicFrom = -1; // headless with stats: also the time of the frames after this one
    std::string recordFile;
    std::string exportSounds;
    RendererChoice renderer = RendererChoice::Automatic; // in a window
};

// One run of the game: its sound mixer, save storage and world, wired as
// the game asks. The engine runs one; tests make their own.
class Session {
  public:
    Session(const GameDefinition& game, const std::string& saveDir, std::uint64_t seed,
            const Settings& settings, Trace* trace);
    ~Session();
    World& world() { return *world_; }
    Mixer& mixer() { return *mixer_; }
    IniStorage& ini() { return *ini_; }
    void traceEnd();

  private:
    std::unique_ptr<IniStorage> ini_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<World> world_;
};

// Returns the process exit status: 0, or 2 for a usage or input problem.
int runEngine(const GameDefinition& game, const EngineOptions& options);

// True when a window can be opened on this machine; SDL's video is then left
// running for the window.
bool displayAvailable();

// The platform's save folder for the game (created when missing).
std::string defaultSaveDir(const std::string& game);

} // namespace rt
