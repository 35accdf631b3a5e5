#pragma once
// Where a frame is drawn. The SDL canvas draws for real (in a window or into a
// software surface for screenshots); the null canvas draws nothing, so that a
// headless run pays only for the game's logic.

#include <string_view>

#include "runtime/sprite.h"
#include "runtime/types.h"

namespace rt {

struct SpriteDraw {
    const Sprite* sprite = nullptr;
    int frame = 0;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    double angle = 0; // degrees, counter-clockwise
    Color tint = kWhite;
    double alpha = 1;
};

struct TextDraw {
    int font = 0;
    std::string_view text;
    double x = 0, y = 0;
    Color color = kWhite;
    double alpha = 1;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool turned = false; // drawn upside down, for the far side of the tablet
    double scale = 1;
};

class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual bool real() const { return true; }
    virtual void begin(Color background) = 0;
    // As begin(), when an opaque picture will cover the whole canvas first,
    // so that a canvas may skip clearing it.
    virtual void beginCovered(Color background) { begin(background); }
    virtual void sprite(const SpriteDraw& d) = 0;
    virtual void text(const TextDraw& d) = 0;
    virtual void rect(const Rect& r, Color c, double alpha, bool filled) = 0;
    virtual void end() = 0;
};

class NullCanvas final : public Canvas {
  public:
    bool real() const override { return false; }
    void begin(Color) override {}
    void sprite(const SpriteDraw&) override {}
    void text(const TextDraw&) override {}
    void rect(const Rect&, Color, double, bool) override {}
    void end() override {}
};

} // namespace rt
