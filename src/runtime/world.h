#pragma once
// The world runs one room at a time: it owns the instances, runs the frame in
// its fixed order and carries out room changes at the end of a frame.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/box_grid.h"
#include "runtime/canvas.h"
#include "runtime/facades.h"
#include "runtime/game_state.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/random.h"
#include "runtime/room.h"
#include "runtime/trace.h"
#include "runtime/tween.h"

namespace rt {

class Mixer;
class IniStorage;
class Physics;

// Instances of one kind, in creation order, skipping removed ones.
template <class T> class KindRange {
  public:
    class iterator {
      public:
        iterator(Instance* const* p, Instance* const* end) : p_(p), end_(end) { skip(); }
        T* operator*() const { return static_cast<T*>(*p_); }
        iterator& operator++() {
            ++p_;
            skip();
            return *this;
        }
        bool operator!=(const iterator& o) const { return p_ != o.p_; }

      private:
        void skip() {
            while (p_ != end_ && (*p_)->removed()) ++p_;
        }
        Instance* const* p_;
        Instance* const* end_;
    };
    explicit KindRange(const std::vector<Instance*>* list) : list_(list) {}
    iterator begin() const { return {data(), data() + size()}; }
    iterator end() const { return {data() + size(), data() + size()}; }

  private:
    Instance* const* data() const { return list_ ? list_->data() : nullptr; }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    const std::vector<Instance*>* list_;
};

// The sounds as the game uses them: by name, traced.
class Sound {
  public:
    Sound(Mixer& mixer, World& world) : mixer_(mixer), world_(world) {}
    void play(std::string_view name, bool loop = false, int priority = 1);
    void stop(std::string_view name);
    void stopAll();
    bool isPlaying(std::string_view name) const;
    void setPitch(std::string_view name, double pitch);
    Mixer& mixer() { return mixer_; }

  private:
    int id(std::string_view name) const;
    Mixer& mixer_;
    World& world_;
};

struct WorldServices {
    Mixer& mixer;
    IniStorage& ini;
    Trace* trace = nullptr; // may be null
};

class World {
  public:
    World(WorldServices services, std::vector<RoomDef> rooms);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Rooms. A change asked for during a frame takes effect at its end.
    void start(int room); // the launch room, at frame 0
    void goTo(int room);
    void restart() { goTo(room_); }
    void next() { goTo(room_ + 1); }
    int room() const { return room_; }
    const RoomDef& roomDef() const { return rooms_.at(static_cast<std::size_t>(room_)); }
    const std::vector<RoomDef>& rooms() const { return rooms_; }
    int findRoom(std::string_view name) const; // -1 when unknown
    int roomSpeed() const { return roomDef().speed; }
    bool roomChangePending() const { return pending_.has_value(); }

    // Instances.
    template <class T> T& create(double x, double y) {
        auto owned = std::make_unique<T>();
        T& t = *owned;
        t.events_ = static_cast<std::uint8_t>(eventsOf<T>());
        adopt(std::move(owned), kindOf<T>(), x, y);
        t.onCreate();
        traceCreate(t);
        return t;
    }
    // Placed instances trace their creation after their set-up.
    template <class T> T& place(double x, double y) {
        auto owned = std::make_unique<T>();
        T& t = *owned;
        t.events_ = static_cast<std::uint8_t>(eventsOf<T>());
        adopt(std::move(owned), kindOf<T>(), x, y);
        t.onCreate();
        return t;
    }
    template <class T> KindRange<T> all() const { return KindRange<T>(list(kindOf<T>())); }
    template <class T> T* first() const {
        for (T* t : all<T>()) return t;
        return nullptr;
    }
    template <class T> bool exists() const { return count(kindOf<T>()) > 0; }
    template <class T> int count() const { return count(kindOf<T>()); }
    int count(KindId kind) const;
    int instanceCount() const { return live_; }
    int peakInstances() const { return peak_; }
    std::vector<Instance*> instances() const; // live ones, in creation order

    // One frame: the events up to drawing, the drawing, and the frame's end
    // (the sound clock, freeing removed instances, a room change).
    void runFrame(Canvas& canvas);
    void runFrame() { runFrame(nullCanvas_); }
    void step();
    void draw(Canvas& canvas);
    void endFrame();
    long frame() const { return frame_; }

    // Drawing, for draw events.
    Canvas& canvas() { return *canvas_; }
    // Whether a text drawn now is seen: on a real canvas, or in a trace of
    // the texts. Frames that draw nowhere need not make their texts.
    bool textSeen() { return canvas_->real() || (services_.trace && services_.trace->withText()); }
    void drawSprite(const Sprite& s, double frame, double x, double y, double xscale = 1,
                    double yscale = 1, double angle = 0, Color tint = kWhite, double alpha = 1);
    void drawText(int font, std::string_view text, double x, double y, Color color,
                  HAlign h = HAlign::Left, VAlign v = VAlign::Top, bool turned = false,
                  double alpha = 1);

