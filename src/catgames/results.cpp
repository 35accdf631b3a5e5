/*
 * Runs the end-of-game screen for three cat games from one set of templates, with N picking the
 * row of kResultsGames. placeResults puts the readouts, buttons and answers in the room with allow
 * at 0, and the table's creation later compares the score with the saved best, stores a record and
 * sets allow to 1. Opening reaches instances that already exist, so they must be placed before the
 * table is created. The options button turns the card to its question, and either answer turns it
 * back. Scores live in Globals and bests in the ini store, which is opened and closed around each
 * use.
 */
#include "catgames/results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/tables.h"
#include "runtime/ini_store.h"
#include "runtime/placement.h"
#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace game {
namespace {

constexpr const char* kSaveFile = "game.ini";
constexpr const char* kSection = "scoring";
constexpr double kStarsOnRecord = 200; // the first is never shown: 199 stars
constexpr int kFirstStar = 10;         // frames after the table
constexpr int kStarEvery = 20;         // frames between stars

// Writing a variable through a kind's name writes it on every instance.
template <class T, class F> void forAll(rt::World& world, F&& f) {
    for (T* t : world.all<T>()) f(*t);
}

template <int N> double& scoreOf(rt::World& world) {
    return G(world).*kResultsGames[N].score;
}

// The fallback of 0 stands for a game with no saved best, so its first positive score counts as a
// record.
template <int N> double readBest(rt::World& world) {
    rt::IniStorage& ini = world.ini();
    ini.open(kSaveFile);
    const double best = ini.read(kSection, kResultsGames[N].key, 0);
    ini.close();
    return best;
}

template <int N> void showCard(rt::World& world, int frame) {
    forAll<ResultsTable<N>>(world, [frame](ResultsTable<N>& t) { t.imageIndex = frame; });
}

// Shared by both answers. Clearing both flags hides the pair and makes further taps on them return
// early.
template <int N> void closeQuestion(rt::World& world) {
    showCard<N>(world, 0);
    forAll<YesButton<N>>(world, [](YesButton<N>& b) { b.allow = 0; });
    forAll<NoButton<N>>(world, [](NoButton<N>& b) { b.allow = 0; });
}

void drawNumber(rt::Instance& in, double value, rt::Color col) {
    if (!in.world().textSeen()) return;
    in.world().drawText(font1, scoreText(value), in.x, in.y, col, rt::HAlign::Center,
                        rt::VAlign::Top);
}

} // namespace

// ---- results table ---------------------------------------------------------

template <int N> void ResultsTable<N>::onCreate() {
    rt::World& w = world();
    const ResultsGame& game = kResultsGames[N];
    w.sound().play("sfxOptions");
    // Holds the card still: frame 1 is the reset question, so a running animation would show it
    // unasked.
    imageSpeed = 0;
    imageIndex = 0;
    if (game.buttonsAfter > 0) timer[1] = game.buttonsAfter;
    w.create<OptionsButton<N>>(ResultsLayout::optionsX, ResultsLayout::optionsY);

    rt::IniStorage& ini = w.ini();
    ini.open(kSaveFile);
    wc = ini.read(kSection, game.key, 0);
    const double score = scoreOf<N>(w);
    // Strictly greater, so equalling the best celebrates nothing, nor does a score of 0 with no
    // best saved. wc keeps the old best even after the new one is written.
    if (score > wc) {
        w.create<objCatVictory>(w.roomDef().width / 2.0, 700);
        w.sound().play("sfxMiauw");
        w.sound().play("sfxSelectSong", game.songLoops);
        timer[0] = kFirstStar;
        star = kStarsOnRecord;
        ini.write(kSection, game.key, score);
    }
    // Closed before the high score readout draws, since readBest opens the same store again.
    ini.close();

    auto open = [](auto& t) { t.allow = 1; };
    // With a delay the numbers appear at once, while play and home wait for timer 1: 60 frames for
    // game 0. The other two games have 0 and open everything here.
    if (game.buttonsAfter > 0) {
        forAll<ScoreReadout<N>>(w, open);
        forAll<HighScoreReadout<N>>(w, open);
    } else {
        forAll<butPlay>(w, open);
        forAll<ScoreReadout<N>>(w, open);
        forAll<HighScoreReadout<N>>(w, open);
        forAll<butHome>(w, open);
    }
}

