#pragma once
// Redraws only what changed on screen. The window's frame is recorded as the
// list of what it draws; against the list of the frame already in the canvas
// texture, the places where the two differ are worked out, and only there is
// the new frame drawn again, clipped, over the old one. A select screen whose
// critters wander over a still room costs a few small patches a frame instead
// of the whole room.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/canvas.h"

namespace rt {

class SdlCanvas;

// One thing a frame draws, kept by value so that it can be compared with the
// next frame's.
struct DrawOp {
    enum Kind : std::uint8_t { Sprite, Text, Box } kind = Sprite;
    SpriteDraw sprite; // Sprite
    TextDraw text;     // Text; its text is `words`
    std::string words;
    // Text: the canvas area it can touch, once the canvas that draws it has
    // told (only its fonts know how large a text comes out).
    bool placed = false;
    Rect place;
    Rect box; // Box, with colour, alpha and filled
    Color colour;
    double alpha = 1;
    bool filled = false;

    bool sameAs(const DrawOp& o) const;
};

// Where two frames differ: nowhere, in some rectangles of the canvas, or
// everywhere (a text changed, whose size only the font knows; too much moved;
// or a place that cannot be told).
struct Damage {
    bool whole = false;
    std::vector<SDL_Rect> rects; // disjoint enough to draw one by one; empty: no change
    bool none() const { return !whole && rects.empty(); }
};

// The canvas pixels `op` can touch, with a margin for smoothing; false when
// that cannot be told (a text not yet placed, or a place that is not a number).
bool footprint(const DrawOp& op, SDL_Rect& out);

// `before` and `after` are both frames drawn over the same background.
Damage damageBetween(const DrawOp* before, std::size_t nBefore, const DrawOp* after,
                     std::size_t nAfter);

// A canvas that records a frame, and draws it onto an SDL canvas where it
// differs from the frame drawn there last.
class FrameRecorder final : public Canvas {
  public:
    void begin(Color background) override { start(background, false); }
    void beginCovered(Color background) override { start(background, true); }
    void sprite(const SpriteDraw& d) override;
    void text(const TextDraw& d) override;
    void rect(const Rect& r, Color c, double alpha, bool filled) override;
    void end() override {}

    // Draws the frame recorded since the last call into `canvas`, whose
    // renderer's target still holds the last frame drawn; returns false when
    // nothing changed (nothing was recorded, or the same picture again).
    bool draw(SdlCanvas& canvas);
    // The target lost its picture (or was never drawn): the next frame is drawn whole.
    void redrawAll() { whole_ = true; }
    // For a renderer whose scaled copies come out otherwise when clipped (SDL's
    // software renderer): a frame that differs is drawn in patches only when
    // every drawing that reaches a patch is a plain copy, else whole. Either
    // way a frame that shows nothing new is not drawn.
    void patchOnlyCopies(bool copiesOnly) { copiesOnly_ = copiesOnly; }
    // How the last call to draw() changed the picture: whole, or in these
    // patches only (none when it returned false).
    bool drewWhole() const { return drewWhole_; }
    const std::vector<SDL_Rect>& patches() const { return patches_; }

  private:
    struct Frame {
        bool begun = false; // drawn over a fresh background, not over what was there
        bool covered = false;
        Color background;
        std::vector<DrawOp> ops; // the first `count` are this frame's; the rest keep their memory
        std::size_t count = 0;
    };
    DrawOp& add();
    void start(Color background, bool covered);
    static void replay(SdlCanvas& canvas, const Frame& f, const SDL_Rect* clip);
    static bool patchesCopyOnly(SdlCanvas& canvas, const Frame& f, const Damage& d);

    Frame shown_, next_;
    bool recorded_ = false; // something was recorded since the last draw
    bool whole_ = true;
    bool copiesOnly_ = false;
    bool drewWhole_ = false;
    std::vector<SDL_Rect> patches_;
};

} // namespace rt
