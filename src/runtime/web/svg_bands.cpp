/*
 * Reads one frame's SVG file and rasterises it into an RGBA surface over several calls, so that
 * the cost of a large picture is spread out. The constructor parses the file and makes the whole
 * surface; each step fills the next rows, and the count of rows made is the only progress kept
 * between calls. Once the last row is made the parsed image and rasteriser are freed, and take
 * hands the surface over.
 */
#include "runtime/web/svg_bands.h"

#include <SDL_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/font.h"

// SDL_image's own SVG reader, built here from the same Debian source as the
// library the page links, with the same C library calls that SDL_image gives
// it, so that it reads and rasterises exactly as IMG_LoadSizedSVG_RW does.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#define free SDL_free
#define malloc SDL_malloc
#undef memcpy
#define memcpy SDL_memcpy
#undef memset
#define memset SDL_memset
#define qsort SDL_qsort
#define realloc SDL_realloc
#define sscanf SDL_sscanf
#undef strchr
#define strchr SDL_strchr
#undef strcmp
#define strcmp SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
// Not like for like: given a nonzero size n, SDL_strlcpy copies at most n - 1 characters and
// always ends the string.
#define strncpy SDL_strlcpy
#define strlen SDL_strlen
#define strstr SDL_strstr
#define strtol SDL_strtol
#define strtoll SDL_strtoll
#define acosf SDL_acosf
#define atan2f SDL_atan2f
#define cosf SDL_cosf
#define ceilf SDL_ceilf
#define fabs SDL_fabs
#define fabsf SDL_fabsf
#define floorf SDL_floorf
#define fmodf SDL_fmodf
#define pow SDL_pow
#define sinf SDL_sinf
#define sqrt SDL_sqrt
#define sqrtf SDL_sqrtf
#define tanf SDL_tanf
#define roundf SDL_roundf
// Internal linkage keeps the reader's functions in this file, so they cannot clash at link time
// with another copy of them.
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include <nanosvg.h>
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvgrast.h>
#undef free
#undef malloc
#undef memcpy
#undef memset
#undef qsort
#undef realloc
#undef sscanf
#undef strchr
#undef strcmp
#undef strncmp
#undef strncpy
#undef strlen
#undef strstr
#undef strtol
#undef strtoll
#undef acosf
#undef atan2f
#undef cosf
#undef ceilf
#undef fabs
#undef fabsf
#undef floorf
#undef fmodf
#undef pow
#undef sinf
#undef sqrt
#undef sqrtf
#undef tanf
#undef roundf
#pragma clang diagnostic pop

namespace rt {

struct SvgBands::Impl {
    NSVGimage* image = nullptr;
    NSVGrasterizer* rasterizer = nullptr;
    SDL_Surface* surface = nullptr;
    float scale = 1;
    int done = 0; // rows made
    // Also runs when the constructor throws, as impl_ is complete by then; whatever was made so
    // far is freed.
    ~Impl() {
        if (rasterizer) nsvgDeleteRasterizer(rasterizer);
        if (image) nsvgDelete(image);
        if (surface) SDL_FreeSurface(surface);
    }
};

SvgBands::SvgBands(const ArtKey& key) : key_(key), impl_(std::make_unique<Impl>()) {
    const std::string file =
        assetDir() + "/art/" + key.sprite->name + "_" + std::to_string(key.frame) + ".svg";
    char* data = static_cast<char*>(SDL_LoadFile(file.c_str(), nullptr));
    if (!data) throw std::runtime_error("missing art: " + file);
    Impl& m = *impl_;
    m.image = nsvgParse(data, "px", 96.0f);
    SDL_free(data);
    // A zero size must stop here, as the scale below divides by both sides.
    if (!m.image || m.image->width <= 0.0f || m.image->height <= 0.0f)
        throw std::runtime_error("unreadable art: " + file + ": Couldn't parse SVG image");
    m.rasterizer = nsvgCreateRasterizer();
    if (!m.rasterizer) throw std::runtime_error("unreadable art: " + file + ": no rasteriser");
    // The size and scale SDL_image's reader gives the same request.
    const float sx = static_cast<float>(key.w) / m.image->width;
    const float sy = static_cast<float>(key.h) / m.image->height;
    // The smaller ratio keeps the proportions: a 100 by 50 image asked for at 300 by 100 gives
    // ratios 3 and 2, so a surface of 200 by 100, narrower than asked.
    m.scale = std::min(sx, sy);
    m.surface = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(SDL_ceilf(m.image->width * m.scale)),
        static_cast<int>(SDL_ceilf(m.image->height * m.scale)), 32, SDL_PIXELFORMAT_RGBA32);
    if (!m.surface) throw std::runtime_error("cannot make a picture of " + file);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
SvgBands::~SvgBands() = default;

int SvgBands::width() const {
    return impl_->surface ? impl_->surface->w : 0;
}

int SvgBands::rowsLeft() const {
    return impl_->surface ? impl_->surface->h - impl_->done : 0;
}

void SvgBands::step(int rows) {
    Impl& m = *impl_;
    // With 40 rows left, 64 asked gives 40, and 0 or less gives 1. The inner max keeps the upper
    // bound from falling below the lower, which clamp does not allow.
    const int n = std::clamp(rows, 1, std::max(rowsLeft(), 1));
    if (rowsLeft() <= 0) return;
    // The band's first row is row 0 of a picture moved up by as many rows.
    auto* first = static_cast<unsigned char*>(m.surface->pixels) +
                  static_cast<std::ptrdiff_t>(m.done) * m.surface->pitch;
    nsvgRasterize(m.rasterizer, m.image, 0.0f, -static_cast<float>(m.done), m.scale, first,
                  m.surface->w, n, m.surface->pitch);
    m.done += n;
    if (rowsLeft() == 0) {
        nsvgDeleteRasterizer(m.rasterizer);
        m.rasterizer = nullptr;
        nsvgDelete(m.image);
        m.image = nullptr;
    }
}

// After a successful take the surface is null, so width and rowsLeft give 0, step does nothing and
// a second take returns null.
SDL_Surface* SvgBands::take() {
    if (rowsLeft() > 0) return nullptr;
    return std::exchange(impl_->surface, nullptr);
}

} // namespace rt
