// A picture scaled in view, part by part, must give the very pixels SDL's
// software renderer gives when it scales the whole picture smoothly and then
// blends it: the window shows one or the other depending on how much of the
// picture changed, so any difference would flicker. The tolerance is zero:
// the same filter in the same integer arithmetic leaves nothing to round
// otherwise.

#include "runtime/sdl/smooth_scale.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pawplay.h"
#include "runtime/sdl/frame_diff.h"
#include "runtime/sdl/sdl_canvas.h"

namespace {

struct Surface {
    SDL_Surface* s;
    Surface(int w, int h) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, rt::kCanvasFormat)) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    std::uint32_t& at(int x, int y) const {
        return static_cast<std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    }
    rt::ScaleSource source() const {
        return {static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch};
    }
};

// Random colours; alpha clear, opaque or in between in equal shares, so
// that every branch of the blend is taken.
void fillRandom(const Surface& p, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < p.s->h; ++y)
        for (int x = 0; x < p.s->w; ++x) {
            const std::uint32_t rgb = random() & 0xFFFFFF;
            const std::uint32_t pick = random() % 3;
            const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
            p.at(x, y) = (a << 24) | rgb;
        }
}

// A picture as the game's art is: a shape in a clear margin, with a clear
// row across it, its inside opaque and its rim soft, and beside it, past a
// clear gap, a thin bar (two runs of seen columns on the same rows).
void fillShape(const Surface& p) {
    const int w = p.s->w, h = p.s->h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w * 0.4), dy = (y - h / 2.0) / (h * 0.4);
            const double r = dx * dx + dy * dy;
            std::uint32_t a = r < 0.8 ? 255 : r < 1 ? std::uint32_t((1 - r) * 5 * 255) : 0;
            if (x == w - 2 && y > h / 4 && y < h * 3 / 4) a = 200;
            if (y == h / 3) a = 0;
            const std::uint32_t rgb = (std::uint32_t(x * 7) & 255) << 16 |
                                      (std::uint32_t(y * 5) & 255) << 8 |
                                      (std::uint32_t(x + y) & 255);
            p.at(x, y) = (a << 24) | rgb;
        }
}

// Pixels of `part` that differ between `got` (part-sized) and `want` at the
// same place in the whole picture.
int differing(const Surface& got, const Surface& want, const SDL_Rect& part) {
    int n = 0;
    for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x) n += got.at(x, y) != want.at(part.x + x, part.y + y);
    return n;
}

struct Sizes {
    const char* what;
    int srcW, srcH, dstW, dstH;
};

const Sizes kSizes[] = {
    {"the party's cat, held at its largest, drawn at its smallest", 1456, 1008, 504, 349},
    {"the party's cat half way", 1456, 1008, 988, 684},
    {"a little smaller", 97, 61, 90, 57},
    {"larger", 40, 30, 131, 77},
    {"larger one way, smaller the other", 60, 90, 150, 41},
    {"two source pixels a side", 2, 2, 37, 19},
    {"down to one pixel", 33, 17, 1, 1},
    {"a pixel more", 64, 64, 65, 65},
};

// Parts of a w x h picture: all of it, a corner each way, a middle, one
// row, one column, one pixel.
std::vector<SDL_Rect> partsOf(int w, int h) {
    auto atLeastOne = [](int n) { return n > 0 ? n : 1; };
    return {{0, 0, w, h},
            {0, 0, atLeastOne(w / 2), atLeastOne(h / 3)},
            {w / 2, h / 3, w - w / 2, h - h / 3},
            {w / 5, h / 4, w / 2 + 1, h / 2 + 1},
            {0, h - 1, w, 1},
            {w - 1, 0, 1, h},
            {w / 2, h / 2, 1, 1}};
}

