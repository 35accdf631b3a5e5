#include "runtime/sdl/frame_diff.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/sdl/sdl_canvas.h"

namespace rt {
namespace {

// Smoothing reads a pixel beyond a picture's edge, and a box's outline sits on it.
constexpr double kMargin = 2;
// Past these, drawing the whole frame once is cheaper than drawing it patch by patch.
constexpr std::size_t kMostChanges = 64;
constexpr std::size_t kMostPatches = 16;
constexpr double kMostDamagedShare = 0.4;

bool toRect(double left, double top, double right, double bottom, SDL_Rect& out) {
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom))
        return false;
    // Only the canvas can be damaged; this also keeps the numbers in range of an int.
    const double l = std::clamp(std::floor(left - kMargin), 0.0, double(kCanvasWidth));
    const double t = std::clamp(std::floor(top - kMargin), 0.0, double(kCanvasHeight));
    const double r = std::clamp(std::ceil(right + kMargin), 0.0, double(kCanvasWidth));
    const double b = std::clamp(std::ceil(bottom + kMargin), 0.0, double(kCanvasHeight));
    out = SDL_Rect{int(l), int(t), std::max(0, int(r) - int(l)), std::max(0, int(b) - int(t))};
    return true;
}

long long area(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

// Patches that overlap, touch, or waste little room together become one, so
// that no place is drawn twice and few patches remain.
void merge(std::vector<SDL_Rect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
                const SDL_Rect u = unite(rects[i], rects[j]);
                SDL_Rect grown{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
                if (SDL_HasIntersection(&grown, &rects[j]) ||
                    area(u) * 3 <= (area(rects[i]) + area(rects[j])) * 4) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
}

} // namespace

bool DrawOp::sameAs(const DrawOp& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
    case Sprite: {
        const SpriteDraw &a = sprite, &b = o.sprite;
        return a.sprite == b.sprite && a.frame == b.frame && a.x == b.x && a.y == b.y &&
               a.xscale == b.xscale && a.yscale == b.yscale && a.angle == b.angle &&
               a.tint == b.tint && a.alpha == b.alpha;
    }
    case Text: {
        const TextDraw &a = text, &b = o.text;
        return words == o.words && a.font == b.font && a.x == b.x && a.y == b.y &&
               a.color == b.color && a.alpha == b.alpha && a.halign == b.halign &&
               a.valign == b.valign && a.turned == b.turned && a.scale == b.scale;
    }
    case Box:
        return box.left == o.box.left && box.top == o.box.top && box.right == o.box.right &&
               box.bottom == o.box.bottom && colour == o.colour && alpha == o.alpha &&
               filled == o.filled;
    }
    return false;
}

bool footprint(const DrawOp& op, SDL_Rect& out) {
    switch (op.kind) {
    case DrawOp::Sprite: {
        const SpriteDraw& d = op.sprite;
        if (d.sprite == nullptr) return false;
        const Sprite& s = *d.sprite;
        // As the SDL canvas places it: the origin, mirrored with the picture, sits at (x, y).
        const double w = s.width * std::abs(d.xscale), h = s.height * std::abs(d.yscale);
        const double ox = s.originX * std::abs(d.xscale), oy = s.originY * std::abs(d.yscale);
        const double cx = d.xscale < 0 ? w - ox : ox, cy = d.yscale < 0 ? h - oy : oy;
        if (d.angle == 0) return toRect(d.x - cx, d.y - cy, d.x - cx + w, d.y - cy + h, out);
        // Turned about (x, y): within the circle through its farthest corner.
        const double fx = std::max(cx, w - cx), fy = std::max(cy, h - cy);
        const double reach = std::hypot(fx, fy);
        return toRect(d.x - reach, d.y - reach, d.x + reach, d.y + reach, out);
    }
    case DrawOp::Box:
        return toRect(op.box.left, op.box.top, op.box.right, op.box.bottom, out);
    case DrawOp::Text:
        return op.placed &&
               toRect(op.place.left, op.place.top, op.place.right, op.place.bottom, out);
    }
    return false;
}

Damage damageBetween(const DrawOp* before, std::size_t nBefore, const DrawOp* after,
                     std::size_t nAfter) {
    Damage d;
    // Where neither frame's i-th drawing changed, every pixel is drawn by the same
    // drawings in the same order, so it comes out the same.
    auto hurt = [&d](const DrawOp& op) {
        SDL_Rect r;
        if (!footprint(op, r)) return false;
        if (r.w > 0 && r.h > 0) d.rects.push_back(r);
        return true;
    };
    const std::size_t n = std::max(nBefore, nAfter);
    for (std::size_t i = 0; i < n; ++i) {
        const bool had = i < nBefore, has = i < nAfter;
        if (had && has && before[i].sameAs(after[i])) continue;
        if ((had && !hurt(before[i])) || (has && !hurt(after[i])) ||
            d.rects.size() > kMostChanges) {
            d.whole = true;
            d.rects.clear();
            return d;
        }
    }
    merge(d.rects);
    long long damaged = 0;
    for (const SDL_Rect& r : d.rects) damaged += area(r);
    if (d.rects.size() > kMostPatches ||
        damaged > kMostDamagedShare * double(kCanvasWidth) * double(kCanvasHeight)) {
        d.whole = true;
        d.rects.clear();
    }
    return d;
}

