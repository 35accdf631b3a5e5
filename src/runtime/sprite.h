#pragma once
// The sprite table: every picture the game can show, with its frames, origin and
// collision box. Sizes live here so that a headless run needs no image.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/name_map.h"
#include "runtime/types.h"

namespace rt {

struct Sprite {
    std::string name;
    int frames = 1;
    int width = 0, height = 0; // drawn size in pixels
    double originX = 0, originY = 0;
    Rect box;            // collision box relative to the sprite's top-left corner
    bool opaque = false; // backdrops: drawn without blending
};

// Describes one sprite. `box` defaults to the whole picture, origin to its centre.
struct SpriteDef {
    const char* name;
    int frames;
    int width, height;
    enum Origin { Centre, TopLeft, TopRight } origin = Centre;
    double boxInset = 0; // shrinks the box on every side
    bool opaque = false;
};

// The picture an image index shows: whole part, wrapped into the sprite's frames.
int frameOf(const Sprite& sprite, double imageIndex);

class SpriteTable {
  public:
    void add(const SpriteDef& def);
    void add(Sprite sprite);
    // Throws std::out_of_range naming the sprite when it is missing: a missing
    // sprite is a fault in the content, never something to draw around.
    const Sprite& get(std::string_view name) const;
    const Sprite* find(std::string_view name) const;
    // A deque: instances hold pointers to sprites, so adding one never moves the others.
    const std::deque<Sprite>& all() const { return sprites_; }

  private:
    std::deque<Sprite> sprites_;
    NameMap<const Sprite*> byName_;
};

// The one table of the process, filled by the content at start-up.
SpriteTable& sprites();

} // namespace rt
