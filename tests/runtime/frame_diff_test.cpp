// The window redraws only where a frame differs from the last one: the damage
// must cover every changed drawing, old place and new, and a frame drawn patch
// by patch must come out pixel for pixel as the frame drawn whole.

#include "runtime/sdl/frame_diff.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pawplay.h"
#include "runtime/sdl/sdl_canvas.h"

namespace {

using rt::DrawOp;

// 40 x 20, its origin in the middle.
const rt::Sprite& block() {
    static const rt::Sprite s{"sprTestBlock", 1, 40, 20, 20, 10, {0, 0, 40, 20}, false};
    return s;
}

DrawOp at(double x, double y, double angle = 0) {
    DrawOp op;
    op.kind = DrawOp::Sprite;
    op.sprite = {&block(), 0, x, y, 1, 1, angle, rt::kWhite, 1};
    return op;
}

DrawOp words(const char* text, double x, double y) {
    DrawOp op;
    op.kind = DrawOp::Text;
    op.words = text;
    op.text.x = x;
    op.text.y = y;
    return op;
}

bool covers(const std::vector<SDL_Rect>& rects, int left, int top, int right, int bottom) {
    // Every pixel of [left, right) x [top, bottom) lies in some patch.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const SDL_Point p{x, y};
            bool in = false;
            for (const SDL_Rect& r : rects) in = in || SDL_PointInRect(&p, &r);
            if (!in) return false;
        }
    return true;
}

long long areaOf(const std::vector<SDL_Rect>& rects) {
    long long a = 0;
    for (const SDL_Rect& r : rects) a += static_cast<long long>(r.w) * r.h;
    return a;
}

rt::Damage between(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after) {
    return rt::damageBetween(before.data(), before.size(), after.data(), after.size());
}

TEST(FrameDamage, SameFramesAndDrawingsOffTheCanvasDamageNothing) {
    const std::vector<DrawOp> frame = {at(100, 100), words("Play", 10, 10), at(500, 300, 30)};
    EXPECT_TRUE(between(frame, frame).none());
    // Entirely left of the canvas, before and after: no pixel of the canvas changes.
    EXPECT_TRUE(between({at(-300, 50)}, {at(-200, 50)}).none());
}

TEST(FrameDamage, AMovedSpriteDamagesItsOldAndNewPlaceOnly) {
    const rt::Damage d = between({at(100, 100), at(600, 600)}, {at(110, 104), at(600, 600)});
    ASSERT_FALSE(d.whole);
    EXPECT_TRUE(covers(d.rects, 80, 90, 120, 110)) << "where it was";
    EXPECT_TRUE(covers(d.rects, 90, 94, 130, 114)) << "where it is";
    EXPECT_LT(areaOf(d.rects), 2 * 40 * 20 + 40 * 40) << "the still sprite is not redrawn";
}

TEST(FrameDamage, AddedRemovedRetintedAndFadingDrawingsAreDamage) {
    struct Case {
        const char* what;
        std::vector<DrawOp> before, after;
        SDL_Rect must; // left, top, width, height that must be covered
    };
    DrawOp tinted = at(300, 200);
    tinted.sprite.tint = rt::Color{255, 0, 0};
    DrawOp faded = at(300, 200);
    faded.sprite.alpha = 0.6;
    DrawOp box;
    box.kind = DrawOp::Box;
    box.box = {700, 500, 760, 540};
    DrawOp fadedBox = box;
    fadedBox.alpha = 0.4;
    const Case cases[] = {
        {"added on top", {at(100, 100)}, {at(100, 100), at(400, 400)}, {380, 390, 40, 20}},
        {"removed from the top", {at(100, 100), at(400, 400)}, {at(100, 100)}, {380, 390, 40, 20}},
        {"retinted", {at(300, 200)}, {tinted}, {280, 190, 40, 20}},
        {"fading", {at(300, 200)}, {faded}, {280, 190, 40, 20}},
        {"a box drawn", {}, {box}, {700, 500, 60, 40}},
        {"a box fading", {box}, {fadedBox}, {700, 500, 60, 40}},
    };
    for (const Case& c : cases) {
        const rt::Damage d = between(c.before, c.after);
        ASSERT_FALSE(d.whole) << c.what;
        EXPECT_TRUE(covers(d.rects, c.must.x, c.must.y, c.must.x + c.must.w, c.must.y + c.must.h))
            << c.what;
    }
}

