// Which pictures each room may draw and where each room leads: a window
// keeps the art of the room on screen and of the rooms one step away, and
// lets the rest go. A room's first list names every sprite that it or
// anything it creates can draw from its start, its backdrop first; the second
// those it draws only later on (results tables, outcome screens, winners,
// the rating prompt), which are not made before the room is entered.
// tests/content/room_art_test.cpp plays every room at random and checks that
// nothing drawn is missing here, and nothing of the second list is drawn in
// a room's first seconds. The next list names the pictures a room draws
// larger than the sprite table's size, with the largest scale each reaches,
// so that their art is made sharp for it; the same test checks that nothing
// is drawn larger than the table says. The last names the pictures of which
// the room draws only some frames; the test checks that no other is drawn.

#include "content/tables.h"

namespace game {
namespace {
// The celebration cats (the record and level-complete cat, the party cat)
// grow by 0.03 a frame for 60 frames from scale 1; every later pulse is
// smaller than the first.
constexpr double kCatPulseTop = 1 + 60 * 0.03;
const std::vector<rt::GrownSprite> kRecordCat{{"sprCatVictory", kCatPulseTop}};
// A record's stars grow by 0.2 a frame for the 10 frames they live.
const std::vector<rt::GrownSprite> kRecord{{"sprCatVictory", kCatPulseTop},
                                           {"sprStar", 1 + 10 * 0.2}};
// The play-time marker pulses between 1 and 1.1.
const std::vector<rt::GrownSprite> kPlayTimeMarker{{"sprSelectSmall", 1.1}};
// The match result's signs pulse from 1 to 1.2.
const std::vector<rt::GrownSprite> kResultSigns{{"sprWinner", 1.2}, {"sprDraw", 1.2}};

// Each defence level shows its own season (0 spring to 4 night) of the
// house and of the foreground at the edges, one frame of five.
std::vector<rt::SomeFrames> seasonOf(int season) {
    return {{"sprGame4fg", {season}}, {"sprFg1", {season}}, {"sprGame4Control", {season}}};
}

// The four wave levels draw the same kinds over their own backdrops.
rt::RoomArt waveLevel(const char* room, const char* backdrop, const char* next, int season) {
    return {
        room,
        {backdrop, "sprGame4fg", "sprFg1", "sprGame4Control", "sprMouseGame4", "sprMouseGame4b",
         "sprMouseHard", "sprSmoke2"},
        {"sprHouseDamage", "sprCatVictory", "sprNext", "sprLevelComplete", "sprEnding", "sprShare"},
        {next, "rmGame4Select", "rmSelect"},
        kRecordCat,
        seasonOf(season)};
}
} // namespace

const rt::ArtPlan& roomArt() {
    static const rt::ArtPlan plan{
        // Home buttons, the two-finger exit and the play/home pair of the
        // results: small, and in most rooms.
        {"sprHomeButton", "sprHomeG1", "sprBackHold", "sprBackTarget", "sprButHome", "sprButPlay"},
        {
            {"rmIntro", {"sprBackIntro", "sprIntro"}, {}, {"rmSelect"}},
            {"rmSelect",
             {"sprBackSelect", "sprGame1", "sprGame2", "sprGame3", "sprGame4", "sprMusic",
              "sprFootballSelect", "sprMouseSelect", "sprPathMouse", "sprSelectVlinder",
              "sprSelectVlinder1", "sprRate", "sprCoolCat"},
             {"sprRate1"},
             {"rmSoundMenu", "rmGame1menu", "rmGame2", "rmGame3menu", "rmGame4Select",
              "rmGameSelect"}},
            {"rmSoundMenu",
             {"sprBackSoundMenu", "sprSound0", "sprSound1", "sprSound2", "sprSound3", "sprSound4",
              "sprSound5"},
             {},
             {"rmSelect"}},
            {"rmGame1menu",
             {"sprBackGame1menu", "sprPlayerSelect", "sprPlayTime", "sprSelectSmall"},
             {},
             {"rmGame1", "rmSelect"},
             kPlayTimeMarker},
            {"rmGame1",
             {"sprBackGame1", "sprMouse", "sprMouseBlack", "sprSmoke"},
             {"sprTable1", "sprOptions", "sprYes", "sprNo", "sprStar", "sprCatVictory"},
             {"rmSelect"},
             kRecord},
            {"rmGame2",
             {"sprBackGame2", "sprLivesCat", "sprVlinder1", "sprVlinder2", "sprVlinder3",
              "sprVlinder4", "sprVlinderWeg", "sprWolk"},
             {"sprTable2", "sprOptions", "sprYes", "sprNo", "sprStar", "sprCatVictory"},
             {"rmSelect"},
             kRecord},
            {"rmGame3menu",
             {"sprBackGame3menu", "sprPlayerSelect", "sprLaserdotDrift", "sprLaserdotSmall",
              "sprPlayTime", "sprSelectSmall"},
             {},
             {"rmGame3", "rmGame3big", "rmSelect"},
             kPlayTimeMarker},
            {"rmGame3",
             {"sprBackGame3", "sprLaserdotGame", "sprLaserdotDrift", "sprLightEnd"},
             {"sprTable3", "sprOptions", "sprYes", "sprNo", "sprStar", "sprCatVictory"},
             {"rmSelect"},
             kRecord},
            {"rmGame3big",
             {"sprBackGame3big", "sprLaserdot", "sprLaserdotDrift", "sprLightEnd"},
             {"sprTable3", "sprOptions", "sprYes", "sprNo", "sprStar", "sprCatVictory"},
             {"rmSelect"},
             kRecord},
            {"rmGame4Select",
             {"sprBackGame4Select", "sprLevelButton"},
             {},
             {"rmGame4lvl1", "rmGame4lvl2", "rmGame4lvl3", "rmGame4lvl4", "rmGame4lvl5",
              "rmSelect"}},
            waveLevel("rmGame4lvl1", "sprBackGame4lvl1", "rmGame4lvl2", 0),
            waveLevel("rmGame4lvl2", "sprBackGame4lvl2", "rmGame4lvl3", 1),
            waveLevel("rmGame4lvl3", "sprBackGame4lvl3", "rmGame4lvl4", 2),
            waveLevel("rmGame4lvl4", "sprBackGame4lvl4", "rmGame4lvl5", 3),
            {"rmGame4lvl5",
             {"sprBackGame4lvl5", "sprGame4fg", "sprFg1", "sprGame4Control", "sprRobotCat",
              "sprRobotEar", "sprRocket", "sprRocket1", "sprRocketEyes", "sprCatBlink", "sprSmoke1",
              "sprSmokeWit", "sprSmokeYellow"},
             {"sprHouseDamage", "sprCatVictory", "sprGameComplete", "sprEnding", "sprShare"},
             {"rmCatParty", "rmGame4Select", "rmSelect"},
             kRecordCat,
             seasonOf(4)},
            {"rmGameSelect",
             {"sprBackGameSelect", "sprGameSelect"},
             {},
             {"rmFootballMenu", "rmHandMenu", "rmSelect"}},
            {"rmFootballMenu",
             {"sprBackFootballMenu", "sprPlayerSelect"},
             {},
             {"rmFootball", "rmSelect"}},
            {"rmFootball",
             {"sprBackFootball", "sprPitchEdge", "sprGoal", "sprDirt", "sprFootballPixel",
              "sprCat1", "sprCat1run", "sprCat2", "sprCat2run", "sprCat3run", "sprFplayer3",
              "sprFplayer4", "sprFplayer4run", "sprPlayer1", "sprPlayer2", "sprPlayer3F",
              "sprPlayer4F", "sprAimRed", "sprAimBlue"},
             {"sprPlayer1Party", "sprPlayer2Party", "sprPlayer3Party", "sprPlayer4Party",
              "sprWinner", "sprWinnerStar", "sprDraw", "sprPixelGoalBlue", "sprPixelGoalRed"},
             {"rmSelect"},
             kResultSigns},
            {"rmHandMenu", {"sprBackHandMenu", "sprPlayerSelect"}, {}, {"rmHandGrab", "rmSelect"}},
            {"rmHandGrab",
             {"sprBackHandGrab", "sprGnome", "sprBomb", "sprBomb2", "sprPlayer1", "sprPlayer2",
              "sprPlayer3", "sprPlayer4", "sprZplayer1", "sprZplayer2", "sprZplayer3",
              "sprZplayer4"},
             {"sprZplayer1Win", "sprZplayer2Win", "sprZplayer3Win", "sprZplayer4Win", "sprWinner",
              "sprWinnerStar"},
             {"rmSelect"},
             {{"sprWinner", 1.2}}},
            {"rmCatParty",
             {"sprBackCatParty", "sprBalloon1", "sprBalloon2", "sprBalloon3", "sprIntro"},
             {},
             {"rmSelect"},
             {{"sprIntro", kCatPulseTop}}},
        }};
    return plan;
}

} // namespace game
