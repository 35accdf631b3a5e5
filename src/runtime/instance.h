#pragma once
// An instance of a kind. Kinds are small classes named as the game names them
// (`struct objMouse : rt::Instance`); each overrides only the events it has.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/kind.h"
#include "runtime/path.h"
#include "runtime/sprite.h"
#include "runtime/types.h"

namespace rt {

class World;
class Instance;
inline constexpr int kTimers = 12;

// An instance's twelve timers. A timer set to N > 0 in frame F fires once, in
// frame F + N (a real N in frame F + ceil(N)), whichever phase of the frame or
// whichever instance set it; set to 0 or below it is idle. Reading one gives
// the frames still to go.
class Timers {
  public:
    class Ref {
      public:
        Ref& operator=(double frames) {
            timers_.arm(index_, frames);
            return *this;
        }
        Ref& operator=(const Ref& other) { return *this = double(other); }
        operator double() const { return timers_.left_[index_]; }

      private:
        friend class Timers;
        Ref(Timers& timers, std::size_t index) : timers_(timers), index_(index) {}
        Timers& timers_;
        std::size_t index_;
    };

    Timers() { left_.fill(-1); }
    Ref operator[](std::size_t i) { return Ref(*this, i); }
    double operator[](std::size_t i) const { return left_[i]; }

  private:
    friend class World;
    void arm(std::size_t i, double frames) {
        left_[i] = frames;
        const unsigned bit = 1u << i;
        const long now = clock_ ? *clock_ : 0;
        if (setFrame_ != now) {
            setFrame_ = now;
            setNow_ = 0;
        }
        setNow_ |= bit;
        running_ = frames > 0 ? running_ | bit : running_ & ~bit;
        // The timer pass visits only instances with a running timer; the
        // world takes this one into its list at the next timer pass.
        if (running_ != 0 && !listed_ && joining_) {
            listed_ = true;
            joining_->push_back(owner_);
        }
    }
    // Set in frame `now` before or during its timer phase: such a timer is
    // not counted down in that frame, so it does not fire a frame early.
    bool setIn(std::size_t i, long now) const { return setFrame_ == now && (setNow_ >> i & 1u); }

    // The timer pass reads `running_` of every instance: it comes first.
    unsigned running_ = 0; // a bit for each timer counting down: most instances have none
    unsigned setNow_ = 0;  // a bit for each timer set in frame setFrame_
    bool listed_ = false;  // in the world's timer list, or joining it
    long setFrame_ = 0;
    const long* clock_ = nullptr; // the world's frame counter, once the instance is in a world
    std::vector<Instance*>* joining_ = nullptr; // the world's, once the instance is in a world
    Instance* owner_ = nullptr;
    std::array<double, kTimers> left_;
};

// The events a kind has, found from which handlers it overrides, so that a
// frame's pass over an event skips the instances without it.
enum EventBit : unsigned {
    kHasBeginStep = 1u << 0,
    kHasTap = 1u << 1,
    kHasStep = 1u << 2,
    kHasOutsideRoom = 1u << 3,
    kHasEndStep = 1u << 4,
    kHasDraw = 1u << 5,
    kHasAnimationEnd = 1u << 6,
};

class Instance;
template <class T> constexpr unsigned eventsOf();

// The kinds an instance reacts to: a few, kept inside the instance so that
// the collision pass reads no other memory to learn them.
class KindList {
  public:
    void push_back(KindId kind) {
        if (size_ < kInline)
            inline_[size_] = kind;
        else
            (more_ ? *more_ : *(more_ = std::make_unique<std::vector<KindId>>())).push_back(kind);
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    KindId operator[](std::size_t i) const {
        return i < kInline ? inline_[i] : (*more_)[i - kInline];
    }

  private:
    static constexpr std::size_t kInline = 4;
    std::array<KindId, kInline> inline_{};
    std::size_t size_ = 0;
    std::unique_ptr<std::vector<KindId>> more_;
};

// A value of an instance's place or look that the collision box depends on.
// Writing a new value tells the instance, so that its box and its place in
// the collision grids follow it instead of being recomputed for every pair.
// Reads are plain: it converts to its value.
template <class T> class Watched {
  public:
    Watched(Instance* owner, T value) : owner_(owner), value_(value) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched& other) { return *this = other.value_; }
    Watched& operator=(T value) {
        // NaN never equals itself, so it always counts as a change.
        if (!(value == value_)) {
            value_ = value;
            changed();
        }
        return *this;
    }
    operator T() const { return value_; }
    T get() const { return value_; }
    T operator->() const requires std::is_pointer_v<T> { return value_; }
    Watched& operator+=(T d) requires std::is_arithmetic_v<T> { return *this = value_ + d; }
    Watched& operator-=(T d) requires std::is_arithmetic_v<T> { return *this = value_ - d; }
    Watched& operator*=(T d) requires std::is_arithmetic_v<T> { return *this = value_ * d; }
    Watched& operator/=(T d) requires std::is_arithmetic_v<T> { return *this = value_ / d; }

