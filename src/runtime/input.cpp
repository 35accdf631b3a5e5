#include "runtime/input.h"

namespace rt {
namespace {

// A key square counts its own edges: a finger on the line between a key and
// the rest of the screen, or on the screen's very edge (x 1024 or y 768),
// holds the key.
bool keyCovers(const Rect& r, double x, double y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

} // namespace

void Input::queue(const RawEvent& e) {
    switch (e.type) {
    case RawEvent::Down:
    case RawEvent::Move:
    case RawEvent::Up:
        if (e.point >= 0 && e.point < kTouchPoints)
            waiting_[static_cast<std::size_t>(e.point)].push_back(e);
        break;
    case RawEvent::KeyDown:
    case RawEvent::KeyUp:
        if (e.point >= 0 && e.point < kKeyCount)
            waiting_[static_cast<std::size_t>(kTouchPoints + e.point)].push_back(e);
        break;
    }
}

void Input::sample(long frame) {
    pressed_ = released_ = false;
    for (int p = 0; p < kTouchPoints; ++p) samplePoint(p, frame);
    for (int k = 0; k < kKeyCount; ++k) sampleKey(k);

    keyWasHeld_ = keyHeld_;
    keyHeld_ = physicalKey_;
    for (const VirtualKey& vk : virtualKeys_)
        for (int i = 0; i < kTouchPoints; ++i)
            if (held(i) && keyCovers(vk.rect, points_[i].x, points_[i].y))
                keyHeld_[index(vk.key)] = true;
}

// Takes a touch point's events up to its second change between up and down,
// which waits for the next frame with all that follows it.
void Input::samplePoint(int point, long frame) {
    std::deque<RawEvent>& events = waiting_[static_cast<std::size_t>(point)];
    Point& p = points_[static_cast<std::size_t>(point)];
    bool changed = false;
    while (!events.empty()) {
        const RawEvent& e = events.front();
        if (e.type == RawEvent::Up) {
            if (p.down) {
                if (changed) break;
                p.down = false;
                changed = true;
                if (point == 0) released_ = true;
            }
        } else {
            const bool goesDown = e.type == RawEvent::Down && !p.down;
            // Lifted in this frame, the point stays where it was lifted, so
            // that the release is read where the finger left the screen.
            if (changed && !p.down) break;
            p.x = e.x;
            p.y = e.y;
            if (goesDown) {
                p.down = true;
                changed = true;
                if (point == 0) {
                    pressed_ = true;
                    cleared_ = false;
                    pressFrame_ = frame;
                }
            }
        }
        events.pop_front();
    }
}

void Input::sampleKey(int key) {
    std::deque<RawEvent>& events = waiting_[static_cast<std::size_t>(kTouchPoints + key)];
    bool& down = physicalKey_[static_cast<std::size_t>(key)];
    bool changed = false;
    while (!events.empty()) {
        const bool goesDown = events.front().type == RawEvent::KeyDown;
        if (goesDown != down) {
            if (changed) break;
            down = goesDown;
            changed = true;
        }
        events.pop_front();
    }
}

void Input::reset() {
    for (auto& events : waiting_) events.clear();
    points_ = {};
    pressed_ = released_ = cleared_ = false;
    pressFrame_ = -1;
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
