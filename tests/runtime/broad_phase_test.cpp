// The collision grids change nothing but the cost: random scenes whose
// collision handlers move, rescale, create, remove and re-solidify
// instances, take their pictures away and ask place tests, run once with
// the broad phase and once testing every pair, must write the same journal.
// And the grid itself: asked for some cells, it names each instance in them
// once, in the order the instances were made.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/box_grid.h"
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
struct Mite;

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

// A crowd that moves in every handler, a pixel aside and back, as a packed
// crowd of one kind does: most moves stay within the grid's cells, some
// cross into the next ones; now and then one brings another into the crowd.
struct Mite : Critter {
    Mite() {
        setSprite("sprGridSmall");
        reactTo<Mite>();
        reactTo<Rock>();
    }
    void onCollision(rt::Instance& other) override;
    bool flip = false;
};

void Mite::onCollision(rt::Instance& other) {
    Scene& s = *scene;
    s.journal.push_back(std::to_string(world().frame()) + " mite " + std::to_string(id) + ">" +
                        std::to_string(static_cast<Critter&>(other).id) + " @" + std::to_string(x) +
                        "," + std::to_string(y));
    x += flip ? 1 : -1;
    y += flip ? -1 : 1;
    flip = !flip;
    const double r = s.roll();
    if (r < 0.01 && world().count<Mite>() < 100)
        world().create<Mite>(x + s.within(-10, 10), y + s.within(-10, 10));
    else if (r < 0.02)
        other.x = x + s.within(-6, 6); // another comes into this one's cells
    else if (r < 0.025)
        other.destroy();
}

// A packed crowd whose handlers take the picture away from one of the crowd
// at random and give it back, destroy one and bring new ones in: the grid
// lets entries go and hands them to others while a scan still has those
// instances to test.
struct Moth : Critter {
    Moth() {
        setSprite("sprGridSmall");
        reactTo<Moth>();
    }
    void onCollision(rt::Instance& other) override;
};

void Moth::onCollision(rt::Instance& other) {
    Scene& s = *scene;
    s.journal.push_back(std::to_string(world().frame()) + " moth " + std::to_string(id) + ">" +
                        std::to_string(static_cast<Critter&>(other).id) + " @" + std::to_string(x) +
                        "," + std::to_string(y));
    x += s.roll() < 0.5 ? 1 : -1;
    std::vector<Moth*> crowd;
    for (Moth* m : world().all<Moth>()) crowd.push_back(m);
    Moth& m = *crowd[static_cast<std::size_t>(s.roll() * double(crowd.size())) % crowd.size()];
    const double r = s.roll();
    if (r < 0.10)
        m.sprite = m.sprite ? nullptr : &rt::sprites().get("sprGridSmall");
    else if (r < 0.13)
        m.destroy();
    else if (r < 0.17 && world().count<Moth>() < 120)
        world().create<Moth>(x + s.within(-8, 8), y + s.within(-8, 8));
}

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
    int mites = 0;
    int moths = 0;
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
    for (int i = 0; i < c.mites; ++i)
        scatter(w.create<Mite>(c.width / 2 + s.within(-40, 40), c.height / 2 + s.within(-40, 40)),
                0.5);
    for (int i = 0; i < c.moths; ++i)
        w.create<Moth>(c.width / 2 + s.within(-30, 30), c.height / 2 + s.within(-30, 30));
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
        // A packed crowd that moves in its handlers, among walls and others.
        {6, 400, 300, 40, 10, 20, 60},
        // Fewer than the grids need at first: births, and solids made in
        // play, bring in the grids while instances are already moving.
        {7, 300, 220, 9, 8, 11, 6},
        // A packed crowd that takes pictures away, destroys and is born
        // while each one's meetings are still being found.
        {8, 400, 300, 10, 5, 10, 0, 70},
        // Every kind too few for a grid: each scanned whole, its boxes kept
        // while its members move, change, are made and destroyed.
        {9, 90, 70, 10, 6, 10},
        {10, 120, 90, 11, 4, 11},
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

// A plain room of the default size, started, for tests that place a few
// instances by hand.
rt::RoomDef fieldRoom() {
    rt::RoomDef room;
    room.name = "rmField";
    return room;
}
struct Field {
    explicit Field(const std::string& dir)
        : ini(dir), world(rt::WorldServices{mixer, ini, nullptr}, {fieldRoom()}) {
        world.start(0);
    }
    rt::Mixer mixer{30};
    rt::IniStorage ini;
    rt::World world;
};

// A place test asked while the solids' grid is in use sees each solid as it
// stands at that moment: one destroyed, without its picture or no longer
// solid blocks nothing from then on, even before the frame's end lets it go.
struct Brick : rt::Instance {
    Brick() {
        setSprite("sprGridSmall"); // 12 x 12 about its place
        setSolid(true);
    }
};
struct Probe : rt::Instance {
    Probe() { setSprite("sprGridSmall"); }
};

