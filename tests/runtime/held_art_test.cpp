// A window's canvas holds the art it is told to and lets the rest go; art
// made at another pixel scale replaces the old pictures only once it is
// ready, and drawing stays in canvas pixels whatever size a picture has.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pawplay.h"
#include "runtime/font.h"
#include "runtime/sdl/art_loader.h"
#include "runtime/sdl/sdl_canvas.h"

namespace {

using rt::SoftwareCanvas;

const rt::Sprite& sprite(const char* name) {
    game::registerContent();
    return rt::sprites().get(name);
}

// Begins frames (which adopt finished pictures) until the held art is made.
bool settle(rt::SdlCanvas& c) {
    for (int i = 0; i < 4000; ++i) {
        c.begin(rt::Color{0, 0, 0});
        if (c.artSettled()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The box of pixels that are not the clear colour.
SDL_Rect inkBox(SDL_Surface* s) {
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto px = static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
            if ((px & 0xffffff) == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(HeldArt, OnlyTheHeldFramesStayAndAnUnheldOneStillDraws) {
    const rt::Sprite &a = sprite("sprGame1"), &b = sprite("sprGame2"), &c = sprite("sprMusic");
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    canvas.holdArt({&a}, {&b});
    // Without workers, held frames are made when drawn.
    EXPECT_EQ(canvas.heldFrames(), 0u);
    for (const rt::Sprite* s : {&a, &b, &c}) canvas.sprite({s, 0, 512, 384});
    EXPECT_EQ(canvas.heldFrames(), 3u) << "a sprite nobody held draws all the same";
    canvas.holdArt({&b}, {});
    EXPECT_EQ(canvas.heldFrames(), 1u);
    EXPECT_EQ(canvas.heldSize(b, 0), std::make_pair(b.width, b.height));
    EXPECT_EQ(canvas.heldSize(a, 0), std::make_pair(0, 0));
    EXPECT_EQ(canvas.heldBytes(), std::size_t(b.width) * b.height * 4);
}

TEST(HeldArt, AtTwiceTheScaleTheArtHasTwiceThePixelsAndDrawsInTheSamePlace) {
    const rt::Sprite& s = sprite("sprGame3");
    SDL_Rect box[2];
    for (const double scale : {1.0, 2.0}) {
        SoftwareCanvas sc;
        sc.canvas().setArtScale(scale);
        sc.canvas().begin(rt::Color{0, 0, 0});
        sc.canvas().sprite({&s, 0, 300, 200});
        sc.finish();
        EXPECT_EQ(sc.canvas().heldSize(s, 0),
                  std::make_pair(int(s.width * scale), int(s.height * scale)));
        box[scale == 2.0] = inkBox(sc.surface());
    }
    // The same picture, drawn to the same canvas rectangle (give or take the
    // soft edge that filtering leaves).
    EXPECT_NEAR(box[0].x, box[1].x, 2);
    EXPECT_NEAR(box[0].y, box[1].y, 2);
    EXPECT_NEAR(box[0].w, box[1].w, 3);
    EXPECT_NEAR(box[0].h, box[1].h, 3);
}

TEST(HeldArt, WorkersMakeTheHeldArtAndANewScaleReplacesItOnlyWhenReady) {
    const rt::Sprite &now = sprite("sprBackSelect"), &soon = sprite("sprBackGame1menu"),
                     &button = sprite("sprPlayTime");
    // The rooms ahead: a backdrop at half the canvas's size, a button at its own.
    const std::pair<int, int> soonBackdrop{512, 384}, soonButton{button.width, button.height};
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    canvas.startArtWorkers(2, 4);
    canvas.holdArt({&now}, {&soon, &button});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(now.width, now.height));
    EXPECT_EQ(canvas.heldSize(soon, 0), soonBackdrop);
    EXPECT_EQ(canvas.heldSize(button, 0), soonButton);

    canvas.setArtScale(1.5);
    // Until the new pictures are ready, the old ones stay and draw.
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(now.width, now.height));
    canvas.sprite({&now, 0, 0, 0});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(1536, 1152));
    // The rooms ahead are made at most at the canvas's own size.
    EXPECT_EQ(canvas.heldSize(soon, 0), soonBackdrop);
    EXPECT_EQ(canvas.heldSize(button, 0), soonButton);

    // A room change: what was ahead is now on screen and is made larger;
    // the old room's art goes.
    canvas.holdArt({&soon}, {});
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(0, 0));
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(soon, 0), std::make_pair(1536, 1152));
    EXPECT_EQ(canvas.heldFrames(), 1u);

    // And back: the room just left is one step away again, made small again.
    canvas.holdArt({&now}, {&soon});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(1536, 1152));
    EXPECT_EQ(canvas.heldSize(soon, 0), soonBackdrop);
}