// Runs a check with each scaling code this machine has: the widest (AVX-512
// with byte picking, where there is), AVX2, and the SSE2 code that every
// x86-64 machine has.
template <typename Check> void onEveryPath(Check check) {
    using rt::detail::ScaleCode;
    const std::pair<ScaleCode, const char*> codes[] = {
        {ScaleCode::Widest, ""}, {ScaleCode::Avx2, " (AVX2)"}, {ScaleCode::Sse2, " (SSE2)"}};
    for (const auto& [code, name] : codes) {
        if (!rt::detail::hasScaleCode(code)) continue;
        rt::detail::scaleWith(code);
        check(name);
    }
    rt::detail::scaleWith(ScaleCode::Widest);
}

TEST(SmoothScale, GivesSdlsPixelsForEveryPartOfThePicture) {
    onEveryPath([](const char* path) {
        for (const Sizes& c : kSizes) {
            Surface src(c.srcW, c.srcH), want(c.dstW, c.dstH);
            fillRandom(src, 7);
            ASSERT_EQ(SDL_SoftStretchLinear(src.s, nullptr, want.s, nullptr), 0) << SDL_GetError();
            for (const SDL_Rect& part : partsOf(c.dstW, c.dstH)) {
                Surface got(part.w, part.h);
                ASSERT_TRUE(rt::smoothScalePart(src.source(), c.dstW, c.dstH, part,
                                                static_cast<std::uint32_t*>(got.s->pixels),
                                                got.s->pitch));
                EXPECT_EQ(differing(got, want, part), 0)
                    << c.what << path << ", part at " << part.x << "," << part.y << " " << part.w
                    << "x" << part.h;
            }
        }
    });
}

// Blended over a backdrop in the same pass, with or without the columns
// each row shows: as SDL blits the scaled picture with its own alpha.
TEST(SmoothScale, BlendsAsSdlBlendsTheScaledPicture) {
    onEveryPath([](const char* path) {
        for (const Sizes& c : kSizes) {
            for (const bool shaped : {false, true}) {
                Surface src(c.srcW, c.srcH), scaled(c.dstW, c.dstH), want(c.dstW, c.dstH);
                if (shaped)
                    fillShape(src);
                else
                    fillRandom(src, 11);
                fillRandom(want, 12);
                SDL_SetSurfaceBlendMode(want.s, SDL_BLENDMODE_NONE); // copied as it is below
                ASSERT_EQ(SDL_SoftStretchLinear(src.s, nullptr, scaled.s, nullptr), 0);
                SDL_SetSurfaceBlendMode(scaled.s, SDL_BLENDMODE_BLEND);
                rt::SeenColumns seen;
                rt::findSeenColumns(static_cast<const std::uint32_t*>(src.s->pixels), c.srcW,
                                    c.srcH, src.s->pitch, seen);
                rt::ScaleSource source = src.source();
                if (shaped) source.seen = &seen;
                for (const SDL_Rect& part : partsOf(c.dstW, c.dstH)) {
                    Surface got(part.w, part.h);
                    for (int y = 0; y < part.h; ++y)
                        for (int x = 0; x < part.w; ++x)
                            got.at(x, y) = want.at(part.x + x, part.y + y);
                    ASSERT_TRUE(rt::smoothScalePart(source, c.dstW, c.dstH, part,
                                                    static_cast<std::uint32_t*>(got.s->pixels),
                                                    got.s->pitch, rt::ScaleOnto::Blend));
                    Surface backdrop(c.dstW, c.dstH);
                    SDL_BlitSurface(want.s, nullptr, backdrop.s, nullptr);
                    SDL_BlitSurface(scaled.s, nullptr, backdrop.s, nullptr);
                    EXPECT_EQ(differing(got, backdrop, part), 0)
                        << c.what << path << (shaped ? ", a shape" : ", noise") << ", part at "
                        << part.x << "," << part.y << " " << part.w << "x" << part.h;
                }
            }
        }
    });
}