TEST(FrameDamage, ATurnedSpriteDamagesAllItsCorners) {
    // Turned 45 degrees about its origin, the block reaches hypot(20, 10) from (500, 400).
    const rt::Damage d = between({at(500, 400, 0)}, {at(500, 400, 45)});
    ASSERT_FALSE(d.whole);
    const int reach = static_cast<int>(std::ceil(std::hypot(20.0, 10.0)));
    EXPECT_TRUE(covers(d.rects, 500 - reach, 400 - reach, 500 + reach, 400 + reach));
}

TEST(FrameDamage, WhatCannotBePlacedOrTooMuchMovedIsTheWholeFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<DrawOp> scattered, moved;
    for (int i = 0; i < 40; ++i) {
        scattered.push_back(at(30 + (i % 8) * 125, 30 + (i / 8) * 150));
        moved.push_back(at(35 + (i % 8) * 125, 30 + (i / 8) * 150));
    }
    struct Case {
        const char* what;
        std::vector<DrawOp> before, after;
    };
    const Case cases[] = {
        {"a text changed: only the font knows its size",
         {words("3", 10, 10)},
         {words("4", 10, 10)}},
        {"a text moved", {words("3", 10, 10)}, {words("3", 12, 10)}},
        {"a text fading", {words("3", 10, 10)}, {[] {
             DrawOp op = words("3", 10, 10);
             op.text.alpha = 0.5;
             return op;
         }()}},
        {"a sprite at no number", {at(100, 100)}, {at(nan, 100)}},
        {"forty sprites all over", scattered, moved},
        {"a sprite as big as the room moved",
         {[] {
             DrawOp op = at(512, 384);
             op.sprite.xscale = op.sprite.yscale = 25;
             return op;
         }()},
         {[] {
             DrawOp op = at(520, 384);
             op.sprite.xscale = op.sprite.yscale = 25;
             return op;
         }()}},
    };
    for (const Case& c : cases) EXPECT_TRUE(between(c.before, c.after).whole) << c.what;
}

// ---- Drawn patch by patch, or whole ---------------------------------------------------

// Frames of a little scene drawn into two software canvases: one only where
// each frame changed, the other whole every time. Positions are whole pixels
// and nothing is scaled or turned, so that a clip cuts every blit exactly.
TEST(FrameRecorder, PatchedFramesMatchWholeFramesPixelForPixel) {
    game::registerContent();
    const rt::Sprite& mouse = rt::sprites().get("sprMouseSelect");
    const rt::Sprite& butterfly = rt::sprites().get("sprSelectVlinder");
    rt::SoftwareCanvas patched, whole;
    rt::FrameRecorder patchedFrames, wholeFrames;

    auto scene = [&](rt::Canvas& c, int f) {
        c.begin(rt::Color{200, 180, 150});
        c.rect({0, 600, 1024, 768}, rt::Color{90, 60, 30}, 1, true);
        c.sprite({&butterfly, f % 4, 300.0 + 7 * f, 200, 1, 1, 0, rt::kWhite, 1});
        // Half see-through, over a still box: blending must see the same pixels beneath.
        c.rect({250, 150, 450, 260}, rt::Color{0, 0, 255}, 0.5, true);
        if (f < 5)
            c.sprite({&mouse, 0, 600, 640.0 - 3 * f, 1, 1, 0, rt::Color{255, 200, 200}, 0.8});
        c.text({0, f < 4 ? "Play" : "Stop", 40, 40});
        c.rect({800, 100, 900, 180}, rt::kBlack, 1, false);
        // A still mouse fading out, as a sign or a star does: only its alpha changes.
        c.sprite({&mouse, 0, 850, 400, 1, 1, 0, rt::kWhite, 1 - 0.12 * f});
        c.end();
    };
    for (int f = 0; f < 8; ++f) {
        const int shown = f == 6 ? 5 : f; // frame 6 is frame 5 again: nothing to draw
        scene(patchedFrames, shown);
        scene(wholeFrames, shown);
        wholeFrames.redrawAll();
        const bool changed = patchedFrames.draw(patched.canvas());
        wholeFrames.draw(whole.canvas());
        patched.finish();
        whole.finish();
        EXPECT_EQ(changed, f != 6) << "frame " << f;

        const SDL_Surface* a = patched.surface();
        const SDL_Surface* b = whole.surface();
        ASSERT_EQ(a->pitch, b->pitch);
        int differing = 0;
        for (int y = 0; y < a->h; ++y)
            differing += std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                                     static_cast<const char*>(b->pixels) + y * b->pitch,
                                     static_cast<std::size_t>(a->w) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ in frame " << f;
    }
    EXPECT_FALSE(patchedFrames.draw(patched.canvas())) << "nothing recorded, nothing drawn";
}

