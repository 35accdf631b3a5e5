/*
 * Looks a room up by name in the sound plan and turns its sound names into mixer ids.
 */
#include "runtime/room_sounds.h"

#include <algorithm>

#include "runtime/mixer.h"

namespace rt {

// Points into the plan, so it must not outlive it; the first of two same-named rooms wins.
const RoomSounds* findRoomSounds(const SoundPlan& plan, std::string_view room) {
    for (const RoomSounds& r : plan)
        if (room == r.room) return &r;
    return nullptr;
}

std::vector<int> soundsFor(const SoundPlan& plan, std::string_view room, const Mixer& mixer) {
    // Keeps the table's order: finds of 4, -1, 4, 2 give 4, 2.
    std::vector<int> ids;
    if (const RoomSounds* here = findRoomSounds(plan, room))
        for (const char* name : here->sounds)
            if (const int id = mixer.find(name);
                id >= 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    return ids;
}

} // namespace rt
