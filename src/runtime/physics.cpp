#include "runtime/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

// Box2D runs in the canvas's own axes scaled to metres, y growing downward.
// In those axes Box2D's positive angle turns clockwise on the screen, so
// degrees convert to radians with no change of sign, and world vectors
// (velocities, impulses) need no flipping either.

namespace rt {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

std::uint64_t pairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

int fixtureKind(b2Fixture& f) {
    return static_cast<int>(static_cast<std::intptr_t>(f.GetUserData().pointer));
}

BodyId bodyIdOf(b2Fixture& f) {
    return static_cast<BodyId>(f.GetBody()->GetUserData().pointer);
}

b2BodyType toBox2d(BodyType t) {
    switch (t) {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

// Box2D asks before it makes a contact for two fixtures whose boxes meet;
// refusing here keeps a pair the game never allowed from colliding at all.
class KindFilter : public b2ContactFilter {
  public:
    explicit KindFilter(const std::unordered_set<std::uint64_t>& allowed) : allowed_(allowed) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return allowed_.contains(pairKey(fixtureKind(*a), fixtureKind(*b)));
    }

  private:
    const std::unordered_set<std::uint64_t>& allowed_;
};

// Where two fixtures touch in their current places, in metres, or nothing.
// Box2D's own touching flag is worked out at the start of a step, from where
// the bodies were before it; the game wants them as they are after it.
std::optional<b2Vec2> touchPoint(b2Fixture& fa, b2Fixture& fb) {
    const b2Shape* sa = fa.GetShape();
    const b2Shape* sb = fb.GetShape();
    const b2Transform& xa = fa.GetBody()->GetTransform();
    const b2Transform& xb = fb.GetBody()->GetTransform();

    if (fa.IsSensor() || fb.IsSensor()) {
        // A sensor has no contact points; the middle of where the two boxes
        // overlap is near enough for a goal line or a pickup.
        if (!b2TestOverlap(sa, 0, sb, 0, xa, xb)) return std::nullopt;
        b2AABB ba, bb;
        sa->ComputeAABB(&ba, xa, 0);
        sb->ComputeAABB(&bb, xb, 0);
        const b2Vec2 lo = b2Max(ba.lowerBound, bb.lowerBound);
        const b2Vec2 hi = b2Min(ba.upperBound, bb.upperBound);
        return 0.5f * (lo + hi);
    }

    // The same manifold the solver uses, so that a pair resting within
    // Box2D's skin still counts as touching frame after frame.
    const b2Shape* first = sa;
    const b2Shape* second = sb;
    const b2Transform* xf1 = &xa;
    const b2Transform* xf2 = &xb;
    // Box2D already lists the box first in a box-and-ball contact; the collide
    // functions need it so, whichever way round a contact comes.
    if (sa->GetType() == b2Shape::e_circle && sb->GetType() == b2Shape::e_polygon) {
        std::swap(first, second);
        std::swap(xf1, xf2);
    }
    b2Manifold m;
    const bool poly1 = first->GetType() == b2Shape::e_polygon;
    const bool poly2 = second->GetType() == b2Shape::e_polygon;
    if (poly1 && poly2)
        b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(first), *xf1,
                          static_cast<const b2PolygonShape*>(second), *xf2);
    else if (poly1)
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(first), *xf1,
                                  static_cast<const b2CircleShape*>(second), *xf2);
    else
        b2CollideCircles(&m, static_cast<const b2CircleShape*>(first), *xf1,
                         static_cast<const b2CircleShape*>(second), *xf2);
    if (m.pointCount == 0) return std::nullopt;

    b2WorldManifold wm;
    wm.Initialize(&m, *xf1, first->m_radius, *xf2, second->m_radius);
    b2Vec2 sum(0, 0);
    for (int i = 0; i < m.pointCount; ++i) sum += wm.points[i];
    return (1.0f / static_cast<float>(m.pointCount)) * sum;
}

} // namespace

struct Physics::Impl {
    struct Slot {
        b2Body* body = nullptr; // null once the body has left the world
        int kind = 0;
        void* owner = nullptr;
        bool dying = false;
    };

    Impl(double ppm, int fps) : ppm(ppm), dt(static_cast<float>(1.0 / fps)) {
        world.SetContactFilter(&filter);
    }

    b2Body& body(BodyId id) const {
        if (id < 0 || id >= static_cast<int>(slots.size()) ||
            !slots[static_cast<std::size_t>(id)].body)
            throw std::out_of_range("no physics body " + std::to_string(id));
        return *slots[static_cast<std::size_t>(id)].body;
    }
    Slot& slot(BodyId id) { return slots[static_cast<std::size_t>(id)]; }
    const Slot& slot(BodyId id) const { return slots[static_cast<std::size_t>(id)]; }