// SDL's software renderer rounds a scaled copy from the clip's edge, so its
// frames are drawn in patches only where every drawing is a plain copy of its
// picture; elsewhere a changed frame is drawn whole. A frame that shows
// nothing new is not drawn at all: the picture already there is left as it is.
TEST(FrameRecorder, CopiesOnlyPatchesMatchWholeFramesAndASameFrameIsNotDrawn) {
    game::registerContent();
    const rt::Sprite& mouse = rt::sprites().get("sprMouseSelect");
    using Scene = void (*)(rt::Canvas&, const rt::Sprite&, int);
    struct Case {
        const char* name;
        Scene scene;
        bool patched; // drawn in patches, not whole
    };
    const Case cases[] = {
        {"a plain copy moving, a scaled and turned one standing far off",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 1, 1, 0, rt::kWhite, 1});
             c.sprite({&m, 0, 800.5, 620.75, 1.3, -1.3, 21, rt::kWhite, 0.9});
         },
         true},
        {"a plain copy moving over a scaled one",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 330.5, 320.75, 1.5, 1.5, 0, rt::kWhite, 0.9});
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 1, 1, 0, rt::kWhite, 1});
         },
         false},
        {"a half-size mouse turning as it moves",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 0.5, 0.5, 33.0 * f, rt::kWhite, 1});
         },
         false},
        {"a plain copy moving under texts, one turned for the far side",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 1, 1, 0, rt::kWhite, 1});
             rt::TextDraw far{0, "1:55", 310.5, 310.25};
             far.turned = true;
             c.text(far);
             c.text({0, "Score", 290, 330, rt::Color{30, 30, 90}});
         },
         true},
        {"a plain copy moving under a text drawn larger",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 1, 1, 0, rt::kWhite, 1});
             rt::TextDraw big{0, "Go!", 300, 290};
             big.scale = 1.5;
             c.text(big);
         },
         false},
        {"a clock ticking on over a plain copy moving, both ways up",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 1, 1, 0, rt::kWhite, 1});
             const std::string clock = "1:5" + std::to_string(5 - f);
             rt::TextDraw far{0, clock, 310.5, 310.25, rt::kWhite};
             far.turned = true;
             far.halign = rt::HAlign::Center;
             c.text(far);
             c.text({0, clock, 700, 60, rt::Color{30, 30, 90}});
         },
         true},
        {"a mouse turning as it moves beside a mirrored one",
         [](rt::Canvas& c, const rt::Sprite& m, int f) {
             c.sprite({&m, 0, 300.5 + 5 * f, 300.25, 1, 1, 33.0 * f, rt::kWhite, 1});
             c.sprite({&m, 0, 330.5, 320.75, -1, 1, 0, rt::kWhite, 0.9});
         },
         true},
    };
    // A pixel the game never draws: a frame drawn in patches leaves it as it is.
    constexpr Uint32 kMark = 0xFF123456;
    auto at = [](const SDL_Surface* s, int x, int y) -> Uint32& {
        return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    for (const Case& c : cases) {
        rt::SoftwareCanvas copiesOnly, whole;
        rt::FrameRecorder copiesOnlyFrames, wholeFrames;
        copiesOnlyFrames.patchOnlyCopies(true);
        for (int f = 0; f < 6; ++f) {
            const int shown = f < 3 ? f : 2; // frames 3 to 5 are frame 2 again
            at(copiesOnly.surface(), 0, 0) = kMark;
            for (rt::FrameRecorder* frames : {&copiesOnlyFrames, &wholeFrames}) {
                frames->begin(rt::Color{200, 180, 150});
                c.scene(*frames, mouse, shown);
                frames->end();
            }
            wholeFrames.redrawAll();
            const bool changed = copiesOnlyFrames.draw(copiesOnly.canvas());
            wholeFrames.draw(whole.canvas());
            copiesOnly.finish();
            whole.finish();
            EXPECT_EQ(changed, f < 3) << c.name << ", frame " << f;
            const bool marked = at(copiesOnly.surface(), 0, 0) == kMark;
            EXPECT_EQ(marked, f > 0 && (f >= 3 || c.patched)) << c.name << ", frame " << f;
            if (marked) at(copiesOnly.surface(), 0, 0) = at(whole.surface(), 0, 0);
            const SDL_Surface* a = copiesOnly.surface();
            const SDL_Surface* b = whole.surface();
            int differing = 0;
            for (int y = 0; y < a->h; ++y)
                differing += std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                                         static_cast<const char*>(b->pixels) + y * b->pitch,
                                         static_cast<std::size_t>(a->w) * 4) != 0;
            EXPECT_EQ(differing, 0) << c.name << ": rows that differ in frame " << f;
        }
    }
}

