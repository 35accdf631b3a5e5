#!/usr/bin/env python3
"""Writes the input script of a tour through every room the select screen
leads to, as a player would take it: from the intro to the select screen, into
each game through its menu, and home again (the home button in the menus, the
two-finger exit in the cat games and the party matches).

    bench/window/tour.py [--stay FRAMES] > tour.txt

Each room is shown for --stay frames (90) before the next tap. The defence
levels after the first are reached with a level.ini that unlocks them (the
tour script, tour.sh, writes one).
"""

import argparse

HOME = ("tap", 72, 72)             # the menus' home button
CAT_EXIT = ("exit", 32, 736, 942, 686)   # hold the home picture, touch the corner
PARTY_EXIT = ("exit", 512, 736, 512, 52)

# The rooms in the order the tour reaches them, and how it leaves each one.
ROUTE = [
    ("rmIntro", None),  # leaves by itself
    ("rmSelect", ("tap", 212, 250)),
    ("rmGame1menu", ("tap", 330, 400)),
    ("rmGame1", CAT_EXIT),
    ("rmSelect", ("tap", 512, 250)),
    ("rmGame2", CAT_EXIT),
    ("rmSelect", ("tap", 812, 250)),
    ("rmGame3menu", ("tap", 694, 400)),
    ("rmGame3", CAT_EXIT),
    ("rmSelect", ("tap", 812, 250)),
    ("rmGame3menu", ("tap", 330, 400)),
    ("rmGame3big", CAT_EXIT),
]
for level, (x, y) in enumerate([(200, 330), (408, 330), (616, 330), (824, 330), (512, 560)], 1):
    ROUTE += [
        ("rmSelect", ("tap", 212, 530)),
        ("rmGame4Select", ("tap", x, y)),
        ("rmGame4lvl%d" % level, HOME),
    ]
ROUTE += [
    ("rmSelect", ("tap", 512, 530)),
    ("rmSoundMenu", HOME),
    ("rmSelect", ("tap", 812, 530)),
    ("rmGameSelect", ("tap", 300, 410)),
    ("rmFootballMenu", ("tap", 330, 400)),
    ("rmFootball", PARTY_EXIT),
    ("rmSelect", ("tap", 812, 530)),
    ("rmGameSelect", ("tap", 724, 410)),
    ("rmHandMenu", ("tap", 222, 400)),
    ("rmHandGrab", PARTY_EXIT),
    ("rmSelect", None),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stay", type=int, default=90)
    parser.add_argument("--rooms", action="store_true",
                        help="print the rooms the tour enters, in order, instead")
    args = parser.parse_args()
    if args.rooms:
        print("\n".join(room for room, _ in ROUTE))
        return
    print("# a tour through every room the select screen leads to")
    frame = 0
    # The intro leaves for the select screen by itself.
    frame += 150
    for room, leave in ROUTE[1:]:
        frame += args.stay
        if leave is None:
            continue
        if leave[0] == "tap":
            _, x, y = leave
            print("%d down 0 %d %d" % (frame, x, y))
            print("%d up 0" % (frame + 2))
            frame += 2
        else:
            _, x0, y0, x1, y1 = leave
            print("%d down 0 %d %d" % (frame, x0, y0))
            print("%d down 1 %d %d" % (frame + 3, x1, y1))
            print("%d up 1" % (frame + 6))
            print("%d up 0" % (frame + 7))
            frame += 7
    print("# last frame %d" % (frame + args.stay))


if __name__ == "__main__":
    main()