    b2Vec2 metres(Vec2 px) const {
        return {static_cast<float>(px.x / ppm), static_cast<float>(px.y / ppm)};
    }
    Vec2 pixels(b2Vec2 m) const { return {m.x * ppm, m.y * ppm}; }

    // A body put down by hand wakes whatever it lands on: Box2D leaves a
    // contact alone while neither side is awake, and a static body never is.
    void wakeAround(b2Body& b) {
        b.SetAwake(true);
        struct Waker : b2QueryCallback {
            bool ReportFixture(b2Fixture* f) override {
                f->GetBody()->SetAwake(true);
                return true;
            }
        } waker;
        for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, b.GetTransform(), 0);
            world.QueryAABB(&waker, box);
        }
    }

    void reap() {
        for (BodyId id : dying) {
            world.DestroyBody(slot(id).body);
            slot(id).body = nullptr;
        }
        dying.clear();
    }

    double ppm;
    float dt;
    std::unordered_set<std::uint64_t> allowed;
    KindFilter filter{allowed}; // declared before the world, which points at it
    b2World world{b2Vec2(0, 0)};
    std::vector<Slot> slots; // indexed by BodyId
    std::vector<BodyId> dying;
    int live = 0;
};

Physics::Physics(double pixelsPerMeter, int framesPerSecond) {
    if (!(pixelsPerMeter > 0) || !std::isfinite(pixelsPerMeter))
        throw std::invalid_argument("physics scale must be positive");
    if (framesPerSecond <= 0) throw std::invalid_argument("physics frame rate must be positive");
    impl_ = std::make_unique<Impl>(pixelsPerMeter, framesPerSecond);
}

Physics::~Physics() = default;

BodyId Physics::create(const BodyDesc& d, int kind, void* owner) {
    const bool sized = d.shape == Shape::Box
                           ? d.width > 0 && d.height > 0 && std::isfinite(d.width * d.height)
                           : d.radius > 0 && std::isfinite(d.radius);
    if (!sized) throw std::invalid_argument("physics body needs a positive size");
    if (!(d.density >= 0)) throw std::invalid_argument("physics body density must not be negative");

    Impl& p = *impl_;
    const BodyId id = static_cast<BodyId>(p.slots.size());

    b2BodyDef def;
    def.type = toBox2d(d.type);
    def.position = p.metres({d.x, d.y});
    def.angle = static_cast<float>(d.rotation * kRadiansPerDegree);
    def.linearDamping = static_cast<float>(d.linearDamping);
    def.angularDamping = static_cast<float>(d.angularDamping);
    def.fixedRotation = d.fixedRotation;
    def.bullet = d.bullet;
    def.userData.pointer = static_cast<std::uintptr_t>(id);

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fix;
    if (d.shape == Shape::Box) {
        box.SetAsBox(static_cast<float>(d.width / 2 / p.ppm),
                     static_cast<float>(d.height / 2 / p.ppm));
        fix.shape = &box;
    } else {
        circle.m_radius = static_cast<float>(d.radius / p.ppm);
        fix.shape = &circle;
    }
    fix.density = static_cast<float>(d.density);
    fix.friction = static_cast<float>(d.friction);
    fix.restitution = static_cast<float>(d.restitution);
    fix.isSensor = d.sensor;
    fix.userData.pointer = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(kind));

    b2Body* body = p.world.CreateBody(&def);
    body->CreateFixture(&fix);
    p.slots.push_back({body, kind, owner, false});
    ++p.live;
    return id;
}

void Physics::destroy(BodyId id) {
    if (!exists(id)) return;
    impl_->slot(id).dying = true;
    impl_->dying.push_back(id);
    --impl_->live;
}

bool Physics::exists(BodyId id) const {
    const Impl& p = *impl_;
    return id >= 0 && id < static_cast<int>(p.slots.size()) && p.slot(id).body && !p.slot(id).dying;
}

void Physics::allowContact(int kindA, int kindB) {
    Impl& p = *impl_;
    if (!p.allowed.insert(pairKey(kindA, kindB)).second) return;
    // Box2D only asks the filter when two boxes start to overlap; make it
    // ask again about pairs that overlap already, and wake the bodies, as a
    // pair of sleepers would never be pushed apart.
    for (b2Body* b = p.world.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const int k = fixtureKind(*f);
            if (k != kindA && k != kindB) continue;
            f->Refilter();
            b->SetAwake(true);
        }
}

