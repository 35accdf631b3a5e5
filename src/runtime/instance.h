#pragma once
// An instance of a kind. Kinds are small classes named as the game names them
// (`struct objMouse : rt::Instance`); each overrides only the events it has.

#include <array>
#include <cstddef>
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

// The kinds an instance reacts to: the first kept inside the instance, beside
// what the collision pass reads of it, so that the usual instance, which
// reacts to one kind, costs that pass no other memory.
class KindList {
  public:
    void push_back(KindId kind) {
        if (size_ == 0)
            first_ = kind;
        else
            (more_ ? *more_ : *(more_ = std::make_unique<std::vector<KindId>>())).push_back(kind);
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    KindId operator[](std::size_t i) const { return i == 0 ? first_ : (*more_)[i - 1]; }

  private:
    std::uint32_t size_ = 0;
    KindId first_ = -1;
    std::unique_ptr<std::vector<KindId>> more_;
};

// A value of an instance's place or look that the collision box or the
// animation depends on. Writing a new value tells the instance, so that its
// box and its place in the collision grids follow it instead of being
// recomputed for every pair, and so that the animation pass visits only the
// instances whose pictures change.
// Reads are plain: it converts to its value. It holds only its value, and
// finds its instance from its own place in it (`Field`), so that the values
// the frame reads of every instance fit in two cache lines.
enum class Field { X, Y, Sprite, XScale, YScale, ImageIndex, ImageSpeed };
template <class T, Field F> class Watched {
  public:
    explicit Watched(T value) : value_(value) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched& other) { return *this = other.value_; }
    template <Field G> Watched& operator=(const Watched<T, G>& other) {
        return *this = other.get();
    }
    Watched& operator=(T value) {
        // NaN never equals itself, so it always counts as a change.
        if (!(value == value_)) {
            if constexpr (F == Field::X || F == Field::Y) keepPlace();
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
    Watched& operator++() requires std::is_arithmetic_v<T> { return *this = value_ + 1; }
    Watched& operator--() requires std::is_arithmetic_v<T> { return *this = value_ - 1; }

  private:
    friend class World;
    // The world's own moves keep the place before the frame's first one.
    void setKept(T value) {
        if (!(value == value_)) {
            value_ = value;
            changed();
        }
    }
    inline void changed();
    inline void keepPlace();
    T value_;
};

// Aligned to a cache line: what the frame's passes over every instance read
// (the copy of the place, motion, collisions, animation) comes first and
// fills exactly the first two lines, so that thousands of instances keep
// those in the core's own cache.
class alignas(64) Instance {
    // The first line: flags, and all that a collision test reads (the place,
    // the look, the first kind reacted to).
    std::uint8_t events_ = 0x7f; // EventBit, every event until the world knows the kind
    bool removed_ : 1 = false;
    bool solid_ : 1 = false;
    bool outside_ : 1 = false;
    mutable bool boxStale_ : 1 = true;
    bool listed_ : 1 = false;    // in *movedList_
    bool moving_ : 1 = false;    // in the world's list of instances that may move
    bool reacting_ : 1 = false;  // in the world's list of instances with collision events
    bool onPath_ : 1 = false;    // path_ is set
    bool animating_ : 1 = false; // in the world's list of instances whose pictures may change
    // The frame (its low 32 bits) whose first move kept xprevious_ and
    // yprevious_: in any other frame the instance has not moved since the
    // frame began, and its previous place is where it stands.
    std::uint32_t keptFrame_ = 0;

  public:
    Watched<double, Field::X> x{0};
    Watched<double, Field::Y> y{0};
    Watched<const Sprite*, Field::Sprite> sprite{nullptr};
    Watched<double, Field::XScale> xscale{1};
    Watched<double, Field::YScale> yscale{1};

  private:
    KindList reacts_;
    // The second line: the motion, the previous place, the world (which a
    // collision event asks for) and the animation.
    double xprevious_ = 0, yprevious_ = 0;
    double hspeed_ = 0, vspeed_ = 0;
    World* world_ = nullptr;

  public:
    Watched<double, Field::ImageIndex> imageIndex{0};
    Watched<double, Field::ImageSpeed> imageSpeed{1};

  private:
    // Cold: read when a box is asked for or the grids are brought up to
    // date. The passes find an instance's place in creation order in their
    // own lists.
    std::uint64_t serial_ = 0;
    mutable Rect box_;
    std::vector<Instance*>* movedList_ = nullptr; // the world's, once in a world
    KindId kind_ = -1;
    const Path* path_ = nullptr;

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
    std::uint64_t serial() const { return serial_; } // later-made instances have larger ones
    void destroy();

    // Position and motion (x and y stand at the top, the motion next). The previous place is
    // where the instance stood when this frame began. Speed and direction
    // stay consistent with the horizontal and vertical speeds, whichever
    // pair is set.
    double xstart = 0, ystart = 0;
    double xprevious() const { return keptNow() ? xprevious_ : x.get(); }
    double yprevious() const { return keptNow() ? yprevious_ : y.get(); }
    double hspeed() const { return hspeed_; }
    double vspeed() const { return vspeed_; }
    double speed() const { return speed_; }
    double direction() const { return direction_; }
    void setHspeed(double h);
    void setVspeed(double v);
    void setSpeed(double s);
    void setDirection(double degrees);
    void setMotion(double directionDegrees, double speed);

    // Looks (sprite, xscale and yscale stand at the top, imageIndex and
    // imageSpeed next).
    // A picture that stays as it is: no sprite, a speed of 0, or a still
    // sprite at its first index stepped by 1 without an animation-end event
    // (it comes back to where it was).
    bool stillPicture() const {
        const Sprite* s = sprite;
        if (!s || imageSpeed == 0) return true;
        return s->frames == 1 && imageIndex == 0 && imageSpeed == 1 &&
               !(events_ & kHasAnimationEnd);
    }
    void setSprite(std::string_view name) { sprite = &sprites().get(name); }
    int frame() const;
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
    // The box as it stands, kept only when it is: a moving instance's box
    // changes every frame, and writing it would cost a cache line each.
    Rect boxNow() const {
        if (!boxStale_) return box_;
        Rect b{x, y, x, y};
        boxAt(x, y, b);
        return b;
    }
    // The frame's first move keeps the place it moves from: the previous
    // place costs the instances that stand still nothing.
    void keepPlace(long frame) {
        const auto f = static_cast<std::uint32_t>(frame);
        if (keptFrame_ == f) return;
        keptFrame_ = f;
        xprevious_ = x.get();
        yprevious_ = y.get();
    }
    void keepPlace(); // in the world's frame, once in a world
    bool keptNow() const;
    friend class World;
    friend class BoxGrid;
    template <class T> friend constexpr unsigned eventsOf();
    template <class T, Field F> friend class Watched;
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
    // What the animation pass reads changed: an instance whose picture now
    // changes joins its list.
    void mayAnimate();
    void followPath();
    void reactToKind(KindId kind);
    void mayMove();
    void directionFromMotion(double dx, double dy);

    long bornFrame_ = 0; // the frame the instance was made in
    bool pathAbsolute_ = true;
    double pathOffsetX_ = 0, pathOffsetY_ = 0;
    double speed_ = 0, direction_ = 0;

    std::size_t kindPos_ = 0;    // place in the world's list of its kind
    int gridSlot_[2] = {-1, -1}; // entries in the kind's and the solids' grids
};

// offsetof of a class with virtual functions is conditionally supported; GCC
// and Clang give the member's place as for any class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <class T, Field F> void Watched<T, F>::changed() {
    constexpr std::size_t at = F == Field::X            ? offsetof(Instance, x)
                               : F == Field::Y          ? offsetof(Instance, y)
                               : F == Field::Sprite     ? offsetof(Instance, sprite)
                               : F == Field::XScale     ? offsetof(Instance, xscale)
                               : F == Field::YScale     ? offsetof(Instance, yscale)
                               : F == Field::ImageIndex ? offsetof(Instance, imageIndex)
                                                        : offsetof(Instance, imageSpeed);
    // What the frame's passes over every instance read fills its first two lines.
    static_assert(offsetof(Instance, reacts_) + 2 * sizeof(KindId) <= 64);
    static_assert(offsetof(Instance, imageSpeed) + sizeof(double) <= 128);
    Instance* owner = reinterpret_cast<Instance*>(reinterpret_cast<char*>(this) - at);
    if constexpr (F == Field::Sprite || F == Field::ImageIndex || F == Field::ImageSpeed)
        owner->mayAnimate();
    if constexpr (F != Field::ImageIndex && F != Field::ImageSpeed) owner->moved();
}
template <class T, Field F> void Watched<T, F>::keepPlace() {
    constexpr std::size_t at = F == Field::X ? offsetof(Instance, x) : offsetof(Instance, y);
    reinterpret_cast<Instance*>(reinterpret_cast<char*>(this) - at)->keepPlace();
}
#pragma GCC diagnostic pop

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