namespace {

int rowsThatDiffer(const SDL_Surface* a, const SDL_Surface* b) {
    int differing = 0;
    for (int y = 0; y < a->h; ++y)
        differing += std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                                 static_cast<const char*>(b->pixels) + y * b->pitch,
                                 static_cast<std::size_t>(a->w) * 4) != 0;
    return differing;
}

// The largest difference in any channel of any pixel.
int mostApart(const SDL_Surface* a, const SDL_Surface* b) {
    int most = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 p = static_cast<const Uint32*>(a->pixels)[y * (a->pitch / 4) + x];
            const Uint32 q = static_cast<const Uint32*>(b->pixels)[y * (b->pitch / 4) + x];
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
        }
    return most;
}

// SDL draws a scaled picture inside the canvas otherwise than one that
// crosses its edge (scaled first, then blended), 4 of 255 apart at most on
// the picture's soft edges; a kept copy is drawn the second way.
constexpr int kScaledApart = 4;

} // namespace

// A picture drawn larger or smaller is drawn from a copy kept at that size:
// the picture must be the one SDL draws when it scales the picture itself
// (within kScaledApart), at fractional places and sizes, partly off the
// canvas, tinted, fading, and for a backdrop drawn without blending. A
// picture too large to keep is scaled as it is drawn, as before.
TEST(ScaledCopies, DrawTheSamePixelsAsScalingEachTime) {
    game::registerContent();
    const rt::Sprite& mouse = rt::sprites().get("sprMouseSelect");
    const rt::Sprite& marker = rt::sprites().get("sprSelectSmall");
    const rt::Sprite& backdrop = rt::sprites().get("sprBackGame1menu");
    // An opaque backdrop of 300 x 200, its origin at the top left.
    static const rt::Sprite strip{"sprBackGame1menu", 1, 300, 200, 0, 0, {0, 0, 300, 200}, true};
    struct Case {
        const char* what;
        rt::SpriteDraw d;
        bool kept; // drawn as a plain copy, of a copy kept or of the picture as it is held
    };
    const Case cases[] = {
        {"pulsing larger", {&marker, 0, 512.3, 563.7, 1.0473, 1.0473, 0, rt::kWhite, 1}, true},
        {"pulsing at its largest, the size it is held at",
         {&marker, 0, 512, 563, 1.1, 1.1, 0, rt::kWhite, 1},
         true},
        {"grown art back at its own size",
         {&marker, 0, 200.5, 100.5, 1, 1, 0, rt::kWhite, 1},
         true},
        {"half size", {&mouse, 0, 100.75, 90.25, 0.5, 0.5, 0, rt::kWhite, 1}, true},
        {"stretched one way", {&mouse, 0, 700.2, 400.9, 1.7, 0.8, 0, rt::kWhite, 1}, true},
        {"tinted and fading",
         {&mouse, 0, 400.6, 300.4, 1.33, 1.33, 0, rt::Color{255, 120, 90}, 0.55},
         true},
        {"off the left and top edges", {&mouse, 0, 3.4, -6.6, 1.5, 1.5, 0, rt::kWhite, 1}, true},
        {"off the right and bottom edges",
         {&mouse, 0, 1020.5, 765.5, 1.25, 1.25, 0, rt::kWhite, 1},
         true},
        {"drawn without blending, tinted",
         {&strip, 0, 350.5, 260.5, 1.07, 1.07, 0, rt::Color{200, 255, 255}, 1},
         true},
        {"a backdrop a little larger: too large to keep",
         {&backdrop, 0, 0, 0, 1.02, 1.02, 0, rt::kWhite, 1},
         false},
    };
    for (const Case& c : cases) {
        rt::SoftwareCanvas kept, scaled;
        kept.canvas().keepScaledCopies(true);
        for (rt::SoftwareCanvas* soft : {&kept, &scaled}) {
            soft->canvas().growArt({{&marker, 1.1}});
            soft->canvas().begin(rt::Color{200, 180, 150});
            soft->canvas().rect({300, 250, 700, 600}, rt::Color{20, 90, 40}, 0.6, true);
            // Twice: once as the copy is made, once from the copy.
            soft->canvas().sprite(c.d);
            soft->canvas().sprite(c.d);
            soft->finish();
        }
        const bool asHeld = c.d.xscale == 1.1;
        EXPECT_EQ(kept.canvas().scaledCopies(), c.kept && !asHeld ? 1u : 0u) << c.what;
        EXPECT_EQ(kept.canvas().copiesOneToOne(c.d), c.kept) << c.what;
        EXPECT_EQ(scaled.canvas().scaledCopies(), 0u) << c.what;
        EXPECT_LE(mostApart(kept.surface(), scaled.surface()), kScaledApart) << c.what;
    }
}