bool Physics::allowed(int kindA, int kindB) const {
    return impl_->allowed.contains(pairKey(kindA, kindB));
}

Vec2 Physics::position(BodyId id) const {
    return impl_->pixels(impl_->body(id).GetPosition());
}

void Physics::setPosition(BodyId id, Vec2 px) {
    b2Body& b = impl_->body(id);
    b.SetTransform(impl_->metres(px), b.GetAngle());
    impl_->wakeAround(b);
}

double Physics::rotation(BodyId id) const {
    return impl_->body(id).GetAngle() / kRadiansPerDegree;
}

void Physics::setRotation(BodyId id, double degrees) {
    b2Body& b = impl_->body(id);
    b.SetTransform(b.GetPosition(), static_cast<float>(degrees * kRadiansPerDegree));
    impl_->wakeAround(b);
}

Vec2 Physics::velocity(BodyId id) const {
    const b2Vec2 v = impl_->body(id).GetLinearVelocity();
    return {v.x, v.y};
}

void Physics::setVelocity(BodyId id, Vec2 v) {
    impl_->body(id).SetLinearVelocity({static_cast<float>(v.x), static_cast<float>(v.y)});
}

double Physics::angularVelocity(BodyId id) const {
    return impl_->body(id).GetAngularVelocity() / kRadiansPerDegree;
}

void Physics::setAngularVelocity(BodyId id, double degreesPerSecond) {
    impl_->body(id).SetAngularVelocity(static_cast<float>(degreesPerSecond * kRadiansPerDegree));
}

void Physics::applyLocalImpulse(BodyId id, Vec2 j) {
    b2Body& b = impl_->body(id);
    const b2Vec2 world = b.GetWorldVector({static_cast<float>(j.x), static_cast<float>(j.y)});
    b.ApplyLinearImpulse(world, b.GetPosition(), true);
}

void Physics::applyImpulseAt(BodyId id, Vec2 j, Vec2 px) {
    impl_->body(id).ApplyLinearImpulse({static_cast<float>(j.x), static_cast<float>(j.y)},
                                       impl_->metres(px), true);
}

void Physics::applyLocalForce(BodyId id, Vec2 f) {
    b2Body& b = impl_->body(id);
    const b2Vec2 world = b.GetWorldVector({static_cast<float>(f.x), static_cast<float>(f.y)});
    b.ApplyForce(world, b.GetPosition(), true);
}

void Physics::applyForceAt(BodyId id, Vec2 f, Vec2 px) {
    impl_->body(id).ApplyForce({static_cast<float>(f.x), static_cast<float>(f.y)},
                               impl_->metres(px), true);
}

Vec2 Physics::facing(BodyId id) const {
    const b2Vec2 v = impl_->body(id).GetWorldVector({0, 1});
    return {v.x, v.y};
}

void Physics::setFixedRotation(BodyId id, bool fixed) {
    impl_->body(id).SetFixedRotation(fixed);
}

void Physics::step() {
    impl_->reap();
    impl_->world.Step(impl_->dt, kVelocityIterations, kPositionIterations);
}

std::vector<Touch> Physics::touching() const {
    Impl& p = *impl_;
    struct Found {
        BodyId lo, hi;
        Touch touch;
    };
    std::vector<Found> found;
    // Box2D keeps a contact for every allowed pair whose boxes overlap, so
    // these are the only pairs that can touch.
    for (b2Contact* c = p.world.GetContactList(); c; c = c->GetNext()) {
        b2Fixture& fa = *c->GetFixtureA();
        b2Fixture& fb = *c->GetFixtureB();
        BodyId ia = bodyIdOf(fa), ib = bodyIdOf(fb);
        if (p.slot(ia).dying || p.slot(ib).dying) continue;
        const std::optional<b2Vec2> at = touchPoint(fa, fb);
        if (!at) continue;
        if (ia > ib) std::swap(ia, ib);
        const Impl::Slot& a = p.slot(ia);
        const Impl::Slot& b = p.slot(ib);
        found.push_back({ia, ib, Touch{a.owner, b.owner, a.kind, b.kind, p.pixels(*at)}});
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
        return std::pair(x.lo, x.hi) < std::pair(y.lo, y.hi);
    });
    std::vector<Touch> out;
    out.reserve(found.size());
    for (const Found& f : found) out.push_back(f.touch);
    return out;
}

int Physics::bodyCount() const {
    return impl_->live;
}

double Physics::pixelsPerMeter() const {
    return impl_->ppm;
}

} // namespace rt
