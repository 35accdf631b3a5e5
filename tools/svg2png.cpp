// Rasterises SVG files with the same reader the game uses (SDL2_image), so
// that art can be checked exactly as the game will draw it.
//   svg2png WIDTH HEIGHT IN.svg OUT.png [IN2.svg OUT2.png ...]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr, "usage: svg2png WIDTH HEIGHT IN.svg OUT.png [IN.svg OUT.png ...]\n");
        return 2;
    }
    const int w = std::atoi(argv[1]);
    const int h = std::atoi(argv[2]);
    int status = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        SDL_RWops* rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!s) {
            std::fprintf(stderr, "%s: %s\n", argv[i], SDL_GetError());
            status = 1;
            continue;
        }
        if (IMG_SavePNG(s, argv[i + 1]) != 0) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], SDL_GetError());
            status = 1;
        }
        SDL_FreeSurface(s);
    }
    return status;
}
