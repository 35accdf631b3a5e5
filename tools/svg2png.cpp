// Rasterises SVG files with the same reader the game uses (SDL2_image), so
// that art can be checked exactly as the game will draw it.
//   svg2png [--inset F --fill RRGGBB] WIDTH HEIGHT IN.svg OUT.png [IN2.svg OUT2.png ...]
// With --inset the picture is drawn at F of the size, centred on a square
// filled with the colour: a home-screen icon that the tablet may cut to a
// circle or a rounded square keeps all of its art inside the part it shows.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The picture drawn smaller and centred on a filled square of w × h.
SDL_Surface* inset(SDL_Surface* art, int w, int h, Uint32 rgb) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr,
                 SDL_MapRGBA(out->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255));
    SDL_Rect at{(w - art->w) / 2, (h - art->h) / 2, art->w, art->h};
    SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(art, nullptr, out, &at);
    // Blending rounds the edges' alpha down a little; the icon is opaque.
    SDL_LockSurface(out);
    for (int y = 0; y < h; ++y) {
        Uint8* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x) row[4 * x + 3] = 255;
    }
    SDL_UnlockSurface(out);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    double fraction = 1;
    Uint32 fill = 0;
    int first = 1;
    while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
        if (std::strcmp(argv[first], "--inset") == 0)
            fraction = std::atof(argv[first + 1]);
        else if (std::strcmp(argv[first], "--fill") == 0)
            fill = Uint32(std::strtoul(argv[first + 1], nullptr, 16));
        else
            break;
        first += 2;
    }
    const int args = argc - first;
    if (args < 4 || args % 2 != 0 || fraction <= 0 || fraction > 1) {
        std::fprintf(stderr, "usage: svg2png [--inset F --fill RRGGBB] WIDTH HEIGHT IN.svg OUT.png "
                             "[IN.svg OUT.png ...]\n");
        return 2;
    }
    const int w = std::atoi(argv[first]);
    const int h = std::atoi(argv[first + 1]);
    const int artW = fraction < 1 ? int(w * fraction + 0.5) : w;
    const int artH = fraction < 1 ? int(h * fraction + 0.5) : h;
    int status = 0;
    for (int i = first + 2; i + 1 < argc; i += 2) {
        SDL_RWops* rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, artW, artH) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (s && fraction < 1) {
            SDL_Surface* framed = inset(s, w, h, fill);
            SDL_FreeSurface(s);
            s = framed;
        }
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
