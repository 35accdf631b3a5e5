#include "runtime/sdl/smooth_scale.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PAWPLAY_AVX2_SCALING 1
#endif

namespace rt {
namespace {

// SDL scales with weights of 7 bits and positions of 16.16 fixed point; a
// side longer than this would overflow its steps.
constexpr int kLongestSide = 32767;
constexpr int kOne = 128;

const std::uint32_t* rowAt(const std::uint32_t* pixels, int pitch, int y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                                  std::ptrdiff_t(y) * pitch);
}

std::uint32_t* rowAt(std::uint32_t* pixels, int pitch, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                            std::ptrdiff_t(y) * pitch);
}

#if defined(__SSE2__)
void scaleRow(const std::uint32_t* top, const std::uint32_t* bottom, int down, const int* index,
              const int* weights, int n, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepTop = _mm_set1_epi16(short(kOne - down));
    const __m128i takeBottom = _mm_set1_epi16(short(down));
    // Both neighbours down the rows, then the pair across in one multiply-add.
    auto pixel = [&](int k) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + index[k]));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + index[k]));
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keepTop),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), takeBottom));
        const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(weights[k])), 14);
    };
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m128i two = _mm_packs_epi32(pixel(k), pixel(k + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(two, two));
    }
    if (k < n) {
        const __m128i one = _mm_packs_epi32(pixel(k), zero);
        out[k] = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
    }
}
#if defined(PAWPLAY_AVX2_SCALING)
#define PAWPLAY_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Two source pairs of a row, widened to 16 bits, one in each half.
PAWPLAY_AVX2 __m256i pairsOf(const std::uint32_t* row, int a, int b) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b));
    return _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(lo, hi));
}

// Drawn pixels from source pairs a and b (one in each half), as 32-bit channels.
PAWPLAY_AVX2 __m256i twoPixels(const std::uint32_t* top, const std::uint32_t* bottom, int a, int b,
                               __m256i keepTop, __m256i takeBottom, __m256i across) {
    // Within each half: the two neighbours' channels side by side.
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0,
                                            1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(pairsOf(top, a, b), keepTop),
                                       _mm256_mullo_epi16(pairsOf(bottom, a, b), takeBottom));
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, pairUp), across), 14);
}

// The same as scaleRow, four pixels at a time: pixels k and k + 2 in one
// register's two halves, k + 1 and k + 3 in the other's, so that packing
// them puts the four in order.
__attribute__((target("avx2"))) void scaleRowAvx2(const std::uint32_t* top,
                                                  const std::uint32_t* bottom, int down,
                                                  const int* index, const int* weights, int n,
                                                  std::uint32_t* out) {
    const __m256i keepTop = _mm256_set1_epi16(short(kOne - down));
    const __m256i takeBottom = _mm256_set1_epi16(short(down));
    const __m256i firstAndThird = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i secondAndFourth = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256i w =
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k)));
        const __m256i ac = twoPixels(top, bottom, index[k], index[k + 2], keepTop, takeBottom,
                                     _mm256_permutevar8x32_epi32(w, firstAndThird));
        const __m256i bd = twoPixels(top, bottom, index[k + 1], index[k + 3], keepTop, takeBottom,
                                     _mm256_permutevar8x32_epi32(w, secondAndFourth));
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(ac, bd), _mm256_setzero_si256());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    if (k < n) scaleRow(top, bottom, down, index + k, weights + k, n - k, out + k);
}

bool sse2Only = false;

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !sse2Only;
}
#endif

