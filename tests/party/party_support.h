#pragma once
// Helpers for the party suites: corner keys by keyboard or by finger, the
// texts a frame draws, and starting a party room with a player count.

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/canvas.h"
#include "shell/rooms.h"
#include "support/game_fixture.h"

namespace testing_support {

inline void key(Game& game, rt::Key k, bool down) {
    game.world().input().queue(
        {down ? rt::RawEvent::KeyDown : rt::RawEvent::KeyUp, static_cast<int>(k), 0, 0});
}

inline void startParty(Game& game, game::RoomId room, int players) {
    game.g().players = players;
    game.world().start(room);
}

// The texts one drawing of the room shows, with where and whether turned.
class TextCanvas final : public rt::Canvas {
  public:
    struct Text {
        std::string text;
        double x, y;
        bool turned;
        rt::Color colour;
    };
    void begin(rt::Color) override { texts.clear(); }
    void sprite(const rt::SpriteDraw&) override {}
    void text(const rt::TextDraw& d) override {
        texts.push_back({std::string(d.text), d.x, d.y, d.turned, d.color});
    }
    void rect(const rt::Rect&, rt::Color, double, bool) override {}
    void end() override {}
    std::vector<Text> texts;
};

// Each readout is drawn over an outline made of copies of its own text a
// few pixels off; a text is the last of its copies.
inline std::vector<TextCanvas::Text> textsOf(Game& game) {
    TextCanvas c;
    game.world().draw(c);
    std::vector<TextCanvas::Text> shown;
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        bool outline = false;
        for (std::size_t j = i + 1; j < c.texts.size() && !outline; ++j)
            outline = c.texts[j].text == c.texts[i].text &&
                      std::abs(c.texts[j].x - c.texts[i].x) <= 5 &&
                      std::abs(c.texts[j].y - c.texts[i].y) <= 5;
        if (!outline) shown.push_back(c.texts[i]);
    }
    return shown;
}

} // namespace testing_support
