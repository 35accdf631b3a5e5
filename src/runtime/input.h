#pragma once
// Multi-touch input as the game sees it: five touch points in room
// coordinates, the pointer (touch point 0) with its press, release and clear,
// and the four corner keys, which are physical keys and on-screen rectangles.
//
// Backends queue raw events; sample() turns them into this frame's state at
// the start of the frame, so events never change state in the middle of one.
// A touch point or a key goes down or up at most once a frame: a quick tap
// whose press and release both land between two frames is held in the first
// frame and released in the next, so that no frame misses it.

#include <array>
#include <deque>
#include <vector>

#include "runtime/types.h"

namespace rt {

inline constexpr int kTouchPoints = 5;

// The four corner keys, and Escape, which only a keyboard has.
enum class Key { U, I, O, P, Escape };
inline constexpr int kKeyCount = 5;

struct RawEvent {
    enum Type { Down, Move, Up, KeyDown, KeyUp } type;
    int point = 0; // touch point, or the key's index
    double x = 0, y = 0;
};

class Input {
  public:
    // Backends.
    void queue(const RawEvent& e);
    // At the start of frame `frame`: what is queued becomes this frame's state.
    void sample(long frame);
    void reset();

    // The game. Positions are in room coordinates (canvas plus the view offset).
    bool held(int point) const;
    double x(int point) const { return points_[clampPoint(point)].x + viewX_; }
    double y(int point) const { return points_[clampPoint(point)].y + viewY_; }
    bool pointerHeld() const { return held(0); }
    bool pointerPressed() const { return pressed_ && !cleared_; }
    bool pointerReleased() const { return released_ && !cleared_; }
    // The frame of the pointer's latest press (its press while it is held):
    // a release is a tap only on what was there before that frame.
    long pointerPressFrame() const { return pressFrame_; }
    // Until the pointer is pressed anew it counts as neither held nor released.
    void clearPointer();

    void addVirtualKey(Key key, Rect canvasRect);
    void clearVirtualKeys() { virtualKeys_.clear(); }
    int virtualKeyCount() const { return static_cast<int>(virtualKeys_.size()); }
    bool keyHeld(Key k) const { return keyHeld_[index(k)]; }
    bool keyPressed(Key k) const { return keyHeld_[index(k)] && !keyWasHeld_[index(k)]; }
    bool keyReleased(Key k) const { return !keyHeld_[index(k)] && keyWasHeld_[index(k)]; }

    void setView(double vx, double vy) {
        viewX_ = vx;
        viewY_ = vy;
    }

  private:
    struct Point {
        bool down = false;
        double x = 0, y = 0;
    };
    static int clampPoint(int p) { return p < 0 ? 0 : (p >= kTouchPoints ? kTouchPoints - 1 : p); }
    static int index(Key k) { return static_cast<int>(k); }
    void samplePoint(int point, long frame);
    void sampleKey(int key);

    // What waits, one queue per touch point and per key, in arrival order:
    // only the order within one of them matters to the frame's state.
    std::array<std::deque<RawEvent>, kTouchPoints + kKeyCount> waiting_;
    std::array<Point, kTouchPoints> points_{};
    bool pressed_ = false, released_ = false, cleared_ = false;
    long pressFrame_ = -1;
    std::array<bool, kKeyCount> physicalKey_{};
    std::array<bool, kKeyCount> keyHeld_{};
    std::array<bool, kKeyCount> keyWasHeld_{};
    struct VirtualKey {
        Key key;
        Rect rect;
    };
    std::vector<VirtualKey> virtualKeys_;
    double viewX_ = 0, viewY_ = 0;
};

} // namespace rt
