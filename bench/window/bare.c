// The floor of the window measurements: a bare SDL2 window that does what the
// game's window does and nothing else. It opens a 1024 x 768 resizable window
// with the same hints and renderer flags (accelerated with vsync, falling back
// to any renderer), a logical size and a target texture of the window's pixel
// size, as the game's canvas texture is; each frame it clears the target,
// copies it onto the window and presents, then sleeps until the next frame is
// due.
//
// Usage: bare [--frames N] [--fps F] [--audio]
//   --frames N  frames to present before exiting (1)
//   --fps F     frames a second (30)
//   --audio     opens SDL's default audio device after the first frame, as the
//               game does, feeding it silence
// Prints "first frame X ms": from the process's start (before main) to the
// return of the first present. SDL_RENDER_DRIVER and SDL_AUDIODRIVER choose
// the drivers as for the game.

#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static struct timespec started;

// Runs before main, like the game's own clock, so both count the same span.
__attribute__((constructor)) static void markStart(void) {
    clock_gettime(CLOCK_MONOTONIC, &started);
}

static double msSinceStart(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - started.tv_sec) * 1e3 +
           (double)(now.tv_nsec - started.tv_nsec) / 1e6;
}

static void SDLCALL silence(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    memset(stream, 0, (size_t)len);
}

static int wholeArg(const char* text, int* out) {
    char* end = NULL;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v <= 0 || v > 1000000) return 0;
    *out = (int)v;
    return 1;
}

int main(int argc, char** argv) {
    int frames = 1, fps = 30, audio = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc && wholeArg(argv[i + 1], &frames)) {
            ++i;
        } else if (strcmp(argv[i], "--fps") == 0 && i + 1 < argc && wholeArg(argv[i + 1], &fps)) {
            ++i;
        } else if (strcmp(argv[i], "--audio") == 0) {
            audio = 1;
        } else {
            fprintf(stderr, "usage: bare [--frames N] [--fps F] [--audio]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "bare: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // As the game: the software renderer presents straight onto the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        fprintf(stderr, "bare: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1,
                                         SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                             SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        fprintf(stderr, "bare: cannot make a renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(r, 1024, 768);
    SDL_Texture* target = NULL;
    int tw = 0, th = 0;

    SDL_AudioDeviceID device = 0;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 tick = freq / (Uint64)fps;
    Uint64 due = SDL_GetPerformanceCounter();
    int running = 1;
    for (int f = 0; f < frames && running; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = 0;
        // The target follows the window's pixel size, as the game's canvas does.
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) {
            w = 1024;
            h = 768;
        }
        if (!target || w != tw || h != th) {
            if (target) SDL_DestroyTexture(target);
            target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!target) {
                fprintf(stderr, "bare: cannot make the target texture: %s\n", SDL_GetError());
                return 1;
            }
            tw = w;
            th = h;
        }
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
        SDL_RenderClear(r);
        SDL_SetRenderTarget(r, NULL);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, target, NULL, NULL);
        SDL_RenderPresent(r);
        if (f == 0) {
            printf("first frame %.1f ms\n", msSinceStart());
            fflush(stdout);
            if (audio) {
                SDL_AudioSpec want, have;
                SDL_zero(want);
                want.freq = 44100;
                want.format = AUDIO_F32SYS;
                want.channels = 1;
                want.samples = 512;
                want.callback = silence;
                if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
                    device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
                if (device != 0) SDL_PauseAudioDevice(device, 0);
            }
        }
        due += tick;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (due > now) SDL_Delay((Uint32)((due - now) * 1000 / freq));
    }
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