// The columns said to be opaque across a part are read nowhere beneath when
// the picture is blended: every pixel there must come out wholly opaque, and
// a shape's opaque inside must be found (else nothing is saved).
TEST(SmoothScale, ColumnsSaidToBeOpaqueAreOpaqueInEveryRow) {
    const Sizes cases[] = {
        {"the party's cat, held at its largest, drawn at its smallest", 1456, 1008, 504, 349},
        {"the party's cat at its largest", 1456, 1008, 1456, 1008},
        {"larger", 40, 30, 131, 77},
        {"larger one way, smaller the other", 60, 90, 150, 41},
    };
    for (const Sizes& c : cases) {
        Surface src(c.srcW, c.srcH);
        fillShape(src);
        rt::SeenColumns seen;
        rt::findSeenColumns(static_cast<const std::uint32_t*>(src.s->pixels), c.srcW, c.srcH,
                            src.s->pitch, seen);
        rt::ScaleSource source = src.source();
        source.seen = &seen;
        // Bands of 32 rows as the canvas draws them, and the parts of the others.
        std::vector<SDL_Rect> parts = partsOf(c.dstW, c.dstH);
        for (int y = 0; y < c.dstH; y += 32)
            parts.push_back({0, y, c.dstW, std::min(32, c.dstH - y)});
        int found = 0, inBands = 0, claimedInBands = 0;
        for (const SDL_Rect& part : parts) {
            int begin = -1, end = -1;
            if (!rt::opaquePart(source, c.dstW, c.dstH, part, begin, end)) {
                EXPECT_EQ(begin, 0);
                EXPECT_EQ(end, 0);
                continue;
            }
            ++found;
            ASSERT_LT(begin, end);
            ASSERT_LE(end, part.w);
            Surface got(part.w, part.h);
            ASSERT_TRUE(rt::smoothScalePart(source, c.dstW, c.dstH, part,
                                            static_cast<std::uint32_t*>(got.s->pixels),
                                            got.s->pitch));
            int seeThrough = 0;
            for (int y = 0; y < part.h; ++y)
                for (int x = begin; x < end; ++x) seeThrough += (got.at(x, y) >> 24) != 255;
            EXPECT_EQ(seeThrough, 0) << c.what << ", part at " << part.x << "," << part.y << " "
                                     << part.w << "x" << part.h;
            if (part.w == c.dstW && part.h > 1) {
                // Of the full-width bands: the columns that come out opaque in every row.
                for (int x = 0; x < part.w; ++x) {
                    bool opaque = true;
                    for (int y = 0; y < part.h && opaque; ++y) opaque = (got.at(x, y) >> 24) == 255;
                    inBands += opaque;
                }
                claimedInBands += end - begin;
            }
        }
        // The claim may fall short where a neighbour weighs nothing, not by much.
        EXPECT_GE(claimedInBands * 10, inBands * 9) << c.what;
        EXPECT_GT(found, 0) << c.what;
    }
    // Without seen columns nothing is known.
    Surface src(40, 30);
    fillShape(src);
    int begin = -1, end = -1;
    EXPECT_FALSE(rt::opaquePart(src.source(), 80, 60, {0, 20, 80, 20}, begin, end));
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 0);
}

