// A window makes the sounds of the room on screen and lets the others go at
// each change of room; a room with one way on (the intro, the party, a
// finished match: on to the select screen) holds that room's sounds too, so
// that its song starts when it comes. On SDL's dummy video driver.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/room_art.h"
#include "runtime/room_sounds.h"
#include "runtime/sdl/window.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

// Polls until the sound is made or let go, for at most five seconds.
bool becomes(const rt::Mixer& m, int id, bool made) {
    for (int i = 0; i < 1000 && m.isMade(id) != made; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m.isMade(id) == made;
}

TEST(WindowSounds, ARoomWithOneWayOnHoldsTheSoundsOfTheRoomAhead) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing_support::TempDir dir;
    rt::Mixer mixer{30};
    rt::IniStorage ini{dir.path()};
    auto quiet = [](int n) { return [n] { return std::vector<float>(std::size_t(n), 0.0f); }; };
    const int meow = mixer.addSound("meow", 4410, quiet(4410));
    const int song = mixer.addSound("song", 44100, quiet(44100));
    const int click = mixer.addSound("click", 441, quiet(441));
    mixer.enableOutput(true);
    {
        rt::Window window;
        if (!window.open("pawplay test", nullptr, rt::RendererChoice::Software))
            GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
        // rmIntro goes on to rmHome only; rmHome leads to rmMenu and back to rmIntro.
        const rt::ArtPlan art{{},
                              {{"rmIntro", {}, {}, {"rmHome"}},
                               {"rmHome", {}, {}, {"rmMenu", "rmIntro"}},
                               {"rmMenu", {}, {}, {"rmHome"}}}};
        const rt::SoundPlan sounds{
            {"rmIntro", {"meow"}}, {"rmHome", {"song"}}, {"rmMenu", {"click"}}};
        std::vector<rt::RoomDef> rooms(3);
        rooms[0].name = "rmIntro";
        rooms[1].name = "rmHome";
        rooms[2].name = "rmMenu";
        rt::World world(rt::WorldServices{mixer, ini, nullptr}, rooms);
        world.start(0);
        window.loadArt(world, &art, &sounds);
        const struct {
            int room;
            std::vector<int> made, gone;
        } cases[] = {
            // The intro: its own miaow and the select screen's song ahead.
            {0, {meow, song}, {click}},
            // Two ways on: only its own song; the miaow goes.
            {1, {song}, {meow, click}},
            // The menu's one way on is home: the song stays.
            {2, {click, song}, {meow}},
        };
        for (const auto& c : cases) {
            if (world.room() != c.room) {
                world.goTo(c.room);
                world.step();
                world.endFrame(); // where a room changes
            }
            ASSERT_EQ(world.room(), c.room);
            window.drawFrame(world);
            window.present();
            for (const int id : c.made)
                EXPECT_TRUE(becomes(mixer, id, true)) << c.room << " " << id;
            for (const int id : c.gone)
                EXPECT_TRUE(becomes(mixer, id, false)) << c.room << " " << id;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace
