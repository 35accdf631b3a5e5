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

detail::ScaleCode widest = detail::ScaleCode::Widest;

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && widest != detail::ScaleCode::Sse2;
}

// Byte picking across a whole 512-bit register (VBMI) and the 512-bit
// integer arithmetic with it.
bool hasAvx512() {
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return has && (widest == detail::ScaleCode::Widest || widest == detail::ScaleCode::Avx512);
}

// GCC's 512-bit intrinsics start from a register left undefined, which its
// own warning takes for a value used before it is set.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define PAWPLAY_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define PAWPLAY_AVX512                                                                             \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

// The widest code scales across first and down after: each drawn column's
// pair of a source row blended across once, kept whole at 15 bits, and
// every drawn row that reads that source row takes it from there. The sum is
// the same four products as down-then-across, so the pixels are the same to
// the bit; but a source row is read once for all the drawn rows that use it,
// the pairs of eight drawn columns are picked from one or two loads of the
// source row, and the two neighbours are blended in one multiply-add of bytes.
//

// The pairs across of one source row (`rowWidth` pixels) for drawn columns
// [0, n): each channel w0 * a + w1 * b, less 128 * 128 (the bytes are taken
// as signed, less 128, so that the weights, up to 128, can be the unsigned
// side of the multiply-add).
// Where each of eight drawn columns' pairs lies, as bytes counted from the
// first one's (`columns` their source pixels, the first's `first`).
PAWPLAY_AVX512 __m512i picks(__m512i columns, int first, __m512i spreadBytes, __m512i withinPair) {
    const __m512i at = _mm512_slli_epi32(_mm512_sub_epi32(columns, _mm512_set1_epi32(first)), 2);
    return _mm512_add_epi8(_mm512_permutexvar_epi8(spreadBytes, at), withinPair);
}

//
// Any eight drawn columns in a row read at most sixteen source pixels (a
// picture drawn at half its size or larger); `lastWhole16` is the last of
// the columns [0, n) from whose pair sixteen pixels lie in the row, and
// `ahead` the bytes from one source row to the next.
PAWPLAY_AVX512_TARGET void acrossRowAvx512(const std::uint32_t* row, int rowWidth, const int* index,
                                           const std::uint64_t* pairWeights, int lastWhole16,
                                           std::ptrdiff_t ahead, int n, std::int16_t* out) {
    const __m512i flip = _mm512_set1_epi8(char(0x80));
    // Byte 8j + m of the picked pairs: channel m / 2 of drawn column j's left
    // (m even) or right pixel, counted from the first column's left one.
    alignas(64) static constexpr std::uint8_t kSpread[64] = {
        0,  0,  0,  0,  0,  0,  0,  0,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  8,  8,  8,  8,
        8,  8,  12, 12, 12, 12, 12, 12, 12, 12, 16, 16, 16, 16, 16, 16, 16, 16, 20, 20, 20, 20,
        20, 20, 20, 20, 24, 24, 24, 24, 24, 24, 24, 24, 28, 28, 28, 28, 28, 28, 28, 28};
    alignas(64) static constexpr std::uint8_t kWithin[64] = {
        0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6,
        3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5,
        2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7};
    const __m512i spreadBytes = _mm512_load_si512(kSpread);
    const __m512i withinPair = _mm512_load_si512(kWithin);
    int k = 0;
    // Eight columns at a time, with whole loads while the sixteen pixels lie in the row.
    {
        const int last = lastWhole16;
        for (; k + 8 <= n && k <= last; k += 8) {
            const int first = index[k];
            // The rows below, which the next drawn rows read, asked for ahead.
            _mm_prefetch(reinterpret_cast<const char*>(row + first) + ahead, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row + first) + 2 * ahead, _MM_HINT_T0);
            const __m512i columns = _mm512_castsi256_si512(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k)));
            const __m512i low = _mm512_xor_si512(_mm512_loadu_si512(row + first), flip);
            const __m512i pairs =
                _mm512_permutexvar_epi8(picks(columns, first, spreadBytes, withinPair), low);
            _mm512_storeu_si512(out + 4 * k,
                                _mm512_maddubs_epi16(_mm512_loadu_si512(pairWeights + k), pairs));
        }
    }
    // The last few columns, and those near the row's end: the loads and
    // stores cut to what is there.
    for (; k < n; k += 8) {
        const int m = std::min(8, n - k);
        const int first = index[k];
        const int left = rowWidth - first; // source pixels from the first on
        const __mmask8 lanes = __mmask8((1u << m) - 1);
        const __m512i pick =
            picks(_mm512_maskz_loadu_epi32(lanes, index + k), first, spreadBytes, withinPair);
        const __m512i low = _mm512_xor_si512(
            _mm512_maskz_loadu_epi32(left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1),
                                     row + first),
            flip);
        const __m512i w = _mm512_maskz_loadu_epi64(lanes, pairWeights + k);
        _mm512_mask_storeu_epi64(out + 4 * k, lanes,
                                 _mm512_maddubs_epi16(w, _mm512_permutexvar_epi8(pick, low)));
    }
}

// Drawn pixels [0, n) of a row from the pairs across of its two source rows
// (as acrossRowAvx512 leaves them), `down` the lower row's weight: each
// channel (top * (128 - down) + bottom * down) >> 14, worked in 16 bits as
// top / 128 + (bottom - top) * down / 16384, with the carry of the two
// remainders counted apart so that nothing is rounded.
PAWPLAY_AVX512_TARGET void downRowAvx512(const std::int16_t* top, const std::int16_t* bottom,
                                         int down, int n, std::uint32_t* out) {
    const __m512i weight = _mm512_set1_epi16(short(down));
    const __m512i weight4 = _mm512_set1_epi16(short(down * 4));
    const __m512i low14 = _mm512_set1_epi16(0x3FFF);
    const __m512i rest = _mm512_set1_epi16(0x3F80);
    const __m512i lift = _mm512_set1_epi16(128);
    for (int k = 0; k < n; k += 8) {
        const int m = std::min(8, n - k);
        const __mmask32 words = m == 8 ? ~__mmask32(0) : __mmask32((1u << (4 * m)) - 1);
        const __m512i t =
            m == 8 ? _mm512_loadu_si512(top + 4 * k) : _mm512_maskz_loadu_epi16(words, top + 4 * k);
        const __m512i b = m == 8 ? _mm512_loadu_si512(bottom + 4 * k)
                                 : _mm512_maskz_loadu_epi16(words, bottom + 4 * k);
        const __m512i step = _mm512_sub_epi16(b, t);
        // (bottom - top) * down, whole 16384ths and what is left over.
        const __m512i whole = _mm512_mulhi_epi16(step, weight4);
        const __m512i over = _mm512_and_si512(_mm512_mullo_epi16(step, weight), low14);
        // top's own remainder under 128, in 16384ths.
        const __m512i own = _mm512_and_si512(_mm512_slli_epi16(t, 7), rest);
        const __m512i carry = _mm512_srli_epi16(_mm512_add_epi16(over, own), 14);
        const __m512i base = _mm512_add_epi16(_mm512_srai_epi16(t, 7), lift);
        const __m512i r = _mm512_add_epi16(_mm512_add_epi16(base, whole), carry);
        const __m256i bytes = _mm512_cvtepi16_epi8(r);
        if (m == 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), bytes);
        else
            _mm256_mask_storeu_epi32(out + k, __mmask8((1u << m) - 1), bytes);
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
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

void detail::scaleWith(ScaleCode code) {
#if defined(PAWPLAY_AVX2_SCALING)
    widest = code;
#else
    (void)code;
#endif
}

bool detail::hasScaleCode(ScaleCode code) {
#if defined(PAWPLAY_AVX2_SCALING)
    switch (code) {
    case ScaleCode::Widest:
    case ScaleCode::Sse2:
        return true;
    case ScaleCode::Avx2:
        return __builtin_cpu_supports("avx2");
    case ScaleCode::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    }
    return false;
#else
    return code == ScaleCode::Widest;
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
    // The same as bytes, four times over (one for each channel): the wider code's.
    std::vector<std::uint64_t> pairWeights;
    int widestEight = 0;      // the most source pixels any eight columns in a row read
    std::vector<int> reading; // firstReading() of taps.index, made when first asked for
    bool hasReading = false;
};

ColumnTaps& columnTaps(int from, int to) {
    thread_local ColumnTaps c;
    if (c.from != from || c.to != to) {
        scaleTaps(from, to, 0, to, c.taps);
        c.weights.resize(std::size_t(to));
        c.pairWeights.resize(std::size_t(to));
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            c.weights[k] = (c.taps.frac[k] << 16) | (kOne - c.taps.frac[k]);
            c.pairWeights[k] = std::uint64_t((c.taps.frac[k] << 8) | (kOne - c.taps.frac[k])) *
                               0x0001000100010001u;
        }
        c.widestEight = 0;
        for (int k = 0; k < to; ++k)
            c.widestEight =
                std::max(c.widestEight, c.taps.index[std::size_t(std::min(k + 7, to - 1))] + 2 -
                                            c.taps.index[std::size_t(k)]);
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
#if defined(PAWPLAY_AVX2_SCALING)
// The pairs across of the source rows a part's drawn rows read, two rows
// kept at a time (a drawn row reads two; the next reads the same or rows
// further down), each worked out over the part's columns [lo, hi) so far.
class AcrossRows {
  public:
    void start(const ScaleSource& src, const int* index, const std::uint64_t* weights, int width) {
        // The columns from whose pair sixteen source pixels lie in the row.
        whole16_ = int(std::upper_bound(index, index + width, src.w - 16) - index);
        src_ = &src;
        index_ = index;
        weights_ = weights;
        for (Row& r : rows_) {
            r.y = -1;
            r.pairs.resize(std::size_t(width) * 4);
        }
    }

    // Source row y's pairs, worked out at least over columns [b, e), giving
    // up any row but `keep` for them.
    const std::int16_t* get(int y, int b, int e, int keep) {
        Row* r = rows_[0].y == y ? &rows_[0] : rows_[1].y == y ? &rows_[1] : nullptr;
        if (!r) {
            if (rows_[0].y == keep)
                r = &rows_[1];
            else if (rows_[1].y == keep)
                r = &rows_[0];
            else
                r = rows_[0].y <= rows_[1].y ? &rows_[0] : &rows_[1];
            *r = Row{y, b, b, std::move(r->pairs)};
        }
        const std::uint32_t* line = rowAt(src_->pixels, src_->pitch, y);
        // What is worked out stays one stretch: a gap between is filled too.
        if (b < r->lo) {
            acrossRowAvx512(line, src_->w, index_ + b, weights_ + b, whole16_ - 1 - b, src_->pitch,
                            r->lo - b, r->pairs.data() + 4 * b);
            r->lo = b;
        }
        if (e > r->hi) {
            acrossRowAvx512(line, src_->w, index_ + r->hi, weights_ + r->hi, whole16_ - 1 - r->hi,
                            src_->pitch, e - r->hi, r->pairs.data() + 4 * r->hi);
            r->hi = e;
        }
        return r->pairs.data();
    }

  private:
    struct Row {
        int y = -1, lo = 0, hi = 0;
        std::vector<std::int16_t> pairs;
    };
    Row rows_[2];
    const ScaleSource* src_ = nullptr;
    const int* index_ = nullptr;
    const std::uint64_t* weights_ = nullptr;
    int whole16_ = 0;
};
#endif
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
#if defined(PAWPLAY_AVX2_SCALING)
    // Drawn at less than half its size the picture's drawn rows share no
    // source rows and its columns' pairs spread too far to be picked from
    // one load: there the AVX2 code, down the two rows and then across, is
    // the faster.
    const bool wide = hasAvx512() && columns.widestEight <= 16 && 2 * dstH >= srcH;
    thread_local AcrossRows across;
    if (wide) across.start(src, index, columns.pairWeights.data() + part.x, part.w);
#endif
    for (int y = 0; y < part.h; ++y) {
        const int from = rows.index[std::size_t(y)];
        const int down = rows.frac[std::size_t(y)];
        // Columns [b, e) of this row, to `dst` (column b's place).
        auto scale = [&](int b, int e, std::uint32_t* dst) {
#if defined(PAWPLAY_AVX2_SCALING)
            if (wide) {
                // A row that lies on a source row, or past the last, reads only that row.
                const std::int16_t *upper = nullptr, *lower = nullptr;
                if (down == 0 || down == kOne) {
                    upper = lower = across.get(down == 0 ? from : from + 1, b, e, -1);
                } else {
                    upper = across.get(from, b, e, from + 1);
                    lower = across.get(from + 1, b, e, from);
                }
                downRowAvx512(upper + 4 * b, lower + 4 * b, down == kOne ? 0 : down, e - b, dst);
                return;
            }
#endif
            scaleRowFast(rowAt(src.pixels, src.pitch, from), rowAt(src.pixels, src.pitch, from + 1),
                         down, index + b, weights + b, e - b, dst);
        };
        std::uint32_t* to = rowAt(out, outPitch, y);
        if (onto == ScaleOnto::Replace) {
            scale(0, part.w, to);
            continue;
        }
        // Blended, a pixel all of whose sources are clear leaves the target
        // as it is: only the columns that reach what the two rows show.
        if (!seen) {
            scale(0, part.w, scaled.data());
            blendRow(scaled.data(), to, part.w);
            continue;
        }
        drawnRanges(*src.seen, from, reading, part.x, part.x + part.w, ranges);
        auto blendPiece = [&](int b, int e) {
            if (b >= e) return;
            scale(b, e, scaled.data());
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
            scale(b, e, to + b);
            blendPiece(e, end);
        }
    }
    return true;
}

} // namespace rt