  private:
    inline void changed();
    Instance* owner_;
    T value_;
};

class Instance {
    // What the frame's passes over every instance read, first and together
    // with the place and the look below, so that a pass reads few cache
    // lines of each instance.
    unsigned events_ = ~0u; // EventBit, every event until the world knows the kind
    bool removed_ = false;
    bool solid_ = false;
    bool outside_ = false;
    mutable bool boxStale_ = true;
    bool listed_ = false;   // in *movedList_
    bool moving_ = false;   // in the world's list of instances that may move
    bool reacting_ = false; // in the world's list of instances with collision events
    KindId kind_ = -1;
    std::uint64_t serial_ = 0;
    double hspeed_ = 0, vspeed_ = 0;
    const Path* path_ = nullptr;
    KindList reacts_;
    mutable Rect box_;
    std::vector<Instance*>* movedList_ = nullptr; // the world's, once in a world

  public:
    Instance() = default;
    virtual ~Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Events, in the order a frame runs them.
    virtual void onCreate() {}
    virtual void onBeginStep() {}
    virtual void onTimer(int /*index*/) {}
    virtual void onTap() {}
    virtual void onStep() {}
    virtual void onCollision(Instance& /*other*/) {}
    virtual void onOutsideRoom() {}
    virtual void onEndStep() {}
    virtual void onAnimationEnd() {}
    virtual void onPathEnd() {}
    virtual void onDraw() { drawSelf(); }
    virtual void onRoomEnd() {}

    KindId kind() const { return kind_; }
    const std::string& kindName() const;
    World& world() const { return *world_; }
    bool removed() const { return removed_; }
    void destroy();

    // Position and motion. Speed and direction stay consistent with the
    // horizontal and vertical speeds, whichever pair is set.
    Watched<double> x{this, 0}, y{this, 0};
    double xprevious = 0, yprevious = 0;
    double xstart = 0, ystart = 0;
    double hspeed() const { return hspeed_; }
    double vspeed() const { return vspeed_; }
    double speed() const { return speed_; }
    double direction() const { return direction_; }
    void setHspeed(double h);
    void setVspeed(double v);
    void setSpeed(double s);
    void setDirection(double degrees);
    void setMotion(double directionDegrees, double speed);

    // Looks.
    Watched<const Sprite*> sprite{this, nullptr};
    void setSprite(std::string_view name) { sprite = &sprites().get(name); }
    double imageIndex = 0;
    double imageSpeed = 1;
    int frame() const;
    Watched<double> xscale{this, 1}, yscale{this, 1};
    double angle = 0; // drawing angle, degrees counter-clockwise
    Color tint = kWhite;
    double alpha = 1;
    int depth = 0;
    bool visible = true;
    void drawSelf();