// A room with one way on (the intro, the party, a finished match: on to the
// select screen) holds that room's backdrop at the canvas's size, so that it
// is not made again when the room comes; with more ways on, at half.
TEST(HeldArt, ARoomWithOneWayOnHoldsTheBackdropAheadWhole) {
    const rt::Sprite &now = sprite("sprBackIntro"), &ahead = sprite("sprBackSelect"),
                     &button = sprite("sprGame1");
    const struct {
        bool oneWayOn;
        std::pair<int, int> backdrop;
    } cases[] = {{true, {1024, 768}}, {false, {512, 384}}};
    for (const auto& c : cases) {
        SoftwareCanvas sc;
        rt::SdlCanvas& canvas = sc.canvas();
        canvas.startArtWorkers(2, 4);
        canvas.holdArt({&now}, {&ahead, &button}, {}, {}, c.oneWayOn);
        ASSERT_TRUE(settle(canvas));
        EXPECT_EQ(canvas.heldSize(ahead, 0), c.backdrop) << c.oneWayOn;
        EXPECT_EQ(canvas.heldSize(button, 0), std::make_pair(220, 220)) << c.oneWayOn;
        EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(1024, 768)) << c.oneWayOn;
    }
}

// A wave level shows one season of its foreground: only that frame is made,
// here and for the level ahead, and the others are let go.
TEST(HeldArt, APictureHeldForSomeFramesHoldsOnlyThose) {
    const rt::Sprite& fg = sprite("sprGame4fg");
    ASSERT_EQ(fg.frames, 5);
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    canvas.startArtWorkers(2, 4);
    canvas.holdArt({&fg}, {}, {}, {{&fg, {2}}});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldFrames(), 1u);
    EXPECT_EQ(canvas.heldSize(fg, 2), std::make_pair(fg.width, fg.height));
    // The next level's season joins it; then the whole picture is held.
    canvas.holdArt({&fg}, {}, {}, {{&fg, {2, 3}}});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldFrames(), 2u);
    canvas.holdArt({&fg}, {});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldFrames(), 5u);
    canvas.holdArt({&fg}, {}, {}, {{&fg, {4}}});
    EXPECT_EQ(canvas.heldFrames(), 1u) << "the other seasons are let go at once";
}

// Workers started before the canvas (the window starts them before its
// renderer) keep what they made, whichever comes first of starting the
// canvas's workers and holding the room's art: each picture is made once.
TEST(HeldArt, WorkStartedBeforeTheCanvasIsKept) {
    std::vector<const rt::Sprite*> room;
    for (const char* name : {"sprBackSelect", "sprGame1", "sprGame2", "sprGame3", "sprGame4"})
        room.push_back(&sprite(name));
    for (const bool holdFirst : {true, false}) {
        SCOPED_TRACE(holdFirst ? "held, then started" : "started, then held");
        SoftwareCanvas sc;
        rt::SdlCanvas& canvas = sc.canvas();
        const int before = rt::ArtLoader::rasterisedCount();
        auto early = std::make_unique<rt::ArtLoader>(2);
        std::vector<rt::ArtKey> keys;
        for (const rt::Sprite* s : room) keys.push_back(rt::artKey(*s, 0));
        early->request(keys);
        // All made before the canvas takes the workers, as the renderer is slow.
        for (int i = 0; i < 4000 && !early->idle(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        canvas.useArtWorkers(std::move(early));
        if (holdFirst) canvas.holdArt(room, {});
        canvas.startArtWorkers(2, 4);
        if (!holdFirst) canvas.holdArt(room, {});
        ASSERT_TRUE(settle(canvas));
        for (const rt::Sprite* s : room) canvas.sprite({s, 0, 0, 0});
        EXPECT_EQ(rt::ArtLoader::rasterisedCount() - before, static_cast<int>(room.size()));
    }
}

// A picture a room draws larger is made at the largest scale it reaches there,
// times the art scale, while the room is on screen; ahead of its room, and in
// a room that draws it at its own size, it is made at its plain size.
TEST(HeldArt, AGrownPictureIsMadeForItsLargestScaleOnlyInTheRoomThatGrowsIt) {
    const rt::Sprite &cat = sprite("sprCatVictory"), &back = sprite("sprBackGame4lvl1");
    const rt::Sprite& party = sprite("sprIntro");
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    canvas.startArtWorkers(2, 4);
    canvas.setArtScale(2);
    // The level: its cat grows to 2.8; the party room ahead grows its own.
    canvas.holdArt({&back, &cat}, {&party}, {{&cat, 2.8}});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(cat, 0), std::make_pair(1232, 1232)) << "220 x 2.8 x 2";
    EXPECT_EQ(canvas.heldSize(back, 0), std::make_pair(2048, 1536));
    EXPECT_EQ(canvas.heldSize(party, 0), std::make_pair(520, 360)) << "ahead: canvas size";

    canvas.holdArt({&party}, {}, {{&party, 2.8}});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(party, 0), std::make_pair(2912, 2016)) << "520 x 360 x 2.8 x 2";
    EXPECT_EQ(canvas.heldBytes(), std::size_t(2912) * 2016 * 4);

    // The intro draws the same picture at its own size.
    canvas.holdArt({&party}, {});
    ASSERT_TRUE(settle(canvas));
    EXPECT_EQ(canvas.heldSize(party, 0), std::make_pair(1040, 720));
}

