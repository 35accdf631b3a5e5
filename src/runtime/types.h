#pragma once
// Small plain types shared by the whole engine.

#include <cstdint>

namespace rt {

struct Color {
    std::uint8_t r = 255, g = 255, b = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};

// An axis-aligned box in room pixels: left < right, top < bottom.
struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool contains(double x, double y) const {
        return x > left && x < right && y > top && y < bottom;
    }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

inline constexpr int kCanvasWidth = 1024;
inline constexpr int kCanvasHeight = 768;

} // namespace rt
