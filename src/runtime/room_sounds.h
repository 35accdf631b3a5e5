#pragma once
// Which sounds each room can play, so that a window makes only the sounds of
// the room on screen and lets the others' samples go. The game gives the
// table (data only); a sound a room plays that the table does not name still
// plays, made when it is first asked for.

#include <string_view>
#include <vector>

namespace rt {

class Mixer;

struct RoomSounds {
    const char* room;
    // Every sound the room or anything in it can play. A sound still playing
    // from the room before is kept while it plays, listed here or not.
    std::vector<const char*> sounds;
};

using SoundPlan = std::vector<RoomSounds>;

// The room's entry, or null.
const RoomSounds* findRoomSounds(const SoundPlan& plan, std::string_view room);

// The mixer's ids of the sounds the room can play, each once; names the
// mixer lacks and rooms the plan lacks give none.
std::vector<int> soundsFor(const SoundPlan& plan, std::string_view room, const Mixer& mixer);

} // namespace rt
