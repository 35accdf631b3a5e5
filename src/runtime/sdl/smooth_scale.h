#pragma once
// A picture drawn larger or smaller, computed one part at a time. SDL's
// software renderer scales a picture smoothly by scaling all of it into a
// picture of the drawn size, made afresh for every draw, and then blending
// that onto the target: for a picture that covers the canvas and changes
// size every frame (the party's cat) that is a few megabytes made, filled
// and thrown away each frame, most of it off the canvas. Here only the part
// that lands in view is computed, with SDL's own filter and arithmetic (7-bit
// weights, the source's edge pixels repeated, the first pixel's centre where
// SDL puts it), so that each pixel comes out as SDL makes it, whatever part
// is asked for; and it can be blended onto what lies beneath as SDL blends a
// picture with its own alpha, in the same pass.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rt {

// Where each pixel of one side of the drawn picture reads the source: the
// source pixel `index` and the one after it, weighted 128 - frac and frac.
struct ScaleTaps {
    std::vector<int> index;
    std::vector<int> frac; // 0 to 128
};

// The taps of drawn pixels [first, first + count) of a side `to` pixels long
// scaled from `from` source pixels (from >= 2, both at most 32767).
void scaleTaps(int from, int to, int first, int count, ScaleTaps& out);

// The columns of each row of a picture that are not wholly see-through, as
// runs [from, to] in column order; runs closer than a few pixels are one.
// And of each row its longest run of wholly opaque columns, [from, to]
// (from > to where the row has none).
struct SeenColumns {
    std::vector<int> rowStart; // row y's runs are runs[rowStart[y], rowStart[y + 1])
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> opaque; // one a row
    bool fits(int h) const {
        return rowStart.size() == std::size_t(h) + 1 && opaque.size() == std::size_t(h);
    }
};

// A 32-bit ARGB picture to scale (rows `pitch` bytes apart) and, when known,
// its seen columns.
struct ScaleSource {
    const std::uint32_t* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    const SeenColumns* seen = nullptr;
};

void findSeenColumns(const std::uint32_t* pixels, int w, int h, int pitch, SeenColumns& out);

// Narrows `part` of the picture scaled to dstW x dstH to the columns and
// rows where the scaled picture is not wholly see-through, as far as the
// source's seen columns tell (without them it stays as it is); false when
// nothing of it shows there.
bool seenPart(const ScaleSource& src, int dstW, int dstH, SDL_Rect& part);

// The drawn columns [begin, end) of `part` (counted from part.x) that are
// opaque in every row of it, as far as the source's seen columns tell: there
// the scaled picture hides what lies beneath, and blending it needs nothing
// of it. False, with begin = end = 0, where there are none or it cannot tell.
bool opaquePart(const ScaleSource& src, int dstW, int dstH, const SDL_Rect& part, int& begin,
                int& end);

// How the scaled pixels reach `out`.
enum class ScaleOnto {
    Replace, // written as they are, straight alpha as in the source
    Blend,   // blended over what `out` holds, as SDL blends a picture with its own alpha
};

// The pixels [part.x, part.x + part.w) x [part.y, part.y + part.h) of the
// picture scaled smoothly to dstW x dstH, written to `out` (rows outPitch
// bytes apart). False, with nothing written, for sizes this does not scale
// (a side under 2 source pixels, or over 32767) or a part outside the
// drawn picture.
bool smoothScalePart(const ScaleSource& src, int dstW, int dstH, const SDL_Rect& part,
                     std::uint32_t* out, int outPitch, ScaleOnto onto = ScaleOnto::Replace);

namespace detail {
// Tests only: the widest code the scaling may use, where the machine has it
// (AVX-512 with byte picking, else AVX2, else SSE2), or no wider than AVX2
// or SSE2 though wider is at hand.
enum class ScaleCode { Widest, Avx512, Avx2, Sse2 };
void scaleWith(ScaleCode code);
bool hasScaleCode(ScaleCode code);
} // namespace detail

} // namespace rt
