/*
 * Describes the game to the engine as callbacks, of which attach must run first, because globals
 * and directStart both use the Globals object it hands to the world.
 */
#include "shell/game.h"

#include <memory>

#include "content/rooms.h"
#include "content/sounds.h"
#include "content/tables.h"
#include "runtime/mixer.h"
#include "runtime/world.h"
#include "shell/globals.h"

namespace game {

void registerContent() {
    registerSprites();
    registerFonts();
    registerPaths();
}

rt::GameDefinition pawplay() {
    rt::GameDefinition def;
    def.name = "pawplay";
    def.registerContent = registerContent;
    def.registerSounds = [](rt::Mixer& mixer) {
        // Each renderer refers to its table row, so the rows must outlive it.
        for (const content::SoundRecipe& r : content::soundTable())
            mixer.addSound(r.name, content::soundLength(r, rt::Mixer::kSampleRate),
                           [&r] { return content::renderSound(r, rt::Mixer::kSampleRate); });
    };
    def.rooms = roomTable;
    def.attach = [](rt::World& world, const rt::Settings& settings) {
        // The globals live as long as the process's one world; a static keeps
        // them beside it without an owner to thread through.
        static std::unique_ptr<Globals> globals;
        // A further attach frees the previous set, so only the world attached last has valid
        // globals.
        globals = std::make_unique<Globals>();
        globals->settings = settings;
        world.setGame(globals.get());
    };
    def.globals = [](const rt::World& world) {
        rt::TraceEvent g = rt::TraceEvent::object();
        static_cast<const Globals*>(world.game())->forEach([&](const char* name, double value) {
            g[name] = value;
        });
        return g;
    };
    // The default 0 is none of the three lengths; 2 is the five-minute game.
    def.directStart = [](rt::World& world) { G(world).playtime = 2; };
    return def;
}

} // namespace game