TEST(BroadPhase, PlaceTestsSeeTheSolidsAsTheyStandAtOnce) {
    ensureSprites();
    testing_support::TempDir dir;
    struct Change {
        const char* what;
        void (*change)(std::vector<Brick*>& row); // row[9] stands where the probe asks
        bool free;
    };
    const Change changes[] = {
        {"nothing", [](std::vector<Brick*>&) {}, false},
        {"destroyed", [](std::vector<Brick*>& row) { row[9]->destroy(); }, true},
        {"its picture taken away", [](std::vector<Brick*>& row) { row[9]->sprite = nullptr; },
         true},
        {"no longer solid", [](std::vector<Brick*>& row) { row[9]->setSolid(false); }, true},
        {"moved away", [](std::vector<Brick*>& row) { row[9]->y += 100; }, true},
        {"destroyed, its neighbour moved in",
         [](std::vector<Brick*>& row) {
             row[9]->destroy();
             row[10]->x = 290;
         },
         false},
        {"its picture taken away and given back",
         [](std::vector<Brick*>& row) {
             row[9]->sprite = nullptr;
             row[3]->destroy();
             row[9]->setSprite("sprGridSmall");
         },
         false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Field field(dir.path());
        rt::World& w = field.world;
        // Twenty bricks 30 px apart, enough for the solids' grid.
        std::vector<Brick*> row;
        for (int i = 0; i < 20; ++i) row.push_back(&w.create<Brick>(20 + 30 * i, 100));
        const Probe& probe = w.create<Probe>(600, 600);
        ASSERT_FALSE(w.placeFree(probe, 290, 100)); // row[9] at (290, 100)
        ASSERT_TRUE(w.placeFree(probe, 305, 100));  // between row[9] and row[10]
        c.change(row);
        EXPECT_EQ(w.placeFree(probe, 290, 100), c.free);
        EXPECT_TRUE(w.placeFree(probe, 305, 100));
    }
}

struct Dot : rt::Instance {
    Dot() { setSprite("sprGridSmall"); } // 12 x 12 about its place
};

TEST(BoxGrid, NamesTheInstancesInSomeCellsOnceEachInTheOrderTheyWereMade) {
    ensureSprites();
    testing_support::TempDir dir;
    Field field(dir.path());
    rt::World& w = field.world;
    const rt::RoomDef room = fieldRoom();
    // Cells of 32 px from the room's corner. Made in this order:
    struct Placed {
        const char* name;
        double x, y;
    };
    const Placed placed[] = {
        {"a", 100, 100}, // columns 2-3, rows 2-3
        {"b", 50, 50},   // column 1, row 1
        {"c", 80, 50},   // column 2, row 1
        {"d", 300, 300}, // far off
        {"e", 60, 60},   // columns 1-2, rows 1-2
        {"f", 110, 80},  // column 3, row 2
    };
    rt::BoxGrid grid(0, 32, room.width, room.height);
    std::vector<std::pair<rt::Instance*, std::string>> names;
    // Placed in the grid out of the order they were made.
    for (const Placed& p : placed) names.emplace_back(&w.create<Dot>(p.x, p.y), p.name);
    for (int i : {4, 0, 5, 2, 1, 3}) grid.place(*names[static_cast<std::size_t>(i)].first);

    struct Ask {
        rt::Rect box;
        int from; // the first instance that counts, by its place above
        const char* expected;
    };
    const Ask asks[] = {
        {{50, 50, 60, 60}, 0, "be"},      // one cell
        {{60, 50, 70, 60}, 0, "bce"},     // two cells, e in both
        {{60, 70, 100, 80}, 0, "aef"},    // a row of three cells, a and e in two
        {{60, 70, 100, 80}, 4, "ef"},     // from e on, three cells
        {{90, 90, 100, 100}, 0, "aef"},   // four cells
        {{40, 40, 120, 100}, 0, "abcef"}, // nine cells
        {{40, 40, 120, 100}, 2, "cef"},   // from c on
        {{60, 50, 70, 60}, 4, "e"},       // from e on, two cells
        {{500, 500, 520, 520}, 0, ""},    // nobody there
    };
    for (const Ask& ask : asks) {
        const std::uint64_t from =
            ask.from == 0 ? 0 : names[static_cast<std::size_t>(ask.from)].first->serial();
        std::string got;
        grid.queryInOrder(grid.cellsOf(ask.box), from, [&](rt::Instance& in) {
            for (const auto& [who, name] : names)
                if (who == &in) got += name;
        });
        EXPECT_EQ(got, ask.expected) << ask.box.left << "," << ask.box.top;
    }

    // Moved across cells, an instance keeps its place in the order.
    names[0].first->x = 55; // a into column 1, rows 2-3
    grid.place(*names[0].first);
    std::string got;
    grid.queryInOrder(grid.cellsOf(rt::Rect{50, 50, 60, 60}), 0, [&](rt::Instance& in) {
        for (const auto& [who, name] : names)
            if (who == &in) got += name;
    });
    EXPECT_EQ(got, "be");
    got.clear();
    grid.queryInOrder(grid.cellsOf(rt::Rect{40, 70, 60, 100}), 0, [&](rt::Instance& in) {
        for (const auto& [who, name] : names)
            if (who == &in) got += name;
    });
    EXPECT_EQ(got, "ae");
}

} // namespace
