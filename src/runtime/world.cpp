#include "runtime/world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/box_grid.h"
#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/physics.h"
#include "runtime/real.h"

namespace rt {
namespace {
constexpr int kKindSlot = 0, kSolidSlot = 1;
} // namespace

// ---- sounds -----------------------------------------------------------------

int Sound::id(std::string_view name) const {
    const int i = mixer_.find(name);
    if (i < 0) throw std::out_of_range("unknown sound: " + std::string(name));
    return i;
}

void Sound::play(std::string_view name, bool loop, int priority) {
    const int i = id(name);
    if (Trace* t = world_.trace()) {
        TraceEvent e = t->event(world_.frame(), "sound");
        e["action"] = "play";
        e["sound"] = name;
        e["loop"] = loop;
        e["priority"] = priority;
        t->write(e);
    }
    mixer_.play(i, loop, priority);
}

void Sound::stop(std::string_view name) {
    const int i = id(name);
    if (Trace* t = world_.trace()) {
        TraceEvent e = t->event(world_.frame(), "sound");
        e["action"] = "stop";
        e["sound"] = name;
        t->write(e);
    }
    mixer_.stop(i);
}

void Sound::stopAll() {
    if (Trace* t = world_.trace()) {
        TraceEvent e = t->event(world_.frame(), "sound");
        e["action"] = "stop_all";
        t->write(e);
    }
    mixer_.stopAll();
}

bool Sound::isPlaying(std::string_view name) const {
    return mixer_.isPlaying(id(name));
}

void Sound::setPitch(std::string_view name, double pitch) {
    mixer_.setPitch(id(name), pitch);
}

// ---- world ------------------------------------------------------------------

World::World(WorldServices services, std::vector<RoomDef> rooms)
    : services_(services), rooms_(std::move(rooms)), sound_(services.mixer, *this) {
    ads_.onInit = [this](const std::string& id, bool test) {
        if (Trace* t = trace()) {
            TraceEvent e = t->event(frame_, "ad");
            e["action"] = "init";
            e["id"] = id;
            e["test"] = test;
            t->write(e);
        }
    };
    ads_.onShow = [this](const std::string& placement) {
        if (Trace* t = trace()) {
            TraceEvent e = t->event(frame_, "ad");
            e["action"] = "show";
            e["placement"] = placement;
            t->write(e);
        }
    };
    web_.onOpen = [this](const std::string& url) {
        if (Trace* t = trace()) {
            TraceEvent e = t->event(frame_, "url");
            e["url"] = url;
            t->write(e);
        }
    };
}

World::~World() {
    // Instances may hold physics bodies; free them while the physics world lives.
    order_.clear();
    byKind_.clear();
}

int World::findRoom(std::string_view name) const {
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].name == name) return static_cast<int>(i);
    return -1;
}

void World::start(int room) {
    frame_ = 0;
    changeRoom(room);
}

void World::goTo(int room) {
    if (room < 0 || room >= static_cast<int>(rooms_.size()))
        throw std::out_of_range("no room number " + std::to_string(room));
    pending_ = room;
}

const std::vector<Instance*>* World::list(KindId kind) const {
    if (kind < 0 || static_cast<std::size_t>(kind) >= byKind_.size()) return nullptr;
    return &byKind_[static_cast<std::size_t>(kind)];
}

int World::count(KindId kind) const {
    if (kind < 0 || static_cast<std::size_t>(kind) >= liveByKind_.size()) return 0;
    return liveByKind_[static_cast<std::size_t>(kind)];
}

std::vector<Instance*> World::instances() const {
    std::vector<Instance*> v;
    for (const auto& p : order_)
        if (!p->removed_) v.push_back(p.get());
    return v;
}

void World::adopt(std::unique_ptr<Instance> owned, KindId kind, double x, double y) {
    Instance& in = *owned;
    in.world_ = this;
    in.kind_ = kind;
    in.serial_ = ++serial_;
    in.bornFrame_ = frame_;
    in.x.setKept(x);
    in.y.setKept(y);
    in.xstart = x;
    in.ystart = y;
    // Made in this frame: its previous place is where it was made.
    in.keptFrame_ = static_cast<std::uint32_t>(frame_);
    in.xprevious_ = x;
    in.yprevious_ = y;
    // Timers set before the instance joined the world count as set now.
    in.timer.clock_ = &frame_;
    in.timer.setFrame_ = frame_;
    in.timer.setNow_ = (1u << kTimers) - 1;
    in.timer.owner_ = &in;
    in.timer.joining_ = &timedJoining_;
    in.timer.listed_ = false;
    if (in.timer.running_ != 0) {
        in.timer.listed_ = true;
        timedJoining_.push_back(&in);
    }
    for (int e = 0; e < kEventLists; ++e)
        if (in.events_ & (1u << e)) withEvent_[static_cast<std::size_t>(e)].push_back(&in);
    in.moving_ = in.reacting_ = in.animating_ = false;
    if (in.hspeed_ != 0 || in.vspeed_ != 0 || in.onPath_) joinPass(in, Pass::Motion);
    if (!in.reacts_.empty()) joinPass(in, Pass::Collision);
    if (!in.stillPicture()) joinPass(in, Pass::Animation);
    const auto k = static_cast<std::size_t>(kind);
    if (byKind_.size() <= k) {
        byKind_.resize(k + 1);
        liveByKind_.resize(k + 1);
    }
    in.kindPos_ = byKind_[k].size();
    byKind_[k].push_back(&in);
    dropScan(kind);
    ++liveByKind_[k];
    in.movedList_ = &moved_;
    in.listed_ = false;
    in.moved(); // the grids take it in when next used
    order_.push_back(std::move(owned));
    ++live_;
    peak_ = std::max(peak_, live_);
    drawOrderDirty_ = ownDrawOrderDirty_ = true;
    if (in.solid_) solids_.push_back(&in);
}

void World::traceCreate(const Instance& who) {
    Trace* t = trace();
    if (!t) return;
    TraceEvent e = t->event(frame_, "create");
    e["kind"] = who.kindName();
    e["x"] = who.x.get();
    e["y"] = who.y.get();
    e["sprite"] = who.sprite ? who.sprite->name : "";
    e["image"] = who.frame();
    if (who.hasBox()) {
        const Rect b = who.box();
        e["box"] = {b.left, b.top, b.right, b.bottom};
    }
    t->write(e);
}

void World::removed(Instance& who) {
    // Out of the grids at once: what they hold is alive.
    if (solidGrid_) solidGrid_->remove(who);
    if (BoxGrid* grid = gridOfKind(who.kind_)) grid->remove(who);
    dropScan(who.kind_);
    --live_;
    --liveByKind_[static_cast<std::size_t>(who.kind_)];
    anyRemoved_ = true;
}

void World::solidChanged(Instance& who) {
    if (who.solid_)
        solids_.push_back(&who);
    else
        solids_.erase(std::remove(solids_.begin(), solids_.end(), &who), solids_.end());
    if (solidGrid_) {
        if (who.solid_) {
            solidGrid_->place(who);
            wantMoves(who);
        } else {
            solidGrid_->remove(who);
        }
    }
}

// Where the first instance created after `serial` stands in a pass's list,
// kept in creation order.
std::size_t World::placeAfter(const std::vector<PassEntry>& list, std::uint64_t serial) {
    return static_cast<std::size_t>(
        std::upper_bound(list.begin(), list.end(), serial,
                         [](std::uint64_t s, const PassEntry& e) { return s < e.serial; }) -
        list.begin());
}

void World::joinPass(Instance& who, Pass which) {
    PassList& pass = which == Pass::Motion      ? movers_
                     : which == Pass::Collision ? reactors_
                                                : animators_;
    switch (which) {
    case Pass::Motion:
        who.moving_ = true;
        break;
    case Pass::Collision:
        who.reacting_ = true;
        break;
    case Pass::Animation:
        who.animating_ = true;
        break;
    }
    pass.list.insert(pass.list.begin() +
                         static_cast<std::ptrdiff_t>(placeAfter(pass.list, who.serial_)),
                     PassEntry{&who, who.serial_});
    pass.changed = true;
}

// Like each(): the instances that existed when the pass began, in creation
// order; one that joins during the pass is visited in it when it comes after
// the instance whose event let it join, as in a pass over every instance.
template <int Lines, class F> void World::visitPass(PassList& pass, F&& f) {
    const std::uint64_t newest = serial_;
    pass.changed = false;
    for (std::size_t i = 0; i < pass.list.size();) {
        // The instances are far apart in memory: ask for the two lines the
        // passes read of one a few turns ahead, so that they have come by its turn.
        if (i + kAhead < pass.list.size()) {
            const char* ahead = reinterpret_cast<const char*>(pass.list[i + kAhead].who);
            __builtin_prefetch(ahead);
            if constexpr (Lines > 1) __builtin_prefetch(ahead + 64);
        }
        const auto [in, at] = pass.list[i];
        if (at > newest) break;
        if (!in->removed_) f(*in);
        if (!pass.changed) {
            ++i;
            continue;
        }
        pass.changed = false;
        i = placeAfter(pass.list, at);
    }
}

void World::reap() {
    if (!anyRemoved_) return;
    anyRemoved_ = false;
    auto gone = [](const Instance* p) { return p->removed_; };
    moved_.erase(std::remove_if(moved_.begin(), moved_.end(), gone), moved_.end());
    for (auto& list : withEvent_)
        list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
    for (PassList* pass : {&movers_, &reactors_, &animators_})
        pass->list.erase(std::remove_if(pass->list.begin(), pass->list.end(),
                                        [](const PassEntry& e) { return e.who->removed_; }),
                         pass->list.end());
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), gone), timed_.end());
    timedJoining_.erase(std::remove_if(timedJoining_.begin(), timedJoining_.end(), gone),
                        timedJoining_.end());
    for (auto& p : order_) {
        if (!p->removed_) continue;
        if (solidGrid_) solidGrid_->remove(*p);
        if (BoxGrid* grid = gridOfKind(p->kind_)) grid->remove(*p);
        if (p->body >= 0 && physics_) physics_->destroy(p->body);
    }
    for (auto& list : byKind_) {
        list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->kindPos_ = i;
    }
    solids_.erase(std::remove_if(solids_.begin(), solids_.end(), gone), solids_.end());
    drawOrder_.clear();
    ownDrawOrder_.clear();
    drawOrderDirty_ = ownDrawOrderDirty_ = true;
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const Tween& t) { return t.who->removed_; }),
                  tweens_.end());
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [](const std::unique_ptr<Instance>& p) { return p->removed_; }),
                 order_.end());
}

void World::clearRoom() {
    // Index loop: a room-end event may create instances, which end with the
    // room without an event of their own.
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!order_[i]->removed_) order_[i]->onRoomEnd();
    tweens_.clear();
    drawOrder_.clear();
    ownDrawOrder_.clear();
    solids_.clear();
    for (auto& list : withEvent_) list.clear();
    movers_.list.clear();
    reactors_.list.clear();
    animators_.list.clear();
    timed_.clear();
    timedJoining_.clear();
    kindGrids_.clear();
    solidGrid_.reset();
    scans_.clear();
    order_.clear();
    moved_.clear();
    for (auto& list : byKind_) list.clear();
    std::fill(liveByKind_.begin(), liveByKind_.end(), 0);
    live_ = 0;
    anyRemoved_ = false;
    physics_.reset();
    input_.clearVirtualKeys();
    lastTexts_.clear();
}

void World::changeRoom(int room) {
    pending_.reset();
    clearRoom();
    room_ = room;
    const RoomDef& def = rooms_.at(static_cast<std::size_t>(room));
    viewX = viewY = 0;
    input_.setView(0, 0);
    backdrop_ = def.backdrop.empty() ? nullptr : &sprites().get(def.backdrop);
    if (def.physics) physics_ = std::make_unique<Physics>(32.0, def.speed);
    services_.mixer.setFramesPerSecond(def.speed);
    // Saved files changed from outside the game are seen from this room on.
    services_.ini.recheckDisk();
    if (Trace* t = trace()) {
        TraceEvent e = t->event(frame_, "room");
        e["room"] = def.name;
        t->write(e);
    }
    for (const Placement& p : def.placed) {
        Instance& in = p.make(*this, p.x, p.y);
        if (p.setup) p.setup(in);
        traceCreate(in);
    }
    if (def.setup) def.setup(*this);
}

// ---- one frame --------------------------------------------------------------

void World::step() {
    ++frame_;
    input_.setView(viewX, viewY);
    input_.sample(frame_);
    eachWith(kHasBeginStep, [](Instance& in) { in.onBeginStep(); });
    runTimers();
    runTaps();
    eachWith(kHasStep, [](Instance& in) { in.onStep(); });
    runMotion();
    runCollisions();
    runOutside();
    eachWith(kHasEndStep, [](Instance& in) { in.onEndStep(); });
    runAnimation();
    runTweens();
    if (Trace* t = trace(); t && t->positionsDue(frame_)) tracePositions(*t);
}

void World::tracePositions(Trace& t) {
    TraceEvent e = t.event(frame_, "positions");
    TraceEvent list = TraceEvent::array();
    for (const Instance* in : instances()) {
        TraceEvent one;
        one["kind"] = in->kindName();
        one["x"] = in->x.get();
        one["y"] = in->y.get();
        list.push_back(std::move(one));
    }
    e["instances"] = std::move(list);
    t.write(e);
}

void World::runTimers() {
    const long now = frame_;
    // Those whose first timer was set since the last pass join in creation order.
    if (!timedJoining_.empty()) {
        auto older = [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; };
        std::sort(timedJoining_.begin(), timedJoining_.end(), older);
        const auto middle = static_cast<std::ptrdiff_t>(timed_.size());
        timed_.insert(timed_.end(), timedJoining_.begin(), timedJoining_.end());
        std::inplace_merge(timed_.begin(), timed_.begin() + middle, timed_.end(), older);
        timedJoining_.clear();
    }
    // Timers set during this pass were set in this frame: they wait for the
    // next frame's count, so an instance that joins now has nothing to do
    // in this pass and joins at the next.
    std::size_t kept = 0;
    for (std::size_t n = 0; n < timed_.size(); ++n) {
        Instance& in = *timed_[n];
        if (!in.removed_) tickTimers(in, now);
        if (!in.removed_ && in.timer.running_ != 0)
            timed_[kept++] = &in;
        else
            in.timer.listed_ = false;
    }
    timed_.resize(kept);
}

void World::tickTimers(Instance& in, long now) {
    // Count every timer down first, then fire the due ones. A timer set in
    // this frame, before this phase or by an earlier timer's event of any
    // instance, waits for the next frame's count.
    Timers& timers = in.timer;
    if (timers.running_ == 0) return;
    std::array<bool, kTimers> due{};
    bool any = false;
    for (std::size_t i = 0; i < kTimers; ++i) {
        double& t = timers.left_[i];
        if (t <= 0 || timers.setIn(i, now)) continue;
        t -= 1;
        if (t <= 0) {
            t = -1;
            timers.running_ &= ~(1u << i);
            due[i] = any = true;
        }
    }
    if (!any) return;
    for (std::size_t i = 0; i < kTimers; ++i) {
        // A handler that set a due timer again, or stopped it, has the last word.
        if (!due[i] || timers.setIn(i, now)) continue;
        in.onTimer(static_cast<int>(i));
        if (in.removed_) return;
    }
}

bool World::tapReleased(const Instance& who) const {
    return input_.pointerReleased() && who.bornFrame_ < input_.pointerPressFrame();
}

void World::runTaps() {
    if (!input_.pointerReleased()) return;
    const double px = input_.x(0), py = input_.y(0);
    eachWith(kHasTap, [&](Instance& in) {
        if (tapReleased(in) && in.hasBox() && in.box().contains(px, py)) in.onTap();
    });
}

void World::runMotion() {
    const long now = frame_;
    visitPass<2>(movers_, [now](Instance& in) {
        if (in.hspeed_ != 0 || in.vspeed_ != 0) {
            in.keepPlace(now);
            // One word to the instance for both: its box and grids follow.
            double& x = in.x.value_;
            double& y = in.y.value_;
            const double nx = x + in.hspeed_, ny = y + in.vspeed_;
            const bool xMoved = !(nx == x), yMoved = !(ny == y);
            if (xMoved) x = nx;
            if (yMoved) y = ny;
            if (xMoved || yMoved) in.moved();
        }
        if (in.onPath_) in.followPath();
    });
    // Those at rest leave the list until they move again.
    if (moversMayRest_) {
        moversMayRest_ = false;
        auto resting = [](const PassEntry& e) {
            Instance* in = e.who;
            if (!in->removed_ && (in->hspeed_ != 0 || in->vspeed_ != 0 || in->onPath_))
                return false;
            in->moving_ = false;
            return true;
        };
        movers_.list.erase(std::remove_if(movers_.list.begin(), movers_.list.end(), resting),
                           movers_.list.end());
    }
    if (physics_) {
        physics_->step();
        each([this](Instance& in) {
            if (in.body < 0) return;
            const Vec2 p = physics_->position(in.body);
            in.x = p.x;
            in.y = p.y;
        });
    }
}

// Each instance in creation order meets, for each kind it reacts to in the
// order it named them, the instances of that kind whose boxes overlap its own,
// in their creation order, as the boxes stand when each pair is tested: a
// handler may move, create or remove instances, and the pairs after it see
// that. The grids narrow the search without changing that order.
void World::runCollisions() {
    // A collision test reads only the first line of an instance.
    visitPass<1>(reactors_, [this](Instance& in) {
        // Index loop: a handler may add kinds to react to.
        for (std::size_t r = 0; r < in.reacts_.size(); ++r) {
            const KindId k = in.reacts_[r];
            const std::vector<Instance*>* others = list(k);
            if (!others || others->empty()) continue;
            if (!in.hasBox()) return;
            if (others->size() < gridFrom_) {
                if (!collideDirect(in, k)) return;
                continue;
            }
            BoxGrid& grid = *kindGrid(k);
            if (!moved_.empty()) catchUpGrids();
            // Most instances stand where the kind has nobody: that costs a
            // look at a few cells' bits.
            const Rect mine = in.boxNow();
            const BoxGrid::Cells cells = grid.cellsOf(mine);
            if (grid.anyIn(cells) && !collideByGrid(in, grid, mine, cells)) return;
        }
    });
    runPhysicsTouches();
}

// One collision event; false when it removed the instance.
bool World::meet(Instance& in, Instance& other) {
    if (other.solid_) {
        // Back to where it stood before this frame's motion; one that has
        // not moved in this frame stands there.
        if (in.keptFrame_ == static_cast<std::uint32_t>(frame_)) {
            in.x = in.xprevious_;
            in.y = in.yprevious_;
        }
    }
    in.onCollision(other);
    return !in.removed_;
}

[[gnu::always_inline]] inline bool World::collideDirect(Instance& in, KindId kind) {
    const auto k = static_cast<std::size_t>(kind);
    if (gridFrom_ == SIZE_MAX) return collideDirectFrom(in, k, 0, in.boxNow());
    // Up to the first meeting nothing changes: the boxes kept side by side
    // are the members' boxes as they stand. Every edge is compared, with no
    // early way out, as most boxes meet none.
    const Scan& scan =
        k < scans_.size() && scans_[k].valid && moved_.empty() ? scans_[k] : scanOf(k);
    const Rect mine = in.boxNow();
    const Rect* boxes = scan.boxes.data();
    const std::size_t m = scan.boxes.size();
    for (std::size_t s = 0; s < m; ++s) {
        const Rect& b = boxes[s];
        const bool overlap = (mine.left < b.right) & (b.left < mine.right) & (mine.top < b.bottom) &
                             (b.top < mine.bottom);
        if (!overlap || scan.who[s] == &in) continue;
        Instance& o = *scan.who[s];
        if (!meet(in, o)) return false;
        return collideDirectFrom(in, k, o.kindPos_ + 1, in.hasBox() ? in.boxNow() : mine);
    }
    return true;
}

// The scan from place `from` of the kind's list on, each member as it stands.
bool World::collideDirectFrom(Instance& in, std::size_t k, std::size_t from, Rect mine) {
    // Index loop: a handler may create instances, and the list is asked for
    // anew after one, which may have added kinds; nothing else changes it.
    const std::vector<Instance*>* others = &byKind_[k];
    std::size_t n = others->size();
    for (std::size_t j = from; j < n; ++j) {
        Instance* o = (*others)[j];
        if (o == &in || o->removed_ || !o->hasBox()) continue;
        if (!mine.overlaps(o->box())) continue;
        if (!meet(in, *o)) return false;
        others = &byKind_[k];
        n = others->size();
        if (in.hasBox()) mine = in.boxNow();
    }
    return true;
}

const World::Scan& World::scanOf(std::size_t kind) const {
    if (scans_.size() <= kind) scans_.resize(kind + 1);
    if (!moved_.empty()) catchUpGrids();
    Scan& scan = scans_[kind];
    if (scan.valid) return scan;
    if (!scan.tracked) {
        // From now on the members' moves are heard of.
        scan.tracked = true;
        for (Instance* o : byKind_[kind]) wantMoves(*o);
        catchUpGrids();
    }
    scan.boxes.clear();
    scan.who.clear();
    for (Instance* o : byKind_[kind]) {
        if (o->removed_ || !o->hasBox()) continue;
        scan.boxes.push_back(o->box());
        scan.who.push_back(o);
    }
    scan.valid = true;
    return scan;
}

// The instances of the kind in the cells that the box meets, in the kind's
// creation order, are those it may meet. Each is tested against the boxes as
// they stand when its turn comes, so a handler that moves something within
// those cells changes nothing here; only the cells this instance's box
// reaches anew, and those that come into the cells, join the list, in their
// place in the order.
bool World::collideByGrid(Instance& in, BoxGrid& grid, Rect mine, BoxGrid::Cells asked) {
    grid.members(asked, 0, candidates_);
    // Not itself: found by its place in the order.
    const auto self = std::lower_bound(
        candidates_.begin(), candidates_.end(), in.serial_,
        [](const BoxGrid::Member& m, std::uint64_t serial) { return m.serial < serial; });
    if (self != candidates_.end() && self->who == &in) candidates_.erase(self);
    grid.watch(asked);
    // The grid is brought up to date before the first test and after every
    // event, so the box it keeps is the candidate's box as it stands, and
    // only a meeting reads the instance itself. Once an entry has been let
    // go (an instance destroyed or without a box), a candidate whose entry
    // is no longer its own is asked directly.
    const std::uint64_t freed = grid.freed();
    for (std::size_t c = 0; c < candidates_.size(); ++c) {
        if (grid.freed() == freed) {
            const BoxGrid::Member* all = candidates_.data();
            c = static_cast<std::size_t>(
                grid.firstOverlapping(all + c, all + candidates_.size(), mine) - all);
            if (c == candidates_.size()) break;
        }
        const BoxGrid::Member o = candidates_[c];
        if (grid.freed() == freed) {
            // Found above.
        } else if (grid.stillHolds(o)) {
            if (!mine.overlaps(grid.boxOf(o))) continue;
        } else {
            if (o.who->removed_ || !o.who->hasBox()) continue;
            if (!mine.overlaps(o.who->box())) continue;
        }
        if (!meet(in, *o.who)) {
            grid.unwatch();
            return false;
        }
        if (in.hasBox()) mine = in.boxNow();
        if (!moved_.empty()) catchUpGrids();
        const BoxGrid::Cells now = grid.cellsOf(mine);
        if (!asked.holds(now) || !grid.entrants().empty())
            addCandidates(in, grid, asked, now, o.serial + 1, c + 1);
    }
    grid.unwatch();
    return true;
}

// Those still to test, from place `tail` of the list on, gain the instances
// made from serial `from` on that the cells `now` reach beyond those asked,
// and those that came into the asked cells.
void World::addCandidates(Instance& in, BoxGrid& grid, BoxGrid::Cells& asked,
                          const BoxGrid::Cells& now, std::uint64_t from, std::size_t tail) {
    joining_.clear();
    auto take = [&](const BoxGrid::Member& o) {
        if (o.who != &in && o.serial >= from) joining_.push_back(o);
    };
    for (const BoxGrid::Member& o : grid.entrants()) take(o);
    if (!asked.holds(now)) {
        const BoxGrid::Cells grown = asked.joined(now);
        grid.queryOutside(grown, asked, take);
        asked = grown;
    }
    grid.watch(asked);
    if (joining_.empty()) return;
    auto older = [](const BoxGrid::Member& a, const BoxGrid::Member& b) {
        return a.serial < b.serial;
    };
    std::sort(joining_.begin(), joining_.end(), older);
    // Merged into the rest of the list; one already in it comes once.
    merged_.clear();
    auto a = candidates_.begin() + static_cast<std::ptrdiff_t>(tail);
    auto b = joining_.begin();
    while (a != candidates_.end() || b != joining_.end()) {
        BoxGrid::Member next;
        if (b == joining_.end() || (a != candidates_.end() && older(*a, *b)))
            next = *a++;
        else
            next = *b++;
        if (merged_.empty() || merged_.back().serial != next.serial) merged_.push_back(next);
    }
    candidates_.resize(tail);
    candidates_.insert(candidates_.end(), merged_.begin(), merged_.end());
}

std::unique_ptr<BoxGrid> World::makeGrid(int slot, const std::vector<Instance*>& members) const {
    std::vector<double> sides;
    for (const Instance* in : members) {
        if (in->removed_ || !in->hasBox()) continue;
        const Rect& b = in->box();
        sides.push_back((b.right - b.left + b.bottom - b.top) / 2);
    }
    double side = 0;
    if (!sides.empty()) {
        auto mid = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2);
        std::nth_element(sides.begin(), mid, sides.end());
        side = *mid;
    }
    const RoomDef& def = roomDef();
    auto grid = std::make_unique<BoxGrid>(slot, BoxGrid::cellFor(side), def.width, def.height);
    for (Instance* in : members)
        if (!in->removed_) grid->place(*in);
    return grid;
}

BoxGrid* World::makeKindGrid(KindId kind) const {
    const auto k = static_cast<std::size_t>(kind);
    if (kindGrids_.size() <= k) kindGrids_.resize(k + 1);
    catchUpGrids();
    kindGrids_[k] = makeGrid(kKindSlot, byKind_[k]);
    for (Instance* in : byKind_[k]) wantMoves(*in);
    catchUpGrids();
    return kindGrids_[k].get();
}

BoxGrid* World::solidGrid() const {
    if (!solidGrid_) {
        catchUpGrids();
        solidGrid_ = makeGrid(kSolidSlot, solids_);
        for (Instance* in : solids_) wantMoves(*in);
        catchUpGrids();
    }
    return solidGrid_.get();
}

void World::catchUpGrids() const {
    for (Instance* in : moved_) {
        if (in->removed_) continue;
        BoxGrid* grid = gridOfKind(in->kind_);
        if (grid) grid->place(*in);
        const bool solid = in->solid_ && solidGrid_;
        if (solid) solidGrid_->place(*in);
        const auto k = static_cast<std::size_t>(in->kind_);
        const bool scanned = k < scans_.size() && scans_[k].tracked;
        if (scanned) scans_[k].valid = false;
        // One that no grid or scan holds stays marked as listed: its moves
        // are not worth hearing of until one takes it in (wantMoves).
        in->listed_ = !grid && !solid && !scanned;
    }
    moved_.clear();
}

// A grid has taken the instance in: its moves are heard of from now on.
void World::wantMoves(Instance& in) const {
    if (in.listed_ && !in.removed_ && in.movedList_) {
        // It may still be in the list from before; a second entry is harmless.
        in.listed_ = false;
        in.moved();
    }
}

void World::runPhysicsTouches() {
    if (!physics_) return;
    for (const Touch& t : physics_->touching()) {
        auto* a = static_cast<Instance*>(t.a);
        auto* b = static_cast<Instance*>(t.b);
        if (!a || !b) continue;
        if (!a->removed_ && !b->removed_) a->onCollision(*b);
        if (!a->removed_ && !b->removed_) b->onCollision(*a);
    }
}

void World::runOutside() {
    const RoomDef& def = roomDef();
    const Rect room{0, 0, double(def.width), double(def.height)};
    eachWith(kHasOutsideRoom, [&](Instance& in) {
        if (!in.hasBox()) return;
        const Rect b = in.box();
        const bool outside = !(b.right >= room.left && b.left <= room.right &&
                               b.bottom >= room.top && b.top <= room.bottom);
        if (outside && !in.outside_) {
            in.outside_ = true;
            in.onOutsideRoom();
        } else if (!outside) {
            in.outside_ = false;
        }
    });
}

// Only the instances whose pictures may change are visited: a still one
// would come back to where it was.
void World::runAnimation() {
    visitPass<2>(animators_, [this](Instance& in) {
        if (in.stillPicture()) {
            animatorsMayRest_ = true;
            return;
        }
        const double n = in.sprite->frames;
        // Speeds such as 0.2 or 0.8 do not add up exactly; snap to the whole
        // picture they mean, so eight pictures at 0.8 end in the tenth frame.
        double index = snapWhole(in.imageIndex + in.imageSpeed);
        bool wrapped = false;
        if (index >= n) {
            // One picture and a whole index: the wrap is back to 0.
            const bool whole =
                n == 1 && index < 0x1p52 && index == double(static_cast<long long>(index));
            index = whole ? 0.0 : index - n * std::floor(index / n);
            wrapped = true;
        } else if (index < 0) {
            index += n * std::ceil(-index / n);
            wrapped = true;
        }
        in.imageIndex = index;
        if (wrapped && (in.events_ & kHasAnimationEnd)) in.onAnimationEnd();
    });
    // Those showing a still picture leave the list until it changes again.
    if (animatorsMayRest_) {
        animatorsMayRest_ = false;
        auto still = [](const PassEntry& e) {
            Instance* in = e.who;
            if (!in->removed_ && !in->stillPicture()) return false;
            in->animating_ = false;
            return true;
        };
        animators_.list.erase(std::remove_if(animators_.list.begin(), animators_.list.end(), still),
                              animators_.list.end());
    }
}

void World::tween(Instance& who, TweenProperty property, double from, double to, int frames,
                  Ease curve) {
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.who == &who && t.property == property; }),
        tweens_.end());
    Tween t{&who, property, from, to, 0, 0, std::max(frames, 1), 0, curve};
    tweens_.push_back(t);
    if (property == TweenProperty::Scale) who.xscale = who.yscale = from;
    if (property == TweenProperty::Angle) who.angle = from;
}

void World::tweenPosition(Instance& who, double x0, double y0, double x1, double y1, int frames,
                          Ease curve) {
    tween(who, TweenProperty::Position, x0, x1, frames, curve);
    Tween& t = tweens_.back();
    t.from2 = y0;
    t.to2 = y1;
    who.x = x0;
    who.y = y0;
}

void World::runTweens() {
    for (Tween& t : tweens_) {
        if (t.who->removed_) continue;
        ++t.elapsed;
        const double e = ease(t.curve, double(t.elapsed) / t.frames);
        const double v = t.from + (t.to - t.from) * e;
        switch (t.property) {
        case TweenProperty::Scale:
            t.who->xscale = t.who->yscale = v;
            break;
        case TweenProperty::Angle:
            t.who->angle = v;
            break;
        case TweenProperty::Position:
            t.who->x = v;
            t.who->y = t.from2 + (t.to2 - t.from2) * e;
            break;
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const Tween& t) { return t.elapsed >= t.frames; }),
                  tweens_.end());
}

// ---- motion helpers ---------------------------------------------------------