// The party's cat made at 1456 x 1008 and drawn between about a third of
// that and all of it, where the widest code blends across first: parts
// starting at odd columns and rows, of every width up to two steps of eight
// columns and a little more (the last few columns apart), and the last
// columns and rows, where SDL reads the source's edge pixel whole.
TEST(SmoothScale, ThePartysSizesGiveSdlsPixelsInEveryPart) {
    const std::pair<int, int> drawn[] = {
        {524, 363},   // 0.36: the AVX2 code still
        {728, 504},   // half
        {729, 505},   // a pixel over half
        {1019, 706},  // 0.7
        {1237, 857},  // 0.85
        {1455, 1007}, // a pixel under its made size
        {1456, 1008}, // its made size: every row on a source row, the last past it
    };
    Surface src(1456, 1008);
    fillRandom(src, 21);
    onEveryPath([&](const char* path) {
        for (const auto& [w, h] : drawn) {
            Surface want(w, h);
            ASSERT_EQ(SDL_SoftStretchLinear(src.s, nullptr, want.s, nullptr), 0) << SDL_GetError();
            std::vector<SDL_Rect> parts = {
                {0, 0, w, 32}, // a band, from the top left
                {std::max(0, (w - 1024) / 2) | 1, h / 3 | 1, std::min(w, 1024) - 1,
                 31},                     // the canvas's, odd
                {w - 37, h - 33, 37, 33}, // the last columns and rows
                {w - 1, h - 3, 1, 3},     // the last column
            };
            for (int width = 1; width <= 19; ++width) parts.push_back({w / 2 + 1, 7, width, 2});
            for (const SDL_Rect& part : parts) {
                Surface got(part.w, part.h);
                ASSERT_TRUE(rt::smoothScalePart(src.source(), w, h, part,
                                                static_cast<std::uint32_t*>(got.s->pixels),
                                                got.s->pitch));
                EXPECT_EQ(differing(got, want, part), 0)
                    << w << "x" << h << path << ", part at " << part.x << "," << part.y << " "
                    << part.w << "x" << part.h;
            }
        }
    });
}

TEST(SmoothScale, RefusesWhatItCannotScaleAndWritesNothing) {
    Surface src(8, 8), wide(1, 8), out(4, 4);
    fillRandom(src, 3);
    fillRandom(out, 4);
    const std::uint32_t before = out.at(0, 0);
    auto* pixels = static_cast<std::uint32_t*>(out.s->pixels);
    struct Case {
        const char* what;
        rt::ScaleSource source;
        int dstW, dstH;
        SDL_Rect part;
    };
    const Case cases[] = {
        {"a source one pixel wide", wide.source(), 4, 4, {0, 0, 4, 4}},
        {"no source", rt::ScaleSource{}, 4, 4, {0, 0, 4, 4}},
        {"a part off the drawn picture", src.source(), 4, 4, {1, 0, 4, 4}},
        {"a part above it", src.source(), 4, 4, {0, -1, 2, 2}},
        {"an empty part", src.source(), 4, 4, {0, 0, 0, 4}},
        {"a drawn side of nothing", src.source(), 0, 4, {0, 0, 1, 1}},
        {"a drawn side too long for SDL's steps", src.source(), 40000, 4, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rt::smoothScalePart(c.source, c.dstW, c.dstH, c.part, pixels, out.s->pitch))
            << c.what;
        EXPECT_EQ(out.at(0, 0), before) << c.what;
    }
}

// ---- In the window's canvas ---------------------------------------------------------

// The window scales smoothly; the hint is read as each texture is made.
struct SmoothHint {
    SmoothHint() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); }
    ~SmoothHint() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest"); }
};

int rowsThatDiffer(const SDL_Surface* a, const SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        n += std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                         static_cast<const char*>(b->pixels) + y * b->pitch,
                         static_cast<std::size_t>(a->w) * 4) != 0;
    return n;
}

