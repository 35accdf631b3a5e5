// The floor of the bouncers benchmark: plain C, no engine. N boxes of 16 x 16
// bounce inside four thick walls just outside a 1024 x 768 canvas, as in
// BM_StressBouncers: each frame every box moves by its speed; one that then
// overlaps a wall goes back to where it stood and reverses whichever component of
// its motion would carry it into a wall (both components when only the two
// together would).
//
// The logic figure runs that frame alone; the rendering figure times the
// drawing of the moving scene with SDL's software renderer into a 1024 x 768
// surface: a clear and N spinning 16 x 16 sprites.
//
// Usage: bounce [logic N...] [render N...]; with no arguments, logic for
// 1000 2000 5000 10000 and render for 1000 5000. Prints one line a figure:
// "logic N ms-per-frame" or "render N ms-per-frame".

#include <SDL.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 1024, kHeight = 768, kHalf = 8 };

typedef struct {
    double x, y, xprev, yprev;
    double h, v;
    double angle, spin;
} Bouncer;

typedef struct {
    double left, top, right, bottom;
} Box;

// The walls, 200 px thick, just outside the canvas.
static const Box kWalls[4] = {
    {-200, -200, 1224, 0},
    {-200, 768, 1224, 968},
    {-200, 0, 0, 768},
    {1024, 0, 1224, 768},
};

static unsigned long long rngState = 1;

// A uniform real in [lo, hi).
static double uniform(double lo, double hi) {
    rngState ^= rngState << 13;
    rngState ^= rngState >> 7;
    rngState ^= rngState << 17;
    return lo + (hi - lo) * (double)(rngState >> 11) / 9007199254740992.0;
}

static int overlaps(const Box* a, const Box* b) {
    return a->left < b->right && b->left < a->right && a->top < b->bottom && b->top < a->bottom;
}

static Box boxAt(double x, double y) {
    Box b = {x - kHalf, y - kHalf, x + kHalf, y + kHalf};
    return b;
}

static int placeFree(double x, double y) {
    const Box b = boxAt(x, y);
    for (int w = 0; w < 4; ++w)
        if (overlaps(&b, &kWalls[w])) return 0;
    return 1;
}

static void bounce(Bouncer* o) {
    const double h = o->h, v = o->v;
    const int hBlocked = !placeFree(o->x + h, o->y);
    const int vBlocked = !placeFree(o->x, o->y + v);
    if (hBlocked) o->h = -h;
    if (vBlocked) o->v = -v;
    if (!hBlocked && !vBlocked && !placeFree(o->x + h, o->y + v)) {
        o->h = -h;
        o->v = -v;
    }
}

static Bouncer* makeBouncers(int n) {
    Bouncer* all = malloc(sizeof(Bouncer) * (size_t)n);
    if (!all) {
        fprintf(stderr, "bounce: out of memory\n");
        exit(1);
    }
    rngState = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < n; ++i) {
        Bouncer* o = &all[i];
        o->x = o->xprev = uniform(20, 1004);
        o->y = o->yprev = uniform(20, 748);
        const double dir = uniform(0, 360) * 3.14159265358979323846 / 180, speed = uniform(2, 20);
        o->h = speed * cos(dir);
        o->v = -speed * sin(dir);
        o->angle = uniform(0, 360);
        o->spin = uniform(-6, 6);
    }
    return all;
}

static void step(Bouncer* all, int n) {
    for (int i = 0; i < n; ++i) {
        Bouncer* o = &all[i];
        o->xprev = o->x;
        o->yprev = o->y;
        o->x += o->h;
        o->y += o->v;
    }
    for (int i = 0; i < n; ++i) {
        Bouncer* o = &all[i];
        Box mine = boxAt(o->x, o->y);
        for (int w = 0; w < 4; ++w) {
            if (!overlaps(&mine, &kWalls[w])) continue;
            o->x = o->xprev;
            o->y = o->yprev;
            bounce(o);
            mine = boxAt(o->x, o->y);
        }
    }
}