// Without workers (headless screenshots) a picture made before its room grew
// it is made again at the grown size when it is next drawn.
TEST(HeldArt, WithoutWorkersAPictureIsMadeAgainWhenItsGrowthChanges) {
    const rt::Sprite& party = sprite("sprIntro");
    SoftwareCanvas sc(1.5);
    rt::SdlCanvas& canvas = sc.canvas();
    canvas.sprite({&party, 0, 512, 384});
    EXPECT_EQ(canvas.heldSize(party, 0), std::make_pair(780, 540));
    canvas.growArt({{&party, 2}});
    canvas.sprite({&party, 0, 512, 384, 2, 2});
    EXPECT_EQ(canvas.heldSize(party, 0), std::make_pair(1560, 1080));
    canvas.growArt({});
    canvas.sprite({&party, 0, 512, 384});
    EXPECT_EQ(canvas.heldSize(party, 0), std::make_pair(780, 540));
}

// A page has no workers: it makes the held art one picture at a time in
// its idle time, the room on screen's first, then the rooms ahead; a room
// change keeps what was made ahead drawing until it is made at its new size.
TEST(HeldArt, WithoutWorkersTheHeldArtIsMadeOnePictureAtATimeWhenAsked) {
    const rt::Sprite &now = sprite("sprBackSelect"), &soon = sprite("sprBackGame1menu"),
                     &button = sprite("sprPlayTime");
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    // Not asked to: nothing is made ahead, as before (headless screenshots).
    canvas.holdArt({&now}, {&soon, &button});
    EXPECT_FALSE(canvas.makeOneAhead(true));
    EXPECT_EQ(canvas.heldFrames(), 0u);

    canvas.makeAheadWhenIdle();
    const int before = rt::ArtLoader::rasterisedCount();
    EXPECT_TRUE(canvas.makeOneAhead(false));
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(1024, 768));
    EXPECT_FALSE(canvas.makeOneAhead(false)) << "the room on screen has one picture";
    EXPECT_EQ(canvas.heldFrames(), 1u);
    // The rooms ahead: the backdrop and each frame of the button, once.
    int ahead = 0;
    while (canvas.makeOneAhead(true) && ahead < 100) ++ahead;
    EXPECT_EQ(ahead, 1 + button.frames);
    EXPECT_EQ(rt::ArtLoader::rasterisedCount() - before, 2 + button.frames);
    EXPECT_EQ(canvas.heldSize(soon, 0), std::make_pair(512, 384));
    EXPECT_EQ(canvas.heldSize(button, 0), std::make_pair(button.width, button.height));

    // The room ahead comes on screen: its half-size backdrop still draws
    // (nothing is made on the spot) until it is made again at full size.
    canvas.holdArt({&soon}, {&now});
    EXPECT_EQ(canvas.heldSize(soon, 0), std::make_pair(512, 384));
    const int drawn = rt::ArtLoader::rasterisedCount();
    canvas.sprite({&soon, 0, 0, 0});
    EXPECT_EQ(rt::ArtLoader::rasterisedCount(), drawn);
    EXPECT_TRUE(canvas.makeOneAhead(false));
    EXPECT_EQ(canvas.heldSize(soon, 0), std::make_pair(1024, 768));
    EXPECT_FALSE(canvas.makeOneAhead(false));
    // The room left is one step away, its full-size backdrop kept as it is.
    EXPECT_EQ(canvas.heldSize(now, 0), std::make_pair(1024, 768));
    EXPECT_EQ(canvas.heldSize(button, 0), std::make_pair(0, 0));
}