    bool solid() const { return solid_; }
    void setSolid(bool s);

    Timers timer;

    // Paths.
    void startPath(const Path& path, double speed, PathEnd end, bool absolute);
    void startPath(std::string_view name, double speed, PathEnd end, bool absolute) {
        startPath(paths().get(name), speed, end, absolute);
    }
    void endPath();
    const Path* path() const { return path_; }
    double pathPosition = 0; // 0 at the start, 1 at the end
    double pathSpeed = 0;    // pixels per frame
    PathEnd pathEnd = PathEnd::Stop;

    // Collision box in room coordinates (the sprite's box, scaled, not
    // rotated), kept until the place or the look changes.
    bool hasBox() const { return sprite.get() != nullptr; }
    const Rect& box() const {
        if (boxStale_) {
            box_ = Rect{x, y, x, y};
            boxAt(x, y, box_);
            boxStale_ = false;
        }
        return box_;
    }
    bool boxAt(double px, double py, Rect& out) const {
        const Sprite* s = sprite;
        if (!s) return false;
        const Rect& b = s->box;
        const double sx = xscale, sy = yscale;
        double l = px + (b.left - s->originX) * sx;
        double r = px + (b.right - s->originX) * sx;
        double t = py + (b.top - s->originY) * sy;
        double bo = py + (b.bottom - s->originY) * sy;
        if (l > r) std::swap(l, r);
        if (t > bo) std::swap(t, bo);
        out = {l, t, r, bo};
        return true;
    }

    // Kinds this one gets collision events with.
    template <class K> void reactTo() { reactToKind(kindOf<K>()); }
    const KindList& reacts() const { return reacts_; }

    // A physics body of the room's physics world, or -1.
    int body = -1;

  private:
    friend class World;
    friend class BoxGrid;
    template <class T> friend constexpr unsigned eventsOf();
    template <class T> friend class Watched;
    // The place or the look changed: the box is recomputed when next asked
    // for, and the world hears of it once until it next brings its grids up
    // to date.
    void moved() {
        boxStale_ = true;
        if (!listed_ && movedList_) {
            listed_ = true;
            movedList_->push_back(this);
        }
    }
    void followPath();
    void reactToKind(KindId kind);
    void mayMove();
    void directionFromMotion(double dx, double dy);

    World* world_ = nullptr;
    long bornFrame_ = 0; // the frame the instance was made in
    bool pathAbsolute_ = true;
    double pathOffsetX_ = 0, pathOffsetY_ = 0;
    double speed_ = 0, direction_ = 0;

    std::size_t kindPos_ = 0;    // place in the world's list of its kind
    int gridSlot_[2] = {-1, -1}; // entries in the kind's and the solids' grids
};

template <class T> void Watched<T>::changed() {
    owner_->moved();
}

// A handler a kind does not override has the type of Instance's own.
template <class T> constexpr unsigned eventsOf() {
    unsigned e = 0;
    if constexpr (!std::is_same_v<decltype(&T::onBeginStep), void (Instance::*)()>)
        e |= kHasBeginStep;
    if constexpr (!std::is_same_v<decltype(&T::onTap), void (Instance::*)()>) e |= kHasTap;
    if constexpr (!std::is_same_v<decltype(&T::onStep), void (Instance::*)()>) e |= kHasStep;
    if constexpr (!std::is_same_v<decltype(&T::onOutsideRoom), void (Instance::*)()>)
        e |= kHasOutsideRoom;
    if constexpr (!std::is_same_v<decltype(&T::onEndStep), void (Instance::*)()>) e |= kHasEndStep;
    if constexpr (!std::is_same_v<decltype(&T::onDraw), void (Instance::*)()>) e |= kHasDraw;
    if constexpr (!std::is_same_v<decltype(&T::onAnimationEnd), void (Instance::*)()>)
        e |= kHasAnimationEnd;
    return e;
}

} // namespace rt