static void spin(Bouncer* all, int n) {
    for (int i = 0; i < n; ++i) {
        all[i].angle += all[i].spin;
        if (all[i].angle >= 360) all[i].angle -= 360;
        if (all[i].angle < 0) all[i].angle += 360;
    }
}

static double seconds(void) {
    return (double)SDL_GetPerformanceCounter() / (double)SDL_GetPerformanceFrequency();
}

// Frames are timed until both a least count and a least time have passed.
enum { kWarmFrames = 20, kMinFrames = 60 };
static const double kMinSeconds = 0.4;

static double logicMs(int n) {
    Bouncer* all = makeBouncers(n);
    for (int f = 0; f < kWarmFrames; ++f) step(all, n);
    long frames = 0;
    const double t0 = seconds();
    double t = t0;
    while (frames < kMinFrames || t - t0 < kMinSeconds) {
        for (int f = 0; f < 10; ++f) step(all, n);
        frames += 10;
        t = seconds();
    }
    // Keeps the compiler from dropping the work.
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += all[i].x + all[i].y;
    if (sum < 0) printf("%f\n", sum);
    free(all);
    return (t - t0) * 1000 / (double)frames;
}

// A small soft-edged disc with a notch, so that its turning shows.
static SDL_Texture* makeSpriteTexture(SDL_Renderer* r) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return NULL;
    Uint32* px = s->pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = sqrt(dx * dx + dy * dy);
            double a = d < 7 ? 1 : (d < 8 ? 8 - d : 0);
            if (dx > 2 && fabs(dy) < 1.5) a = 0;
            const Uint32 alpha = (Uint32)(a * 255);
            px[y * (s->pitch / 4) + x] =
                alpha << 24 | 0xF0u << 16 | (Uint32)(140 + 6 * y) << 8 | 40u;
        }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

static double renderMs(int n) {
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : NULL;
    SDL_Texture* tex = r ? makeSpriteTexture(r) : NULL;
    if (!tex) {
        fprintf(stderr, "bounce: cannot make a software renderer: %s\n", SDL_GetError());
        exit(1);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    Bouncer* all = makeBouncers(n);
    double busy = 0;
    long frames = 0;
    const double start = seconds();
    for (long f = 0;; ++f) {
        step(all, n);
        spin(all, n);
        const double t0 = seconds();
        SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < n; ++i) {
            const SDL_FRect dst = {(float)(all[i].x - kHalf), (float)(all[i].y - kHalf), 16, 16};
            SDL_RenderCopyExF(r, tex, NULL, &dst, -all[i].angle, NULL, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r);
        if (f < kWarmFrames / 4) continue;
        busy += seconds() - t0;
        ++frames;
        if (frames >= kMinFrames / 2 && seconds() - start >= kMinSeconds) break;
    }
    free(all);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return busy * 1000 / (double)frames;
}

int main(int argc, char** argv) {
    static const int logicDefault[] = {1000, 2000, 5000, 10000};
    static const int renderDefault[] = {1000, 5000};
    if (SDL_Init(0) != 0) {
        fprintf(stderr, "bounce: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    if (argc < 2) {
        for (size_t i = 0; i < sizeof logicDefault / sizeof *logicDefault; ++i)
            printf("logic %d %.6f\n", logicDefault[i], logicMs(logicDefault[i]));
        for (size_t i = 0; i < sizeof renderDefault / sizeof *renderDefault; ++i)
            printf("render %d %.6f\n", renderDefault[i], renderMs(renderDefault[i]));
    } else {
        int render = 0;
        for (int i = 1; i < argc; ++i) {
            if (strcmp(argv[i], "logic") == 0 || strcmp(argv[i], "render") == 0) {
                render = argv[i][0] == 'r';
                continue;
            }
            const int n = atoi(argv[i]);
            if (n <= 0) {
                fprintf(stderr, "usage: bounce [logic N...] [render N...]\n");
                return 2;
            }
            if (render)
                printf("render %d %.6f\n", n, renderMs(n));
            else
                printf("logic %d %.6f\n", n, logicMs(n));
            fflush(stdout);
        }
    }
    SDL_Quit();
    return 0;
}