// The party's cat (held at 2.8 times its size) pulsing over its backdrop,
// balloons rising before it: drawn by a canvas that scales it in view,
// whole frames come out as SDL draws them; and a frame recorder that draws
// the frames in patches wherever only part changed gives those frames too.
TEST(SmoothScale, ThePartysCatIsDrawnAsSdlDrawsIt) {
    game::registerContent();
    const SmoothHint smooth;
    const rt::Sprite& cat = rt::sprites().get("sprIntro");
    const rt::Sprite& backdrop = rt::sprites().get("sprBackCatParty");
    const rt::Sprite& balloon = rt::sprites().get("sprBalloon2");
    rt::SoftwareCanvas ours, sdls;
    ours.canvas().keepScaledCopies(true);
    for (rt::SoftwareCanvas* soft : {&ours, &sdls}) soft->canvas().growArt({{&cat, 2.8}});
    rt::FrameRecorder ourFrames, sdlFrames;
    ourFrames.patchOnlyCopies(true);
    struct Frame {
        double scale, x, y;
        double balloonY;
    };
    // The cat at its smallest changes less than the frame's share drawn in
    // patches; at its largest, still, only the balloon moves.
    const Frame frames[] = {
        {1.0, 512, 384, 700},      {1.03, 512, 384, 700},     {1.9, 512, 384, 676},
        {2.77, 512, 384, 664},     {2.8, 512, 384, 652},      {2.8, 512, 384, 640},
        {1.51, 300.7, 200.2, 628}, {1.48, 300.7, 200.2, 616}, {0.97, 1000.5, 760.5, 604},
    };
    int patched = 0;
    for (const Frame& f : frames) {
        for (rt::FrameRecorder* r : {&ourFrames, &sdlFrames}) {
            r->begin(rt::kBlack);
            r->sprite({&backdrop, 0, 0, 0, 1, 1, 0, rt::kWhite, 1});
            r->sprite({&cat, 0, f.x, f.y, f.scale, f.scale, 0, rt::kWhite, 1});
            r->sprite({&balloon, 1, 800, f.balloonY, 1, 1, 0, rt::kWhite, 1});
            r->end();
        }
        sdlFrames.redrawAll();
        ourFrames.draw(ours.canvas());
        sdlFrames.draw(sdls.canvas());
        ours.finish();
        sdls.finish();
        patched += !ourFrames.drewWhole();
        EXPECT_EQ(rowsThatDiffer(ours.surface(), sdls.surface()), 0)
            << "at scale " << f.scale << (ourFrames.drewWhole() ? ", whole" : ", in patches");
    }
    // The frames where only the balloon moved and the small cat's.
    EXPECT_GE(patched, 2);
    EXPECT_TRUE(ours.canvas().copiesOneToOne({&cat, 0, 512, 384, 1.9, 1.9, 0, rt::kWhite, 1}));
    EXPECT_FALSE(sdls.canvas().copiesOneToOne({&cat, 0, 512, 384, 1.9, 1.9, 0, rt::kWhite, 1}));
}

// Tinted, faded or cut by a patch, a picture scaled in view still gives
// SDL's pixels: tint and alpha are SDL's own, applied to the scaled band.
TEST(SmoothScale, TintedFadedAndClippedDrawingsGiveSdlsPixels) {
    game::registerContent();
    const SmoothHint smooth;
    const rt::Sprite& cat = rt::sprites().get("sprIntro");
    const rt::Sprite& backdrop = rt::sprites().get("sprBackCatParty");
    struct Case {
        const char* what;
        rt::SpriteDraw d;
        SDL_Rect clip; // w 0: none
    };
    const Case cases[] = {
        {"tinted", {&cat, 0, 500.5, 380.5, 1.6, 1.6, 0, rt::Color{255, 150, 90}, 1}, {}},
        {"fading", {&cat, 0, 500.5, 380.5, 1.6, 1.6, 0, rt::kWhite, 0.45}, {}},
        {"off the top left", {&cat, 0, 90.2, 40.9, 1.3, 1.2, 0, rt::kWhite, 1}, {}},
        {"a backdrop drawn larger", {&backdrop, 0, -20.5, -10.5, 1.05, 1.05, 0, rt::kWhite, 1}, {}},
        {"cut by a patch", {&cat, 0, 512, 384, 2.2, 2.2, 0, rt::kWhite, 1}, {300, 200, 157, 91}},
        {"tinted, cut by a patch",
         {&cat, 0, 512, 384, 1.7, 1.7, 0, rt::Color{90, 200, 255}, 0.8},
         {510, 100, 64, 300}},
    };
    for (const Case& c : cases) {
        rt::SoftwareCanvas ours, sdls;
        ours.canvas().keepScaledCopies(true);
        for (rt::SoftwareCanvas* soft : {&ours, &sdls}) {
            soft->canvas().growArt({{&cat, 2.8}});
            soft->canvas().begin(rt::Color{200, 180, 150});
            soft->canvas().rect({300, 250, 700, 600}, rt::Color{20, 90, 40}, 0.6, true);
        }
        // SDL's own scaling, clipped, rounds from the clip's edge: its
        // picture is drawn whole and only the patch compared.
        if (c.clip.w > 0) SDL_RenderSetClipRect(ours.canvas().renderer(), &c.clip);
        ours.canvas().sprite(c.d);
        sdls.canvas().sprite(c.d);
        SDL_RenderSetClipRect(ours.canvas().renderer(), nullptr);
        ours.finish();
        sdls.finish();
        const SDL_Surface* a = ours.surface();
        const SDL_Surface* b = sdls.surface();
        int n = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) {
                const SDL_Point p{x, y};
                if (c.clip.w > 0 && !SDL_PointInRect(&p, &c.clip)) continue;
                n += static_cast<const std::uint32_t*>(a->pixels)[y * (a->pitch / 4) + x] !=
                     static_cast<const std::uint32_t*>(b->pixels)[y * (b->pitch / 4) + x];
            }
        EXPECT_EQ(n, 0) << c.what << ": pixels that differ";
    }
}