// The select marker pulses between its own size and 1.1 times it over a
// still menu: drawn from copies at its sizes, its frames are drawn in
// patches and come out pixel for pixel as the frames drawn whole from the
// same copies, and within kScaledApart of SDL scaling the marker each
// time; the copies are few, and let go with the room's art.
TEST(ScaledCopies, APulsingMarkerIsDrawnInPatchesFromAFewCopies) {
    game::registerContent();
    const rt::Sprite& marker = rt::sprites().get("sprSelectSmall");
    const rt::Sprite& mouse = rt::sprites().get("sprMouseSelect");
    rt::SoftwareCanvas patched, whole, scaled;
    for (rt::SoftwareCanvas* soft : {&patched, &whole, &scaled})
        soft->canvas().growArt({{&marker, 1.1}});
    patched.canvas().keepScaledCopies(true);
    whole.canvas().keepScaledCopies(true);
    rt::FrameRecorder patchedFrames, wholeFrames, scaledFrames;
    patchedFrames.patchOnlyCopies(true);
    constexpr Uint32 kMark = 0xFF123456;
    auto corner = [](const SDL_Surface* s) -> Uint32& { return *static_cast<Uint32*>(s->pixels); };
    for (int f = 0; f < 60; ++f) {
        const double pulse = 1 + 0.05 * (1 - std::cos(f * 0.21));
        for (rt::FrameRecorder* frames : {&patchedFrames, &wholeFrames, &scaledFrames}) {
            frames->begin(rt::Color{200, 180, 150});
            frames->sprite({&mouse, 0, 300, 300, 1, 1, 0, rt::kWhite, 1});
            frames->sprite({&marker, 0, 512, 563, pulse, pulse, 0, rt::kWhite, 1});
            frames->end();
        }
        corner(patched.surface()) = kMark;
        wholeFrames.redrawAll();
        scaledFrames.redrawAll();
        patchedFrames.draw(patched.canvas());
        wholeFrames.draw(whole.canvas());
        scaledFrames.draw(scaled.canvas());
        for (rt::SoftwareCanvas* soft : {&patched, &whole, &scaled}) soft->finish();
        if (f > 0) {
            EXPECT_FALSE(patchedFrames.drewWhole()) << "frame " << f;
            EXPECT_EQ(corner(patched.surface()), kMark) << "frame " << f << " was drawn whole";
            corner(patched.surface()) = corner(whole.surface());
        }
        EXPECT_EQ(rowsThatDiffer(patched.surface(), whole.surface()), 0) << "frame " << f;
        EXPECT_LE(mostApart(whole.surface(), scaled.surface()), kScaledApart) << "frame " << f;
    }
    // 190 x 40 at 1 to 1.1 times: at most 20 widths.
    EXPECT_LE(patched.canvas().scaledCopies(), 21u);
    EXPECT_GE(patched.canvas().scaledCopies(), 2u);
    patched.canvas().holdArt({&marker}, {});
    EXPECT_EQ(patched.canvas().scaledCopies(), 0u) << "kept past the room";
}

