/*
 * Gathers the sprites a room needs now and those of the rooms it leads to, each sprite listed
 * once, with the frames to hold where not all are wanted. The current room goes first, so a sprite
 * shared with a next room stays in the first list. A room without an entry in the plan gets only
 * the sprites needed everywhere.
 */
#include "runtime/room_art.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace rt {

const RoomArt* findRoomArt(const ArtPlan& plan, std::string_view room) {
    for (const RoomArt& r : plan.rooms)
        if (room == r.room) return &r;
    return nullptr;
}

ArtSets artFor(const ArtPlan& plan, std::string_view room) {
    ArtSets out;
    std::unordered_set<const Sprite*> seen;
    // Per picture, the frames held; none: all of them.
    std::map<const Sprite*, std::optional<std::set<int>>> frames;
    auto add = [&](std::vector<const Sprite*>& into, const char* name, const RoomArt* from) {
        const Sprite* s = sprites().find(name);
        if (!s) return;
        std::optional<std::set<int>> some;
        if (from)
            for (const SomeFrames& f : from->frames)
                if (std::string_view(f.sprite) == name)
                    some.emplace(f.frames.begin(), f.frames.end());
        // Requests for one sprite merge: {0, 1} and then {3} give {0, 1, 3}. One request without a
        // frame list lifts the limit for good, as later lists are then ignored.
        const auto [it, first] = frames.try_emplace(s, some);
        if (!first && it->second) {
            if (some)
                it->second->insert(some->begin(), some->end());
            else
                it->second.reset();
        }
        if (seen.insert(s).second) into.push_back(s);
    };
    const RoomArt* here = findRoomArt(plan, room);
    if (here) {
        for (const char* name : here->sprites) add(out.now, name, here);
        for (const char* name : here->later) add(out.now, name, here);
    }
    // A null source means no frame list, so these sprites are held whole even if the room named
    // only some frames.
    for (const char* name : plan.everywhere) add(out.now, name, nullptr);
    if (here)
        for (const GrownSprite& g : here->grown)
            if (const Sprite* s = sprites().find(g.sprite); s && g.largest > 1)
                out.grown.push_back({s, g.largest});
    if (here) {
        out.soonWhole = here->leadsTo.size() == 1;
        for (const char* next : here->leadsTo)
            if (const RoomArt* there = findRoomArt(plan, next))
                for (const char* name : there->sprites) add(out.soon, name, there);
    }
    // Read only after the last add, since a next room can still widen a set.
    for (const Sprite* s : out.now) {
        if (const auto& some = frames.at(s))
            out.frames.push_back({s, {some->begin(), some->end()}});
    }
    for (const Sprite* s : out.soon) {
        if (const auto& some = frames.at(s))
            out.frames.push_back({s, {some->begin(), some->end()}});
    }
    return out;
}

} // namespace rt
