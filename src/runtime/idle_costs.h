#pragma once
// What a piece of work made between frames costs, learnt as it goes: a page
// has one thread, and a piece started in the time left before the next frame
// must be done before that frame is due, or the frame comes late. Each kind of
// piece (a picture, a band of a picture's rows, a sound...) has a cost per unit
// (pixels, samples), learnt from the pieces timed; the estimate is the
// highest of the last few, so that one fast piece never talks a large one
// into a slice it cannot finish in.

#include <array>
#include <cstddef>

namespace rt {

class IdleCosts {
  public:
    // A whole picture made and turned into a texture; a band of a picture's
    // rows; a sound; a picture made in bands turned into a texture; a font
    // opened or some of its glyphs made.
    enum Kind { Picture, Band, Sound, Upload, Glyph, kKinds };
    // What the estimate is multiplied by, and the time kept free on top, in
    // milliseconds, before a piece is started.
    static constexpr double kSafety = 1.5;
    static constexpr double kSpareMs = 2.0;

    // `firstGuess`: milliseconds per unit until a piece of the kind is timed.
    explicit IdleCosts(std::array<double, kKinds> firstGuess);

    // The expected time of a piece of `units`, in milliseconds.
    double estimateMs(Kind kind, double units) const;
    // Whether a piece of `units` is started with `leftMs` before the next frame.
    bool fits(Kind kind, double units, double leftMs) const;
    // The most units that fit in `leftMs` (0 when none do).
    double unitsThatFit(Kind kind, double leftMs) const;
    // A piece timed. Pieces too short for the clock to time well (the
    // page's counts in steps of a tenth of a millisecond or more) are added
    // up until together they are long enough.
    void timed(Kind kind, double units, double ms);

  private:
    static constexpr std::size_t kKept = 8;
    static constexpr double kShortestTimedMs = 1.0;
    struct Learnt {
        double guess = 0;
        std::array<double, kKept> perUnit{};
        std::size_t count = 0, next = 0;
        double pendingUnits = 0, pendingMs = 0;
    };
    double perUnit(Kind kind) const;
    std::array<Learnt, kKinds> kinds_;
};

} // namespace rt