void scaleRowFast(const std::uint32_t* top, const std::uint32_t* bottom, int down, const int* index,
                  const int* weights, int n, std::uint32_t* out) {
#if defined(PAWPLAY_AVX2_SCALING)
    if (hasAvx2()) return scaleRowAvx2(top, bottom, down, index, weights, n, out);
#endif
    scaleRow(top, bottom, down, index, weights, n, out);
}
#else
// One drawn pixel of two source rows: each channel blended down the rows
// first, kept at 15 bits, then across, and only then cut to 8 bits, as SDL's
// SSE2 scaler does (its plain C one rounds between the two, and differs).
std::uint32_t blendScalar(const std::uint32_t* top, const std::uint32_t* bottom, int down,
                          int across) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int v0 =
            int((top[0] >> shift) & 255) * (kOne - down) + int((bottom[0] >> shift) & 255) * down;
        const int v1 =
            int((top[1] >> shift) & 255) * (kOne - down) + int((bottom[1] >> shift) & 255) * down;
        out |= std::uint32_t((v0 * (kOne - across) + v1 * across) >> 14) << shift;
    }
    return out;
}

void scaleRow(const std::uint32_t* top, const std::uint32_t* bottom, int down, const int* index,
              const int* weights, int n, std::uint32_t* out) {
    for (int k = 0; k < n; ++k)
        out[k] = blendScalar(top + index[k], bottom + index[k], down, weights[k] >> 16);
}

void scaleRowFast(const std::uint32_t* top, const std::uint32_t* bottom, int down, const int* index,
                  const int* weights, int n, std::uint32_t* out) {
    scaleRow(top, bottom, down, index, weights, n, out);
}
#endif

// SDL's blend of a pixel with its own alpha over the target (its MMX
// blitter's arithmetic, which SDL takes on x86): nothing where it is clear,
// the pixel itself where it is opaque, and in between each channel's two
// shares cut to whole numbers apart, the target's alpha blended as a colour
// against 255.
std::uint32_t blendOver(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((s >> shift) & 255) * a >> 8) + (((d >> shift) & 255) * (255 - a) >> 8)) << shift;
    return out | (((a * 255 >> 8) + ((d >> 24) * (255 - a) >> 8)) << 24);
}

#if defined(__SSE2__)
// Two pixels' channels as 16-bit lanes, blended.
__m128i blendTwo(__m128i s16, __m128i d16) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m128i ofSource = _mm_or_si128(alpha, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    const __m128i ofTarget = _mm_xor_si128(alpha, _mm_set1_epi16(255));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, ofSource), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d16, ofTarget), 8));
}

void blendRowSse2(const std::uint32_t* src, std::uint32_t* out, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i a = _mm_and_si128(s, alphaMask);
        const __m128i opaque = _mm_cmpeq_epi32(a, alphaMask);
        // Inside a picture: four opaque pixels replace the target's.
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), s);
            continue;
        }
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
        __m128i r =
            _mm_packus_epi16(blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                             blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        r = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, r));
        r = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
    }
    for (; k < n; ++k) out[k] = blendOver(src[k], out[k]);
}

#if defined(PAWPLAY_AVX2_SCALING)
PAWPLAY_AVX2 __m256i blendTwoWide(__m256i s16, __m256i d16) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m256i ofSource = _mm256_or_si256(
        alpha, _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255));
    const __m256i ofTarget = _mm256_xor_si256(alpha, _mm256_set1_epi16(255));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s16, ofSource), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d16, ofTarget), 8));
}

// The same, eight pixels at a time (unpacked and packed within each half,
// so that they stay in order).
__attribute__((target("avx2"))) void blendRowAvx2(const std::uint32_t* src, std::uint32_t* out,
                                                  int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        const __m256i a = _mm256_and_si256(s, alphaMask);
        const __m256i opaque = _mm256_cmpeq_epi32(a, alphaMask);
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), s);
            continue;
        }
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
        __m256i r = _mm256_packus_epi16(
            blendTwoWide(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
            blendTwoWide(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
        r = _mm256_blendv_epi8(r, s, opaque);
        r = _mm256_blendv_epi8(r, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), r);
    }
    if (k < n) blendRowSse2(src + k, out + k, n - k);
}
#endif

void blendRow(const std::uint32_t* src, std::uint32_t* out, int n) {
#if defined(PAWPLAY_AVX2_SCALING)
    if (hasAvx2()) return blendRowAvx2(src, out, n);
#endif
    blendRowSse2(src, out, n);
}
#else
void blendRow(const std::uint32_t* src, std::uint32_t* out, int n) {
    for (int k = 0; k < n; ++k) out[k] = blendOver(src[k], out[k]);
}
#endif

} // namespace