// A page makes a large picture over several slices between frames and
// hands it over when it is whole; by then a room change may hold it at
// another size, or not at all.
TEST(HeldArt, APictureMadeAheadInStepsIsTakenOnlyWhileItIsStillWanted) {
    const rt::Sprite &select = sprite("sprBackSelect"), &menu = sprite("sprBackGame1menu");
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    canvas.makeAheadWhenIdle();
    canvas.holdArt({&select}, {&menu});
    rt::ArtKey first;
    ASSERT_TRUE(canvas.nextAhead(false, first));
    EXPECT_EQ(first.sprite, &select);
    EXPECT_EQ(std::make_pair(first.w, first.h), std::make_pair(1024, 768));
    EXPECT_TRUE(canvas.nextAhead(true, first)) << "asking does not make it";
    EXPECT_EQ(canvas.heldFrames(), 0u);

    // The menu's backdrop ahead is held at half size (512 x 384).
    rt::ArtKey half;
    canvas.adoptAhead(first, rt::ArtLoader::rasterise(first));
    ASSERT_TRUE(canvas.nextAhead(true, half));
    EXPECT_FALSE(canvas.nextAhead(false, half)) << "the room on screen is made";
    EXPECT_EQ(half.sprite, &menu);
    EXPECT_EQ(std::make_pair(half.w, half.h), std::make_pair(512, 384));
    canvas.adoptAhead(half, rt::ArtLoader::rasterise(half));
    EXPECT_FALSE(canvas.wantsAhead(half)) << "made at the size held";
    canvas.takeRemade();

    // The menu comes on screen: its half-size backdrop draws on, and the full
    // size made in steps replaces it, so the next frame is drawn whole again.
    canvas.holdArt({&menu}, {&select});
    rt::ArtKey full = rt::artKey(menu, 0);
    EXPECT_TRUE(canvas.wantsAhead(full));
    EXPECT_FALSE(canvas.wantsAhead(half));
    SDL_Surface* made = rt::ArtLoader::rasterise(full);
    canvas.adoptAhead(full, made);
    EXPECT_EQ(canvas.heldSize(menu, 0), std::make_pair(1024, 768));
    EXPECT_TRUE(canvas.takeRemade());

    // Made for a room that was left before it was whole: let go, and what
    // is held stays as it is.
    canvas.holdArt({&select}, {});
    const std::size_t held = canvas.heldFrames();
    canvas.adoptAhead(full, rt::ArtLoader::rasterise(full));
    EXPECT_EQ(canvas.heldSize(menu, 0), std::make_pair(0, 0));
    EXPECT_EQ(canvas.heldFrames(), held);
    EXPECT_FALSE(canvas.takeRemade());
    // Made at a size no longer held: let go too.
    canvas.holdArt({&select}, {&menu});
    canvas.adoptAhead(full, rt::ArtLoader::rasterise(full));
    EXPECT_EQ(canvas.heldSize(menu, 0), std::make_pair(0, 0));
}

TEST(HeldArt, NoPictureIsMadeLargerThanTheRendererTakesAndItKeepsItsShape) {
    const rt::Sprite& party = sprite("sprIntro"); // 520 x 360
    const struct {
        double scale;
        int largestSide, w, h;
    } cases[] = {
        {2.8 * 4, 0, 5824, 4032},    // no limit
        {2.8 * 4, 4096, 4096, 2836}, // the width is the limit
        {2.8 * 2, 4096, 2912, 2016}, // within it
        {1, 100, 100, 69},           // small limits too
    };
    for (const auto& c : cases) {
        const rt::ArtKey k = rt::artKey(party, 0, c.scale, c.largestSide);
        EXPECT_EQ(std::make_pair(k.w, k.h), std::make_pair(c.w, c.h))
            << c.scale << " within " << c.largestSide;
    }
}