    // The broad phase narrows collision and place tests to nearby boxes
    // without changing any outcome or order; off, every pair is tested.
    void setBroadPhase(bool on) { gridFrom_ = on ? kGridFrom : SIZE_MAX; }

    // Motion helpers.
    bool placeFree(const Instance& self, double px, double py) const;
    void bounceSolid(Instance& self);

    // Value animations; a new one of the same property on an instance replaces the old.
    void tween(Instance& who, TweenProperty property, double from, double to, int frames,
               Ease curve = Ease::Shared);
    void tweenPosition(Instance& who, double x0, double y0, double x1, double y1, int frames,
                       Ease curve = Ease::Shared);
    int tweenCount() const { return static_cast<int>(tweens_.size()); }

    double viewX = 0, viewY = 0;

    // The overlay layer that HUDs draw on; this build draws it on the canvas.
    void setOverlaySize(int w, int h) {
        overlayW_ = w;
        overlayH_ = h;
    }
    int overlayWidth() const { return overlayW_; }
    int overlayHeight() const { return overlayH_; }

    // Whether the pointer was released in this frame from a press that came
    // after `who` was made: a tap. A button that appears under a held finger,
    // or a room entered with a finger down, does not take that finger's
    // release as a tap. A room's placed instances are made at the end of the
    // frame that asked for the room, so a press from the next frame on taps them.
    bool tapReleased(const Instance& who) const;

    Input& input() { return input_; }
    Random& random() { return random_; }
    Sound& sound() { return sound_; }
    IniStorage& ini() { return services_.ini; }
    Ads& ads() { return ads_; }
    WebPage& web() { return web_; }
    Power& power() { return power_; }
    Physics* physics() { return physics_.get(); }
    Trace* trace() { return services_.trace; }
    void traceEvent(const TraceEvent& e) {
        if (services_.trace) services_.trace->write(e);
    }

    // The game's own state (its globals), reachable from every kind. A game
    // has one kind of state, which it names when it asks for it.
    void setState(std::unique_ptr<GameState> state) { state_ = std::move(state); }
    const GameState* state() const { return state_.get(); }
    template <class T> T& state() const { return static_cast<T&>(*state_); }

    // Called by Instance.
    void solidChanged(Instance& who);
    enum class Pass { Motion, Collision, Animation };
    void joinPass(Instance& who, Pass pass);
    void mayRest() { moversMayRest_ = true; }
    void removed(Instance& who);

