/*
 * Keeps an instance's own motion, path and flags in step, and tells its world when one of the
 * per-frame passes has to visit it. Motion is held twice, as horizontal and vertical speed and as
 * speed and direction, and each setter updates both forms. Changes to motion or path travel end in
 * mayMove(), which must run after the fields it reads are written. Without a world these changes
 * stay in the instance alone.
 */
#include "runtime/instance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/real.h"
#include "runtime/world.h"

namespace rt {
namespace {
constexpr double kRad = std::numbers::pi / 180.0;

// fmod keeps the sign of its dividend, so a negative remainder needs one more turn: -450 leaves
// -90, which becomes 270.
double wrapDegrees(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}
} // namespace

const std::string& Instance::kindName() const {
    return rt::kindName(kind_);
}

void Instance::keepPlace() {
    if (world_) keepPlace(world_->frame());
}

// The frame counter is cut to 32 bits to match how keptFrame_ was stored. Without a world the
// answer is false, so the previous place reads as the current one.
bool Instance::keptNow() const {
    return world_ && keptFrame_ == static_cast<std::uint32_t>(world_->frame());
}

void Instance::destroy() {
    if (removed_) return;
    // Set before the world is told, so a nested or repeated call returns at once.
    removed_ = true;
    if (world_) world_->removed(*this);
}

void Instance::reactToKind(KindId kind) {
    reacts_.push_back(kind);
    if (world_ && !reacting_) world_->joinPass(*this, World::Pass::Collision);
}

void Instance::mayAnimate() {
    if (!animating_ && world_ && !stillPicture()) world_->joinPass(*this, World::Pass::Animation);
}

void Instance::mayMove() {
    if (!world_) return;
    const bool still = hspeed_ == 0 && vspeed_ == 0 && !onPath_;
    if (!moving_ && !still) world_->joinPass(*this, World::Pass::Motion);
    // Stopping does not take the instance off the motion list here; the world is only told that it
    // may rest.
    if (moving_ && still) world_->mayRest();
}

void Instance::setHspeed(double h) {
    hspeed_ = h;
    mayMove();
    speed_ = std::hypot(hspeed_, vspeed_);
    // y grows downwards, hence the minus: vspeed -3 alone gives 90 degrees. At speed 0 the old
    // direction stays, so a later setSpeed() still has a heading.
    if (speed_ > 0) direction_ = wrapDegrees(std::atan2(-vspeed_, hspeed_) / kRad);
}

void Instance::setVspeed(double v) {
    vspeed_ = v;
    mayMove();
    speed_ = std::hypot(hspeed_, vspeed_);
    if (speed_ > 0) direction_ = wrapDegrees(std::atan2(-vspeed_, hspeed_) / kRad);
}

void Instance::setSpeed(double s) {
    setMotion(direction_, s);
}

void Instance::setDirection(double degrees) {
    setMotion(degrees, speed_);
}

void Instance::setMotion(double directionDegrees, double s) {
    direction_ = wrapDegrees(directionDegrees);
    // A negative speed is kept as given and runs backwards: direction 0 with speed -2 gives hspeed
    // -2.
    speed_ = s;
    // Exact axes for the compass directions, so that 90 degrees is straight up
    // and a mouse running sideways never drifts by a rounding error.
    double c = std::cos(direction_ * kRad), sn = std::sin(direction_ * kRad);
    if (std::fmod(direction_, 90.0) == 0) {
        c = std::round(c);
        sn = std::round(sn);
    }
    hspeed_ = s * c;
    vspeed_ = -s * sn;
    mayMove();
}

int Instance::frame() const {
    return sprite ? frameOf(*sprite, imageIndex) : 0;
}

void Instance::drawSelf() {
    if (!sprite) return;
    world_->drawSprite(*sprite, imageIndex, x, y, xscale, yscale, angle, tint, alpha);
}

void Instance::setSolid(bool s) {
    if (s == solid_) return;
    solid_ = s;
    if (world_) world_->solidChanged(*this);
}

void Instance::startPath(const Path& p, double speed, PathEnd end, bool absolute) {
    // Only the address is kept, so the path must outlive the travel along it.
    path_ = &p;
    onPath_ = true;
    mayMove();
    pathSpeed = speed;
    pathEnd = end;
    pathAbsolute_ = absolute;
    // A negative speed travels from the end back to the start.
    pathPosition = speed < 0 ? 1 : 0;
    const PathPoint s = p.at(pathPosition);
    if (absolute) {
        pathOffsetX_ = pathOffsetY_ = 0;
        x = s.x;
        y = s.y;
    } else {
        // The shape is shifted to begin where the instance stands: at x 100 with a path point at
        // 30, the offset is 70.
        pathOffsetX_ = x - s.x;
        pathOffsetY_ = y - s.y;
    }
}

void Instance::endPath() {
    path_ = nullptr;
    onPath_ = false;
    pathSpeed = 0;
    mayMove();
}

void Instance::directionFromMotion(double dx, double dy) {
    if (dx != 0 || dy != 0) direction_ = wrapDegrees(std::atan2(-dy, dx) / kRad);
}

// One frame along the path. At an end the path-end event follows the end
// action, so that a handler can start another path or remove the instance.
void Instance::followPath() {
    if (!path_) return;
    const double len = path_->length();
    // The position is a fraction of the length: 4 pixels on a path of 200 add 0.02. A path without
    // length goes straight to an end, which avoids dividing by zero.
    pathPosition += len > 0 ? pathSpeed / len : (pathSpeed >= 0 ? 1 : -1);
    bool ended = false;
    if (atLeast(pathPosition, 1) || atMost(pathPosition, 0)) {
        const bool atEnd = atLeast(pathPosition, 1);
        // An end counts only when travel heads towards it, so a speed of 0 never ends the path.
        if ((atEnd && pathSpeed > 0) || (!atEnd && pathSpeed < 0)) ended = true;
        if (ended) {
            switch (pathEnd) {
            case PathEnd::Stop:
                pathPosition = atEnd ? 1 : 0;
                break;
            case PathEnd::Restart:
                // The overshoot carries over: 1.03 restarts at 0.03, and -0.03 at 0.97.
                pathPosition = atEnd ? pathPosition - 1 : pathPosition + 1;
                break;
            case PathEnd::Continue: {
                // Carry on from where the path ended, with the shape shifted.
                const PathPoint a = path_->at(atEnd ? 1 : 0), b = path_->at(atEnd ? 0 : 1);
                pathOffsetX_ += a.x - b.x;
                pathOffsetY_ += a.y - b.y;
                pathPosition = atEnd ? pathPosition - 1 : pathPosition + 1;
                break;
            }
            case PathEnd::Reverse:
                // The overshoot is mirrored back: 1.03 becomes 0.97.
                pathPosition = atEnd ? 2 - pathPosition : -pathPosition;
                pathSpeed = -pathSpeed;
                break;
            }
        }
        // A step longer than the whole path can still be outside after the end action, as 2.4
        // restarts at 1.4.
        pathPosition = std::clamp(pathPosition, 0.0, 1.0);
    }
    const PathPoint p = path_->at(pathPosition);
    const double nx = p.x + pathOffsetX_, ny = p.y + pathOffsetY_;
    // Must come before x and y are overwritten, since the step is measured from the old place.
    directionFromMotion(nx - x, ny - y);
    x = nx;
    y = ny;
    if (ended) {
        if (pathEnd == PathEnd::Stop) endPath();
        onPathEnd();
    }
}

} // namespace rt
