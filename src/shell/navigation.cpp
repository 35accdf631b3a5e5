#include "shell/navigation.h"

#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/globals.h"

namespace game {

int scr_over(rt::World& world, double x, double y, const rt::Sprite& picture) {
    const double px = world.input().x(0), py = world.input().y(0);
    const double hw = picture.width / 2.0, hh = picture.height / 2.0;
    return (x - hw < px && px < x + hw && y - hh < py && py < y + hh) ? 1 : 0;
}

void objGameSelect::onCreate() {
    imageSpeed = 0;
    G(*this).players = 4;
}

void objGameSelect::onTap() {
    if (type == 0)
        world().goTo(rmFootballMenu);
    else if (type == 1)
        world().goTo(rmHandMenu);
}

void objPlayerSelect::onTap() {
    Globals& g = G(*this);
    bool roomStep = true;
    switch (frame()) {
    case 0:
        g.players = 2;
        break;
    case 1:
        g.players = 3;
        break;
    case 2:
        g.players = 4;
        break;
    case 3:
        world().goTo(rmGame3big);
        roomStep = false;
        break;
    case 4:
        world().goTo(rmGame3);
        roomStep = false;
        break;
    case 5:
        g.mouseblack = 1;
        world().goTo(rmGame1);
        roomStep = false;
        break;
    case 6:
        g.mouseblack = 0;
        world().goTo(rmGame1);
        roomStep = false;
        break;
    default:
        break;
    }
    if (!roomStep) return;
    // The party menus lead on into their game once the count is chosen.
    if (world().room() == rmHandMenu)
        world().goTo(rmHandGrab);
    else if (world().room() == rmFootballMenu)
        world().goTo(rmFootball);
}

void objHomeButton::onStep() {
    rt::Input& in = world().input();
    const bool over = scr_over(world(), x, y, *sprite) == 1;
    if (in.pointerHeld()) {
        if (over) imageIndex = 1;
    } else {
        imageIndex = 0;
    }
    // Only a press made while the button stood here: a finger that was down
    // when the room started does not lead home when it lifts.
    if (world().tapReleased(*this) && over) world().goTo(rmSelect);
}

void objBackGame1::onDraw() {
    // Looked up once: the table's sprites stay where they are for the whole run.
    static const rt::Sprite& picture = rt::sprites().get("sprHomeG1");
    world().drawSprite(picture, 0, 32, 736);
}

void objBackG1::onStep() {
    rt::Input& in = world().input();
    escapeHeld = in.keyHeld(rt::Key::Escape) ? escapeHeld + 1 : 0;
    if (escapeHeld == world().roomSpeed()) world().goTo(rmSelect);
    const bool over = in.pointerHeld() && box().contains(in.x(0), in.y(0));
    for (objBackG12* target : world().all<objBackG12>()) target->alpha = over ? 1 : 0;
}

void objBackG12::onStep() {
    rt::Input& in = world().input();
    if (!in.held(1)) return;
    const double px = in.x(1), py = in.y(1);
    if (area.contains(px, py) && alpha == 1) world().goTo(rmSelect);
}

// ---- home controls as rooms place them ------------------------------------------

rt::Placement homeButton() {
    return rt::at<objHomeButton>(72, 72);
}

void addTwoFingerExit(std::vector<rt::Placement>& placed) {
    placed.push_back(rt::at<objBackGame1>(0, 0));
    placed.push_back(rt::at<objBackG1>(32, 736));
    placed.push_back(rt::at<objBackG12>(942, 686));
}

void addPartyExit(std::vector<rt::Placement>& placed) {
    placed.push_back(rt::at<objBackG1>(512, 736, [](objBackG1& b) {
        b.setSprite("sprHomeG1");
        b.imageIndex = 0;
        b.imageSpeed = 0;
    }));
    // The bottom-right corner is player 4's key here: the target stands at
    // the top edge's middle, between the far players' keys and away from
    // where the result's buttons slide in.
    placed.push_back(rt::at<objBackG12>(512, 52, [](objBackG12& t) {
        t.area = {447, 0, 577, 110};
    }));
}

} // namespace game