// Text is rendered with the canvas's pixels: at twice the scale its edges
// are as narrow in window pixels as at the canvas's own size, not twice as
// wide, and it stands in the same place.
TEST(HeldArt, TextAtTheArtScaleIsAsSharpAndInTheSamePlace) {
    game::registerContent();
    // Mean width, in pixels, of the soft edge where a scanline enters or
    // leaves white ink on black, and the ink's box in canvas pixels.
    struct Look {
        double edge;
        SDL_Rect box;
    };
    auto look = [](double scale) {
        SoftwareCanvas sc(scale);
        sc.canvas().begin(rt::Color{0, 0, 0});
        rt::TextDraw t;
        t.font = rt::fonts().id("font0");
        t.text = "House integrity : 100%";
        t.x = 100;
        t.y = 100;
        t.color = rt::Color{250, 250, 250};
        sc.canvas().text(t);
        sc.finish();
        SDL_Surface* s = sc.surface();
        long soft = 0, edges = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const std::uint32_t*>(s->pixels) + y * s->pitch / 4;
            bool inSoft = false;
            for (int x = 0; x < s->w; ++x) {
                const int v = row[x] & 0xff;
                const bool partial = v > 40 && v < 215;
                soft += partial;
                if (partial && !inSoft) ++edges;
                inSoft = partial;
            }
        }
        SDL_Rect box = inkBox(s);
        box = {int(box.x / scale), int(box.y / scale), int(box.w / scale), int(box.h / scale)};
        return Look{double(soft) / std::max(edges, 1L), box};
    };
    const Look one = look(1), two = look(2);
    EXPECT_LT(two.edge, one.edge * 1.3) << "at 1x " << one.edge << ", at 2x " << two.edge;
    EXPECT_NEAR(two.box.x, one.box.x, 2);
    EXPECT_NEAR(two.box.y, one.box.y, 2);
    EXPECT_NEAR(two.box.w, one.box.w, 4);
    EXPECT_NEAR(two.box.h, one.box.h, 3);
}

} // namespace

// A page opens the game's three fonts and makes the glyphs of the 95
// printable ASCII characters of each between frames, a piece at a time, so
// that a room's first text makes none in its frame. Each piece does some of
// it (the page asks for more until there is no more), a piece too small for
// an opening does nothing, and a new art scale (the fonts opened anew at
// another size) starts it again.
TEST(HeldArt, WithoutWorkersTheFontsAreOpenedAndTheirGlyphsMadeInPieces) {
    game::registerContent();
    ASSERT_EQ(rt::fonts().all().size(), 3u);
    SoftwareCanvas sc;
    rt::SdlCanvas& canvas = sc.canvas();
    EXPECT_TRUE(canvas.fontsWarm()) << "not asked to: nothing to do";
    EXPECT_EQ(canvas.warmFonts(1000), 0);

    canvas.makeAheadWhenIdle();
    auto warmAll = [&](int most) {
        int units = 0, pieces = 0;
        while (!canvas.fontsWarm() && pieces < 1000) {
            const int made = canvas.warmFonts(most);
            EXPECT_GT(made, 0) << "piece " << pieces << " did nothing";
            if (made <= 0) break;
            units += made;
            ++pieces;
        }
        EXPECT_EQ(canvas.warmFonts(most), 0) << "all made";
        return std::make_pair(units, pieces);
    };
    ASSERT_FALSE(canvas.fontsWarm());
    EXPECT_EQ(canvas.warmFonts(rt::SdlCanvas::kFontOpenGlyphs - 1), 0)
        << "an opening waits for a piece of its size";
    // Three openings, then 95 glyphs in pieces of at most 40: three a font.
    const auto [units, pieces] = warmAll(rt::SdlCanvas::kFontOpenGlyphs);
    EXPECT_EQ(units, 3 * (rt::SdlCanvas::kFontOpenGlyphs + 95));
    EXPECT_EQ(pieces, 3 * (1 + 3));

    // Text drawn now finds its font open; a new scale opens the fonts again.
    canvas.setArtScale(2);
    EXPECT_FALSE(canvas.fontsWarm());
    EXPECT_EQ(warmAll(1000).first, 3 * (rt::SdlCanvas::kFontOpenGlyphs + 95));
}