void findSeenColumns(const std::uint32_t* pixels, int w, int h, int pitch, SeenColumns& out) {
    // Clear gaps narrower than this are run through: a run costs a little to start.
    constexpr int kShortestGap = 8;
    out.rowStart.assign(1, 0);
    out.runs.clear();
    out.opaque.clear();
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = rowAt(pixels, pitch, y);
        const std::size_t first = out.runs.size();
        std::pair<int, int> longest{0, -1};
        for (int x = 0, from = 0; x < w; ++x) {
            if ((row[x] >> 24) != 255) {
                from = x + 1;
            } else if (x - from > longest.second - longest.first) {
                longest = {from, x};
            }
            if ((row[x] >> 24) == 0) continue;
            if (out.runs.size() > first && x - out.runs.back().second <= kShortestGap)
                out.runs.back().second = x;
            else
                out.runs.emplace_back(x, x);
        }
        out.rowStart.push_back(int(out.runs.size()));
        out.opaque.push_back(longest);
    }
}

void detail::scaleWithSse2Only(bool only) {
#if defined(PAWPLAY_AVX2_SCALING)
    sse2Only = only;
#else
    (void)only;
#endif
}

void scaleTaps(int from, int to, int first, int count, ScaleTaps& out) {
    out.index.resize(std::size_t(count));
    out.frac.resize(std::size_t(count));
    // SDL's steps: the first pixel's centre half a step in, less half a
    // source pixel, rounded as pixman rounds it.
    const int step = int((std::uint32_t(from) << 16) / std::uint32_t(to));
    const int start = int((std::int64_t(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    for (int k = 0; k < count; ++k) {
        const std::int64_t at = start + std::int64_t(first + k) * step;
        int index = 0, frac = 0;
        if (at >= 0) {
            index = int(at >> 16);
            frac = int((at >> 9) & (kOne - 1));
            // Past the last pair: the last pixel, whole.
            if (index > from - 2) {
                index = from - 2;
                frac = kOne;
            }
        }
        out.index[std::size_t(k)] = index;
        out.frac[std::size_t(k)] = frac;
    }
}

namespace {
bool hasSeenColumns(const ScaleSource& src) {
    return src.seen && src.seen->fits(src.h);
}

// The drawn columns [begin, end) of index[0, n) that read source columns in
// [left, right]: column k reads index[k] and index[k] + 1, and index never falls.
void columnsReading(const int* index, int n, int left, int right, int& begin, int& end) {
    begin = int(std::lower_bound(index, index + n, left - 1) - index);
    end = int(std::upper_bound(index, index + n, right) - index);
}

using Run = std::pair<int, int>;

// The runs of source row y.
const Run* runsBegin(const SeenColumns& seen, int y) {
    return seen.runs.data() + seen.rowStart[std::size_t(y)];
}
const Run* runsEnd(const SeenColumns& seen, int y) {
    return seen.runs.data() + seen.rowStart[std::size_t(y) + 1];
}

// The drawn columns of a row that reads source rows y and y + 1 where
// either shows anything: ranges [begin, end) in order, none overlapping.
// For each source column c, the first drawn column whose index is c or more
// (the drawn columns' count past the last): columnsReading() by table.
void firstReading(const std::vector<int>& index, int srcW, std::vector<int>& out) {
    out.resize(std::size_t(srcW) + 2);
    std::size_t k = 0;
    for (int c = 0; c <= srcW + 1; ++c) {
        while (k < index.size() && index[k] < c) ++k;
        out[std::size_t(c)] = int(k);
    }
}

// The taps of every column of a picture drawn `to` pixels wide from `from`.
// A picture drawn in bands, or in patches, asks for the same columns part
// after part: they are worked out once for the drawn width and each part
// reads its own stretch of them.
struct ColumnTaps {
    int from = -1, to = -1;
    ScaleTaps taps;
    std::vector<int> weights; // the pair across: the left pixel's weight low, the right one's high
    std::vector<int> reading; // firstReading() of taps.index, made when first asked for
    bool hasReading = false;
};

ColumnTaps& columnTaps(int from, int to) {
    thread_local ColumnTaps c;
    if (c.from != from || c.to != to) {
        scaleTaps(from, to, 0, to, c.taps);
        c.weights.resize(std::size_t(to));
        for (std::size_t k = 0; k < c.weights.size(); ++k)
            c.weights[k] = (c.taps.frac[k] << 16) | (kOne - c.taps.frac[k]);
        c.from = from;
        c.to = to;
        c.hasReading = false;
    }
    return c;
}

// `reading` is of the whole drawn width; the ranges are of the drawn
// columns [first, last), counted from first.
void drawnRanges(const SeenColumns& seen, int y, const std::vector<int>& reading, int first,
                 int last, std::vector<Run>& out) {
    out.clear();
    const Run *a = runsBegin(seen, y), *aEnd = runsEnd(seen, y);
    const Run *b = runsBegin(seen, y + 1), *bEnd = runsEnd(seen, y + 1);
    int end = 0;
    // Both rows' runs in column order, each put where the drawn row reads it.
    while (a != aEnd || b != bEnd) {
        const Run r = (b == bEnd || (a != aEnd && a->first <= b->first)) ? *a++ : *b++;
        // Reading columns r.first - 1 to r.second: index from r.first - 1, below r.second + 1.
        int from = std::clamp(reading[std::size_t(std::max(r.first - 1, 0))], first, last) - first;
        const int to = std::clamp(reading[std::size_t(r.second + 1)], first, last) - first;
        from = std::max(from, end);
        if (from >= to) continue;
        if (!out.empty() && from == end)
            out.back().second = to;
        else
            out.emplace_back(from, to);
        end = to;
    }
}
} // namespace

bool seenPart(const ScaleSource& src, int dstW, int dstH, SDL_Rect& part) {
    if (!hasSeenColumns(src) || src.w < 2 || src.h < 2 || dstW < 1 || dstH < 1 || part.w <= 0 ||
        part.h <= 0)
        return part.w > 0 && part.h > 0;
    thread_local ScaleTaps rows;
    scaleTaps(src.h, dstH, part.y, part.h, rows);
    int left = src.w, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < part.h; ++y) {
        const int a = rows.index[std::size_t(y)];
        int l = src.w, r = -1;
        for (const int row : {a, a + 1}) {
            if (runsBegin(*src.seen, row) == runsEnd(*src.seen, row)) continue;
            l = std::min(l, runsBegin(*src.seen, row)->first);
            r = std::max(r, (runsEnd(*src.seen, row) - 1)->second);
        }
        if (l > r) continue;
        left = std::min(left, l);
        right = std::max(right, r);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return false;
    int begin = 0, end = 0;
    if (part.x < 0 || part.x > dstW - part.w) return true;
    columnsReading(columnTaps(src.w, dstW).taps.index.data() + part.x, part.w, left, right, begin,
                   end);
    if (begin >= end) return false;
    part = SDL_Rect{part.x + begin, part.y + top, end - begin, bottom - top + 1};
    return true;
}

bool opaquePart(const ScaleSource& src, int dstW, int dstH, const SDL_Rect& part, int& begin,
                int& end) {
    begin = end = 0;
    if (!hasSeenColumns(src) || src.w < 2 || src.h < 2 || src.w > kLongestSide ||
        src.h > kLongestSide || dstW < 1 || dstH < 1 || dstW > kLongestSide ||
        dstH > kLongestSide || part.w <= 0 || part.h <= 0 || part.x < 0 || part.y < 0 ||
        part.x > dstW - part.w || part.y > dstH - part.h)
        return false;
    // A drawn pixel blends two source columns of two source rows, with
    // weights that add up to one: where all four are opaque, so is it.
    thread_local ScaleTaps rows;
    scaleTaps(src.h, dstH, part.y, part.h, rows);
    int left = 0, right = src.w - 1;
    for (const int y : {rows.index.front(), rows.index.back() + 1})
        if (y < 0 || y >= src.h) return false;
    for (int y = rows.index.front(); y <= rows.index.back() + 1 && left <= right; ++y) {
        const auto& [from, to] = src.seen->opaque[std::size_t(y)];
        left = std::max(left, from);
        right = std::min(right, to);
    }
    if (left >= right) return false;
    // Columns whose pair, index and index + 1, lies in [left, right].
    const int* index = columnTaps(src.w, dstW).taps.index.data() + part.x;
    begin = int(std::lower_bound(index, index + part.w, left) - index);
    end = int(std::lower_bound(index, index + part.w, right) - index);
    if (begin >= end) {
        begin = end = 0;
        return false;
    }
    return true;
}

bool smoothScalePart(const ScaleSource& src, int dstW, int dstH, const SDL_Rect& part,
                     std::uint32_t* out, int outPitch, ScaleOnto onto) {
    const int srcW = src.w, srcH = src.h;
    if (!src.pixels || srcW < 2 || srcH < 2 || srcW > kLongestSide || srcH > kLongestSide ||
        dstW < 1 || dstH < 1 || dstW > kLongestSide || dstH > kLongestSide)
        return false;
    if (part.w <= 0 || part.h <= 0 || part.x < 0 || part.y < 0 || part.x > dstW - part.w ||
        part.y > dstH - part.h)
        return false;
    const bool seen = hasSeenColumns(src);
    thread_local ScaleTaps rows;
    thread_local std::vector<std::uint32_t> scaled;
    thread_local std::vector<Run> ranges;
    ColumnTaps& columns = columnTaps(srcW, dstW);
    const int* index = columns.taps.index.data() + part.x;
    const int* weights = columns.weights.data() + part.x;
    scaleTaps(srcH, dstH, part.y, part.h, rows);
    scaled.resize(std::size_t(part.w));
    if (seen && onto == ScaleOnto::Blend && !columns.hasReading) {
        firstReading(columns.taps.index, srcW, columns.reading);
        columns.hasReading = true;
    }
    const std::vector<int>& reading = columns.reading;
    int opaqueBegin = 0, opaqueEnd = 0;
    if (seen && onto == ScaleOnto::Blend) opaquePart(src, dstW, dstH, part, opaqueBegin, opaqueEnd);
    for (int y = 0; y < part.h; ++y) {
        const int from = rows.index[std::size_t(y)];
        const std::uint32_t* top = rowAt(src.pixels, src.pitch, from);
        const std::uint32_t* bottom = rowAt(src.pixels, src.pitch, from + 1);
        const int down = rows.frac[std::size_t(y)];
        std::uint32_t* to = rowAt(out, outPitch, y);
        if (onto == ScaleOnto::Replace) {
            scaleRowFast(top, bottom, down, index, weights, part.w, to);
            continue;
        }
        // Blended, a pixel all of whose sources are clear leaves the target
        // as it is: only the columns that reach what the two rows show.
        if (!seen) {
            scaleRowFast(top, bottom, down, index, weights, part.w, scaled.data());
            blendRow(scaled.data(), to, part.w);
            continue;
        }
        drawnRanges(*src.seen, from, reading, part.x, part.x + part.w, ranges);
        auto blendPiece = [&](int b, int e) {
            if (b >= e) return;
            scaleRowFast(top, bottom, down, index + b, weights + b, e - b, scaled.data());
            blendRow(scaled.data(), to + b, e - b);
        };
        for (const auto& [begin, end] : ranges) {
            // Where the part is opaque whatever lies beneath is hidden: the
            // scaled pixels are written as they are, as the blend would.
            const int b = std::max(begin, opaqueBegin), e = std::min(end, opaqueEnd);
            if (b >= e) {
                blendPiece(begin, end);
                continue;
            }
            blendPiece(begin, b);
            scaleRowFast(top, bottom, down, index + b, weights + b, e - b, to + b);
            blendPiece(e, end);
        }
    }
    return true;
}

} // namespace rt
