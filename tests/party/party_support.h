#pragma once
// Helpers for the party suites: corner keys by keyboard or by finger, the
// texts a frame draws, and starting a party room with a player count.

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

inline std::vector<TextCanvas::Text> textsOf(Game& game) {
    TextCanvas c;
    game.world().draw(c);
    return c.texts;
}

} // namespace testing_support
