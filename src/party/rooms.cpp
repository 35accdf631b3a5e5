#include "party/rooms.h"

#include <cmath>
#include <numbers>

#include "party/corner_keys.h"
#include "party/football.h"
#include "party/match_result.h"
#include "party/whack.h"
#include "runtime/physics.h"
#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/rooms.h"

namespace game {
namespace {

using rt::at;
using rt::showFrame;

template <class T> std::function<void(T&)> turned() {
    return [](T& t) { t.type = 1; };
}

// What every party room holds: the four corner buttons over their keys (the
// first registers the keys), the rematch and menu buttons waiting off the
// screen's sides, and the way home.
void addSeatsAndResult(std::vector<rt::Placement>& placed) {
    placed.push_back(at<butPlayer1>(120, 648));
    placed.push_back(at<butPlayer2>(904, 120));
    placed.push_back(at<butPlayer3>(120, 120));
    placed.push_back(at<butPlayer4>(904, 648));
    placed.push_back(at<objPlay>(1200, 384));
    placed.push_back(at<objMenu>(-176, 384));
    addPartyExit(placed);
}

// The pitch's four edges, just outside the canvas.
void addPitchEdges(std::vector<rt::Placement>& placed) {
    auto edge = [&](double cx, double cy, double w, double h) {
        placed.push_back(at<objFootballWall>(cx, cy, [w, h](objFootballWall& e) {
            e.xscale = w / 100;
            e.yscale = h / 100;
        }));
    };
    constexpr double t = 200, W = rt::kCanvasWidth, H = rt::kCanvasHeight;
    edge(W / 2, -t / 2, W + 2 * t, t);
    edge(W / 2, H + t / 2, W + 2 * t, t);
    edge(-t / 2, H / 2, t, H);
    edge(W + t / 2, H / 2, t, H);
}

// A slab of edge whose face on the pitch runs from `from` to `to`, `depth`
// thick on the side away from the pitch: the walk from `from` to `to` keeps
// the pitch on its right hand, seen on screen. Placed by its centre, turned
// to lie along its face.
void addSlab(std::vector<rt::Placement>& placed, rt::Vec2 from, rt::Vec2 to, double depth) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    const rt::Vec2 away{dy / length, -dx / length};
    const double cx = (from.x + to.x) / 2 + away.x * depth / 2;
    const double cy = (from.y + to.y) / 2 + away.y * depth / 2;
    const double turned = std::atan2(dy, dx) * 180 / std::numbers::pi; // clockwise on screen
    placed.push_back(at<objFootballWall>(cx, cy, [length, depth, turned](objFootballWall& e) {
        e.xscale = length / 100;
        e.yscale = depth / 100;
        e.angle = -turned; // drawing angles turn counter-clockwise
    }));
}

// The corner keys are no part of the pitch: each key square is walled off,
// with two slanted faces from its inner corner out to the edges, so that a
// ball or a cat that runs into a corner is turned back onto the pitch and
// nothing comes to rest where a finger covers it. The faces along the top
// and bottom edges slant far (the flatter the angle, the sooner a ball rolls
// out); those towards the goal lines end short of the goal mouths.
void addCornerWalls(std::vector<rt::Placement>& placed) {
    constexpr double W = rt::kCanvasWidth, H = rt::kCanvasHeight;
    for (const SeatRow& seat : kSeats) {
        const rt::Rect& k = seat.square;
        const bool left = k.left <= 0, top = k.top <= 0;
        const rt::Vec2 inner{left ? k.right : k.left, top ? k.bottom : k.top};
        const rt::Vec2 onEnd{inner.x + (left ? kCornerAlongEnd : -kCornerAlongEnd), top ? 0 : H};
        const rt::Vec2 onSide{left ? 0 : W, inner.y + (top ? kCornerAlongSide : -kCornerAlongSide)};
        // Round the pitch clockwise: the top-left and bottom-right corners
        // come from their side edge, the other two from their end edge.
        if (left == top) {
            addSlab(placed, onSide, inner, kCornerDepth);
            addSlab(placed, inner, onEnd, kCornerDepth);
        } else {
            addSlab(placed, onEnd, inner, kCornerDepth);
            addSlab(placed, inner, onSide, kCornerDepth);
        }
        // The key square itself, solid behind the two faces.
        placed.push_back(at<objFootballWall>((k.left + k.right) / 2, (k.top + k.bottom) / 2,
                                             [k](objFootballWall& e) {
                                                 e.xscale = (k.right - k.left) / 100;
                                                 e.yscale = (k.bottom - k.top) / 100;
                                             }));
    }
}

// The near side reads the upright clock and scores above the bottom edge,
// the far side the turned ones below the top edge.
std::vector<rt::Placement> footballPitch() {
    std::vector<rt::Placement> placed{
        at<objFootballPixel>(512, 384),
        at<objGoal>(40, 384, [](objGoal& g) { g.type = 0; }),
        at<objGoal>(984, 384,
                    [](objGoal& g) {
                        g.type = 1;
                        g.imageIndex = 1;
                    }),
        at<objFPcontrol>(512, 578),
        at<objDrawScore2>(512, 190),
        at<objP1Score>(392, 578),
        at<objP2Score>(632, 578),
        at<objP1Score>(392, 190, turned<objP1Score>()),
        at<objP2Score>(632, 190, turned<objP2Score>()),
    };
    addPitchEdges(placed);
    addCornerWalls(placed);
    addSeatsAndResult(placed);
    return placed;
}

// Each figure stands inward of its corner; the readouts beside the corners,
// turned for the far side. Figures in seat order: that order decides who
// is first when two press in one frame.
std::vector<rt::Placement> whackLawn() {
    std::vector<rt::Placement> placed{
        at<objWhackControl>(512, 384),
        at<objZplayer1>(300, 560),
        at<objZplayer2>(724, 208),
        at<objZplayer3>(300, 208),
        at<objZplayer4>(724, 560),
        at<objP1Score>(120, 440),
        at<objP4Score>(904, 440),
        at<objP2Score>(904, 328, turned<objP2Score>()),
        at<objP3Score>(120, 328, turned<objP3Score>()),
    };
    addSeatsAndResult(placed);
    return placed;
}

} // namespace

std::vector<rt::RoomDef> partyRooms() {
    rt::RoomDef pitch = room(rmFootball, "sprBackFootball", footballPitch(), startPitch);
    pitch.physics = true;
    return {
        room(rmGameSelect, "sprBackGameSelect",
             {at<objGameSelect>(300, 410,
                                [](objGameSelect& g) {
                                    g.type = 0;
                                    g.imageIndex = 1;
                                }),
              at<objGameSelect>(724, 410, [](objGameSelect& g) { g.type = 1; }), homeButton()}),
        room(rmFootballMenu, "sprBackFootballMenu",
             {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(0)),
              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(2)), homeButton()}),
        pitch,
        room(rmHandMenu, "sprBackHandMenu",
             {at<objPlayerSelect>(222, 400, showFrame<objPlayerSelect>(0)),
              at<objPlayerSelect>(512, 400, showFrame<objPlayerSelect>(1)),
              at<objPlayerSelect>(802, 400, showFrame<objPlayerSelect>(2)), homeButton()}),
        room(rmHandGrab, "sprBackHandGrab", whackLawn()),
    };
}

} // namespace game
