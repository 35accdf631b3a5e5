/*
 * Turns sprite definitions into stored sprites, indexes them by name for lookup, and maps image
 * indices to frames.
 */
#include "runtime/sprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

int frameOf(const Sprite& sprite, double imageIndex) {
    const int n = std::max(1, sprite.frames);
    const int f = static_cast<int>(std::floor(imageIndex));
    // The second modulo lifts negative remainders: with 4 frames, index -0.5 floors to -1 and
    // gives frame 3.
    return ((f % n) + n) % n;
}

void SpriteTable::add(const SpriteDef& def) {
    Sprite s;
    s.name = def.name;
    s.frames = def.frames;
    s.width = def.width;
    s.height = def.height;
    if (def.origin == SpriteDef::Centre) {
        s.originX = def.width / 2.0;
        s.originY = def.height / 2.0;
    } else if (def.origin == SpriteDef::TopRight) {
        s.originX = def.width;
    }
    // A width of 64 with inset 8 gives a box from 8 to 56.
    s.box = {def.boxInset, def.boxInset, def.width - def.boxInset, def.height - def.boxInset};
    s.opaque = def.opaque;
    add(std::move(s));
}

void SpriteTable::add(Sprite sprite) {
    if (find(sprite.name)) throw std::invalid_argument("sprite defined twice: " + sprite.name);
    sprites_.push_back(std::move(sprite));
    // Indexed after the push, since `sprite` is moved from and the pointer must be to the stored
    // element.
    byName_.emplace(sprites_.back().name, &sprites_.back());
}

const Sprite* SpriteTable::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const Sprite& SpriteTable::get(std::string_view name) const {
    if (const Sprite* s = find(name)) return *s;
    throw std::out_of_range("unknown sprite: " + std::string(name));
}

SpriteTable& sprites() {
    static SpriteTable table;
    return table;
}

} // namespace rt