bool World::placeFree(const Instance& self, double px, double py) const {
    Rect mine;
    if (!self.boxAt(px, py, mine)) return true;
    auto blocks = [&](const Instance& s) {
        return &s != &self && !s.removed_ && s.solid_ && s.hasBox() && mine.overlaps(s.box());
    };
    if (solids_.size() < gridFrom_) {
        for (const Instance* s : solids_)
            if (blocks(*s)) return false;
        return true;
    }
    BoxGrid* grid = solidGrid();
    catchUpGrids();
    // Up to date, the solids' grid holds only solids with boxes, alive, and
    // their boxes as they stand.
    bool free = true;
    grid->queryBoxes(mine, [&](const Instance& s, const Rect& box) {
        free = free && !(&s != &self && mine.overlaps(box));
    });
    return free;
}

// The plain bounce: reverse whichever component of the motion would carry the
// instance into a solid, or both when only the two together would.
void World::bounceSolid(Instance& self) {
    const double h = self.hspeed_, v = self.vspeed_;
    const bool hBlocked = !placeFree(self, self.x + h, self.y);
    const bool vBlocked = !placeFree(self, self.x, self.y + v);
    if (hBlocked) self.setHspeed(-h);
    if (vBlocked) self.setVspeed(-self.vspeed_);
    if (!hBlocked && !vBlocked && !placeFree(self, self.x + h, self.y + v)) {
        self.setHspeed(-h);
        self.setVspeed(-v);
    }
}

// ---- drawing ----------------------------------------------------------------

void World::draw(Canvas& canvas) {
    canvas_ = &canvas;
    const RoomDef& def = roomDef();
    // A backdrop is opaque and as large as the canvas: nothing to clear under it.
    const bool covered = backdrop_ && backdrop_->opaque && backdrop_->width >= kCanvasWidth &&
                         backdrop_->height >= kCanvasHeight && viewX == 0 && viewY == 0;
    if (covered)
        canvas.beginCovered(def.background);
    else
        canvas.begin(def.background);
    if (backdrop_)
        drawSprite(*backdrop_, 0, viewX + backdrop_->originX, viewY + backdrop_->originY);

    // On a canvas that draws nothing, only kinds with draw events of their
    // own have anything to do (texts to trace, readouts to read); among
    // themselves they keep the order of the whole drawing.
    const bool real = canvas.real();
    std::vector<Instance*>& order = real ? drawOrder_ : ownDrawOrder_;
    bool& dirty = real ? drawOrderDirty_ : ownDrawOrderDirty_;
    if (dirty) {
        order.clear();
        for (auto& p : order_)
            if (!p->removed_ && (real || (p->events_ & kHasDraw))) order.push_back(p.get());
        dirty = false;
    }
    // Deeper instances first; equal depths keep creation order. Depths rarely
    // change, so the common case is one check of an already sorted list.
    auto deeper = [](const Instance* a, const Instance* b) {
        return a->depth != b->depth ? a->depth > b->depth : a->serial_ < b->serial_;
    };
    if (!std::is_sorted(order.begin(), order.end(), deeper))
        std::sort(order.begin(), order.end(), deeper);

    const bool textTrace = trace() && trace()->withText();
    texts_.clear();
    for (Instance* in : order)
        if (!in->removed_ && in->visible) in->onDraw();
    canvas.end();
    canvas_ = &nullCanvas_;

    if (textTrace && texts_ != lastTexts_) {
        for (const DrawnText& t : texts_) {
            TraceEvent e = trace()->event(frame_, "text");
            e["text"] = t.text;
            e["x"] = t.x;
            e["y"] = t.y;
            trace()->write(e);
        }
        lastTexts_ = texts_;
    }
}

void World::endFrame() {
    services_.mixer.advanceFrame();
    reap();
    if (pending_) changeRoom(*pending_);
}

void World::runFrame(Canvas& canvas) {
    step();
    draw(canvas);
    endFrame();
}

void World::drawSprite(const Sprite& s, double frame, double x, double y, double xscale,
                       double yscale, double angle, Color tint, double alpha) {
    if (!canvas_->real()) return;
    canvas_->sprite(
        {&s, frameOf(s, frame), x - viewX, y - viewY, xscale, yscale, angle, tint, alpha});
}

void World::drawText(int font, std::string_view text, double x, double y, Color color, HAlign h,
                     VAlign v, bool turned, double alpha) {
    if (trace() && trace()->withText()) texts_.push_back({std::string(text), x, y});
    if (!canvas_->real()) return;
    TextDraw d;
    d.font = font;
    d.text = text;
    d.x = x - viewX;
    d.y = y - viewY;
    d.color = color;
    d.alpha = alpha;
    d.halign = h;
    d.valign = v;
    d.turned = turned;
    canvas_->text(d);
}

} // namespace rt
