#pragma once
// The physics world of a room that asks for one: rigid bodies seen from above
// (no gravity), owned by game instances, colliding only between kinds the game
// allows. Game code speaks canvas pixels and clockwise degrees; impulses,
// forces and velocities stay in metres, kilograms and seconds so that the
// feel of a kick does not change with the pixel scale.

#include <memory>
#include <vector>

namespace rt {

struct Vec2 {
    double x = 0, y = 0;
};

enum class BodyType { Static, Dynamic, Kinematic };
enum class Shape { Box, Circle };

struct BodyDesc {
    BodyType type = BodyType::Dynamic;
    Shape shape = Shape::Box;
    double x = 0, y = 0;            // pixels, centre
    double rotation = 0;            // degrees, clockwise on screen
    double width = 32, height = 32; // pixels (box)
    double radius = 16;             // pixels (circle)
    double density = 1, friction = 0.2, restitution = 0;
    double linearDamping = 0, angularDamping = 0;
    bool fixedRotation = false, sensor = false, bullet = false;
};

using BodyId = int; // -1 = none

// Two bodies touching: `a` is the owner of the body with the lower id.
struct Touch {
    void* a;
    void* b;
    int kindA;
    int kindB;
    Vec2 point; // pixels
};

class Physics {
  public:
    // Throws std::invalid_argument unless both are positive.
    explicit Physics(double pixelsPerMeter = 32.0, int framesPerSecond = 30);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Throws std::invalid_argument for a size that is not positive or a
    // negative density. Ids are never handed out twice by one world.
    BodyId create(const BodyDesc& desc, int kind, void* owner);
    // The body leaves touching() and bodyCount() at once but stays readable
    // (and movable) until the next step, so that a touch handler can remove a
    // body while later handlers of the same frame still ask about it.
    // Destroying -1 or a body already destroyed does nothing.
    void destroy(BodyId id);
    bool exists(BodyId id) const; // created and not destroyed

    // Symmetric. A pair never allowed neither collides nor touches; allowing
    // a pair later also takes in bodies that already overlap.
    void allowContact(int kindA, int kindB);
    bool allowed(int kindA, int kindB) const;

    // Every call below throws std::out_of_range for an id that is not a body
    // (never created, or destroyed before the last step).
    Vec2 position(BodyId) const; // pixels
    void setPosition(BodyId, Vec2 pixels);
    double rotation(BodyId) const; // degrees clockwise, not wrapped
    void setRotation(BodyId, double degrees);
    Vec2 velocity(BodyId) const; // metres per second
    void setVelocity(BodyId, Vec2);
    double angularVelocity(BodyId) const; // degrees per second clockwise
    void setAngularVelocity(BodyId, double);
    // At the body's origin, in the body's own axes (+y = facing).
    void applyLocalImpulse(BodyId, Vec2 impulseInBodyAxes);
    void applyImpulseAt(BodyId, Vec2 impulseWorld, Vec2 pointPixels);
    // Forces act on the next step only.
    void applyLocalForce(BodyId, Vec2 forceInBodyAxes);
    void applyForceAt(BodyId, Vec2 forceWorld, Vec2 pointPixels);
    Vec2 facing(BodyId) const; // unit vector of the body's +y axis in screen coordinates
    void setFixedRotation(BodyId, bool);

    // One frame: 1/fps seconds, 8 velocity / 3 position iterations. Bodies
    // destroyed since the last step leave the world first.
    void step();
    // Every pair of allowed bodies touching after the last step, each once,
    // ordered by the lower id and then the higher, with a contact point.
    // Called by the engine once per frame to raise touch events.
    std::vector<Touch> touching() const;
    int bodyCount() const;
    double pixelsPerMeter() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
