#pragma once
// The results screen every cat game ends in: a table card that compares the
// score with the saved best, stores and celebrates a new record, opens the
// score readouts and the play-again and home buttons, and carries a spinning
// options button that asks whether to reset the saved best.
//
// The three games share one design; kResultsGames holds what differs.

#include <string>
#include <vector>

#include "runtime/instance.h"
#include "runtime/room.h"
#include "shell/cat_victory.h"
#include "shell/globals.h"
#include "shell/hud.h"

namespace game {

struct ResultsGame {
    const char* table;
    const char* options;
    const char* yes;
    const char* no;
    const char* scoreReadout;
    const char* highReadout;
    const char* tableSprite;
    double Globals::*score; // the game's score global
    const char* key;        // its key in section "scoring" of "game.ini"
    int buttonsAfter;       // frames after the table before play and home answer; 0 = at once
    bool songLoops;         // the select song on a record: looping or once
};

inline constexpr ResultsGame kResultsGames[] = {
    {"objTable", "objOptions", "objYes", "objNo", "menuCurrentScore", "menuHighScore", "sprTable1",
     &Globals::current_score, "highscore", 60, true},
    {"objTable2", "objOptionsG2", "objYesG2", "objNoG2", "menuCurrentScore2", "menuHighScore2",
     "sprTable2", &Globals::current_score2, "highscore2", 0, true},
    {"objTable3", "objOptionsG3", "objYesG3", "objNoG3", "menuCurrentScore3", "menuHighScore3",
     "sprTable3", &Globals::current_score3, "highscore3", 0, false},
};

// Where the readouts and buttons stand, for a table at the room centre: the
// card is 760 x 600 with room for the numbers around (380, 200) and (380, 330)
// from its top-left corner and for the question's yes and no at (250, 470)
// and (510, 470). A readout's position is the top of its text, set so that
// the figures sit in the middle of those places.
struct ResultsLayout {
    static constexpr double cardLeft = 512 - 380, cardTop = 384 - 300;
    static constexpr double scoreX = cardLeft + 380, scoreY = cardTop + 188;
    static constexpr double highX = cardLeft + 380, highY = cardTop + 318;
    static constexpr double yesX = cardLeft + 250, yesY = cardTop + 470;
    static constexpr double noX = cardLeft + 510, noY = cardTop + 470;
    // The gear sits beside the high score, the number its question is about.
    static constexpr double optionsX = cardLeft + 610, optionsY = cardTop + 348;
    // Play again and home flank the card, clear of the question's answers.
    static constexpr double playX = 70, playY = 384;
    static constexpr double homeX = 954, homeY = 384;
};

// Drawing depths: the results lie over the game and the celebration over the
// card, but the numbers and buttons stay in front of the pulsing cat.
inline constexpr int kDepthTable = -200;
inline constexpr int kDepthStar = -206;
inline constexpr int kDepthOnTable = -210;

// The results table: frame 0 the results card, frame 1 the reset question.
template <int N> struct ResultsTable : rt::Instance {
    static constexpr const char* kName = kResultsGames[N].table;
    double wc = 0;   // the saved best, read on creation
    double star = 0; // stars still to come after a record
    ResultsTable() {
        setSprite(kResultsGames[N].tableSprite);
        depth = kDepthTable;
    }
    void onCreate() override;
    void onTimer(int index) override;
};
using objTable = ResultsTable<0>;
using objTable2 = ResultsTable<1>;
using objTable3 = ResultsTable<2>;

// Spins slowly on the table and opens the reset question on every tap.
template <int N> struct OptionsButton : rt::Instance {
    static constexpr const char* kName = kResultsGames[N].options;
    OptionsButton() {
        setSprite("sprOptions");
        depth = kDepthOnTable;
    }
    void onCreate() override;
    void onStep() override;
    void onTap() override;
};
using objOptions = OptionsButton<0>;
using objOptionsG2 = OptionsButton<1>;
using objOptionsG3 = OptionsButton<2>;

// The question's answers. They stand in the game room from its start, shown
// and answering only while the question is open.
template <int N> struct YesButton : rt::Instance {
    static constexpr const char* kName = kResultsGames[N].yes;
    double allow = 0;
    YesButton() {
        setSprite("sprYes");
        depth = kDepthOnTable;
    }
    void onTap() override;
    void onDraw() override {
        if (allow == 1) drawSelf();
    }
};
template <int N> struct NoButton : rt::Instance {
    static constexpr const char* kName = kResultsGames[N].no;
    double allow = 0;
    NoButton() {
        setSprite("sprNo");
        depth = kDepthOnTable;
    }
    void onTap() override;
    void onDraw() override {
        if (allow == 1) drawSelf();
    }
};
using objYes = YesButton<0>;
using objNo = NoButton<0>;
using objYesG2 = YesButton<1>;
using objNoG2 = NoButton<1>;
using objYesG3 = YesButton<2>;
using objNoG3 = NoButton<2>;

// The score readouts: blank until the table opens them.
template <int N> struct ScoreReadout : rt::Instance {
    static constexpr const char* kName = kResultsGames[N].scoreReadout;
    double allow = 0;
    rt::Color col{240, 70, 70};
    ScoreReadout() { depth = kDepthOnTable; }
    void onDraw() override;
};
// Reads the saved best each time it is drawn, so a record or a reset shows at once.
template <int N> struct HighScoreReadout : rt::Instance {
    static constexpr const char* kName = kResultsGames[N].highReadout;
    double allow = 0;
    rt::Color col{240, 70, 70};
    double highscore = 0;
    HighScoreReadout() { depth = kDepthOnTable; }
    void onDraw() override;
};
using menuCurrentScore = ScoreReadout<0>;
using menuCurrentScore2 = ScoreReadout<1>;
using menuCurrentScore3 = ScoreReadout<2>;
using menuHighScore = HighScoreReadout<0>;
using menuHighScore2 = HighScoreReadout<1>;
using menuHighScore3 = HighScoreReadout<2>;

// Play again and home: placed in every cat-game room, hidden and inert
// until the game's table opens them.
struct ResultButtonRow {
    const char* kind;
    const char* sprite;
    bool playsAgain; // restarts the room; otherwise goes home
};
inline constexpr ResultButtonRow kResultButtons[] = {
    {"butPlay", "sprButPlay", true},
    {"butHome", "sprButHome", false},
};
template <int N> struct ResultButton : rt::Instance {
    static constexpr const char* kName = kResultButtons[N].kind;
    double allow = 0;
    ResultButton() {
        setSprite(kResultButtons[N].sprite);
        depth = kDepthOnTable;
    }
    void onTap() override;
    void onDraw() override {
        if (allow == 1) drawSelf();
    }
};
using butPlay = ResultButton<0>;
using butHome = ResultButton<1>;

// One star of a record's stream: grows for 10 frames and vanishes.
struct objStar : rt::Instance {
    objStar() {
        setSprite("sprStar");
        depth = kDepthStar;
    }
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};

// Places the game's readouts, buttons and question answers (all hidden until
// opened) in a game room's layout.
template <int N> void placeResults(std::vector<rt::Placement>& placed);

// The three games' kinds are built once, in results.cpp.
#define PAWPLAY_RESULTS_EXTERN(N)                                                                  \
    extern template struct ResultsTable<N>;                                                        \
    extern template struct OptionsButton<N>;                                                       \
    extern template struct YesButton<N>;                                                           \
    extern template struct NoButton<N>;                                                            \
    extern template struct ScoreReadout<N>;                                                        \
    extern template struct HighScoreReadout<N>;                                                    \
    extern template void placeResults<N>(std::vector<rt::Placement>&);
PAWPLAY_RESULTS_EXTERN(0)
PAWPLAY_RESULTS_EXTERN(1)
PAWPLAY_RESULTS_EXTERN(2)
#undef PAWPLAY_RESULTS_EXTERN

} // namespace game