  private:
    void adopt(std::unique_ptr<Instance> owned, KindId kind, double x, double y);
    void traceCreate(const Instance& who);
    void changeRoom(int room);
    void clearRoom();
    void reap();
    void runTimers();
    void tickTimers(Instance& in, long now);
    void runTaps();
    void runMotion();
    void runCollisions();
    bool collideDirect(Instance& in, KindId kind);
    bool collideDirectFrom(Instance& in, std::size_t kind, std::size_t from, Rect mine);
    // A kind too small for a grid is scanned whole. Its members' boxes are
    // kept side by side while none of them moves, changes its look, is made
    // or is removed, so that a scan reads no member until one meets.
    struct Scan {
        bool tracked = false; // the members' moves are heard of
        bool valid = false;
        std::vector<Rect> boxes;
        std::vector<Instance*> who; // alive, with boxes, in creation order
    };
    const Scan& scanOf(std::size_t kind) const; // brought up to date
    void dropScan(KindId kind) const {
        const auto k = static_cast<std::size_t>(kind);
        if (k < scans_.size()) scans_[k].valid = false;
    }
    // `mine` is the instance's box and `asked` the cells it meets.
    bool collideByGrid(Instance& in, BoxGrid& grid, Rect mine, BoxGrid::Cells asked);
    void addCandidates(Instance& in, BoxGrid& grid, BoxGrid::Cells& asked,
                       const BoxGrid::Cells& now, std::uint64_t from, std::size_t tail);
    bool meet(Instance& in, Instance& other);
    // The broad phase: a grid for each kind with many instances that others
    // react to, and one for the solids; brought up to date from the
    // instances that moved since, before each use.
    // The kind's grid, or null while it has none.
    BoxGrid* gridOfKind(KindId kind) const {
        const auto k = static_cast<std::size_t>(kind);
        return k < kindGrids_.size() ? kindGrids_[k].get() : nullptr;
    }
    BoxGrid* kindGrid(KindId kind) const {
        BoxGrid* grid = gridOfKind(kind);
        return grid ? grid : makeKindGrid(kind);
    }
    BoxGrid* makeKindGrid(KindId kind) const;
    BoxGrid* solidGrid() const;
    std::unique_ptr<BoxGrid> makeGrid(int slot, const std::vector<Instance*>& members) const;
    void catchUpGrids() const;
    void wantMoves(Instance& in) const;
    void runOutside();
    void runAnimation();
    void runTweens();
    void tracePositions(Trace& t); // the "positions" event of this frame
    void runPhysicsTouches();
    const std::vector<Instance*>* list(KindId kind) const;
    template <class F> void each(F&& f) {
        // Instances created during a phase join from the next phase on.
        const std::size_t n = order_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Instance* in = order_[i].get();
            if (!in->removed_) f(*in);
        }
    }
    // The same, over the instances whose kind has the event: a list of
    // them each, in creation order, so that the others cost nothing.
    static constexpr unsigned kListedEvents =
        kHasBeginStep | kHasTap | kHasStep | kHasOutsideRoom | kHasEndStep;
    static constexpr int kEventLists = 5;
    static constexpr int listOf(unsigned event) { return std::countr_zero(event); }
    template <class F> void eachWith(unsigned event, F&& f) {
        const std::vector<Instance*>& list = withEvent_[static_cast<std::size_t>(listOf(event))];
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            Instance* in = list[i];
            if (!in->removed_) f(*in);
        }
    }

    WorldServices services_;
    std::vector<RoomDef> rooms_;
    int room_ = -1;
    std::optional<int> pending_;
    long frame_ = 0;
    std::vector<std::unique_ptr<Instance>> order_;
    std::vector<std::vector<Instance*>> byKind_;
    std::vector<int> liveByKind_;
    std::vector<Instance*> solids_;
    std::array<std::vector<Instance*>, kEventLists> withEvent_;
    // The instances that may move, those with collision events and those
    // whose pictures may change, in creation order; they join at any time,
    // even during their pass.
    struct PassEntry {
        Instance* who;
        std::uint64_t serial; // the instance's, so that the order costs no look at it
    };
    struct PassList {
        std::vector<PassEntry> list;
        bool changed = false;
    };
    PassList movers_, reactors_, animators_;
    bool moversMayRest_ = false;    // one of the movers came to rest
    bool animatorsMayRest_ = false; // one of the animators shows a still picture
    // Lines: how many of an instance's first cache lines the pass reads.
    template <int Lines, class F> void visitPass(PassList& pass, F&& f);
    static constexpr std::size_t kAhead = 8; // instances a pass asks for ahead of its turn
    static std::size_t placeAfter(const std::vector<PassEntry>& list, std::uint64_t serial);
    // Instances with a running timer, in creation order, and those whose
    // first running timer was set since the last timer pass.
    std::vector<Instance*> timed_, timedJoining_;
    mutable std::vector<Instance*> moved_; // since the grids were last brought up to date
    mutable std::vector<std::unique_ptr<BoxGrid>> kindGrids_;
    mutable std::unique_ptr<BoxGrid> solidGrid_;
    mutable std::vector<Scan> scans_; // by kind
    std::vector<BoxGrid::Member> candidates_, joining_, merged_;
    // Below this many instances a plain scan is cheaper than a grid.
    static constexpr std::size_t kGridFrom = 12;
    std::size_t gridFrom_ = kGridFrom;
    int live_ = 0, peak_ = 0;
    bool anyRemoved_ = false;
    std::uint64_t serial_ = 0;

    struct Tween {
        Instance* who;
        TweenProperty property;
        double from, to, from2, to2;
        int frames, elapsed;
        Ease curve;
    };
    std::vector<Tween> tweens_;

    std::vector<Instance*> drawOrder_;
    bool drawOrderDirty_ = true;
    // The instances with draw events of their own, in drawing order: all a
    // canvas that draws nothing needs.
    std::vector<Instance*> ownDrawOrder_;
    bool ownDrawOrderDirty_ = true;
    struct DrawnText {
        std::string text;
        double x, y;
        bool operator==(const DrawnText&) const = default;
    };
    std::vector<DrawnText> texts_, lastTexts_;

    Input input_;
    Random random_;
    Sound sound_;
    Ads ads_;
    WebPage web_;
    Power power_;
    std::unique_ptr<Physics> physics_;
    NullCanvas nullCanvas_;
    Canvas* canvas_ = &nullCanvas_;
    std::unique_ptr<GameState> state_;
    int overlayW_ = kCanvasWidth, overlayH_ = kCanvasHeight;
    const Sprite* backdrop_ = nullptr;
};

} // namespace rt