DrawOp& FrameRecorder::add() {
    recorded_ = true;
    if (next_.count == next_.ops.size()) next_.ops.emplace_back();
    return next_.ops[next_.count++];
}

void FrameRecorder::start(Color background, bool covered) {
    recorded_ = true;
    next_.begun = true;
    next_.covered = covered;
    next_.background = background;
    next_.count = 0;
}

void FrameRecorder::sprite(const SpriteDraw& d) {
    DrawOp& op = add();
    op.kind = DrawOp::Sprite;
    op.sprite = d;
}

void FrameRecorder::text(const TextDraw& d) {
    DrawOp& op = add();
    op.kind = DrawOp::Text;
    op.text = d;
    op.words.assign(d.text); // keeps its memory from frame to frame
    op.text.text = {};
    op.placed = false;
}

void FrameRecorder::rect(const Rect& r, Color c, double alpha, bool filled) {
    DrawOp& op = add();
    op.kind = DrawOp::Box;
    op.box = r;
    op.colour = c;
    op.alpha = alpha;
    op.filled = filled;
}

void FrameRecorder::replay(SdlCanvas& canvas, const Frame& f, const SDL_Rect* clip) {
    for (std::size_t i = 0; i < f.count; ++i) {
        const DrawOp& op = f.ops[i];
        SDL_Rect r;
        if (clip && footprint(op, r) && !SDL_HasIntersection(&r, clip)) continue;
        switch (op.kind) {
        case DrawOp::Sprite:
            canvas.sprite(op.sprite);
            break;
        case DrawOp::Text: {
            TextDraw t = op.text;
            t.text = op.words;
            canvas.text(t);
            break;
        }
        case DrawOp::Box:
            canvas.rect(op.box, op.colour, op.alpha, op.filled);
            break;
        }
    }
}

bool FrameRecorder::patchesCopyOnly(SdlCanvas& canvas, const Frame& f, const Damage& d) {
    for (std::size_t i = 0; i < f.count; ++i) {
        const DrawOp& op = f.ops[i];
        SDL_Rect r;
        // A drawing with no known place is drawn in every patch.
        const bool placed = footprint(op, r);
        if (placed && std::none_of(d.rects.begin(), d.rects.end(), [&r](const SDL_Rect& p) {
                return SDL_HasIntersection(&r, &p) == SDL_TRUE;
            }))
            continue;
        switch (op.kind) {
        case DrawOp::Sprite:
            if (!canvas.copiesOneToOne(op.sprite)) return false;
            break;
        case DrawOp::Text:
            if (!canvas.copiesOneToOne(op.text)) return false;
            break;
        case DrawOp::Box:
            // Filled or outlined in whole pixels, clipped exactly; scaled, a
            // patch's edge may fall between the target's pixels.
            if (!canvas.drawsUnscaled()) return false;
            break;
        }
    }
    return true;
}

bool FrameRecorder::draw(SdlCanvas& canvas) {
    drewWhole_ = false;
    patches_.clear();
    if (!recorded_) return false;
    recorded_ = false;
    bool changed = true;
    if (!next_.begun) {
        // Drawn over whatever is there: there is nothing to compare it with.
        replay(canvas, next_, nullptr);
        whole_ = true;
        drewWhole_ = true;
    } else {
        // The texts are placed by the canvas's fonts; the frame shown keeps
        // the places it was drawn at.
        for (std::size_t i = 0; i < next_.count; ++i) {
            DrawOp& op = next_.ops[i];
            if (op.kind != DrawOp::Text || op.placed) continue;
            TextDraw t = op.text;
            t.text = op.words;
            op.placed = canvas.textPlace(t, op.place);
        }
        Damage d;
        // A picture remade since the last frame is on screen at its old size.
        d.whole = canvas.takeRemade() || whole_ || !shown_.begun ||
                  shown_.covered != next_.covered || !(shown_.background == next_.background);
        if (!d.whole)
            d = damageBetween(shown_.ops.data(), shown_.count, next_.ops.data(), next_.count);
        if (copiesOnly_ && !d.whole && !d.none() && !patchesCopyOnly(canvas, next_, d)) {
            d.whole = true;
            d.rects.clear();
        }
        const Color bg = next_.background;
        if (d.whole) {
            if (next_.covered)
                canvas.beginCovered(bg);
            else
                canvas.begin(bg);
            replay(canvas, next_, nullptr);
            drewWhole_ = true;
        } else {
            patches_ = d.rects;
            // Takes in the pictures finished meanwhile; clears nothing.
            canvas.beginCovered(bg);
            changed = !d.none();
            SDL_Renderer* r = canvas.renderer();
            for (const SDL_Rect& patch : d.rects) {
                SDL_RenderSetClipRect(r, &patch);
                if (!next_.covered) {
                    // A clear ignores the clip: the patch is filled instead.
                    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
                    SDL_RenderFillRect(r, &patch);
                    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                }
                replay(canvas, next_, &patch);
            }
            SDL_RenderSetClipRect(r, nullptr);
        }
        canvas.end();
        whole_ = false;
    }
    std::swap(shown_, next_);
    next_.begun = false;
    next_.count = 0;
    return changed;
}

} // namespace rt
