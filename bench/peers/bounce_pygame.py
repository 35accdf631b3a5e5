#!/usr/bin/python3
"""The bouncers benchmark as a pygame developer would write it.

N boxes of 16 x 16 bounce inside four thick walls just outside a 1024 x 768
canvas, as in BM_StressBouncers: each frame every box moves by its speed; one
that then overlaps a wall goes back to where it stood and reverses whichever
component of its motion would carry it into a wall (both components when only
the two together would). Each bouncer keeps a real position and a pygame.Rect, and
tests the rect with colliderect against the walls.

The logic figure times that frame alone; the rendering figure times the
drawing of the moving scene: a fill and N spinning 16 x 16 surfaces blitted
onto a 1024 x 768 surface. Turning a surface is slow in pygame, so, as a
pygame programmer would, the sprite is turned once for every whole degree
before the first frame and each bouncer blits the turn nearest its angle.

Usage: bounce_pygame.py [logic N...] [render N...]; with no arguments, logic
for 1000 2000 5000 10000 and render for 1000 5000. Prints one line a figure:
"logic N ms-per-frame" or "render N ms-per-frame". Runs headless
(SDL_VIDEODRIVER=dummy).
"""

import math
import os
import random
import sys
import time

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")

import pygame  # noqa: E402

WIDTH, HEIGHT = 1024, 768
WARM_FRAMES, MIN_FRAMES, MIN_SECONDS = 20, 60, 0.4

WALLS = [
    pygame.Rect(-200, -200, 1424, 200),
    pygame.Rect(-200, 768, 1424, 200),
    pygame.Rect(-200, 0, 200, 768),
    pygame.Rect(1024, 0, 200, 768),
]


class Bouncer:
    def __init__(self, rng):
        self.x = rng.uniform(20, 1004)
        self.y = rng.uniform(20, 748)
        direction = math.radians(rng.uniform(0, 360))
        speed = rng.uniform(2, 20)
        self.hspeed = speed * math.cos(direction)
        self.vspeed = -speed * math.sin(direction)
        self.rect = pygame.Rect(0, 0, 16, 16)
        self.rect.center = (self.x, self.y)
        self.angle = rng.uniform(0, 360)
        self.spin = rng.uniform(-6, 6)

    def place_free(self, x, y):
        probe = self.rect.copy()
        probe.center = (x, y)
        return probe.collidelist(WALLS) == -1

    def bounce(self):
        h, v = self.hspeed, self.vspeed
        h_blocked = not self.place_free(self.x + h, self.y)
        v_blocked = not self.place_free(self.x, self.y + v)
        if h_blocked:
            self.hspeed = -h
        if v_blocked:
            self.vspeed = -v
        if not h_blocked and not v_blocked and not self.place_free(self.x + h, self.y + v):
            self.hspeed = -h
            self.vspeed = -v

    def update(self):
        px, py = self.x, self.y
        self.x += self.hspeed
        self.y += self.vspeed
        self.rect.center = (self.x, self.y)
        for wall in WALLS:
            if self.rect.colliderect(wall):
                self.x, self.y = px, py
                self.bounce()
                self.rect.center = (self.x, self.y)


def make_bouncers(n):
    rng = random.Random(1)
    return [Bouncer(rng) for _ in range(n)]


def logic_ms(n):
    bouncers = make_bouncers(n)
    for _ in range(WARM_FRAMES):
        for b in bouncers:
            b.update()
    frames = 0
    t0 = t = time.perf_counter()
    while frames < MIN_FRAMES or t - t0 < MIN_SECONDS:
        for b in bouncers:
            b.update()
        frames += 1
        t = time.perf_counter()
    return (t - t0) * 1000 / frames


def sprite_image():
    image = pygame.Surface((16, 16), pygame.SRCALPHA)
    pygame.draw.circle(image, (240, 180, 40), (8, 8), 8)
    pygame.draw.rect(image, (0, 0, 0, 0), pygame.Rect(10, 7, 6, 2))
    return image.convert_alpha()


def turned_images(image):
    """The sprite turned to each whole degree, with the offset of its centre."""
    turns = []
    for degrees in range(360):
        turned = pygame.transform.rotate(image, degrees).convert_alpha()
        turns.append((turned, turned.get_width() // 2, turned.get_height() // 2))
    return turns


def render_ms(n):
    screen = pygame.display.set_mode((WIDTH, HEIGHT))
    turns = turned_images(sprite_image())
    bouncers = make_bouncers(n)
    busy, frames, f = 0.0, 0, 0
    start = time.perf_counter()
    while True:
        for b in bouncers:
            b.update()
            b.angle = (b.angle + b.spin) % 360
        t0 = time.perf_counter()
        screen.fill((40, 60, 90))
        blit = screen.blit
        for b in bouncers:
            turned, half_w, half_h = turns[int(b.angle + 0.5) % 360]
            blit(turned, (b.rect.centerx - half_w, b.rect.centery - half_h))
        pygame.display.flip()
        t1 = time.perf_counter()
        f += 1
        if f <= WARM_FRAMES // 4:
            continue
        busy += t1 - t0
        frames += 1
        if frames >= MIN_FRAMES // 2 and t1 - start >= MIN_SECONDS:
            break
    return busy * 1000 / frames


def main(argv):
    pygame.init()
    jobs = []
    if not argv:
        jobs = [("logic", n) for n in (1000, 2000, 5000, 10000)]
        jobs += [("render", n) for n in (1000, 5000)]
    else:
        kind = "logic"
        for word in argv:
            if word in ("logic", "render"):
                kind = word
            elif word.isdigit() and int(word) > 0:
                jobs.append((kind, int(word)))
            else:
                print("usage: bounce_pygame.py [logic N...] [render N...]", file=sys.stderr)
                return 2
    for kind, n in jobs:
        ms = logic_ms(n) if kind == "logic" else render_ms(n)
        print(f"{kind} {n} {ms:.6f}", flush=True)
    pygame.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