// A picture scaled to a new size every frame (a sign growing from nothing)
// keeps only a bounded number of copies, the oldest let go first.
TEST(ScaledCopies, AreBoundedWhateverIsDrawn) {
    game::registerContent();
    const rt::Sprite& mouse = rt::sprites().get("sprMouseSelect");
    rt::SoftwareCanvas soft;
    rt::SdlCanvas& canvas = soft.canvas();
    canvas.keepScaledCopies(true);
    canvas.begin(rt::kBlack);
    for (int i = 1; i <= 300; ++i)
        canvas.sprite({&mouse, 0, 500, 400, i / 100.0, i / 100.0, 0, rt::kWhite, 1});
    EXPECT_LE(canvas.scaledCopies(), 128u);
    EXPECT_LE(canvas.scaledCopyBytes(), 8u << 20);
    EXPECT_GE(canvas.scaledCopies(), 50u);
    canvas.keepScaledCopies(false);
    canvas.keepScaledCopies(true);
    // About 350 x 350, some 500 KB each: 8 MB holds 16 of them.
    static const rt::Sprite square{"sprMouseSelect", 1, 100, 100, 50, 50, {0, 0, 100, 100}, false};
    for (int i = 0; i < 20; ++i)
        canvas.sprite({&square, 0, 500, 400, 3.5 + i * 0.01, 3.5, 0, rt::kWhite, 1});
    EXPECT_EQ(canvas.scaledCopies(), 16u);
    canvas.keepScaledCopies(false);
    EXPECT_EQ(canvas.scaledCopies(), 0u);
}

// A text's place, as the canvas tells it, holds every pixel it draws, its
// shadow too, either way up, however it is anchored.
TEST(TextPlace, HoldsEveryPixelTheTextDraws) {
    game::registerContent();
    struct Case {
        const char* what;
        rt::HAlign h;
        rt::VAlign v;
        bool turned;
        rt::Color colour; // light text gets a shadow
    };
    const Case cases[] = {
        {"top left", rt::HAlign::Left, rt::VAlign::Top, false, rt::Color{30, 30, 90}},
        {"centred, light, with its shadow", rt::HAlign::Center, rt::VAlign::Middle, false,
         rt::kWhite},
        {"bottom right, turned", rt::HAlign::Right, rt::VAlign::Bottom, true,
         rt::Color{30, 30, 90}},
        {"top left, turned, light", rt::HAlign::Left, rt::VAlign::Top, true, rt::kWhite},
    };
    for (const Case& c : cases) {
        rt::SoftwareCanvas soft;
        rt::TextDraw t{0, "Score 1:54", 500.5, 380.25, c.colour};
        t.halign = c.h;
        t.valign = c.v;
        t.turned = c.turned;
        rt::Rect place;
        ASSERT_TRUE(soft.canvas().textPlace(t, place)) << c.what;
        soft.canvas().begin(rt::Color{128, 128, 128});
        soft.canvas().text(t);
        soft.finish();
        const SDL_Surface* s = soft.surface();
        int drawn = 0, outside = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
                if ((p & 0xFFFFFF) == 0x808080) continue;
                ++drawn;
                outside += x < place.left || x >= place.right || y < place.top || y >= place.bottom;
            }
        EXPECT_GT(drawn, 100) << c.what;
        EXPECT_EQ(outside, 0) << c.what;
        EXPECT_LT((place.right - place.left) * (place.bottom - place.top), 400 * 120) << c.what;
    }
}

// After a resize the art is made again at the new size in the background,
// the old pictures drawing meanwhile. When the new ones arrive the still
// screen must be drawn once more, or it would keep the old, blurred ones.
TEST(FrameRecorder, APictureRemadeAtANewSizeIsDrawnOnceWhenItArrives) {
    game::registerContent();
    const rt::Sprite& mouse = rt::sprites().get("sprMouseSelect");
    rt::SoftwareCanvas soft;
    rt::SdlCanvas& canvas = soft.canvas();
    canvas.startArtWorkers(1, 4);
    rt::FrameRecorder frames;
    auto still = [&]() {
        frames.begin(rt::Color{200, 180, 150});
        frames.sprite({&mouse, 0, 500, 400, 1, 1, 0, rt::kWhite, 1});
        frames.end();
        const bool drawn = frames.draw(canvas);
        soft.finish();
        return drawn;
    };
    ASSERT_TRUE(still());
    const auto before = canvas.heldSize(mouse, 0);
    EXPECT_FALSE(still()) << "the same frame again";

    canvas.setArtScale(2);
    int drawn = 0, frame = 0;
    for (; frame < 400 && canvas.heldSize(mouse, 0) == before; ++frame) {
        drawn += still();
        SDL_Delay(5);
    }
    ASSERT_NE(canvas.heldSize(mouse, 0), before) << "the picture was not made again";
    EXPECT_EQ(drawn, 0) << "frames drawn before the new picture arrived";
    EXPECT_TRUE(still()) << "the frame after the new picture arrived";
    EXPECT_FALSE(still());
    EXPECT_FALSE(still());
}

} // namespace