// The window's canvas texture takes the window's RGB888 format, and its
// opaque pictures with it, so that they are copied, not converted: every
// kind of drawing must give it the colours it gives an ARGB canvas.
TEST(SmoothScale, AWindowsRgbCanvasShowsTheColoursOfAnArgbOne) {
    game::registerContent();
    const SmoothHint smooth;
    const rt::Sprite& cat = rt::sprites().get("sprIntro");
    const rt::Sprite& backdrop = rt::sprites().get("sprBackCatParty");
    const rt::Sprite& balloon = rt::sprites().get("sprBalloon1");
    rt::SoftwareCanvas argb, rgb(1, SDL_PIXELFORMAT_RGB888);
    for (rt::SoftwareCanvas* soft : {&argb, &rgb}) {
        rt::SdlCanvas& c = soft->canvas();
        c.keepScaledCopies(true);
        c.growArt({{&cat, 2.8}});
        c.begin(rt::kBlack);
        c.sprite({&backdrop, 0, 0, 0, 1, 1, 0, rt::kWhite, 1});
        c.sprite({&backdrop, 0, 600.5, 500.5, 0.3, 0.3, 0, rt::Color{200, 255, 220}, 1});
        c.sprite({&cat, 0, 512, 384, 1.93, 1.93, 0, rt::kWhite, 1});
        c.sprite({&cat, 0, 200, 600, 0.8, 0.8, 17, rt::kWhite, 0.7});
        c.sprite({&balloon, 2, 300.5, 500.25, 1, 1, 0, rt::Color{255, 210, 180}, 0.6});
        c.sprite({&balloon, 0, 700.5, 200.25, 1.4, 1.4, 0, rt::kWhite, 1});
        c.rect({100, 100, 400, 300}, rt::Color{20, 90, 40}, 0.45, true);
        c.rect({500, 100, 700, 300}, rt::Color{200, 20, 40}, 1, false);
        c.text({0, "Party!", 420, 40, rt::kWhite});
        soft->finish();
    }
    const SDL_Surface* a = argb.surface();
    const SDL_Surface* b = rgb.surface();
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            n += ((static_cast<const std::uint32_t*>(a->pixels)[y * (a->pitch / 4) + x] ^
                   static_cast<const std::uint32_t*>(b->pixels)[y * (b->pitch / 4) + x]) &
                  0xFFFFFF) != 0;
    EXPECT_EQ(n, 0) << "pixels whose colour differs";
}

} // namespace
