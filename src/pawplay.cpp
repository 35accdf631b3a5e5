/*
 * Describes the game to the engine as a set of callbacks and tables. Room definitions are
 * collected from four functions and sorted into the order of kRoomNames, with a check that names
 * and definitions match one to one.
 */
#include "pawplay.h"

#include <memory>
#include <stdexcept>

#include "catgames/rooms.h"
#include "content/sounds.h"
#include "content/tables.h"
#include "defence/rooms.h"
#include "party/rooms.h"
#include "runtime/mixer.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/rooms.h"

namespace game {

void registerContent() {
    registerSprites();
    registerFonts();
    registerPaths();
}

std::vector<rt::RoomDef> roomTable() {
    std::vector<rt::RoomDef> defined;
    for (auto rooms : {shellRooms, catGameRooms, defenceRooms, partyRooms})
        for (rt::RoomDef& r : rooms()) defined.push_back(std::move(r));

    // A room's place is the index of its name in kRoomNames, so the order in which the folders
    // list their rooms does not matter.
    std::vector<rt::RoomDef> ordered(kRoomCount);
    std::vector<bool> seen(kRoomCount, false);
    for (rt::RoomDef& r : defined) {
        std::size_t i = 0;
        while (i < kRoomNames.size() && kRoomNames[i] != r.name) ++i;
        if (i == kRoomNames.size()) throw std::logic_error("room not in the room order: " + r.name);
        // Tested before the move below, which would otherwise replace the earlier definition
        // without a word.
        if (seen[i]) throw std::logic_error("room defined twice: " + r.name);
        seen[i] = true;
        ordered[i] = std::move(r);
    }
    for (std::size_t i = 0; i < kRoomNames.size(); ++i)
        if (!seen[i]) throw std::logic_error("room defined nowhere: " + std::string(kRoomNames[i]));
    return ordered;
}

rt::GameDefinition pawplay() {
    rt::GameDefinition def;
    def.name = "pawplay";
    def.registerContent = registerContent;
    def.registerSounds = [](rt::Mixer& mixer) {
        // The render callback holds a reference to its recipe, so the sound table must live as
        // long as the callback may be called.
        for (const content::SoundRecipe& r : content::soundTable())
            mixer.addSound(r.name, content::soundLength(r, rt::Mixer::kSampleRate),
                           [&r] { return content::renderSound(r, rt::Mixer::kSampleRate); });
    };
    // The function itself is handed over, so a mismatch in the rooms throws when it is called, not
    // here.
    def.rooms = roomTable;
    def.attach = [](rt::World& world, const rt::Settings& settings) {
        auto globals = std::make_unique<Globals>();
        globals->settings = settings;
        world.setState(std::move(globals));
    };
    def.directStart = [](rt::World& world) { G(world).playtime = 2; };
    def.art = &roomArt();
    def.sounds = &roomSounds();
    return def;
}

} // namespace game