template <int N> void ResultsTable<N>::onTimer(int index) {
    rt::World& w = world();
    // Timer 0 rearms itself until star reaches 1. From 200 that gives stars at frames 10, 30, 50
    // and so on, the last 198 intervals later at 10 + 198 * 20 = 3970.
    if (index == 0 && star > 1) {
        const double sx = x + w.random().real(-450, 450);
        const double sy = y + w.random().real(-350, 350);
        w.create<objStar>(sx, sy);
        timer[0] = kStarEvery;
        star -= 1;
    } else if (index == 1) {
        forAll<butPlay>(w, [](butPlay& b) { b.allow = 1; });
        forAll<butHome>(w, [](butHome& b) { b.allow = 1; });
    }
}

// ---- reset question ----------------------------------------------------------

template <int N> void OptionsButton<N>::onCreate() {
    world().sound().play("sfxClick");
}

template <int N> void OptionsButton<N>::onStep() {
    angle -= 0.3; // clockwise, one turn in 1200 frames
}

template <int N> void OptionsButton<N>::onTap() {
    rt::World& w = world();
    showCard<N>(w, 1);
    forAll<YesButton<N>>(w, [](YesButton<N>& b) { b.allow = 1; });
    forAll<NoButton<N>>(w, [](NoButton<N>& b) { b.allow = 1; });
    w.sound().play("sfxClick");
}

template <int N> void YesButton<N>::onTap() {
    // The button is in the room before its question is asked, so a tap must be ignored until the
    // options button sets allow.
    if (allow != 1) return;
    rt::World& w = world();
    w.sound().play("sfxClick");
    rt::IniStorage& ini = w.ini();
    ini.open(kSaveFile);
    // Also wipes a record made moments ago. The readout shows 0 at its next draw because it
    // rereads the store, while the current score stays as it was.
    ini.write(kSection, kResultsGames[N].key, 0);
    ini.close();
    closeQuestion<N>(w);
}

template <int N> void NoButton<N>::onTap() {
    if (allow != 1) return;
    world().sound().play("sfxClick");
    closeQuestion<N>(world());
}

// ---- readouts ------------------------------------------------------------------

template <int N> void ScoreReadout<N>::onDraw() {
    if (allow == 1) drawNumber(*this, scoreOf<N>(world()), col);
}

template <int N> void HighScoreReadout<N>::onDraw() {
    // The saved best is read for a frame that shows it, not for one drawn nowhere.
    if (allow != 1 || !world().textSeen()) return;
    highscore = readBest<N>(world());
    drawNumber(*this, std::round(highscore), col);
}

// ---- play again and home -------------------------------------------------------

template <int N> void ResultButton<N>::onTap() {
    // N is a row of kResultButtons here, not a game: 0 plays again, 1 goes home. All three games
    // share these two kinds.
    if (allow != 1) return;
    if (kResultButtons[N].playsAgain)
        world().restart();
    else
        world().goTo(rmSelect);
}

template struct ResultButton<0>;
template struct ResultButton<1>;

// ---- record celebration --------------------------------------------------------

void objStar::onCreate() {
    timer[0] = 10;
}

void objStar::onStep() {
    xscale += 0.2;
    yscale = xscale;
}

void objStar::onTimer(int index) {
    if (index == 0) destroy();
}

// ---- room layout ---------------------------------------------------------------

template <int N> void placeResults(std::vector<rt::Placement>& placed) {
    using L = ResultsLayout;
    placed.push_back(rt::at<butPlay>(L::playX, L::playY));
    placed.push_back(rt::at<butHome>(L::homeX, L::homeY));
    placed.push_back(rt::at<ScoreReadout<N>>(L::scoreX, L::scoreY));
    placed.push_back(rt::at<HighScoreReadout<N>>(L::highX, L::highY));
    placed.push_back(rt::at<YesButton<N>>(L::yesX, L::yesY));
    placed.push_back(rt::at<NoButton<N>>(L::noX, L::noY));
}

// onTap and the other members are defined in this file, so each game must be instantiated here to
// match its extern declaration in the header. A fourth game needs a table row and a line in both
// lists.
#define PAWPLAY_RESULTS_GAME(N)                                                                    \
    template struct ResultsTable<N>;                                                               \
    template struct OptionsButton<N>;                                                              \
    template struct YesButton<N>;                                                                  \
    template struct NoButton<N>;                                                                   \
    template struct ScoreReadout<N>;                                                               \
    template struct HighScoreReadout<N>;                                                           \
    template void placeResults<N>(std::vector<rt::Placement>&);
PAWPLAY_RESULTS_GAME(0)
PAWPLAY_RESULTS_GAME(1)
PAWPLAY_RESULTS_GAME(2)
#undef PAWPLAY_RESULTS_GAME

} // namespace game
