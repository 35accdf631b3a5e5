#include "runtime/input.h"

namespace rt {

void Input::sample() {
    pressed_ = released_ = false;
    for (const RawEvent& e : queued_) {
        switch (e.type) {
        case RawEvent::Down:
        case RawEvent::Move: {
            if (e.point < 0 || e.point >= kTouchPoints) break;
            Point& p = points_[e.point];
            p.x = e.x;
            p.y = e.y;
            if (e.type == RawEvent::Down && !p.down) {
                p.down = true;
                if (e.point == 0) {
                    pressed_ = true;
                    released_ = false;
                    cleared_ = false;
                }
            }
            break;
        }
        case RawEvent::Up:
            if (e.point < 0 || e.point >= kTouchPoints) break;
            if (points_[e.point].down) {
                points_[e.point].down = false;
                if (e.point == 0) released_ = true;
            }
            break;
        case RawEvent::KeyDown:
        case RawEvent::KeyUp:
            if (e.point >= 0 && e.point < kKeyCount)
                physicalKey_[e.point] = e.type == RawEvent::KeyDown;
            break;
        }
    }
    queued_.clear();

    keyWasHeld_ = keyHeld_;
    keyHeld_ = physicalKey_;
    for (const VirtualKey& vk : virtualKeys_)
        for (int i = 0; i < kTouchPoints; ++i)
            if (held(i) && vk.rect.contains(points_[i].x, points_[i].y))
                keyHeld_[index(vk.key)] = true;
}

void Input::reset() {
    queued_.clear();
    points_ = {};
    pressed_ = released_ = cleared_ = false;
    physicalKey_ = keyHeld_ = keyWasHeld_ = {};
    virtualKeys_.clear();
}

bool Input::held(int point) const {
    if (point == 0 && cleared_) return false;
    return points_[clampPoint(point)].down;
}

void Input::clearPointer() {
    cleared_ = true;
    pressed_ = released_ = false;
}

void Input::addVirtualKey(Key key, Rect canvasRect) {
    // A key registered again moves; it never becomes a second key.
    for (VirtualKey& vk : virtualKeys_)
        if (vk.key == key) {
            vk.rect = canvasRect;
            return;
        }
    virtualKeys_.push_back({key, canvasRect});
}

} // namespace rt
