// The party's cat scaled in view: a picture made at 1456 x 1008 drawn
// centred on the 1024 x 768 canvas at a fraction of that size, 32 rows at a
// time, blended over what lies beneath as the window's canvas does it
// (and, for the scaling alone, written as it is). The figure that matters is
// ns_per_pixel: nanoseconds a drawn pixel of the visible part.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/sdl/smooth_scale.h"

namespace {

constexpr int kMadeW = 1456, kMadeH = 1008;
constexpr int kCanvasW = 1024, kCanvasH = 768;
constexpr int kBandRows = 32;

// A shape as the cat is: an opaque inside, a soft rim, clear corners.
const std::vector<std::uint32_t>& catPicture() {
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(std::size_t(kMadeW) * kMadeH);
        std::mt19937 random(5);
        for (int y = 0; y < kMadeH; ++y)
            for (int x = 0; x < kMadeW; ++x) {
                const double dx = (x - kMadeW / 2.0) / (kMadeW * 0.45);
                const double dy = (y - kMadeH / 2.0) / (kMadeH * 0.45);
                const double r = dx * dx + dy * dy;
                const std::uint32_t a = r < 0.9 ? 255
                                        : r < 1 ? std::uint32_t((1 - r) * 10 * 255)
                                                : 0;
                p[std::size_t(y) * kMadeW + std::size_t(x)] = (a << 24) | (random() & 0xFFFFFF);
            }
        return p;
    }();
    return pixels;
}

void scaleInView(benchmark::State& state, rt::ScaleOnto onto) {
    const double ratio = double(state.range(0)) / 100;
    const int dstW = int(kMadeW * ratio), dstH = int(kMadeH * ratio);
    const std::vector<std::uint32_t>& pixels = catPicture();
    rt::SeenColumns seen;
    rt::findSeenColumns(pixels.data(), kMadeW, kMadeH, kMadeW * 4, seen);
    rt::ScaleSource src{pixels.data(), kMadeW, kMadeH, kMadeW * 4, &seen};
    // Centred: the part of the drawn picture that lands on the canvas.
    const int x0 = (kCanvasW - dstW) / 2, y0 = (kCanvasH - dstH) / 2;
    const int left = std::max(0, -x0), top = std::max(0, -y0);
    const int w = std::min(dstW, kCanvasW), h = std::min(dstH, kCanvasH);
    std::vector<std::uint32_t> band(std::size_t(w) * kBandRows, 0xFF204060u);
    for (auto _ : state) {
        for (int y = 0; y < h; y += kBandRows) {
            SDL_Rect part{left, top + y, w, std::min(kBandRows, h - y)};
            if (onto == rt::ScaleOnto::Blend && !rt::seenPart(src, dstW, dstH, part)) continue;
            rt::smoothScalePart(src, dstW, dstH, part, band.data(), w * 4, onto);
        }
        benchmark::DoNotOptimize(band.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(state.iterations()) * w * h,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScaleInViewBlended(benchmark::State& state) {
    scaleInView(state, rt::ScaleOnto::Blend);
}
void BM_ScaleInViewWritten(benchmark::State& state) {
    scaleInView(state, rt::ScaleOnto::Replace);
}

// Drawn at 36, 50, 70, 85 and 100 hundredths of the made size.
void partySizes(benchmark::internal::Benchmark* b) {
    for (const int hundredths : {36, 50, 70, 85, 100}) b->Arg(hundredths);
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ScaleInViewBlended)->Apply(partySizes);
BENCHMARK(BM_ScaleInViewWritten)->Apply(partySizes);

} // namespace
