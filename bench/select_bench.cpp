// The select screen with all its life: the logic alone, and the software
// renderer drawing a busy moment (mice, butterflies, the cool cat, the
// roaming mouse and the rating prompt all on screen).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>

#include "content/rooms.h"
#include "runtime/engine.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/settings.h"
#include "runtime/world.h"
#include "shell/game.h"
#include "shell/globals.h"
#include "shell/select_life.h"

namespace {

struct BusySelectScreen {
    rt::GameDefinition def = game::pawplay();
    rt::Session session{def, saveDir(), 1, rt::Settings{}, nullptr};

    BusySelectScreen() {
        rt::World& w = session.world();
        game::G(w).rate = 1; // a due launch: the prompt travels too
        w.start(game::rmSelect);
        if (auto* cat = w.first<game::objCoolCat>()) cat->type = 0;
        // Past the cat's longest wait and the third mouse of a group.
        for (int i = 0; i < 400; ++i) w.runFrame();
    }
    static std::string saveDir() {
        const auto dir = std::filesystem::temp_directory_path() / "pawplay-bench-select";
        std::filesystem::create_directories(dir);
        return dir.string();
    }
};

void BM_SelectScreenLifeLogic(benchmark::State& state) {
    BusySelectScreen s;
    rt::World& w = s.session.world();
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations());
    state.counters["instances"] = w.instanceCount();
}
BENCHMARK(BM_SelectScreenLifeLogic);

void BM_SelectScreenLifeRender(benchmark::State& state) {
    BusySelectScreen s;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        rt::SdlCanvas canvas(renderer);
        rt::World& w = s.session.world();
        w.draw(canvas); // loads the art once
        for (auto _ : state) {
            w.step();
            w.draw(canvas);
            w.endFrame();
            SDL_RenderPresent(renderer);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SelectScreenLifeRender)->Unit(benchmark::kMillisecond);

} // namespace
