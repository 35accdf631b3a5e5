#pragma once
// A picture made a band of rows at a time, for a page: its one thread cannot
// make a whole backdrop between two frames. The SVG is read once; each step
// rasterises the next rows into the same surface, as SDL_image's reader
// rasterises the whole (same reader, same scale). A band starts the reader's
// walk down each edge afresh, so a few pixels on edges below a band's border
// come out smoothed a little differently: on a backdrop, a few dozen colour
// values off by at most 5 of 255.

#include <SDL.h>

#include <memory>

#include "runtime/sdl/art_loader.h"

namespace rt {

class SvgBands {
  public:
    // Reads the frame's SVG; throws naming the file when it cannot be read.
    explicit SvgBands(const ArtKey& key);
    ~SvgBands();
    SvgBands(const SvgBands&) = delete;
    SvgBands& operator=(const SvgBands&) = delete;

    const ArtKey& key() const { return key_; }
    int width() const;
    int rowsLeft() const;
    // Rasterises up to `rows` more rows (at least one while any are left).
    void step(int rows);
    // The whole picture once no rows are left (the caller owns it), else null.
    SDL_Surface* take();

  private:
    struct Impl;
    ArtKey key_;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
