// The collision grids change nothing but the cost: random scenes whose
// collision handlers move, rescale, create, remove and re-solidify
// instances, take their pictures away and ask place tests, run once with
// the broad phase and once testing every pair, must write the same journal.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/sprite.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

struct Scene {
    std::mt19937 rng;
    std::vector<std::string> journal;
    int nextId = 0;
    double width = 1024, height = 768;
    double roll() { return std::uniform_real_distribution<double>(0, 1)(rng); }
    double within(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
};
Scene* scene = nullptr;

void ensureSprites() {
    if (rt::sprites().find("sprGridSmall")) return;
    rt::sprites().add(rt::SpriteDef{"sprGridSmall", 1, 12, 12});
    rt::sprites().add(rt::SpriteDef{"sprGridWide", 1, 90, 20, rt::SpriteDef::TopLeft});
    rt::sprites().add(rt::SpriteDef{"sprGridBig", 1, 40, 40, rt::SpriteDef::Centre, 4});
}

struct Ant;
struct Bee;
struct Rock;

// What every kind of the scene does: a name for the journal, and a handler
// that does something random to itself, the other or the room.
struct Critter : rt::Instance {
    int id = 0;
    void onCreate() override { id = scene->nextId++; }
    void onCollision(rt::Instance& other) override;
    void onStep() override {
        if (scene->roll() < 0.05)
            scene->journal.push_back("free " + std::to_string(id) + " " +
                                     std::to_string(world().placeFree(*this, x + 5, y - 5)));
    }
};

struct Rock : Critter {
    Rock() {
        setSprite("sprGridWide");
        setSolid(true);
    }
};
struct Ant : Critter {
    Ant() {
        setSprite("sprGridSmall");
        reactTo<Ant>();
        reactTo<Rock>();
    }
};
struct Bee : Critter {
    Bee() {
        setSprite("sprGridBig");
        reactTo<Rock>();
        reactTo<Ant>();
        reactTo<Bee>();
    }
};

void Critter::onCollision(rt::Instance& other) {
    Scene& s = *scene;
    auto& o = static_cast<Critter&>(other);
    s.journal.push_back(std::to_string(world().frame()) + " " + std::to_string(id) + ">" +
                        std::to_string(o.id) + " @" + std::to_string(x) + "," + std::to_string(y));
    const double r = s.roll();
    if (r < 0.10) {
        x += s.within(-30, 30);
        y += s.within(-30, 30);
    } else if (r < 0.20) {
        o.x = s.within(-50, s.width + 50);
        o.y = s.within(-50, s.height + 50);
    } else if (r < 0.25) {
        o.xscale *= s.within(0.5, 2);
        o.yscale = -o.yscale;
    } else if (r < 0.28) {
        if (s.roll() < 0.5)
            world().create<Ant>(x + s.within(-20, 20), y + s.within(-20, 20));
        else
            world().create<Bee>(x + s.within(-20, 20), y + s.within(-20, 20));
    } else if (r < 0.31) {
        o.destroy();
    } else if (r < 0.33) {
        destroy();
    } else if (r < 0.36) {
        o.sprite = o.sprite ? nullptr : &rt::sprites().get("sprGridSmall");
    } else if (r < 0.38) {
        o.setSolid(!o.solid());
    } else if (r < 0.43) {
        s.journal.push_back("free " + std::to_string(world().placeFree(*this, x, y)));
    } else if (r < 0.45) {
        setSprite(s.roll() < 0.5 ? "sprGridBig" : "sprGridWide");
    }
}

struct Case {
    unsigned seed;
    int width, height; // the room
    int ants, bees, rocks;
};

std::vector<std::string> play(const Case& c, bool broadPhase, const std::string& dir) {
    Scene s;
    s.rng.seed(c.seed);
    s.width = c.width;
    s.height = c.height;
    scene = &s;
    rt::Mixer mixer(30);
    rt::IniStorage ini(dir);
    rt::RoomDef room;
    room.name = "rmField";
    room.width = c.width;
    room.height = c.height;
    rt::World w(rt::WorldServices{mixer, ini, nullptr}, {room});
    w.setBroadPhase(broadPhase);
    w.start(0);
    auto scatter = [&](rt::Instance& in, double speed) {
        in.setMotion(s.within(0, 360), s.within(0, speed));
    };
    // Some stand out of the room, where the grid folds them into its border.
    for (int i = 0; i < c.rocks; ++i)
        scatter(w.create<Rock>(s.within(-100, c.width + 100), s.within(-100, c.height + 100)), 1);
    for (int i = 0; i < c.ants; ++i)
        scatter(w.create<Ant>(s.within(-60, c.width + 60), s.within(-60, c.height + 60)), 9);
    for (int i = 0; i < c.bees; ++i)
        scatter(w.create<Bee>(s.within(0, c.width), s.within(0, c.height)), 6);
    for (int f = 0; f < 90; ++f) w.runFrame();
    s.journal.push_back("left " + std::to_string(w.instanceCount()));
    scene = nullptr;
    return s.journal;
}

TEST(BroadPhase, CollisionEventsAndPlaceTestsMatchEveryPairTesting) {
    ensureSprites();
    testing_support::TempDir dir;
    const Case cases[] = {
        {1, 1024, 768, 120, 60, 40}, // the canvas, crowded
        {2, 1024, 768, 30, 10, 200}, // mostly walls
        {3, 400, 300, 80, 40, 20},   // small and packed: many events each frame
        {4, 9000, 200, 150, 30, 60}, // wider than the grid's most cells
        {5, 1024, 768, 13, 12, 12},  // just enough for the grids
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const auto reference = play(c, false, dir.path());
        const auto narrowed = play(c, true, dir.path());
        ASSERT_GT(reference.size(), 200u); // the scene has plenty happening
        ASSERT_EQ(reference.size(), narrowed.size());
        for (std::size_t i = 0; i < reference.size(); ++i)
            ASSERT_EQ(reference[i], narrowed[i]) << "entry " << i;
    }
}

} // namespace
